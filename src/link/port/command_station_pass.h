#pragma once
// One pass of the link thread in command-station mode: read the answers that came late, take a queued
// command, send it in P50 or P50X, read its reply; after a feedback poll read the feedback into the
// image and ask the command station for its power state and for what its own keyboard changed. Everything outside the port,
// the queue and the image goes through the hooks, so the pass runs the same in the program (where the
// hooks reach the GUI thread) and in tests.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "link/protocol/p50_protocol.h"
#include "platform/serial_port.h"

struct CommandStationHooks {
    std::function<void(int reason)> emergencyStop;
    // F1..F8 of a locomotive on the track or function decoder with that address, -1 for neither.
    std::function<int(uint16_t address)> functionBits;
    // Complete records of an XEvtLok answer, 5 bytes each, without the terminator.
    std::function<void(const std::vector<uint8_t>& records)> locoEvents;
    // The 2n bytes of an XEvtTrn answer.
    std::function<void(const std::vector<uint8_t>& records)> accessoryEvents;
    std::function<void(uint8_t first, uint8_t second)> showFeedback;
    std::function<void()> clearFeedback;
    std::function<void(uint8_t first, uint8_t second)> showReply;
    std::function<void()> selectFormat;
    std::function<void(int code)> logError;
    // Sleeps up to ms; false when the link closes meanwhile.
    std::function<bool(int ms)> sleep;
    // False once the link closes, which ends a wait for an answer early (none: never).
    std::function<bool()> open;
};

// At most this many records of an XEvtLok answer are applied (the 52-byte link buffer); the rest of
// the list is read up to its end.
constexpr int kMaxLocoEventRecords = 10;

// The station answers every message in order. The pass keeps what each message sent still owes and
// reads arriving bytes as those answers: one that comes late is still the answer to its own message and
// is applied when it comes. No message waits longer than one read time-out for an answer, so an owed
// answer never holds back the next command or an emergency stop; only the questions whose answers would
// come behind the owed ones (a feedback poll and the questions after it) wait until the line owes
// nothing. An owed answer is given up when the station has answered past it (it answered something
// written after it, then was quiet for a read time-out), when an answer stops midway for a read
// time-out, or when nothing at all came for kGiveUpReadTimeouts read time-outs.
constexpr int kGiveUpReadTimeouts = 20;

class CommandStationPass {
public:
    // p50x: P50X alone (else P50 with "X" commands); cts: wait while the command station holds CTS low.
    CommandStationPass(bool p50x, bool cts, CommandStationHooks hooks);

    // One pass; false when it sent nothing (the thread then sleeps 10 ms).
    bool run(vestrel::SerialPort& port);

    int unansweredPolls() const { return unansweredPolls_; }
    uint16_t lastTurnout() const { return lastTurnout_; }
    // Nothing owed and no poll waiting for the line (the pass's own thread).
    bool settled() const { return line_.owed.empty() && !pendingPoll_; }
    // Reads that gave up before their answer had come whole (read on another thread by tests).
    int overdueReads() const { return overdueReads_.load(std::memory_order_acquire); }

private:
    void waitForCts(vestrel::SerialPort& port);
    bool queueEmpty();
    bool lineClear() const { return line_.owed.empty(); }

    // Sends a message and waits for its answer; the answer when it came whole in time.
    std::optional<Reply> send(vestrel::SerialPort& port, const P50Message& m);
    void sendCommand(vestrel::SerialPort& port, const P50Message& m);
    void switchSolenoidsOff(vestrel::SerialPort& port, const LinkCommand& c);
    void sendPoll(vestrel::SerialPort& port, const P50Message& m, bool counted);
    void countUnansweredPoll();
    void askAfterPoll(vestrel::SerialPort& port);
    void checkPower(vestrel::SerialPort& port);
    void askEvents(vestrel::SerialPort& port, uint8_t query);

    // Reading the line.
    void prepareLine(vestrel::SerialPort& port);
    void collect(vestrel::SerialPort& port);
    std::optional<Reply> awaitOwn(vestrel::SerialPort& port);
    std::optional<Reply> feed(vestrel::SerialPort& port, const uint8_t* bytes, int n, bool awaitingOwn);
    void takeLate(vestrel::SerialPort& port, const Reply& r);
    void settle(vestrel::SerialPort& port, bool quietRead);
    void breakLine(vestrel::SerialPort& port);
    bool endsHere(vestrel::SerialPort& port);
    int dropUntilQuiet(vestrel::SerialPort& port);
    bool open() const { return !hooks_.open || hooks_.open(); }

    // What answers carry.
    void applyFeedback(const Reply& r);
    void applyEvents(const Reply& r);

    bool p50x_;
    bool cts_;
    CommandStationHooks hooks_;
    int unansweredPolls_ = 0;
    uint16_t lastTurnout_ = 0;
    ReplyLine line_;                     // what the messages sent still owe
    int64_t lastByteAt_ = 0;             // when bytes last came, microseconds on the steady clock
    std::optional<P50Message> pendingPoll_;  // a poll waiting for the line to owe nothing
    bool pendingCounted_ = false;        // ... already counted as unanswered
    std::atomic<int> overdueReads_{0};
    std::vector<uint16_t> switchedOn_;  // P50X: accessory addresses switched on and not yet off
};
