// Drawing turnouts, signals, outputs and inputs, and handing their state to the link and the network.
#include <algorithm>
#include <initializer_list>

#include "layout/draw/diagram_canvas.h"
#include "layout/model/display_settings.h"
#include "layout/model/geometry.h"
#include "layout/draw/element_colours.h"
#include "layout/draw/element_draw.h"
#include "link/buffers/link_buffers.h"
#include "network/model/net_queue.h"
#include "operation/model/loco_slots.h"
#include "platform/canvas.h"
#include "shell/model/app_state.h"

using vestrel::Canvas;

namespace {
constexpr uint8_t kDrawnMark = 0x01;     // cleared whenever the element is drawn
constexpr uint8_t kCommandQueued = 0x04;  // its accessory command was queued by the drawing

// An offset of 1 moves both ends one pixel right and down. The painters use this for the shadow
// line under a white rail.
void line(Canvas& canvas, uint32_t colour, DiagramPoint a, DiagramPoint b, int offset = 0) {
    canvas.Pen.Color = colour;
    canvas.MoveTo(nudge(a.x, offset), nudge(a.y, offset));
    canvas.LineTo(nudge(b.x, offset), nudge(b.y, offset));
}

// Each painter starts from a solid one-pixel copy pen, whatever an earlier drawing left set.
void copyPen(Canvas& canvas) {
    canvas.Pen.Style = vestrel::PenStyle::Solid;
    canvas.Pen.Mode = vestrel::PenMode::Copy;
    canvas.Pen.Width = 1;
}

// Mode 2 skips the link command but still sends the network record. kCommandQueued is set only
// when queueAccessoryCommand reports success.
void queueTurnoutState(TurnoutRec& t, int mode) {
    if (mode != 2) {
        if (t.partner)
            t.runState |= 0x80;  // a half of a double turnout: the pair is switched as one
        else if (queueAccessoryCommand(t.position, t.number, 0, t.pulseTime))
            t.runState |= kCommandQueued;
    }
    // The network part is skipped when gNetOutFill is 1990 or more, while the link command above
    // has still been handled.
    if (gNetOutFill >= 1990) return;
    // Option bit 0x02 adds 0xFF00 to the position, so position 'G' (71) is sent as 65351.
    const int manual = (t.options & 2) ? 0xFF00 : 0;
    // The holder's own index is sent one higher, so 0 means no holder.
    if (netQueueRecord(30, 6, 44, t.number, t.ownIndex, t.position + manual))
        netAppendValue(t.holder ? locoOwnIndex(*t.holder) + 1 : 0);
}

struct TurnoutColours {
    uint32_t straight;
    uint32_t diverging;
};

// The leg that matches the position ('G' straight, 'R' diverging) gets the active colour and the
// other leg the inactive one. Any other position leaves both legs inactive, and erasing paints
// both in the background colour.
TurnoutColours turnoutColours(const TurnoutRec& t, int erase) {
    if (erase) return {kBackgroundColour, kBackgroundColour};
    // Option bit 0x02 shows inactive legs in black. Otherwise they are grey during a session and
    // the shadow colour outside one.
    const uint32_t inactive = (t.options & 2) ? kBlackColour : sessionRunning() ? kGrey176Colour : kShadowColour;
    uint32_t active = t.position == 'G' ? kGreenColour : kRedColour;
    // With connections shown, a held turnout without runState bit 0x20 shows yellow instead of
    // green or red.
    if (gShowConnections && t.holder && !(t.runState & 0x20)) active = kYellowColour;
    return {t.position == 'G' ? active : inactive, t.position == 'R' ? active : inactive};
}

void paintTurnout(const TurnoutRec& t, int erase, Canvas& canvas) {
    copyPen(canvas);
    const DiagramPoint* p = t.legs;
    const uint32_t joint = erase ? kBackgroundColour : kBlackColour;
    // Subtype 'x' draws two white crossing lines with a shadow under the second and no position
    // colour.
    if (t.subtype == 'x') {
        line(canvas, erase ? kBackgroundColour : kShadowColour, p[2], p[3], 1);
        const uint32_t rails = erase ? kBackgroundColour : kWhiteColour;
        line(canvas, rails, p[0], p[1]);
        line(canvas, rails, p[2], p[3]);
        canvas.SetPixel(p[3].x, p[3].y, joint);
    } else {
        const TurnoutColours c = turnoutColours(t, erase);
        // Both diagonals are drawn first, so the straight lines are painted over them where they
        // overlap.
        if (t.subtype == 'k') {
            line(canvas, c.diverging, p[0], p[2]);
            line(canvas, c.diverging, p[3], p[1]);
            line(canvas, c.straight, p[0], p[1]);
            line(canvas, c.straight, p[2], p[3]);
            canvas.SetPixel(p[3].x, p[3].y, joint);
        } else {
            line(canvas, c.diverging, p[2], p[0]);
            // LineTo goes on from p[0], where the diverging line ended, so the straight leg runs
            // from p[0] to p[1].
            canvas.Pen.Color = c.straight;
            canvas.LineTo(p[1].x, p[1].y);
        }
    }
    for (int k = 0; k < 3; ++k) canvas.SetPixel(p[k].x, p[k].y, kBlackColour);
    if (erase) {
        canvas.SetPixel(p[1].x, p[1].y, kBackgroundColour);
        canvas.SetPixel(p[2].x, p[2].y, kBackgroundColour);
    }
    if (t.number != 0) drawElementNumber(t.centre, t.number, erase, canvas);
}

// Any aspect other than 'G', 'O' or 'R' shows as magenta.
uint32_t aspectColour(char aspect) {
    switch (aspect) {
    case 'G': return kGreenColour;
    case 'O': return kYellowColour;
    case 'R': return kRedColour;
    default: return kMagentaColour;
    }
}

void paintSignal(const SignalRec& s, int erase, Canvas& canvas) {
    copyPen(canvas);
    const DiagramPoint* p = s.outline;
    line(canvas, erase ? kBackgroundColour : kShadowColour, p[1], p[2], 1);
    line(canvas, erase ? kBackgroundColour : kWhiteColour, p[1], p[2]);
    drawLampSquare(p[0].x, p[0].y, 3, erase ? kBackgroundColour : aspectColour(s.aspect), 1, canvas);
    if (s.number != 0) drawElementNumber(p[3], s.number, erase, canvas);
}

// The circle spans from -3 to +4 around the point. nudge keeps coordinates far off the diagram
// from overflowing.
void lampCircle(Canvas& canvas, DiagramPoint at) { canvas.Ellipse(nudge(at.x, -3), nudge(at.y, -3), nudge(at.x, 4), nudge(at.y, 4)); }
}  // namespace

