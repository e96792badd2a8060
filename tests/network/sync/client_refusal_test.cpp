// Two copies of the program on 127.0.0.1: a second copy of this test program as the server, running the
// shipped sample, and this program's own window as its client. Keys pressed on the client's control post
// that the server refuses: the reason is shown on the client, where the keys were pressed, not on the
// server.
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTimer>
#include <string>

#include "network/socket/net_mode.h"
#include "network/two_copies.h"
#include "operation/model/train_model.h"
#include "shell/config/messages.h"
#include "shell/dialogs/untBoodschap.h"
#include "shell/window/untSchema.h"

namespace {

// The sample in a session without track control whose server socket listens. Its lines: "key c"
// (answerKeyLine), "message" (the last message shown, "none" when none), "tick", "quit".
int serveRefusals() {
    RunningProgram program;
    vestrel::ManualClock clock{100000};
    if (!startSampleServerSession(program)) return 4;
    setNetworkMode(30);
    if (!frmSchema->ServerSocket1->isListening()) return 5;
    showDialogMessage("", 3);
    return serveTestLines(clock, [] { return std::string(); }, [](const std::string& line) {
        if (line == "message") {
            sayToTest(lastDialogMessage().empty() ? "none" : lastDialogMessage());
        } else {
            answerKeyLine(line);
        }
    });
}

const bool kServerRole = testsupport::registerPeerRole("refusal-server", &serveRefusals);

struct KeyRow {
    const char* keys;    // pressControlPostKey keys on locomotive 3's row of the client
    const char* client;  // the message the client then shows ("" none)
};

class ClientRefusal : public ::testing::TestWithParam<KeyRow> {
protected:
    void SetUp() override {
        ASSERT_TRUE(kServerRole);
        copies.start("refusal-server");
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(gLocsOnTrack[0]->number, 3);
        showDialogMessage("", 3);
    }
    void TearDown() override {
        if (frmBoodschap->isVisible()) frmBoodschap->close();
        copies.stop();
    }
    TwoCopies copies;
};

// Keys on the client's control post, each followed by ticks of both: what the server refuses the client
// shows, and the server shows nothing.
TEST_P(ClientRefusal, TheReasonIsShownOnTheClientThatAsked) {
    for (const char* key = GetParam().keys; *key; ++key) {
        ASSERT_TRUE(activateMain());
        pressControlPostKey(*key);
        for (int round = 0; round < 5; ++round) copies.tick();
    }
    for (int round = 0; round < 20 && lastDialogMessage() != GetParam().client; ++round) copies.tick();
    EXPECT_EQ(lastDialogMessage(), GetParam().client) << "on the client";
    EXPECT_EQ(copies.ask("message"), "none") << "on the server";
}

// From "Rangeer": M, M to "Auto" and the arrow up with the locomotive switched off (refused); M, L and
// the arrow up in "Manueel", and M, M, L and the arrow up in "Auto" with its way free (both start).
INSTANTIATE_TEST_SUITE_P(Keys, ClientRefusal,
                         ::testing::Values(KeyRow{"mmu", "Loc 3 kan niet doorrijden om volgende reden:\n- loc staat af"},
                                           KeyRow{"mlu", ""}, KeyRow{"mmlu", ""}),
                         [](const ::testing::TestParamInfo<KeyRow>& info) { return std::string(info.param.keys); });

}  // namespace
