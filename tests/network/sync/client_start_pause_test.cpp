// Three copies of the program on 127.0.0.1: this test program's own window as the server and two
// further copies of it as its clients. A start pause typed into one client's locomotive panel, or a
// pulse time into its turnout, signal or output dialog, reaches the server and the other client, as one
// typed on the server reaches both clients.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <array>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "layout/dialogs/untSein.h"
#include "layout/dialogs/untUitgang.h"
#include "layout/dialogs/untWissel.h"
#include "layout/editor/editor_state.h"
#include "layout/layout_builder.h"
#include "layout/model/layout_model.h"
#include "network/model/net_queue.h"
#include "network/model/net_state.h"
#include "network/socket/net_clients.h"
#include "network/socket/net_mode.h"
#include "network/two_copies.h"
#include "operation/control/control_post.h"
#include "operation/dialogs/untLok.h"
#include "operation/model/train_model.h"
#include "shell/main/main_cycle.h"
#include "shell/model/app_state.h"
#include "shell/window/untSchema.h"

namespace {

constexpr uint32_t kTickMs = 30;

// The start-pause seconds of locomotive `number` (bits 5..7 of its run flags A).
int startPause(int number) {
    const LocoRec* l = findLocoByNumber(number);
    return l ? l->run.runFlagsA >> 5 : -1;
}

// Digit `seconds` typed into the locomotive panel's start pause of locomotive `number`.
void typeStartPause(int number, int seconds) {
    LocoRec* shown = gCurLoc;
    gCurLoc = findLocoByNumber(number);
    frmLok->edtStartpauzetijd->setText(QString::number(seconds));
    frmLok->edtStartpauzetijdChange();
    gCurLoc = shown;
}

// The pulse times of turnout 1, signal 7 and output 5 (address), as "turnout signal output".
std::string pulseTimes() {
    return std::to_string(gTurnouts[0]->pulseTime) + " " + std::to_string(gSignals[0]->pulseTime) + " " +
           std::to_string(gOutputs[0]->pulseTime);
}

// The pulse time typed into the dialog of turnout 1 ('w'), signal 7 ('s') or output 5 ('u') and OK.
void typePulseTime(char dialog, int pulse) {
    switch (dialog) {
    case 'w':
        gSelectedTurnout = gTurnouts[0];
        frmWissel->edtPulstijd->setText(QString::number(pulse));
        frmWissel->btnOKClick();
        break;
    case 's':
        gSelectedSignal = gSignals[0];
        frmSein->edtPulstijd->setText(QString::number(pulse));
        frmSein->btnOKClick();
        break;
    default:
        gSelectedOutput = gOutputs[0];
        frmUitgang->edtPulstijd->setText(QString::number(pulse));
        frmUitgang->btnOKClick();
        break;
    }
}

// ------------------------------------------------------------------ a client copy

// A client of the test's server. Its lines: "connect", "linked" (its link state), "tick N" (waits until
// it has read the N bytes the server sent it, runs one main-cycle tick and sends what it queued),
// "pause N d" (typeStartPause), "held N" (startPause), "pulse c p" (typePulseTime), "pulses" (pulseTimes),
// "quit".
int servePauseClient() {
    RunningProgram program;
    vestrel::ManualClock clock{100000};
    qint64 received = 0;
    program.start();
    frmSchema->Timer1->stop();
    countClientReads(received);
    return answerPeerLines([&](const std::string& line) -> std::string {
        std::istringstream in(line);
        std::string what;
        long long a = 0, b = 0;
        in >> what >> a >> b;
        if (what == "connect") {
            connectClientToLoopback();
            return "ok";
        }
        if (what == "linked") return std::to_string(gNetLinkState);
        if (what == "tick") {
            if (!processUntil([&] { return received >= a; })) return "read " + std::to_string(received) + " of " + std::to_string(a);
            clock.advance(kTickMs);
            mainCycleTick();
            QTcpSocket* socket = frmSchema->ClientSocket1;
            while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(10000)) {
            }
            return "tick";
        }
        if (what == "pause") {
            typeStartPause(static_cast<int>(a), static_cast<int>(b));
            return "ok";
        }
        if (what == "held") return std::to_string(startPause(static_cast<int>(a)));
        if (what == "pulse") {
            std::string dialog;
            std::istringstream(line) >> what >> dialog >> b;
            typePulseTime(dialog.empty() ? 'w' : dialog[0], static_cast<int>(b));
            return "ok";
        }
        if (what == "pulses") return pulseTimes();
        return "no action " + line;
    });
}

const bool kClientRole = testsupport::registerPeerRole("pause-client", &servePauseClient);

// ------------------------------------------------------------------ the server, in the test

