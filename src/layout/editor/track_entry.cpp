/*
 * Runs the insertion of tracks and blocks, one input per call of insertTrack or insertBlock, and
 * commits the finished records. A call starts the insertion on first use, and makes a new record
 * in gEntered when the mode is kEditNew. It then drives enterPolyline through runPolyline, with
 * trackCommit or blockCommit as the callback. commitTrack moves the entered track into gTracks; in
 * turntable mode it also stores a turntable set up around that track. commitBlock gives a new
 * block its default properties. The insertion ends, returning -1, on a cancel or once a turntable
 * track is stored; otherwise each call returns 1.
 */
#include "layout/editor/track_entry.h"

#include <algorithm>

#include "layout/model/block_geometry.h"
#include "layout/editor/curve_entry.h"
#include "layout/draw/diagram_area.h"
#include "layout/editor/edit_journal.h"
#include "layout/editor/editor_forms.h"
#include "layout/editor/editor_prompts.h"
#include "layout/editor/editor_state.h"
#include "layout/draw/element_draw.h"
#include "layout/editor/entry_aids.h"
#include "layout/editor/entry_state.h"
#include "layout/model/geometry.h"
#include "layout/editor/polyline_entry.h"
#include "layout/editor/section_numbers.h"
#include "shell/model/app_state.h"
#include "shell/config/messages.h"
#include "shell/window/mouse_pointer.h"
#include "shell/window/status_line.h"
#include "layout/editor/turntable_operation.h"

// While set, the next insertTrack or insertBlock call continues the insertion instead of beginning
// one.
bool gInsertingTrack = false;
bool gInsertingBlock = false;
// While set, commitTrack stores nothing, and commitBlock only checks the inputs of the end
// sections.
bool gMovingTrack = false;
bool gMovingBlock = false;

