/*
 * Works out the aspect ('G', 'O', 'R', 'S') of each block end from the connections that leave it,
 * shows it on the signals, and uses it to choose and apply a connection for each train.
 * chooseConnection picks a connection by the train's mode and evaluates it with routeAspect, which
 * stores the aspect at the from-block's end. applyTrainAspect then reads that aspect through
 * sectionAspectForTrain: a train that may go throws and claims the turnouts, reserves the to-block
 * and gets its speed, while a stopped train joins the FIFO on 'R'. updateRoutes recomputes every
 * end in two passes and redraws the signals that changed; gBlockedReason collects why a train was
 * held. The remaining functions keep a "Traject" train on its route line: its position in the
 * route, its departure wait and its direction.
 */
#include "operation/engine/route_aspects.h"

#include <algorithm>

#include "layout/draw/element_draw.h"
#include "layout/model/layout_model.h"
#include "layout/model/scale.h"
#include "network/model/net_queue.h"
#include "operation/control/dialog_refresh.h"
#include "operation/control/loco_operation.h"
#include "operation/engine/contact_evaluation.h"
#include "operation/engine/second_tick.h"
#include "operation/engine/speed_correction.h"
#include "operation/engine/train_reservation.h"
#include "operation/model/route_file.h"
#include "operation/model/train_model.h"
#include "shell/config/messages.h"
#include "shell/model/settings.h"

// routeAspect ORs bits into this, while sectionAspectForTrain and chooseConnection write whole
// codes; nothing here clears it, and reevaluateTrain restores it after updateRoutes so that the
// evaluation of other blocks does not add to it.
uint8_t gBlockedReason = 0;

