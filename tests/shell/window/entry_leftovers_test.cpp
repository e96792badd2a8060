// One Esc ends an element entry or a pointing mode on the main window, and what the entry drew goes
// with it: the diagram then shows what a full redraw draws, without hover label or crosshair remains.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <vector>

#include "layout/dialogs/untEerstePunt.h"
#include "layout/draw/diagram_canvas.h"
#include "layout/editor/editor_state.h"
#include "layout/frame/render.h"
#include "layout/model/layout_model.h"
#include "layout/small_layout.h"
#include "platform/canvas.h"
#include "shell/drawing_window.h"
#include "shell/window/status_line.h"

namespace {

class EntryLeftovers : public DrawingWindow {
protected:
    // A tick of the cycle answers the hover request of the last pointer movement.
    static void tick() { frmSchema->Timer1Timer(); }
    // The diagram's picture as the program drew it.
    static QImage shown() {
        QApplication::processEvents();
        return gDiagramCanvas->image().copy();
    }
    // After the Esc: out of the entry, no hover label, and the diagram as a full redraw draws it.
    static void expectLeftWithoutRemains(const char* name) {
        EXPECT_EQ(gEditOpRunning, 0) << name;
        EXPECT_EQ(gEditMode, kEditIdle) << name;
        EXPECT_EQ(gStatusLineShown, 0) << name;
        EXPECT_FALSE(frmSchema->lblInfo->isVisible()) << name << ": " << frmSchema->lblInfo->text().toStdString();
        const QImage afterEsc = shown();
        redrawSchema(1);
        const QImage redrawn = shown();
        if (afterEsc != redrawn) {
            afterEsc.save(QString::fromStdString(testsupport::artefactPath(std::string(name) + "_after_esc.png")));
            redrawn.save(QString::fromStdString(testsupport::artefactPath(std::string(name) + "_redrawn.png")));
        }
        std::string differ;
        QRect box;
        int count = 0;
        for (int y = 0; y < redrawn.height(); ++y)
            for (int x = 0; x < redrawn.width(); ++x)
                if (afterEsc.pixel(x, y) != redrawn.pixel(x, y)) {
                    box |= QRect(x, y, 1, 1);
                    ++count;
                }
        if (count) differ = " within (" + std::to_string(box.left()) + "," + std::to_string(box.top()) + ")-(" +
                            std::to_string(box.right()) + "," + std::to_string(box.bottom()) + ")";
        EXPECT_TRUE(afterEsc == redrawn) << name << ": " << count << " pixels differ:" << differ;
    }
};

struct Entry {
    const char* name;
    std::function<void()> start;  // starts the entry and brings it to where Esc is pressed
};

TEST_F(EntryLeftovers, OneEscLeavesEveryEntryAndTakesAwayWhatItDrew) {
    auto tool = [](int k, std::function<void()> then) {
        return [k, then] {
            key(k);
            then();
        };
    };
    auto hoverAt = [](QPoint p) {
        return [p] {
            moveTo(p);
            tick();
        };
    };
    auto menu = [](QAction* TfrmSchema::*item) {
        return [item] {
            (frmSchema->*item)->trigger();
            moveTo({300, 260});
            tick();
        };
    };
    const Entry entries[] = {
        {"track, first point", tool(Qt::Key_V, hoverAt({200, 200}))},
        {"track, a point placed", tool(Qt::Key_V, [] {
             clickAt({200, 200});
             moveTo({300, 200});
             tick();
         })},
        {"track, after a stored track", tool(Qt::Key_V, [] {
             clickAt({40, 40});
             doubleClickAt({104, 40});
         })},
        {"block, a point placed", tool(Qt::Key_B, [] {
             clickAt({200, 300});
             moveTo({300, 300});
             tick();
         })},
        {"turntable", tool(Qt::Key_D, [] {
             clickAt({500, 300});
             moveTo({580, 300});
             tick();
         })},
        {"left turnout", tool(Qt::Key_L, hoverAt({300, 120}))},
        {"right turnout", tool(Qt::Key_R, hoverAt({300, 120}))},
        {"double slip", tool(Qt::Key_K, hoverAt({300, 120}))},
        {"crossing", tool(Qt::Key_X, hoverAt({300, 120}))},
        {"crossing, after a stored crossing", tool(Qt::Key_X, [] {
             clickAt({400, 200});
             tick();
         })},
        {"signal", tool(Qt::Key_S, hoverAt({360, 240}))},
        {"output", tool(Qt::Key_O, hoverAt({360, 240}))},
        {"input", tool(Qt::Key_I, hoverAt({360, 240}))},
        {"step program", tool(Qt::Key_P, hoverAt({360, 240}))},
        {"move element", menu(&TfrmSchema::mnuVerplaatsen)},
        {"move point", menu(&TfrmSchema::mnuVerplaatsenPunt)},
        {"modify element", menu(&TfrmSchema::mnuBouwstWijzigen)},
        {"delete element", menu(&TfrmSchema::mnuBouwstVerwijderen)},
        {"move layout", menu(&TfrmSchema::mnuSchemaVerpl)},
    };
    redrawSchema(1);
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        e.start();
        ASSERT_EQ(gEditOpRunning, 1);
        key(Qt::Key_Escape);
        expectLeftWithoutRemains(e.name);
    }
}

