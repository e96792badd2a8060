/*
 * Helpers that connect a test to the program over real localhost sockets, and to a second copy of
 * the same test executable. useFreeNetPort asks the system for an unused port by listening on port
 * 0, then closes the probe and exports the port number. connectPeer and readAtLeast wait through
 * processUntil, reporting a failure at the caller's source_location. PeerCopy starts this
 * executable with VESTREL_TEST_PEER set to a role and talks to it through its standard input and
 * output. answerPeerLines runs on the other end and writes its own lines marked '@' through
 * sayToTest, which is the mark PeerCopy::answer looks for.
 */
#include "net_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

#include "network/sync/server_copy.h"
#include "shell/shell_test_support.h"

int useFreeNetPort() {
    QTcpServer probe;
    // Port 0 lets the system pick a free port, and serverPort reports which one it picked.
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const int port = probe.serverPort();
    probe.close();
    qputenv("VESTREL_NET_PORT", QByteArray::number(port));
    return port;
}

std::unique_ptr<QTcpSocket> connectPeer(int port, const std::source_location& at) {
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    EXPECT_TRUE(processUntil([&] { return socket->state() == QAbstractSocket::ConnectedState; }, at));
    return socket;
}

QByteArray readAtLeast(QTcpSocket& socket, int n, const std::source_location& at) {
    EXPECT_TRUE(processUntil([&] { return socket.bytesAvailable() >= n; }, at)) << "only " << socket.bytesAvailable();
    return socket.readAll();
}

void runSendPass() {
    gNetSendCounter = 2;
    netServerSendPass();
}

QByteArray bytesOf(const std::vector<uint8_t>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
}

PeerCopy::PeerCopy(const char* role) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VESTREL_TEST_PEER", role);
    process_.setProcessEnvironment(env);
    // The child's standard error goes straight to this process's standard error, so only its
    // standard output is read here.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QCoreApplication::applicationFilePath(), {});
}

PeerCopy::~PeerCopy() { quit(); }

int PeerCopy::quit() {
    if (process_.state() != QProcess::NotRunning) {
        process_.write("quit\n");
        // Gives the child 20 seconds to end after "quit", then kills it. The exit code is read in
        // either case.
        if (!process_.waitForFinished(20000)) process_.kill();
    }
    return process_.exitCode();
}

std::string PeerCopy::answer() {
    while (true) {
        // Gives "no answer" when the wait fails, or when the child has ended with no whole line
        // left.
        if (!processUntil([&] { return process_.canReadLine() || process_.state() == QProcess::NotRunning; }) ||
            !process_.canReadLine())
            return "no answer";
        const std::string line = process_.readLine().trimmed().toStdString();
        // Lines without the '@' mark are other output of the child and are skipped.
        if (!line.empty() && line[0] == '@') return line.substr(1);
    }
}

std::string PeerCopy::ask(const std::string& line) {
    process_.write(QByteArray::fromStdString(line + '\n'));
    return answer();
}

void sayToTest(const std::string& line) {
    std::printf("@%s\n", line.c_str());
    // Flushed at once so the line reaches the test through the pipe without waiting for a buffer
    // to fill.
    std::fflush(stdout);
}

int answerPeerLines(const std::function<std::string(const std::string&)>& answer) {
    sayToTest("ready");
    std::string input;
    while (true) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        pollfd in{STDIN_FILENO, POLLIN, 0};
        // A 5 ms poll keeps Qt events running between reads even when no input comes.
        if (::poll(&in, 1, 5) <= 0) continue;
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) return 0;
        input.append(buffer, static_cast<size_t>(n));
        // Input may end in the middle of a line; that tail stays in `input` until its newline
        // arrives.
        for (size_t end; (end = input.find('\n')) != std::string::npos;) {
            const std::string line = input.substr(0, end);
            input.erase(0, end + 1);
            if (line == "quit") return 0;
            if (std::string said = answer(line); !said.empty()) sayToTest(said);
        }
    }
}
