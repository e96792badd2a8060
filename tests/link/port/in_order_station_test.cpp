// The whole link in P50 (each P50X command behind an "X") against a station that answers in order:
// one feedback answer comes 1.5 s late, and the user stops the trains and goes on three times while
// the station still sends. After each go every command and poll reads its own answer, and no false
// power-off stops the trains. Bytes numbered from 0: a P50 poll is 80 + modules and is answered with
// two bytes per module; XEvtTrn is 58 CA.
#include <gtest/gtest.h>

#include <vector>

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

// True once the station received the message `first`, a poll after it and the accessory question
// after that poll (the questions of an older poll whose answer came late may come earlier).
bool questionsAfterPoll(const FakeCommandStation& station, const Bytes& first) {
    int step = 0;
    for (const Bytes& m : station.messages()) {
        if (step == 0 && m == first) step = 1;
        else if (step == 1 && m == Bytes{0x82}) step = 2;
        else if (step == 2 && m == Bytes{0x58, 0xCA}) return true;
    }
    return false;
}

// A speed command and a poll with new feedback; true when the poll read its own image and the
// questions after it were asked.
bool roundInStep(FakeCommandStation& station, int round) {
    const uint8_t v = static_cast<uint8_t>(round);
    const Bytes image{v, static_cast<uint8_t>(0x80 | v), static_cast<uint8_t>(~v), static_cast<uint8_t>(0x40 | v)};
    station.setModule(1, image[0], image[1]);
    station.setModule(2, image[2], image[3]);
    const Bytes speed{0x58, 0x80, 0x05, 0x00, v, 0x60};
    if (!gCommandQueue.append(speed.data(), 6, false) || !queueCommandByte(0x82)) return false;
    if (!waitUntil([&] { return questionsAfterPoll(station, speed); })) return false;
    return Bytes{gFeedbackImage.byteAt(0), gFeedbackImage.byteAt(1), gFeedbackImage.byteAt(2), gFeedbackImage.byteAt(3)} ==
           image;
}

}  // namespace

TEST(InOrderStation, AP50LinkStaysInStepAfterALateFeedbackAnswerAndAcrossThreeStops) {
    StationLink link(false);
    ASSERT_TRUE(link.open());
    FakeCommandStation& station = link.station;
    gFeedbackByteCount = 4;  // two modules: the poll 82
    FakeCommandStation::AnswerFault late;
    late.delayMs = 1400;  // the link gives up on it after 100 ms, then polls and commands go on
    station.scheduleFault(0x82, late);
    ASSERT_TRUE(queueCommandByte(0x82));
    for (int round = 0; round < 20; ++round) ASSERT_TRUE(roundInStep(station, round)) << "round " << round;
    EXPECT_EQ(gEmergencyState, 0);
    for (int ok = 1; ok <= 3; ++ok) {
        SCOPED_TRACE(ok);
        emergencyStopAll(1);  // what F10 does
        ASSERT_TRUE(waitUntil([] { return (gEmergencyState & 0x10) != 0; }));
        station.sendUnasked({0x08});  // a late power state that reaches the link while it holds still
        emergencyStopAll(0);          // OK on the message: go
        for (int round = 0; round < 20; ++round) ASSERT_TRUE(roundInStep(station, 20 * ok + round)) << "round " << round;
        EXPECT_EQ(gEmergencyState, 0);
        EXPECT_NE(lastDialogMessage(), "Voeding van de centrale is uit !");
    }
}