// The crosshair is a purple (128, 0, 128) not-XOR line across the diagram at the pointer's height and
// another one down from the top at its x: over silver NOT (purple XOR silver) = (191, 63, 191). After
// the Esc both lines are silver again, and what the entry stored keeps its colours: a track white with
// its grey shadow and black first joint, a crossing's straight leg white.
TEST_F(EntryLeftovers, TheCrosshairAtThePointerGoesWithTheEscAndTheStoredElementsStay) {
    constexpr uint32_t kSilver = 0xC0C0C0, kCrosshairOnSilver = 0xBF3FBF;
    struct Pixel {
        int x, y;
        uint32_t colour;
    };
    struct Case {
        const char* name;
        std::function<void()> start;
        QPoint pointer;
        std::vector<Pixel> stored;  // after the Esc
    };
    const auto point = [](int k, QPoint p, bool click) {
        return [k, p, click] {
            key(k);
            if (click) clickAt(p - QPoint(100, 0));
            moveTo(p);
            tick();
        };
    };
    const Case cases[] = {
        {"track, a point placed", point(Qt::Key_V, {304, 200}, true), {304, 200}, {}},
        {"right turnout", point(Qt::Key_R, {304, 120}, false), {304, 120}, {}},
        {"signal", point(Qt::Key_S, {360, 240}, false), {360, 240}, {}},
        {"delete element", [] {
             frmSchema->mnuBouwstVerwijderen->trigger();
             moveTo({296, 264});
             tick();
         }, {296, 264}, {}},
        {"track, after a stored track", [] {
             key(Qt::Key_V);
             clickAt({40, 40});
             doubleClickAt({104, 40});
             moveTo({208, 88});
             tick();
         }, {208, 88}, {{72, 40, 0xFFFFFF}, {73, 41, 0x808080}, {40, 40, 0x000000}, {72, 42, kSilver}}},
    };
    redrawSchema(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.start();
        ASSERT_EQ(gEditOpRunning, 1);
        const QImage before = shown();
        EXPECT_EQ(before.pixel(13, c.pointer.y()) & 0xFFFFFF, kCrosshairOnSilver);
        EXPECT_EQ(before.pixel(c.pointer.x(), 13) & 0xFFFFFF, kCrosshairOnSilver);
        key(Qt::Key_Escape);
        ASSERT_EQ(gEditOpRunning, 0);
        const QImage after = shown();
        EXPECT_EQ(after.pixel(13, c.pointer.y()) & 0xFFFFFF, kSilver);
        EXPECT_EQ(after.pixel(c.pointer.x(), 13) & 0xFFFFFF, kSilver);
        for (const Pixel& p : c.stored) EXPECT_EQ(after.pixel(p.x, p.y) & 0xFFFFFF, p.colour) << p.x << "," << p.y;
    }
    // The crossing stored by a click stays white along its straight leg, from leg 0 to leg 1.
    key(Qt::Key_X);
    clickAt({400, 200});
    tick();
    key(Qt::Key_Escape);
    ASSERT_EQ(gTurnoutCount, 1);
    const TurnoutRec& crossing = *gTurnouts[0];
    ASSERT_EQ(crossing.legs[0].y, crossing.legs[1].y);
    const QImage after = shown();
    for (int x = crossing.legs[0].x + 1; x < crossing.legs[1].x; ++x)
        EXPECT_EQ(after.pixel(x, crossing.legs[0].y) & 0xFFFFFF, 0xFFFFFFu) << x;
}

