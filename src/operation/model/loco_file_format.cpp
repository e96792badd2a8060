/*
 * Turns the bytes of a locomotive file into free-standing records before any table is touched:
 * parseLocoFile reads the version header and zoom digit, the locomotive images and their speed
 * tables, the coupled, loose and off-track wagons, then the run-state sections, and checks every
 * index against the current tables. Links stay 1-based numbers (0 none) throughout. fitToTables
 * then rewrites block places into table indexes, taking trains off the track where a block is
 * gone, and fitConnectionsToTable does the same for connections. fixupPositionRecord finally turns
 * the links of a position into element pointers against gBlocks, gTracks and gTurnouts.
 */
#include "operation/model/loco_file_format.h"

#include <algorithm>
#include <cstring>

#include "operation/model/speed_curve.h"

using vestrel::ByteReader;

// Versions 0 and 1 fall into the `<= 5` branch and read 184 bytes; version 8 and later read the
// full record.
int locoImageSize(int version) {
    if (version == 2) return 176;
    if (version == 3) return 180;
    if (version <= 5) return 184;
    if (version <= 7) return 188;
    return kLocoRecSize;
}

// The shorter image is read into a zero-filled full-size buffer by readWagonImage, so fields the
// old record lacks decode as 0.
int wagonImageSize(int version) { return version <= 4 ? 96 : kWagonRecSize; }

bool validLocoSpeedSteps(int n) { return n == 14 || n == 27 || n == 28 || n == 126; }

// The upper bound is never below 0, which keeps std::clamp's low <= high precondition; e.g. step
// 30 on a 28-step locomotive gives 28, step -3 gives 0.
int16_t heldLocoStep(int step, const LocoRec& loco) {
    return static_cast<int16_t>(std::clamp<int>(step, 0, std::max<int>(loco.run.speedSteps, 0)));
}

void holdLocoSteps(LocoRec& loco) {
    loco.targetStep = heldLocoStep(loco.targetStep, loco);
    loco.currentStep = heldLocoStep(loco.currentStep, loco);
}