namespace {

// Automatic and route trains stopped on 'R', in the order they were added; only the first
// gAutoFifoCount entries are valid, and removeFromRunningFifo nulls the slot it frees.
LocoRec* gAutoFifo[kMaxLocsOnTrack] = {};
int gAutoFifoCount = 0;

// A turnout with this option is never thrown by setConnectionTurnouts; when it stands in the wrong
// position, routeAspect gives an automatic train 'R' (reason 0x40).
constexpr uint8_t kManualTurnout = 0x02;

// A setting of 0 turns the orange speed off: departureSpeed falls back to the normal speed and
// updateRoutes never calls adjustSpeedAtSignal.
int orangeSpeed() { return gSettings.edtSnelhOranje; }

char& endAspect(BlockRec* b, char end) { return end == 'H' ? b->hAspect : b->tAspect; }
char otherEnd(char end) { return end == 'H' ? 'T' : 'H'; }
// Bit of BlockRec::orangeEnds for an end: 0x01 for 'H', 0x02 for 'T'.
uint8_t orangeBit(char end) { return end == 'H' ? 0x01 : 0x02; }
bool redAspect(char a) { return a == 'R' || a == 'S'; }

// The end the train moves toward: its heading end when running 'v', otherwise the other one; e.g.
// heading 'T' and direction 'a' gives false == false, so 'H'.
char travelEnd(const LocoRec& t) { return (t.heading == 'H') == (t.direction == 'v') ? 'H' : 'T'; }
bool automatic(const LocoRec& t) { return t.mode == kModeAuto || t.mode == kModeRoute; }
// A connection fits a train leaving by its heading end forward, or by the other end backward.
bool fits(const ConnectionRec& c, const LocoRec& t) { return (c.direction == t.heading) == (t.direction == 'v'); }

template <class F>
void forEachTurnout(const ConnectionRec& c, F f) {
    // The turnout list ends at the first null entry, and holds at most kConnectionTurnouts
    // entries.
    for (int i = 0; i < kConnectionTurnouts && c.turnouts[i]; ++i) f(*c.turnouts[i], c.positions[i]);
}

bool turnoutsSet(const ConnectionRec& c) {
    bool set = true;
    // True when every turnout stands in the position the connection needs, and also when it has
    // none.
    forEachTurnout(c, [&](const TurnoutRec& t, char position) { set = set && t.position == position; });
    return set;
}

// The train's route line, or -1 when it has none inside its route (a stale index from a file).
int routeLineOf(const LocoRec& t) {
    const RouteRec* r = t.route;
    const int line = t.run.currentLine;
    // gRouteLineCount is checked as well, so that callers may index gRouteLines with the result.
    return r && line >= r->firstLine && line < r->endLine && line < gRouteLineCount ? line : -1;
}
int lineSpeed(const LocoRec& t) {
    const int line = routeLineOf(t);
    return line >= 0 ? gRouteLines[line]->speed : 0;
}

void throwTurnouts(const ConnectionRec& c, LocoRec* holder) {
    for (int i = 0; i < kConnectionTurnouts && c.turnouts[i]; ++i) {
        TurnoutRec* t = c.turnouts[i];
        // A null holder leaves the holders as they are (setConnectionTurnouts); a train claims
        // every turnout of the connection, including those already in position.
        if (holder) t->holder = holder;
        if (t->position != c.positions[i]) {
            t->position = c.positions[i];
            // Only a turnout whose position changed is redrawn.
            drawTurnout(*t, 0, 1);
        }
    }
}

// A train setting out over c sees orange when the block ahead shows red at the end the train will head
// for and c's from-block may show orange at the end the train leaves by.
char departureAspect(const ConnectionRec& c, char aspect) {
    // A loop connection turns the train around, so it heads for the to-block's other end; e.g.
    // direction 'H' looks at the to-block's 'H' aspect, but at its 'T' aspect when the connection
    // is a loop.
    const char ahead = endAspect(c.to, c.loop ? otherEnd(c.direction) : c.direction);
    return redAspect(ahead) && (c.from->orangeEnds & orangeBit(c.direction)) ? 'O' : aspect;
}

// The speed an automatic train sets out with from block b under that aspect.
int departureSpeed(const LocoRec& t, const BlockRec& b, char aspect) {
    // A train still under its direction-change hold sets out at 0.
    if (t.holdCountdown) return 0;
    if (aspect == 'O' && orangeSpeed()) return orangeSpeed();
    // "Auto" takes the speed of the block it leaves, "Traject" the speed of its route line (0
    // without a line).
    return t.mode == kModeAuto ? b.speed : lineSpeed(t);
}

// The orange light of a signal: a train that has reached this end's stop section slows down to the
// orange speed, or speeds up again on green.
void adjustSpeedAtSignal(SignalRec& s) {
    BlockRec* b = s.block;
    LocoRec* t = b->arrivedTrain;
    // Only for the train that arrived in this signal's block, with its head there, shown moving
    // and running forward.
    if (!t || t->shownSpeed == 0 || !automatic(*t) || t->run.head.block != b || t->direction != 'v') return;
    // The same pairing of contact role and heading that sectionAspectForTrain takes as having
    // reached the stop section.
    if (!((t->contactRole == 6 && t->heading == 'H') || (t->contactRole == 1 && t->heading == 'T'))) return;
    // One speed step, which acts as hysteresis: e.g. maxSpeed 120 and 12 steps give 10, so with an
    // orange speed of 40 a train at 50 slows down, but a train at 45 is left alone.
    const int step = t->run.speedSteps > 0 ? t->run.maxSpeed / t->run.speedSteps : 0;
    if (s.aspect == 'O') {
        if (orangeSpeed() + step <= t->shownSpeed) setTargetSpeed(t, orangeSpeed());
    } else {
        // In "Auto" the speed up is to the speed of the head's block.
        const int v = t->mode == kModeAuto ? (t->run.head.block ? t->run.head.block->speed : 0) : lineSpeed(*t);
        if (t->shownSpeed <= v - step) setTargetSpeed(t, v);
    }
}

}  // namespace