void drawTurnout(TurnoutRec& t, int erase, int mode) {
    // Crossings ('x') and repaints after scrolling queue nothing; every other turnout drawing
    // hands its state on first.
    if (!repaintingAfterScroll() && t.subtype != 'x') queueTurnoutState(t, mode);
    t.runState &= ~kDrawnMark;
    Canvas* canvases[2];
    // Any mode other than 0 paints the back buffer as well.
    const int n = diagramCanvases(mode != 0, canvases);
    for (int k = 0; k < n; ++k) paintTurnout(t, erase, *canvases[k]);
}

void drawSignal(SignalRec& s, int erase, int mode) {
    // Unlike a turnout, the signal's network record is queued only when its link command was
    // queued.
    if (!repaintingAfterScroll() && mode != 2 && queueAccessoryCommand(s.aspect, s.number, s.orangeNumber, s.pulseTime)) {
        s.runState |= kCommandQueued;
        netQueueRecord(30, 7, 44, s.number, s.ownIndex, s.aspect);
    }
    s.runState &= ~kDrawnMark;
    Canvas* canvases[2];
    const int n = diagramCanvases(mode != 0, canvases);
    for (int k = 0; k < n; ++k) paintSignal(s, erase, *canvases[k]);
}

namespace {

void paintOutput(const OutputRec& o, int erase, Canvas& canvas) {
    copyPen(canvas);
    canvas.Brush.Style = vestrel::BrushStyle::Solid;
    canvas.Brush.Color = kBackgroundColour;
    if (erase) {
        canvas.Pen.Color = kBackgroundColour;
    } else if (o.key & 1) {  // the green button
        canvas.Pen.Color = kDarkGreenColour;
        // The lamp is filled white only when the state matches the button's colour.
        if (o.state == 'G') canvas.Brush.Color = kWhiteColour;
    } else {
        canvas.Pen.Color = kRedColour;
        if (o.state == 'R') canvas.Brush.Color = kWhiteColour;
    }
    lampCircle(canvas, o.outline[0]);
    line(canvas, erase ? kBackgroundColour : kBlackColour, o.outline[1], o.outline[2]);
    // The shown number is key / 2, and bit 0 picks the button, so key 7 draws number 3 with the
    // green button.
    if (o.key != 0) drawElementNumber(o.outline[3], o.key / 2, erase, canvas);
}

void paintInput(const InputRec& i, int erase, Canvas& canvas) {
    copyPen(canvas);
    canvas.Brush.Style = vestrel::BrushStyle::Solid;
    canvas.Pen.Color = erase ? kBackgroundColour : kBlackColour;
    canvas.Brush.Color = (!erase && i.state != 0) ? kYellowColour : kBackgroundColour;
    lampCircle(canvas, i.anchor);
    if (i.number != 0) drawElementNumber(i.secondPoint, i.number, erase, canvas);
}

// The box around some points.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    // Whether the two boxes, this one grown by reach, meet.
    bool meets(const Box& o, int reach) const {
        // The boxes meet when they overlap on both axes after this box is grown by reach on each
        // side. For example, right 10 and another box's left 20 meet for reach 10 or more.
        return left - reach <= o.right && o.left <= right + reach && top - reach <= o.bottom && o.top <= bottom + reach;
    }
};

