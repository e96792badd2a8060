#include "link/port/command_station_pass.h"

#include <algorithm>
#include <chrono>

#include "link/buffers/link_buffers.h"
#include "link/protocol/p50_protocol.h"
#include "shell/model/app_state.h"

using vestrel::LineState;
using vestrel::SerialPort;

namespace {

constexpr int kCtsChecks = 100;
constexpr int kPollsBeforeSilence = 10;  // the 11th unanswered poll stops the trains
constexpr int kMaxDiscard = 50;
constexpr int kChunk = 64;
// Reads of one wait for answers: enough for the longest event list at one byte per read.
constexpr int kMaxReads = kMaxReplyRecords * 5 + 16;
// The line counts as quiet after this long without a byte (more than two byte times at 2400 baud).
constexpr int kQuietMs = 10;
constexpr int kMaxQuietRounds = 100;

int64_t nowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t readTimeoutUs(SerialPort& port) { return int64_t{port.timeouts().readConstant} * 1000; }

bool isFeedback(ReplyKind k) { return k == ReplyKind::SensorEvents || k == ReplyKind::S88Image; }
bool isEvents(ReplyKind k) { return k == ReplyKind::LocoEvents || k == ReplyKind::AccessoryEvents; }

}  // namespace

CommandStationPass::CommandStationPass(bool p50x, bool cts, CommandStationHooks hooks)
    : p50x_(p50x), cts_(cts), hooks_(std::move(hooks)) {}

bool CommandStationPass::queueEmpty() {
    LinkCommand c;
    return gCommandQueue.peek(c, false) == RingTake::Empty;
}

void CommandStationPass::waitForCts(SerialPort& port) {
    LinkCommand next;
    if (gCommandQueue.peek(next, false) == RingTake::Command && next.bytes[0] == kCmdGo) return;
    for (int check = 0; port.cts() == LineState::Clear; ++check) {
        if (check == kCtsChecks) {
            hooks_.emergencyStop(7);
            return;
        }
        if (!hooks_.sleep(10)) return;
    }
}

bool CommandStationPass::run(SerialPort& port) {
    if (gEmergencyState == 0 && !port.alive()) {
        hooks_.clearFeedback();
        hooks_.emergencyStop(5);
    }
    hooks_.selectFormat();
    if (cts_) waitForCts(port);
    collect(port);

    // A poll that waited for the line goes first once the line owes nothing, in the queue's order.
    if (pendingPoll_ && lineClear()) {
        const P50Message poll = *pendingPoll_;
        pendingPoll_.reset();
        sendPoll(port, poll, pendingCounted_);
        return true;
    }

    LinkCommand c;
    const RingTake t = gCommandQueue.take(c, false);
    if (t == RingTake::Overrun) {
        gCommandQueue.skipAll();
        hooks_.logError(1);
        return false;
    }
    if (t == RingTake::Empty) return false;

    const uint8_t first = c.bytes[0];
    if (first == kCmdStop) gEmergencyState.fetch_or(0x10);

    if (p50x_ && first == kCmdSolenoidsOff) {
        switchSolenoidsOff(port, c);
        return true;
    }
    const P50Message m = encodeCommand(c, p50x_, lastTurnout_, hooks_.functionBits);
    if (m.length == 0) return true;
    if (p50x_ && (first == kCmdAccessoryGreen || first == kCmdAccessoryRed) &&
        std::find(switchedOn_.begin(), switchedOn_.end(), lastTurnout_) == switchedOn_.end())
        switchedOn_.push_back(lastTurnout_);
    if (!m.poll) {
        sendCommand(port, m);
    } else if (lineClear()) {
        sendPoll(port, m, false);
    } else {
        // Its answer would come behind the owed ones, which may never come: the poll waits for the line
        // (a newer one takes the place of one still waiting) and counts as unanswered now.
        pendingPoll_ = m;
        pendingCounted_ = true;
        countUnansweredPoll();
    }
    return true;
}

// A short write goes on with the rest of the same message; a write that sends nothing loses it, and it
// is owed nothing. Then the answer is awaited for one read time-out at most.
std::optional<Reply> CommandStationPass::send(SerialPort& port, const P50Message& m) {
    prepareLine(port);
    int sent = 0;
    while (sent < m.length) {
        const int w = port.write(m.bytes + sent, m.length - sent);
        if (w <= 0) break;
        sent += w;
    }
    if (sent < m.length || m.reply.kind == ReplyKind::None) return std::nullopt;
    OwedReply owed = m.reply;
    owed.sentAt = nowUs();
    line_.owed.push_back(owed);
    return awaitOwn(port);
}

void CommandStationPass::sendCommand(SerialPort& port, const P50Message& m) {
    send(port, m);  // the answer of a command is not evaluated
    hooks_.showReply(m.bytes[0], m.length > 1 ? m.bytes[1] : 0);
}

