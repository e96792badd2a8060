/*
 * Builds a polyline point by point from pointer input, for tracks and blocks alike, through the
 * Polyline view that polylineOf makes of either record. enterPolyline handles one input per call.
 * Point *line.last follows the pointer along the angle guides, a click or Enter places it through
 * joinAt, Backspace or 'u' takes it back, and a cancel ends the entry. kEditRestart tells the next
 * call to set up a new current point. kEditCommitted hands the record to the commit callback; a
 * refusal there, or a bad join angle, gives kEditRefused. Every return goes through finishCall,
 * which clears the points beyond the current one and stores its index.
 */
#include "layout/editor/polyline_entry.h"

#include <algorithm>

#include "layout/editor/angle_guides.h"
#include "layout/editor/editor_state.h"
#include "layout/editor/entry_aids.h"
#include "layout/editor/entry_state.h"
#include "layout/model/geometry.h"
#include "layout/editor/hit_test.h"
#include "layout/editor/measure_readouts.h"
#include "layout/editor/pointer_range.h"
#include "layout/model/scale.h"
#include "shell/model/app_state.h"
#include "shell/model/input_state.h"
#include "shell/config/messages.h"

namespace {

constexpr int kBackspace = 8;
constexpr int kEnter = 13;
constexpr int kEscape = 27;

char gJoinLetter = 0;       // allowed direction of the last block joined

int minimumLength(const Polyline& line) {
    // Shortest placeable segment: three gUnit3cm for a block section, six for a track in turntable
    // mode, one for any other track.
    if (line.block) return 3 * gUnit3cm;
    return gTurntableMode ? 6 * gUnit3cm : gUnit3cm;
}

bool pointerInside() { return isInDrawingArea(gMousePoint.x, gMousePoint.y) == kInDrawingArea; }

void startPoint(const Polyline& line, int n) {
    // A new polyline forgets the join letter left by the one before.
    if (n == 0) gJoinLetter = 0;
    gPlacementAngle = polylineReference(line, n);
    // The first point has no segment before it, so its guides get no direction.
    if (n == 0)
        setAngleGuides(0, 0, kNoDirection, 60);
    else
        setAngleGuides(line.points[n - 1].x, line.points[n - 1].y, gPlacementAngle, 60);
}

// Point n goes with the pointer, drawn back onto the nearer angle guide.
void followPointer(const Polyline& line, int n) {
    DiagramPoint* p = line.points;
    setRubberBands(p, n - 1);
    moveEntryCrosshair();
    p[n] = applyAngleGuide(gMousePoint);
    // Point 0 has no segment yet, so there is nothing more to draw or measure.
    if (n == 0) return;
    setRubberBands(p, n);
    const int direction = angleOfSegment(p[n - 1].x, p[n - 1].y, p[n].x, p[n].y);
    showSegmentMeasures(p, n, {p[n - 1], p[n]}, nullptr, gPlacementAngle, direction);
}

bool isEntryInput() {
    switch (gPendingKey) {
    case kBackspace:
    case 'u':
    case kEnter:
    case kEscape: return true;
    // Any mouse button, and gShiftState above 9, also count as entry input; other keys are not
    // acted on.
    default: return gMouseButton > 0 || gShiftState > 9;
    }
}

// Both ends must meet what they join at most 60 degrees off the straight line.
bool joinAnglesFit(const Polyline& line, int n) {
    const DiagramPoint* p = line.points;
    // The start is checked against the first segment reversed, pointing away from the line, and
    // the end against the last segment as entered.
    return checkJoinAngle(line.record, p[0], normalizeAngle(line.angles[0] + 180)) &&
           checkJoinAngle(line.record, p[n], line.angles[n - 1]);
}

void commitPolyline(const Polyline& line, int n, PolylineCommit commit) {
    *line.last = n;
    // *line.last is stored first so the checks and the commit see the full line; commit is not
    // called when the angles fail.
    if (!joinAnglesFit(line, n) || !commit(line.record, gJoinLetter)) gEditMode = kEditRefused;
}

// Point n on a free element end, a taken point, or free space.
void joinAt(const Polyline& line, int& n) {
    DiagramPoint* p = line.points;
    DiagramPoint q = p[n];
    const ConnectionHit hit = findConnectionAt(q, line.record);
    // Several connections at one point mean it is already taken, so the point is refused and n
    // does not advance.
    if (hit.several) {
        showDialogMessage("Dit punt is reeds bezet !", 1);
        gEditMode = kEditRefused;
        return;
    }
    if (hit.kind == 'b') gJoinLetter = hit.letter;
    if (!(q == p[n])) {  // snapped onto the end
        setRubberBands(p, n - 1);
        p[n] = q;
        if (n > 0) setRubberBands(p, n);
    }
    // Free space continues the line, except for a turntable track, which ends at its second point;
    // an element ends the line, unless it is under the first point, where the line begins.
    if (hit.kind == 0)
        gEditMode = gTurntableMode && n >= 1 ? kEditCommitted : kEditRestart;
    else
        gEditMode = n == 0 ? kEditRestart : kEditCommitted;
    // The angle of the segment just closed is stored and also becomes the reference for the next
    // point.
    if (n > 0) gPlacementAngle = line.angles[n - 1] = angleOfSegment(p[n - 1].x, p[n - 1].y, p[n].x, p[n].y);
    if (gEditMode == kEditRestart) {
        // Example: a track has maxPoints 4, so placing point 3 in free space commits instead of
        // opening a point 4.
        if (n + 1 < line.maxPoints)
            ++n;
        else
            gEditMode = kEditCommitted;
    }
}

void placePoint(const Polyline& line, int& n, PolylineCommit commit) {
    DiagramPoint* p = line.points;
    if (n >= 2 && p[n] == p[n - 1]) {  // the second click of a double click ends the polyline
        setRubberBands(p, n - 1);
        p[n] = {};
        --n;
        gEditMode = kEditCommitted;
    } else if (n >= 1 && segmentLength(p[n - 1], p[n]) < minimumLength(line)) {
        return;
    } else {
        joinAt(line, n);
    }
    if (gEditMode == kEditCommitted) commitPolyline(line, n, commit);
}

void removePoint(const Polyline& line, int& n) {
    setRubberBands(line.points, n - 1);
    line.points[n] = {};
    --n;
    // kEditRestart makes runPolyline call again at once, so the guides are set up afresh for the
    // point that is now current.
    gEditMode = kEditRestart;
}

int finishCall(const Polyline& line, int n) {
    // Points left over from an earlier, longer entry are cleared on every return.
    for (int k = n + 1; k < line.maxPoints; ++k) line.points[k] = {};
    *line.last = n;
    return static_cast<int>(gEditMode);
}

}  // namespace