Box boxOf(std::initializer_list<DiagramPoint> points) {
    // The box starts at the first point, so min and max compare against real values. The list must
    // not be empty.
    Box b{points.begin()->x, points.begin()->y, points.begin()->x, points.begin()->y};
    for (const DiagramPoint& p : points) {
        b.left = std::min<int>(b.left, p.x);
        b.right = std::max<int>(b.right, p.x);
        b.top = std::min<int>(b.top, p.y);
        b.bottom = std::max<int>(b.bottom, p.y);
    }
    return b;
}

}  // namespace

void drawOutput(OutputRec& o, int erase, int backBuffer) {
    o.runFlags &= ~kDrawnMark;
    if (!repaintingAfterScroll()) netQueueRecord(30, 8, 44, o.key / 2, o.ownIndex, o.state);
    Canvas* canvases[2];
    const int n = diagramCanvases(backBuffer, canvases);
    for (int k = 0; k < n; ++k) paintOutput(o, erase, *canvases[k]);
}

void drawInput(InputRec& i, int erase, int backBuffer) {
    i.runState &= ~kDrawnMark;
    if (!repaintingAfterScroll()) netQueueRecord(30, 9, 44, i.number, i.ownIndex, i.state);
    Canvas* canvases[2];
    const int n = diagramCanvases(backBuffer, canvases);
    for (int k = 0; k < n; ++k) paintInput(i, erase, *canvases[k]);
}

void repaintAccessoriesOver(DiagramPoint a, DiagramPoint e) {
    // Lamps, shadows and element numbers reach this far beyond the points that place them.
    constexpr int kReach = 12;
    // Each element's box is tested against this segment box with kReach, so an element near the
    // line is repainted even when none of its points lies on it.
    const Box segment = boxOf({a, e});
    Canvas* canvases[2];
    // Both the screen and the back buffer get the repaint.
    const int n = diagramCanvases(1, canvases);
    for (int k = 0; k < n; ++k) {
        Canvas& canvas = *canvases[k];
        // In the order a whole redraw draws them, each kind over the one before.
        for (const TurnoutRec* t : gTurnouts) {
            const DiagramPoint* p = t->legs;
            if (segment.meets(boxOf({p[0], p[1], p[2], p[lastTurnoutLeg(*t)], t->centre}), kReach))
                paintTurnout(*t, 0, canvas);
        }
        for (const SignalRec* s : gSignals) {
            const DiagramPoint* p = s->outline;
            if (segment.meets(boxOf({p[0], p[1], p[2], p[3]}), kReach)) paintSignal(*s, 0, canvas);
        }
        for (const OutputRec* o : gOutputs) {
            const DiagramPoint* p = o->outline;
            if (segment.meets(boxOf({p[0], p[1], p[2], p[3]}), kReach)) paintOutput(*o, 0, canvas);
        }
        for (const InputRec* i : gInputs)
            if (segment.meets(boxOf({i->anchor, i->secondPoint}), kReach)) paintInput(*i, 0, canvas);
    }
}
