// The open locomotive panel in driving use shows its locomotive as it is, whichever path changed it:
// the control post's keys and buttons on the main window, the menu, a client's request the server
// applies, and the train running into the next block. After every action the open panel shows what the
// same panel opened afresh shows, and the values the operations give.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QStringList>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "link/buffers/link_buffers.h"
#include "network/model/net_queue.h"
#include "network/model/net_state.h"
#include "network/sync/server_requests.h"
#include "operation/control/control_post.h"
#include "operation/dialogs/untLok.h"
#include "operation/model/train_model.h"
#include "operation/session_trains.h"
#include "platform/clock.h"
#include "shell/dialogs/untBoodschap.h"
#include "shell/model/app_state.h"
#include "shell/shell_test_support.h"
#include "shell/window/untSchema.h"
#include "shell/window/widget_colours.h"

namespace {

QString colours(const QWidget* w) {
    return QString(" fg %1 bg %2").arg(textColour(w), 6, 16, QChar('0')).arg(backColour(w), 6, 16, QChar('0'));
}

// Every named control of the panel: where it is, whether it shows, and its text, check, value and
// colours; one line each.
std::string panelShows() {
    std::string out;
    for (QWidget* w : frmLok->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith("qt_") || name == "highlightFrame") continue;
        QString line = QString("%1 %2,%3 %4x%5%6%7:").arg(name).arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height())
                           .arg(w->isVisibleTo(frmLok) ? "" : " hidden").arg(w->isEnabled() ? "" : " disabled");
        if (auto* l = qobject_cast<QLabel*>(w)) {
            line += " '" + l->text() + "'" + (l->frameShadow() == QFrame::Sunken ? " sunken" : "") + colours(l);
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            line += " '" + b->text() + "'" + (b->isChecked() ? " checked" : "") + colours(b);
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            line += QString(" %1 '%2' of %3").arg(c->currentIndex()).arg(c->currentText()).arg(c->count());
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            line += " '" + e->text() + "'";
        } else if (auto* s = qobject_cast<QSlider*>(w)) {
            line += QString(" %1 of %2..%3 every %4").arg(s->value()).arg(s->minimum()).arg(s->maximum()).arg(s->tickInterval());
        }
        out += line.toStdString() + "\n";
    }
    return out;
}

// The lines of `open` that the panel opened afresh (`fresh`) does not show alike: empty when they agree.
std::string differences(const std::string& open, const std::string& fresh) {
    const QStringList a = QString::fromStdString(open).split('\n'), b = QString::fromStdString(fresh).split('\n');
    std::string out;
    for (int i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QString x = i < a.size() ? a[i] : QString(), y = i < b.size() ? b[i] : QString();
        if (x != y) out += "open:  " + x.toStdString() + "\nafresh: " + y.toStdString() + "\n";
    }
    return out;
}

// The text of a control, for readable comparisons.
std::string text(const QAbstractButton* b) { return b->text().toStdString(); }

class LokDialogRefresh : public ::testing::Test {
protected:
    void SetUp() override {
        program.start();
        frmSchema->Timer1->stop();
        // Locomotive 3 (DCC) on block 1 of the line, in "Manueel", stopped, heading 'H', forwards.
        buildLineLayoutWithLocoThree();
        activateMain();
        QTest::keyClick(frmSchema, Qt::Key_F11);
        ASSERT_EQ(gRunWithoutTrack, 1);
        frmBoodschap->close();
        for (int i = 0; i < 12; ++i) tick();  // the tick period is learned, and with it the speed factor
        ASSERT_EQ(gLocsOnTrackCount, 1);
        three = gLocsOnTrack[0];
        ASSERT_EQ(three->number, 3);
        ASSERT_EQ(three->mode, kModeManual);
        ASSERT_EQ(three->direction, 'v');
        gActiveRow = 0;
        openPanel();
    }
    void TearDown() override {
        gNetLinkState = 0;
        gNetOutFill = 0;
        gRequestingClient = 0;
    }
    static void activateMain() {
        QApplication::setActiveWindow(frmSchema);
        ASSERT_TRUE(processUntil([] { return QApplication::activeWindow() == frmSchema; }));
    }
    // F3 on the main window: the panel drives the locomotive of the selected row.
    static void openPanel() {
        activateMain();
        QTest::keyClick(frmSchema, Qt::Key_F3);
        ASSERT_TRUE(frmLok->isVisible());
        ASSERT_EQ(frmLok->Tag, 8);
    }
    void tick() {
        clock.advance(30);
        frmSchema->Timer1Timer();
    }
    static void mainKey(Qt::Key k, Qt::KeyboardModifiers m = {}) {
        activateMain();
        QTest::keyClick(frmSchema, k, m);
    }
    // The client's request as the server receives it: kind 2, code, number 3, slot 0, value.
    static void clientRequest(int code, int value) {
        const uint8_t r[8] = {2, static_cast<uint8_t>(code), 3, 0, 0, 0, static_cast<uint8_t>(value & 0xFF),
                              static_cast<uint8_t>((value >> 8) & 0xFF)};
        std::memcpy(gNetInBuffer, r, sizeof r);
        gNetLinkState = 30;
        gRequestingClient = 1;
        ASSERT_EQ(netHandleRequest(sizeof r), 1);
        gRequestingClient = 0;
    }