// An XTrnt switches one address, so every address switched on since the last switch-off gets its own
// off; with none, the last one switched on is switched off again.
void CommandStationPass::switchSolenoidsOff(SerialPort& port, const LinkCommand& c) {
    if (switchedOn_.empty()) switchedOn_.push_back(lastTurnout_);
    for (uint16_t address : switchedOn_) {
        lastTurnout_ = address;
        sendCommand(port, encodeCommand(c, true, lastTurnout_, hooks_.functionBits));
    }
    switchedOn_.clear();
}

// counted: the poll already counted as unanswered while it waited for the line.
void CommandStationPass::sendPoll(SerialPort& port, const P50Message& m, bool counted) {
    pendingCounted_ = false;
    const std::optional<Reply> answer = send(port, m);
    if (!answer) {
        if (!counted) countUnansweredPoll();
        return;
    }
    unansweredPolls_ = 0;
    // An answer with more bytes than it may hold cannot tell which of them are the feedback.
    if (endsHere(port)) applyFeedback(*answer);
    askAfterPoll(port);
}

void CommandStationPass::countUnansweredPoll() {
    if (unansweredPolls_ >= kPollsBeforeSilence) {
        hooks_.emergencyStop(7);
        unansweredPolls_ = 0;
    } else {
        ++unansweredPolls_;
    }
}

// Each question only while no command waits and the line owes nothing: a command goes first, and an
// answer behind an owed one could not be told from it if that one never came.
void CommandStationPass::askAfterPoll(SerialPort& port) {
    if (queueEmpty() && lineClear()) checkPower(port);
    if (gEmergencyState == 0 && queueEmpty() && lineClear()) askEvents(port, kXEvtLok);
    if (gEmergencyState == 0 && queueEmpty() && lineClear()) askEvents(port, kXEvtTrn);
}

// The power state is taken only from a byte that answered its XStatus in time and came alone: a late
// one is read as its answer and not believed, and whatever follows the byte is dropped until the line is
// quiet; when something did follow, the link was not in step with the station.
void CommandStationPass::checkPower(SerialPort& port) {
    const std::optional<Reply> status = send(port, encodeQuery(kXStatus, p50x_));
    if (!status) return;
    hooks_.sleep(kQuietMs);
    const bool alone = dropUntilQuiet(port) == 0;
    if (alone && !(status->bytes[0] & 0x08)) hooks_.emergencyStop(6);
}

void CommandStationPass::askEvents(SerialPort& port, uint8_t query) {
    const std::optional<Reply> events = send(port, encodeQuery(query, p50x_));
    if (events && endsHere(port)) applyEvents(*events);
}

// --- reading the line ---

// Before a message: what came meanwhile is read as the owed answers; when the line owes nothing, what is
// there came unasked or is too much of an answer, and it is dropped until the line is quiet.
void CommandStationPass::prepareLine(SerialPort& port) {
    collect(port);
    if (lineClear()) dropUntilQuiet(port);
}

// Reads what is waiting as the owed answers, without waiting; late answers are applied.
void CommandStationPass::collect(SerialPort& port) {
    uint8_t bytes[kChunk];
    for (int read = 0; read < kMaxReads && !lineClear(); ++read) {
        const int waiting = port.bytesWaiting();
        if (waiting <= 0) break;
        const int got = port.read(bytes, std::min({waiting, bytesStillNeeded(line_), kChunk}));
        if (got <= 0) break;
        feed(port, bytes, got, false);
    }
    settle(port, false);
}

// Reads until the answer to the message just written (the last one owed) has come whole, or a read
// time-out passed without a byte. Answers owed before it come first and are applied as they come. Each
// read asks for no more than the oldest owed answer still needs, so it never takes a byte of a later one.
std::optional<Reply> CommandStationPass::awaitOwn(SerialPort& port) {
    uint8_t bytes[kChunk];
    bool quiet = false;
    for (int read = 0; read < kMaxReads && !lineClear() && open(); ++read) {
        const int got = port.read(bytes, std::min(bytesStillNeeded(line_), kChunk));
        quiet = got <= 0;
        if (quiet) break;
        if (std::optional<Reply> own = feed(port, bytes, got, true)) return own;
    }
    if (!lineClear()) overdueReads_.fetch_add(1, std::memory_order_release);
    settle(port, quiet);
    return std::nullopt;
}

