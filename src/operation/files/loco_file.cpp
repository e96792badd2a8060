#include "operation/files/loco_file.h"

#include <algorithm>
#include <map>

#include "layout/frame/render.h"
#include "layout/model/layout_file_format.h"
#include "layout/model/scale.h"
#include "layout/editor/turntable_operation.h"
#include "link/protocol/track_packets.h"
#include "network/model/net_queue.h"
#include "network/model/net_state.h"
#include "operation/files/function_decoder_file.h"
#include "operation/engine/helper_locos.h"
#include "operation/engine/running_engine.h"
#include "operation/engine/wagon_coupling.h"
#include "operation/model/length_units.h"
#include "operation/model/loco_file_format.h"
#include "operation/control/dialog_records.h"
#include "operation/control/loco_operation.h"
#include "operation/control/picking.h"
#include "operation/model/route_file.h"
#include "operation/engine/train_placement.h"
#include "platform/byte_io.h"
#include "platform/paths.h"
#include "shell/model/app_state.h"
#include "shell/config/messages.h"
#include "steps/model/formula_vars.h"

using vestrel::ByteWriter;

// ---------------------------------------------------------------- saving

namespace {

// Locomotive files written with places after the layout file's blocks (a train stood on a block drawn
// since the layout file was written), by name: how many places are the layout file's and how many the
// file names. A layout save beside such a file makes the places the layout file's own; a layout dropped
// or left without that save would leave the file naming more blocks than its layout file has, and every
// train in it off the track at the next load.
struct PlacesAhead {
    size_t layoutPlaces = 0;
    size_t filePlaces = 0;
};
std::map<std::string, PlacesAhead> gPlacesAhead;

// After a locomotive file was written with the places of `places`, of which the layout file has
// `layoutPlaces` (as many as the order had before this write gave places).
// A layout never written has no places of its own (`layoutPlaces` 0): nothing to cut back to.
void notePlacesAhead(size_t layoutPlaces, size_t places) {
    if (!gPlacesAhead.empty()) layoutPlaces = gPlacesAhead.begin()->second.layoutPlaces;
    if (layoutPlaces > 0 && places > layoutPlaces)
        gPlacesAhead[gLocoFileName] = {layoutPlaces, places};
    else
        gPlacesAhead.erase(gLocoFileName);
}

int locoNumberInFile(const LocoRec* loco) { return loco ? gLocs.indexOf(loco) + 1 : 0; }

// The file names blocks by their places (gStoredBlocks, layout_model.h), which the editor's sort by
// number may have left behind the tables: for each table index its place (-1 none). A block drawn since
// the layout file was written gets a place once a train stands on it.
std::vector<int> fileIndexOfTableIndex() {
    // Tables that never came from a layout file: the places are the table order as this file names
    // them, so that a sort or a deletion before the next load leaves each train on its block.
    if (gStoredBlocks.empty()) gStoredBlocks = blocksInTableOrder();
    for (const LocoRec* l : gLocsOnTrack) giveStoredPlace(l->run.head.block);
    for (const WagonRec* w : gWagons) {
        giveStoredPlace(w->front.block);
        giveStoredPlace(w->rear.block);
    }
    for (const BlockRec* b : gBlocks)
        if (b->assignedTrain) giveStoredPlace(b);
    if (gStoredBlocks.empty()) return {};
    std::vector<int> out;
    for (const BlockRec* b : gBlocks) out.push_back(storedPlaceOf(b));
    return out;
}

int32_t blockInFile(int32_t oneBased, const std::vector<int>& fileIndex) {
    if (oneBased < 1 || oneBased > static_cast<int32_t>(fileIndex.size())) return oneBased;
    return fileIndex[static_cast<size_t>(oneBased - 1)] + 1;
}

// `fileConnection`: for each connection of the table its index in the layout file's table (-1 none).
LocoLinks locoLinksInFile(const LocoRec& loco, const std::vector<int>& fileIndex, const std::vector<int>& fileConnection) {
    LocoLinks l = locoLinksOf(loco);
    l.head.block = blockInFile(l.head.block, fileIndex);
    if (l.connection >= 1 && l.connection <= static_cast<int32_t>(fileConnection.size()))
        l.connection = fileConnection[static_cast<size_t>(l.connection - 1)] + 1;
    return l;
}

WagonLinks wagonLinksInFile(const WagonRec& wagon, const std::vector<int>& fileIndex) {
    WagonLinks l = wagonLinksOf(wagon, true);
    l.front.block = blockInFile(l.front.block, fileIndex);
    l.rear.block = blockInFile(l.rear.block, fileIndex);
    return l;
}

void writeTrains(ByteWriter& w, const std::vector<int>& fileIndex) {
    // A train names its way in the layout file's table; a way that file does not hold yet (a session on
    // a layout changed since) is none: the train stands still without a way.
    const std::vector<int> fileConnection = storedIndexesOfConnections(storedBlockOrder());
    for (const LocoRec* loco : gLocs) encodeLoco(w, *loco, locoLinksInFile(*loco, fileIndex, fileConnection));
    for (const LocoRec* loco : gLocs) w.bytes(loco->speedTable.data(), kSpeedTableSize);
    int coupled = 0;
    for (const LocoRec* loco : gLocs)
        for (const WagonRec* first : {loco->frontChain, loco->rearChain})
            for (const WagonRec* wg = first; wg && coupled < kMaxWagons; wg = wg->next, ++coupled)
                encodeWagon(w, *wg, wagonLinksInFile(*wg, fileIndex));
    w.i32(gWagonCounts.loose);
    for (int i = 0; i < gWagonCounts.loose; ++i) encodeWagon(w, *gWagons[i], wagonLinksInFile(*gWagons[i], fileIndex));
    w.i32(gWagonTotal);
    gWagonCounts.coupledEnd = gWagonCounts.loose + coupled;
    for (int i = gWagonCounts.coupledEnd; i < gWagonTotal; ++i) encodeWagon(w, *gWagons[i], wagonLinksInFile(*gWagons[i], fileIndex));
}

void writeRunState(ByteWriter& w) {
    const std::vector<const BlockRec*> places = storedBlockOrder();
    w.i32(static_cast<int32_t>(places.size()));
    for (const BlockRec* b : places) {
        const int assigned = b ? locoNumberInFile(b->assignedTrain) : 0;
        w.i32(b && b->arrivedTrain ? assigned : 0);
        w.i32(assigned);
    }
    w.i32(gTurnoutCount);
    for (const TurnoutRec* t : gTurnouts) {
        w.i32(locoNumberInFile(t->holder));
        w.ch(t->position);
    }
    w.i32(gSignalCount);
    for (const SignalRec* s : gSignals) w.ch(s->aspect);
    w.i32(gTurntableCount);
    for (const TurntableRec* t : gTurntables) {
        w.u8(t->secondPosition);
        w.f32(t->currentAngle);
        w.i32(locoNumberInFile(t->loco));
    }
    for (float v : gFormulaVars) w.f32(v);
}

std::string cannotOpen() { return "Kan bestand '" + gLocoFileName + "' niet openen !"; }

void writeHeader(ByteWriter& w, char zoomDigit, int locoCount) {
    w.text("V1.1");
    w.ch(zoomDigit);
    w.zeros(3);
    w.i32(locoCount);
}

void writeStoredWagons(ByteWriter& w, const std::vector<StoredWagon>& wagons) {
    for (const StoredWagon& s : wagons) encodeWagon(w, *s.rec, s.links);
}

void writeStoredRunState(ByteWriter& w, const LocoFileContent& c) {
    w.i32(static_cast<int32_t>(c.run.blocks.size()));
    for (const StoredBlockState& b : c.run.blocks) {
        w.i32(b.arrived);
        w.i32(b.assigned);
    }
    w.i32(static_cast<int32_t>(c.run.turnouts.size()));
    for (const StoredTurnoutState& t : c.run.turnouts) {
        w.i32(t.holder);
        w.ch(t.position);
    }
    w.i32(static_cast<int32_t>(c.run.signalAspects.size()));
    for (char aspect : c.run.signalAspects) w.ch(aspect);
    if (c.version >= 10) {
        w.i32(static_cast<int32_t>(c.run.turntables.size()));
        for (const StoredTurntableState& t : c.run.turntables) {
            w.u8(t.target);
            w.f32(t.angle);
            w.i32(t.loco);
        }
    } else {  // the file had none: the turntables stay as the layout has them
        w.i32(gTurntableCount);
        for (const TurntableRec* t : gTurntables) {
            w.u8(t->secondPosition);
            w.f32(t->currentAngle);
            w.i32(0);
        }
    }
    for (float v : c.run.formulaVars) w.f32(v);
}

// A file read and fitted to the tables, written in the current version (an older one's conversions
// were made when it was read).
std::vector<uint8_t> locoFileBytes(const LocoFileContent& c) {
    ByteWriter w;
    writeHeader(w, c.zoomDigit, static_cast<int>(c.locos.size()));
    for (const StoredLoco& l : c.locos) encodeLoco(w, *l.rec, l.links);
    for (const StoredLoco& l : c.locos) w.bytes(l.rec->speedTable.data(), kSpeedTableSize);
    size_t coupled = 0;
    for (const StoredLoco& l : c.locos) {
        writeStoredWagons(w, l.front);
        writeStoredWagons(w, l.rear);
        coupled += l.front.size() + l.rear.size();
    }
    w.i32(static_cast<int32_t>(c.loose.size()));
    writeStoredWagons(w, c.loose);
    w.i32(static_cast<int32_t>(coupled + c.loose.size() + c.offTrack.size()));
    writeStoredWagons(w, c.offTrack);
    writeStoredRunState(w, c);
    return w.data();
}

}  // namespace