// The checks are tried in order and the first match decides, so one call adds at most one reason
// bit; with evalOnly the turnout, reservation and holder checks are skipped, and nothing is
// stored.
int routeAspect(ConnectionRec* c, LocoRec* t, int evalOnly) {
    if (!c || !c->from || !c->to) return 0;
    BlockRec* f = c->from;
    BlockRec* b = c->to;
    // A null train means the train assigned to the from-block, which may itself be null; the
    // checks that need a train are then skipped.
    if (!t) t = f->assignedTrain;
    char a = 'G';
    // A turnout with kManualTurnout that stands wrong makes the aspect red, but only for an
    // automatic train and only when the aspect is stored.
    if (!evalOnly && t && automatic(*t))
        forEachTurnout(*c, [&](const TurnoutRec& tu, char position) {
            if ((tu.options & kManualTurnout) && tu.position != position) a = 'R';
        });
    auto refuse = [&](uint8_t bit) {
        a = 'R';
        gBlockedReason |= bit;
    };
    bool heldByOther = false;
    // Held by any train other than t, so with no train any holder counts.
    forEachTurnout(*c, [&](const TurnoutRec& tu, char) { heldByOther = heldByOther || (tu.holder && tu.holder != t); });
    // A stop already at the from-end stays and outranks every other check.
    if (endAspect(f, c->direction) == 'S') {
        a = 'S';
        gBlockedReason |= 0x01;
    } else if (a == 'R') {
        gBlockedReason |= 0x40;
    } else if (t && t->mode == kModeAuto && b->allowedDirection != 'B' &&
               !((b->allowedDirection == t->heading && !c->loop) || (b->allowedDirection != t->heading && c->loop))) {
        refuse(0x02);
    } else if (t && t->trainLength + gUnit15cm > b->totalLength && !((t->flags & kLocoForce) && t->direction != 'a')) {
        refuse(0x04);
    } else if (t && t->mode == kModeAuto &&
               (!(b->allowedTrains & t->kind & 0x0F) || (t->motor == 2 && !(b->allowedTrains & 0x80)))) {
        refuse(0x08);
    } else if (!b->assignedTrain && b->occupiedSections != 0) {
        refuse(0x20);
    } else if (!evalOnly && b->assignedTrain && b->assignedTrain != t) {
        refuse(0x20);
    } else if (!evalOnly && heldByOther) {
        refuse(0x10);
    }
    // Pass 0 of updateSectionAspects depends on this store; the value 'O' never comes from here.
    if (!evalOnly) endAspect(f, c->direction) = a;
    return a == 'G' ? 1 : 0;
}

// Connections are taken to be grouped by from-block: each time the from-block changes, its two
// ends are reset in pass 0, so a block whose connections are split up is reset again when it comes
// back.
void updateSectionAspects(int pass) {
    const BlockRec* current = nullptr;
    // For each end only the first connection whose turnouts are set decides; the others of that
    // end are skipped.
    bool decided[2] = {false, false};  // 'H', 'T'
    for (ConnectionRec* c : gConnections) {
        BlockRec* f = c->from;
        if (!f || !c->to) continue;
        if (f != current) {
            current = f;
            decided[0] = decided[1] = false;
            if (pass == 0) {
                // An end that no set connection decides stays 'R'; an end showing 'S' keeps it.
                if (f->hAspect != 'S') f->hAspect = 'R';
                if (f->tAspect != 'S') f->tAspect = 'R';
            }
        }
        bool& done = decided[c->direction == 'H' ? 0 : 1];
        if (done || !turnoutsSet(*c)) continue;
        done = true;
        if (pass == 0) {
            // Stored with the block's assigned train (a null train).
            routeAspect(c, nullptr, 0);
            continue;
        }
        // Pass 1 runs only after pass 0 has stored the ends of every block, because the block
        // ahead may come later in gConnections; a green end that may show orange turns 'O' when
        // the end ahead is red.
        char& a = endAspect(f, c->direction);
        const char next = endAspect(c->to, c->loop ? otherEnd(c->direction) : c->direction);
        if (a == 'G' && (f->orangeEnds & orangeBit(c->direction)) && redAspect(next)) a = 'O';
    }
}

void updateRoutes() {
    updateSectionAspects(0);
    updateSectionAspects(1);
    for (SignalRec* s : gSignals) {
        // Signals that show 'S' and signals without a block are never updated here.
        if (s->aspect == 'S' || !s->block) continue;
        const char a = endAspect(s->block, s->direction);
        if (a == s->aspect) continue;
        s->aspect = a;
        drawSignal(*s, 0, 1);
        // Only a signal with an orange number adjusts the arriving train, and only when an orange
        // speed is set.
        if (s->orangeNumber && orangeSpeed() && (a == 'O' || a == 'G')) adjustSpeedAtSignal(*s);
    }
}

// Any holder blocks, even the train that wants the way; thrown turnouts are not claimed (null
// holder).
int setConnectionTurnouts(ConnectionRec* c) {
    if (!c) return 0;
    if (!c->turnouts[0]) return 1;
    bool blocked = false, set = true;
    forEachTurnout(*c, [&](const TurnoutRec& t, char position) {
        blocked = blocked || t.holder || ((t.options & kManualTurnout) && t.position != position);
        set = set && t.position == position;
    });
    if (blocked) return 0;
    if (set) return 2;
    throwTurnouts(*c, nullptr);
    return 3;
}

