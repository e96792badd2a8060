#pragma once
// The command station's answers, read back from the bytes that arrive. A station answers every message
// in the order it received them, so the bytes on the line belong to the messages sent, however late
// they come: the line keeps what each message sent still owes, and arriving bytes are read as those
// answers in order, each as long as its command's answer is. Pure functions; the link thread moves the
// bytes and applies what the answers carry.
#include <cstddef>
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
    // Asked while the line was in step: nothing was owed before it and nothing unread had come.
    bool inStep = false;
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

// Which answer on the command-station line belongs to which command: the station answers in order, so a
// byte belongs to the oldest owed answer; a question whose answer could be confused waits until the
// line is known to be in step; the stop never waits.
//
// The line keeps every message written since it was last in step, oldest first, and every byte that came
// since, with the time it came. Any of those answers may have been dropped by the station and the newest
// may still be on their way, so the bytes can fit more than one reading (which answers came, and where
// each begins). The line is back in step when every reading that takes all the bytes as whole answers
// has the newest message answered (an in-order station then has nothing older left to send), or when a
// message written after the line had been quiet for a read time-out was answered at once, whole: a
// station that still owed something older would have sent that first. Answers count only when the bytes
// are exactly the answers of every message owed, in order; after an answer at once, only that answer.
// Nothing is given up on a timer alone.
class AnswerLine {
public:
    // How the bytes so far can be read.
    struct Reading {
        // Some reading takes every byte as whole answers, in order, each message answered or not.
        bool whole = false;
        // Some reading ends inside an answer, which more bytes may complete.
        bool midAnswer = false;
        // Every whole reading has the newest message answered.
        bool newestAnswered = false;
        // The answers to questions, in order, when the bytes are exactly the answers of every message
        // owed, in order (nothing dropped, nothing too many); after an answer at once, that answer alone.
        std::vector<Reply> sure;
        // The newest message was written on a quiet line, and the bytes that came after it began within
        // the station's answer time and are exactly one whole answer of its kind.
        bool answeredAtOnce = false;
    };

    // A message was written (owed.sentAt: when). quiet: nothing had come and nothing had been written for
    // a read time-out before it.
    void expect(const OwedReply& owed, bool quiet);
    // Bytes that came at `at` (microseconds, the clock of sentAt).
    void arrive(const uint8_t* bytes, int n, int64_t at);
    bool inStep() const { return owed_.empty() && bytes_.empty(); }
    bool owes() const { return !owed_.empty(); }
    const std::deque<OwedReply>& owed() const { return owed_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    // stationUs: how soon after its message the station begins an answer it does not hold back.
    Reading read(int64_t stationUs) const;
    // Bytes that the reading with every owed answer in order still needs for the answer under way (0
    // when it has none under way): a cheap look before a full reading.
    int stillNeeded() const;
    // Back in step (after a reading with the newest answered, or answered at once): every owed answer
    // came or never will. The sure answers of that reading, in order.
    std::vector<Reply> settle(const Reading& r);
    // Bytes that no reading explains are dropped; the messages stay owed, since their answers may still come.
    void dropBytes();
    // Forgets the messages written before `sentAt` (a bound on what is kept; see the pass).
    void forgetBefore(int64_t sentAt);

private:
    std::deque<OwedReply> owed_;
    std::vector<uint8_t> bytes_;
    std::vector<int64_t> cameAt_;
    // The newest message was written on a quiet line, when this many bytes had come.
    bool newestAfterQuiet_ = false;
    size_t bytesBeforeNewest_ = 0;
    // Bytes were dropped since the line was last in step.
    bool bytesLost_ = false;
};

// Bytes that the oldest owed answer certainly still needs (0 when nothing is owed): a read of this many
// never takes a byte of a later answer.
int bytesStillNeeded(const ReplyLine& line);