int saveLocoFile() {
    rotateLayout(0, 2);
    ByteWriter w;
    writeHeader(w, gZoomDigit, gLocCount);
    const size_t placesBefore = gStoredBlocks.size();
    const std::vector<int> fileIndex = fileIndexOfTableIndex();
    writeTrains(w, fileIndex);
    writeRunState(w);
    if (!vestrel::writeFileAtomic(vestrel::resolvePath(gLocoFileName), w.data())) {
        showDialogMessage(cannotOpen(), 1);
        return 0;
    }
    notePlacesAhead(placesBefore, storedBlockOrder().size());
    gLocoDataModified = 0;
    return 1;
}

// ---------------------------------------------------------------- loading

namespace {

void announceToClients() {
    uint8_t name[26] = {};
    std::copy_n(gLocoFileName.begin(), std::min<size_t>(gLocoFileName.size(), 25), name);
    netQueueBlobRecord(30, 54, 54, 0, 0, name, sizeof name);
}

std::string damagedFile(const char* consequence) {
    return "Er is een fout in het bestand '" + gLocoFileName + "'. " + consequence;
}

// The one message for the locomotives taken off the track because their block is gone.
std::string blocksGoneMessage(const LocoFileContent& c, const std::vector<size_t>& takenOff) {
    std::string text = "Volgende locomotieven werden van het spoor genomen omdat hun blok niet meer bestaat :";
    for (size_t i : takenOff) {
        const LocoRec& l = *c.locos[i].rec;
        text += "\n- Loc " + std::to_string(l.number);
        if (!l.name.empty()) text += " " + l.name;
    }
    return text;
}

// True when the file already names every block at the table index of its record and has each run-state
// section for the tables' counts: the loader reads it as it stands.
bool fitsTables(const LocoFileContent& c, const std::vector<int>& tableIndex) {
    for (size_t i = 0; i < tableIndex.size(); ++i)
        if (tableIndex[i] != static_cast<int>(i)) return false;
    return tableIndex.size() == static_cast<size_t>(gBlockCount) &&
           c.run.turnouts.size() == static_cast<size_t>(gTurnoutCount) &&
           c.run.signalAspects.size() == static_cast<size_t>(gSignalCount) &&
           (c.version < 10 || c.run.turntables.size() == static_cast<size_t>(gTurntableCount));
}

std::vector<std::vector<StoredWagon>*> allWagonsOf(LocoFileContent& c) {
    std::vector<std::vector<StoredWagon>*> out{&c.loose, &c.offTrack};
    for (StoredLoco& l : c.locos) {
        out.push_back(&l.front);
        out.push_back(&l.rear);
    }
    return out;
}

WagonRec* installWagon(StoredWagon& w) {
    w.installed = gWagons.append(std::move(w.rec));
    return w.installed;
}

// Links a stored chain through next and previous and gives it its owner; returns its first wagon.
WagonRec* installChain(std::vector<StoredWagon>& chain, LocoRec* owner) {
    WagonRec* previous = nullptr;
    for (StoredWagon& s : chain) {
        WagonRec* w = installWagon(s);
        w->previous = previous;
        w->owner = owner;
        if (previous) previous->next = w;
        previous = w;
    }
    return chain.empty() ? nullptr : chain.front().installed;
}

// Loose wagons on the track form runs: a stored next links to the following loose wagon.
void installLooseWagons(std::vector<StoredWagon>& loose) {
    for (size_t i = 0; i < loose.size(); ++i) {
        WagonRec* w = installWagon(loose[i]);
        WagonRec* before = i > 0 ? loose[i - 1].installed : nullptr;
        if (before && loose[i - 1].links.next) {
            before->next = w;
            w->previous = before;
        }
    }
    gWagonCounts.loose = static_cast<int>(loose.size());
}

void installOffTrack(std::vector<StoredWagon>& wagons) {
    for (StoredWagon& s : wagons) {
        s.rec->front = s.rec->rear = PositionRec{};
        installWagon(s);
    }
}

void markWagonEnd(const PositionRec& p) {
    if (p.block) p.block->state = static_cast<uint8_t>((p.block->state & 0x40) | 0x10);  // keeps "incomplete"
    else if (p.track) p.track->vehicleFlags = 0x10;
    else if (p.turnout) p.turnout->vehicleFlags = 0x10;
}

void applyRunState(const StoredRunState& s, const std::vector<LocoRec*>& fileOrder) {
    auto loco = [&](int32_t n) { return n > 0 ? fileOrder[static_cast<size_t>(n - 1)] : nullptr; };
    for (int i = 0; i < gBlockCount; ++i) {
        const StoredBlockState& b = s.blocks[static_cast<size_t>(i)];
        if (b.assigned == 0 || (b.arrived != 0 && b.arrived != b.assigned)) continue;
        gBlocks[i]->assignedTrain = loco(b.assigned);
        if (b.arrived) gBlocks[i]->arrivedTrain = loco(b.assigned);
    }
    for (int i = 0; i < gTurnoutCount; ++i) {
        const StoredTurnoutState& t = s.turnouts[static_cast<size_t>(i)];
        gTurnouts[i]->holder = loco(t.holder);
        if (t.position == 'G' || t.position == 'R') gTurnouts[i]->position = t.position;
    }
    for (int i = 0; i < gSignalCount; ++i) gSignals[i]->aspect = s.signalAspects[static_cast<size_t>(i)];
    for (size_t i = 0; i < s.turntables.size(); ++i) {
        TurntableRec* t = gTurntables[static_cast<int>(i)];
        t->currentPosition = t->secondPosition = s.turntables[i].target;
        t->currentAngle = s.turntables[i].angle;
        if (turntableBridgeFollowsCentre(*t)) turntableBridgeEnds(t, t->currentAngle, t->track);
        t->loco = nullptr;
    }
}

void putOnTrack(StoredLoco& s, float factor) {
    LocoRec* l = s.installed;
    gLocsOnTrack.append(l);
    fixupPositionRecord(l->run.head, s.links.head, factor, l);
    l->connection = gConnections[s.links.connection - 1];
    if (s.links.route < 0 || s.links.route > routeCount()) {
        l->route = nullptr;
        l->mode = kModeShunting;
    } else {
        l->route = routeAt(s.links.route - 1);
    }
    l->nextStepTime = 0;
    l->holdCountdown = 0;
    l->run.functionBits1 = l->run.functionBits2 = l->run.functionBits3 = 0;
    for (auto* chain : {&s.front, &s.rear})
        for (StoredWagon& w : *chain) {
            fixupPositionRecord(w.installed->front, w.links.front, factor, l);
            fixupPositionRecord(w.installed->rear, w.links.rear, factor, l);
        }
    repairContactRole(*l);
}

void keepOffTrack(StoredLoco& s) {
    for (auto* chain : {&s.front, &s.rear})
        for (StoredWagon& w : *chain) w.installed->front = w.installed->rear = PositionRec{};
}

void placeLooseWagons(std::vector<StoredWagon>& loose, float factor) {
    for (StoredWagon& s : loose) {
        fixupPositionRecord(s.installed->front, s.links.front, factor, nullptr);
        fixupPositionRecord(s.installed->rear, s.links.rear, factor, nullptr);
        markWagonEnd(s.installed->front);
        markWagonEnd(s.installed->rear);
    }
}

// Positions are stored at the zoom of the file; they scale with the zoom value plus one.
float zoomFactor(const LocoFileContent& c) {
    return static_cast<float>(gZoomDigit - 47) / static_cast<float>(c.zoomDigit - 47);
}

// Puts the records of a readable file into the tables; the run state only when it fits the layout.
void installTrains(LocoFileContent& c, bool withRunState) {
    const float factor = zoomFactor(c);
    std::vector<LocoRec*> fileOrder;
    for (StoredLoco& s : c.locos) fileOrder.push_back(s.installed = gLocs.append(std::move(s.rec)));
    sortByAddress(gLocs);
    if (withRunState) installLooseWagons(c.loose);
    for (StoredLoco& s : c.locos) {
        s.installed->frontChain = installChain(s.front, s.installed);
        s.installed->rearChain = installChain(s.rear, s.installed);
    }
    if (!withRunState) installOffTrack(c.loose);
    installOffTrack(c.offTrack);
    relinkWagonChains();
    for (StoredLoco& s : c.locos) {
        if (withRunState && s.links.head.block != 0) putOnTrack(s, factor);
        else keepOffTrack(s);
    }
    if (!withRunState) return;
    placeLooseWagons(c.loose, factor);
    applyRunState(c.run, fileOrder);
}

void recomputeWagonLength(WagonRec& w, int version, float factor, bool zoomChanged) {
    if (version >= 5) {
        w.lengthUnits = static_cast<uint8_t>(std::clamp(fromCentimetres(w.lengthCm) - 6, 0, 255));
        return;
    }
    if (zoomChanged) w.lengthUnits = static_cast<uint8_t>(std::clamp(static_cast<int>((w.lengthUnits + 6) * factor - 6), 0, 255));
    w.lengthCm = static_cast<uint8_t>(std::clamp(toCentimetresRounded(w.lengthUnits + 6), 0, 255));
}

void truncatePoint(PositionRec& p) {
    p.ix = static_cast<int32_t>(p.x);
    p.iy = static_cast<int32_t>(p.y);
}

// Everything that follows from the records once they are in the tables.
void settleTrains(const LocoFileContent& c) {
    updateSpeedFactor();
    for (LocoRec* l : gLocsOnTrack) {
        l->packetCache = std::make_unique<PacketCache>();
        buildLocoTrackPackets(l);
        l->blockCorrections.assign(static_cast<size_t>(2 * gBlockCount), 0);
    }
    if (lengthScaleKnown())
        for (WagonRec* w : gWagons) recomputeWagonLength(*w, c.version, zoomFactor(c), c.zoomDigit != gZoomDigit);
    for (LocoRec* l : gLocs) {
        if (l->acceleration < 1 || l->acceleration > 10) l->acceleration = 7;
        l->stepDelay = l->effectiveStepDelay = static_cast<int16_t>(calcStepDelay(l, l->acceleration));
        l->maxStep = l->run.speedSteps;
        holdLocoSteps(*l);
    }
    for (LocoRec* l : gLocsOnTrack) checkTrainLength(l);
    const std::vector<LocoRec*> onTrack(gLocsOnTrack.begin(), gLocsOnTrack.end());
    for (LocoRec* l : onTrack)
        if (isTrainStoppedOnBlock(l, 0) && !placeTrainOnBlock(l, l->run.head.block, 2)) takeLocoOffTrack(l);
    for (WagonRec* w : gWagons) {
        truncatePoint(w->front);
        truncatePoint(w->rear);
    }
    sortByAddress(gLocsOnTrack);
    for (int i = gWagonCounts.loose - 1; i >= 0; --i)
        if (!pickConfirmsVehicleEnd(gWagons[i]->front) || !pickConfirmsVehicleEnd(gWagons[i]->rear)) takeWagonOffTrack(gWagons[i], 0);
    for (int i = gWagonCounts.loose; i < gWagonCounts.coupledEnd; ++i)
        setWagonKind(gWagons[i], gWagons[i]->kind, gWagons[i]->number, 1);
    for (TrackRec* t : gTracks)
        if (t->locoOnIt && gLocsOnTrack.indexOf(gLocs[t->locoOnIt - 1]) < 0) t->locoOnIt = 0;
}

void finishLoad() {
    gActiveRow = 0;
    gPreviousRow = 0;
    loadFunctionDecoderFile();
    rotateLayout(gOrientation, 1);
    redrawSchema(1);
    for (int row = 0; row < kMaxLocsOnTrack; ++row) fillControlPostRow(row);
    gLocoDataModified = 0;
}

}  // namespace

