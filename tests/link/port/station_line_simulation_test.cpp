// One seeded simulation of the link's command-station pass against a modelled command station that
// answers in order, on a clock of the simulation's own: every answer may come late (up to 3 s), not at
// all, in two pieces, with a byte too many inside it, or with stray bytes before or after it. Every
// answer with news carries the number of the message it answers, so the checks below see whose answer
// the pass applied. After every pass:
//  - no answer is applied to another message: every feedback image, locomotive and accessory record
//    the pass applies is whole news the station sent, each at most once and none older than one applied
//    before it;
//  - no power-off without a real one;
//  - every answer to a question that comes whole, on time and with nothing beside it is applied;
//  - the stop reaches the line within one pass of the key (and 0.15 s), ahead of the speed-0 commands;
//  - polling resumes: the pass never leaves a poll waiting while the line has been quiet for two read
//    time-outs.
// Bytes numbered from 0: P50X XLok 80 (4 bytes follow), XFunc 88 (3), XTrnt 90 (2), XStatus A2,
// XPwrOff A6, XPwrOn A7, XEvtLok C9, XEvtTrn CA, XEvtSen CB; in P50 each behind an "X" (58), the stop
// 61 and go 60 alone, a poll 80 + m answered with the 2m image bytes. The cases found by hand are
// rows of the same simulation; a few seeds run here, VESTREL_LINE_SIM_SEEDS=n runs n more.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "link/buffers/link_buffers.h"
#include "link/port/command_station_pass.h"
#include "platform/serial_port.h"
#include "shell/model/app_state.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int64_t kMs = 1000;
constexpr int64_t kReadTimeoutUs = 100 * kMs;
constexpr int64_t kByteUs = 10'000'000 / 2400;  // one character at 2400 Bd
constexpr int64_t kKeyToLineUs = 150 * kMs;
constexpr int kLocos = 20;
constexpr uint8_t kPoll = 0x82;  // two modules: four image bytes

// The news of message n: four bytes that only n's answer carries.
Bytes tag(int n) {
    const uint8_t lo = static_cast<uint8_t>(n), hi = static_cast<uint8_t>(n >> 8);
    return {lo, hi, static_cast<uint8_t>(lo ^ 0x5A), static_cast<uint8_t>(hi ^ 0xC3)};
}
std::optional<int> untag(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    if (c != (a ^ 0x5A) || d != (b ^ 0xC3)) return std::nullopt;
    return a | (b << 8);
}

// What goes wrong with one answer.
struct Fault {
    int64_t lateUs = 0;  // beyond the station's own time
    bool dropped = false;
    int64_t splitGapUs = 0;  // in two pieces with this gap
    bool extraByte = false;  // a byte too many inside it
    Bytes before, after;     // stray bytes beside it
    int64_t strayGapUs = 5 * kMs;
    int64_t ownUs = -1;  // the station's own time, -1: its usual 2..6 ms
};

struct Answer {
    int message = 0;
    uint8_t code = 0;  // P50X code, or P50's poll byte
    bool news = false;
    Fault fault;
    int64_t received = 0, start = 0, end = 0;  // the message at the station; the answer's first and last byte
    bool checked = false;
};

// The station and the line between it and the pass, on the simulation's clock. It answers every message
// in the order it received them: an answer held back holds back those after it.
class Station {
public:
    explicit Station(bool p50x) : p50x_(p50x) {}

    bool p50x() const { return p50x_; }
    void setPower(bool on) { power_ = on; }
    bool power() const { return power_; }
    // The fault of the next answer to a code (scripted rows), else the random one.
    void scriptFault(uint8_t code, Fault f) { script_[code].push_back(std::move(f)); }
    std::function<Fault(uint8_t code)> randomFault;
    std::function<bool(uint8_t code)> randomNews;

    // Bytes written by the pass, received whole at `at`.
    void receive(const uint8_t* b, int n, int64_t at) {
        for (int i = 0; i < n; ++i) {
            input_.push_back(b[i]);
            takeMessages(at);
        }
    }
    // Bytes on their way that have reached the pass by `now`.
    int waiting(int64_t now) const {
        int n = 0;
        for (auto it = line_.begin(); it != line_.end() && it->first <= now; ++it) ++n;
        return n;
    }
    std::optional<int64_t> nextByteAt() const {
        if (line_.empty()) return std::nullopt;
        return line_.begin()->first;
    }
    uint8_t takeByte() {
        const uint8_t b = line_.begin()->second;
        line_.erase(line_.begin());
        return b;
    }

