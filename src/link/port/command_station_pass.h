#pragma once
// One pass of the link thread in command-station mode: read the answers that came late, take a queued
// command (the stop ahead of the rest), send it in P50 or P50X, read its reply; after a feedback poll read
// the feedback into the image and ask the command station for its power state and for what its own
// keyboard changed. Everything outside the port, the queue and the image goes through the hooks, so the
// pass runs the same in the program (where the hooks reach the GUI thread) and in tests.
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
    // The pass's clock in microseconds (none: the steady clock); sleep advances it.
    std::function<int64_t()> nowUs;
};

// At most this many records of an XEvtLok answer are applied (the 52-byte link buffer); the rest of
// the list is read up to its end.
constexpr int kMaxLocoEventRecords = 10;

// What belongs to which message is decided by AnswerLine (link/protocol/p50_replies.h), the one place
// that keeps the rule. The pass moves the bytes and acts on the answers it is sure of: a command never
// waits for answers owed to earlier ones; a question (the feedback poll, the power state, the keyboard's
// events) is asked only while the line is in step; a poll waiting for a line out of step gets it back in
// step once the line has been quiet for a read time-out, with a status question answered at once; the
// stop goes on the line ahead of everything queued before it, within one pass.
class CommandStationPass {
public:
    // p50x: P50X alone (else P50 with "X" commands); cts: wait while the command station holds CTS low.
    CommandStationPass(bool p50x, bool cts, CommandStationHooks hooks);

    // One pass; false when it sent nothing (the thread then sleeps 10 ms).
    bool run(vestrel::SerialPort& port);

    int unansweredPolls() const { return unansweredPolls_; }
    uint16_t lastTurnout() const { return lastTurnout_; }
    // The line is in step and no poll or question waits for it (the pass's own thread).
    bool settled() const { return line_.inStep() && !pendingPoll_ && !questionsDue_; }
    // Waits for an answer that ended with a read time-out before the line was back in step (read on
    // another thread by tests).
    int overdueReads() const { return overdueReads_.load(std::memory_order_acquire); }

private:
    // How a wait for the line ended.
    enum class Line { InStep, Owing, Stop };

    void waitForCts(vestrel::SerialPort& port);
    bool queueEmpty();
    bool stopWaiting() const;
    int64_t now() const;

    // Writes a message whole (a short write goes on with the rest); false when nothing could be written.
    bool write(vestrel::SerialPort& port, const P50Message& m, bool probe = false);
    void sendCommand(vestrel::SerialPort& port, const P50Message& m, bool await);
    void sendQueued(vestrel::SerialPort& port, const LinkCommand& c, bool await);
    void sendStopAhead(vestrel::SerialPort& port);
    void switchSolenoidsOff(vestrel::SerialPort& port, const LinkCommand& c, bool await);
    void sendPoll(vestrel::SerialPort& port, const P50Message& m, bool counted);
    void countUnansweredPoll();
    void askAfterPoll(vestrel::SerialPort& port);
    bool checkPower(vestrel::SerialPort& port);
    bool resync(vestrel::SerialPort& port);
    Line ask(vestrel::SerialPort& port, const P50Message& m, bool probe = false);

    // Reading the line.
    Line readLine(vestrel::SerialPort& port, bool wait);
    bool takeWaiting(vestrel::SerialPort& port);
    bool readOne(vestrel::SerialPort& port, int n);
    void arrived(const uint8_t* bytes, int n);
    void apply(const Reply& r);
    void dropUntilQuiet(vestrel::SerialPort& port);
    bool lineQuiet() const;
    int64_t stationUs() const;
    bool open() const { return !hooks_.open || hooks_.open(); }

    // What answers carry.
    void applyFeedback(const Reply& r);
    void applyEvents(const Reply& r);

    bool p50x_;
    bool cts_;
    CommandStationHooks hooks_;
    int unansweredPolls_ = 0;
    uint16_t lastTurnout_ = 0;
    AnswerLine line_;
    int64_t lastByteAt_ = 0;   // microseconds on the pass's clock
    int64_t lastWriteAt_ = 0;  // when the last message had been written
    int lastLength_ = 1;       // its length
    int64_t byteUs_ = 4167;    // one character on the line (10 bits at its baud rate)
    int64_t readTimeoutUs_ = 100000;
    int64_t bytesSeen_ = 0;
    std::optional<P50Message> pendingPoll_;  // a poll waiting for the line to be in step
    bool pendingCounted_ = false;            // ... already counted as unanswered
    bool questionsDue_ = false;              // a poll went out and its questions were not asked yet
    bool probed_ = false;                    // the line was probed and nothing came since
    std::optional<uint8_t> status_;          // the power state of the status question just asked in step
    uint32_t stopsSeen_ = 0;                 // stop commands queued that have gone on the line
    std::atomic<int> overdueReads_{0};
    std::vector<uint16_t> switchedOn_;  // P50X: accessory addresses switched on and not yet off
};
