/*
 * Turns a layout file's bytes into a LayoutFileImage and turns the global element tables back into
 * bytes. Reading goes in file order: the version header, the header settings from version 8, a
 * count list whose length depends on the version, each table with a decoder chosen by version, the
 * protocol bytes, then the settings trailer below version 8. The reader's ok() is checked after
 * the counts and again at the end. Writing always produces version 9 and first filters turntables
 * and connections, so that the counts it writes match the records it writes.
 */
#include "layout/model/layout_file_format.h"

using vestrel::ByteReader;
using vestrel::ByteWriter;

namespace {

// The writer subtracts this from the canvas height: 480 is stored as 457. The reader keeps the
// stored value unchanged in canvasHeightLess23.
constexpr int kCanvasHeightStoredLess = 23;

// "Vd.d" gives 10 * first digit + second digit; anything else is a file without header (-1), read from byte 0.
int readVersion(const std::vector<uint8_t>& bytes, ByteReader& r) {
    // Only bytes 0 and 2 are checked, so "V0.9" gives 9 and "V1.0" gives 10, which readLayoutImage
    // rejects; without the header the reader is not advanced.
    if (bytes.size() >= 4 && bytes[0] == 'V' && bytes[2] == '.') {
        r.skip(4);
        return 10 * (bytes[1] - '0') + (bytes[3] - '0');
    }
    return -1;
}

// Tables that a version does not store keep their count of zero, so their reads below produce
// empty vectors.
struct Counts {
    int tracks = 0, blocks = 0, turnouts = 0, signals = 0, outputs = 0, inputs = 0, turntables = 0, connections = 0;
};

// The counts present depend on the version: version 4 has six (T B K S O C), while versions -1 to
// 2 have only five.
Counts readCounts(ByteReader& r, int version) {
    Counts c;
    c.tracks = r.i16();
    c.blocks = r.i16();
    c.turnouts = r.i16();
    c.signals = r.i16();
    if (version >= 3) c.outputs = r.i16();
    if (version >= 5) c.inputs = r.i16();
    if (version >= 9) c.turntables = r.i16();
    c.connections = r.i16();
    return c;
}

// The counts are read as int16, so negatives are rejected here before they size any vector.
bool countsFit(const Counts& c) {
    const auto fits = [](int n, int capacity) { return n >= 0 && n <= capacity; };
    return fits(c.tracks, gTracks.capacity) && fits(c.blocks, gBlocks.capacity) &&
           fits(c.turnouts, gTurnouts.capacity) && fits(c.signals, gSignals.capacity) &&
           fits(c.outputs, gOutputs.capacity) && fits(c.inputs, gInputs.capacity) &&
           fits(c.turntables, gTurntables.capacity) && fits(c.connections, gConnections.capacity);
}

// From version 8 these fields sit at offsets 4 to 11, directly after "Vd.d"; a file of that
// version always carries the canvas size.
void readHeaderSettings(ByteReader& r, LayoutFileImage& im) {
    im.scaleDigit = r.ch();
    im.turnoutSizeMode = r.u8();
    im.zoomDigit = r.ch();
    im.turnoutWidthIndex = r.u8();
    im.hasCanvasSize = true;
    im.canvasWidth = r.i16();
    im.canvasHeightLess23 = r.i16();
}

// Below version 8 this trailer follows the protocol bytes; versions -1 and 0 hold only the zoom
// digit, and hasCanvasSize stays false for them.
void readTrailer(ByteReader& r, LayoutFileImage& im) {
    im.zoomDigit = r.ch();
    if (im.version < 1) return;
    im.hasCanvasSize = true;
    im.canvasWidth = r.i16();
    im.canvasHeightLess23 = r.i16();
}

template <class Rec>
using Records = LayoutFileImage::Records<Rec>;

// Each slot is allocated before it is decoded, and reading stops at the first failing decode;
// slots after it stay null.
template <class Rec, class Decode>
bool readRecords(ByteReader& r, int count, Records<Rec>& out, Decode decode) {
    out.resize(static_cast<size_t>(count));
    for (auto& rec : out) {
        rec = std::make_unique<Rec>();
        if (!decode(r, *rec)) return false;
    }
    return true;
}

// Records whose pointer travels as an index beside them.
template <class Rec, class Link, class Decode>
bool readLinkedRecords(ByteReader& r, int count, Records<Rec>& out, std::vector<Link>& links, Decode decode) {
    out.resize(static_cast<size_t>(count));
    links.resize(static_cast<size_t>(count));
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = std::make_unique<Rec>();
        if (!decode(r, *out[i], links[i])) return false;
    }
    return true;
}

