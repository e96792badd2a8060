// Two copies of the program on 127.0.0.1: a second copy of this test program as the server, running the
// shipped sample with locomotive 3 given its route "Rondrit", and this program's own window as its client.
// The route window (F4) is opened, its first line's wait edited with the mouse and the keys, and the window
// closed, again and again, on either copy: after every edit both copies hold the same lines, and what the
// client saves ("Trajecten opslaan") is what the server writes into its route file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "network/socket/net_mode.h"
#include "network/two_copies.h"
#include "operation/dialogs/untTraject.h"
#include "operation/files/route_file_io.h"
#include "operation/model/route_codec.h"
#include "operation/model/route_editor_state.h"
#include "operation/model/route_file.h"
#include "operation/model/train_model.h"
#include "platform/paths.h"
#include "shell/window/untSchema.h"

namespace {

// ------------------------------------------------------------------ the route window, on either copy

// F4 on the main window, with locomotive 3's row active: its route window.
bool openRouteWindow() {
    if (!activateMain()) return false;
    QTest::keyClick(frmSchema, Qt::Key_F4);
    return processUntil([] { return frmTraject->isVisible(); }) && gCurRoute != nullptr;
}

// The wait cell of the route's line `line` (1-based) double-clicked, the number typed over it and, with
// `enter`, Enter, as the user does.
bool editWait(int line, int wait, bool enter = true) {
    QTableWidget* grid = frmTraject->strgrdTraject;
    QTableWidgetItem* item = grid->item(line - 1, 2);
    if (!item) return false;
    const QPoint at = grid->visualItemRect(item).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(line - 1, 2)));
    if (!editor) return false;
    QTest::keyClicks(editor, QString::number(wait));
    if (enter) QTest::keyClick(editor, Qt::Key_Return);
    return true;
}

// The focus leaves the grid's open cell editor, if any, as when the user clicks elsewhere or closes the
// window (the offscreen window has no focus of its own to move).
void leaveCellEditor() {
    QTableWidget* grid = frmTraject->strgrdTraject;
    if (QWidget* editor = grid->indexWidget(grid->currentIndex())) {
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(editor, &out);
    }
}

// The wait cell of line `line` clicked (0: none, the cell being edited left as it is), then with the arrow
// keys, as the user does, in the route box ('r') "*** geen ***" and the route again, or in the locomotive
// box ('l') the other locomotive (without route) and locomotive 3 again: the grid is filled anew with its
// current cell where it was.
bool chooseRouteAgain(int line, char via) {
    QTableWidget* grid = frmTraject->strgrdTraject;
    QTableWidgetItem* item = grid->item(line - 1, 2);
    QComboBox* box = via == 'l' ? frmTraject->cboLocNummer : frmTraject->cboTrajectNaam;
    const int at = via == 'l' ? 0 : 1, away = 1 - at;
    if ((line != 0 && !item) || !box->isEnabled() || box->currentIndex() != at) return false;
    if (line != 0) QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(item).center());
    // The focus leaves the cell's editor for the box, as a click on the box takes it.
    leaveCellEditor();
    box->setFocus();
    QTest::keyClick(box, away < at ? Qt::Key_Up : Qt::Key_Down);
    if (box->currentIndex() != away || gCurRoute) return false;
    QTest::keyClick(box, away < at ? Qt::Key_Down : Qt::Key_Up);
    return box->currentIndex() == at && gCurRoute == gRoutes[0];
}

// Closes the window by Esc ('e'), by its button "Afsluiten" ('a') or from outside ('x': its own close
// button, or the program closing it under the user with a cell still being edited).
bool closeRouteWindow(char how) {
    if (how == 'e') {
        QTest::keyClick(frmTraject, Qt::Key_Escape);
    } else if (how == 'x') {
        frmTraject->close();
    } else {
        QTest::mouseClick(frmTraject->btnAnnuleren, Qt::LeftButton);
    }
    return processUntil([] { return !frmTraject->isVisible(); });
}

// The waits of every route line, in table order.
std::string lineWaits() {
    std::string s;
    for (const RouteLineRec* l : gRouteLines) s += (s.empty() ? "" : " ") + std::to_string(l->wait);
    return s;
}

