#include "layout/model/layout_model.h"

#include <algorithm>

RecordTable<TrackRec, 100> gTracks;
RecordTable<BlockRec, 200> gBlocks;
RecordTable<TurnoutRec, 200> gTurnouts;
RecordTable<SignalRec, 200> gSignals;
RecordTable<OutputRec, 100> gOutputs;
RecordTable<InputRec, 496> gInputs;
RecordTable<TurntableRec, 3> gTurntables;
RecordTable<ConnectionRec, 500> gConnections;

char gScaleDigit = '5';
uint8_t gTurnoutSizeMode = 0;
char gZoomDigit = '3';
uint8_t gTurnoutLengthIndex = 2;
uint8_t gTurnoutWidthIndex = 0;
uint8_t gOrientation = 0;
uint8_t gSnapTolerance = 4;
uint8_t gVisibleLayers = 7;
CanvasSize gCanvasSize;
uint8_t gTurnoutLength = 0;
uint8_t gTurnoutBranchLength = 0;
uint8_t gGridStep = 0;
LayoutOffset gLayoutOffset;
AccessoryDecoderRec gAccessoryState[kAccessoryDecoders];
std::string gLayoutFileName;
uint8_t gDirtyFlags = 0;
std::vector<const BlockRec*> gStoredBlocks;

std::vector<const BlockRec*> blocksInTableOrder() { return {gBlocks.begin(), gBlocks.end()}; }

std::vector<const BlockRec*> storedBlockOrder() { return gStoredBlocks.empty() ? blocksInTableOrder() : gStoredBlocks; }

int storedPlaceOf(const BlockRec* block) {
    if (!block) return -1;
    const auto at = std::find(gStoredBlocks.begin(), gStoredBlocks.end(), block);
    return at == gStoredBlocks.end() ? -1 : static_cast<int>(at - gStoredBlocks.begin());
}

int forgetStoredBlock(const BlockRec* block) {
    const int place = storedPlaceOf(block);
    if (place >= 0) gStoredBlocks[static_cast<size_t>(place)] = nullptr;
    return place;
}

void restoreStoredBlock(const BlockRec* block, int place) {
    if (!block || place < 0 || place >= static_cast<int>(gStoredBlocks.size()) || storedPlaceOf(block) >= 0) return;
    if (!gStoredBlocks[static_cast<size_t>(place)]) gStoredBlocks[static_cast<size_t>(place)] = block;
}

void giveStoredPlace(const BlockRec* block) {
    if (block && !gStoredBlocks.empty() && storedPlaceOf(block) < 0) gStoredBlocks.push_back(block);
}

std::vector<int> tableIndexesOf(const std::vector<const BlockRec*>& places) {
    std::vector<int> out;
    out.reserve(places.size());
    for (const BlockRec* b : places) out.push_back(b ? gBlocks.indexOf(b) : -1);
    return out;
}

void clearElementTables() {
    gStoredBlocks.clear();
    gTracks.clear();
    gBlocks.clear();
    gTurnouts.clear();
    gSignals.clear();
    gOutputs.clear();
    gInputs.clear();
    gTurntables.clear();
    gConnections.clear();
}

int blockIndexOf(const BlockRec* b) { return b ? gBlocks.indexOf(b) : -1; }

BlockRec* blockByNumber(int number) {
    for (BlockRec* b : gBlocks)
        if (b->number == number) return b;
    return nullptr;
}
int trackIndexOf(const TrackRec* t) { return t ? gTracks.indexOf(t) : -1; }
int turnoutIndexOf(const TurnoutRec* t) { return t ? gTurnouts.indexOf(t) : -1; }
