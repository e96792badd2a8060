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
// Reads of one wait: enough for the longest event list at one byte per read.
constexpr int kMaxReads = kMaxReplyRecords * 5 + 16;
// What a station takes to begin an answer it does not hold back, besides the bytes on the line.
constexpr int64_t kStationUs = 10000;
// Drops what nobody asked for in rounds of this long, until a round brings nothing (bounded).
constexpr int kQuietMs = 10;
constexpr int kMaxQuietRounds = 100;
// Owed answers this old are forgotten, and the line keeps at most this many: no station holds an answer
// back that long, and the readings stay cheap.
constexpr int64_t kForgetUs = 30'000'000;
constexpr size_t kMaxOwed = 48;
// Bytes kept unexplained before they are dropped as noise.
constexpr size_t kMaxLineBytes = 2048;

int64_t steadyUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool isFeedback(ReplyKind k) { return k == ReplyKind::SensorEvents || k == ReplyKind::S88Image; }
bool isEvents(ReplyKind k) { return k == ReplyKind::LocoEvents || k == ReplyKind::AccessoryEvents; }
bool isPollByte(uint8_t b) { return (b & 0xE0) == kCmdPoll; }

int ceilMs(int64_t us) { return static_cast<int>(std::max<int64_t>((us + 999) / 1000, 1)); }

}  // namespace

CommandStationPass::CommandStationPass(bool p50x, bool cts, CommandStationHooks hooks)
    : p50x_(p50x), cts_(cts), hooks_(std::move(hooks)) {
    stopsSeen_ = gCommandQueue.stopsAppended();
}

int64_t CommandStationPass::now() const { return hooks_.nowUs ? hooks_.nowUs() : steadyUs(); }

bool CommandStationPass::queueEmpty() {
    LinkCommand c;
    return gCommandQueue.peek(c, false) == RingTake::Empty;
}

bool CommandStationPass::stopWaiting() const { return gCommandQueue.stopsAppended() != stopsSeen_; }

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
    vestrel::SerialFormat format;
    if (port.readFormat(format) && format.baud > 0) byteUs_ = 10'000'000 / format.baud;
    readTimeoutUs_ = std::max<int64_t>(int64_t{port.timeouts().readConstant} * 1000, 1000);
    readLine(port, false);  // what came meanwhile

    if (stopWaiting()) {
        sendStopAhead(port);
        return true;
    }

    // Out of step and quiet: back in step before anything else (a poll waiting, or else once until
    // the station sends again, so that a silent station is not asked over and over).
    if (!line_.inStep() && lineQuiet() && (pendingPoll_ || !probed_)) resync(port);
    if (stopWaiting()) {
        sendStopAhead(port);
        return true;
    }
    // The questions of a poll whose answer came late follow once the line is back in step.
    if (questionsDue_ && line_.inStep() && queueEmpty()) {
        askAfterPoll(port);
        return true;
    }
    // A poll that waited goes first once the line is in step.
    if (pendingPoll_ && line_.inStep()) {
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
    if (!isPollByte(c.bytes[0])) {
        sendQueued(port, c, true);
        return true;
    }
    const P50Message m = encodeCommand(c, p50x_, lastTurnout_, hooks_.functionBits);
    if (m.length == 0) return true;
    if (line_.inStep() || (lineQuiet() && resync(port))) {
        sendPoll(port, m, false);
    } else {
        // Its answer could not be told from the owed ones: the poll waits for the line (a newer one takes
        // the place of one still waiting) and counts as unanswered now.
        pendingPoll_ = m;
        pendingCounted_ = true;
        countUnansweredPoll();
    }
    return true;
}