namespace {

// "V", digit, ".", digit: version 10x + y; anything else is version 0, read from the first byte.
int readVersion(ByteReader& r) {
    // Too short for a header: version 0, with nothing consumed.
    if (r.size() < 4) return 0;
    uint8_t head[4];
    r.bytes(head, 4);
    // "V1.1" gives 1 * 10 + 1 = 11.
    if (head[0] == 'V' && head[2] == '.') return (head[1] - '0') * 10 + (head[3] - '0');
    // A version-0 file has no header, so its first bytes are read again as the locomotive count.
    r.seek(0);
    return 0;
}

// Before version 5 the name came first in the 40 bytes from offset 116 and the photo name last.
void rearrangeOldNameAndPhoto(uint8_t* image) {
    // The first copy overwrites bytes 116..125, which the second copy still needs, so both read
    // from this untouched copy.
    uint8_t old[kLocoRecSize];
    std::memcpy(old, image, kLocoRecSize);
    std::memcpy(image + 116, old + 147, 10);
    std::memcpy(image + kLocoNameOffset, old + 116, 30);
}

bool readLocoImage(ByteReader& r, int version, StoredLoco& out) {
    // Zero-filled so that an older, shorter image leaves the fields it lacks at 0.
    uint8_t image[kLocoRecSize] = {};
    r.bytes(image, static_cast<size_t>(locoImageSize(version)));
    if (!r.ok()) return false;
    if (version < 5) rearrangeOldNameAndPhoto(image);
    ByteReader ir(image, sizeof image);
    out.rec = std::make_unique<LocoRec>();
    decodeLoco(ir, *out.rec, out.links);
    // A step count other than 14, 27, 28 or 126 makes readLocos fail, and the whole locomotive
    // part counts as damaged.
    return validLocoSpeedSteps(out.rec->run.speedSteps);
}

bool readWagonImage(ByteReader& r, int version, StoredWagon& out) {
    uint8_t image[kWagonRecSize] = {};
    r.bytes(image, static_cast<size_t>(wagonImageSize(version)));
    if (!r.ok()) return false;
    ByteReader ir(image, sizeof image);
    out.rec = std::make_unique<WagonRec>();
    decodeWagon(ir, *out.rec, out.links);
    return true;
}

// Version 6 and 7 tables held each step's offset from the straight line to the maximum speed.
void rebuildOldSpeedTable(LocoRec& loco) {
    const int n = loco.run.speedSteps;
    for (int s = n; s >= 1; --s) {
        // Offset added to the straight line and rounded half up: 28 steps, maximum 100, step 14,
        // offset 3 give 50 + 3 + 0.5 = 53.5, stored as 53 after the clamp to 0..255.
        const float v = static_cast<float>(s) * loco.run.maxSpeed / static_cast<float>(n) + loco.speedTable[s] + 0.5f;
        fillSpeedCurveStep(&loco, s, static_cast<uint8_t>(std::clamp(static_cast<int>(v), 0, 255)));
    }
}

bool readSpeedTables(ByteReader& r, int version, std::vector<StoredLoco>& locos) {
    for (StoredLoco& l : locos) {
        // Versions before 6 store no table and keep all zeros for normaliseSpeedCurve.
        l.rec->speedTable.fill(0);
        if (version >= 7) r.bytes(l.rec->speedTable.data(), kSpeedTableSize);
        else if (version == 6) r.bytes(l.rec->speedTable.data(), kSpeedTableSize - 1);
    }
    // All tables are read before any is rebuilt, so a short file changes no table contents beyond
    // the raw bytes.
    if (!r.ok()) return false;
    for (StoredLoco& l : locos) {
        if (version == 6 || version == 7) rebuildOldSpeedTable(*l.rec);
        normaliseSpeedCurve(l.rec.get());
    }
    return true;
}

bool readLocos(ByteReader& r, LocoFileContent& c, int flag) {
    const int32_t n = r.i32();
    // A version newer than this reader, a negative version, or a count outside 0..kMaxLocs makes
    // the file damaged.
    if (!r.ok() || c.version > kLocoFileVersion || c.version < 0 || n < 0 || n > kMaxLocs) return false;
    c.locos.resize(static_cast<size_t>(n));
    for (StoredLoco& l : c.locos) {
        if (!readLocoImage(r, c.version, l)) return false;
        // A locomotive on no block, or every locomotive under flag 1, stands off the track and
        // loses its connection too.
        if (l.links.head.block == 0 || flag) {
            l.links.head.block = 0;
            l.links.connection = 0;
        }
        // The send-target flag never survives a load.
        l.rec->flags &= static_cast<uint8_t>(~kLocoSendTarget);
        // Files before version 4 have no rear chains, so none may be read.
        if (c.version < 4) l.links.rearChain = 0;
    }
    return readSpeedTables(r, c.version, c.locos);
}

// A chain follows while the stored pointer that leads to it (the locomotive's, then each wagon's
// next) was set.
bool readChain(ByteReader& r, int version, bool follows, std::vector<StoredWagon>& chain, int& total) {
    while (follows) {
        // `total` counts coupled wagons over all chains of all locomotives; reaching kMaxWagons
        // before another wagon is read fails the file.
        if (total >= kMaxWagons) return false;
        StoredWagon w;
        if (!readWagonImage(r, version, w)) return false;
        // A set stored next pointer means one more wagon follows in this chain.
        follows = w.links.next != 0;
        chain.push_back(std::move(w));
        ++total;
    }
    return true;
}

bool readWagons(ByteReader& r, int version, int n, std::vector<StoredWagon>& out) {
    out.resize(static_cast<size_t>(n));
    for (StoredWagon& w : out)
        if (!readWagonImage(r, version, w)) return false;
    return true;
}

bool readWagonZones(ByteReader& r, LocoFileContent& c) {
    int coupled = 0;
    for (StoredLoco& l : c.locos) {
        if (!readChain(r, c.version, l.links.frontChain != 0, l.front, coupled)) return false;
        if (!readChain(r, c.version, l.links.rearChain != 0, l.rear, coupled)) return false;
    }
    // Version 3 and older end the wagon part after the chains.
    if (c.version < 4) return true;
    const int32_t loose = r.i32();
    // Loose wagons may only fill what the coupled ones leave of kMaxWagons.
    if (!r.ok() || loose < 0 || loose > kMaxWagons - coupled) return false;
    if (!readWagons(r, c.version, loose, c.loose)) return false;
    if (c.version < 5) return true;
    const int32_t total = r.i32();
    // The total covers coupled, loose and off-track wagons: 3 coupled, 2 loose and a total of 8
    // leave 3 to read off the track.
    if (!r.ok() || total < coupled + loose || total > kMaxWagons) return false;
    return readWagons(r, c.version, total - coupled - loose, c.offTrack);
}

// Version 11 starts each run-state section with the element count it was written for. The block
// section must name as many blocks as the file's places; the turnout, signal and turntable sections are
// read as long as they say (at most a table's capacity) and fitted to the tables afterwards. -1: damaged.
int sectionLength(ByteReader& r, int version, int count, int capacity, bool exact) {
    // Older files store no counts; each section is taken to be as long as the current table.
    if (version < 11) return count;
    const int32_t n = r.i32();
    if (!r.ok()) return -1;
    // A block count other than the file's places gives -2, reported as Mismatch rather than
    // Damaged.
    if (exact) return n == count ? n : -2;
    return n >= 0 && n <= capacity ? n : -1;
}

RunStateStatus sectionStatus(int length) { return length == -2 ? RunStateStatus::Mismatch : RunStateStatus::Damaged; }

bool inRange(int32_t v, int32_t high) { return v >= 0 && v <= high; }

RunStateStatus readRunStateSections(ByteReader& r, int version, int blockPlaces, StoredRunState& s) {
    const int blocks = sectionLength(r, version, blockPlaces, blockPlaces, true);
    if (blocks < 0) return sectionStatus(blocks);
    // Block values are not checked here; the reader's state is checked once at the end and the
    // locomotive numbers in runStateIndexesValid.
    s.blocks.resize(static_cast<size_t>(blocks));
    for (StoredBlockState& b : s.blocks) {
        b.arrived = r.i32();
        b.assigned = r.i32();
    }
    const int turnouts = sectionLength(r, version, gTurnoutCount, gTurnouts.capacity, false);
    if (turnouts < 0) return sectionStatus(turnouts);
    s.turnouts.resize(static_cast<size_t>(turnouts));
    for (StoredTurnoutState& t : s.turnouts) {
        t.holder = r.i32();
        t.position = r.ch();
    }
    const int signals = sectionLength(r, version, gSignalCount, gSignals.capacity, false);
    if (signals < 0) return sectionStatus(signals);
    s.signalAspects.resize(static_cast<size_t>(signals));
    for (char& state : s.signalAspects) state = r.ch();
    // Turntables exist from version 10 and formula variables from 11; older files leave
    // formulaVars at their zero initial values.
    if (version >= 10) {
        const int turntables = sectionLength(r, version, gTurntableCount, gTurntables.capacity, false);
        if (turntables < 0) return sectionStatus(turntables);
        s.turntables.resize(static_cast<size_t>(turntables));
        for (StoredTurntableState& t : s.turntables) {
            t.target = r.u8();
            t.angle = r.f32();
            t.loco = r.i32();
        }
    }
    if (version >= 11)
        for (float& v : s.formulaVars) v = r.f32();
    // The reader's state is checked once here, so a read past the end in any section marks the
    // whole run state Damaged.
    return r.ok() ? RunStateStatus::Ok : RunStateStatus::Damaged;
}

// Locomotive numbers are 1-based into c.locos, so any value from 0 (none) to locoCount passes.
bool runStateIndexesValid(const StoredRunState& s, int locoCount) {
    for (const StoredBlockState& b : s.blocks)
        if (!inRange(b.assigned, locoCount)) return false;
    for (const StoredTurnoutState& t : s.turnouts)
        if (!inRange(t.holder, locoCount)) return false;
    // A target is checked only when entry i is the table's turntable i; a section of another
    // length is replaced by the tables' state in fitRunState.
    const bool turntablesFit = s.turntables.size() == static_cast<size_t>(gTurntableCount);
    for (size_t i = 0; i < s.turntables.size(); ++i)
        if (!inRange(s.turntables[i].loco, locoCount) ||
            (turntablesFit && s.turntables[i].target > gTurntables[static_cast<int>(i)]->positions))
            return false;
    return true;
}

// Each link may be 0 (none) up to its table's count, since links are 1-based.
bool linksWithin(const PositionLinks& l, int blockPlaces) {
    return l.block >= 0 && l.block <= blockPlaces && l.track >= 0 && l.track <= gTrackCount && l.turnout >= 0 &&
           l.turnout <= gTurnoutCount;
}

bool wagonsOnLayout(const std::vector<StoredWagon>& wagons, int blockPlaces) {
    return std::all_of(wagons.begin(), wagons.end(), [&](const StoredWagon& w) {
        return linksWithin(w.links.front, blockPlaces) && linksWithin(w.links.rear, blockPlaces);
    });
}

// Everything the trains stand on and travel by must exist in the layout, and at most 20 trains stand.
bool trainsOnLayout(const LocoFileContent& c, int blockPlaces, int connections) {
    // Locomotives off the track are skipped along with their chains; loose wagons are always
    // checked, off-track wagons never.
    int onTrack = 0;
    for (const StoredLoco& l : c.locos) {
        if (l.links.head.block == 0) continue;
        ++onTrack;
        if (!linksWithin(l.links.head, blockPlaces) || !inRange(l.links.connection, connections)) return false;
        if (!wagonsOnLayout(l.front, blockPlaces) || !wagonsOnLayout(l.rear, blockPlaces)) return false;
    }
    return onTrack <= kMaxLocsOnTrack && wagonsOnLayout(c.loose, blockPlaces);
}

}  // namespace