class StartPauseOnThreeCopies : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kClientRole);
        useFreeNetPort();
        // Turnout 1, signal 7 and output 5 besides the blocks, for their pulse times.
        ASSERT_TRUE(startServerSession(program, {{3, 150, 100, 1}, {5, 200, 200, 3}}, [](LayoutBuilder& l) {
            l.turnout('r', 1, {{700, 300}, {800, 300}, {800, 350}}).signal(7, 2, 'H', {620, 90}).output(5, 'R', {650, 300});
        }));
        setNetworkMode(30);
        ASSERT_TRUE(frmSchema->ServerSocket1->isListening());
        // One client after the other, so that the server's first client is clients[0].
        for (std::optional<PeerCopy>& client : clients) {
            client.emplace("pause-client");
            ASSERT_EQ(client->answer(), "ready");
            ASSERT_EQ(client->ask("connect"), "ok");
            for (int round = 0; round < 1000 && client->ask("linked") != "40"; ++round) tick();
            ASSERT_EQ(client->ask("linked"), "40");
        }
        // The server counts a client as listening from its next link-state pass, every third tick.
        for (int round = 0; round < 3; ++round) tick();
    }
    void TearDown() override {
        for (std::optional<PeerCopy>& client : clients)
            if (client) {
                EXPECT_EQ(client->quit(), 0);
            }
        gRunWithoutTrack = 0;
        gNetOutFill = 0;
    }

    // One tick of the server, then one of each client with all the server sent it in.
    void tick() {
        clock.advance(kTickMs);
        mainCycleTick();
        for (int i = 0; i < gNetClientCount; ++i) {
            QTcpSocket* socket = gNetClients[i];
            if (!socket) continue;
            if (counted.insert(socket).second)
                QObject::connect(socket, &QTcpSocket::bytesWritten, [this, i](qint64 n) { sent[i] += n; });
            while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(10000)) {
            }
        }
        for (int i = 0; i < 2; ++i)
            if (clients[i]) {
                EXPECT_EQ(clients[i]->ask("tick " + std::to_string(sent[i])), "tick") << "client " << i + 1;
            }
    }
    // Ticks all three (a generous number of rounds) until each holds `seconds` for locomotive 3.
    void tickUntilAllHold(int seconds) {
        const auto all = [&] {
            return startPause(3) == seconds && clients[0]->ask("held 3") == std::to_string(seconds) &&
                   clients[1]->ask("held 3") == std::to_string(seconds);
        };
        for (int round = 0; round < 100 && !all(); ++round) tick();
        EXPECT_EQ(startPause(3), seconds) << "on the server";
        EXPECT_EQ(clients[0]->ask("held 3"), std::to_string(seconds)) << "on client 1";
        EXPECT_EQ(clients[1]->ask("held 3"), std::to_string(seconds)) << "on client 2";
    }

    RunningProgram program;
    vestrel::ManualClock clock{100000};
    std::array<std::optional<PeerCopy>, 2> clients;
    std::array<qint64, 2> sent{};
    std::set<QTcpSocket*> counted;
};

TEST_F(StartPauseOnThreeCopies, AStartPauseTypedOnAnyCopyReachesEveryCopy) {
    // Typed on client 1, on client 2, then on the server.
    ASSERT_EQ(clients[0]->ask("pause 3 5"), "ok");
    tickUntilAllHold(5);
    ASSERT_EQ(clients[1]->ask("pause 3 2"), "ok");
    tickUntilAllHold(2);
    typeStartPause(3, 6);
    tickUntilAllHold(6);
}

// A pulse time typed into a turnout's, a signal's or an output's dialog on one client reaches the server
// and the other client, as the server's own does.
TEST_F(StartPauseOnThreeCopies, APulseTimeTypedOnAClientReachesEveryCopy) {
    const auto tickUntilAllHold = [&](const std::string& pulses) {
        const auto all = [&] {
            return pulseTimes() == pulses && clients[0]->ask("pulses") == pulses && clients[1]->ask("pulses") == pulses;
        };
        for (int round = 0; round < 100 && !all(); ++round) tick();
        EXPECT_EQ(pulseTimes(), pulses) << "on the server";
        EXPECT_EQ(clients[0]->ask("pulses"), pulses) << "on client 1";
        EXPECT_EQ(clients[1]->ask("pulses"), pulses) << "on client 2";
    };
    const std::string before = pulseTimes();
    ASSERT_EQ(clients[0]->ask("pulses"), before);
    ASSERT_EQ(clients[0]->ask("pulse w 11"), "ok");
    ASSERT_EQ(clients[1]->ask("pulse s 12"), "ok");
    ASSERT_EQ(clients[0]->ask("pulse u 13"), "ok");
    tickUntilAllHold("11 12 13");
    typePulseTime('w', 21);
    tickUntilAllHold("21 12 13");
}

}  // namespace