    struct Message {
        Bytes bytes;
        int64_t at;
    };
    const std::vector<Message>& messages() const { return messages_; }
    std::vector<Answer>& answers() { return answers_; }
    // Times at which something went wrong on the line (a fault's span, a stray byte).
    const std::vector<std::pair<int64_t, int64_t>>& faults() const { return faultSpans_; }
    int64_t lastByteAt() const { return lastByteAt_; }
    // News sent, by kind: message number -> the code that asked for it.
    const std::map<int, uint8_t>& newsSent() const { return newsSent_; }

private:
    void takeMessages(int64_t at) {
        const uint8_t b = input_[0];
        size_t length = 1;
        if (p50x_) {
            length = p50xLength(b);
        } else if (b == 0x58) {
            length = input_.size() >= 2 ? 1 + p50xLength(input_[1]) : 2;
        } else if ((b & 0xE0) == 0x80 || (b & 0xE0) == 0x60 || b == 0x20) {
            length = 1;
        } else {
            length = 2;
        }
        if (input_.size() < length) return;
        messages_.push_back({input_, at});
        const Bytes m = std::exchange(input_, {});
        answer(m, at);
    }
    static size_t p50xLength(uint8_t c) {
        switch (c) {
        case 0x80: return 5;
        case 0x88: return 4;
        case 0x90: return 3;
        default: return 1;
        }
    }
    void answer(const Bytes& m, int64_t at) {
        const bool x = !p50x_ && m[0] == 0x58;
        const uint8_t code = x ? m[1] : m[0];
        const int number = static_cast<int>(messages_.size());
        Bytes a;
        bool news = false;
        if (!p50x_ && !x) {
            if (code == kPoll) {
                a = tag(number);
                news = true;
            }
        } else if (code == 0xA2) {
            a = {static_cast<uint8_t>(power_ ? 0x08 : 0x00)};
        } else if (code == 0xC9 || code == 0xCA || code == 0xCB) {
            news = randomNews && randomNews(code);
            const Bytes t = tag(number);
            if (code == 0xC9) a = news ? Bytes{static_cast<uint8_t>(t[0] & 0x7F), t[1], t[2], t[3], static_cast<uint8_t>(t[0] >> 7), 0x80} : Bytes{0x80};
            if (code == 0xCA) a = news ? Bytes{0x02, t[0], t[1], t[2], t[3]} : Bytes{0x00};
            if (code == 0xCB) a = news ? Bytes{0x01, t[0], t[1], 0x02, t[2], t[3], 0x00} : Bytes{0x00};
        } else {
            a = {0x00};
        }
        if (a.empty()) return;
        Answer ans;
        ans.message = number;
        ans.code = code;
        ans.news = news;
        ans.received = at;
        auto s = script_.find(code);
        if (s != script_.end() && !s->second.empty()) {
            ans.fault = s->second.front();
            s->second.erase(s->second.begin());
        } else if (randomFault) {
            ans.fault = randomFault(code);
        }
        const Fault& f = ans.fault;
        const int64_t own = f.ownUs >= 0 ? f.ownUs : 2 * kMs + (number * 7919 % 5) * kMs;
        ans.start = std::max(at + own + f.lateUs, busyUntil_ + kByteUs);
        if (f.lateUs > 0) faultSpans_.push_back({at, ans.start});
        Bytes sent = f.dropped ? Bytes{} : a;
        if (f.extraByte) sent.insert(sent.begin() + static_cast<long>(sent.size() / 2 + 1), 0x01);
        int64_t t = ans.start;
        ans.end = ans.start;
        for (size_t i = 0; i < sent.size(); ++i) {
            if (f.splitGapUs > 0 && i == (sent.size() + 1) / 2) t += f.splitGapUs;
            put(t, sent[i]);
            ans.end = t;
            t += kByteUs;
        }
        if (f.dropped) faultSpans_.push_back({ans.start, ans.start + 2 * kReadTimeoutUs});
        else busyUntil_ = ans.end;
        int64_t s0 = ans.start - f.strayGapUs;
        for (uint8_t b : f.before) {
            put(s0, b);
            faultSpans_.push_back({s0, s0});
            s0 += kByteUs;
        }
        int64_t s1 = ans.end + f.strayGapUs;
        for (uint8_t b : f.after) {
            put(s1, b);
            faultSpans_.push_back({s1, s1});
            s1 += kByteUs;
        }
        if (f.extraByte) faultSpans_.push_back({ans.start, ans.end});
        if (news && !f.dropped) newsSent_[number] = code;
        answers_.push_back(ans);
    }
    void put(int64_t at, uint8_t b) {
        line_.insert({at, b});
        lastByteAt_ = std::max(lastByteAt_, at);
    }

    const bool p50x_;
    bool power_ = true;
    Bytes input_;
    std::multimap<int64_t, uint8_t> line_;
    int64_t busyUntil_ = 0, lastByteAt_ = 0;
    std::vector<Message> messages_;
    std::vector<Answer> answers_;
    std::vector<std::pair<int64_t, int64_t>> faultSpans_;
    std::map<uint8_t, std::vector<Fault>> script_;
    std::map<int, uint8_t> newsSent_;
};

