/*
 * Moves one inner point of a track or block polyline, or the whole polyline, with the pointer,
 * handling one input per call. Each call is steered by gEditMode. kEditRestart on the first call
 * sets up the angle references or the pointer range. Later calls act only when the pointer has
 * moved. A call leaves kEditFollow unless the point index is bad or decided() turns a click or key
 * into kEditCommitted or kEditCancelled. Both entry points return that mode, so the caller can
 * keep calling while it stays kEditFollow.
 */
#include "layout/editor/polyline_drag.h"

#include <cstdlib>

#include "layout/draw/diagram_area.h"
#include "layout/editor/editor_state.h"
#include "layout/editor/entry_aids.h"
#include "layout/editor/entry_state.h"
#include "layout/model/geometry.h"
#include "layout/editor/hit_test.h"
#include "layout/editor/layout_move.h"
#include "layout/editor/measure_readouts.h"
#include "layout/editor/pointer_range.h"
#include "shell/model/app_state.h"
#include "shell/window/input_routing.h"
#include "shell/model/input_state.h"
#include "shell/window/mouse_pointer.h"

namespace {

constexpr int kEnter = 13;

// Accepting and cancelling a drag; answers whether the input decided it.
bool decided() {
    const bool inside = isInDrawingArea(gMousePoint.x, gMousePoint.y) == kInDrawingArea;
    const bool left = gMouseButton == 1;
    // A left click outside the drawing area cancels just as cancelInput does, and the rubber bands
    // and crosshair are removed with it.
    if ((left && !inside) || cancelInput()) {
        gEditMode = kEditCancelled;
        setRubberBands(nullptr, 0);
        eraseEntryCrosshair();
        return true;
    }
    // Enter commits only while the pointer is inside, so Enter with the pointer off the area
    // changes nothing.
    if ((left || gPendingKey == kEnter) && inside) {
        gEditMode = kEditCommitted;
        return true;
    }
    return false;
}

// *line.last is the index of the final point, so a line of s segments uses points 0..s.
int lastOf(const Polyline& line) { return *line.last; }

// The direction the segment after point k should keep near: the segment after k + 1, or at the last point
// the way into the element joined there.
int referenceAfter(const Polyline& line, int k) {
    const int last = lastOf(line);
    if (k + 1 < last) return line.angles[k + 1];
    DiagramPoint end = line.points[last];
    const ConnectionHit hit = findConnectionAt(end, line.record);
    // At the last point, a single connection with a known direction is turned by 180 degrees to
    // face into that element; no connection or several give no reference.
    return hit.one() && hit.angle != kNoDirection ? normalizeAngle(hit.angle + 180) : kNoDirection;
}

// Without a reference any direction is accepted; otherwise compareAngles with tolerance 60 must
// answer 0.
bool near(int direction, int reference) {
    return reference == kNoDirection || compareAngles(direction, reference, 60) == 0;
}

// Example with minimum 30: q.x 35 between a.x 0 and b.x 70 is 35 from each, so the points are
// apart whatever their y values.
bool apart(DiagramPoint q, DiagramPoint a, DiagramPoint b, int minimum) {
    return (std::abs(q.x - a.x) >= minimum && std::abs(q.x - b.x) >= minimum) ||
           (std::abs(q.y - a.y) >= minimum && std::abs(q.y - b.y) >= minimum);
}

void movePointTo(const Polyline& line, int k, DiagramPoint q) {
    DiagramPoint* p = line.points;
    const int before = angleOfSegment(p[k - 1].x, p[k - 1].y, q.x, q.y);
    const int after = angleOfSegment(q.x, q.y, p[k + 1].x, p[k + 1].y);
    // Block points keep three grid steps from their neighbours, track points one.
    const int minimum = line.block ? 3 * gGridStep : gGridStep;
    // If any check fails, the point stays where it was, so the drag does not follow the pointer
    // into that position.
    if (compareAngles(before, after, 60) != 0 || !near(before, gPlacementAngle) ||
        !near(after, gPlacementAngleAfter) || !apart(q, p[k - 1], p[k + 1], minimum))
        return;
    // The rubber bands are set over points 0..k-1 before p[k] changes and over the whole line
    // afterwards, the same pattern followPointer uses around a moved point.
    setRubberBands(p, k - 1);
    p[k] = q;
    line.angles[k - 1] = before;
    line.angles[k] = after;
    setRubberBands(p, lastOf(line));
    const SegmentEnds second{p[k], p[k + 1]};
    showSegmentMeasures(p, lastOf(line), {p[k - 1], p[k]}, &second, before, after);
}

// The pointer may go only where the whole polyline stays on the drawing area.
void limitRangeToPolyline(const Polyline& line) {
    const DiagramPoint* p = line.points;
    DrawRect box{p[0].x, p[0].y, p[0].x, p[0].y};
    polylineBounds(p, lastOf(line), box);
    const DiagramPoint m = gMousePoint;
    // Example: pointer x 200, box 150..300 and canvas width 640 give x from 50 to 540; at 50 the
    // box's left edge reaches 0, and at 540 its right edge reaches 640.
    gDrawArea = {m.x - box.left, m.y - box.top, gCanvasSize.width - (box.right - m.x),
                 gCanvasSize.height - 88 - (box.bottom - m.y)};
}

}  // namespace

int dragPolylinePoint(const Polyline& line, int k) {
    // The end points cannot be dragged; any other index cancels at once.
    if (k < 1 || k >= lastOf(line)) return static_cast<int>(gEditMode = kEditCancelled);
    const bool start = gEditMode == kEditRestart;
    if (start) {
        // The references are taken once, from the segments as they were, so the point is kept near
        // the original shape while it moves.
        gPlacementAngle = polylineReference(line, k);
        gPlacementAngleAfter = referenceAfter(line, k);
    }
    stepCursorByKey();
    if (start || !(gMousePoint == gLastPointer)) {
        moveEntryCrosshair();
        movePointTo(line, k, gMousePoint);
    }
    gEditMode = kEditFollow;
    // The first call never decides, so one input cannot both start and end the drag.
    if (!start) decided();
    return static_cast<int>(gEditMode);
}

int dragPolyline(const Polyline& line) {
    const bool start = gEditMode == kEditRestart;
    if (start) {
        // Unless gShiftState is 1, the pointer is snapped to the grid and moved there before the
        // range is fixed, so the drag starts from a grid point.
        if (gShiftState != 1) {
            followDiagramGrid();
            snapPointToGrid(gMousePoint.x, gMousePoint.y);
            moveMouseToPoint(gMousePoint.x, gMousePoint.y);
        }
        limitRangeToPolyline(line);
    }
    stepCursorByKey();
    if (start || !(gMousePoint == gLastPointer)) {
        // The shift is how far gLastPointer moved across moveEntryCrosshair, so every point moves
        // by the same amount as the pointer.
        const DiagramPoint before = gLastPointer;
        moveEntryCrosshair();
        if (!start) {
            setRubberBands(line.points, 0);
            offsetPoints(line.points, lastOf(line), gLastPointer.x - before.x, gLastPointer.y - before.y);
            setRubberBands(line.points, lastOf(line));
        }
    }
    gEditMode = kEditFollow;
    if (!start) decided();
    return static_cast<int>(gEditMode);
}
