#pragma once
// The whole link (its thread included) on COM1 against a fake command station on a pseudo-terminal,
// in a session with track control; closed again, with the locomotive tables emptied, at the end.
#include <cstdint>
#include <vector>

#include "link/link_test_support.h"
#include "link/port/fake_command_station.h"
#include "operation/model/train_model.h"
#include "test_support.h"

namespace linktest {

class StationLink {
public:
    explicit StationLink(bool p50x) : station(p50x) {
        commandStationSettings(p50x);
        station.pty().setAsComPort(1);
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

    testsupport::ScratchDir dir;  // com.log goes here
    vestrel::test::FakeCommandStation station;
};

}  // namespace linktest