// A short write goes on with the rest of the same message; a message not written whole is owed nothing
// (a write that sends nothing loses it). probe: it is to get the line back in step after a quiet read
// time-out, answered at once.
bool CommandStationPass::write(SerialPort& port, const P50Message& m, bool probe) {
    const bool quiet = probe && lineQuiet();
    int sent = 0;
    while (sent < m.length) {
        const int w = port.write(m.bytes + sent, m.length - sent);
        if (w <= 0) break;
        sent += w;
    }
    if (sent == 0) return false;
    lastWriteAt_ = now();
    lastLength_ = m.length;
    if (sent < m.length || m.reply.kind == ReplyKind::None) return true;
    OwedReply owed = m.reply;
    owed.sentAt = lastWriteAt_;
    owed.inStep = line_.inStep();
    line_.expect(owed, quiet);
    if (line_.owed().size() > kMaxOwed) line_.forgetBefore(line_.owed()[line_.owed().size() - kMaxOwed].sentAt);
    line_.forgetBefore(lastWriteAt_ - kForgetUs);
    return true;
}

// await: the answer is waited for (one read time-out at most) when nothing was owed before it, which
// paces the station; behind owed answers it could only come after them, and the command goes on at once.
void CommandStationPass::sendCommand(SerialPort& port, const P50Message& m, bool await) {
    const bool inStep = line_.inStep();
    if (write(port, m) && await && inStep) readLine(port, true);
    hooks_.showReply(m.bytes[0], m.length > 1 ? m.bytes[1] : 0);
}

void CommandStationPass::sendQueued(SerialPort& port, const LinkCommand& c, bool await) {
    const uint8_t first = c.bytes[0];
    if (first == kCmdStop) {
        // A stop that went ahead was taken from the queue then; one taken here did not go ahead (queued
        // before this link began, or behind the go of an earlier stop) and goes now.
        sendStopAhead(port);
        return;
    }
    if (p50x_ && first == kCmdSolenoidsOff) {
        switchSolenoidsOff(port, c, await);
        return;
    }
    const P50Message m = encodeCommand(c, p50x_, lastTurnout_, hooks_.functionBits);
    if (m.length == 0) return;
    if (p50x_ && (first == kCmdAccessoryGreen || first == kCmdAccessoryRed) &&
        std::find(switchedOn_.begin(), switchedOn_.end(), lastTurnout_) == switchedOn_.end())
        switchedOn_.push_back(lastTurnout_);
    sendCommand(port, m, await);
}

// The stop goes on the line first, whatever the line still owes, and the commands queued before and
// after it (the speed-0 commands of the emergency stop among them) follow at once, none waiting for an
// answer, so that no locomotive sets off again when the power comes back. Polls are dropped: the link
// holds still while the power is off. The stop commands in the queue have gone ahead with this one.
void CommandStationPass::sendStopAhead(SerialPort& port) {
    stopsSeen_ = gCommandQueue.stopsAppended();
    gEmergencyState.fetch_or(0x10);
    LinkCommand stop;
    stop.bytes[0] = kCmdStop;
    stop.length = 1;
    sendCommand(port, encodeCommand(stop, p50x_, lastTurnout_, hooks_.functionBits), false);
    for (int i = 0; i < kCommandQueueSize; ++i) {
        LinkCommand c;
        const RingTake t = gCommandQueue.peek(c, false);
        if (t == RingTake::Overrun) {
            gCommandQueue.skipAll();
            hooks_.logError(1);
            return;
        }
        if (t == RingTake::Empty || c.bytes[0] == kCmdGo) return;  // the go waits for the next pass
        gCommandQueue.commit(c);
        stopsSeen_ = gCommandQueue.stopsAppended();
        if (c.bytes[0] != kCmdStop && !isPollByte(c.bytes[0])) sendQueued(port, c, false);  // the stop went
    }
}

// An XTrnt switches one address, so every address switched on since the last switch-off gets its own
// off; with none, the last one switched on is switched off again.
void CommandStationPass::switchSolenoidsOff(SerialPort& port, const LinkCommand& c, bool await) {
    if (switchedOn_.empty()) switchedOn_.push_back(lastTurnout_);
    for (uint16_t address : switchedOn_) {
        lastTurnout_ = address;
        sendCommand(port, encodeCommand(c, true, lastTurnout_, hooks_.functionBits), await);
    }
    switchedOn_.clear();
}

