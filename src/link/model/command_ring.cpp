/*
 * Passes link commands from one writer to one reader through a fixed byte ring. Each side
 * publishes a packed 64-bit state that only it stores. The writer copies every piece of a command,
 * then publishes its new write position with release. The reader acquires that state, rebuilds the
 * command from the shape its first byte selects, and publishes its read position only on commit. A
 * writer restart raises the run number, and the reader then jumps to that run's start, which is
 * how rewinding to 0 and dropping unread commands reach it.
 */
#include "link/model/command_ring.h"

namespace {

constexpr int N = kCommandQueueSize;

// A state word holds the run in bits 32..63, the run start in bits 16..31 and the position in bits
// 0..15; pack(2, 10, 14) gives 0x2000A000E.
uint32_t runOf(uint64_t s) { return static_cast<uint32_t>(s >> 32); }
int startOf(uint64_t s) { return static_cast<int>((s >> 16) & 0xFFFF); }
int posOf(uint64_t s) { return static_cast<int>(s & 0xFFFF); }
uint64_t pack(uint32_t run, int start, int pos) {
    return (static_cast<uint64_t>(run) << 32) | (static_cast<uint64_t>(start) << 16) | static_cast<uint64_t>(pos);
}

// True for first bytes 0x60..0x9F, whose top three bits are 011 or 100; commandShape makes these a
// single byte.
bool powerOrPoll(uint8_t b) { return (b & 0xE0) == 0x60 || (b & 0xE0) == 0x80; }

// Position after the whole shape when it starts at p.
int walk(const CommandShape& s, int p) {
    for (int i = 0; i < s.count; ++i) p = ringAfter<N>(s.pieces[i], p);
    return p;
}

}  // namespace

// Both states pack three fields into one word, so each side must load and store the whole word in
// one lock-free step.
static_assert(std::atomic<uint64_t>::is_always_lock_free);

CommandShape commandShape(uint8_t first, bool directMode) {
    using P = RingPiece;
    if (first == 0x58) return {{P::ExtMarker, P::Tail, P::Tail, P::Tail, P::Tail, P::Tail}, 6, 6};
    // The length is the byte count a caller must supply: here five pieces make six bytes, because
    // the Word piece holds two.
    if (first == 0xA0) return {{P::LeadByte, P::Word, P::Single, P::Single, P::Single}, 5, 6};
    if (powerOrPoll(first) || (first == 0x20 && !directMode)) return {{P::Single}, 1, 1};
    return {{P::LeadByte, P::Word}, 2, 3};
}

// ---- writer ----

int CommandRing::readerPositionForWriter() const {
    const uint64_t rs = readState_.load(std::memory_order_acquire);
    // A reader still on an older run publishes a position that says nothing about this run, so the
    // writer assumes lagRead_ instead.
    return runOf(rs) == runOf(ws_) ? posOf(rs) : lagRead_;
}

void CommandRing::restart(int start, int lagRead) {
    lagRead_ = lagRead;
    ws_ = pack(runOf(ws_) + 1, start, start);
    writeState_.store(ws_, std::memory_order_release);
}

void CommandRing::normalise() {
    const int w = posOf(ws_);
    // Rewinds only once the reader has caught up, so no unread command is stranded.
    if (w != 0 && readerPositionForWriter() == w) restart(0, 0);
}

void CommandRing::discard() {
    const int w = posOf(ws_);
    const int r = readerPositionForWriter();
    if (r == w) {
        if (w != 0) restart(0, 0);
    } else {
        restart(w, r);  // the reader may be busy at r: the new run goes on from w
    }
}

void CommandRing::reset() {
    ws_ = 0;
    lagRead_ = 0;
    readerRun_ = 0;
    readPos_ = 0;
    writeState_.store(0, std::memory_order_release);
    readState_.store(0, std::memory_order_release);
}

int CommandRing::writePos() const { return posOf(ws_); }

int CommandRing::readPos() const {
    const uint64_t rs = readState_.load(std::memory_order_acquire);
    return runOf(rs) == runOf(ws_) ? posOf(rs) : startOf(ws_);
}

bool CommandRing::append(const uint8_t* bytes, int length, bool directMode, bool power) {
    const CommandShape shape = commandShape(bytes[0], directMode);
    if (length != shape.length) return false;
    normalise();
    const int w = posOf(ws_);
    const int r = readerPositionForWriter();
    const int end = walk(shape, w);
    // Refuses unless the gap up to the reader exceeds the command, plus the reserve for non-power
    // commands. When r equals w the queue is empty and no check is made.
    if (r != w && ringDistance<N>(w, r) <= ringDistance<N>(w, end) + (power ? 0 : kPowerReserve)) return false;
    int p = w;
    int k = 0;
    for (int i = 0; i < shape.count; ++i) {
        for (int b = 0; b < ringPieceBytes(shape.pieces[i]); ++b) bytes_[p + b] = bytes[k++];
        p = ringAfter<N>(shape.pieces[i], p);
    }
    ws_ = pack(runOf(ws_), startOf(ws_), end);
    // Counted before it can be read: a reader that takes it has seen the count.
    if (bytes[0] == kStopByte) stops_.fetch_add(1, std::memory_order_relaxed);
    writeState_.store(ws_, std::memory_order_release);
    return true;
}

// ---- reader ----

void CommandRing::syncReader(uint64_t writeState) {
    // Within one run nothing changes. A new run moves the reader to its start and drops whatever
    // it had not read.
    if (runOf(writeState) == readerRun_) return;
    readerRun_ = runOf(writeState);
    readPos_ = startOf(writeState);
    readState_.store(pack(readerRun_, 0, readPos_), std::memory_order_release);
}

RingTake CommandRing::peek(LinkCommand& out, bool directMode) {
    const uint64_t ws = writeState_.load(std::memory_order_acquire);
    syncReader(ws);
    const int w = posOf(ws);
    if (readPos_ == w) return RingTake::Empty;
    const CommandShape shape = commandShape(bytes_[readPos_], directMode);
    const int end = walk(shape, readPos_);
    // The first byte promises more bytes than the writer has published, so the bytes cannot form a
    // command.
    if (ringDistance<N>(readPos_, end) > ringDistance<N>(readPos_, w)) return RingTake::Overrun;
    out = {};
    out.start = readPos_;
    out.end = end;
    out.length = shape.length;
    int p = readPos_;
    int k = 0;
    for (int i = 0; i < shape.count; ++i) {
        for (int b = 0; b < ringPieceBytes(shape.pieces[i]); ++b) out.bytes[k++] = bytes_[p + b];
        p = ringAfter<N>(shape.pieces[i], p);
    }
    return RingTake::Command;
}

void CommandRing::commit(const LinkCommand& c) {
    readPos_ = c.end;
    readState_.store(pack(readerRun_, 0, readPos_), std::memory_order_release);
}

RingTake CommandRing::take(LinkCommand& out, bool directMode) {
    const RingTake t = peek(out, directMode);
    if (t == RingTake::Command) commit(out);
    return t;
}

void CommandRing::skipAll() {
    const uint64_t ws = writeState_.load(std::memory_order_acquire);
    syncReader(ws);
    // Takes the published write position as read, so every command written so far is dropped
    // unread.
    readPos_ = posOf(ws);
    readState_.store(pack(readerRun_, 0, readPos_), std::memory_order_release);
}
