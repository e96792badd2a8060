// Answers the command station gives late, through the whole link on a pseudo-terminal, in P50 (each
// P50X command behind an "X") and in P50X. The station answers in order, so an answer it holds back
// holds back those after it; a late answer still carries its news to the model, and no answer owed
// holds back the next command or the emergency stop. Bytes numbered from 0: XLok 80 (address low,
// high, speed, flags), XStatus A2, XPwrOff A6, XEvtLok C9 (records: speed, F1..F4, address low, bit 7
// forward, step + 1; ended by a first byte of 80 or more), XEvtTrn CA (count, then per record the
// address low and the state, bit 7 green), XEvtSen CB (module, two bytes; ended by module 0); a P50
// poll 80 + m is answered with the 2m image bytes; contact 1 is bit 80 of image byte 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "layout/layout_builder.h"
#include "link/link_test_support.h"
#include "link/port/fake_command_station.h"
#include "link/port/station_link.h"
#include "operation/control/emergency_stop.h"
#include "shell/config/messages.h"
#include "test_support.h"

using namespace linktest;
using vestrel::test::FakeCommandStation;
using Bytes = std::vector<uint8_t>;

namespace {

constexpr uint8_t kPollAnswer = 0;  // stands for the poll's own code: XEvtSen, or P50's 80 + m

// What an answer carries to the model.
enum class News { None, Locomotive, Turnout, Contact };

// Turnout 2 straight and locomotive 3 standing, forward, on the track, before the link opens (its poll
// reads one module). The station's news: its throttle has set 3 to step 4 with F1, its keyboard
// turnout 2 to red, and contact 1 is occupied.
LocoRec* buildScene() {
    LayoutBuilder()
        .block(1, {{100, 100}, {200, 100}, {300, 100}})
        .turnout('l', 2, {{400, 100}, {300, 100}, {306, 120}});
    turnoutNumbered(2)->position = 'G';
    gFeedbackImage.clearBytes();
    return addLoco(3, kModeManual, 'v');
}
// Only the news of the answer under test: news from the throttle would queue commands, and questions
// are asked only while no command waits.
void tellStation(FakeCommandStation& station, News news) {
    if (news == News::Locomotive) station.setLocoEvents({0x20, 0x01, 0x03, 0x80, 0x05, 0x80});
    if (news == News::Turnout) station.setAccessoryEvents({0x01, 0x02, 0x00});
    station.setModule(1, 0x80, 0x00);
}

// The news has reached the model. After an emergency stop the locomotive no longer runs and takes no
// step from the station, but still its functions.
bool arrived(News news, const LocoRec* three, bool stopped) {
    switch (news) {
    case News::Locomotive: return (three->run.functionBits1 & 0x01) && (stopped || three->targetStep == 4);
    case News::Turnout: return turnoutNumbered(2)->position == 'R';
    case News::Contact: return gFeedbackImage.contactBit(1) != 0;
    case News::None: break;
    }
    return true;
}

uint8_t pollByte() { return static_cast<uint8_t>(kCmdPoll + gFeedbackByteCount / 2); }
uint8_t answerCode(uint8_t code, bool p50x) { return code == kPollAnswer ? (p50x ? 0xCB : pollByte()) : code; }

// The station received a message with this P50X code (behind the "X" in P50), or P50's poll.
bool received(const FakeCommandStation& station, uint8_t code, bool p50x, const Bytes& after = {}) {
    for (const Bytes& m : station.messages()) {
        Bytes body = m;
        if (!p50x && body.size() >= 2 && body[0] == 0x58) body.erase(body.begin());
        if (body.size() < after.size() + 1 || body[0] != code) continue;
        if (std::equal(after.begin(), after.end(), body.begin() + 1)) return true;
    }
    return false;
}

}  // namespace

