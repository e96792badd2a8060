// How soon a key and the emergency stop reach the command station's line, through the link's pass on a
// pseudo-terminal, against a station that answers in order at 2400 Bd: punctual, and after one answer
// of each kind that comes 1.5 s late or not at all, with 1 and 20 locomotives on the track, in P50X and
// in P50. Counters: key_ms, a speed command from the moment it is queued until the station has it whole;
// stop_ms, from the call of the emergency stop until the station has the stop whole. Goal: the stop
// within 0.15 s in every case.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "link/buffers/link_buffers.h"
#include "link/port/command_station_pass.h"
#include "operation/control/emergency_stop.h"
#include "operation/model/train_model.h"
#include "platform/serial_port.h"
#include "shell/model/app_state.h"
#include "shell/model/settings.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;
constexpr auto kByte = std::chrono::microseconds(10'000'000 / 2400);

enum class Fault { None, Late, Dropped };

// A command station on the master side of a pseudo-terminal: it takes the bytes in at 2400 Bd and
// answers every message in order, each answer 3 ms after its message plus its bytes' time.
class Station {
public:
    explicit Station(bool p50x) : p50x_(p50x) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master_);
        unlockpt(master_);
        slave_ = ptsname(master_);
        reader_ = std::thread([this] { read(); });
        answerer_ = std::thread([this] { answer(); });
    }
    ~Station() {
        stop_ = true;
        changed_.notify_all();
        reader_.join();
        answerer_.join();
        close(master_);
    }
    const std::string& slave() const { return slave_; }
    void fault(uint8_t code, Fault f) {
        std::lock_guard<std::mutex> l(m_);
        faults_[code] = f;
    }
    // When a message with this code (behind the "X" in P50) was last received whole, after `since`.
    std::optional<Clock::time_point> received(uint8_t code, Clock::time_point since) {
        std::lock_guard<std::mutex> l(m_);
        for (auto it = log_.rbegin(); it != log_.rend(); ++it)
            if (it->first == code && it->second >= since) return it->second;
        return std::nullopt;
    }
    // Nothing to answer and nothing received for 50 ms.
    bool idle() {
        std::lock_guard<std::mutex> l(m_);
        return answers_.empty() && Clock::now() - lastIn_.load() > std::chrono::milliseconds(50);
    }

private:
    bool next(uint8_t& b) {
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 5) > 0 && ::read(master_, &b, 1) == 1) {
                // The line's pace: one character every 4.17 ms.
                paced_ = std::max(paced_ + kByte, Clock::now());
                std::this_thread::sleep_until(paced_);
                lastIn_ = Clock::now();
                return true;
            }
        }
        return false;
    }
    static size_t p50xLength(uint8_t c) { return c == 0x80 ? 4 : c == 0x88 ? 3 : c == 0x90 ? 2 : 0; }
    void read() {
        uint8_t b;
        while (next(b)) {
            uint8_t code = b;
            bool x = p50x_;  // a P50X command (in P50 behind its "X")
            if (!p50x_ && b == 0x58) {
                if (!next(code)) return;
                x = true;
            }
            size_t more = x ? p50xLength(code) : ((b & 0xE0) == 0x80 || (b & 0xE0) == 0x60 || b == 0x20) ? 0 : 1;
            for (size_t i = 0; i < more; ++i)
                if (!next(b)) return;
            Bytes a;
            if (x) a = {static_cast<uint8_t>(code == 0xA2 ? 0x08 : code == 0xC9 ? 0x80 : 0x00)};
            else if ((code & 0xE0) == 0x80) a = Bytes(2 * (code & 0x1F), 0);
            const Clock::time_point at = Clock::now();
            std::lock_guard<std::mutex> l(m_);
            log_.push_back({code, at});
            if (a.empty()) continue;
            Fault f = Fault::None;
            if (auto it = faults_.find(code); it != faults_.end()) {
                f = it->second;
                faults_.erase(it);
            }
            if (f == Fault::Dropped) continue;
            answers_.push_back({std::move(a), at + std::chrono::milliseconds(f == Fault::Late ? 1503 : 3)});
            changed_.notify_all();
        }
    }
    void answer() {
        while (!stop_) {
            std::pair<Bytes, Clock::time_point> a;
            {
                std::unique_lock<std::mutex> l(m_);
                changed_.wait_for(l, std::chrono::milliseconds(5), [this] { return stop_ || !answers_.empty(); });
                if (answers_.empty()) continue;
                a = answers_.front();
            }
            std::this_thread::sleep_until(a.second);
            for (uint8_t b : a.first) {
                std::this_thread::sleep_for(kByte);
                (void)::write(master_, &b, 1);
            }
            std::lock_guard<std::mutex> l(m_);
            answers_.pop_front();
        }
    }

    const bool p50x_;
    int master_ = -1;
    std::string slave_;
    Clock::time_point paced_{};
    std::atomic<Clock::time_point> lastIn_{Clock::time_point{}};
    std::mutex m_;
    std::condition_variable changed_;
    std::map<uint8_t, Fault> faults_;
    std::vector<std::pair<uint8_t, Clock::time_point>> log_;
    std::deque<std::pair<Bytes, Clock::time_point>> answers_;
    std::atomic<bool> stop_{false};
    std::thread reader_, answerer_;
};