std::string hex(const uint8_t* b, int n) {
    std::string s;
    char buf[4];
    for (int i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%02X ", b[i]);
        s += buf;
    }
    return s;
}

// The pass's port to the station. Time moves only here: a write takes its bytes' time on the line, a
// read waits for bytes up to the read time-out. What the rest of the program does meanwhile (a key)
// happens as the clock passes its moment.
class SimPort final : public vestrel::SerialPort {
public:
    SimPort(Station& s, int64_t& clock, std::function<void()> onTick) : station_(s), clock_(clock), onTick_(std::move(onTick)) {}
    std::function<void(const std::string&)> trace;
    void advanceTo(int64_t t) {
        if (t > clock_) clock_ = t;
        onTick_();
    }

    const std::string& name() const override { return name_; }
    bool alive() override { return true; }
    bool setFormat(const vestrel::SerialFormat&) override { return true; }
    bool readFormat(vestrel::SerialFormat& f) override {
        f = {2400, 8, 'N', 1};
        return true;
    }
    vestrel::SerialTimeouts timeouts() const override { return {0, 0, static_cast<int>(kReadTimeoutUs / kMs), 0, 100}; }
    void setTimeouts(const vestrel::SerialTimeouts&) override {}
    int write(const uint8_t* bytes, int n) override {
        advanceTo(clock_ + n * kByteUs);
        station_.receive(bytes, n, clock_);
        if (trace) trace("write " + hex(bytes, n));
        return n;
    }
    int read(uint8_t* bytes, int n) override {
        const int64_t deadline = clock_ + kReadTimeoutUs;
        int got = 0;
        while (got < n) {
            const std::optional<int64_t> next = station_.nextByteAt();
            if (!next || *next > deadline) {
                advanceTo(deadline);
                break;
            }
            advanceTo(*next);
            bytes[got++] = station_.takeByte();
        }
        if (trace) trace("read " + hex(bytes, got) + (got < n ? " (time-out)" : ""));
        return got;
    }
    int bytesWaiting() override { return station_.waiting(clock_); }
    void purgeReceive() override {}
    bool drain() override { return true; }
    void setDtr(bool) override {}
    void setRts(bool) override {}
    bool dtr() const override { return true; }
    vestrel::LineState cts() override { return vestrel::LineState::Unreadable; }
    vestrel::LineState dsr() override { return vestrel::LineState::Unreadable; }

private:
    Station& station_;
    int64_t& clock_;
    std::function<void()> onTick_;
    std::string name_ = "COM1";
};

const Bytes kSpeed0{0x58, 0x80, 0x00, 0x00, 0x00, 0x40};

// The program around the pass: the engine queues a poll every poll period, the user drives locomotives,
// presses the space bar and gives OK, and the checks watch everything the pass does.
class Simulation {
public:
    Simulation(bool p50x, uint32_t seed) : station(p50x), rng_(seed), port_(station, clock_, [this] { tick(); }) {
        gCommandQueue.reset();
        gEmergencyState = 0;
        gRunWithTrack = 1;
        gFeedbackByteCount = 4;
        gFeedbackImage.clearBytes();
        CommandStationHooks h;
        h.emergencyStop = [this](int reason) { stops_.push_back({reason, clock_}); };
        h.functionBits = [](uint16_t) { return 0; };
        h.locoEvents = [this](const Bytes& r) { applied("locomotive record", r, 5, 0xC9); };
        h.accessoryEvents = [this](const Bytes& r) { applied("accessory record", r, 4, 0xCA); };
        h.showFeedback = [this](uint8_t, uint8_t) {
            const Bytes image{gFeedbackImage.byteAt(0), gFeedbackImage.byteAt(1), gFeedbackImage.byteAt(2), gFeedbackImage.byteAt(3)};
            applied("feedback", image, 4, station.p50x() ? 0xCB : kPoll);
        };
        h.clearFeedback = [] {};
        h.showReply = [](uint8_t, uint8_t) {};
        h.selectFormat = [] {};
        h.logError = [](int) {};
        h.sleep = [this](int ms) {
            port_.advanceTo(clock_ + ms * kMs);
            return true;
        };
        h.nowUs = [this] { return clock_; };
        pass_.emplace(p50x, false, std::move(h));
        port_.trace = [this](const std::string& t) { note(t); };
    }
    void note(const std::string& t) {
        trace_.push_back(std::to_string(clock_ / 1000) + "." + std::to_string(clock_ % 1000 / 100) + " " + t);
        if (trace_.size() > 60) trace_.erase(trace_.begin());
    }
    std::string lastTrace() const {
        std::string s;
        for (const std::string& t : trace_) s += "\n    " + t;
        return s;
    }
    ~Simulation() {
        gCommandQueue.reset();
        gEmergencyState = 0;
        gRunWithTrack = 0;
        gFeedbackByteCount = 0;
    }