void chooseConnection(LocoRec* t) {
    if (!t) return;
    BlockRec* b = currentSectionOfTrain(t);
    if (!b) return;
    const char s = sectionAspectForTrain(t, b);
    // 'S' (stopped), 'T' (already departed) and 'X' (not yet at the stop section) leave the aspect
    // and the connection alone.
    if (s == 'S' || s == 'T' || s == 'X') return;
    ConnectionRec* chosen = nullptr;
    bool evaluated = false;
    int green = 0;
    // "Manual" takes the first fitting connection whose turnouts already stand right, because the
    // engine throws nothing for it.
    if (t->mode == kModeManual) {
        for (ConnectionRec* c : gConnections)
            if (c->from == b && fits(*c, *t) && turnoutsSet(*c)) {
                chosen = c;
                break;
            }
        if (chosen) {
            evaluated = true;
            green = routeAspect(chosen, nullptr, 0);
        } else if (!gBlockedReason) {
            // Code 132 is set only when no earlier reason was recorded.
            gBlockedReason = 132;
        }
    } else if (t->mode == kModeAuto) {
        // "Auto" tries every fitting connection in gConnections order and stops at the first green
        // one; when none is green, the aspect of the last one tried stays at the end and the train
        // keeps its connection.
        for (ConnectionRec* c : gConnections) {
            if (c->from != b || !fits(*c, *t)) continue;
            evaluated = true;
            chosen = c;
            if ((green = routeAspect(c, nullptr, 0))) break;
        }
    } else if (t->mode == kModeRoute) {
        // "Traject" evaluates only its route line's connection, and only when checkRouteDirection
        // accepts it, which may reverse a standing train first.
        const int line = routeLineOf(*t);
        ConnectionRec* c = line >= 0 ? routeLineConnection(gRouteLines[line]) : nullptr;
        if (c && checkRouteDirection(t, c)) {
            evaluated = true;
            chosen = c;
            green = routeAspect(c, nullptr, 0);
        }
    }
    if (green) {
        // The result of setConnectionTurnouts is not checked here; applyTrainAspect throws the
        // turnouts again when the train sets out.
        if (automatic(*t)) setConnectionTurnouts(chosen);
        if (!t->connection || t->connection->from != b) {
            t->connection = chosen;
        } else if (t->connection != chosen) {
            // The train switches to another connection from the same block: its old reservations
            // are released first.
            releaseRouteOfTrain(t, 0);
            t->connection = chosen;
        }
    }
    // With nothing evaluated, the end the train travels toward is made red, so applyTrainAspect
    // stops it.
    if (!evaluated) endAspect(b, travelEnd(*t)) = 'R';
}

char sectionAspectForTrain(LocoRec* t, BlockRec* b) {
    if (!t || !b) return 'S';
    if (!t->running) {
        gBlockedReason = 128;
        return 'S';
    }
    if (b->remainingWait != 0) {
        gBlockedReason = 129;
        return 'S';
    }
    if (t->mode == kModeRoute && routeLineOf(*t) < 0) {
        gBlockedReason = 130;
        return 'S';
    }
    // Flag 0x02, set by findPieceAtPosition when the train's leading end hands over along its
    // connection, means it has already left.
    if (trainMayProceed(t)) return 'T';
    // A forward train whose contact role does not yet match its heading end goes on without a
    // decision.
    if (t->direction == 'v' && t->contactRole != (t->heading == 'H' ? 6 : 1)) return 'X';
    const char a = endAspect(b, travelEnd(*t));
    if (a == 'S') gBlockedReason = 131;
    return a;
}