// Block places default to the current table's count and connections to -1, meaning
// gConnectionCount.
LocoFileContent parseLocoFile(const std::vector<uint8_t>& bytes, int flag) { return parseLocoFile(bytes, flag, gBlockCount); }

LocoFileContent parseLocoFile(const std::vector<uint8_t>& bytes, int flag, int blockPlaces, int connections) {
    LocoFileContent c;
    ByteReader r(bytes);
    c.version = readVersion(r);
    // Files before version 5 store no zoom digit and keep the default.
    if (c.version >= 5) {
        c.zoomDigit = r.ch();
        r.skip(3);
        if (c.zoomDigit < '1' || c.zoomDigit > '9') {
            c.status = LocoFileStatus::BadZoom;
            return c;
        }
    }
    // On failure all three lists are emptied, so no partly read locomotive or wagon is returned;
    // the run state keeps its default Damaged.
    if (!readLocos(r, c, flag) || !readWagonZones(r, c)) {
        c.locos.clear();
        c.loose.clear();
        c.offTrack.clear();
        c.status = LocoFileStatus::Damaged;
        return c;
    }
    // The locomotive part is usable even when the run state below turns out unusable; the two are
    // reported separately.
    c.status = LocoFileStatus::Ok;
    c.runState = readRunStateSections(r, c.version, blockPlaces, c.run);
    // The index checks run only on sections that read cleanly, so a Mismatch is never turned into
    // Damaged.
    if (c.runState == RunStateStatus::Ok &&
        (!runStateIndexesValid(c.run, static_cast<int>(c.locos.size())) || !trainsOnLayout(c, blockPlaces, connections < 0 ? gConnectionCount : connections)))
        c.runState = RunStateStatus::Damaged;
    return c;
}