    Station station;
    // Moments at which the user presses the space bar (the OK follows after `okAfterUs`).
    std::vector<int64_t> keys;
    int64_t okAfterUs = 600 * kMs;
    int64_t pollPeriodUs = 400 * kMs;
    // Chance per millisecond of a command from the user.
    double commandRate = 0;
    // What happens at a moment (the rows of the cases found by hand).
    std::vector<std::pair<int64_t, std::function<void()>>> actions;
    std::vector<std::string> failures;

    void runFor(int64_t us) {
        const int64_t end = clock_ + us;
        while (clock_ < end && failures.size() < 5) {
            tick();
            if (gEmergencyState & 0x10) {
                port_.advanceTo(clock_ + 10 * kMs);  // the link holds still while the power is off
                continue;
            }
            const size_t before = station.messages().size();
            passStart_ = clock_;
            if (!pass_->run(port_)) port_.advanceTo(clock_ + 10 * kMs);
            checkAfterPass(before);
        }
    }
    // Queues a command as the user's keys do.
    void queue(const Bytes& b) { gCommandQueue.append(b.data(), static_cast<int>(b.size()), false, b.size() == 1 && (b[0] & 0xE0) == 0x60); }

    int64_t now() const { return clock_; }
    const std::vector<std::pair<int, int64_t>>& stops() const { return stops_; }
    const std::set<int>& appliedMessages() const { return applied_; }
    // Key to line of every stop, microseconds.
    const std::vector<int64_t>& keyToLine() const { return keyToLine_; }
    // The first message that reached the station after `t`, and when.
    std::optional<Station::Message> firstMessageAfter(int64_t t, uint8_t code) const {
        for (const Station::Message& m : station.messages())
            if (m.at >= t && codeOf(m.bytes) == code) return m;
        return std::nullopt;
    }
    uint8_t codeOf(const Bytes& m) const { return !station.p50x() && m.size() >= 2 && m[0] == 0x58 ? m[1] : m[0]; }
    // The number of the first poll that reached the station at or after `t` (0: none).
    int firstPollAfter(int64_t t) const {
        const auto& m = station.messages();
        for (size_t i = 0; i < m.size(); ++i)
            if (m[i].at >= t && (station.p50x() ? m[i].bytes[0] == 0xCB : m[i].bytes == Bytes{kPoll})) return static_cast<int>(i + 1);
        return 0;
    }
    int pollCode() const { return station.p50x() ? 0xCB : kPoll; }

private:
    // What the rest of the program does as the clock passes: the engine's poll, the user's keys.
    void tick() {
        if (inTick_) return;
        inTick_ = true;
        for (auto& [at, action] : actions) {
            if (at > clock_ || !action) continue;
            std::function<void()> a = std::exchange(action, {});
            a();
        }
        while (nextPoll_ <= clock_) {
            if (!(gEmergencyState & 0x10) && gEmergencyState == 0) {
                queue({kPoll});
                if (!pollWaitingSince_) pollWaitingSince_ = nextPoll_;
            }
            nextPoll_ += pollPeriodUs;
        }
        while (nextCommand_ <= clock_) {
            if (commandRate <= 0) {  // no commands: nothing to draw (a rate of 0 draws an endless gap)
                nextCommand_ = clock_ + 1;
                break;
            }
            if (gEmergencyState == 0) {
                const uint8_t loco = static_cast<uint8_t>(1 + rng_() % kLocos), speed = static_cast<uint8_t>(rng_() % 100);
                queue({0x58, 0x80, loco, 0x00, speed, 0x60});
            }
            nextCommand_ += static_cast<int64_t>(std::exponential_distribution<double>(commandRate)(rng_) * kMs) + 1;
        }
        if (nextKey_ < keys.size() && keys[nextKey_] <= clock_ && gEmergencyState == 0) {
            // The space bar: the state, the stop, then a speed-0 command for every locomotive on the track.
            keyAt_ = clock_;
            gEmergencyState = 1;
            queue({0x61});
            // (The program holds back those that find no room in the queue; here they are left out.)
            queuedLocos_.clear();
            for (int l = 1; l <= kLocos; ++l) {
                Bytes s = kSpeed0;
                s[2] = static_cast<uint8_t>(l);
                if (gCommandQueue.append(s.data(), static_cast<int>(s.size()), false)) queuedLocos_.insert(s[2]);
            }
            okAt_ = clock_ + okAfterUs;
            ++nextKey_;
            pollWaitingSince_.reset();
        }
        if (okAt_ && clock_ >= *okAt_) {
            gEmergencyState = 0;
            queue({0x60});
            okAt_.reset();
            quietFrom_ = clock_ + 2 * kReadTimeoutUs;
        }
        inTick_ = false;
    }

