// The README's round trip on the shipped sample, with the keys it names, as the user sees it: the message
// of a session without track control, the route chosen with F4, the train starting on L in "Traject",
// and the end of the session with F10 and the question about the locomotive file.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <string>
#include <vector>

#include "layout/model/layout_model.h"
#include "operation/dialogs/untTraject.h"
#include "operation/model/train_model.h"
#include "platform/clock.h"
#include "shell/config/messages.h"
#include "shell/dialogs/untBestandOpslaan.h"
#include "shell/dialogs/untBoodschap.h"
#include "shell/model/app_state.h"
#include "shell/shell_test_support.h"
#include "shell/window/untSchema.h"
#include "test_support.h"

namespace {

using testsupport::readBytes;

// The key goes where the keyboard has it: the main window, once it is the active window again.
void key(Qt::Key k) {
    QApplication::setActiveWindow(frmSchema);
    processUntil([] { return QApplication::activeWindow() == frmSchema; });
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : frmSchema, k);
}

class ReadmeRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"voorbeeld.vtl", "vestrel.cfg", "voorbeeld.loc", "voorbeeld.trj"})
            testsupport::writeBytes(program.dir.file(name), readBytes(testsupport::shippedDataPath(name)));
        program.start();
        frmSchema->Timer1->stop();
        // The control-post menu (F10, F11) comes once the cycle time is learnt.
        for (int i = 0; i < 200 && !frmSchema->mnuStuurpost->menuAction()->isEnabled(); ++i) tick();
        ASSERT_TRUE(frmSchema->mnuStuurpost->menuAction()->isEnabled());
    }
    void tick() {
        clock.advance(30);
        frmSchema->Timer1Timer();
    }
    // F11 and the message's "OK" (the README's steps 1 and 2); locomotive 3, in the first row.
    LocoRec* startSession() {
        key(Qt::Key_F11);
        EXPECT_TRUE(frmBoodschap->isVisible());
        frmBoodschap->btnOK->click();
        return gLocsOnTrack[0];
    }
    // F4, "Rondrit" chosen in the route window, "Afsluiten" (step 3).
    void chooseRondrit(const LocoRec* steam) {
        key(Qt::Key_F4);
        ASSERT_TRUE(frmTraject->isVisible());
        const int rondrit = frmTraject->cboTrajectNaam->findText("Rondrit");
        ASSERT_GE(rondrit, 0);
        frmTraject->cboTrajectNaam->setCurrentIndex(rondrit);
        frmTraject->cboTrajectNaamClick();
        EXPECT_EQ(frmTraject->btnAnnuleren->text(), "Afsluiten");
        frmTraject->btnAnnuleren->click();
        ASSERT_NE(steam->route, nullptr);
    }
    // M until the row's mode button shows the mode (step 4).
    void pressMUntil(const LocoRec* steam, uint8_t mode) {
        for (int press = 0; press < 4 && steam->mode != mode; ++press) key(Qt::Key_M);
        ASSERT_EQ(steam->mode, mode);
    }
    vestrel::ManualClock clock{100000};
    RunningProgram program;
};

TEST_F(ReadmeRoundTrip, LocomotiveThreeRunsTheRouteFromLAndF10EndsTheSessionWithTheQuestion) {
    showDialogMessage("", 3);
    LocoRec* steam = startSession();
    ASSERT_TRUE(gRunWithoutTrack);
    EXPECT_EQ(lastDialogMessage().rfind("De stuurpost is gestart zonder spoorbaansturing.", 0), 0u) << lastDialogMessage();
    EXPECT_FALSE(frmSchema->mnuZonderSturing->isVisible());  // no F11 in a session
    EXPECT_EQ(frmSchema->mnuMetSturing->text(), "Stoppen sessie");

    ASSERT_TRUE(steam);
    ASSERT_EQ(steam->number, 3);
    ASSERT_NO_FATAL_FAILURE(chooseRondrit(steam));
    ASSERT_NO_FATAL_FAILURE(pressMUntil(steam, kModeRoute));
    EXPECT_EQ(frmSchema->btnMode[0]->text(), "T");
    ASSERT_FALSE(steam->running);

    // L alone starts it: the route gives the speed, no arrow key is pressed.
    key(Qt::Key_L);
    EXPECT_TRUE(steam->running);
    EXPECT_GT(steam->targetStep, 0);
    EXPECT_NE(frmSchema->lblSnelheid[0]->text(), "0");
    std::vector<int> blocks{steam->run.head.block->number};
    for (int i = 0; i < 20000 && blocks.size() < 5; ++i) {
        tick();
        const BlockRec* b = steam->run.head.block;
        if (b && b->number != blocks.back()) blocks.push_back(b->number);
    }
    EXPECT_EQ(blocks, (std::vector<int>{1, 6, 2, 5, 1}));

    // While it runs, F10 does nothing; switched off with L it stops, and F10 asks about the locomotives.
    for (int i = 0; i < 20000 && steam->currentStep == 0; ++i) tick();
    ASSERT_GT(steam->currentStep, 0);
    key(Qt::Key_F10);
    EXPECT_TRUE(gRunWithoutTrack);
    EXPECT_FALSE(frmBestandOpslaan->isVisible());
    key(Qt::Key_L);
    for (int i = 0; i < 2000 && steam->currentStep != 0; ++i) tick();
    ASSERT_EQ(steam->currentStep, 0);
    const int stoodAt = steam->run.head.block->number;
    key(Qt::Key_F10);
    ASSERT_TRUE(frmBestandOpslaan->isVisible());
    EXPECT_EQ(frmBestandOpslaan->lblTekst->text(), "Wilt u de locs opslaan in bestand voorbeeld.loc?");
    clickButton(frmBestandOpslaan, "btnJa");
    EXPECT_FALSE(sessionRunning());

    // The next session finds locomotive 3 where it stopped, in "Traject".
    showDialogMessage("", 3);
    key(Qt::Key_F11);
    EXPECT_TRUE(frmBoodschap->isVisible());  // at every start
    frmBoodschap->btnOK->click();
    const LocoRec* again = gLocsOnTrack[0];
    ASSERT_TRUE(again && again->number == 3);
    EXPECT_EQ(again->run.head.block->number, stoodAt);
    EXPECT_EQ(again->mode, kModeRoute);
}

