/*
 * Runs two copies of the program over loopback and steps them in lockstep. The free functions on
 * the server side start a session, either on a small built layout or on the shipped sample, and
 * answer the test's lines. TwoCopies, on the client side, starts the server copy, connects this
 * program's window to it and ticks both copies. Each server "tick" answer carries the total bytes
 * written to its clients so far. The client's wrapped read slot counts the bytes it consumes, and
 * TwoCopies::tick waits until that count reaches the server's before stepping the client. Both
 * copies stop their window's Timer1 and advance a manual clock by kTickMs before each
 * mainCycleTick.
 */
#include "network/two_copies.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <set>
#include <sstream>

#include "layout/layout_builder.h"
#include "network/model/net_queue.h"
#include "network/model/net_state.h"
#include "network/net_test_support.h"
#include "network/socket/net_clients.h"
#include "network/socket/net_mode.h"
#include "operation/model/route_file.h"
#include "operation/model/train_model.h"
#include "shell/dialogs/untBoodschap.h"
#include "shell/dialogs/untInstellingen.h"
#include "shell/main/main_cycle.h"
#include "shell/model/app_state.h"
#include "shell/window/untSchema.h"

namespace {
// Both copies advance their manual clocks by this same step per tick, so their clocks move
// together.
constexpr uint32_t kTickMs = 30;
}

bool startServerSession(RunningProgram& program, const std::vector<FileTrain>& trains,
                        const std::function<void(LayoutBuilder&)>& more) {
    program.start();
    frmSchema->Timer1->stop();
    LayoutBuilder layout;
    // Blocks 1 and 2 are joined by the track from (300,100) to (400,100), while block 3 lies apart
    // at y 200.
    layout.block(1, {{100, 100}, {200, 100}, {300, 100}})
        .track({{300, 100}, {400, 100}})
        .block(2, {{400, 100}, {500, 100}, {600, 100}})
        .connection(1, 2, 'H')
        .block(3, {{100, 200}, {200, 200}, {300, 200}});
    if (more) more(layout);
    // This runs after `more`, so any blocks the caller adds are measured as well.
    layout.measureBlocks();
    gLocoFileName = "test.loc";
    writeSessionLocoFile("test.loc", trains);
    gDirtyFlags = 0;
    QApplication::setActiveWindow(frmSchema);
    // The F11 key goes to frmSchema, so that window must be active first; the function gives false
    // when it never becomes active.
    if (!processUntil([] { return QApplication::activeWindow() == frmSchema; })) return false;
    QTest::keyClick(frmSchema, Qt::Key_F11);
    // Every given train must be counted on the track, so two FileTrains need gLocsOnTrackCount to
    // be 2.
    if (gRunWithoutTrack != 1 || gLocsOnTrackCount != static_cast<int>(trains.size())) return false;
    frmBoodschap->close();
    return true;
}

bool startSampleServerSession(RunningProgram& program) {
    // The four shipped files are copied into the program's directory before it starts, so the
    // session loads them from there.
    for (const char* name : {"voorbeeld.vtl", "vestrel.cfg", "voorbeeld.loc", "voorbeeld.trj"})
        testsupport::writeBytes(program.dir.file(name), testsupport::readBytes(testsupport::shippedDataPath(name)));
    program.start();
    frmSchema->Timer1->stop();
    if (!activateMain()) return false;
    QTest::keyClick(frmSchema, Qt::Key_F11);
    if (gRunWithoutTrack != 1 || gLocsOnTrackCount != 2) return false;
    frmBoodschap->close();
    return true;
}

LocoRec* sampleSteamWithItsRoute() {
    LocoRec* steam = findLocoByNumber(3);
    // Gives null when locomotive 3 is missing, when there is not exactly one route, or when
    // locomotive 3 is not the first on the track.
    if (!steam || gRouteCount != 1 || gLocsOnTrack[0] != steam) return nullptr;
    steam->route = gRoutes[0];
    return steam;
}

bool activateMain() {
    QApplication::setActiveWindow(frmSchema);
    return processUntil([] { return QApplication::activeWindow() == frmSchema; });
}

void pressControlPostKey(char key) {
    switch (key) {
    case '>': QTest::keyClick(frmSchema, Qt::Key_Right); break;
    case 'u': QTest::keyClick(frmSchema, Qt::Key_Up); break;
    case 'd': QTest::keyClick(frmSchema, Qt::Key_Down); break;
    case 'r': QTest::keyClick(frmSchema, Qt::Key_R); break;
    case 'l': QTest::keyClick(frmSchema, Qt::Key_L); break;
    case 'm': QTest::keyClick(frmSchema, Qt::Key_M); break;
    case 'A': QTest::keyClick(frmSchema, Qt::Key_A, Qt::ControlModifier); break;
    case ' ': QTest::keyClick(frmSchema, Qt::Key_Space); break;
    case 'E': QTest::keyClick(frmSchema, Qt::Key_Return); break;
    case 'X': QTest::keyClick(frmSchema, Qt::Key_Delete, Qt::ControlModifier); break;
    default: ADD_FAILURE() << "no key " << key;
    }
}