    void fail(const std::string& what) {
        if (failures.size() < 5) failures.push_back(what + " at " + std::to_string(clock_ / kMs) + " ms" + (std::getenv("VESTREL_LINE_SIM_TRACE") ? lastTrace() : ""));
    }

    // Records of `size` bytes applied by the pass: each must be news the station sent for this code,
    // applied once, none older than one applied before.
    void applied(const char* what, const Bytes& records, size_t size, uint8_t code) {
        for (size_t i = 0; i + size <= records.size(); i += size) {
            const uint8_t* r = records.data() + i;
            std::optional<int> n;
            if (code == 0xC9) n = untag(static_cast<uint8_t>(r[0] | (r[4] << 7)), r[1], r[2], r[3]);
            else n = untag(r[0], r[1], r[2], r[3]);
            const auto sent = n ? station.newsSent().find(*n) : station.newsSent().end();
            note(std::string("applied ") + what + " " + hex(r, static_cast<int>(size)));
            if (!n || sent == station.newsSent().end() || sent->second != code) {
                fail(std::string(what) + " that no answer of its kind carried");
                continue;
            }
            if (applied_.count(*n)) fail(std::string(what) + " of message " + std::to_string(*n) + " applied twice");
            int& last = lastApplied_[code];
            if (*n < last) fail(std::string(what) + " of message " + std::to_string(*n) + " after that of " + std::to_string(last));
            last = std::max(last, *n);
            applied_.insert(*n);
        }
    }

    bool faultWithin(int64_t from, int64_t to) const {
        for (const auto& [a, b] : station.faults())
            if (b >= from && a <= to) return true;
        return false;
    }

    void checkAfterPass(size_t messagesBefore) {
        // No power-off without a real one (and no stop for silence on a station that talks).
        for (; stopsChecked_ < stops_.size(); ++stopsChecked_) {
            if (stops_[stopsChecked_].first == 6 && station.power()) fail("power-off stop without a power-off");
            if (stops_[stopsChecked_].first == 7) fail("no-communication stop");
        }
        const auto& messages = station.messages();
        // The stop: the first message written after the key, within one pass and the time allowed, the
        // speed-0 commands after it.
        if (keyAt_) {
            const std::optional<Station::Message> stop = firstMessageAfter(*keyAt_, station.p50x() ? 0xA6 : 0x61);
            if (!stop) {
                if (passStart_ > *keyAt_) fail("the stop was not on the line after one pass of the key");
            } else {
                keyToLine_.push_back(stop->at - *keyAt_);
                if (stop->at - *keyAt_ > kKeyToLineUs)
                    fail("the stop reached the line " + std::to_string((stop->at - *keyAt_) / kMs) + " ms after the key");
                int before = 0;  // only the message on its way when the key came
                for (const Station::Message& m : messages) before += m.at > *keyAt_ && m.at < stop->at;
                if (before > 1) fail(std::to_string(before) + " messages went on the line between the key and the stop");
                keyAt_.reset();
            }
        }
        // No locomotive sets off when the power comes back: the speed-0 command of every locomotive went
        // on the line between the stop and the go.
        for (size_t i = messagesBefore; i < messages.size(); ++i) {
            const Bytes& m = messages[i].bytes;
            const Bytes x = !station.p50x() && m.size() > 1 && m[0] == 0x58 ? Bytes(m.begin() + 1, m.end()) : m;
            if (m == Bytes{static_cast<uint8_t>(station.p50x() ? 0xA6 : 0x61)}) {
                stopped_ = true;
                stoppedLocos_.clear();
            } else if (stopped_ && x.size() == 5 && x[0] == 0x80 && x[2] == 0 && x[3] == 0) {
                stoppedLocos_.insert(x[1]);
            } else if (stopped_ && m == Bytes{static_cast<uint8_t>(station.p50x() ? 0xA7 : 0x60)}) {
                if (stoppedLocos_ != queuedLocos_)
                    fail(std::to_string(stoppedLocos_.size()) + " of the " + std::to_string(queuedLocos_.size()) +
                         " locomotives queued told speed 0 before the go");
                stopped_ = false;
            }
        }
        // Polling resumes: no poll waits while the line has been quiet for two read time-outs.
        for (size_t i = messagesBefore; i < messages.size(); ++i)
            if (station.p50x() ? messages[i].bytes[0] == 0xCB : messages[i].bytes == Bytes{kPoll}) pollWaitingSince_.reset();
        if (pollWaitingSince_ && gEmergencyState == 0 && clock_ >= quietFrom_) {
            const int64_t lineQuietSince = std::max({*pollWaitingSince_, station.lastByteAt(),
                                                     messages.empty() ? int64_t{0} : messages.back().at});
            if (clock_ - lineQuietSince > 2 * kReadTimeoutUs + 20 * kMs) {
                fail("a poll waited on a quiet line for " + std::to_string((clock_ - lineQuietSince) / kMs) + " ms");
                pollWaitingSince_.reset();
            }
        }
        // Every answer to a question that came whole, on time and with nothing beside it is applied once
        // the pass has had a read time-out to read it.
        for (Answer& a : station.answers()) {
            if (a.checked || !a.news || clock_ < a.end + kReadTimeoutUs + 30 * kMs) continue;
            a.checked = true;
            const Fault& f = a.fault;
            const bool clean = !f.dropped && f.lateUs == 0 && !f.extraByte && f.before.empty() && f.after.empty();
            const Station::Message& m = messages[static_cast<size_t>(a.message - 1)];
            if (!clean || faultWithin(m.at - 2 * kReadTimeoutUs, a.end + 30 * kMs) || nearKey(m.at, a.end)) continue;
            if (!applied_.count(a.message)) fail("the clean answer to message " + std::to_string(a.message) + " was not applied");
        }
    }
    bool nearKey(int64_t from, int64_t to) const {
        for (int64_t k : keys)
            if (k <= to + kMs * 1000 && k + okAfterUs + 2 * kReadTimeoutUs >= from) return true;
        return false;
    }

