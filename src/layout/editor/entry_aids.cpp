/*
 * Keeps the entry crosshair and rubber bands on screen. File-level state records whether the
 * crosshair is drawn and the ends each band was drawn with, so every erase redraws exactly what is
 * there.
 */
#include "layout/editor/entry_aids.h"

#include "layout/draw/diagram_area.h"
#include "layout/editor/drawing_aids.h"
#include "layout/editor/pointer_range.h"
#include "shell/model/app_state.h"
#include "shell/model/input_state.h"

namespace {
bool gCrosshairShown = false;
int gBands = 0;
// The ends each drawn band was drawn with, so that it is erased where it stands.
DiagramPoint gBandEnds[kMaxSections + 1][2];
}  // namespace

void setEntryRange() { gDrawArea = {0, 0, gCanvasSize.width, gCanvasSize.height - 88}; }

bool cancelInput() { return gPendingKey == 27 || gMouseButton == 2 || gShiftState > 9; }

void showEntryCrosshair() {
    drawCrosshair(gMousePoint.x, gMousePoint.y);
    gLastPointer = gMousePoint;
    gCrosshairShown = true;
}

void moveEntryCrosshair() {
    eraseEntryCrosshair();
    clampCursor();
    showEntryCrosshair();
}

void eraseEntryCrosshair() {
    if (gCrosshairShown) drawCrosshair(gLastPointer.x, gLastPointer.y);
    gCrosshairShown = false;
}

void forgetEntryCrosshair() { gCrosshairShown = false; }

void setRubberBands(const DiagramPoint* points, int count) {
    // Example: with 3 bands drawn and count 1, bands 2 and then 1 are erased at their stored ends.
    // Band 0 stays as drawn even if the points it came from have moved since.
    count = count < 0 ? 0 : (count > kMaxSections ? kMaxSections : count);
    while (gBands > count) {
        --gBands;
        drawRubberSegment(gBandEnds[gBands][0], gBandEnds[gBands][1]);
    }
    // New bands store their ends before drawing, so a later erase finds them even after the caller
    // changes points.
    for (; gBands < count; ++gBands) {
        gBandEnds[gBands][0] = points[gBands];
        gBandEnds[gBands][1] = points[gBands + 1];
        drawRubberSegment(points[gBands], points[gBands + 1]);
    }
}

int rubberBands() { return gBands; }
