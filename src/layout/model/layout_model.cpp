/*
 * Holds the global element tables and layout settings, plus the bookkeeping that links the
 * locomotive file's block places and connection indexes to live records. gStoredBlocks lists a
 * block record for each place; the helpers find, blank, refill and append places, always by
 * pointer. gStoredWays keeps the connection table noted at a file read or write as plain values
 * (block places, direction, turnout numbers and positions). The two index-mapping functions match
 * ways against it by value and fall back to table order when nothing was noted. clearElementTables
 * resets both lists together with the tables.
 */
#include "layout/model/layout_model.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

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

// A linear search by pointer; null, or a block with no place, gives -1.
int storedPlaceOf(const BlockRec* block) {
    if (!block) return -1;
    const auto at = std::find(gStoredBlocks.begin(), gStoredBlocks.end(), block);
    return at == gStoredBlocks.end() ? -1 : static_cast<int>(at - gStoredBlocks.begin());
}

// The slot is set to null rather than erased, so later places keep their numbers: with [A, B, C],
// forgetting B leaves [A, null, C] and returns 1.
int forgetStoredBlock(const BlockRec* block) {
    const int place = storedPlaceOf(block);
    if (place >= 0) gStoredBlocks[static_cast<size_t>(place)] = nullptr;
    return place;
}

// Does nothing when the place is out of range or the block already has a place. A place is filled
// only while it is still null.
void restoreStoredBlock(const BlockRec* block, int place) {
    if (!block || place < 0 || place >= static_cast<int>(gStoredBlocks.size()) || storedPlaceOf(block) >= 0) return;
    if (!gStoredBlocks[static_cast<size_t>(place)]) gStoredBlocks[static_cast<size_t>(place)] = block;
}

// Nothing is appended while the list is empty, because an empty list means table order; one
// appended entry would replace that order with a list of one block.
void giveStoredPlace(const BlockRec* block) {
    if (block && !gStoredBlocks.empty() && storedPlaceOf(block) < 0) gStoredBlocks.push_back(block);
}

std::vector<int> tableIndexesOf(const std::vector<const BlockRec*>& places) {
    std::vector<int> out;
    out.reserve(places.size());
    for (const BlockRec* b : places) out.push_back(b ? gBlocks.indexOf(b) : -1);
    return out;
}

namespace {

// A way of the connection table as the locomotive file names it.
struct StoredWay {
    // These are indexes into the `places` vector given to wayOf, not table indexes.
    int from = -1;  // places of its blocks, -1 a block without one
    int to = -1;
    char direction = 0;
    // Each slot holds the turnout's number and position: {-1, position} for a set position without
    // a turnout, and {0, 0} for an unused slot.
    std::array<std::pair<int, char>, kConnectionTurnouts> turnouts{};  // number (-1 a deleted one) and position
};
// nullopt means nothing was noted. An engaged empty vector means a noted table without
// connections, so storedConnectionCount is then 0.
std::optional<std::vector<StoredWay>> gStoredWays;  // none noted: the table as it stands

int placeIn(const std::vector<const BlockRec*>& places, const BlockRec* block) {
    if (!block) return -1;
    const auto at = std::find(places.begin(), places.end(), block);
    return at == places.end() ? -1 : static_cast<int>(at - places.begin());
}

// Example slot: turnout number 12 set to 'G' gives {12, 'G'}; a null turnout with position 'R'
// gives {-1, 'R'}.
StoredWay wayOf(const ConnectionRec& c, const std::vector<const BlockRec*>& places) {
    StoredWay w;
    w.from = placeIn(places, c.from);
    w.to = placeIn(places, c.to);
    w.direction = c.direction;
    for (int i = 0; i < kConnectionTurnouts; ++i)
        w.turnouts[static_cast<size_t>(i)] = {c.turnouts[i] ? c.turnouts[i]->number : (c.positions[i] ? -1 : 0), c.positions[i]};
    return w;
}

// A way whose block has no place (from or to is -1) never matches, not even an identical way.
bool sameWay(const StoredWay& a, const StoredWay& b) {
    return a.from >= 0 && a.to >= 0 && a.from == b.from && a.to == b.to && a.direction == b.direction &&
           a.turnouts == b.turnouts;
}

}  // namespace

std::vector<const ConnectionRec*> connectionsInTableOrder() { return {gConnections.begin(), gConnections.end()}; }

void noteStoredConnections(const std::vector<const BlockRec*>& places, const std::vector<const ConnectionRec*>& table) {
    std::vector<StoredWay> ways;
    for (const ConnectionRec* c : table) ways.push_back(wayOf(*c, places));
    gStoredWays = std::move(ways);
}

int storedConnectionCount() { return gStoredWays ? static_cast<int>(gStoredWays->size()) : gConnectionCount; }

// Without a noted table, each gConnections record is located in `table` by pointer. With one, the
// current ways are rebuilt against the same places, and each noted way takes the first equal way,
// so duplicates all map to the same index.
std::vector<int> connectionIndexesOfStored(const std::vector<const BlockRec*>& places,
                                           const std::vector<const ConnectionRec*>& table) {
    std::vector<int> out;
    if (!gStoredWays) {
        for (const ConnectionRec* c : gConnections) {  // the file names the records of the table
            const auto at = std::find(table.begin(), table.end(), c);
            out.push_back(at == table.end() ? -1 : static_cast<int>(at - table.begin()));
        }
        return out;
    }
    std::vector<StoredWay> now;
    for (const ConnectionRec* c : table) now.push_back(wayOf(*c, places));
    for (const StoredWay& w : *gStoredWays) {
        const auto at = std::find_if(now.begin(), now.end(), [&](const StoredWay& n) { return sameWay(w, n); });
        out.push_back(at == now.end() ? -1 : static_cast<int>(at - now.begin()));
    }
    return out;
}

// The inverse mapping: without a noted table, entry i is simply i. Otherwise each live record is
// converted to a way and looked up among the noted ways.
std::vector<int> storedIndexesOfConnections(const std::vector<const BlockRec*>& places) {
    std::vector<int> out;
    for (const ConnectionRec* c : gConnections) {
        if (!gStoredWays) {
            out.push_back(static_cast<int>(out.size()));
            continue;
        }
        const StoredWay way = wayOf(*c, places);
        const auto at = std::find_if(gStoredWays->begin(), gStoredWays->end(), [&](const StoredWay& w) { return sameWay(w, way); });
        out.push_back(at == gStoredWays->end() ? -1 : static_cast<int>(at - gStoredWays->begin()));
    }
    return out;
}

// The place and way bookkeeping is reset together with the tables, so no place keeps a pointer to
// a record that is freed here.
void clearElementTables() {
    gStoredBlocks.clear();
    gStoredWays.reset();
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

// A linear scan that returns the first block with that number.
BlockRec* blockByNumber(int number) {
    for (BlockRec* b : gBlocks)
        if (b->number == number) return b;
    return nullptr;
}
int trackIndexOf(const TrackRec* t) { return t ? gTracks.indexOf(t) : -1; }
int turnoutIndexOf(const TurnoutRec* t) { return t ? gTurnouts.indexOf(t) : -1; }