    int64_t clock_ = 0;
    std::mt19937 rng_;
    SimPort port_;
    std::optional<CommandStationPass> pass_;
    std::vector<std::pair<int, int64_t>> stops_;
    size_t stopsChecked_ = 0;
    std::set<int> applied_;
    std::map<uint8_t, int> lastApplied_;
    std::vector<int64_t> keyToLine_;
    int64_t nextPoll_ = 0, nextCommand_ = 0, passStart_ = 0, quietFrom_ = 0;
    size_t nextKey_ = 0;
    std::optional<int64_t> keyAt_, okAt_, pollWaitingSince_;
    bool stopped_ = false;             // a stop went on the line and its go not yet
    std::set<uint8_t> stoppedLocos_;   // locomotives told speed 0 since
    std::set<uint8_t> queuedLocos_;    // locomotives whose speed-0 command the key queued
    bool inTick_ = false;
    std::vector<std::string> trace_;
};

// Random faults of a rough line and a station that now and then slows down: of the answers, `faults`
// go wrong, a fifth of those late (a twentieth by up to 3 s, the rest by up to 0.3 s), a fifth dropped,
// the rest split, with a byte too many or with stray bytes beside them.
void randomLine(Simulation& sim, uint32_t seed, double faults) {
    auto rng = std::make_shared<std::mt19937>(seed * 2654435761u + 1);
    sim.station.randomFault = [rng, faults](uint8_t) {
        std::uniform_real_distribution<double> u(0, 1);
        Fault f;
        const double r = u(*rng) / faults;
        if (r < 0.01) f.lateUs = static_cast<int64_t>(u(*rng) * 3000) * kMs;
        else if (r < 0.2) f.lateUs = static_cast<int64_t>(u(*rng) * 300) * kMs;
        else if (r < 0.4) f.dropped = true;
        else if (r < 0.55) f.splitGapUs = static_cast<int64_t>(5 + u(*rng) * 55) * kMs;
        else if (r < 0.7) f.extraByte = true;
        else if (r < 0.85) f.before = {static_cast<uint8_t>((*rng)())};
        else if (r < 1) f.after = {static_cast<uint8_t>((*rng)())};
        if (u(*rng) < 0.3) f.strayGapUs = static_cast<int64_t>(1 + u(*rng) * 30) * kMs;
        return f;
    };
    sim.station.randomNews = [rng](uint8_t) { return (*rng)() % 2 == 0; };
    sim.commandRate = 1.0 / 250;  // a command every 0.25 s on average
    std::mt19937 keys(seed);
    for (int64_t t = 3000 * kMs; t < 600'000 * kMs; t += static_cast<int64_t>(4000 + keys() % 8000) * kMs) sim.keys.push_back(t);
}

std::string report(const Simulation& sim) {
    std::string s;
    for (const std::string& f : sim.failures) s += "\n  " + f;
    return s;
}

}  // namespace