namespace {

TrackRec* gTrackInWork = nullptr;  // the track being entered, in gTracks once committed

// The first call of an insertion: its prompt, the pointer at the middle of the canvas with the crosshair.
void beginInsertion(bool& flag, int hint) {
    flag = true;
    showPointEntryHint(hint);
    setEntryRange();
    moveMouseToPoint(gCanvasCentre.x, gCanvasCentre.y);
    setRubberBands(nullptr, 0);
    showEntryCrosshair();
    gEditMode = kEditNew;
}

// Ends an insertion in the given mode and returns -1, the value insertTrack and insertBlock give
// when they stop.
int endInsertion(bool& flag, uint32_t mode) {
    setRubberBands(nullptr, 0);
    eraseEntryCrosshair();
    gEditMode = mode;
    flag = false;
    clearStatusLine();
    showMousePointer();
    return -1;
}

void newTrack() {
    // The table checks come before anything is made, so a full table cancels with a message and
    // leaves gEntered untouched.
    if (gTracks.full()) {
        showDialogMessage("Maximum aantal verbindingssporen bereikt !", 1);
        gEditMode = kEditCancelled;
        return;
    }
    if (gTurntableMode && gTurntables.full()) {
        showDialogMessage("Maximum aantal draaischijven bereikt !", 1);
        gEditMode = kEditCancelled;
        return;
    }
    // gEntered owns the record until commitTrack moves it into gTracks; gTrackInWork keeps
    // pointing at the same record across that move.
    gEntered.track = std::make_unique<TrackRec>();
    gSelectedTrack = gTrackInWork = gEntered.track.get();
    if (gTurntableMode) {
        gEntered.turntable = std::make_unique<TurntableRec>();
        gSelectedTurntable = gEntered.turntable.get();
        // Flag bit 2 marks a turntable's track, and insertTrack reads it after the commit.
        gTrackInWork->flags |= 2;
    }
    gEditMode = kEditRestart;
}

// These adapt the commit functions to the PolylineCommit shape; a track has no direction letter,
// so the letter is dropped.
int trackCommit(void* record, char) { return commitTrack(*static_cast<TrackRec*>(record)); }
int blockCommit(void* record, char letter) { return commitBlock(*static_cast<BlockRec*>(record), letter); }

void runPolyline(const Polyline& line, PolylineCommit commit) {
    // Nothing runs once the element is decided. Each kEditRestart, from a point begun or taken
    // back, is followed at once by another call, so the new point is set up within the same input.
    if (gEditMode == kEditRefused || gEditMode == kEditCommitted || gEditMode == kEditCancelled) return;
    while (enterPolyline(line, commit) == static_cast<int>(kEditRestart)) {
    }
}

// A track is in gTracks now: it is drawn for good and journalled, and the next input begins another one.
void trackStored(TrackRec& t) {
    setRubberBands(nullptr, 0);
    eraseEntryCrosshair();
    drawTrack(t, 0, 1);
    showEntryCrosshair();
    // The journal gets the track's index in gTracks, which exists only now that the track is
    // stored.
    journalRecordEdit('t', &t, static_cast<const TrackRec*>(nullptr), gTracks.indexOf(&t), 0);
    gEditMode = kEditNew;
}

void turntableStored(TurntableRec& t) {
    setRubberBands(nullptr, 0);
    drawTurntable(t, 0, 1);
    // Turntable mode lasts for one track only.
    gTurntableMode = 0;
}

void dropEnteredTrack() {
    // Selections are cleared before the records are freed, so none is left pointing at them.
    if (gSelectedTrack == gEntered.track.get()) gSelectedTrack = nullptr;
    if (gSelectedTurntable == gEntered.turntable.get()) gSelectedTurntable = nullptr;
    gEntered.track.reset();
    gEntered.turntable.reset();
    gTurntableMode = 0;
}

void setUpTurntable(TurntableRec& t, TrackRec& track) {
    t.number = static_cast<int16_t>(freeTurntableNumber());
    t.positions = 12;
    t.currentPosition = 1;
    t.secondPosition = 1;
    t.bridgeSpeed = 50;
    t.pulseTime = 2;
    t.positionOfConnection[0] = 1;
    t.track = &track;
    // The turntable is laid out from the track's first two points.
    layoutTurntableAndTell(t, &track.points[0], &track.points[1]);
}

void newBlock() {
    if (gBlocks.full()) {
        showDialogMessage("Maximum aantal blokken bereikt !", 1);
        gEditMode = kEditCancelled;
        return;
    }
    gEntered.block = std::make_unique<BlockRec>();
    gSelectedBlock = gEntered.block.get();
    gEditMode = kEditRestart;
}

int highestBlockNumber() {
    int highest = 0;
    // With no blocks this stays 0, so the first block gets number 1.
    for (const BlockRec* b : gBlocks) highest = std::max<int>(highest, b->number);
    return highest;
}

// A new block: the properties of every new block, a stop section with a contact at each end.
void setUpNewBlock(BlockRec& b, char direction) {
    b.number = static_cast<int16_t>(highestBlockNumber() + 1);
    b.speed = 100;
    b.waitTime = 0;
    // A zero join letter, meaning no block was joined, gives direction 'B'.
    b.allowedDirection = direction ? direction : 'B';
    b.flags &= static_cast<uint8_t>(~0x1F);
    b.allowedTrains = 0x8F;
    b.bendCorrection = 0;
    b.outwardSlope = 4;
    b.returnSlope = 4;
    std::fill(std::begin(b.sectionInputs), std::end(b.sectionInputs), 0);
    std::fill(std::begin(b.sectionKinds), std::end(b.sectionKinds), 0);
    // Section inputs are indexed from 1 and kinds from 0, so with 3 sections inputs[1] and
    // inputs[3] pair with kinds[0] and kinds[2], the first and last sections.
    const int last = b.sections;
    b.sectionInputs[1] = static_cast<int16_t>(nextFreeSectionNumber(-1, 1));
    b.sectionInputs[last] = static_cast<int16_t>(nextFreeSectionNumber(b.sectionInputs[1], 1));
    b.sectionKinds[0] = 1;
    b.sectionKinds[last - 1] = 6;
    computeBlockGeometry(b);
}

}  // namespace

int freeTurntableNumber() {
    // Returns the smallest number from 1 to the capacity that no turntable has, or 0 when all are
    // in use.
    for (int n = 1; n <= gTurntables.capacity; ++n)
        if (std::none_of(gTurntables.begin(), gTurntables.end(), [n](const TurntableRec* t) { return t->number == n; }))
            return n;
    return 0;
}