void answerKeyLine(const std::string& line) {
    // Only five-character lines starting with "key " are handled, so "key u" presses Up; any other
    // line is ignored and gets no answer.
    if (line.rfind("key ", 0) != 0 || line.size() != 5) return;
    activateMain();
    pressControlPostKey(line[4]);
    sayToTest("ok");
}

int serveTestLines(vestrel::ManualClock& clock, const std::function<std::string()>& tickExtra,
                   const std::function<void(const std::string& line)>& handle) {
    // `sent` accumulates across all ticks, so each answer reports a running total rather than one
    // tick's bytes.
    qint64 sent = 0;
    std::set<QTcpSocket*> counted;
    return answerPeerLines([&](const std::string& line) -> std::string {
        if (line != "tick") {
            handle(line);  // which says its own answer
            return {};
        }
        // Each client socket gets its bytesWritten hook once; `counted` keeps a socket that is
        // already hooked from adding its bytes twice.
        for (int i = 0; i < gNetClientCount; ++i)
            if (gNetClients[i] && counted.insert(gNetClients[i]).second)
                QObject::connect(gNetClients[i], &QTcpSocket::bytesWritten, [&sent](qint64 k) { sent += k; });
        clock.advance(kTickMs);
        mainCycleTick();
        // Each client socket is flushed, waiting up to 10 s per wait, so that `sent` already holds
        // everything this tick wrote.
        for (int i = 0; i < gNetClientCount; ++i)
            while (gNetClients[i]->bytesToWrite() > 0 && gNetClients[i]->waitForBytesWritten(10000)) {
            }
        // An answer reads, for example, "tick 1234", followed directly by whatever tickExtra
        // returns.
        return "tick " + std::to_string(sent) + tickExtra();
    });
}

void countClientReads(qint64& received) {
    QTcpSocket* socket = frmSchema->ClientSocket1;
    // The window's own read slot is swapped for a wrapper that still calls it but also counts what
    // it takes.
    QObject::disconnect(socket, &QTcpSocket::readyRead, frmSchema, &TfrmSchema::ClientSocket1Read);
    QObject::connect(socket, &QTcpSocket::readyRead, frmSchema, [&received, socket] {
        const qint64 before = socket->bytesAvailable();
        frmSchema->ClientSocket1Read();
        // The bytes consumed are the bytes available before the read minus those left after it.
        received += before - socket->bytesAvailable();
    });
}

void connectClientToLoopback() {
    frmInstellingen->edtPCNaam->setText("");
    frmInstellingen->edtPCAdres->setText("127.0.0.1");
    setNetworkMode(40);
}

void TwoCopies::start(const char* role) {
    // The server copy is started on a free port; ASSERT_EQ leaves start at once when the first
    // line is not "ready".
    useFreeNetPort();
    server.emplace(role);
    ASSERT_EQ(answer(), "ready");

    program.start();
    frmSchema->Timer1->stop();
    countClientReads(received);
    connectClientToLoopback();
    // Link state 1 must be reached without ticks, then up to 1000 ticks are given to reach state
    // 40.
    ASSERT_TRUE(processUntil([] { return gNetLinkState == 1; }));
    for (int k = 0; k < 1000 && gNetLinkState != 40; ++k) tick();
    ASSERT_EQ(gNetLinkState, 40);
    // The server counts a client as listening from its next link-state pass, every third tick.
    for (int k = 0; k < 3; ++k) tick();
}

void TwoCopies::stop() {
    if (server) {
        // The server copy must end with exit code 0.
        EXPECT_EQ(server->quit(), 0);
    }
    // These globals are reset so that the next test does not start in a session or with queued
    // network output.
    gRunWithoutTrack = 0;
    gNetOutFill = 0;
}

// Gives "no answer" when no server copy was started.
std::string TwoCopies::answer() { return server ? server->answer() : "no answer"; }

std::string TwoCopies::ask(const std::string& line) { return server ? server->ask(line) : "no answer"; }

std::string TwoCopies::tick() {
    // The answer is read as the word "tick" followed by the server's byte count.
    std::istringstream in(ask("tick"));
    std::string word;
    qint64 sent = -1;
    in >> word >> sent;
    EXPECT_EQ(word, "tick");
    // The client's read has to catch up to the server's count before the client's own tick,
    // otherwise the client would step without the server's data.
    EXPECT_TRUE(processUntil([&] { return received >= sent; })) << received << " of " << sent;
    clock.advance(kTickMs);
    mainCycleTick();
    std::string rest;
    // The rest of the answer after the count is passed on exactly as tickExtra wrote it.
    std::getline(in, rest);
    return rest;
}