int loadLocoFile(int flag) {
    announceToClients();
    NetworkSilence silence;
    gLocoDataModified = 0;
    forgetAllTrainRecords();
    clearTrainTables();
    std::vector<uint8_t> bytes;
    if (!vestrel::readWholeFile(vestrel::resolvePath(gLocoFileName), bytes)) {
        redrawSchema(1);
        return 0;
    }
    // Without a layout's scale no position or length can be converted: nothing goes on the track.
    if (!lengthScaleKnown()) flag = 1;
    const std::vector<const BlockRec*> places = storedBlockOrder();
    LocoFileContent c = parseLocoFile(bytes, flag, static_cast<int>(places.size()), storedConnectionCount());
    const std::vector<size_t> takenOff = fitToTables(c, tableIndexesOf(places));
    fitConnectionsToTable(c, connectionIndexesOfStored(places, connectionsInTableOrder()));
    const std::string blocksGone = takenOff.empty() ? std::string() : blocksGoneMessage(c, takenOff);
    if (c.status == LocoFileStatus::BadZoom) {
        redrawSchema(1);
        return 0;
    }
    if (c.status == LocoFileStatus::Damaged) {
        showDialogMessage(damagedFile("De locomotieven moeten opnieuw gemaakt worden."), 1);
    } else {
        if (c.runState == RunStateStatus::Damaged)
            showDialogMessage(damagedFile("De treinen werden van het spoor genomen."), 1);
        installTrains(c, c.runState == RunStateStatus::Ok && !flag);
        settleTrains(c);
        if (!blocksGone.empty()) showDialogMessage(blocksGone, 1);
    }
    const bool varsRead = c.status == LocoFileStatus::Ok && c.runState == RunStateStatus::Ok;
    for (int i = 0; i < kFormulaVars; ++i) gFormulaVars[i] = varsRead ? c.run.formulaVars[static_cast<size_t>(i)] : 0.0f;
    finishLoad();
    return 1;
}