// counted: the poll already counted as unanswered while it waited for the line.
void CommandStationPass::sendPoll(SerialPort& port, const P50Message& m, bool counted) {
    pendingCounted_ = false;
    questionsDue_ = true;
    const int64_t before = bytesSeen_;
    const Line line = ask(port, m);
    if (bytesSeen_ == before && !counted) countUnansweredPoll();
    if (line == Line::InStep) askAfterPoll(port);
}

void CommandStationPass::countUnansweredPoll() {
    if (unansweredPolls_ >= kPollsBeforeSilence) {
        hooks_.emergencyStop(7);
        unansweredPolls_ = 0;
    } else {
        ++unansweredPolls_;
    }
}

// Each question only while no command waits and the line is in step: a command goes first, and an answer
// behind an owed one could be confused with it. Once asked, or passed over for a command, they are not
// owed any more: the next poll brings them again.
void CommandStationPass::askAfterPoll(SerialPort& port) {
    questionsDue_ = false;
    const auto free = [&] { return queueEmpty() && line_.inStep() && !stopWaiting(); };
    if (free() && !checkPower(port)) return;
    if (gEmergencyState == 0 && free()) ask(port, encodeQuery(kXEvtLok, p50x_));
    if (gEmergencyState == 0 && free()) ask(port, encodeQuery(kXEvtTrn, p50x_));
}

// The power state is taken only from a status question asked in step whose byte came whole and stood
// alone for as long as the station takes to answer. A power-off is asked once more before the trains
// stop: a stray byte where the answer was due, with the answer itself lost, reads the same. False when
// the line did not stay in step.
bool CommandStationPass::checkPower(SerialPort& port) {
    for (int asked = 0; asked < 2; ++asked) {
        status_.reset();
        if (ask(port, encodeQuery(kXStatus, p50x_)) != Line::InStep) return false;
        if (!status_ || (*status_ & 0x08)) return true;
        if (stopWaiting() || !line_.inStep()) return false;
    }
    hooks_.emergencyStop(6);
    return true;
}

// Gets the line back in step once it has been quiet for a read time-out: a status question answered at
// once shows that the station owes nothing older, since it would have sent that first. A late answer
// that happens to come just then reads the same, so a second question must find the line in step too:
// the first one's own answer would come in its way. Their values are not used; true when the line is in
// step.
bool CommandStationPass::resync(SerialPort& port) {
    probed_ = true;
    if (ask(port, encodeQuery(kXStatus, p50x_), true) != Line::InStep) return false;
    ask(port, encodeQuery(kXStatus, p50x_));
    status_.reset();
    return line_.inStep();
}

CommandStationPass::Line CommandStationPass::ask(SerialPort& port, const P50Message& m, bool probe) {
    if (!write(port, m, probe)) return line_.inStep() ? Line::InStep : Line::Owing;
    return readLine(port, true);
}

// --- reading the line ---

bool CommandStationPass::lineQuiet() const { return now() - std::max(lastByteAt_, lastWriteAt_) >= readTimeoutUs_; }

// From the end of the last message: the station receives it, begins its answer and sends one byte.
int64_t CommandStationPass::stationUs() const { return int64_t{lastLength_ + 1} * byteUs_ + kStationUs; }

