#include "link/protocol/p50_replies.h"

namespace {

enum class Progress { Open, Whole, Cut };

// An event list of records of `size` bytes that ends with a first byte for which `ends` holds.
template <typename Ends>
Progress recordList(const std::vector<uint8_t>& b, int size, Ends ends) {
    const int n = static_cast<int>(b.size());
    if ((n - 1) % size != 0) return Progress::Open;  // inside a record
    if (ends(b.back())) return Progress::Whole;
    return n > kMaxReplyRecords * size ? Progress::Cut : Progress::Open;
}

Progress progress(const OwedReply& owed, const std::vector<uint8_t>& b) {
    const int n = static_cast<int>(b.size());
    switch (owed.kind) {
    case ReplyKind::Ack:
    case ReplyKind::Status: return n >= 1 ? Progress::Whole : Progress::Open;
    case ReplyKind::S88Image: return n >= owed.imageBytes ? Progress::Whole : Progress::Open;
    case ReplyKind::AccessoryEvents: return n >= 1 && n == 1 + 2 * b[0] ? Progress::Whole : Progress::Open;
    case ReplyKind::LocoEvents: return recordList(b, 5, [](uint8_t first) { return first >= 0x80; });
    case ReplyKind::SensorEvents: return recordList(b, 3, [](uint8_t module) { return module == 0; });
    case ReplyKind::None: break;
    }
    return Progress::Whole;
}

// Of a list of records of `size` bytes: the rest of the record under way and the next record's first
// byte, or that first byte alone between records.
int recordListNeeds(int n, int size) {
    const int inRecord = n % size;
    return inRecord == 0 ? 1 : size - inRecord + 1;
}

}  // namespace

ParsedReplies parseReplies(ReplyLine line, const uint8_t* bytes, int n) {
    ParsedReplies out;
    for (int i = 0; i < n; ++i) {
        if (line.owed.empty()) {
            out.surplus += n - i;
            break;
        }
        line.partial.push_back(bytes[i]);
        const Progress p = progress(line.owed.front(), line.partial);
        if (p == Progress::Open) continue;
        out.answers.push_back({line.owed.front(), std::move(line.partial), p == Progress::Cut});
        line.owed.pop_front();
        line.partial.clear();
        if (p == Progress::Cut) {
            out.surplus += n - i - 1;
            break;
        }
    }
    out.line = std::move(line);
    return out;
}

int bytesStillNeeded(const ReplyLine& line) {
    if (line.owed.empty()) return 0;
    const std::vector<uint8_t>& b = line.partial;
    const int n = static_cast<int>(b.size());
    const OwedReply& owed = line.owed.front();
    switch (owed.kind) {
    case ReplyKind::S88Image: return owed.imageBytes > n ? owed.imageBytes - n : 1;
    case ReplyKind::AccessoryEvents: return n == 0 ? 1 : 1 + 2 * b[0] - n;
    case ReplyKind::LocoEvents: return recordListNeeds(n, 5);
    case ReplyKind::SensorEvents: return recordListNeeds(n, 3);
    default: return 1;
    }
}

namespace {

// Where the answer of a message of this kind that begins at byte p ends: its length, 0 when no whole
// answer of that kind begins there, -1 when the bytes end inside it.
int wholeAnswerAt(const OwedReply& owed, const std::vector<uint8_t>& b, size_t p) {
    const size_t n = b.size();
    const auto fixed = [&](size_t length) { return p + length <= n ? static_cast<int>(length) : -1; };
    const auto list = [&](size_t size, auto ends) {
        for (size_t q = p, records = 0;; q += size, ++records) {
            if (q >= n) return -1;
            if (ends(b[q])) return static_cast<int>(q - p + 1);
            if (records >= static_cast<size_t>(kMaxReplyRecords)) return 0;  // where it ends is not known
        }
    };
    switch (owed.kind) {
    case ReplyKind::Ack:
        // The station acknowledges with 0; any other byte where one is due is taken for a byte out of
        // place (an error code of the station leaves the line to be put back in step).
        return p < n ? (b[p] == 0 ? 1 : 0) : -1;
    case ReplyKind::Status: return fixed(1);
    case ReplyKind::S88Image: return fixed(static_cast<size_t>(owed.imageBytes));
    case ReplyKind::AccessoryEvents: return p < n ? fixed(1 + 2 * size_t{b[p]}) : -1;
    case ReplyKind::LocoEvents: return list(5, [](uint8_t first) { return first >= 0x80; });
    case ReplyKind::SensorEvents: return list(3, [](uint8_t module) { return module == 0; });
    case ReplyKind::None: break;
    }
    return 0;
}

bool evaluated(ReplyKind k) { return k != ReplyKind::None && k != ReplyKind::Ack; }

}  // namespace

void AnswerLine::expect(const OwedReply& owed, bool quiet) {
    owed_.push_back(owed);
    newestAfterQuiet_ = quiet;
    bytesBeforeNewest_ = bytes_.size();
}

void AnswerLine::arrive(const uint8_t* bytes, int n, int64_t at) {
    bytes_.insert(bytes_.end(), bytes, bytes + n);
    cameAt_.insert(cameAt_.end(), static_cast<size_t>(n), at);
}