// The arrow of the direction question: two red strokes, 3 pixels wide, 30 long, at 30 degrees either
// side of the block's last section, ending at its last point (260, 200); at x 250 they pass y 194 and
// 206. Once the question is cancelled the silver background is back there.
TEST_F(EntryLeftovers, TheArrowStandsRedAtTheBlocksEndUntilTheQuestionIsCancelled) {
    smalllayout::addBlock({{100, 200}, {180, 200}, {260, 200}}, 1);
    gDirtyFlags |= 1;
    redrawSchema(1);
    frmSchema->mnuVerbindingen->trigger();
    ASSERT_TRUE(frmEerstePunt->isVisible());
    for (const int y : {194, 206}) EXPECT_EQ(shown().pixel(250, y) & 0xFFFFFF, 0xFF0000u) << y;
    frmEerstePunt->btnAnnuleren->click();
    for (const int y : {194, 206}) EXPECT_EQ(shown().pixel(250, y) & 0xFFFFFF, 0xC0C0C0u) << y;
}

// A refused element or point: its message is read and closed with OK, which lays the element out again
// at the pointer, and then one Esc ends the entry with nothing of it left on the diagram.
TEST_F(EntryLeftovers, OneEscAfterARefusalsMessageLeavesTheEntry) {
    // A track whose ends only a straight continuation may join.
    smalllayout::addTrack({{300, 150}, {400, 150}});
    redrawSchema(1);
    constexpr const char* kTooSharp = "De hoek tussen beide bouwstenen is te klein !";
    const struct {
        const char* name;
        int tool;
        std::function<void()> refused;  // the input that is refused
        const char* message;
    } entries[] = {
        {"block of one section", Qt::Key_B,
         [] {
             clickAt({200, 300});
             doubleClickAt({300, 300});
         },
         "Blokken moeten bestaan uit minstens 2 secties (lijnstukken) !"},
        {"track joining at a right angle", Qt::Key_V,
         [] {
             clickAt({400, 250});
             clickAt({400, 150});
         },
         kTooSharp},
        {"signal beside no block end", Qt::Key_S, [] { clickAt({360, 240}); },
         "Het sein is te ver verwijderd van een eindsectie of de richting van het sein komt niet overeen met "
         "deze van de eindsectie !"},
        {"turnout against the track's end", Qt::Key_L, [] { clickAt({300, 150}); }, kTooSharp},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        const int elements = gTrackCount + gBlockCount + gSignalCount + gTurnoutCount;
        key(e.tool);
        e.refused();
        ASSERT_EQ(gEditMode, kEditRefused);
        closeMessage(e.message);
        key(Qt::Key_Escape);
        expectLeftWithoutRemains(e.name);
        EXPECT_EQ(gTrackCount + gBlockCount + gSignalCount + gTurnoutCount, elements);
    }
}

// The red 'heen' arrow of the direction question goes when the question ends, answered or not.
TEST_F(EntryLeftovers, TheDirectionArrowGoesWithItsQuestion) {
    smalllayout::addBlock({{100, 200}, {180, 200}, {260, 200}}, 1);
    gDirtyFlags |= 1;
    redrawSchema(1);
    const struct {
        const char* name;
        std::function<void()> end;
    } endings[] = {
        {"Esc", [] { QTest::keyClick(frmEerstePunt, Qt::Key_Escape); }},
        {"Annuleren", [] { frmEerstePunt->btnAnnuleren->click(); }},
        {"Ja", [] { frmEerstePunt->btnJa->click(); }},
    };
    for (const auto& e : endings) {
        SCOPED_TRACE(e.name);
        const QImage before = shown();
        frmSchema->mnuVerbindingen->trigger();
        ASSERT_TRUE(frmEerstePunt->isVisible());
        ASSERT_FALSE(shown() == before);  // the arrow stands on the diagram
        e.end();
        ASSERT_FALSE(frmEerstePunt->isVisible());
        expectLeftWithoutRemains(e.name);
    }
}

}  // namespace
