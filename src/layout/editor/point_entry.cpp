/*
 * Inserts and moves turnouts, signals, outputs, inputs and step boxes through one set of templates
 * driven by PointKind traits and the placement loop. Each public function is a step called once
 * per input event while its running flag, defined here, is set. Insertion creates a record, keeps
 * it under the pointer until it is committed, and starts another when the commit asks for one,
 * until a cancel discards the entered record. A move saves a copy of the record and follows the
 * pointer. A commit hands the record to keepMove, and a cancel restores the copy.
 */
#include "layout/editor/point_entry.h"

#include <memory>
#include <type_traits>

#include "layout/draw/diagram_area.h"
#include "layout/editor/editor_prompts.h"
#include "layout/editor/editor_state.h"
#include "layout/editor/entry_aids.h"
#include "layout/editor/placement_loop.h"
#include "layout/editor/point_kinds.h"
#include "layout/frame/render.h"
#include "shell/model/app_state.h"
#include "shell/model/input_state.h"
#include "shell/config/messages.h"
#include "shell/window/mouse_pointer.h"
#include "shell/model/schema_state.h"
#include "shell/window/status_line.h"

bool gInsertingTurnout = false;
bool gInsertingSignal = false;
bool gInsertingOutput = false;
bool gInsertingInput = false;
bool gInsertingStepBox = false;
bool gMovingTurnout = false;
bool gMovingSignal = false;
bool gMovingOutput = false;
bool gMovingInput = false;
bool gMovingStepBox = false;

