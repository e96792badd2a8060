// Two copies of the program on 127.0.0.1: a second copy of this test program as the server, running the
// shipped sample (the README's round trip) with locomotive 3 on its route "Rondrit" in "Traject", and
// this program's own window as its client. Keys are pressed on the main window of either copy, and
// both step their main cycles in lockstep.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTcpServer>
#include <QTimer>
#include <sstream>
#include <string>

#include "network/socket/net_mode.h"
#include "network/two_copies.h"
#include "operation/model/route_file.h"
#include "operation/model/train_model.h"
#include "shell/model/app_state.h"
#include "shell/window/untSchema.h"
#include "shell/window/widget_colours.h"

namespace {

// What the server's tick answers of locomotive 3: the block its head stands on (0 none), whether it
// is switched on, and its current step.
struct Steam {
    int block = -1;
    int running = -1;
    int step = -1;
};

int headBlock(const LocoRec* l) { return l && l->run.head.block ? l->run.head.block->number : 0; }

// ------------------------------------------------------------------ the server copy

// The sample in a session without track control whose server socket listens; locomotive 3 given the
// route and put in "Traject" with M, as the README's steps 3 and 4 have it. Its lines: "key c" presses
// the control-post key c on its main window (pressControlPostKey), "tick" one main-cycle tick.
int serveSample() {
    RunningProgram program;
    vestrel::ManualClock clock{100000};
    if (!startSampleServerSession(program)) return 4;
    LocoRec* steam = sampleSteamWithItsRoute();
    if (!steam) return 6;
    for (int press = 0; press < 4 && steam->mode != kModeRoute; ++press) pressControlPostKey('m');
    if (steam->mode != kModeRoute) return 7;
    setNetworkMode(30);
    if (!frmSchema->ServerSocket1->isListening() || !activateMain()) return 5;
    const auto steamState = [steam] {
        return " " + std::to_string(headBlock(steam)) + " " + std::to_string(steam->running) + " " +
               std::to_string(steam->currentStep);
    };
    return serveTestLines(clock, steamState, answerKeyLine);
}

const bool kServerRole = testsupport::registerPeerRole("sample-server", &serveSample);

// ------------------------------------------------------------------ the client copy, in the test

class ClientSampleSession : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kServerRole);
        copies.start("sample-server");
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(gLocsOnTrackCount, 2);
    }
    void TearDown() override { copies.stop(); }

    // The key on the server ('S') or on this client ('C').
    void press(char copy, char key) {
        if (copy == 'S') {
            ASSERT_EQ(copies.ask(std::string("key ") + key), "ok");
        } else {
            ASSERT_TRUE(activateMain());
            pressControlPostKey(key);
        }
    }
    // One tick of each copy; the server's locomotive 3.
    Steam tick() {
        std::istringstream in(copies.tick());
        Steam s;
        in >> s.block >> s.running >> s.step;
        return s;
    }
    // Ticks both (a generous number of rounds) until the server's locomotive 3 is as asked; the last.
    Steam tickUntil(const std::function<bool(const Steam&)>& done) {
        Steam s = tick();
        for (int round = 0; round < 5000 && !done(s); ++round) s = tick();
        return s;
    }

    TwoCopies copies;
};

// Locomotive 3 is stopped by the space bar as it runs into block 6 and switched on again with L, both
// keys pressed on the server (its own L) or on the client (L sent as request 29): in "Traject" it goes
// on along its route into block 2, on both copies.
class TrainStoppedOnItsWay : public ClientSampleSession, public ::testing::WithParamInterface<char> {};

TEST_P(TrainStoppedOnItsWay, GoesOnAlongItsRouteWhenSwitchedOnAgain) {
    const char copy = GetParam();
    ASSERT_NO_FATAL_FAILURE(press(copy, 'l'));
    Steam s = tickUntil([](const Steam& s) { return s.block == 6 && s.step > 0; });
    ASSERT_EQ(s.block, 6) << "locomotive 3 never ran into block 6";
    ASSERT_NO_FATAL_FAILURE(press(copy, ' '));
    s = tickUntil([](const Steam& s) { return s.running == 0; });
    ASSERT_EQ(s.running, 0);
    EXPECT_EQ(s.step, 0);  // the space bar stops it at once
    ASSERT_EQ(s.block, 6);

    ASSERT_NO_FATAL_FAILURE(press(copy, 'l'));
    s = tickUntil([](const Steam& s) { return s.running == 1; });
    ASSERT_EQ(s.running, 1);
    s = tickUntil([](const Steam& s) { return s.block == 2; });
    EXPECT_EQ(s.block, 2) << "locomotive 3 stays in block " << s.block;
    const LocoRec* steam = findLocoByNumber(3);
    for (int round = 0; round < 100 && headBlock(steam) != 2; ++round) tick();
    EXPECT_EQ(headBlock(steam), 2) << "on the client";
}

INSTANTIATE_TEST_SUITE_P(KeysOn, TrainStoppedOnItsWay, ::testing::Values('S', 'C'),
                         [](const ::testing::TestParamInfo<char>& info) {
                             return std::string(info.param == 'S' ? "TheServer" : "TheClient");
                         });

// The client takes the locomotive of its last row off the track (Ctrl+Del, Enter): as soon as the
// server's record of it arrives, row 0 is the active row and is shown so, its speed and wait on yellow.
TEST_F(ClientSampleSession, TakingOffTheLastRowsLocomotiveShowsRowZeroActiveAtOnce) {
    ASSERT_NO_FATAL_FAILURE(press('C', '>'));
    ASSERT_EQ(gActiveRow, 1);
    ASSERT_EQ(backColour(frmSchema->lblSnelheid[1]), vestrel::clYellow);
    ASSERT_EQ(backColour(frmSchema->lblSnelheid[0]), vestrel::clBtnFace);
    ASSERT_NO_FATAL_FAILURE(press('C', 'X'));
    ASSERT_NO_FATAL_FAILURE(press('C', 'E'));
    for (int round = 0; round < 100 && gLocsOnTrackCount != 1; ++round) tick();
    ASSERT_EQ(gLocsOnTrackCount, 1);
    EXPECT_EQ(gActiveRow, 0);
    EXPECT_EQ(backColour(frmSchema->lblSnelheid[0]), vestrel::clYellow);
    EXPECT_EQ(backColour(frmSchema->lblPauze[0]), vestrel::clYellow);
    EXPECT_EQ(frmSchema->lblSnelheid[1]->text(), "");
}

}  // namespace
