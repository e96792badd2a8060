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

void forgetStoredBlock(const BlockRec* block) {
    if (!block) return;
    std::replace(gStoredBlocks.begin(), gStoredBlocks.end(), block, static_cast<const BlockRec*>(nullptr));
}

std::vector<int> blockIndexesIn(const std::vector<const BlockRec*>& from, const std::vector<const BlockRec*>& to) {
    if (from.size() != to.size()) return {};
    std::vector<int> out(from.size(), -1);
    std::vector<bool> taken(to.size(), false);
    for (size_t i = 0; i < from.size(); ++i) {
        if (!from[i]) continue;
        const auto at = std::find(to.begin(), to.end(), from[i]);
        if (at == to.end() || taken[static_cast<size_t>(at - to.begin())]) continue;
        out[i] = static_cast<int>(at - to.begin());
        taken[static_cast<size_t>(out[i])] = true;
    }
    size_t left = 0;  // the first place of `to` not yet given
    for (int& index : out) {
        if (index >= 0) continue;
        while (taken[left]) ++left;
        taken[left] = true;
        index = static_cast<int>(left);
    }
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i] != static_cast<int>(i)) return out;
    return {};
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