// Checked against the current table count, so the links must already name table indexes, as
// fitToTables leaves them.
bool positionLinksValid(const PositionLinks& l) { return linksWithin(l, gBlockCount); }

// 2147483520 is the largest float below 2^31.
float usableCoordinate(float v) {
    constexpr float kLimit = 2147483520.0f;
    // `v == v` is false only for NaN; infinities clamp to the limit, so the int32 conversion in
    // fixupPositionRecord stays defined.
    return v == v ? std::clamp(v, -kLimit, kLimit) : 0.0f;
}

bool fixupPositionRecord(PositionRec& p, const PositionLinks& links, float factor, LocoRec* loco) {
    // x and y are scaled and clamped before the links are checked.
    p.x = usableCoordinate(p.x * factor);
    p.y = usableCoordinate(p.y * factor);
    p.dx = usableCoordinate(p.dx);
    p.dy = usableCoordinate(p.dy);
    if (!positionLinksValid(links)) return false;
    p.block = gBlocks[links.block - 1];
    p.track = gTracks[links.track - 1];
    p.turnout = gTurnouts[links.turnout - 1];
    // The conversion truncates toward zero: 12.7 gives 12, -3.5 gives -3.
    p.ix = static_cast<int32_t>(p.x);
    p.iy = static_cast<int32_t>(p.y);
    if (p.track && loco) p.track->locoOnIt = static_cast<uint8_t>(loco->slot + 1);
    return true;
}