namespace {

// The placement loop shifts the points of an outline array; the records keep theirs in fields of their
// own, so the loop works on a copy that goes back into the record before every drawing and commit.
template <class Rec>
struct Placed {
    // Points at the record being placed; the loop's copy of its points sits beside it.
    Rec* rec = nullptr;
    DiagramPoint points[5];
};

template <class Rec>
void drawPlaced(void* element) {
    auto* placed = static_cast<Placed<Rec>*>(element);
    // The points go back into the record before each drawing, so the drawn picture matches the
    // shifted copy.
    PointKind<Rec>::setPoints(*placed->rec, placed->points);
    PointKind<Rec>::draw(*placed->rec, 0, 0);
}

template <class Rec>
int commitPlaced(void* element) {
    auto* placed = static_cast<Placed<Rec>*>(element);
    PointKind<Rec>::setPoints(*placed->rec, placed->points);
    const int accepted = PointKind<Rec>::commit(*placed->rec);
    // The points are read back after the commit, in case the commit changed them.
    PointKind<Rec>::getPoints(*placed->rec, placed->points);
    return accepted;
}

template <class Rec>
void runLoop(Rec& rec) {
    using K = PointKind<Rec>;
    Placed<Rec> placed;
    placed.rec = &rec;
    K::getPoints(rec, placed.points);
    // angle(rec) is passed by reference, so turns made by the loop land in the record itself.
    placeElementLoop(&placed, placed.points, K::kPoints, K::angle(rec), drawPlaced<Rec>, commitPlaced<Rec>);
    K::setPoints(rec, placed.points);
    // Forgetting keeps a later erase from drawing the crosshair back, since drawing it again
    // toggles it.
    if (gEditMode == kEditCancelled) forgetEntryCrosshair();  // the loop erased it
}

template <class Rec>
void newPoint() {
    using K = PointKind<Rec>;
    // A full table shows its message and cancels, so insertPoint ends the whole insertion.
    if (K::table().full()) {
        showDialogMessage(K::kFull, 1);
        gEditMode = kEditCancelled;
        return;
    }
    // entered owns the new record until it is committed. selected points at it meanwhile, and at
    // the end selected is cleared only if it still does.
    K::entered() = std::make_unique<Rec>();
    K::begin(*K::entered());
    K::selected() = K::entered().get();
    gEditMode = kEditRestart;
}

int endPointOperation(bool& flag) {
    eraseEntryCrosshair();
    gEditMode = kEditIdle;
    flag = false;
    clearStatusLine();
    showMousePointer();
    setEntryRange();
    return -1;
}

template <class Rec>
int insertPoint() {
    using K = PointKind<Rec>;
    // The mode at entry tells whether this event found the element waiting to be laid out again
    // after a refusal.
    const uint32_t before = gEditMode;
    const bool running = K::inserting();
    if (!running) {
        K::inserting() = true;
        showPlaceHint();
        setEntryRange();
        moveMouseToPoint(gCanvasCentre.x, gCanvasCentre.y);
        showEntryCrosshair();
        gEditMode = kEditNew;
    }
    // Between two elements an Esc ends the insertion at once instead of first making the next one.
    if (running && gEditMode == kEditNew && cancelInput()) gEditMode = kEditCancelled;
    // kEditNew comes either from the first call or from a commit that asked for the next element.
    if (gEditMode == kEditNew) newPoint<Rec>();
    Rec* rec = K::entered().get();
    if (rec && (gEditMode == kEditFollow || gEditMode == kEditRefused)) runLoop(*rec);
    // An Esc that finds the element waiting to be laid out again (after a refusal's message) ends the
    // insertion too: laid out, the element's old picture is gone, and then it is taken away.
    const bool cancelled = running && before == kEditRestart && cancelInput();
    // Laid out again at the pointer at once, after turning too.
    while (rec && gEditMode == kEditRestart) {
        K::restart(*rec);
        K::layoutAt(*rec, gMousePoint);
        runLoop(*rec);
        // The element has just been laid out and drawn again; the cancelled pass then erases it
        // together with the crosshair.
        if (cancelled) {
            gEditMode = kEditCancelled;
            runLoop(*rec);
        }
    }
    // Any mode except cancelled keeps the insertion running.
    if (gEditMode != kEditCancelled) return 1;
    if (K::selected() == K::entered().get()) K::selected() = nullptr;
    K::entered().reset();
    return endPointOperation(K::inserting());
}

// One moved record per type, but a single index shared by all types, as only one move is tracked
// at a time.
template <class Rec>
Rec* gMoved = nullptr;
int gMovedIndex = 0;

template <class Rec>
bool beginPointMove(int index) {
    using K = PointKind<Rec>;
    Rec* rec = K::table()[index];
    // A missing record or a failed scratch allocation leaves everything unchanged, and movePoint
    // returns -1.
    if (!rec || !allocateJournalScratch()) return false;
    K::moving() = true;
    gMoved<Rec> = rec;
    gMovedIndex = index;
    K::selected() = rec;
    K::saveCopy(*rec);
    // Drawn with (1,1), as a deletion erases, so the old picture goes before the element follows
    // the pointer.
    K::draw(*rec, 1, 1);
    setEntryRange();
    K::beginMove(*rec);
    const DiagramPoint anchor = K::anchor(*rec);
    moveMouseToPoint(anchor.x, anchor.y);
    showEntryCrosshair();
    // The first pass lays the element out at its anchor, where the pointer was just placed.
    gEditMode = kEditRestart;
    return true;
}

template <class Rec>
int endPointMove(bool keep) {
    using K = PointKind<Rec>;
    Rec& rec = *gMoved<Rec>;
    if (keep) {
        gEditMode = kEditCancelled;
        // Its cancelled pass only erases the aids; keepMove then takes the element at its new
        // place.
        runLoop(rec);  // once more, to take the crosshair and the element's aids away
        K::keepMove(rec, gMovedIndex);
    } else {
        K::restoreCopy(rec);
    }
    // A step box redraws the whole schema rather than its own record.
    if constexpr (std::is_same_v<Rec, StepProgramRec>)
        redrawSchema(1);
    else
        K::draw(rec, 0, 1);
    gMoved<Rec> = nullptr;
    return endPointOperation(K::moving());
}

template <class Rec>
int movePoint(int index) {
    using K = PointKind<Rec>;
    // Only the first call takes index; later calls use gMoved, as the dispatch table's steps pass
    // 0.
    if (!K::moving() && !beginPointMove<Rec>(index)) return -1;
    Rec& rec = *gMoved<Rec>;
    // For kinds confirmed by a dialog, the move ends kept when a commit leaves kEditNew.
    if (K::kMoveConfirmedByDialog && gEditMode == kEditNew) return endPointMove<Rec>(true);
    if (gEditMode == kEditFollow || gEditMode == kEditRefused) runLoop(rec);
    while (gEditMode == kEditRestart) {
        K::layoutAt(rec, gMousePoint);
        runLoop(rec);
    }
    // Other kinds end kept on a plain commit, and for them kEditNew never ends the move.
    if (!K::kMoveConfirmedByDialog && gEditMode == kEditCommitted) return endPointMove<Rec>(true);
    if (gEditMode == kEditCancelled) return endPointMove<Rec>(false);
    return 1;
}

}  // namespace

int heldTurnoutLeg() { return gHeldLeg; }

// Subtype and leg are taken only on the first call of an insertion and kept for each element that
// follows.
int insertTurnout(char subtype, int leg) {
    if (!gInsertingTurnout) {
        gEnteredSubtype = subtype;
        gHeldLeg = leg;
    }
    return insertPoint<TurnoutRec>();
}
int insertSignal() { return insertPoint<SignalRec>(); }
int insertOutput() { return insertPoint<OutputRec>(); }
int insertInput() { return insertPoint<InputRec>(); }
int insertStepBox() { return insertPoint<StepProgramRec>(); }
int moveTurnout(int index) { return movePoint<TurnoutRec>(index); }
int moveSignal(int index) { return movePoint<SignalRec>(index); }
int moveOutput(int index) { return movePoint<OutputRec>(index); }
int moveInput(int index) { return movePoint<InputRec>(index); }
int moveStepBox(int index) { return movePoint<StepProgramRec>(index); }
