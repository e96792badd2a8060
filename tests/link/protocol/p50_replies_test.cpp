// The command station's answers read back in order from the bytes that arrive, against fixtures written
// out byte by byte (bytes numbered from 0): XLok, XFunc, XTrnt, XPwrOff and XPwrOn answer 1 byte;
// XStatus 1 byte (bit 3 set: power on); XEvtLok records of 5 bytes up to a byte of 0x80 or more in a
// record's first place; XEvtTrn a count n and n records of 2 bytes; XEvtSen records (module, byte,
// byte) up to module 0; a P50 poll 80+m the 2m image bytes of modules 1..m.
#include <gtest/gtest.h>

#include <vector>

#include "link/protocol/p50_protocol.h"
#include "link/protocol/p50_replies.h"

namespace {

using Bytes = std::vector<uint8_t>;
using K = ReplyKind;

// A reply's kind and bytes, with a defaulted == so EXPECT_EQ can compare whole vectors of them.
// The operator<< below prints them in hex when a comparison fails.
struct Answer {
    K kind;
    Bytes bytes;
    bool operator==(const Answer&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Answer& a) {
    os << "kind " << static_cast<int>(a.kind) << ":";
    for (uint8_t b : a.bytes) os << ' ' << std::hex << int(b) << std::dec;
    return os;
}

// A ReplyLine whose owed queue holds the given replies in this order, with all other members left
// at their defaults.
ReplyLine owing(const std::vector<OwedReply>& owed) {
    ReplyLine line;
    line.owed.assign(owed.begin(), owed.end());
    return line;
}

// Feeds the chunks one after the other; the answers of all of them.
std::vector<Answer> feed(ReplyLine& line, const std::vector<Bytes>& chunks, int& surplus) {
    std::vector<Answer> out;
    // surplus is reset here so it sums the unclaimed bytes of this feed only.
    surplus = 0;
    for (const Bytes& c : chunks) {
        // The line is moved in and the returned line moved back below. Everything carried between
        // chunks, such as a partial record and the replies still owed, lives only in p.line until
        // then.
        ParsedReplies p = parseReplies(std::move(line), c.data(), static_cast<int>(c.size()));
        for (const Reply& r : p.answers) {
            // Every answer in these cases must be whole; cut answers are tested separately.
            EXPECT_FALSE(r.cut);
            out.push_back({r.owed.kind, r.bytes});
        }
        surplus += p.surplus;
        line = std::move(p.line);
    }
    return out;
}

}  // namespace

// Each case states what is left once the chunks have been read. stillOwed is the number of replies
// not yet answered, partial is the bytes held for an unfinished answer, and surplus is the bytes
// no owed reply claimed. In "in pieces", 0x01 0x12 stays partial; 0x34 and module 0x00 finish the
// XEvtSen; 0xAA starts the two-byte image, and 0xBB finishes it.
TEST(P50Replies, ArrivingBytesAreTheOwedAnswersInOrder) {
    struct Case {
        const char* what;
        std::vector<OwedReply> owed;
        std::vector<Bytes> chunks;
        std::vector<Answer> answers;
        size_t stillOwed;
        Bytes partial;
        int surplus;
    };
    const Case cases[] = {
        {"XLok", {{K::Ack}}, {{0x00}}, {{K::Ack, {0x00}}}, 0, {}, 0},
        {"XStatus, power off", {{K::Status}}, {{0x00}}, {{K::Status, {0x00}}}, 0, {}, 0},
        {"XEvtSen with two modules", {{K::SensorEvents}}, {{0x01, 0x12, 0x34, 0x02, 0x56, 0x78, 0x00}},
         {{K::SensorEvents, {0x01, 0x12, 0x34, 0x02, 0x56, 0x78, 0x00}}}, 0, {}, 0},
        {"XEvtSen: a data byte 0 ends nothing", {{K::SensorEvents}}, {{0x01, 0x00, 0x00, 0x00}},
         {{K::SensorEvents, {0x01, 0x00, 0x00, 0x00}}}, 0, {}, 0},
        {"XEvtSen without changes", {{K::SensorEvents}}, {{0x00}}, {{K::SensorEvents, {0x00}}}, 0, {}, 0},
        {"XEvtLok: locomotive 3 forward at step 4, then the end", {{K::LocoEvents}},
         {{0x20, 0x01, 0x03, 0x80, 0x05, 0x80}}, {{K::LocoEvents, {0x20, 0x01, 0x03, 0x80, 0x05, 0x80}}}, 0, {}, 0},
        {"XEvtLok without events", {{K::LocoEvents}}, {{0x80}}, {{K::LocoEvents, {0x80}}}, 0, {}, 0},
        {"XEvtTrn: turnout 7 green, 9 red", {{K::AccessoryEvents}}, {{0x02, 0x07, 0x80, 0x09, 0x00}},
         {{K::AccessoryEvents, {0x02, 0x07, 0x80, 0x09, 0x00}}}, 0, {}, 0},
        {"XEvtTrn without events", {{K::AccessoryEvents}}, {{0x00}}, {{K::AccessoryEvents, {0x00}}}, 0, {}, 0},
        {"P50 image of two modules", {{K::S88Image, 4}}, {{0x81, 0x02, 0x00, 0x40}},
         {{K::S88Image, {0x81, 0x02, 0x00, 0x40}}}, 0, {}, 0},
        {"in pieces", {{K::SensorEvents}, {K::S88Image, 2}}, {{0x01, 0x12}, {0x34, 0x00, 0xAA}, {0xBB}},
         {{K::SensorEvents, {0x01, 0x12, 0x34, 0x00}}, {K::S88Image, {0xAA, 0xBB}}}, 0, {}, 0},
        {"a poll's questions answered together", {{K::Status}, {K::LocoEvents}, {K::AccessoryEvents}},
         {{0x08, 0x00, 0x00, 0x03, 0x00, 0x01, 0x80, 0x01, 0x02, 0x80}},
         {{K::Status, {0x08}},
          {K::LocoEvents, {0x00, 0x00, 0x03, 0x00, 0x01, 0x80}},
          {K::AccessoryEvents, {0x01, 0x02, 0x80}}},
         0, {}, 0},
        {"a late poll answer, then the speed command sent after it", {{K::SensorEvents}, {K::Ack}},
         {{0x01, 0x80, 0x00, 0x00, 0x00}}, {{K::SensorEvents, {0x01, 0x80, 0x00, 0x00}}, {K::Ack, {0x00}}}, 0, {}, 0},
        {"a late XEvtLok, then the stop sent after it", {{K::LocoEvents}, {K::Ack}},
         {{0x00, 0x01, 0x03, 0x80, 0x05, 0x80}, {0x00}},
         {{K::LocoEvents, {0x00, 0x01, 0x03, 0x80, 0x05, 0x80}}, {K::Ack, {0x00}}}, 0, {}, 0},
        {"not yet whole", {{K::AccessoryEvents}, {K::Ack}}, {{0x02, 0x07, 0x80}}, {}, 2, {0x02, 0x07, 0x80}, 0},
        {"nothing came", {{K::Ack}}, {}, {}, 1, {}, 0},
        {"a byte too many", {{K::Ack}}, {{0x00, 0x00}}, {{K::Ack, {0x00}}}, 0, {}, 1},
        {"nothing owed", {}, {{0x08}}, {}, 0, {}, 1},
    };
    // In "not yet whole", a count of 2 needs four more bytes but only two came. Nothing is
    // answered, both replies stay owed, and the three bytes wait in partial.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReplyLine line = owing(c.owed);
        int surplus = 0;
        EXPECT_EQ(feed(line, c.chunks, surplus), c.answers);
        EXPECT_EQ(line.owed.size(), c.stillOwed);
        EXPECT_EQ(line.partial, c.partial);
        EXPECT_EQ(surplus, c.surplus);
    }
}