// A record's own point and position counts index its arrays everywhere; out of range means a damaged file.
bool countInRange(int32_t n, int max) { return n >= 1 && n <= max; }

// segments is the index of the last of four points, so it must lie in 1..3.
bool readTracks(ByteReader& r, int count, LayoutFileImage& im) {
    if (!readRecords(r, count, im.tracks, im.version < 0 ? decodeTrackNarrow : decodeTrack)) return false;
    for (const auto& t : im.tracks)
        if (!countInRange(t->segments, 3)) return false;
    return true;
}

bool readBlocks(ByteReader& r, int count, LayoutFileImage& im) {
    // Points per block: kNarrowBlockPoints for version -1, 8 for 0..3, 11 for 4..8 and 16 for 9. A
    // block needs one more point than sections, so with version 4 at most 10 sections are
    // accepted.
    const int points = im.version < 0 ? kNarrowBlockPoints : im.version < 4 ? 8 : im.version < 9 ? 11 : 16;
    const auto decode = [&im, points](ByteReader& rd, BlockRec& b) {
        return im.version < 0 ? decodeBlockNarrow(rd, b) : decodeBlock(rd, b, points);
    };
    if (!readRecords(r, count, im.blocks, decode)) return false;
    for (const auto& b : im.blocks)
        if (!countInRange(b->sections, points - 1)) return false;
    return true;
}

bool readTurnouts(ByteReader& r, int count, LayoutFileImage& im) {
    const auto decode = im.version < 0 ? decodeTurnoutNarrow : im.version < 3 ? decodeTurnoutShort : decodeTurnout;
    return readRecords(r, count, im.turnouts, decode);
}

bool readSignals(ByteReader& r, int count, LayoutFileImage& im) {
    const auto decode = im.version < 0 ? decodeSignalNarrow : im.version < 1 ? decodeSignalV0 : decodeSignal;
    return readLinkedRecords(r, count, im.signals, im.signalBlocks, decode);
}

bool readTurntables(ByteReader& r, int count, LayoutFileImage& im) {
    if (!readLinkedRecords(r, count, im.turntables, im.turntableTracks, decodeTurntable)) return false;
    for (const auto& t : im.turntables)
        if (t->positions > kTurntablePositions) return false;
    return true;
}

bool readConnections(ByteReader& r, int count, LayoutFileImage& im) {
    const auto decode = im.version < 0   ? decodeConnectionNarrow
                        : im.version < 4 ? decodeConnectionShort
                                         : decodeConnection;
    return readLinkedRecords(r, count, im.connections, im.connectionLinks, decode);
}

// Holds 511 bytes from version 6 on, 63 for versions 2 to 5, and none below 2.
int protocolEntriesStored(int version) { return version >= 6 ? kStoredProtocolEntries : version >= 2 ? 63 : 0; }

// The tables are read in file order; && stops at the first table that fails.
bool readTables(ByteReader& r, const Counts& c, LayoutFileImage& im) {
    return readTracks(r, c.tracks, im) && readBlocks(r, c.blocks, im) && readTurnouts(r, c.turnouts, im) &&
           readSignals(r, c.signals, im) && readRecords(r, c.outputs, im.outputs, decodeOutput) &&
           readRecords(r, c.inputs, im.inputs, decodeInput) && readTurntables(r, c.turntables, im) &&
           readConnections(r, c.connections, im);
}

}  // namespace

