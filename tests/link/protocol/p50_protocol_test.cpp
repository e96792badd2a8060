// Queued link commands as P50 (with "X" commands) and P50X bytes, against a table written out byte by
// byte; the XEvtSen walk.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "link/protocol/p50_protocol.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a LinkCommand by copying each queued byte to the same index of c.bytes and setting length
// to the byte count. The rows here have at most six bytes.
LinkCommand command(const Bytes& b) {
    LinkCommand c;
    for (size_t i = 0; i < b.size(); ++i) c.bytes[i] = b[i];
    c.length = static_cast<int>(b.size());
    return c;
}

// Returns the message's first length bytes, so a message of length 0 gives an empty vector. An
// empty vector never equals a row that expects bytes.
Bytes wire(const P50Message& m) { return Bytes(m.bytes, m.bytes + m.length); }

// F1..F8 of the only address the model knows, 5.
int functionBits(uint16_t address) { return address == 5 ? 0x1B : -1; }

}  // namespace

// Each row is encoded twice, first as P50 and then as P50X. Both encodings share one `last` that
// starts at 0, and both must say the same about whether the message polls.
TEST(P50Protocol, CommandsOnTheWire) {
    struct Row {
        Bytes queued;
        Bytes p50;   // P50 + P50X
        Bytes p50x;  // P50X alone
        bool reply50, reply50x;  // the command station answers it
    };
    const Row rows[] = {
        {{0x58, 0x80, 0x05, 0x00, 0x2E, 0x60}, {0x58, 0x80, 0x05, 0x00, 0x2E, 0x60}, {0x80, 0x05, 0x00, 0x2E, 0x60}, true, true},
        {{0x1A, 0x05, 0x00}, {0x1A, 0x05}, {0x1A, 0x05}, false, true},
        {{0x21, 0x2C, 0x00}, {0x21, 0x2C}, {0x90, 0x2C, 0xC0}, false, true},
        {{0x22, 0x07, 0x00}, {0x22, 0x07}, {0x90, 0x07, 0x40}, false, true},
        {{0x4B, 0x05, 0x00}, {0x4B, 0x05}, {0x88, 0x05, 0x00, 0x1B}, false, true},
        {{0x60}, {0x60}, {0xA7}, false, true},
        {{0x61}, {0x61}, {0xA6}, false, true},
        {{0x81}, {0x81}, {0xCB}, true, true},
        {{0x9F}, {0x9F}, {0xCB}, true, true},
    };
    for (const Row& r : rows) {
        uint16_t last = 0;
        const P50Message a = encodeCommand(command(r.queued), false, last, functionBits);
        EXPECT_EQ(wire(a), r.p50) << int(r.queued[0]);
        EXPECT_EQ(a.reply.kind != ReplyKind::None, r.reply50) << int(r.queued[0]);
        const P50Message b = encodeCommand(command(r.queued), true, last, functionBits);
        EXPECT_EQ(wire(b), r.p50x) << int(r.queued[0]);
        EXPECT_EQ(b.reply.kind != ReplyKind::None, r.reply50x) << int(r.queued[0]);
        // Only a first byte whose top three bits are 100 polls. For example, 0x9F & 0xE0 = 0x80
        // polls, while 0x58 & 0xE0 = 0x40 and 0x60 & 0xE0 = 0x60 do not.
        EXPECT_EQ(a.poll, (r.queued[0] & 0xE0) == 0x80);
        EXPECT_EQ(b.poll, a.poll);
    }
}

// The address bytes 0x2C, 0x01 read low byte first make 300, and `last` keeps it. A later bare
// 0x20 in P50X then carries 0x2C, the low byte of 300, while P50 sends the 0x20 unchanged.
TEST(P50Protocol, TheSolenoidOffCommandSwitchesTheLastAccessoryOffInP50X) {
    uint16_t last = 0;
    EXPECT_EQ(wire(encodeCommand(command({0x21, 0x2C, 0x01}), true, last, functionBits)), (Bytes{0x90, 0x2C, 0xC1}));
    EXPECT_EQ(last, 300);
    EXPECT_EQ(wire(encodeCommand(command({0x20}), true, last, functionBits)), (Bytes{0x90, 0x2C, 0x01}));
    EXPECT_EQ(wire(encodeCommand(command({0x20}), false, last, functionBits)), (Bytes{0x20}));
}