TEST(StationLineSimulation, EveryAnswerStaysWithItsMessageUnderRandomFaults) {
    std::vector<uint32_t> seeds{1, 2, 3, 4};
    if (const char* more = std::getenv("VESTREL_LINE_SIM_SEEDS"))
        for (int i = 0, n = std::atoi(more); i < n; ++i) seeds.push_back(1000 + static_cast<uint32_t>(i));
    if (const char* one = std::getenv("VESTREL_LINE_SIM_SEED")) seeds = {static_cast<uint32_t>(std::atoi(one))};
    for (uint32_t seed : seeds) {
        for (bool p50x : {true, false}) {
            if (const char* only = std::getenv("VESTREL_LINE_SIM_P50X"); only && (std::atoi(only) != 0) != p50x) continue;
            SCOPED_TRACE("seed " + std::to_string(seed) + (p50x ? " P50X" : " P50"));
            Simulation sim(p50x, seed);
            randomLine(sim, seed, 0.3);
            sim.runFor(90'000 * kMs);
            EXPECT_TRUE(sim.failures.empty()) << report(sim);
            EXPECT_GT(sim.appliedMessages().size(), 20u) << "the feedback got through" << (std::getenv("VESTREL_LINE_SIM_TRACE") ? sim.lastTrace() : "");
        }
    }
}

TEST(StationLineSimulation, TheCasesFoundByHand) {
    // Each row on a punctual station (every answer with news) with one fault made at 1 s, in both
    // protocols; polls every 0.4 s from 0. Besides the checks after every pass, each row says what must
    // have reached the model.
    struct Row {
        const char* what;
        std::function<void(Simulation&)> setUp;
        std::function<void(Simulation&)> check;
    };
    const auto fault = [](Simulation& sim, int code, Fault f) { sim.station.scriptFault(static_cast<uint8_t>(code), std::move(f)); };
    const auto late = [](int64_t us) {
        Fault f;
        f.lateUs = us;
        return f;
    };
    const auto dropped = [] {
        Fault f;
        f.dropped = true;
        return f;
    };
    const auto strayAtQuestion = [](uint8_t stray) {
        Fault f;
        f.before = {stray};
        f.ownUs = 14 * kMs;  // the station's own answer 13 ms after the stray
        f.strayGapUs = 13 * kMs;
        return f;
    };
    const auto pollApplied = [](Simulation& sim, int64_t after, const char* which) {
        const int poll = sim.firstPollAfter(after);
        ASSERT_NE(poll, 0) << which;
        EXPECT_TRUE(sim.appliedMessages().count(poll)) << which << " (message " << poll << ")";
    };
    // Answers that the station dropped or sent late: the first poll after the fault reaches the line
    // within two read time-outs of the fault (or at its own time, when that is later).
    const auto pollResumes = [](Simulation& sim) {
        for (const Answer& a : sim.station.answers()) {
            if (!a.fault.dropped) continue;
            const int poll = sim.firstPollAfter(a.start);
            ASSERT_NE(poll, 0);
            const int64_t due = std::max(a.start + 2 * kReadTimeoutUs, (a.start / sim.pollPeriodUs + 1) * sim.pollPeriodUs) + 30 * kMs;
            EXPECT_LE(sim.station.messages()[static_cast<size_t>(poll - 1)].at, due) << "the poll after the lost answer";
            EXPECT_TRUE(sim.appliedMessages().count(poll)) << "its news";
        }
    };
    const Bytes xlok{0x58, 0x80, 0x03, 0x00, 0x40, 0x60};
    const std::vector<Row> rows = {
        {"two answers each more than a read time-out late, then a poll with news",
         [&](Simulation& sim) {
             sim.actions.push_back({1000 * kMs, [&sim, &fault, &late, xlok] {
                                        fault(sim, 0x80, late(250 * kMs));
                                        fault(sim, 0x80, late(250 * kMs));
                                        sim.queue(xlok);
                                        sim.queue(xlok);
                                    }});
         },
         [&](Simulation& sim) { pollApplied(sim, 1000 * kMs, "the poll after the late answers"); }},
        {"a poll answer 2.5 s late",
         [&](Simulation& sim) { sim.actions.push_back({1000 * kMs, [&] { fault(sim, sim.pollCode(), late(2500 * kMs)); }}); },
         [&](Simulation& sim) {
             pollApplied(sim, 1000 * kMs, "the late answer");
             pollApplied(sim, 4000 * kMs, "the poll after it");
         }},
        {"a stray 00 as the status is asked, the station's own answer 13 ms later",
         [&](Simulation& sim) { sim.actions.push_back({1000 * kMs, [&] { fault(sim, 0xA2, strayAtQuestion(0x00)); }}); },
         [&](Simulation& sim) { pollApplied(sim, 1500 * kMs, "the next poll"); }},
        {"a stray E1 as the status is asked, the station's own answer 13 ms later",
         [&](Simulation& sim) { sim.actions.push_back({1000 * kMs, [&] { fault(sim, 0xA2, strayAtQuestion(0xE1)); }}); },
         [&](Simulation& sim) { pollApplied(sim, 1500 * kMs, "the next poll"); }},
        {"a stray 00 where the status was due, the station's own answer 0.3 s late",
         [&](Simulation& sim) {
             sim.actions.push_back({1000 * kMs, [&] {
                                        Fault f = strayAtQuestion(0x00);
                                        f.ownUs = 300 * kMs;
                                        f.strayGapUs = 299 * kMs;
                                        fault(sim, 0xA2, f);
                                    }});
         },
         [&](Simulation& sim) { pollApplied(sim, 2000 * kMs, "a poll after it"); }},
        {"a stray 00 where the status was due, the station's own answer lost",
         [&](Simulation& sim) {
             sim.actions.push_back({1000 * kMs, [&] {
                                        Fault f = strayAtQuestion(0x00);
                                        f.dropped = true;
                                        fault(sim, 0xA2, f);
                                    }});
         },
         [&](Simulation& sim) { pollApplied(sim, 2000 * kMs, "a poll after it"); }},
        {"the stop with 20 locomotives while a status answer is 1.5 s late",
         [&](Simulation& sim) {
             sim.actions.push_back({1000 * kMs, [&] { fault(sim, 0xA2, late(1500 * kMs)); }});
             sim.keys = {1300 * kMs};
         },
         [&](Simulation& sim) {
             ASSERT_EQ(sim.keyToLine().size(), 1u);
             EXPECT_LE(sim.keyToLine()[0], kKeyToLineUs);
         }},
        {"the stop with 20 locomotives after a lost poll answer",
         [&](Simulation& sim) {
             sim.actions.push_back({1000 * kMs, [&] { fault(sim, sim.pollCode(), dropped()); }});
             sim.keys = {1300 * kMs};
         },
         [&](Simulation& sim) {
             ASSERT_EQ(sim.keyToLine().size(), 1u);
             EXPECT_LE(sim.keyToLine()[0], kKeyToLineUs);
         }},
        {"a lost status answer", [&](Simulation& sim) { sim.actions.push_back({1000 * kMs, [&] { fault(sim, 0xA2, dropped()); }}); },
         pollResumes},
        {"a lost poll answer", [&](Simulation& sim) { sim.actions.push_back({1000 * kMs, [&] { fault(sim, sim.pollCode(), dropped()); }}); },
         pollResumes},
        {"a lost XEvtLok answer", [&](Simulation& sim) { sim.actions.push_back({1000 * kMs, [&] { fault(sim, 0xC9, dropped()); }}); },
         pollResumes},
        {"a lost XEvtTrn answer", [&](Simulation& sim) { sim.actions.push_back({1000 * kMs, [&] { fault(sim, 0xCA, dropped()); }}); },
         pollResumes},
        {"a lost XLok answer",
         [&](Simulation& sim) {
             sim.actions.push_back({1100 * kMs, [&sim, &fault, &dropped, xlok] {
                                        fault(sim, 0x80, dropped());
                                        sim.queue(xlok);
                                    }});
         },
         pollResumes},
        {"a power-off answer that comes 0.3 s late, when the power is back",
         [&](Simulation& sim) {
             // The poll at 1.2 s asks the status at once; the station says off and answers late.
             sim.actions.push_back({1150 * kMs, [&] {
                                        sim.station.setPower(false);
                                        fault(sim, 0xA2, late(300 * kMs));
                                    }});
             sim.actions.push_back({1230 * kMs, [&] { sim.station.setPower(true); }});
         },
         [&](Simulation& sim) {
             const auto& a = sim.station.answers();
             EXPECT_TRUE(std::any_of(a.begin(), a.end(), [](const Answer& x) { return x.code == 0xA2 && x.fault.lateUs > 0; }));
             EXPECT_TRUE(sim.stops().empty()) << "no stop for a power state that came late";
         }},
        {"an XEvtLok answer 0.3 s late with a stray byte after it",
         [&](Simulation& sim) {
             sim.actions.push_back({1000 * kMs, [&] {
                                        Fault f = late(300 * kMs);
                                        f.after = {0x08};
                                        f.strayGapUs = 1 * kMs;
                                        fault(sim, 0xC9, f);
                                    }});
         },
         [&](Simulation& sim) {
             for (const Answer& a : sim.station.answers()) {
                 if (a.code == 0xC9 && !a.fault.after.empty()) {
                     EXPECT_FALSE(sim.appliedMessages().count(a.message)) << "where it ends cannot be known";
                 }
             }
             pollApplied(sim, 2000 * kMs, "a poll after it");
         }},
        {"the station's power is off",
         [&](Simulation& sim) { sim.actions.push_back({1000 * kMs, [&] { sim.station.setPower(false); }}); },
         [&](Simulation& sim) {
             EXPECT_TRUE(std::any_of(sim.stops().begin(), sim.stops().end(), [](const auto& s) { return s.first == 6; }));
         }},
    };
    for (const Row& row : rows) {
        for (bool p50x : {true, false}) {
            SCOPED_TRACE(std::string(row.what) + (p50x ? " (P50X)" : " (P50)"));
            Simulation sim(p50x, 7);
            sim.station.randomNews = [](uint8_t) { return true; };
            row.setUp(sim);
            sim.runFor(6000 * kMs);
            EXPECT_TRUE(sim.failures.empty()) << report(sim);
            row.check(sim);
        }
    }
}
