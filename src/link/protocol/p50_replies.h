#pragma once
// The command station's answers, read back from the bytes that arrive. A station answers every message
// in the order it received them, so the bytes on the line belong to the messages sent, however late
// they come: the line keeps what each message sent still owes, and arriving bytes are read as those
// answers in order, each as long as its command's answer is. Pure functions; the link thread moves the
// bytes and applies what the answers carry.
#include <cstdint>
#include <deque>
#include <vector>

// What a message is answered with.
enum class ReplyKind : uint8_t {
    None,             // nothing (P50 commands)
    Ack,              // 1 byte, not evaluated (XLok, XFunc, XTrnt, XPwrOff, XPwrOn)
    Status,           // XStatus: 1 byte, bit 3 set = power on
    LocoEvents,       // XEvtLok: records of 5 bytes up to a byte of 0x80 or more in a record's first place
    AccessoryEvents,  // XEvtTrn: a count n, then n records of 2 bytes
    SensorEvents,     // XEvtSen: records (module, byte, byte) up to module 0
    S88Image,         // P50 poll 0x80 + m: the 2m image bytes of modules 1..m
};

// An event list that runs past this many records without its end is cut there.
constexpr int kMaxReplyRecords = 255;

// One answer the station owes. sentAt: when its message was written (on the caller's clock), carried
// along for the caller.
struct OwedReply {
    ReplyKind kind = ReplyKind::None;
    int imageBytes = 0;  // S88Image: its length
    int64_t sentAt = 0;
};

// One whole answer, as it came (an event list with its end).
struct Reply {
    OwedReply owed;
    std::vector<uint8_t> bytes;
    // An event list cut at kMaxReplyRecords: where it ends, and so where the next answer begins, is not
    // known.
    bool cut = false;
};

// What the line still owes, oldest first, and the bytes of the oldest that came so far.
struct ReplyLine {
    std::deque<OwedReply> owed;
    std::vector<uint8_t> partial;
};

struct ParsedReplies {
    std::vector<Reply> answers;  // whole answers, in order
    ReplyLine line;              // what is still owed
    // Bytes that no owed answer takes: they came when nothing was owed, or after a cut answer.
    int surplus = 0;
};

// Reads n arriving bytes as the answers the line owes, in order.
ParsedReplies parseReplies(ReplyLine line, const uint8_t* bytes, int n);

// Bytes that the oldest owed answer certainly still needs (0 when nothing is owed): a read of this many
// never takes a byte of a later answer.
int bytesStillNeeded(const ReplyLine& line);