TEST(P50Protocol, P50SendsNoCommandForAnAddressAboveOneByte) {
    // Its low byte would be another decoder: 300 would drive 44.
    uint16_t last = 0;
    // Each of these addresses needs a second byte: 0x2C 0x01 is 300 and 0x00 0x01 is 256. A length
    // of 0 means no message is sent.
    for (const Bytes& q : {Bytes{0x21, 0x2C, 0x01}, Bytes{0x0A, 0x2C, 0x01}, Bytes{0x41, 0x00, 0x01}}) {
        EXPECT_EQ(encodeCommand(command(q), false, last, functionBits).length, 0) << int(q[0]);
    }
    // 0xFF 0x00 is 255, the highest address that fits one byte, so it goes out as two bytes.
    EXPECT_EQ(wire(encodeCommand(command({0x21, 0xFF, 0x00}), false, last, functionBits)), (Bytes{0x21, 0xFF}));
    // The extended form carries the whole address in P50 too.
    EXPECT_EQ(encodeCommand(command({0x58, 0x80, 0x2C, 0x01, 0x00, 0x60}), false, last, functionBits).length, 6);
}

// The model returns -1 for address 6, and a null callback has no bits for it either. In both cases
// nothing is sent.
TEST(P50Protocol, AFunctionForNeitherLocomotiveNorDecoderIsDroppedInP50X) {
    uint16_t last = 0;
    EXPECT_EQ(encodeCommand(command({0x41, 0x06, 0x00}), true, last, functionBits).length, 0);
    EXPECT_EQ(encodeCommand(command({0x41, 0x06, 0x00}), true, last, nullptr).length, 0);
}

TEST(P50Protocol, QueriesCarryTheXInP50) {
    for (uint8_t q : {kXStatus, kXEvtLok, kXEvtTrn}) {
        // In P50 each query is prefixed by 0x58, the same first byte as the extended command row
        // above.
        EXPECT_EQ(wire(encodeQuery(q, false)), (Bytes{0x58, q}));
        EXPECT_EQ(wire(encodeQuery(q, true)), (Bytes{q}));
    }
}

TEST(P50Protocol, SensorRecordsFillTheImageUpToModuleZero) {
    std::map<int, uint8_t> image;
    auto store = [&](int i, uint8_t v) { image[i] = v; };
    SensorRecord last{};
    // Image indices are (module - 1) * 2: module 2 fills 2 and 3, and module 35 fills 68 and 69.
    // The record of module 36 stores nothing and is not counted. The 0xEE bytes after module 0 are
    // never read.
    const Bytes answer{2, 0x81, 0x02, 36, 0xFF, 0xFF, 35, 0x10, 0x20, 0, 1, 0xEE, 0xEE};
    EXPECT_EQ(walkSensorRecords(answer.data(), static_cast<int>(answer.size()), store, &last), 2);
    EXPECT_EQ(image, (std::map<int, uint8_t>{{2, 0x81}, {3, 0x02}, {68, 0x10}, {69, 0x20}}));
    EXPECT_EQ(last.module, 35);
    // Only the bytes received are walked: a record cut short is not taken.
    image.clear();
    // Five bytes hold the module-2 record and two bytes of the next one. Only the first is taken,
    // which gives two image entries.
    EXPECT_EQ(walkSensorRecords(answer.data(), 5, store, nullptr), 1);
    EXPECT_EQ(image.size(), 2u);
    EXPECT_EQ(walkSensorRecords(answer.data(), 0, store, nullptr), 0);
}