// im is reset first so that no earlier contents survive. version is assigned before any check, so
// the caller can report it even when the read fails.
bool readLayoutImage(const std::vector<uint8_t>& bytes, LayoutFileImage& im) {
    ByteReader r(bytes);
    im = LayoutFileImage{};
    im.version = readVersion(bytes, r);
    if (im.version < -1 || im.version > kLayoutFileVersion) return false;
    if (im.version >= 8) readHeaderSettings(r, im);
    const Counts counts = readCounts(r, im.version);
    // Checking ok() here means counts from a file that ended early are never used to size tables.
    if (!r.ok() || !countsFit(counts)) return false;
    if (!readTables(r, counts, im)) return false;
    im.protocols.resize(static_cast<size_t>(protocolEntriesStored(im.version)));
    if (!im.protocols.empty()) r.bytes(im.protocols.data(), im.protocols.size());
    if (im.version < 8) readTrailer(r, im);
    // This final check catches a file that ended during the tables, the protocol bytes or the
    // trailer.
    return r.ok();
}

namespace {

// Narrows to int16 as the file stores it; every table capacity in layout_model.h is at most 500,
// so the value fits.
template <class Rec, int Capacity>
int16_t countOf(const RecordTable<Rec, Capacity>& t) {
    return static_cast<int16_t>(t.count());
}

// Only turntables whose track resolves to a table index are kept, because the writer must store
// that index.
std::vector<const TurntableRec*> writableTurntables() {
    std::vector<const TurntableRec*> out;
    for (const TurntableRec* t : gTurntables)
        if (turntableTrackLink(*t) >= 0) out.push_back(t);
    return out;
}

}  // namespace

// Keeps a connection only when both its blocks resolve to indexes in gBlocks.
std::vector<const ConnectionRec*> writableConnections() {
    std::vector<const ConnectionRec*> out;
    for (const ConnectionRec* c : gConnections)
        if (gBlocks.indexOfLinked(c->from) >= 0 && gBlocks.indexOfLinked(c->to) >= 0) out.push_back(c);
    return out;
}

// The filtered lists are built first because their sizes are written as counts before any record.
// The reserve is 28 header and count bytes plus the records and protocol bytes; it is only a
// capacity hint.
std::vector<uint8_t> writeLayoutImage() {
    const auto turntables = writableTurntables();
    const auto connections = writableConnections();
    ByteWriter w;
    w.reserve(28 + static_cast<size_t>(gTrackCount) * kTrackRecSize + static_cast<size_t>(gBlockCount) * kBlockRecSize +
              static_cast<size_t>(gTurnoutCount) * kTurnoutRecSize + static_cast<size_t>(gSignalCount) * kSignalRecSize +
              static_cast<size_t>(gOutputCount) * kOutputRecSize + static_cast<size_t>(gInputCount) * kInputRecSize +
              turntables.size() * kTurntableRecSize + connections.size() * kConnectionRecSize + kStoredProtocolEntries);
    w.text("V0.9");
    w.ch(gScaleDigit);
    w.u8(gTurnoutSizeMode);
    w.ch(gZoomDigit);
    w.u8(gTurnoutWidthIndex);
    w.i16(static_cast<int16_t>(gCanvasSize.width));
    w.i16(static_cast<int16_t>(gCanvasSize.height - kCanvasHeightStoredLess));
    // The count order T B K S O I D C is the order in which readCounts reads version 9.
    for (int16_t n : {countOf(gTracks), countOf(gBlocks), countOf(gTurnouts), countOf(gSignals), countOf(gOutputs),
                      countOf(gInputs), static_cast<int16_t>(turntables.size()),
                      static_cast<int16_t>(connections.size())})
        w.i16(n);
    for (const TrackRec* t : gTracks) encodeTrack(w, *t);
    for (const BlockRec* b : gBlocks) encodeBlock(w, *b);
    for (const TurnoutRec* t : gTurnouts) encodeTurnout(w, *t);
    for (const SignalRec* s : gSignals) encodeSignal(w, *s, signalBlockLink(*s));
    for (const OutputRec* o : gOutputs) encodeOutput(w, *o);
    for (const InputRec* i : gInputs) encodeInput(w, *i);
    for (const TurntableRec* t : turntables) encodeTurntable(w, *t, turntableTrackLink(*t));
    for (const ConnectionRec* c : connections) encodeConnection(w, *c, connectionLinks(*c));
    // Writes gAccessoryState entries 1 to 511, skipping entry 0; the reader stores them as
    // protocols[0..510].
    for (int e = 1; e <= kStoredProtocolEntries; ++e) w.u8(gAccessoryState[e].protocol);
    return std::move(w.data());
}
