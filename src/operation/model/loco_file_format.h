#pragma once
// Reading a locomotive file into free-standing records, checked against the current layout, before
// any table is touched.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "operation/model/train_codec.h"
#include "steps/model/formula_vars.h"

constexpr int kLocoFileVersion = 11;

// Stored record sizes of the older versions.
int locoImageSize(int version);
int wagonImageSize(int version);

struct StoredWagon {
    std::unique_ptr<WagonRec> rec;
    WagonLinks links;
    WagonRec* installed = nullptr;  // the record once a table owns it
};

struct StoredLoco {
    std::unique_ptr<LocoRec> rec;
    LocoLinks links;  // head.block 0: off the track
    std::vector<StoredWagon> front;
    std::vector<StoredWagon> rear;
    LocoRec* installed = nullptr;
};

struct StoredBlockState {
    int32_t arrived = 0;   // gLocs index + 1 in file order, 0 none
    int32_t assigned = 0;
};
struct StoredTurnoutState {
    int32_t holder = 0;
    char position = 0;
};
struct StoredTurntableState {
    uint8_t target = 0;
    float angle = 0;
    int32_t loco = 0;
};

struct StoredRunState {
    std::vector<StoredBlockState> blocks;
    std::vector<StoredTurnoutState> turnouts;
    std::vector<char> signalAspects;
    std::vector<StoredTurntableState> turntables;  // none before version 10
    std::array<float, kFormulaVars> formulaVars{};
};

enum class LocoFileStatus {
    Ok,
    BadZoom,  // not loaded at all
    Damaged,  // the locomotive or wagon part is unusable
};

enum class RunStateStatus {
    Ok,
    Mismatch,  // written for a layout with other element counts: nothing goes on the track
    Damaged,   // unreadable or naming what does not exist: nothing goes on the track
};

struct LocoFileContent {
    LocoFileStatus status = LocoFileStatus::Damaged;
    int version = 0;
    char zoomDigit = '2';
    std::vector<StoredLoco> locos;
    std::vector<StoredWagon> loose;
    std::vector<StoredWagon> offTrack;
    RunStateStatus runState = RunStateStatus::Damaged;
    StoredRunState run;
};

// flag 1 reads every locomotive as standing off the track. The file names blocks by their places in
// the layout file it was written with (gStoredBlocks): blockPlaces of them (the table's count when not
// given). Checked against the layout as it is now in everything else.
LocoFileContent parseLocoFile(const std::vector<uint8_t>& bytes, int flag);
// `connections`: how many connections the file may name (the table's count when -1).
LocoFileContent parseLocoFile(const std::vector<uint8_t>& bytes, int flag, int blockPlaces, int connections = -1);

// Fits a file read against the places of a block order to the tables as they are now: every block link
// becomes the table index of the record at its place (tableIndexOfPlace, -1 where that record is gone); a
// locomotive that stands with itself or a wagon on a block that is gone goes off the track, a loose wagon
// there goes among the wagons off the track; the run state's block section follows the table, and a
// turnout, signal or turntable section written for other counts takes the tables' own state. Returns the
// indexes in c.locos of the locomotives it took off the track. `blockCount`: the blocks the run state
// then names (the table's count when -1).
std::vector<size_t> fitToTables(LocoFileContent& c, const std::vector<int>& tableIndexOfPlace, int blockCount = -1);

// Gives each locomotive's connection (1-based) the table index of the same way now,
// tableIndexOfStored[index - 1] + 1, or none (0) where that way is gone. True when any index changed.
bool fitConnectionsToTable(LocoFileContent& c, const std::vector<int>& tableIndexOfStored);

// The speed-step counts a locomotive may have: 14, 27, 28 or 126.
bool validLocoSpeedSteps(int n);
// A target or current step as the locomotive can run it: 0..its speed steps.
int16_t heldLocoStep(int step, const LocoRec& loco);
void holdLocoSteps(LocoRec& loco);

// A stored or received coordinate as the program can use it: inside the 32-bit range that the
// whole-pixel copies of positions take, NaN as 0.
float usableCoordinate(float v);

// Replaces a stored position's indexes by element pointers, scales x and y by factor and recomputes
// the truncated point; a locomotive standing on a connecting track marks the track. false (and the
// position untouched) when an index lies outside its table.
bool fixupPositionRecord(PositionRec& p, const PositionLinks& links, float factor, LocoRec* loco);
// True when every index lies within its table (0 = none).
bool positionLinksValid(const PositionLinks& links);