char applyTrainAspect(LocoRec* t) {
    if (!t) return 'S';
    BlockRec* b = currentSectionOfTrain(t);
    if (!b) return 'S';
    ConnectionRec* c = t->connection;
    char a = sectionAspectForTrain(t, b);
    if (a == 'G' || a == 'O') {
        // The full step delay replaces the braking delay that halt set.
        t->effectiveStepDelay = t->stepDelay;
        // The way is taken only when the connection leaves this block and the train is automatic
        // or has a step or a target.
        if ((automatic(*t) || t->targetStep || t->currentStep) && c && c->from == b && c->to) {
            throwTurnouts(*c, t);
            c->to->assignedTrain = t;
            if (automatic(*t)) {
                // The returned aspect becomes 'O' when the departure turns orange.
                a = departureAspect(*c, a);
                setTargetSpeed(t, departureSpeed(*t, *b, a));
            }
            if (t->flags & kLocoAutoCorrection) updateSpeedCorrection(t, c->to, t->lastAngle, t->lastAngle, -1);
            setRouteReserved(c, t, 1, 1);
        }
        // A train that goes leaves the FIFO, and its halt bit (0x01, set by halt) is cleared so
        // that moveAlongTrack moves it again.
        removeFromRunningFifo(t);
        t->run.runFlagsA &= static_cast<uint8_t>(~0x01);
    } else if (a == 'R' || a == 'S') {
        limitBrakingDelay(t);
        // A train that was still going loses its target and its reservations; one already at 0
        // only has its state sent to the network.
        if (t->targetStep != 0) {
            t->targetStep = 0;
            showLocoSpeed(t, 0);
            if (c) setRouteReserved(c, t, 0, 0);
        } else {
            netQueueLocoState(*t);
        }
        // Only 'R' queues a train; one stopped on 'S' is not added.
        if (a == 'R') addToRunningFifo(t);
    } else if (a == 'X' && automatic(*t)) {
        t->effectiveStepDelay = t->stepDelay;
        setTargetSpeed(t, t->mode == kModeAuto ? b->speed : lineSpeed(*t));
    }
    return a;
}

char reevaluateTrain(LocoRec* t) {
    if (!t) return 'S';
    // A train that has already departed is left as it stands.
    if (trainMayProceed(t)) return 'G';
    chooseConnection(t);
    const char r = applyTrainAspect(t);
    const uint8_t reason = gBlockedReason;
    updateRoutes();
    gBlockedReason = reason;
    return r;
}

void resumeTrainOnItsWay(LocoRec* t) {
    if (!t || t->stoppedWrongWay || !automatic(*t) || t->targetStep != 0 || !trainMayProceed(t)) return;
    ConnectionRec* c = t->connection;
    // Only along the way it still holds: its to-block stays reserved for it.
    if (!c || !c->from || !c->to || c->to->assignedTrain != t) return;
    // A train that has already run into its to-block takes the entry speed of that block;
    // otherwise it takes its departure speed, with 'O' when the end ahead is red.
    if (c->to->arrivedTrain == t)
        setTargetSpeed(t, speedOnEntry(*t, *c->to, *c));
    else
        setTargetSpeed(t, departureSpeed(*t, *c->from, departureAspect(*c, 'G')));
}

// The train is decided first, then the FIFO skips it, and the signals are refreshed last.
void reevaluateTrainAndFifo(LocoRec* t) {
    chooseConnection(t);
    applyTrainAspect(t);
    reevaluateFifo(t);
    updateRoutes();
}

// The index advances only when the train is still at i; when applyTrainAspect removes a train, the
// next one moves into its slot, e.g. [A, B, C] with A going leaves B at 0, still i. Trains below
// "Auto" are skipped but kept.
int reevaluateFifo(LocoRec* skip) {
    int going = 0;
    for (int i = 0; i < gAutoFifoCount;) {
        LocoRec* t = gAutoFifo[i];
        if (t == skip || t->mode < kModeAuto) {
            ++i;
            continue;
        }
        chooseConnection(t);
        const char a = applyTrainAspect(t);
        if (a == 'G' || a == 'O') going = 1;
        if (i < gAutoFifoCount && gAutoFifo[i] == t) ++i;  // still waiting: on to the next one
    }
    // Clears the recheck countdown that releaseLeft sets to 3.
    gFifoRecheckCountdown = 0;
    return going;
}

void addToRunningFifo(LocoRec* t) {
    if (!t || t->mode < kModeAuto) return;
    // A train already queued, or one below "Auto", is not added again.
    for (int i = 0; i < gAutoFifoCount; ++i)
        if (gAutoFifo[i] == t) return;
    // Never past the FIFO: it holds at most the locomotives on the track.
    if (gAutoFifoCount >= gLocsOnTrackCount || gAutoFifoCount >= kMaxLocsOnTrack) {
        showDialogMessage("Fout met fifowijzer !", 1);
        return;
    }
    gAutoFifo[gAutoFifoCount++] = t;
}

void removeFromRunningFifo(LocoRec* t) {
    for (int i = 0; i < gAutoFifoCount; ++i) {
        if (gAutoFifo[i] != t) continue;
        // The entries behind it move up by one, and the freed last slot is nulled.
        std::copy(gAutoFifo + i + 1, gAutoFifo + gAutoFifoCount, gAutoFifo + i);
        gAutoFifo[--gAutoFifoCount] = nullptr;
        return;
    }
}