// n bytes read as the owed answers (at most one of them completes). The answer to the message awaited
// is returned; an earlier one is a late answer and is applied here.
std::optional<Reply> CommandStationPass::feed(SerialPort& port, const uint8_t* bytes, int n, bool awaitingOwn) {
    lastByteAt_ = nowUs();
    ParsedReplies parsed = parseReplies(std::move(line_), bytes, n);
    line_ = std::move(parsed.line);
    for (Reply& r : parsed.answers) {
        if (r.cut) {
            breakLine(port);
            return std::nullopt;
        }
        if (awaitingOwn && lineClear()) return std::move(r);
        takeLate(port, r);
    }
    return std::nullopt;
}

// A late answer carries what it would have carried in time. A late power state is not believed.
void CommandStationPass::takeLate(SerialPort& port, const Reply& r) {
    if (isFeedback(r.owed.kind)) {
        unansweredPolls_ = 0;
        if (endsHere(port)) applyFeedback(r);
    } else if (isEvents(r.owed.kind)) {
        if (endsHere(port)) applyEvents(r);
    }
}

// Gives up owed answers that will not come. The station sends an answer whole: one that stopped midway
// for a read time-out leaves the line out of step. It answers in order and at once unless it is late:
// when it sent bytes after a message was written and was then quiet for a read time-out, it answered
// that message (the count was off by one it never answered). And an answer with nothing at all after
// its message for kGiveUpReadTimeouts read time-outs is not coming. quietRead: a read just waited its
// whole time-out in vain.
void CommandStationPass::settle(SerialPort& port, bool quietRead) {
    if (lineClear()) return;
    const int64_t now = nowUs();
    const int64_t timeout = readTimeoutUs(port);
    const bool quiet = quietRead || now - lastByteAt_ >= timeout;
    if (!line_.partial.empty()) {
        if (quiet) breakLine(port);
        return;
    }
    while (!lineClear()) {
        const OwedReply& oldest = line_.owed.front();
        const bool answeredPast = quiet && oldest.sentAt <= lastByteAt_;
        if (!answeredPast && now - oldest.sentAt < kGiveUpReadTimeouts * timeout) break;
        line_.owed.pop_front();
    }
}

// Nothing that comes now can be told apart: every owed answer is given up and the line emptied.
void CommandStationPass::breakLine(SerialPort& port) {
    line_ = {};
    dropUntilQuiet(port);
}

// True when nothing follows a whole answer that could not be the next owed one; what follows the last
// owed answer is dropped to its end, and that answer is not to be used.
bool CommandStationPass::endsHere(SerialPort& port) { return !lineClear() || dropUntilQuiet(port) == 0; }

// Drops what is waiting and what follows it until the line has been quiet for a while (bounded); how
// many bytes were dropped. Nothing waiting costs nothing. Only while the line owes nothing.
int CommandStationPass::dropUntilQuiet(SerialPort& port) {
    int dropped = 0;
    uint8_t scrap[kMaxDiscard];
    for (int round = 0; round < kMaxQuietRounds; ++round) {
        const int waiting = std::min(port.bytesWaiting(), kMaxDiscard);
        if (waiting <= 0) break;
        const int got = port.read(scrap, waiting);
        if (got <= 0) break;
        dropped += got;
        if (!hooks_.sleep(kQuietMs)) break;
    }
    return dropped;
}

// --- what answers carry ---

// XEvtSen: the records up to module 0 into the image; P50: the image bytes of modules 1..m.
void CommandStationPass::applyFeedback(const Reply& r) {
    const std::vector<uint8_t>& b = r.bytes;
    const int n = static_cast<int>(b.size());
    if (r.owed.kind == ReplyKind::SensorEvents) {
        SensorRecord last{};
        const auto store = [](int index, uint8_t v) { gFeedbackImage.storeByte(index, v); };
        const int modules = walkSensorRecords(b.data(), n, store, &last);
        if (modules > 0) {
            gFeedbackImage.publish(gFeedbackByteCount);
            hooks_.showFeedback(last.first, last.second);
        }
        return;
    }
    const int count = std::min(n, kFeedbackImageSize);
    for (int i = 0; i < count; ++i) gFeedbackImage.storeByte(i, b[i]);
    gFeedbackImage.publish(count);
    if (count >= 2) hooks_.showFeedback(b[(count - 2) & ~1], b[((count - 2) & ~1) + 1]);
}

// XEvtLok: the first records that fit the link buffer, without the end byte; XEvtTrn: the 2n bytes.
void CommandStationPass::applyEvents(const Reply& r) {
    const std::vector<uint8_t>& b = r.bytes;
    if (r.owed.kind == ReplyKind::LocoEvents) {
        const size_t records = std::min((b.size() - 1) / 5, static_cast<size_t>(kMaxLocoEventRecords));
        if (records > 0) hooks_.locoEvents(std::vector<uint8_t>(b.begin(), b.begin() + static_cast<long>(5 * records)));
    } else if (b[0] != 0) {
        hooks_.accessoryEvents(std::vector<uint8_t>(b.begin() + 1, b.end()));
    }
}