void AnswerLine::dropBytes() {
    if (bytesBeforeNewest_ < bytes_.size()) newestAfterQuiet_ = false;  // part of its answer went with them
    bytesLost_ = !owed_.empty() && (bytesLost_ || !bytes_.empty());
    bytes_.clear();
    cameAt_.clear();
    bytesBeforeNewest_ = 0;
}

int AnswerLine::stillNeeded() const {
    ReplyLine line;
    line.owed.assign(owed_.begin(), owed_.end());
    const ParsedReplies p = parseReplies(std::move(line), bytes_.data(), static_cast<int>(bytes_.size()));
    return p.line.partial.empty() ? 0 : bytesStillNeeded(p.line);
}

std::vector<Reply> AnswerLine::settle(const Reading& r) {
    owed_.clear();
    dropBytes();
    bytesLost_ = false;
    return r.sure;
}

AnswerLine::Reading AnswerLine::read(int64_t stationUs) const {
    Reading r;
    const size_t n = owed_.size(), nb = bytes_.size();
    if (n == 0) {
        r.whole = r.newestAnswered = nb == 0;
        return r;
    }
    // Bytes that began at once after a message written on a quiet line are its answer.
    const bool beganAtOnce =
        newestAfterQuiet_ && bytesBeforeNewest_ < nb && cameAt_[bytesBeforeNewest_] - owed_.back().sentAt <= stationUs;
    if (beganAtOnce)
        r.answeredAtOnce = wholeAnswerAt(owed_.back(), bytes_, bytesBeforeNewest_) == static_cast<int>(nb - bytesBeforeNewest_);
    // The length of each message's answer at every byte (one table per kind of answer).
    std::vector<std::vector<int>> at(n);
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < i && at[i].empty(); ++j)
            if (owed_[j].kind == owed_[i].kind && owed_[j].imageBytes == owed_[i].imageBytes) at[i] = at[j];
        if (!at[i].empty()) continue;
        at[i].resize(nb + 1);
        for (size_t p = 0; p <= nb; ++p) at[i][p] = wholeAnswerAt(owed_[i], bytes_, p);
    }
    // from[i][p]: the answers of messages 0..i-1 can take bytes 0..p-1; to[i][p]: those of i..n-1 can
    // take bytes p..end.
    std::vector<std::vector<char>> from(n + 1, std::vector<char>(nb + 1, 0)), to(n + 1, std::vector<char>(nb + 1, 0));
    from[0][0] = 1;
    for (size_t i = 0; i < n; ++i) {
        for (size_t p = 0; p <= nb; ++p) {
            if (!from[i][p]) continue;
            from[i + 1][p] = 1;  // not answered (dropped, or still to come)
            if (at[i][p] > 0) from[i + 1][p + static_cast<size_t>(at[i][p])] = 1;
            if (at[i][p] < 0 && p < nb) r.midAnswer = true;
        }
    }
    to[n][nb] = 1;
    for (size_t i = n; i-- > 0;)
        for (size_t p = 0; p <= nb; ++p) to[i][p] = to[i + 1][p] || (at[i][p] > 0 && to[i + 1][p + static_cast<size_t>(at[i][p])]);
    r.whole = from[n][nb];
    if (!r.whole) return r;
    r.newestAnswered = !from[n - 1][nb];
    // The answers count only when every message was answered, in order, and the bytes are exactly
    // those answers: a reading that needs a dropped answer could as well need a stray byte, and then
    // any of its answers could begin elsewhere. An answer at once counts alone (the older ones were
    // dropped), unless the in-order reading gives the newest message the same bytes.
    ReplyLine line;
    line.owed.assign(owed_.begin(), owed_.end());
    ParsedReplies p = parseReplies(std::move(line), bytes_.data(), static_cast<int>(nb));
    // Nor after bytes were dropped: an owed answer may have lost part of itself with them.
    // Among other answers a power state takes any byte, so there it must say what it nearly always says
    // (power on) for the reading to count.
    bool inOrder = !bytesLost_ && p.line.owed.empty() && p.surplus == 0;
    for (const Reply& a : p.answers)
        inOrder = inOrder && !a.cut && (a.owed.kind != ReplyKind::Ack || a.bytes[0] == 0) &&
                  (a.owed.kind != ReplyKind::Status || n == 1 || (a.bytes[0] & 0x08));
    const std::vector<uint8_t> atOnce(bytes_.begin() + static_cast<long>(std::min(bytesBeforeNewest_, nb)), bytes_.end());
    if (inOrder && beganAtOnce && p.answers.back().bytes != atOnce) return r;  // they disagree: nothing counts
    if (inOrder) {
        for (Reply& a : p.answers)
            if (evaluated(a.owed.kind)) r.sure.push_back(std::move(a));
    } else if (r.answeredAtOnce && evaluated(owed_.back().kind)) {
        r.sure.push_back({owed_.back(), atOnce, false});
    }
    return r;
}

void AnswerLine::forgetBefore(int64_t sentAt) {
    if (!owed_.empty() && owed_.front().sentAt < sentAt) dropBytes();  // they may hold its answer
    while (!owed_.empty() && owed_.front().sentAt < sentAt) owed_.pop_front();
}