int runningFifoCount() { return gAutoFifoCount; }
LocoRec* runningFifoAt(int i) { return i >= 0 && i < gAutoFifoCount ? gAutoFifo[i] : nullptr; }
void clearRunningFifo() {
    std::fill(gAutoFifo, gAutoFifo + kMaxLocsOnTrack, nullptr);
    gAutoFifoCount = 0;
}

int trainMayProceed(LocoRec* t) {
    // Needs a running train whose departure flag (0x02) is set.
    if (!t || !t->running || !(t->run.runFlagsA & 0x02)) return 0;
    const BlockRec* b = t->run.head.block;
    // The train must also not be waiting in its head block; a train with no head block counts as
    // free.
    return !b || b->remainingWait == 0 ? 1 : 0;
}

int locateTrainInRoute(LocoRec* t) {
    if (!t || !t->route) return 0;
    const RouteRec* r = t->route;
    const BlockRec* b = currentSectionOfTrain(t);
    // n is limited by gRouteLineCount; when it is 0 or less, nothing is searched.
    const int n = std::min(r->endLine, gRouteLineCount) - r->firstLine;
    const int had = routeLineOf(*t);
    const int start = had >= 0 ? had : r->firstLine;
    int found = -1;
    for (int k = 0; k < n && r->firstLine >= 0; ++k) {
        const int i = r->firstLine + (start - r->firstLine + k) % n;
        const ConnectionRec* c = routeLineConnection(gRouteLines[i]);
        if (c && c->from == b) {
            found = i;
            break;
        }
    }
    // A train that had a line, or that was still going, is stopped when no line fits.
    if (found < 0 && (had >= 0 || t->targetStep != 0)) {
        t->targetStep = 0;
        showLocoSpeed(t, 0);
    }
    t->run.currentLine = found;
    // The new line, or -1, goes to the network.
    netQueueRecord(30, 2, 13, t->number, t->slot, found);
    return found >= 0 ? 1 : 0;
}

void updateTrainSchedule(LocoRec* t, RouteRec* route) {
    if (!t && route)
        for (LocoRec* l : gLocsOnTrack)
            if (l->route == route) {
                t = l;
                break;
            }
    // Only a running "Traject" train with a head block that has not yet departed gets a wait.
    if (!t || t->mode != kModeRoute || !t->running || !t->run.head.block || (t->run.runFlagsA & 0x02)) return;
    const int line = routeLineOf(*t);
    if (line < 0) return;
    const RouteLineRec* l = gRouteLines[line];
    // A line time of 00:00 means no departure time.
    if (l->hour == 0 && l->minute == 0) return;
    // Seconds until the line's time, wrapping past midnight: at 23:59:00 a line at 00:01 gives
    // -86280 + 86400 = 120; the result is divided by gTimeBase (at least 1) into remainingWait.
    int s = (l->hour - gModelClock.hours) * 3600 + (l->minute - gModelClock.minutes) * 60 - gModelClock.seconds;
    if (s < 0) s += 86400;
    t->run.head.block->remainingWait = s / std::max<int>(gTimeBase, 1);
}

int checkRouteDirection(LocoRec* t, ConnectionRec* c) {
    if (!t || t->mode != kModeRoute) return 0;
    const int line = routeLineOf(*t);
    if (line < 0) return 0;
    if (!c) c = routeLineConnection(gRouteLines[line]);
    if (!c) return 0;
    const RouteRec* r = t->route;
    // On the route's last line, the connection must lead into the from-block of the first line's
    // connection; otherwise the train loses its line.
    if (line == r->endLine - 1) {
        const ConnectionRec* first = routeLineConnection(gRouteLines[r->firstLine]);
        if (!first || c->to != first->from) {
            t->run.currentLine = -1;
            refreshRouteDialog(t);  // an open route view no longer marks a line
            return 0;
        }
    }
    // The connection does not fit the train's heading and direction: the train is stopped,
    // reversed once it stands fully, and checked again.
    if (!fits(*c, *t)) {
        if (t->targetStep != 0) {
            t->targetStep = 0;
            showLocoSpeed(t, 0);
        }
        if (t->currentStep == 0 && t->speedValue == 0) {
            // Reversed as in "Rangeer", whatever the train's own mode.
            const uint8_t mode = t->mode;
            t->mode = kModeShunting;
            reverseLoco(t);
            t->mode = mode;
        }
        if (!fits(*c, *t)) return 0;
    }
    // A train under its direction-change hold is refused for now.
    return t->holdCountdown ? 0 : 1;
}