// The waits of every line of the route file as it lies on disk.
std::string fileWaits() {
    std::vector<uint8_t> bytes;
    RouteFileContent content;
    if (!vestrel::readWholeFile(vestrel::resolvePath(routeFileName()), bytes) ||
        readRouteFileImage(bytes, content) != RouteFileRead::Ok)
        return "no route file";
    std::string s;
    for (const RouteFileLine& l : content.lines) s += (s.empty() ? "" : " ") + std::to_string(l.line.wait);
    return s;
}

// One action on this copy: "open", "edit <line> <wait>", "type <line> <wait>" (the same without Enter),
// "again <line> <r|l>" (chooseRouteAgain), "close e" or "close a"; "ok" or what failed.
std::string act(const std::string& line) {
    std::istringstream in(line);
    std::string what;
    in >> what;
    if (what == "open") return openRouteWindow() ? "ok" : "the route window did not open";
    if (what == "edit" || what == "type") {
        int line = 0, wait = 0;
        in >> line >> wait;
        return editWait(line, wait, what == "edit") ? "ok" : "no cell editor";
    }
    if (what == "again") {
        int line = 0;
        char via = 'r';
        in >> line >> via;
        return chooseRouteAgain(line, via) ? "ok" : "the route was not chosen again";
    }
    if (what == "close") {
        char how = 'e';
        in >> how;
        return closeRouteWindow(how) ? "ok" : "the route window stays open";
    }
    return "no action " + line;
}

// ------------------------------------------------------------------ the server copy

// The sample in a session without track control whose server socket listens, locomotive 3 (row 1) given
// the route. Its lines: "do <action>", "waits" (lineWaits), "file" (fileWaits), "tick", "quit".
int serveRouteWindow() {
    RunningProgram program;
    vestrel::ManualClock clock{100000};
    if (!startSampleServerSession(program)) return 4;
    if (!sampleSteamWithItsRoute()) return 6;
    setNetworkMode(30);
    if (!frmSchema->ServerSocket1->isListening()) return 5;
    return serveTestLines(clock, [] { return std::string(); }, [](const std::string& line) {
        if (line.rfind("do ", 0) == 0) {
            sayToTest(act(line.substr(3)));
        } else if (line == "waits") {
            sayToTest(lineWaits());
        } else if (line == "file") {
            sayToTest(fileWaits());
        }
    });
}

const bool kServerRole = testsupport::registerPeerRole("route-window-server", &serveRouteWindow);

// ------------------------------------------------------------------ the client copy, in the test

// One step of a sequence: on the server ('S') or the client ('C') the route window opened, the wait of
// a line edited and the window closed by Esc ('e') or "Afsluiten" ('a'); before the edit, with `again`
// not 0, line `again` clicked and the route chosen anew (chooseRouteAgain); with `again` -1 (-2), the
// edit is typed without Enter and left by choosing the route anew in the route (locomotive) box; with -3
// it is typed without Enter and the window closed with the cell still being edited.
struct Step {
    char copy;
    int line;
    int wait;
    char close;
    int again = 0;
};

// A sequence of seed `seed`: copies, lines (1 or 2), waits (0..3600) and ways to close drawn at random.
std::vector<Step> stepsOfSeed(unsigned seed) {
    std::mt19937 random(seed);
    std::vector<Step> steps;
    for (int k = 0; k < 8; ++k) {
        Step s;
        s.copy = random() % 2 ? 'S' : 'C';
        s.line = 1 + static_cast<int>(random() % 2);
        s.wait = static_cast<int>(random() % 3601);
        s.close = random() % 2 ? 'e' : 'a';
        steps.push_back(s);
    }
    return steps;
}

class ClientRouteWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kServerRole);
        copies.start("route-window-server");
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(gLocsOnTrackCount, 2);
        ASSERT_EQ(findLocoByNumber(3)->route, gRoutes[0]);
        ASSERT_GE(gRoutes[0]->endLine - gRoutes[0]->firstLine, 2);
    }
    void TearDown() override {
        if (frmTraject->isVisible()) frmTraject->close();
        copies.stop();
    }
    // The action on the server ('S') or on this client ('C').
    void run(char copy, const std::string& action) {
        if (copy == 'S')
            ASSERT_EQ(copies.ask("do " + action), "ok") << action;
        else
            ASSERT_EQ(act(action), "ok") << action;
    }
    // Ticks both (a generous number of rounds) until both hold the same lines; the client's.
    void settle() {
        std::string server;
        for (int round = 0; round < 40; ++round) {
            copies.tick();
            server = copies.ask("waits");
            if (round >= 3 && server == lineWaits()) break;
        }
        EXPECT_EQ(lineWaits(), server) << "the client's lines against the server's";
    }
    // Each step, and after it both copies hold the wait it typed; then "Trajecten opslaan" on the client,
    // and the server's route file holds what both copies hold.
    void play(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            SCOPED_TRACE(std::string(1, s.copy) + ": line " + std::to_string(s.line) + " wait " +
                         std::to_string(s.wait) + " closed by " + s.close);
            ASSERT_NO_FATAL_FAILURE(run(s.copy, "open"));
            const std::string cell = std::to_string(s.line) + " " + std::to_string(s.wait);
            if (s.again > 0) {
                ASSERT_NO_FATAL_FAILURE(run(s.copy, "again " + std::to_string(s.again) + " r"));
            }
            ASSERT_NO_FATAL_FAILURE(run(s.copy, (s.again < 0 ? "type " : "edit ") + cell));
            if (s.again == -1 || s.again == -2) {
                ASSERT_NO_FATAL_FAILURE(run(s.copy, std::string("again 0 ") + (s.again == -1 ? "r" : "l")));
            }
            ASSERT_NO_FATAL_FAILURE(run(s.copy, std::string("close ") + s.close));
            settle();
            EXPECT_EQ(gRouteLines[gRoutes[0]->firstLine + s.line - 1]->wait, s.wait);
            if (HasFailure()) return;
        }
        ASSERT_TRUE(openRouteWindow());
        QTest::mouseClick(frmTraject->btnOpslaan, Qt::LeftButton);
        std::string file;
        for (int round = 0; round < 40 && file != lineWaits(); ++round) {
            copies.tick();
            file = copies.ask("file");
        }
        EXPECT_EQ(file, lineWaits()) << "the server's route file";
        ASSERT_TRUE(closeRouteWindow('a'));
    }

    TwoCopies copies;
};

// Sequences of edits in the route window on either copy, with the window closed and opened again
// between them: after every edit both copies hold it, and the server saves what both hold. The first
// rows edit line 1 again and again on one copy (the grid's current cell stays on that line as the
// window opens again); the seeds mix copies and lines. VESTREL_LONG_SEEDS=n plays n seeds more.
TEST_F(ClientRouteWindow, EveryEditReachesTheOtherCopyAndTheSavedRouteFile) {
    std::vector<std::pair<std::string, std::vector<Step>>> sequences;
    for (char copy : {'S', 'C'})
        sequences.push_back({std::string("line 1 again and again on ") + copy,
                             {{copy, 1, 11, 'e'}, {copy, 1, 22, 'a'}, {copy, 1, 33, 'e'}, {copy, 1, 44, 'a'}}});
    // Line 2 clicked, the route chosen anew (the grid keeps its current cell), then line 1 edited; line 2
    // typed and left for the route box, then for the locomotive box; line 1 typed and the window closed
    // from outside with the cell still being edited.
    for (char copy : {'S', 'C'})
        sequences.push_back({std::string("the route chosen anew on ") + copy,
                             {{copy, 1, 55, 'e', 2}, {copy, 1, 66, 'a', 2}, {copy, 2, 1234, 'e', -1}, {copy, 2, 2345, 'a', -2}, {copy, 1, 88, 'e', -1},
                              {copy, 1, 3456, 'x', -3}}});
    unsigned seeds = 2;
    if (const char* more = std::getenv("VESTREL_LONG_SEEDS")) seeds += static_cast<unsigned>(std::atoi(more));
    for (unsigned seed = 1; seed <= seeds; ++seed) sequences.push_back({"seed " + std::to_string(seed), stepsOfSeed(seed)});
    for (const auto& [name, steps] : sequences) {
        SCOPED_TRACE(name);
        play(steps);
        if (HasFailure()) return;
    }
}

}  // namespace