    vestrel::ManualClock clock{100000};
    RunningProgram program;
    LocoRec* three = nullptr;
};

TEST_F(LokDialogRefresh, AfterEveryActionTheOpenPanelShowsWhatItShowsOpenedAfresh) {
    const vestrel::TColor ascColour = vestrel::rgb(255, 176, 128);
    struct Step {
        const char* action;
        std::function<void()> act;
        std::function<void()> expect;  // from what the operation does
    };
    const std::vector<Step> steps = {
        {"l on the main window", [] { mainKey(Qt::Key_L); },
         [] { EXPECT_EQ(text(frmLok->btnLok0), "Aan"); EXPECT_EQ(textColour(frmLok->btnLok0), vestrel::clGreen); }},
        {"m on the main window", [] { mainKey(Qt::Key_M); }, [] { EXPECT_EQ(text(frmLok->btnMode0), "Auto"); }},
        {"m again: no route, back to shunting", [] { mainKey(Qt::Key_M); },
         [] { EXPECT_EQ(text(frmLok->btnMode0), "Rangeer"); }},
        {"r on the main window", [] { mainKey(Qt::Key_R); },
         [] { EXPECT_EQ(text(frmLok->btnRich0), "achterwaarts"); EXPECT_EQ(textColour(frmLok->btnRich0), vestrel::clRed); }},
        {"the row's direction button", [] { frmSchema->btnRich[0]->click(); },
         [] { EXPECT_EQ(text(frmLok->btnRich0), "voorwaarts"); }},
        {"the row's locomotive button", [] { frmSchema->btnLok[0]->click(); },
         [] { EXPECT_EQ(text(frmLok->btnLok0), "Uit"); }},
        {"the row's locomotive button again", [] { frmSchema->btnLok[0]->click(); },
         [] { EXPECT_EQ(text(frmLok->btnLok0), "Aan"); }},
        {"Ctrl+A (force) on the main window", [] { mainKey(Qt::Key_A, Qt::ControlModifier); },
         [] {
             EXPECT_EQ(frmLok->pnlForceRijden->frameShadow(), QFrame::Sunken);
             EXPECT_EQ(backColour(frmLok->pnlForceRijden), vestrel::clRed);
         }},
        {"up on the main window", [] { mainKey(Qt::Key_Up); },
         [this] {
             ASSERT_EQ(three->targetStep, 1);
             EXPECT_EQ(frmLok->tbarSnelheid->value(), three->run.speedSteps - 1);
         }},
        {"down on the main window", [] { mainKey(Qt::Key_Down); },
         [this] { EXPECT_EQ(frmLok->tbarSnelheid->value(), three->run.speedSteps); }},
        {"a client's ASC (33)", [] { clientRequest(33, 0); },
         [ascColour] {
             EXPECT_EQ(frmLok->pnlSnelhcorrauto->frameShadow(), QFrame::Sunken);
             EXPECT_EQ(backColour(frmLok->pnlSnelhcorrauto), ascColour);
         }},
        {"a client's force (34)", [] { clientRequest(34, 0); },
         [] { EXPECT_EQ(frmLok->pnlForceRijden->frameShadow(), QFrame::Raised); }},
        {"a client's running switch (29)", [] { clientRequest(29, 0); },
         [] { EXPECT_EQ(text(frmLok->btnLok0), "Uit"); }},
        {"a client's reversal (31)", [] { clientRequest(31, 0); },
         [] { EXPECT_EQ(text(frmLok->btnRich0), "achterwaarts"); }},
        {"a client's running switch again (29)", [] { clientRequest(29, 0); },
         [] { EXPECT_EQ(text(frmLok->btnLok0), "Aan"); }},
        {"a client's speed step 3 (26)", [] { clientRequest(26, 256 * 3 + 1); },
         [this] { EXPECT_EQ(frmLok->tbarSnelheid->value(), three->run.speedSteps - 3); }},
        {"a client's mode (30)", [] { clientRequest(30, 0); },
         [this] { EXPECT_EQ(text(frmLok->btnMode0), three->mode == kModeManual ? "Manueel" : "Rangeer"); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.action);
        s.act();
        if (frmBoodschap->isVisible()) frmBoodschap->close();
        ASSERT_TRUE(frmLok->isVisible());
        s.expect();
        const std::string shown = panelShows();
        frmLok->close();
        openPanel();
        EXPECT_EQ(differences(shown, panelShows()), "");
    }
}

// What one control of the panel shows: a hidden one "(hidden)", a bar its position and its maximum,
// everything else its text.
std::string fieldShows(const char* name) {
    const QWidget* w = frmLok->findChild<QWidget*>(name);
    if (!w) return "(none)";
    if (!w->isVisibleTo(frmLok)) return "(hidden)";
    if (auto* s = qobject_cast<const QSlider*>(w)) return std::to_string(s->value()) + " of " + std::to_string(s->maximum());
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text().toStdString();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text().toStdString();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText().toStdString();
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text().toStdString();
    return "(other)";
}

// The panel driving locomotive 3 (DCC, 28 steps, acceleration 7, heading 'H', last contact role 6)
// shows the fields as the panel defines them, open after an action and opened afresh alike: the speed
// bar inverted (28 less the target step), the acceleration bar 10 less the setting, the start pause
// modulo 8, the kilometres with no and with two decimals (the panel leaves out the leading blanks of
// their ten-wide fields).
TEST_F(LokDialogRefresh, OpenAndOpenedAfreshThePanelShowsTheFieldsAsTheyAreDefined) {
    three->run.kmTotal = 1234.75f;
    three->run.kmDay = 3.25f;
    frmLok->close();
    openPanel();
    using Fields = std::vector<std::pair<const char*, std::string>>;
    const struct {
        const char* action;
        std::function<void()> act;
        Fields fields;
    } steps[] = {
        {"opened", [] {},
         {{"btnOK", "(hidden)"}, {"btnAnnuleren", "Afsluiten"}, {"cboLocNummer", "3"}, {"edtBlokNr", "1"},
          {"cboRichting", "Heen"}, {"cboSecSoort", "eindsec heen/beginsec terug"}, {"tbarVersnelling", "3 of 9"},
          {"tbarSnelheid", "28 of 28"}, {"btnLok0", "Uit"}, {"btnMode0", "Manueel"}, {"btnRich0", "voorwaarts"},
          {"lblKmTellerTot", "1235"}, {"lblKmTellerDag", "3.25"}, {"edtStartpauzetijd", "0"},
          {"lblPauzetel", "0"}}},
        {"r on the main window (standing): the direction turns, the heading stays", [] { mainKey(Qt::Key_R); },
         {{"btnRich0", "achterwaarts"}, {"cboRichting", "Heen"}}},
        {"l, m twice (no route: shunting), Ctrl+A (force) and up on the main window",
         [this] {
             mainKey(Qt::Key_L);
             mainKey(Qt::Key_M);
             mainKey(Qt::Key_M);
             mainKey(Qt::Key_A, Qt::ControlModifier);
             mainKey(Qt::Key_Up);
             ASSERT_EQ(three->targetStep, 1);
         },
         {{"btnLok0", "Aan"}, {"btnMode0", "Rangeer"}, {"tbarSnelheid", "27 of 28"}}},
        {"a client's speed step 3", [] { clientRequest(26, 256 * 3 + 1); }, {{"tbarSnelheid", "25 of 28"}}},
        {"start pause 9 typed", [] {
             frmLok->edtStartpauzetijd->setText("9");
             frmLok->edtStartpauzetijdChange();
         }, {}},
        {"the acceleration bar at 0", [] {
             frmLok->tbarVersnelling->setValue(0);
             frmLok->tbarVersnellingChange();
         }, {{"tbarVersnelling", "0 of 9"}}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.action);
        s.act();
        if (frmBoodschap->isVisible()) frmBoodschap->close();
        ASSERT_TRUE(frmLok->isVisible());
        for (const auto& [name, expected] : s.fields) EXPECT_EQ(fieldShows(name), expected) << name << " open";
        frmLok->close();
        openPanel();
        EXPECT_EQ(frmLok->windowTitle().toStdString(), "Locomotief sturen");
        for (const auto& [name, expected] : s.fields) EXPECT_EQ(fieldShows(name), expected) << name << " afresh";
    }
    // The typed 9 is kept as 1 in the three bits of the start pause.
    EXPECT_EQ(fieldShows("edtStartpauzetijd"), "1");
    EXPECT_EQ(three->run.runFlagsA & 0xE0, 1 << 5);
    EXPECT_EQ(three->acceleration, 10);
    EXPECT_EQ(frmLok->tbarSnelheid->tickInterval(), 2);  // below 32 steps
}

// Forced shunting takes the train over the track and the turnout into block 2: the open panel's block
// field follows its head.
TEST_F(LokDialogRefresh, TheBlockFieldFollowsTheTrainIntoTheNextBlock) {
    ASSERT_EQ(frmLok->edtBlokNr->text().toStdString(), "1");
    three->mode = kModeShunting;
    three->running = 1;
    three->flags |= kLocoForce;
    three->targetStep = 20;
    queueLocoSpeed(three, 0);
    for (int i = 0; i < 5000 && three->run.head.block != blockNumbered(2); ++i) tick();
    ASSERT_EQ(three->run.head.block, blockNumbered(2));
    EXPECT_EQ(frmLok->edtBlokNr->text().toStdString(), "2");
    const std::string shown = panelShows();
    frmLok->close();
    openPanel();
    EXPECT_EQ(differences(shown, panelShows()), "");
}

}  // namespace
