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
