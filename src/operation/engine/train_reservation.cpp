/*
 * Reserves or frees a train's connection by setting or clearing a mark bit on its from and to
 * blocks, then redraws those blocks, the connection's turnouts, the train and any loose wagons
 * standing on them, and queues a network record per block. releaseRouteOfTrain drops the train's
 * hold on the to-block and turnouts first, so that setRouteReserved's owner check lets it clear
 * the marks.
 */
#include "operation/engine/train_reservation.h"

#include "layout/draw/diagram_canvas.h"
#include "layout/draw/element_draw.h"
#include "layout/model/display_settings.h"
#include "layout/model/layout_model.h"
#include "network/model/net_queue.h"
#include "operation/draw/train_drawing.h"
#include "operation/model/train_model.h"
#include "shell/model/app_state.h"
#include "shell/model/settings.h"

namespace {
constexpr uint8_t kReservedMark = 0x01;
constexpr uint8_t kLooseWagonOnIt = 0x10;
}  // namespace

void setRouteReserved(ConnectionRec* c, LocoRec* t, int fromMark, int toMark) {
    if (!c) return;
    bool erased = false;
    bool changed = false;
    auto mark = [&](BlockRec* b, int m, bool toBlock) {
        // Nothing to do when the block already has the asked state, e.g. state 0x11 with m 1 is
        // already reserved.
        if (!b || ((b->state & kReservedMark) != 0) == (m != 0)) return;
        // A block assigned to another train keeps its mark.
        if (b->assignedTrain && b->assignedTrain != t) return;
        b->state = static_cast<uint8_t>(m ? (b->state | kReservedMark) : (b->state & ~kReservedMark));
        changed = true;
        if (!gSettings.chboVisuVerbinding) return;
        // The train is erased at most once and drawn again after all blocks, so it ends up on top
        // of the redrawn blocks.
        const bool mayErase = !toBlock || !gShowBlockFeedback || gRunWithoutTrack || (t && t->currentStep == 0);
        if (t && !erased && mayErase) {
            eraseTrain(t);
            erased = true;
        }
        redrawVehiclesInSection(b);
        drawBlock(*b, 0, 1);
        redrawVehiclesInSection(b);
    };
    mark(c->from, fromMark, false);
    mark(c->to, toMark, true);
    if (changed)
        for (int i = 0; i < kConnectionTurnouts && c->turnouts[i]; ++i) drawTurnout(*c->turnouts[i], 0, 2);
    if (erased) drawTrain(t);
    // The to-block's record is queued only when the from-block's record was queued.
    if (c->from && netQueueRecord(30, 5, 44, c->from->number, c->from->ownIndex, c->from->state) && c->to)
        netQueueRecord(30, 5, 44, c->to->number, c->to->ownIndex, c->to->state);
}

int releaseRouteOfTrain(LocoRec* t, int onlyWhenStanding) {
    if (!t || !t->connection) return 0;
    ConnectionRec* c = t->connection;
    // Only a train on its from-block, at step 0 and without run flag 0x02 counts as standing.
    if (onlyWhenStanding && (c->from != currentSectionOfTrain(t) || t->currentStep != 0 || (t->run.runFlagsA & 0x02)))
        return 0;
    if (c->to && c->to->assignedTrain == t) {
        c->to->assignedTrain = nullptr;
        c->to->arrivedTrain = nullptr;
    }
    for (int i = 0; i < kConnectionTurnouts && c->turnouts[i]; ++i)
        if (c->turnouts[i]->holder == t) c->turnouts[i]->holder = nullptr;
    t->run.runFlagsA &= static_cast<uint8_t>(~0x02);
    t->stoppedWrongWay = false;  // the way it did not take is given up with it
    setRouteReserved(c, t, 0, 0);
    return 1;
}

BlockRec* currentSectionOfTrain(LocoRec* t) {
    if (!t) return nullptr;
    const WagonRec* w = t->rearChain;
    // When the direction is not 'a' and the rear chain's first wagon sits directly on a block,
    // that block is taken.
    if (w && t->direction != 'a' && w->front.block && !w->front.track && !w->front.turnout) return w->front.block;
    return t->run.head.block;
}

void redrawVehiclesInSection(BlockRec* b) {
    if (!b || !(b->state & kLooseWagonOnIt)) return;
    // The first gWagonCounts.loose entries of gWagons are the loose wagons.
    for (int i = 0; i < gWagonCounts.loose && i < gWagons.count(); ++i) {
        WagonRec* w = gWagons[i];
        if (w->front.block != b || w->front.track || w->front.turnout) continue;
        drawVehicle(w, gDiagramCanvas, nullptr);
        if (gBackBuffer && gBackBuffer != gDiagramCanvas) drawVehicle(w, gBackBuffer, nullptr);
    }
}