// A track has at most four points and is not a block; a block has up to kMaxSections + 1 points,
// one per section end.
Polyline polylineOf(TrackRec& t) { return {&t, t.points, t.segmentAngles, &t.segments, 4, false}; }
Polyline polylineOf(BlockRec& b) { return {&b, b.points, b.sectionAngles, &b.sections, kMaxSections + 1, true}; }

int polylineReference(const Polyline& line, int n) {
    if (n <= 0) return kNoDirection;
    // From the third point on, the reference is the segment that ends at the previous point; the
    // second point takes the direction of the single element joined at the first point, if there
    // is one.
    if (n >= 2) return line.angles[n - 2];
    DiagramPoint first = line.points[0];
    const ConnectionHit hit = findConnectionAt(first, line.record);
    return hit.one() ? hit.angle : kNoDirection;
}

int enterPolyline(const Polyline& line, PolylineCommit commit) {
    // The stored count is clamped so that even a stale value names a valid point.
    int n = std::clamp<int>(*line.last, 0, line.maxPoints - 1);
    const bool start = gEditMode == kEditRestart;
    if (start) startPoint(line, n);
    stepCursorByKey();
    if (start || !(gMousePoint == gLastPointer)) followPointer(line, n);
    if (start) {
        gEditMode = kEditFollow;
        return finishCall(line, n);
    }
    // Input that is neither an entry key nor a button returns without changing the mode.
    if (!isEntryInput()) return finishCall(line, n);
    gEditMode = kEditFollow;
    const bool inside = pointerInside();
    // Both the pointer and the guided point must be inside, since the guide can hold the point
    // away from the pointer.
    const bool pointInside = isInDrawingArea(line.points[n].x, line.points[n].y) == kInDrawingArea;
    const bool left = gMouseButton == 1;
    if ((left && !inside) || cancelInput()) {
        gEditMode = kEditCancelled;
    } else if ((left || gPendingKey == kEnter) && inside && pointInside) {
        placePoint(line, n, commit);
    } else if ((gPendingKey == kBackspace || gPendingKey == 'u') && n > 0) {
        removePoint(line, n);
    }
    if (gEditMode == kEditCancelled) {
        setRubberBands(line.points, 0);
        eraseEntryCrosshair();
    }
    return finishCall(line, n);
}