namespace {

// A block link of the file (1-based place) as a 1-based table index; 0 when its record is gone.
int32_t tableBlock(int32_t place, const std::vector<int>& tableIndexOfPlace) {
    // A place outside the mapping, 0 included, stays unchanged. With the mapping {2, -1, 0}, place
    // 1 gives 3, place 2 gives 0 because its record is gone, and place 3 gives 1.
    if (place < 1 || place > static_cast<int32_t>(tableIndexOfPlace.size())) return place;
    return tableIndexOfPlace[static_cast<size_t>(place - 1)] + 1;
}

// Moves every block link of the position to the tables; false when one names a block that is gone.
bool moveToTables(PositionLinks& p, const std::vector<int>& tableIndexOfPlace) {
    // Taken before the rewrite, so a link that was already 0 does not count as a block that is
    // gone.
    const bool named = p.block != 0;
    p.block = tableBlock(p.block, tableIndexOfPlace);
    return !named || p.block != 0;
}

bool moveWagonsToTables(std::vector<StoredWagon>& wagons, const std::vector<int>& tableIndexOfPlace) {
    bool allThere = true;
    for (StoredWagon& w : wagons) {
        // The move comes before `&&` so every link is rewritten even after a block was found gone.
        allThere = moveToTables(w.links.front, tableIndexOfPlace) && allThere;
        allThere = moveToTables(w.links.rear, tableIndexOfPlace) && allThere;
    }
    return allThere;
}

void takeOffTrack(StoredLoco& l) {
    l.links.head = PositionLinks{};
    l.links.connection = 0;
}

// A loose wagon whose block is gone leaves the track; the wagon before it no longer leads to it.
void moveLooseWagonsToTables(LocoFileContent& c, const std::vector<int>& tableIndexOfPlace) {
    std::vector<StoredWagon> kept;
    for (StoredWagon& w : c.loose) {
        // One-element vector so the same rewrite as the coupled wagons can be used.
        std::vector<StoredWagon> one;
        one.push_back(std::move(w));
        if (moveWagonsToTables(one, tableIndexOfPlace)) {
            kept.push_back(std::move(one.front()));
            continue;
        }
        // The previous kept wagon's chain now ends there.
        if (!kept.empty()) kept.back().links.next = 0;
        c.offTrack.push_back(std::move(one.front()));
    }
    c.loose = std::move(kept);
}

void clearLoco(int32_t& field, const std::vector<bool>& off) {
    // The field holds a 1-based locomotive number; it becomes 0 when that locomotive was taken off
    // the track.
    if (field > 0 && field <= static_cast<int32_t>(off.size()) && off[static_cast<size_t>(field - 1)]) field = 0;
}

// The run state names blocks by table index (`blockCount` of them), takes the tables' state where a
// section was written for other counts, and forgets the locomotives taken off the track.
void fitRunState(StoredRunState& s, int version, const std::vector<int>& tableIndexOfPlace, int blockCount,
                 const std::vector<bool>& off) {
    // Table blocks with no place in the file keep zero state; places whose record is gone are
    // dropped.
    std::vector<StoredBlockState> blocks(static_cast<size_t>(blockCount));
    for (size_t place = 0; place < s.blocks.size() && place < tableIndexOfPlace.size(); ++place)
        if (tableIndexOfPlace[place] >= 0) blocks[static_cast<size_t>(tableIndexOfPlace[place])] = s.blocks[place];
    s.blocks = std::move(blocks);
    // A section read for another count is replaced by each turnout's current position with no
    // holder.
    if (s.turnouts.size() != static_cast<size_t>(gTurnoutCount)) {
        s.turnouts.clear();
        for (const TurnoutRec* t : gTurnouts) s.turnouts.push_back({0, t->position});
    }
    if (s.signalAspects.size() != static_cast<size_t>(gSignalCount)) {
        s.signalAspects.clear();
        for (const SignalRec* sg : gSignals) s.signalAspects.push_back(sg->aspect);
    }
    // Before version 10 the turntable section stays empty instead of taking the tables' state.
    if (version >= 10 && s.turntables.size() != static_cast<size_t>(gTurntableCount)) {
        s.turntables.clear();
        for (const TurntableRec* t : gTurntables) s.turntables.push_back({t->secondPosition, t->currentAngle, 0});
    }
    for (StoredBlockState& b : s.blocks) {
        clearLoco(b.assigned, off);
        // A block left without an assigned locomotive also loses its arrived locomotive.
        if (b.assigned == 0) b.arrived = 0;
    }
    for (StoredTurnoutState& t : s.turnouts) clearLoco(t.holder, off);
    for (StoredTurntableState& t : s.turntables) clearLoco(t.loco, off);
}

}  // namespace

