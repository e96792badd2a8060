// The editor's hover information: its texts, where the label stands, the tick that answers a hover
// request on the main window, and the highlighted track or block sections, also while the elements
// under the pointer are deleted, undone, redone or cleared away.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <functional>

#include "layout/editor/editor_dispatch.h"
#include "shell/diagram_window.h"
#include "shell/drawing_window.h"
#include "layout/dialogs/untSein.h"
#include "layout/dialogs/untSektie.h"
#include "layout/editor/edit_journal.h"
#include "shell/dialogs/untBestandNieuw.h"
#include "layout/draw/diagram_canvas.h"
#include "layout/draw/element_colours.h"
#include "layout/model/layout_model.h"
#include "layout/frame/render.h"
#include "layout/model/scale.h"
#include "layout/small_layout.h"
#include "platform/canvas.h"
#include "shell/model/app_state.h"
#include "shell/window/hover_info.h"
#include "shell/window/input_routing.h"
#include "shell/model/input_state.h"
#include "layout/editor/editor_state.h"
#include "layout/editor/point_entry.h"
#include "layout/editor/track_entry.h"
#include "steps/model/step_program.h"

namespace {

using namespace smalllayout;

TEST(HoverText, EachCodeDescribesItsElement) {
    clearElementTables();
    setScaleParameters('3', '5', 0);
    gCmPerUnit = 0.5f;  // round numbers: one unit is half a centimetre
    TrackRec* track = addTrack({{40, 60}, {100, 60}, {140, 100}});
    BlockRec* block = addBlock({{40, 200}, {100, 200}, {160, 200}, {220, 240}}, 7, 'H');
    block->sectionInputs[1] = 11;
    block->sectionInputs[3] = 12;
    TurnoutRec* turnout = addTurnout('l', {200, 100}, 0, 11);
    TurnoutRec* crossing = addTurnout('x', {400, 150}, -90, 0);
    SignalRec* signal = addSignal({222, 236}, 0, 21, block);
    OutputRec* output = addOutput({120, 300}, 90, 2 * 31 + 1);
    InputRec* input = addInput({150, 320}, 0, 41);
    TurntableRec* turntable = addTurntable({450, 380}, {530, 380}, 12);

    struct Case {
        HoverHit hit;
        const char* text;
    };
    auto hit = [](int code) {
        HoverHit h;
        h.code = code;
        return h;
    };
    HoverHit trackHit = hit(401), blockFirst = hit(402), blockLast = hit(402), turnoutHit = hit(403),
             crossingHit = hit(403), signalHit = hit(404), outputHit = hit(405), inputHit = hit(406),
             turntableHit = hit(407);
    trackHit.track = track;
    trackHit.segment = 1;
    blockFirst.block = blockLast.block = block;
    blockLast.segment = 2;
    turnoutHit.turnout = turnout;
    crossingHit.turnout = crossing;
    signalHit.signal = signal;
    outputHit.output = output;
    inputHit.input = input;
    turntableHit.turntable = turntable;
    turntableHit.turntableTrack = 3;
    const Case cases[] = {
        {trackHit, "verbindingsspoor\nlijnlengte 28.3  hoek -45\ntotale lengte 58"},
        {blockFirst, "blok 7  sectie 1  ingang 11\nlijnlengte 30.0  hoek 0\nsectielengte 30\ntotale bloklengte 96"},
        {blockLast, "blok 7  sectie 3  ingang 12\nlijnlengte 36.1  hoek -34\nsectielengte 36\ntotale bloklengte 96"},
        {turnoutHit, "wissel 11  lengte 16  hoek 0"},
        {crossingHit, "kruising  lengte 16  hoek -90"},
        {signalHit, "sein 21  hoek 0\n blok 7  rich H"},
        {outputHit, "uitgang 31  hoek 90"},
        {inputHit, "ingang 41  hoek 0"},
        {turntableHit, "draaischijf 1  hoek 0\ndiameter 40.0  aansluiting 3"},
        {hit(408), "stappenprogramma"},
        {hit(501), "laag 1, 2 en 3 aan/uit"},
        {hit(502), "laag 1, 2 en 3 aan/uit"},
        {hit(504), "laag 1, 2 en 3 aan/uit"},
        {hit('b'), "blok"},
        {hit('d'), "draaischijf"},
        {hit('i'), "ingang S88"},
        {hit('k'), "kruiswissel"},
        {hit('l'), "linkerwissel"},
        {hit('o'), "uitgang (ontkoppelrail, ...)"},
        {hit('r'), "rechterwissel"},
        {hit('s'), "sein"},
        {hit('v'), "verbindingsspoor"},
        {hit('x'), "kruising"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hit.code);
        std::string text = "vorige";
        EXPECT_TRUE(hoverText(c.hit, text));
        EXPECT_EQ(text, c.text);
    }
    std::string text = "vorige";
    EXPECT_FALSE(hoverText(hit(503), text));
    EXPECT_EQ(text, "vorige");
}

TEST(HoverPlace, BesideThePointerAndInsideTheWindow) {
    struct Case {
        DiagramPoint p;
        bool overDiagram;
        int left;
        int top;
    };
    // A label of 80 x 30 on a client area 640 wide and a canvas 480 high.
    const Case cases[] = {
        {{100, 100}, true, 110, 185},
        {{550, 100}, true, 560, 185},   // right edge exactly at the client width
        {{600, 100}, true, 560, 185},   // pushed left
        {{100, 342}, true, 110, 427},   // bottom exactly 23 above the canvas bottom
        {{100, 380}, true, 110, 427},   // pushed up
        {{630, 390}, true, 560, 427},
        {{40, 20}, false, 0, -2},       // over the tool bar: centred, at the top
        {{470, 30}, false, 430, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        const LabelPlace place = hoverLabelPlace(c.p, c.overDiagram, 80, 30, 640, 480);
        EXPECT_EQ(place.left, c.left);
        EXPECT_EQ(place.top, c.top);
        if (c.overDiagram) {
            EXPECT_LE(place.left + 80, 640);
            EXPECT_LE(place.top + 30, 480 - 23);
        }
    }
}

class HoverOnWindow : public DiagramWindowTest {
protected:
    // The input routing's request for the point, answered by the next tick.
    void hover(int x, int y, bool overDiagram) {
        gPointerInDiagram = overDiagram ? 2 : 0;
        requestHoverInfo(y * 65536 + x);
        frmSchema->Timer1Timer();
        EXPECT_EQ(hoverRequest(), sessionRunning() ? y * 65536 + x : 0);
    }
    QLabel& label() { return *frmSchema->lblInfo; }
};

TEST_F(HoverOnWindow, ToolBarButtonsAreNamedAboveThePointer) {
    hover(30, 20, false);
    ASSERT_TRUE(label().isVisible());
    EXPECT_EQ(label().text().toStdString(), "linkerwissel");
    EXPECT_EQ(label().x(), 30 - label().width() / 2);
    EXPECT_EQ(label().y(), -2);
    EXPECT_EQ(frmSchema->cboWissellengte->x(), 20);
    EXPECT_FALSE(frmSchema->cboWissellengte->isVisible());  // fixed turnout size

    gTurnoutSizeMode = 1;
    hover(80, 20, false);
    EXPECT_EQ(label().text().toStdString(), "rechterwissel");
    EXPECT_TRUE(frmSchema->cboWissellengte->isVisible());
    EXPECT_TRUE(frmSchema->cboWisselbreedte->isVisible());
    EXPECT_EQ(frmSchema->cboWissellengte->x(), 68);
    EXPECT_EQ(frmSchema->cboWisselbreedte->x(), 68);

    hover(230, 20, false);
    EXPECT_EQ(label().text().toStdString(), "blok");
    EXPECT_FALSE(frmSchema->cboWissellengte->isVisible());
    EXPECT_FALSE(frmSchema->cboWisselbreedte->isVisible());
}

TEST_F(HoverOnWindow, TheLabelNeverTakesThePointerFromTheWindowBelowIt) {
    hover(30, 20, false);
    ASSERT_TRUE(label().isVisible());
    EXPECT_NE(label().parentWidget()->childAt(label().geometry().center()), &label());
}

TEST_F(HoverOnWindow, LayerButtonsOnTheDiagramAndNothingElsewhere) {
    hover(3, 3, true);
    ASSERT_TRUE(label().isVisible());
    EXPECT_EQ(label().text().toStdString(), "laag 1, 2 en 3 aan/uit");
    EXPECT_EQ(label().x(), 13);
    EXPECT_EQ(label().y(), 88);
    hover(500, 100, true);
    EXPECT_FALSE(label().isVisible());
    hover(30, 20, false);
    EXPECT_TRUE(label().isVisible());
    gEditOpRunning = 1;  // an editor operation follows the pointer off the diagram
    hover(30, 20, false);
    EXPECT_FALSE(label().isVisible());
    gEditOpRunning = 0;
}

TEST_F(HoverOnWindow, ThePointElementBeingPlacedNamesItself) {
    BlockRec* block = addBlock({{40, 200}, {100, 200}, {160, 200}}, 7, 'H');
    gSelectedSignal = addSignal({300, 200}, 90, 21, block);
    gInsertingSignal = true;
    hover(500, 100, true);  // away from every element
    ASSERT_TRUE(label().isVisible());
    EXPECT_EQ(label().text().toStdString(), "sein 21  hoek 90\n blok 7  rich H");
    gActiveDialog = 8;  // with a dialog open there is no such default
    hover(500, 100, true);
    EXPECT_FALSE(label().isVisible());
    gActiveDialog = 0;
    gInsertingSignal = false;
    hover(500, 100, true);
    EXPECT_FALSE(label().isVisible());
}

TEST_F(HoverOnWindow, ABlockUnderThePointerIsDescribedAndItsSectionsMarked) {
    buildEveryKind();
    gCmPerUnit = 0.5f;
    gHoverReset = 0;
    redrawSchema(1);
    hover(130, 201, true);  // on the second section (kind 0) of block 7
    ASSERT_TRUE(label().isVisible());
    EXPECT_EQ(label().text().toStdString(),
              "blok 7  sectie 2  ingang 0\nlijnlengte 30.0  hoek 0\nsectielengte 30\ntotale bloklengte 96");
    EXPECT_EQ(label().x(), 140);
    EXPECT_EQ(label().y(), 286);
    EXPECT_EQ(gDiagramCanvas->Pixel(130, 200), kMaroonColour);
    EXPECT_EQ(gDiagramCanvas->Pixel(70, 200), kCyanColour);
    hover(80, 61, true);  // on the first track
    EXPECT_EQ(label().text().toStdString(), "verbindingsspoor\nlijnlengte 30.0  hoek 0\ntotale lengte 58");
    EXPECT_EQ(gDiagramCanvas->Pixel(130, 200), kCyanColour);
    EXPECT_EQ(gDiagramCanvas->Pixel(70, 60), kMaroonColour);
    hover(500, 100, true);
    EXPECT_FALSE(label().isVisible());
    EXPECT_EQ(gDiagramCanvas->Pixel(70, 60), kWhiteColour);
}

TEST_F(HoverOnWindow, NoHoverInformationDuringASession) {
    gRunWithoutTrack = 1;
    hover(30, 20, false);
    EXPECT_FALSE(label().isVisible());
    gRunWithoutTrack = 0;
}

class HoverHighlight : public DiagramWindowTest {
protected:
    void SetUp() override {
        DiagramWindowTest::SetUp();
        buildEveryKind();
        block = gBlocks[0];  // direction 'H', section kinds 1 0 6
        track = gTracks[0];
        gHoverReset = 0;  // left by the start-up load; the timer would have run it down
        redrawSchema(1);
    }
    void hoverOver(int code, int segment) {
        HoverHit hit;
        hit.code = code;
        hit.block = block;
        hit.track = track;
        hit.segment = segment;
        highlightHoverElement(hit);
        updateHoverHighlight(hit);
    }
    void hoverOverNothing() { updateHoverHighlight(HoverHit{}); }
    uint32_t pixel(int x, int y) { return gDiagramCanvas->Pixel(x, y); }
    BlockRec* block = nullptr;
    TrackRec* track = nullptr;
};

TEST_F(HoverHighlight, TheSectionsOfTheHoveredKindUntilThePointerLeaves) {
    hoverOver(402, 0);
    EXPECT_EQ(pixel(70, 200), kMaroonColour);  // section 1, the stop section
    EXPECT_EQ(pixel(130, 200), kCyanColour);
    EXPECT_TRUE(block->state & 0x80);
    EXPECT_EQ(block->occupiedSections, 0);
    EXPECT_EQ(gHoverBlock, block);
    EXPECT_EQ(gHoverSectionKind, 1);
    hoverOver(402, 2);  // another kind in the same block
    EXPECT_EQ(pixel(190, 220), kMaroonColour);
    hoverOverNothing();
    EXPECT_EQ(pixel(70, 200), kCyanColour);
    EXPECT_EQ(pixel(190, 220), kCyanColour);
    EXPECT_FALSE(block->state & 0x80);
    EXPECT_EQ(gHoverBlock, nullptr);
    EXPECT_EQ(pixel(70, 60), kWhiteColour);
}

TEST_F(HoverHighlight, ATrackIsMarkedUntilThePointerLeaves) {
    hoverOver(401, 0);
    EXPECT_EQ(pixel(70, 60), kMaroonColour);
    EXPECT_EQ(gHoverTrack, track);
    hoverOver(402, 0);  // on to the block: the track is drawn plainly again
    EXPECT_EQ(pixel(70, 60), kWhiteColour);
    EXPECT_FALSE(track->vehicleFlags & 0x80);
    EXPECT_EQ(gHoverTrack, nullptr);
    EXPECT_EQ(gHoverBlock, block);
}

TEST_F(HoverHighlight, TheBlockInItsDialogAndAFreshLayoutAreLeftAlone) {
    hoverOver(402, 0);
    gActiveDialog = 6;
    gSelectedBlock = block;
    hoverOverNothing();
    EXPECT_EQ(pixel(70, 200), kMaroonColour);  // the block dialog draws it
    EXPECT_FALSE(block->state & 0x80);
    gActiveDialog = 0;

    hoverOver(401, 0);
    gHoverReset = 1;  // a layout was loaded: the remembered elements may be gone
    hoverOverNothing();
    EXPECT_EQ(gHoverReset, 0);
    EXPECT_EQ(gHoverTrack, nullptr);
    EXPECT_EQ(pixel(70, 60), kMaroonColour);
}

// The user rests the pointer on an element until its information shows, then deletes it with F7 and a
// click, undoes and redoes that: every tick after each step describes what is under the pointer then.
class HoverWhileEditing : public DrawingWindow {
protected:
    void SetUp() override {
        DrawingWindow::SetUp();
        buildEveryKind();
        gHoverReset = 0;  // left by the start-up load; the timer would have run it down
        redrawSchema(1);
    }
    // The click lands where it is made: no grid (describing a turnout sets one).
    static void clickOn(QPoint p, Qt::MouseButton button = Qt::LeftButton) {
        gGridStep = 0;
        clickAt(p, button);
    }
    static void tick() { frmSchema->Timer1Timer(); }
    // Rests the pointer on p: the next tick shows what lies there.
    static void restOn(QPoint p) {
        moveTo(p);
        tick();
    }
    static std::string shown() { return frmSchema->lblInfo->isVisible() ? frmSchema->lblInfo->text().toStdString() : ""; }
};

QPoint between(DiagramPoint a, DiagramPoint b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

TEST_F(HoverWhileEditing, TheElementUnderThePointerIsDeletedUndoneAndRedone) {
    struct Case {
        const char* shows;  // the start of its hover information
        QPoint at;
        std::function<int()> count;
    };
    const Case cases[] = {
        {"verbindingsspoor\nlijnlengte", {70, 60}, [] { return gTracks.count(); }},
        {"blok 8  sectie 1", {330, 300}, [] { return gBlocks.count(); }},
        {"wissel 11", between(gTurnouts[0]->legs[0], gTurnouts[0]->legs[1]), [] { return gTurnouts.count(); }},
        {"kruising", between(gTurnouts[3]->legs[0], gTurnouts[3]->legs[1]), [] { return gTurnouts.count(); }},
        {"sein 21", between(gSignals[0]->outline[0], gSignals[0]->outline[1]), [] { return gSignals.count(); }},
        {"uitgang 31", between(gOutputs[0]->outline[0], gOutputs[0]->outline[1]), [] { return gOutputs.count(); }},
        {"ingang 41", between(gInputs[0]->anchor, gInputs[0]->secondPoint), [] { return gInputs.count(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        const int n = c.count();
        restOn(c.at);
        ASSERT_EQ(shown().rfind(c.shows, 0), 0u) << shown();
        key(Qt::Key_F7);
        clickOn(c.at);
        ASSERT_EQ(c.count(), n - 1);
        restOn(c.at);
        EXPECT_EQ(shown(), "");
        key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(c.count(), n);
        restOn(c.at);
        EXPECT_EQ(shown().rfind(c.shows, 0), 0u) << shown();
        key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(c.count(), n - 1);
        restOn(c.at);
        EXPECT_EQ(shown(), "");
        key(Qt::Key_Z, Qt::ControlModifier);  // back for the next case
        ASSERT_EQ(c.count(), n);
    }
    // A turntable goes with its bridge track and is not journalled.
    const QPoint centre{490, 380};
    restOn(centre);
    ASSERT_EQ(shown().rfind("draaischijf 1", 0), 0u) << shown();
    const int tracks = gTracks.count();
    key(Qt::Key_F7);
    clickOn(centre);
    ASSERT_EQ(gTurntables.count(), 0);
    EXPECT_EQ(gTracks.count(), tracks - 1);
    tick();
    EXPECT_EQ(shown(), "");
    key(Qt::Key_Z, Qt::ControlModifier);
    restOn(centre);
    EXPECT_EQ(shown(), "");
}

TEST_F(HoverWhileEditing, ANewLayoutLeavesNoElementRemembered) {
    const QPoint onBlock{330, 300};
    restOn(onBlock);
    ASSERT_EQ(gHoverBlock, gBlocks[1]);
    clickOn(onBlock, Qt::RightButton);
    ASSERT_TRUE(frmSektie->isVisible());
    ASSERT_EQ(gSelectedBlock, gBlocks[1]);
    // The main window's menu waits while the dialog is open; the editor itself runs the command (as a
    // demo does).
    dispatchEditorCommand(1001);
    ASSERT_TRUE(frmBestandNieuw->isVisible());
    QTest::keyClicks(frmBestandNieuw->edtNaam, "leeg");
    QTest::keyClick(frmBestandNieuw->edtNaam, Qt::Key_Return);
    ASSERT_EQ(gBlocks.count(), 0);
    EXPECT_FALSE(frmSektie->isVisible());
    EXPECT_EQ(gSelectedBlock, nullptr);
    restOn(onBlock);
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(gHoverBlock, nullptr);
}

// A move takes its track out of the table while it runs; the track is still there to be drawn plainly.
TEST_F(HoverWhileEditing, ATrackBeingMovedLosesItsMarkWhenThePointerLeavesIt) {
    restOn({70, 60});
    TrackRec* track = gTracks[0];
    ASSERT_EQ(gHoverTrack, track);
    ASSERT_TRUE(track->vehicleFlags & 0x80);
    clickOn({70, 60});  // a click without a pending mode moves the element
    ASSERT_TRUE(gMovingTrack);
    ASSERT_LT(gTracks.indexOf(track), 0);
    restOn({500, 100});
    EXPECT_EQ(gHoverTrack, nullptr);
    EXPECT_FALSE(track->vehicleFlags & 0x80);
}

// The signal dialog is open on a signal of block 8 when an undo takes the block away (the editor had
// journalled its insertion): the signal keeps no link to it, neither now nor through the dialog's OK.
TEST_F(HoverWhileEditing, ASignalDialogDoesNotLinkItsSignalToAnUndoneBlock) {
    BlockRec* block = gBlocks[1];
    SignalRec* signal = gSignals[0];
    signal->block = block;
    ASSERT_EQ(journalRecordEdit('t', 'b', block, nullptr, 1, 0), 1);
    const QPoint onSignal = between(signal->outline[0], signal->outline[1]);
    clickOn(onSignal, Qt::RightButton);
    ASSERT_TRUE(frmSein->isVisible());
    ASSERT_EQ(gSelectedSignal, signal);
    QApplication::setActiveWindow(frmSchema);
    ASSERT_TRUE(processUntil([] { return QApplication::activeWindow() == frmSchema; }));
    // The main window's undo key waits while the dialog is open; the editor itself runs the undo.
    dispatchEditorCommand(1017);
    ASSERT_EQ(gBlocks.count(), 1);
    EXPECT_EQ(signal->block, nullptr);
    ASSERT_TRUE(frmSein->isVisible());
    frmSein->btnOK->click();
    EXPECT_EQ(signal->block, nullptr);
    restOn(onSignal);
    EXPECT_EQ(shown(), "sein 21  hoek 0\n blok 0  rich H");
}

}  // namespace