// The link thread: one pass after the other, as TCom runs them, holding still while the power is off.
class Link {
public:
    Link(bool p50x, vestrel::SerialPort& port) {
        CommandStationHooks h;
        h.emergencyStop = [](int) {};
        h.functionBits = [](uint16_t) { return 0; };
        h.locoEvents = h.accessoryEvents = [](const Bytes&) {};
        h.showFeedback = h.showReply = [](uint8_t, uint8_t) {};
        h.clearFeedback = h.selectFormat = [] {};
        h.logError = [](int) {};
        h.sleep = [this](int ms) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            return !stop_;
        };
        h.open = [this] { return !stop_.load(); };
        pass_ = std::make_unique<CommandStationPass>(p50x, false, h);
        thread_ = std::thread([this, &port] {
            while (!stop_) {
                if ((gEmergencyState & 0x10) || !pass_->run(port)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~Link() {
        stop_ = true;
        thread_.join();
    }

private:
    std::unique_ptr<CommandStationPass> pass_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void putLocosOnTrack(int n) {
    clearTrainTables();
    for (int i = 1; i <= n; ++i) {
        auto l = std::make_unique<LocoRec>();
        l->number = static_cast<int16_t>(i);
        l->run.speedSteps = 28;
        l->maxStep = 28;
        l->decoderType = 4;
        l->targetStep = l->currentStep = 5;
        l->run.lastStepSent = 5;
        l->mode = kModeManual;
        l->direction = 'v';
        for (int j = 0; j < kSpeedTableSize; ++j) l->speedTable[j] = static_cast<uint8_t>(j);
        gLocsOnTrack.append(gLocs.append(std::move(l)));
    }
}

double msSince(Clock::time_point from, std::optional<Clock::time_point> to) {
    return to ? std::chrono::duration<double, std::milli>(*to - from).count() : -1;
}

template <typename Cond>
bool waitFor(Cond cond, int ms = 5000) {
    for (int i = 0; i < ms; ++i) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Args: P50X (1) or P50 (0); locomotives on the track; the answer that goes wrong (its P50X code, 0 for
// none; 0xCB: the poll's); late (1) or dropped (2).
void BM_KeyAndStopToLine(benchmark::State& state) {
    const bool p50x = state.range(0) != 0;
    const int locos = static_cast<int>(state.range(1));
    const uint8_t code = static_cast<uint8_t>(state.range(2));
    const Fault fault = state.range(3) == 1 ? Fault::Late : state.range(3) == 2 ? Fault::Dropped : Fault::None;
    gSettings = Settings{};
    gSettings.radbtnP50X = p50x ? 1 : 0;
    gFeedbackByteCount = 4;
    Station station(p50x);
    setenv("VESTREL_COM1", station.slave().c_str(), 1);
    std::unique_ptr<vestrel::SerialPort> port = vestrel::openSerialPort("COM1");
    if (!port) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    port->setTimeouts({0, 0, 100, 0, 100});
    double keyMs = 0, stopMs = 0;
    int rounds = 0;
    const uint8_t poll = 0x82, pollCode = p50x ? 0xCB : 0x82;
    // Makes the fault: the answer to a speed command, or to the poll or one of its questions, and
    // returns once the link is waiting for it.
    const auto makeFault = [&] {
        const Clock::time_point start = Clock::now();
        if (fault == Fault::None) return;
        station.fault(code == 0xCB ? pollCode : code, fault);
        const uint8_t speed[6] = {0x58, 0x80, 0x07, 0x00, 0x20, 0x60};
        if (code == 0x80) gCommandQueue.append(speed, 6, false);
        else gCommandQueue.append(&poll, 1, false);
        waitFor([&] { return station.received(code == 0xCB ? pollCode : code, start).has_value(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    const auto settle = [&] {
        waitFor([&] { return gCommandQueue.empty(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(fault == Fault::Late ? 1600 : 100));
        waitFor([&] { return station.idle(); });
        // In step again: a poll and its questions.
        gCommandQueue.append(&poll, 1, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        waitFor([&] { return gCommandQueue.empty() && station.idle(); });
    };
    for (auto _ : state) {
        gCommandQueue.reset();
        gEmergencyState = 0;
        gRunWithTrack = 1;
        putLocosOnTrack(locos);
        Link link(p50x, *port);
        settle();
        // A key (a speed command) while the link waits for the answer that goes wrong.
        makeFault();
        const Clock::time_point key = Clock::now();
        const uint8_t speed[6] = {0x58, 0x80, 0x01, 0x00, 0x30, 0x60};
        gCommandQueue.append(speed, 6, false);
        waitFor([&] { return station.received(0x80, key).has_value(); });
        keyMs += msSince(key, station.received(0x80, key));
        settle();
        // The space bar, likewise.
        makeFault();
        const Clock::time_point stop = Clock::now();
        emergencyStopAll(1);
        waitFor([&] { return station.received(p50x ? 0xA6 : 0x61, stop).has_value(); });
        stopMs += msSince(stop, station.received(p50x ? 0xA6 : 0x61, stop));
        ++rounds;
        emergencyStopAll(0);
        settle();
    }
    state.counters["key_ms"] = keyMs / rounds;
    state.counters["stop_ms"] = stopMs / rounds;
    gRunWithTrack = 0;
    gEmergencyState = 0;
    clearTrainTables();
}

void scenarios(benchmark::internal::Benchmark* b) {
    for (int p50x : {1, 0})
        for (int locos : {1, 20}) {
            b->Args({p50x, locos, 0, 0});
            for (int code : {0xA2, 0xCB, 0xC9, 0xCA, 0x80})
                for (int f : {1, 2}) b->Args({p50x, locos, code, f});
        }
}

BENCHMARK(BM_KeyAndStopToLine)->Apply(scenarios)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