TEST(LateAnswer, CarriesItsNewsToTheModelWhenItComes) {
    struct Case {
        const char* what;
        bool p50x;
        uint8_t code;  // whose answer comes late
        int lateMs;
        News news;
    };
    const Case cases[] = {
        {"P50X: XEvtLok 0.25 s late", true, 0xC9, 250, News::Locomotive},
        {"P50X: XEvtTrn 1.5 s late", true, 0xCA, 1500, News::Turnout},
        {"P50X: XEvtSen 0.8 s late", true, kPollAnswer, 800, News::Contact},
        {"P50: XEvtLok 1.5 s late", false, 0xC9, 1500, News::Locomotive},
        {"P50: XEvtTrn 0.25 s late", false, 0xCA, 250, News::Turnout},
        {"P50: S88 image 1.5 s late", false, kPollAnswer, 1500, News::Contact},
        // The questions after a poll are asked once its answer has come, however late.
        {"P50X: XEvtSen 0.8 s late, the throttle's news asked after it", true, kPollAnswer, 800, News::Locomotive},
        {"P50: S88 image 0.8 s late, the throttle's news asked after it", false, kPollAnswer, 800, News::Locomotive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LocoRec* three = buildScene();
        StationLink link(c.p50x);
        ASSERT_TRUE(link.open());
        tellStation(link.station, c.news);
        FakeCommandStation::AnswerFault late;
        late.delayMs = c.lateMs;
        link.station.scheduleFault(answerCode(c.code, c.p50x), late);
        queueCommandByte(pollByte());
        EXPECT_TRUE(waitUntil([&] { return arrived(c.news, three, false); }));
        EXPECT_EQ(gEmergencyState, 0);
    }
}

TEST(LateAnswer, WhileTheStationWithholdsAnAnswerTheNextCommandAndTheStopReachTheLine) {
    // The station holds an answer back until the next speed command and the emergency stop have reached
    // it. No message waited more than one read time-out for an answer; once the station answers, what
    // the answer carries reaches the model and the next poll reads its own image.
    struct Case {
        const char* what;
        uint8_t code;  // whose answer is withheld
        bool poll;     // a poll brings it (else a speed command)
        News news;
    };
    const Case cases[] = {
        {"XLok", 0x80, false, News::None},
        {"the poll", kPollAnswer, true, News::Contact},
        {"XStatus", 0xA2, true, News::None},
        {"XEvtLok", 0xC9, true, News::Locomotive},
        {"XEvtTrn", 0xCA, true, News::Turnout},
    };
    for (bool p50x : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (p50x ? " (P50X)" : " (P50)"));
            const LocoRec* three = buildScene();
            StationLink link(p50x, true);
            ASSERT_TRUE(link.open());
            FakeCommandStation& station = link.station;
            tellStation(station, c.news);
            std::atomic<bool> released{false};
            FakeCommandStation::AnswerFault held;
            held.due = [&released] { return released.load(); };
            const uint8_t code = answerCode(c.code, p50x);
            station.scheduleFault(code, held);
            const uint8_t speed5[6] = {0x58, 0x80, 0x05, 0x00, 0x10, 0x60};
            const uint8_t speed6[6] = {0x58, 0x80, 0x06, 0x00, 0x10, 0x60};
            if (c.poll) queueCommandByte(pollByte());
            else gCommandQueue.append(speed5, 6, false);
            ASSERT_TRUE(waitUntil([&] { return received(station, code, p50x); }));

            gCommandQueue.append(speed6, 6, false);
            EXPECT_TRUE(waitUntil([&] { return received(station, 0x80, p50x, {0x06, 0x00}); }));
            emergencyStopAll(1);
            EXPECT_TRUE(waitUntil([&] { return received(station, p50x ? 0xA6 : 0x61, true); }));
            EXPECT_TRUE(station.answering()) << "both while the station still held the answer back";

            released = true;
            ASSERT_TRUE(waitUntil([&] { return !station.answering(); }));
            emergencyStopAll(0);
            EXPECT_TRUE(waitUntil([&] { return arrived(c.news, three, true); }));
            station.setModule(1, 0x40, 0x00);  // contact 2 now, not 1
            queueCommandByte(pollByte());
            EXPECT_TRUE(waitUntil([] { return gFeedbackImage.contactBit(2) && !gFeedbackImage.contactBit(1); }));
            EXPECT_EQ(gEmergencyState, 0);
            EXPECT_NE(lastDialogMessage(), "Voeding van de centrale is uit !");
            const std::vector<int> timeOuts = link.watch->timeOutsBeforeWrites();
            EXPECT_LE(*std::max_element(timeOuts.begin(), timeOuts.end()), 1) << "read time-outs before one message";
        }
    }
}

TEST(LateAnswer, APortThatGoesAwayWhileAnAnswerIsOwedStopsTheTrains) {
    for (bool p50x : {true, false}) {
        SCOPED_TRACE(p50x ? "P50X" : "P50");
        showDialogMessage("", 3);  // no message of the round before
        buildScene();
        StationLink link(p50x, true);
        ASSERT_TRUE(link.open());
        FakeCommandStation::AnswerFault never;
        never.due = [] { return false; };
        const uint8_t code = answerCode(kPollAnswer, p50x);
        link.station.scheduleFault(code, never);
        queueCommandByte(pollByte());
        ASSERT_TRUE(waitUntil([&] { return received(link.station, code, p50x); }));
        const int before = link.watch->timeOuts();
        // A command waits behind the poll: the link is busy writing when the port goes.
        const uint8_t speed[6] = {0x58, 0x80, 0x05, 0x00, 0x10, 0x60};
        gCommandQueue.append(speed, 6, false);
        link.station.closeMaster();
        const std::string portGone = "De COM-poort werkt niet meer ! Sluit de stuurpost af en sla indien gewenst de locs op.";
        EXPECT_TRUE(waitUntil([&] { return gEmergencyState == 0x11 && lastDialogMessage() == portGone; }));
        // The answer awaited when the port went, then the next pass finds it gone (and the link holds
        // still from then on).
        EXPECT_LE(link.watch->timeOuts() - before, 1) << "read time-outs waited after the port went";
    }
}
