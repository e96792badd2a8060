// One Esc ends an element entry or a pointing mode on the main window, and what the entry drew goes
// with it: the diagram then shows what a full redraw draws, without hover label or crosshair remains.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>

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