int commitTrack(TrackRec& track) {
    if (gMovingTrack) return 1;
    track.flags &= static_cast<uint8_t>(~1);
    // Ownership passes from gEntered.track to gTracks, and the reference track still names the
    // same record.
    gTracks.append(std::move(gEntered.track));
    gDirtyFlags |= 1;
    if (gTurntableMode && gEntered.turntable) {
        TurntableRec& t = *gEntered.turntable;
        // The turntable is set up after the track is stored, so its track pointer names the stored
        // record.
        setUpTurntable(t, track);
        gTurntables.append(std::move(gEntered.turntable));
        gSelectedTurntable = &t;
        showElementDialog(407);
    }
    return 1;
}

int commitBlock(BlockRec& block, char direction) {
    // The 0 returned here becomes kEditRefused in commitPolyline.
    if (block.sections == 1) {
        showDialogMessage("Blokken moeten bestaan uit minstens 2 secties (lijnstukken) !", 1);
        return 0;
    }
    if (gMovingBlock) {
        if (block.sectionInputs[1] == 0 || block.sectionInputs[block.sections] == 0) gEditMode = kEditClickOpens;
        return 1;
    }
    setUpNewBlock(block, direction);
    gSelectedBlock = &block;
    showElementDialog(402);
    return 1;
}

namespace {

// Between two elements (the next one not yet made) an Esc ends the insertion at once, as it does
// while an element is being entered, rather than first making the next element. So does an Esc that
// finds the next point just begun, after a refusal's message: `before` is the mode this input found,
// which is not the restart that leaving a curve makes of the same Esc.
void cancelBetweenElements(bool running, uint32_t before) {
    // Waiting means no element has been made yet, or the mode was already a restart before this
    // input.
    const bool waiting = gEditMode == kEditNew || (gEditMode == kEditRestart && before == kEditRestart);
    if (running && waiting && cancelInput()) gEditMode = kEditCancelled;
}

}  // namespace

int insertTrack() {
    // before is read before anything here changes gEditMode, because cancelBetweenElements needs
    // the mode this input found.
    const uint32_t before = gEditMode;
    const bool running = gInsertingTrack;
    if (!running) beginInsertion(gInsertingTrack, 0);
    cancelBetweenElements(running, before);
    if (gEditMode == kEditNew) newTrack();
    if (gTrackInWork) runPolyline(polylineOf(*gTrackInWork), trackCommit);
    if (gEditMode == kEditCommitted && gTrackInWork) {
        TrackRec& track = *gTrackInWork;
        gTrackInWork = nullptr;
        // A turntable track ends the insertion; commitTrack appended its turntable last, hence the
        // index gTurntableCount - 1.
        if (track.flags & 2) {
            turntableStored(*gTurntables[gTurntableCount - 1]);
            return endInsertion(gInsertingTrack, kEditClickOpens);
        }
        trackStored(track);
    }
    if (gEditMode == kEditCancelled) {
        dropEnteredTrack();
        // gTrackInWork is cleared because it may point at the record just freed.
        gTrackInWork = nullptr;
        return endInsertion(gInsertingTrack, kEditIdle);
    }
    return 1;
}

int insertBlock() {
    const uint32_t before = gEditMode;
    // While a block is being entered, 'c' or an ongoing curve hands the input to enterCurve; only
    // an answer of 1 ends the call here, and any other answer lets the input go on to the
    // polyline.
    if (gInsertingBlock && gEntered.block && (gPendingKey == 'c' || gEditMode == kEditCurve) &&
        enterCurve(polylineOf(*gEntered.block)) == 1)
        return 1;
    const bool running = gInsertingBlock;
    if (!running) beginInsertion(gInsertingBlock, 1);
    cancelBetweenElements(running, before);
    if (gEditMode == kEditNew) newBlock();
    if (gEntered.block) runPolyline(polylineOf(*gEntered.block), blockCommit);
    if (gEditMode == kEditCancelled) {
        if (gSelectedBlock == gEntered.block.get()) gSelectedBlock = nullptr;
        gEntered.block.reset();
        return endInsertion(gInsertingBlock, kEditIdle);
    }
    return 1;
}
