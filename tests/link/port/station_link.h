#pragma once
// The whole link (its thread included) on COM1 against a fake command station on a pseudo-terminal,
// in a session with track control; closed again, with the locomotive tables emptied, at the end.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <source_location>
#include <utility>
#include <vector>

#include "link/link_test_support.h"
#include "link/port/fake_command_station.h"
#include "operation/model/train_model.h"
#include "platform/serial_port.h"
#include "test_support.h"

namespace linktest {

// The link's port to the station, watched: for every write, how many reads since the write before
// came back with fewer bytes than they asked for, each after waiting its whole read time-out.
class WatchedPort final : public vestrel::SerialPort {
public:
    explicit WatchedPort(std::unique_ptr<vestrel::SerialPort> port) : port_(std::move(port)) {}
    std::vector<int> timeOutsBeforeWrites() const {
        std::lock_guard<std::mutex> l(m_);
        return timeOutsBeforeWrites_;
    }
    // Reads so far that came back short.
    int timeOuts() const {
        std::lock_guard<std::mutex> l(m_);
        return total_;
    }

    const std::string& name() const override { return port_->name(); }
    bool alive() override { return port_->alive(); }
    bool setFormat(const vestrel::SerialFormat& f) override { return port_->setFormat(f); }
    bool readFormat(vestrel::SerialFormat& f) override { return port_->readFormat(f); }
    vestrel::SerialTimeouts timeouts() const override { return port_->timeouts(); }
    void setTimeouts(const vestrel::SerialTimeouts& t) override { port_->setTimeouts(t); }
    int write(const uint8_t* bytes, int n) override {
        {
            std::lock_guard<std::mutex> l(m_);
            timeOutsBeforeWrites_.push_back(std::exchange(timeOuts_, 0));
        }
        return port_->write(bytes, n);
    }
    int read(uint8_t* bytes, int n) override {
        const int got = port_->read(bytes, n);
        std::lock_guard<std::mutex> l(m_);
        if (got < n) {
            ++timeOuts_;
            ++total_;
        }
        return got;
    }
    int bytesWaiting() override { return port_->bytesWaiting(); }
    void purgeReceive() override { port_->purgeReceive(); }
    bool drain() override { return port_->drain(); }
    void setDtr(bool on) override { port_->setDtr(on); }
    void setRts(bool on) override { port_->setRts(on); }
    bool dtr() const override { return port_->dtr(); }
    vestrel::LineState cts() override { return port_->cts(); }
    vestrel::LineState dsr() override { return port_->dsr(); }

private:
    std::unique_ptr<vestrel::SerialPort> port_;
    mutable std::mutex m_;
    int timeOuts_ = 0;  // since the last write
    int total_ = 0;
    std::vector<int> timeOutsBeforeWrites_;
};

class StationLink {
public:
    // watched: the link gets its port through a WatchedPort, `watch`.
    explicit StationLink(bool p50x, bool watched = false) : station(p50x) {
        commandStationSettings(p50x);
        station.pty().setAsComPort(1);
        if (watched) {
            auto port = std::make_unique<WatchedPort>(vestrel::openSerialPort("COM1"));
            watch = port.get();
            std::shared_ptr<std::unique_ptr<vestrel::SerialPort>> once =
                std::make_shared<std::unique_ptr<vestrel::SerialPort>>(std::move(port));
            vestrel::setSerialOpener([once](const std::string&) { return std::move(*once); });
        }
        openCommandStationLink();
        gRunWithTrack = 1;
    }
    ~StationLink() {
        closeLink();
        clearTrainTables();
    }
    bool open() const { return gLinkOpen != 0; }
    // The station's throttle reports one locomotive record (5 bytes); the poll that asks for it.
    void reportLoco(std::vector<uint8_t> record) {
        record.push_back(0x80);
        station.setLocoEvents(record);
        queueCommandByte(static_cast<uint8_t>(kCmdPoll + gFeedbackByteCount / 2));
    }
    // Waits for a state that the questions after a poll bring, queuing a poll now and again meanwhile
    // as the engine does: questions passed over while the line was out of step (an answer too late for
    // its read, as on a busy machine) are asked with the next poll, not before.
    static bool pollUntil(const std::function<bool()>& cond,
                          const std::source_location& at = std::source_location::current()) {
        auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        return waitUntil(
            [&] {
                if (cond()) return true;
                if (std::chrono::steady_clock::now() >= next) {
                    queueCommandByte(static_cast<uint8_t>(kCmdPoll + gFeedbackByteCount / 2));
                    next = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
                }
                return false;
            },
            testsupport::kStateWaitLimitMs, at);
    }

    testsupport::ScratchDir dir;  // com.log goes here
    vestrel::test::FakeCommandStation station;
    WatchedPort* watch = nullptr;
};

// A locomotive on the track, by default DCC with 28 steps, whose direction travels in the speed
// command; standing.
inline LocoRec* addLoco(int number, uint8_t mode, char direction, uint8_t decoderType = 4, int steps = 28,
                        int step = 0) {
    auto l = std::make_unique<LocoRec>();
    l->number = static_cast<int16_t>(number);
    l->run.speedSteps = static_cast<int16_t>(steps);
    l->maxStep = static_cast<int16_t>(steps);
    l->decoderType = decoderType;
    l->targetStep = l->currentStep = static_cast<int16_t>(step);
    l->run.lastStepSent = static_cast<uint8_t>(step);
    l->mode = mode;
    l->running = 1;
    l->direction = direction;
    for (int j = 0; j < kSpeedTableSize; ++j) l->speedTable[j] = static_cast<uint8_t>(j);
    LocoRec* loco = gLocs.append(std::move(l));
    gLocsOnTrack.append(loco);
    return loco;
}

}  // namespace linktest