// Reads the owed answers until the line is back in step (the answers it is sure of applied), or, with
// wait, until a read time-out passes without a byte; without wait only what has come. Answers with
// something to evaluate count only once their bytes have stood alone for as long as the station takes
// to answer, so that a stray byte beside them is seen.
CommandStationPass::Line CommandStationPass::readLine(SerialPort& port, bool wait) {
    bool timedOut = false;
    for (int round = 0; round < kMaxReads && open(); ++round) {
        takeWaiting(port);
        if (line_.inStep()) return Line::InStep;
        if (!line_.owes()) {
            dropUntilQuiet(port);  // nobody asked for these
            continue;
        }
        const int64_t t = now();
        // An answer under way does not stop for a read time-out: a reading that ends inside one is dead then.
        // The clock alone does not say so while the port holds bytes: the thread may have been held up
        // while they came.
        const bool stalled = timedOut || (t - lastByteAt_ >= readTimeoutUs_ && port.bytesWaiting() <= 0);
        // A long list under way is read to its end before the readings are weighed.
        const int needed = line_.stillNeeded();
        if (needed == 0 || stalled || line_.bytes().size() < 64) {
            const AnswerLine::Reading r = line_.read(stationUs());
            const bool midAnswer = r.midAnswer && !stalled;
            if (r.whole && (r.newestAnswered || r.answeredAtOnce) && !midAnswer) {
                const bool questions = std::any_of(line_.owed().begin(), line_.owed().end(),
                                                   [](const OwedReply& o) { return o.kind != ReplyKind::Ack; });
                const int64_t aloneAt = std::max(lastByteAt_, lastWriteAt_) + stationUs();
                if (!questions || t >= aloneAt) {
                    for (const Reply& a : line_.settle(r)) apply(a);
                    return Line::InStep;
                }
                if (!hooks_.sleep(ceilMs(aloneAt - t))) return Line::Owing;
                continue;
            }
            if (!r.whole && !midAnswer) {
                // Nothing explains the bytes (a byte too many, a garbled or cut answer): they are dropped
                // and the messages stay owed, since their answers may still come.
                dropUntilQuiet(port);
                continue;
            }
        }
        if (!wait || timedOut || stopWaiting()) return stopWaiting() ? Line::Stop : Line::Owing;
        // One byte at a time: a read that waits for more than has come would stamp them late.
        if (!readOne(port, 1)) {
            timedOut = true;
            overdueReads_.fetch_add(1, std::memory_order_release);
        }
    }
    return line_.inStep() ? Line::InStep : Line::Owing;
}

// Reads what is waiting, without waiting; true when bytes came.
bool CommandStationPass::takeWaiting(SerialPort& port) {
    bool any = false;
    uint8_t bytes[kChunk];
    for (int read = 0; read < kMaxReads; ++read) {
        const int waiting = port.bytesWaiting();
        if (waiting <= 0) break;
        const int got = port.read(bytes, std::min(waiting, kChunk));
        if (got <= 0) break;
        arrived(bytes, got);
        any = true;
    }
    return any;
}

// One read of up to n bytes, waiting at most the read time-out; false when nothing came.
bool CommandStationPass::readOne(SerialPort& port, int n) {
    uint8_t bytes[kChunk];
    const int got = port.read(bytes, std::min(n, kChunk));
    if (got <= 0) return false;
    arrived(bytes, got);
    return true;
}

void CommandStationPass::arrived(const uint8_t* bytes, int n) {
    lastByteAt_ = now();
    bytesSeen_ += n;
    unansweredPolls_ = 0;  // the station is there
    probed_ = false;
    line_.arrive(bytes, n, lastByteAt_);
    if (line_.bytes().size() > kMaxLineBytes) line_.dropBytes();
}

// What an answer carries, once the line is sure whose it is.
void CommandStationPass::apply(const Reply& r) {
    if (isFeedback(r.owed.kind)) applyFeedback(r);
    else if (isEvents(r.owed.kind)) applyEvents(r);
    else if (r.owed.kind == ReplyKind::Status && r.owed.inStep) status_ = r.bytes[0];
}

// Drops what is waiting and what follows it until the line has been quiet for a while (bounded), and
// the bytes kept unexplained. Nothing waiting costs nothing.
void CommandStationPass::dropUntilQuiet(SerialPort& port) {
    line_.dropBytes();
    uint8_t scrap[kMaxDiscard];
    for (int round = 0; round < kMaxQuietRounds && !stopWaiting(); ++round) {
        const int waiting = std::min(port.bytesWaiting(), kMaxDiscard);
        if (waiting <= 0) break;
        const int got = port.read(scrap, waiting);
        if (got <= 0) break;
        lastByteAt_ = now();
        bytesSeen_ += got;
        if (!hooks_.sleep(kQuietMs)) break;
    }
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