// Step 6: the space bar stops locomotive 3 as it runs into a block of the oval, and L starts it again.
// Wherever it stopped on its way it goes on at the speed it had there, in "Traject" along its route
// and in "Auto" alike, into the block after.
struct StopCase {
    const char* name;
    uint8_t mode;
    int stopIn;  // the block it runs into when the space bar stops it
    int next;    // the block it runs into after L
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class ReadmeStopAndGoOn : public ReadmeRoundTrip, public ::testing::WithParamInterface<StopCase> {};

TEST_P(ReadmeStopAndGoOn, LAfterTheSpaceBarStartsTheTrainAgainWhereverItStopped) {
    const StopCase& c = GetParam();
    showDialogMessage("", 3);
    LocoRec* steam = startSession();
    ASSERT_TRUE(steam && steam->number == 3);
    ASSERT_NO_FATAL_FAILURE(chooseRondrit(steam));
    ASSERT_NO_FATAL_FAILURE(pressMUntil(steam, c.mode));
    key(Qt::Key_L);
    // "Auto" has no route to give the speed: the up arrow gives it one.
    for (int press = 0; press < 10 && steam->targetStep == 0; ++press) key(Qt::Key_Up);
    const auto headBlock = [steam] { return steam->run.head.block ? steam->run.head.block->number : 0; };
    // Runs until the head runs into the block (from another one: the train sets out in block 1).
    const auto runInto = [&](int block) {
        int was = headBlock();
        for (int i = 0; i < 20000; ++i) {
            tick();
            const int now = headBlock();
            if (now == block && was != block) return true;
            was = now;
        }
        return false;
    };
    ASSERT_TRUE(runInto(c.stopIn)) << "never ran into block " << c.stopIn;
    ASSERT_GT(steam->currentStep, 0);
    const QString speed = frmSchema->lblSnelheid[0]->text();
    ASSERT_NE(speed, "0");

    key(Qt::Key_Space);
    EXPECT_FALSE(steam->running);
    EXPECT_EQ(steam->currentStep, 0);
    EXPECT_EQ(frmSchema->lblSnelheid[0]->text(), "0");
    for (int i = 0; i < 10; ++i) tick();
    ASSERT_EQ(headBlock(), c.stopIn);

    key(Qt::Key_L);
    EXPECT_TRUE(steam->running);
    EXPECT_EQ(frmSchema->lblSnelheid[0]->text(), speed);
    EXPECT_TRUE(runInto(c.next)) << "stays in block " << headBlock();
}

INSTANTIATE_TEST_SUITE_P(
    OnTheOval, ReadmeStopAndGoOn,
    ::testing::Values(StopCase{"RouteInBlock6", kModeRoute, 6, 2}, StopCase{"RouteInBlock2", kModeRoute, 2, 5},
                      StopCase{"RouteInBlock1", kModeRoute, 1, 6}, StopCase{"AutoInBlock6", kModeAuto, 6, 2},
                      StopCase{"AutoInBlock2", kModeAuto, 2, 5}, StopCase{"AutoInBlock1", kModeAuto, 1, 6}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

}  // namespace