// 0x00 answers the Ack stamped 11 and 0x08 the Status stamped 12. No byte is left for the Ack
// stamped 13, so it remains at the front of the owed queue with its stamp.
TEST(P50Replies, EachAnswerKeepsTheStampOfItsMessage) {
    const Bytes bytes{0x00, 0x08};
    ParsedReplies p = parseReplies(owing({{K::Ack, 0, 11}, {K::Status, 0, 12}, {K::Ack, 0, 13}}), bytes.data(), 2);
    ASSERT_EQ(p.answers.size(), 2u);
    EXPECT_EQ(p.answers[0].owed.sentAt, 11);
    EXPECT_EQ(p.answers[1].owed.sentAt, 12);
    ASSERT_EQ(p.line.owed.size(), 1u);
    EXPECT_EQ(p.line.owed.front().sentAt, 13);
}

// Each record begins with 0x01, which ends neither list, so the answer reaches kMaxReplyRecords
// records plus one more first byte. For XEvtLok that is kMaxReplyRecords * 5 + 1 bytes. The answer
// is marked cut, and nothing counts as surplus.
TEST(P50Replies, AnEventListWithoutItsEndIsCutAtTheMostRecordsAnAnswerHolds) {
    for (K kind : {K::LocoEvents, K::SensorEvents}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const int size = kind == K::LocoEvents ? 5 : 3;
        Bytes bytes;
        for (int i = 0; i < kMaxReplyRecords; ++i) {
            bytes.push_back(0x01);  // a record's first byte that ends nothing
            bytes.insert(bytes.end(), size - 1, 0x02);
        }
        bytes.push_back(0x01);  // and one more record begins
        ParsedReplies p = parseReplies(owing({{kind}, {K::Ack}}), bytes.data(), static_cast<int>(bytes.size()));
        ASSERT_EQ(p.answers.size(), 1u);
        EXPECT_TRUE(p.answers[0].cut);
        EXPECT_EQ(p.answers[0].bytes.size(), static_cast<size_t>(kMaxReplyRecords * size + 1));
        // The answer after it cannot be told from the rest of the list: it stays owed.
        EXPECT_EQ(p.line.owed.size(), 1u);
        EXPECT_EQ(p.surplus, 0);
    }
}