void followStoredBlockOrder(const std::vector<const BlockRec*>& before) {
    gPlacesAhead.erase(gLocoFileName);  // read against `before` here, places ahead and all
    if (gStoredBlocks != blocksInTableOrder()) return;  // the layout file was copied, not written from the tables
    // The connections as the layout file just written holds them: the file names a train's way there.
    const std::vector<const ConnectionRec*> written = writableConnections();
    const auto nowWritten = [&] { noteStoredConnections(gStoredBlocks, written); };
    const std::string path = vestrel::resolvePath(gLocoFileName);
    std::vector<uint8_t> bytes;
    if (!vestrel::fileExists(gLocoFileName) || !vestrel::readWholeFile(path, bytes)) return nowWritten();
    LocoFileContent c = parseLocoFile(bytes, 0, static_cast<int>(before.size()), storedConnectionCount());
    // A file that does not read against the layout it was written with is left to the loader's message.
    if (c.status != LocoFileStatus::Ok || c.runState != RunStateStatus::Ok) return nowWritten();
    const std::vector<int> tableIndex = tableIndexesOf(before);
    // A train's connection follows its way into the table as it stands (none where the way is gone).
    const bool waysMoved = fitConnectionsToTable(c, connectionIndexesOfStored(before, written));
    if (!waysMoved && fitsTables(c, tableIndex)) return nowWritten();
    const std::vector<size_t> takenOff = fitToTables(c, tableIndex);
    if (c.version < 5 && lengthScaleKnown())
        for (auto* wagons : allWagonsOf(c))
            for (StoredWagon& w : *wagons) recomputeWagonLength(*w.rec, c.version, zoomFactor(c), c.zoomDigit != gZoomDigit);
    if (!vestrel::writeFileAtomic(path, locoFileBytes(c))) {
        showDialogMessage(cannotOpen(), 1);
        return;
    }
    nowWritten();
    if (!takenOff.empty()) showDialogMessage(blocksGoneMessage(c, takenOff), 1);
}

void cutLocoFilesBackToTheirLayout(bool tell) {
    std::map<std::string, PlacesAhead> files;
    files.swap(gPlacesAhead);
    for (const auto& [name, places] : files) {
        const std::string path = vestrel::resolvePath(name);
        std::vector<uint8_t> bytes;
        if (!vestrel::readWholeFile(path, bytes)) continue;
        LocoFileContent c = parseLocoFile(bytes, 0, static_cast<int>(places.filePlaces), storedConnectionCount());
        if (c.status != LocoFileStatus::Ok || c.runState != RunStateStatus::Ok) continue;
        std::vector<int> kept(places.filePlaces, -1);  // the layout file's places stay where they are
        for (size_t i = 0; i < places.layoutPlaces && i < kept.size(); ++i) kept[i] = static_cast<int>(i);
        const std::vector<size_t> takenOff = fitToTables(c, kept, static_cast<int>(places.layoutPlaces));
        if (!vestrel::writeFileAtomic(path, locoFileBytes(c))) {
            showDialogMessage("Kan bestand '" + name + "' niet openen !", 1);
            continue;
        }
        if (tell && !takenOff.empty()) showDialogMessage(blocksGoneMessage(c, takenOff), 1);
    }
}
