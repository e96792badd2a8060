// What the command station's own throttle reports, through the whole link on a pseudo-terminal, in
// P50 (each P50X command behind an "X") and in P50X: a locomotive turns only while it stands, so a
// new direction with a new step turns it before it sets off, and with step 0 after it stopped. XLok
// is 0x80, address low, address high, speed, flags (0x40 always, 0x20 forward, 0x10 F0, F1..F4 in
// bits 0..3); the short form of P50 is step (15 the Motorola reverse code) with F0 in 0x10, address
// low; XEvtLok records are speed, F1..F4, address low, bit 7 forward with bit 6 F0, step + 1.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "link/link_test_support.h"
#include "link/port/fake_command_station.h"
#include "link/port/station_link.h"
#include "link/port/untCom.h"
#include "operation/engine/running_engine.h"
#include "operation/model/train_model.h"
#include "test_support.h"

using namespace linktest;
using vestrel::test::FakeCommandStation;
using Bytes = std::vector<uint8_t>;

namespace {

// The XLok messages the station received for an address, without the "X" of P50.
std::vector<Bytes> xlok(const FakeCommandStation& station, int address) {
    std::vector<Bytes> out;
    for (Bytes m : station.messages()) {
        if (!m.empty() && m[0] == 0x58) m.erase(m.begin());
        if (m.size() == 5 && m[0] == 0x80 && m[1] == address && m[2] == 0) out.push_back(m);
    }
    return out;
}

// Every speed command the station received for an address, as it came: the short form of P50
// (step and F0, address low), the extended form behind its "X", or XLok alone.
std::vector<Bytes> speedMessages(const std::vector<Bytes>& messages, int address) {
    std::vector<Bytes> out;
    for (const Bytes& m : messages) {
        const bool xlokAfterX = m.size() == 6 && m[0] == 0x58 && m[1] == 0x80 && m[2] == address && m[3] == 0;
        const bool xlok = m.size() == 5 && m[0] == 0x80 && m[1] == address && m[2] == 0;
        const bool shortForm = m.size() == 2 && m[0] < 0x20 && m[1] == address;
        if (xlokAfterX || xlok || shortForm) out.push_back(m);
    }
    return out;
}

}  // namespace

TEST(StationThrottle, ANewDirectionWithANewStepTurnsTheLocomotiveBeforeItSetsOff) {
    struct Case {
        const char* what;
        uint8_t mode;
        char direction;  // before the record
        Bytes record;
        char expectedDirection;
        int expectedStep;
    };
    const Case cases[] = {
        {"shunting, forward, told backward at step 4", kModeShunting, 'v', {0x20, 0x01, 0x03, 0x40, 0x05}, 'a', 4},
        {"shunting, backward, told forward at step 3", kModeShunting, 'a', {0x18, 0x00, 0x03, 0x80, 0x04}, 'v', 3},
        {"manual, forward, told backward at step 4", kModeManual, 'v', {0x20, 0x00, 0x03, 0x00, 0x05}, 'a', 4},
    };
    for (bool p50x : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (p50x ? " (P50X)" : " (P50)"));
            StationLink link(p50x);
            ASSERT_TRUE(link.open());
            FakeCommandStation& station = link.station;
            LocoRec* three = addLoco(3, c.mode, c.direction);
            link.reportLoco(c.record);
            EXPECT_TRUE(link.pollUntil([&] { return three->targetStep == c.expectedStep && three->direction == c.expectedDirection; }));
            EXPECT_EQ(three->direction, c.expectedDirection);
            if (c.mode == kModeShunting) {
                // The step is set at once: the station hears the new direction at speed 0, then the speed.
                EXPECT_TRUE(waitUntil([&] {
                    const std::vector<Bytes> sent = xlok(station, 3);
                    return !sent.empty() && sent.back()[3] != 0;
                }));
                const std::vector<Bytes> sent = xlok(station, 3);
                ASSERT_GE(sent.size(), 2u);
                const uint8_t forward = c.expectedDirection == 'v' ? 0x20 : 0x00;
                EXPECT_EQ(sent.front(), (Bytes{0x80, 0x03, 0x00, 0x00, static_cast<uint8_t>(0x40 | forward)}));
                for (const Bytes& m : sent) EXPECT_EQ(m[4] & 0x20, forward) << "every XLok in the new direction";
            }
        }
    }
}

TEST(StationThrottle, ALocomotiveTurnsOnlyWhileItStands) {
    struct Case {
        const char* what;
        uint8_t mode;
        uint8_t decoderType;
        int steps;
        char direction;  // before the record
        int step;        // current and target step before the record, also the last one sent
        Bytes record;
        char expectedDirection;
        int expectedStep;
        std::vector<Bytes> p50, p50x;  // every speed command for address 3, in order
    };
    const Case cases[] = {
        {"shunting, DCC 28, backward at step 4, told forward at step 0: the stop, then the turn", kModeShunting, 4, 28,
         'a', 4, {0x00, 0x00, 0x03, 0x80, 0x01}, 'v', 0,
         {{0x58, 0x80, 0x03, 0x00, 0x00, 0x40}, {0x58, 0x80, 0x03, 0x00, 0x00, 0x60}},
         {{0x80, 0x03, 0x00, 0x00, 0x40}, {0x80, 0x03, 0x00, 0x00, 0x60}}},
        {"shunting, Motorola 14, standing forward, told backward at step 3: the reverse code, then the step, which "
         "stands after the hold",
         kModeShunting, 0, 14, 'v', 0, {0x1C, 0x00, 0x03, 0x00, 0x04}, 'a', 3,
         {{0x0F, 0x03}, {0x03, 0x03}},
         {{0x80, 0x03, 0x00, 0x00, 0x40}, {0x80, 0x03, 0x00, 0x1C, 0x40}}},
        {"manual, DCC 28, backward at step 4, told forward at step 0: the target, and no turn while it moves",
         kModeManual, 4, 28, 'a', 4, {0x00, 0x00, 0x03, 0x80, 0x01}, 'a', 0, {}, {}},
    };
    for (bool p50x : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (p50x ? " (P50X)" : " (P50)"));
            StationLink link(p50x);
            ASSERT_TRUE(link.open());
            LocoRec* three = addLoco(3, c.mode, c.direction, c.decoderType, c.steps, c.step);
            // Only a train that is ramped (outside "Rangeer") has a speed value while it moves.
            if (c.mode != kModeShunting) three->speedValue = static_cast<int16_t>(three->speedTable[c.step * 126 / c.steps]);
            link.reportLoco(c.record);
            ASSERT_TRUE(waitUntil([&] {
                return three->direction == c.expectedDirection &&
                       (three->holdCountdown != 0 || three->targetStep == c.expectedStep);
            }));
            // The engine's cycles count the hold of a direction-change code down.
            for (int cycle = 0; cycle < 20 && three->holdCountdown != 0; ++cycle) countDownDirectionHold(three);
            const std::vector<Bytes>& expected = p50x ? c.p50x : c.p50;
            ASSERT_TRUE(waitUntil([&] {
                return speedMessages(link.station.messages(), 3).size() >= expected.size() && gCommandQueue.empty();
            }));
            EXPECT_EQ(speedMessages(link.station.messagesSoFar(), 3), expected);
            EXPECT_EQ(three->direction, c.expectedDirection);
            EXPECT_EQ(three->targetStep, c.expectedStep);
        }
    }
}