// Counts only bytes that surely belong to the front answer. An image of 6 with 2 arrived needs 4.
// An XEvtTrn count of 3 needs 3 records of 2, which is 6. Two bytes into a 5-byte XEvtLok record
// need 3 plus the next first byte, which is 4. After an XEvtSen module byte, two data bytes plus
// the next module byte make 3.
TEST(P50Replies, BytesStillNeededNeverReachIntoTheNextAnswer) {
    struct Case {
        const char* what;
        OwedReply owed;
        Bytes came;
        int needed;
    };
    const Case cases[] = {
        {"XLok", {K::Ack}, {}, 1},
        {"P50 image of 3 modules, 2 bytes came", {K::S88Image, 6}, {0x01, 0x02}, 4},
        {"XEvtTrn before its count", {K::AccessoryEvents}, {}, 1},
        {"XEvtTrn after a count of 3", {K::AccessoryEvents}, {0x03}, 6},
        {"XEvtLok at a record's start", {K::LocoEvents}, {}, 1},
        {"XEvtLok inside a record: its other bytes and the next first byte", {K::LocoEvents}, {0x10, 0x00}, 4},
        {"XEvtSen after a module number", {K::SensorEvents}, {0x01}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParsedReplies p = parseReplies(owing({c.owed}), c.came.data(), static_cast<int>(c.came.size()));
        EXPECT_EQ(bytesStillNeeded(p.line), c.needed);
    }
    // With nothing owed, nothing is needed.
    EXPECT_EQ(bytesStillNeeded(ReplyLine{}), 0);
}

// For each queued command, the reply kind its message owes in P50 and in P50X. A P50 poll 0x80 + m
// owes 2m image bytes: 0x81 gives 2, and 0x9F (m = 31) gives 62.
TEST(P50Replies, EveryMessageOwesTheAnswerOfItsCommand) {
    struct Row {
        Bytes queued;
        K p50, p50x;
        int imageBytes;  // of the P50 poll
    };
    const Row rows[] = {
        {{0x58, 0x80, 0x05, 0x00, 0x2E, 0x60}, K::Ack, K::Ack, 0},
        {{0x1A, 0x05, 0x00}, K::None, K::Ack, 0},
        {{0x21, 0x2C, 0x00}, K::None, K::Ack, 0},
        {{0x4B, 0x05, 0x00}, K::None, K::Ack, 0},
        {{0x20}, K::None, K::Ack, 0},
        {{0x60}, K::None, K::Ack, 0},
        {{0x61}, K::None, K::Ack, 0},
        {{0x81}, K::S88Image, K::SensorEvents, 2},
        {{0x9F}, K::S88Image, K::SensorEvents, 62},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.queued[0]));
        LinkCommand c;
        for (size_t i = 0; i < r.queued.size(); ++i) c.bytes[i] = r.queued[i];
        c.length = static_cast<int>(r.queued.size());
        // `last` starts at 300 so that the bare 0x20 has an accessory to switch in P50X.
        uint16_t last = 300;
        // The bits callback returns 0 for every address, so the function command to 5 is encoded
        // in both modes.
        const auto bits = [](uint16_t) { return 0; };
        const P50Message a = encodeCommand(c, false, last, bits);
        EXPECT_EQ(a.reply.kind, r.p50);
        EXPECT_EQ(a.reply.imageBytes, r.imageBytes);
        EXPECT_EQ(encodeCommand(c, true, last, bits).reply.kind, r.p50x);
    }
    const std::pair<uint8_t, K> queries[] = {
        {kXStatus, K::Status}, {kXEvtLok, K::LocoEvents}, {kXEvtTrn, K::AccessoryEvents}};
    for (const auto& [q, kind] : queries) {
        EXPECT_EQ(encodeQuery(q, false).reply.kind, kind);
        EXPECT_EQ(encodeQuery(q, true).reply.kind, kind);
    }
}