std::vector<size_t> fitToTables(LocoFileContent& c, const std::vector<int>& tableIndexOfPlace, int blockCount) {
    std::vector<size_t> takenOff;
    std::vector<bool> off(c.locos.size(), false);
    for (size_t i = 0; i < c.locos.size(); ++i) {
        StoredLoco& l = c.locos[i];
        // Taken before the rewrite, since a gone block turns the head link to 0.
        const bool onTrack = l.links.head.block != 0;
        bool there = moveToTables(l.links.head, tableIndexOfPlace);
        there = moveWagonsToTables(l.front, tableIndexOfPlace) && there;
        there = moveWagonsToTables(l.rear, tableIndexOfPlace) && there;
        // Only with a usable run state is a locomotive taken off; otherwise its links are still
        // rewritten, with 0 where a block is gone.
        if (!onTrack || there || c.runState != RunStateStatus::Ok) continue;
        takeOffTrack(l);
        off[i] = true;
        takenOff.push_back(i);
    }
    moveLooseWagonsToTables(c, tableIndexOfPlace);
    // Off-track wagons are only rewritten, since they stand nowhere.
    moveWagonsToTables(c.offTrack, tableIndexOfPlace);
    if (c.runState == RunStateStatus::Ok)
        fitRunState(c.run, c.version, tableIndexOfPlace, blockCount < 0 ? gBlockCount : blockCount, off);
    return takenOff;
}

bool fitConnectionsToTable(LocoFileContent& c, const std::vector<int>& tableIndexOfStored) {
    bool changed = false;
    for (StoredLoco& l : c.locos) {
        const int32_t k = l.links.connection;
        // Connection 0 and numbers beyond the mapping stay as they are.
        if (k < 1 || k > static_cast<int32_t>(tableIndexOfStored.size())) continue;
        // A gone way (-1) gives 0; with connection 2 and the mapping {0, 4} the new number is 5.
        l.links.connection = tableIndexOfStored[static_cast<size_t>(k - 1)] + 1;
        changed = changed || l.links.connection != k;
    }
    return changed;
}
