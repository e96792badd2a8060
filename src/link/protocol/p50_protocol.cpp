/*
 * Turns queued link commands into the bytes sent to the command station, in P50 or in P50X, each
 * message carrying the kind of reply it is owed. Both encoders choose a form from the command's
 * first byte: an "X" command, a feedback poll, power, solenoid off, a turnout, functions, and
 * otherwise a command with a one-byte address. A message of length 0 means nothing is sent.
 * XEvtSen records are also walked into feedback image bytes.
 */
#include "link/protocol/p50_protocol.h"

#include <initializer_list>

namespace {

constexpr int kMaxModules = 35;  // 70 image bytes

uint8_t lo(uint16_t v) { return static_cast<uint8_t>(v & 0xFF); }
uint8_t hi(uint16_t v) { return static_cast<uint8_t>(v >> 8); }
// Bytes 1 and 2 hold the value low byte first: 0x2C,0x01 gives 300.
uint16_t valueOf(const LinkCommand& c) { return static_cast<uint16_t>(c.bytes[1] | (c.bytes[2] << 8)); }

P50Message message(std::initializer_list<uint8_t> bytes, ReplyKind reply) {
    P50Message m;
    for (uint8_t b : bytes) m.bytes[m.length++] = b;
    m.reply.kind = reply;
    return m;
}

ReplyKind queryReply(uint8_t command) {
    switch (command) {
    case kXStatus: return ReplyKind::Status;
    case kXEvtLok: return ReplyKind::LocoEvents;
    case kXEvtTrn: return ReplyKind::AccessoryEvents;
    case kXEvtSen: return ReplyKind::SensorEvents;
    default: return ReplyKind::Ack;
    }
}

// The top three bits give the class: 0x80..0x9F polls, 0x60..0x7F power, and 0x40..0x5F functions,
// leaving out 0x58, the "X" prefix.
bool isPoll(uint8_t b) { return (b & 0xE0) == 0x80; }
bool isPower(uint8_t b) { return (b & 0xE0) == 0x60; }
bool isFunction(uint8_t b) { return (b & 0xE0) == 0x40 && b != kP50XPrefix; }

P50Message encodeP50(const LinkCommand& c) {
    const uint8_t b = c.bytes[0];
    // In P50 mode all six bytes go out, prefix included.
    if (b == kP50XPrefix) {
        P50Message m;
        for (int i = 0; i < 6; ++i) m.bytes[i] = c.bytes[i];
        m.length = 6;
        m.reply.kind = ReplyKind::Ack;
        return m;
    }
    if (isPoll(b)) {
        // The image bytes of modules 1..m.
        const int modules = b & 0x1F;
        P50Message m = message({b}, modules > 0 ? ReplyKind::S88Image : ReplyKind::None);
        m.reply.imageBytes = 2 * modules;
        m.poll = true;
        return m;
    }
    if (isPower(b) || b == 0x20) return message({b}, ReplyKind::None);
    if (b == 0xA0) return {};  // a DCC programming write has no P50 form
    const uint16_t address = valueOf(c);
    // For address 300 the low byte alone would be 44.
    if (address > 255) return {};  // its low byte would name another decoder
    return message({b, lo(address)}, ReplyKind::None);
}

P50Message encodeP50X(const LinkCommand& c, uint16_t& lastTurnout, const FunctionBitsLookup& functionBits) {
    const uint8_t b = c.bytes[0];
    const ReplyKind ack = ReplyKind::Ack;
    // P50X alone sends the five bytes behind the prefix.
    if (b == kP50XPrefix) return message({c.bytes[1], c.bytes[2], c.bytes[3], c.bytes[4], c.bytes[5]}, ack);
    if (isPoll(b)) {
        // Any poll becomes XEvtSen here, whatever its module count.
        P50Message m = message({kXEvtSen}, ReplyKind::SensorEvents);
        m.poll = true;
        return m;
    }
    if (b == 0x60) return message({kXPwrOn}, ack);
    if (b == 0x61) return message({kXPwrOff}, ack);
    // Neither the green nor the on flag is set, so the last turnout switched on is switched off
    // again.
    if (b == 0x20) return message({kXTrnt, lo(lastTurnout), hi(lastTurnout)}, ack);
    const uint16_t address = valueOf(c);
    if (b == 0x21 || b == 0x22) {
        lastTurnout = address;
        // 0x21 sets green and on, 0x22 only on: 0x21 for address 5 gives 0x90 0x05 0xC0.
        const uint8_t flags = static_cast<uint8_t>((b == 0x21 ? 0x80 : 0) | 0x40);
        return message({kXTrnt, lo(address), static_cast<uint8_t>(hi(address) | flags)}, ack);
    }
    if (isFunction(b)) {
        // Without a lookup, or with -1 from it, nothing is sent.
        const int bits = functionBits ? functionBits(address) : -1;
        if (bits < 0) return {};
        return message({kXFunc, lo(address), hi(address), static_cast<uint8_t>(bits)}, ack);
    }
    if (b == 0xA0) return {};
    if (address > 255) return {};
    return message({b, lo(address)}, ack);
}

}  // namespace

P50Message encodeCommand(const LinkCommand& c, bool p50x, uint16_t& lastTurnout, const FunctionBitsLookup& functionBits) {
    // An empty command yields a message of length 0.
    if (c.length <= 0) return {};
    return p50x ? encodeP50X(c, lastTurnout, functionBits) : encodeP50(c);
}

P50Message encodeQuery(uint8_t command, bool p50x) {
    const ReplyKind reply = queryReply(command);
    // The reply kind is the same in both modes; only the "X" prefix differs.
    return p50x ? message({command}, reply) : message({kP50XPrefix, command}, reply);
}

int walkSensorRecords(const uint8_t* bytes, int n, const std::function<void(int, uint8_t)>& store, SensorRecord* last) {
    int modules = 0;
    // A record is read only while three bytes remain, so a cut-off record at the end is ignored.
    for (int i = 0; i + 2 < n && bytes[i] != 0; i += 3) {
        const int m = bytes[i];
        // Such a record is skipped without being counted.
        if (m > kMaxModules) continue;
        // Module 2 with 0xAB,0xCD writes image bytes 2 and 3.
        store(2 * (m - 1), bytes[i + 1]);
        store(2 * (m - 1) + 1, bytes[i + 2]);
        if (last) *last = {bytes[i], bytes[i + 1], bytes[i + 2]};
        ++modules;
    }
    return modules;
}
