// A synchronised client's requests on the server: every complete record of a read, records split over
// reads, the object check and records that cannot be framed.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "layout/layout_builder.h"
#include "layout/model/layout_model.h"
#include "network/model/net_queue.h"
#include "network/model/net_state.h"
#include "network/socket/net_clients.h"
#include "network/sync/server_receive.h"
#include "operation/files/function_decoder_file.h"
#include "operation/model/speed_curve.h"
#include "operation/model/train_model.h"
#include "shell/model/app_state.h"
#include "steps/editor/formula_store.h"
#include "steps/model/step_program.h"

using Bytes = std::vector<uint8_t>;

namespace {

class ServerRequests : public ::testing::Test {
protected:
    void SetUp() override {
        LayoutBuilder()
            .block(1, {{100, 100}, {200, 100}, {300, 100}})
            .turnout('l', 5, {{320, 100}, {300, 100}, {306, 120}})
            .turnout('r', 6, {{420, 100}, {400, 100}, {406, 80}})
            .signal(9, 1, 'H');
        netForgetClients();
        netAddClient(nullptr);
        gNetClientStates[0] = 30;
    }
    void TearDown() override {
        netForgetClients();
        clearElementTables();
    }
    static int receive(const Bytes& bytes) {
        std::memcpy(gNetInBuffer, bytes.data(), bytes.size());
        return netServerReceive(0, static_cast<int>(bytes.size()));
    }
};

// Two 8-byte records arrive in one read. In each, byte 0 is the kind, byte 1 the code, and a, b
// and c are 16-bit little-endian values. Both records must be applied: the turnout with number 6
// sits at index 1, and the signal with number 9 sits at index 0.
TEST_F(ServerRequests, EveryCompleteRecordOfAReadIsHandled) {
    ASSERT_EQ(gTurnouts[1]->number, 6);
    EXPECT_EQ(receive({6, 37, 6, 0, 1, 0, 25, 0,     // pulse time of turnout 6 (index 1)
                       7, 37, 9, 0, 0, 0, 30, 0}),   // pulse time of signal 9 (index 0)
              1);
    EXPECT_EQ(gTurnouts[1]->pulseTime, 25);
    EXPECT_EQ(gSignals[0]->pulseTime, 30);
    EXPECT_EQ(gRequestingClient, 0);
}

// The first read brings only 3 of the 8 bytes. They wait in the client's pending bytes, and the
// turnout does not change, although the call still returns 1. The second read completes the kind
// 6, code 44 record for turnout 5 at index 0 and leaves 2 new bytes pending. The third read
// completes the pulse-time record with c = 40.
TEST_F(ServerRequests, ARecordSplitOverReadsIsHandledOnceWhole) {
    const char before = gTurnouts[0]->position;
    EXPECT_EQ(receive({6, 44, 5}), 1);
    EXPECT_EQ(gTurnouts[0]->position, before);
    EXPECT_EQ(gNetClientPending[0].size(), 3u);
    EXPECT_EQ(receive({0, 0, 0, 0, 0, 6, 37}), 1);  // the rest, and the start of the next
    EXPECT_NE(gTurnouts[0]->position, before);
    EXPECT_EQ(gNetClientPending[0].size(), 2u);
    EXPECT_EQ(receive({6, 0, 1, 0, 40, 0}), 1);
    EXPECT_EQ(gTurnouts[1]->pulseTime, 40);
    EXPECT_TRUE(gNetClientPending[0].empty());
}

// Each record below must return 0 and leave both turnouts' pulse times alone. The rejections are:
// number 6 at index 0, which holds turnout 5; index 2, past the two turnouts; bytes 0xFF 0xFF,
// which read as index -1; and a c of 0x012C, which is 300 and exceeds a byte.
TEST_F(ServerRequests, AnObjectWhoseNumberDoesNotMatchItsIndexIsIgnored) {
    struct Row {
        const char* what;
        Bytes record;
    };
    const Row rows[] = {
        {"turnout index 0 with turnout 6's number", {6, 37, 6, 0, 0, 0, 77, 0}},
        {"index beyond the table", {6, 37, 6, 0, 2, 0, 77, 0}},
        {"negative index", {6, 37, 6, 0, 0xFF, 0xFF, 77, 0}},
        {"pulse time beyond a byte", {6, 37, 5, 0, 0, 0, 0x2C, 0x01}},
    };
    const uint8_t pulse0 = gTurnouts[0]->pulseTime, pulse1 = gTurnouts[1]->pulseTime;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(receive(r.record), 0);
        EXPECT_EQ(gTurnouts[0]->pulseTime, pulse0);
        EXPECT_EQ(gTurnouts[1]->pulseTime, pulse1);
    }
}

// The valid turnout record behind the unframeable one is discarded with it. The pending buffer is
// emptied too, so nothing of this read carries into the next.
TEST_F(ServerRequests, DataThatCannotBeFramedIsDropped) {
    // Kind 2 code 24 is only sent by the server: its length is unknown here, so what follows is lost.
    const uint8_t pulse = gTurnouts[1]->pulseTime;
    EXPECT_EQ(receive({2, 24, 1, 0, 0, 0, 0, 0, 6, 37, 6, 0, 1, 0, 25, 0}), 0);
    EXPECT_EQ(gTurnouts[1]->pulseTime, pulse);
    EXPECT_TRUE(gNetClientPending[0].empty());
    EXPECT_EQ(receive({6, 37, 6, 0, 1, 0, 25, 0}), 1);  // the next read starts afresh
    EXPECT_EQ(gTurnouts[1]->pulseTime, 25);
}

}  // namespace

#include <functional>
#include <memory>

#include "operation/model/route_file.h"
#include "operation/model/train_model.h"
#include "shell/shell_test_support.h"

namespace {

// Locomotive requests on the real windows (the operations refresh the control post).
class LocoRequests : public ::testing::Test {
protected:
    // The two locomotives are appended in order, so gLocs[0] is number 3 and gLocs[1] is number 8.
    // Both are on the track with their head in block 1. That gives the wait-time row a block to
    // read.
    void SetUp() override {
        program.start(false);
        LayoutBuilder().block(1, {{100, 100}, {200, 100}, {300, 100}});
        for (int number : {3, 8}) {
            auto l = std::make_unique<LocoRec>();
            l->number = static_cast<int16_t>(number);
            LocoRec* loco = gLocs.append(std::move(l));
            loco->run.head.block = gBlocks[0];
            gLocsOnTrack.append(loco);
        }
        netForgetClients();
        netAddClient(nullptr);
        gNetClientStates[0] = 30;
    }
    void TearDown() override {
        netForgetClients();
        clearTrainTables();
        clearRoutes();
        clearElementTables();
        gNetOutFill = 0;
    }
    // The record is always kind 2. The number and the index fill only the low byte of their 16-bit
    // field, so values above 255 wrap. c is split little-endian into low and high byte.
    static int request(int code, int number, int index, int c) {
        const Bytes r = {2, static_cast<uint8_t>(code), static_cast<uint8_t>(number), 0, static_cast<uint8_t>(index), 0,
                         static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>(c >> 8)};
        std::memcpy(gNetInBuffer, r.data(), r.size());
        return netServerReceive(0, 8);
    }
    RunningProgram program;
};

// For each row, a record giving locomotive 3's number with locomotive 8's index must be refused
// with no change. The same record with number 8 must then change what the row's lambda reads.
TEST_F(LocoRequests, EachRowActsOnTheNamedLocomotiveOnlyWhenNumberAndIndexMatch) {
    struct Row {
        const char* what;
        int code, c;
        std::function<int(const LocoRec*)> seen;  // what the request changes, read from locomotive 8
    };
    const Row rows[] = {
        {"29 start or stop", 29, 0, [](const LocoRec* l) { return l->running; }},
        {"35 function 1 on", 35, 1 + 256, [](const LocoRec* l) { return l->run.functionBits1 & 0x01; }},
        {"41 off the track", 41, 0, [](const LocoRec* l) { return gLocsOnTrack.indexOf(l) < 0 ? 1 : 0; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        LocoRec* loco = gLocs[1];
        const int before = r.seen(loco);
        EXPECT_EQ(request(r.code, 3, 1, r.c), 0);  // locomotive 3's number with locomotive 8's index
        EXPECT_EQ(r.seen(loco), before);
        EXPECT_EQ(request(r.code, 8, 1, r.c), 1);
        EXPECT_NE(r.seen(loco), before);
    }
    // The remaining checks reuse the same locomotive after the rows have changed it. Code 42 with
    // index 1 removes locomotive 8, which leaves one locomotive, number 3.
    EXPECT_EQ(request(35, 8, 1, 29), 0);          // no function 29
    EXPECT_EQ(request(35, 8, 1, 1 + 2 * 256), 0);  // on is 0 or 1
    EXPECT_EQ(request(42, 8, 2, 0), 0);           // no index 2
    EXPECT_EQ(request(42, 8, 1, 0), 1);
    EXPECT_EQ(gLocCount, 1);
    EXPECT_EQ(gLocs[0]->number, 3);
}

}  // namespace

namespace {

// Every request row against a layout holding each kind of object: the valid record acts, each of its
// invalid twins (another object's number, an index beyond the table, a value out of range) is ignored.
class ServerRequestTable : public ::testing::Test {
protected:
    // The link state stays 0 while the layout is built and becomes 30 only at the end. So by the
    // setup's own comment, the building itself queues no broadcasts, and the outgoing buffer holds
    // only what each request writes.
    void SetUp() override {
        gNetLinkState = 0;
        LayoutBuilder b;
        b.block(1, {{100, 100}, {200, 100}, {300, 100}});
        // The turnouts are numbered out of order, so index 5 holds turnout 7 and index 6 holds
        // turnout 6. The 6/30 row relies on this mismatch.
        for (int n : {1, 2, 3, 4, 5, 7, 6}) b.turnout('l', n, {{400 + 40 * n, 100}, {420 + 40 * n, 100}, {420 + 40 * n, 120}});
        b.stepProgram("prog", {{}, {}, {}});
        b.turntable(1, {600, 400}, {700, 400}, 12);
        ASSERT_EQ(gStepPrograms[0]->stepCount, 3);
        // addOrRemoveFormula must return 1, giving exactly one formula. The formula rows then find
        // index 1 beyond the table.
        ASSERT_EQ(addOrRemoveFormula(0, 0, 0), 1);  // formula 1, an action formula of step 1
        auto loco = std::make_unique<LocoRec>();
        loco->number = 3;
        gLocsOnTrack.append(gLocs.append(std::move(loco)));
        auto decoder = std::make_unique<FunctionDecoderRec>();
        decoder->address = 12;
        gFunctionDecoders.append(std::move(decoder));
        auto wagon = std::make_unique<WagonRec>();
        gWagons.append(std::move(wagon));  // off the track
        gRouteLines.append(std::make_unique<RouteLineRec>());
        netForgetClients();
        netAddClient(nullptr);
        gNetClientStates[0] = 30;
        gNetOutFill = 0;
        gMsTick = 5000;
        gNetLinkState = 30;  // a client is synchronised: the broadcasts are queued
    }
    void TearDown() override {
        netForgetClients();
        clearTrainTables();
        clearFunctionDecoders();
        clearRoutes();
        LayoutBuilder();
        clearElementTables();
        gNetOutFill = 0;
        gNetLinkState = 0;
    }
    static int receive(const Bytes& bytes) {
        std::memcpy(gNetInBuffer, bytes.data(), bytes.size());
        return netServerReceive(0, static_cast<int>(bytes.size()));
    }
    // Each of a, b and c becomes two little-endian bytes. A negative value wraps to its
    // two's-complement pattern: for example, -1 gives 0xFF 0xFF, and 256 gives 0x00 0x01.
    static Bytes rec(int kind, int code, int a, int b, int c) {
        return {static_cast<uint8_t>(kind), static_cast<uint8_t>(code), static_cast<uint8_t>(a & 0xFF),
                static_cast<uint8_t>((a >> 8) & 0xFF), static_cast<uint8_t>(b & 0xFF), static_cast<uint8_t>((b >> 8) & 0xFF),
                static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF)};
    }
    // Only the first 6 bytes of rec are kept, namely kind, code, a and b. The tail is appended
    // after them, so a 10-byte tail makes a 16-byte record.
    static Bytes blob(int kind, int code, int a, int b, const Bytes& tail) {
        Bytes r = rec(kind, code, a, b, 0);
        r.resize(6);
        r.insert(r.end(), tail.begin(), tail.end());
        return r;
    }
    static StepProgramRec& prog() { return *gStepPrograms[0]; }
    static FunctionDecoderRec& decoder() { return *gFunctionDecoders[0]; }
};

// One request kind. The valid record must return 1, change what seen reads and write echoed bytes.
// Each ignored record must return 0 and leave both the value and the outgoing buffer untouched.
struct TableRow {
    const char* what;
    Bytes valid;
    std::vector<Bytes> ignored;
    std::function<int()> seen;
    int echoed;               // bytes the valid record puts into the outgoing buffer
    bool asReceived = true;   // and they are the record as received
};

// Only bytes 8 and 9, the condition code and the action code, vary between the rows that use this
// 10-byte step image.
Bytes stepImage(int conditionCode, int actionCode) { return {0, 0, 0, 0, 5, 0, 0xFF, 0xFF, static_cast<uint8_t>(conditionCode), static_cast<uint8_t>(actionCode)}; }

// A route line: connection, hour, minute 30, wait 60 s, speed 80 km/h (five int32).
Bytes routeLine(int connection, int hour) {
    Bytes b;
    for (int v : {connection, hour, 30, 60, 80})
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF));
    return b;
}

// Copies at most size characters of text, then pads with zero bytes, so the field is always
// exactly size bytes. An empty text gives all zeros.
void putText(Bytes& b, const char* text, int size) {
    int k = 0;
    for (; text[k] && k < size; ++k) b.push_back(static_cast<uint8_t>(text[k]));
    for (; k < size; ++k) b.push_back(0);
}

// 72 bytes from the maximum speed on: 90 km/h, spare, speed steps, three zero counters, photo, name,
// motor, kind 1, decoder type, reserved, train length 0, reserved.
Bytes locoData(int speedSteps, int motor, int decoderType) {
    // The first 8 bytes start with the maximum speed of 90, and byte 6 holds the speed steps.
    // Padding to 20, then the 11-byte photo and the 29-byte name, puts motor, kind and decoder
    // type at offsets 60 to 62 before the pad to 72.
    Bytes b = {90, 0, 0, 0, 0, 0, static_cast<uint8_t>(speedSteps), 0};
    b.resize(20, 0);
    putText(b, "ice", 11);
    putText(b, "Thalys", 29);
    b.push_back(static_cast<uint8_t>(motor));
    b.push_back(1);
    b.push_back(static_cast<uint8_t>(decoderType));
    b.resize(72, 0);
    return b;
}

// 68 bytes from the length units on: units, kind, spare, three links, number 12, weight, photo,
// description, length cm, percent, spare, slot.
Bytes wagonData(char kind, int percent) {
    // The layout is 4 bytes, padded to 16, then 8 bytes starting with 12, then two text fields of
    // 11 and 29 bytes, then 4 bytes. That makes 4 + 12 + 8 + 40 + 4 = 68 bytes, a 74-byte record
    // with the header.
    Bytes b = {0, static_cast<uint8_t>(kind), 0, 0};
    b.resize(16, 0);
    b.insert(b.end(), {12, 0, 0, 0, 0, 0, 0, 0});
    putText(b, "", 11);
    putText(b, "Gesloten", 29);
    b.insert(b.end(), {15, static_cast<uint8_t>(percent), 0, 0});
    return b;
}

// Writes the low byte first. Going through uint32_t makes a negative value such as -1 give four
// 0xFF bytes rather than shifting a negative int.
Bytes int32Bytes(int v) {
    Bytes b;
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF));
    return b;
}

// 16 bytes from the allowed trains on: P and G, direction, reserved, waiting for passenger trains, the
// three corrections, speed and wait time.
Bytes blockData(int speed, int wait) {
    // Bytes 5, 6 and 7 hold the bend correction and the two slopes, here 1, 2 and 3. The speed and
    // wait int32 values follow at offsets 8 and 12.
    Bytes b = {3, 0, 0, 0, 16, 1, 2, 3};
    for (int v : {speed, wait})
        for (uint8_t x : int32Bytes(v)) b.push_back(x);
    return b;
}

// 20 bytes from the decoder system on and 6 from the start address on.
Bytes turntableData(int startAddress) {
    // Only the low byte of the start address is set, at offset 20, after the 20-byte block that
    // starts with the decoder system.
    Bytes b(20, 0);
    b[0] = 1;
    b[5] = 3;  // bridge speed
    b.insert(b.end(), {static_cast<uint8_t>(startAddress), 0, 4, 0, 5, 0});
    return b;
}

Bytes formulaImage(int typeA, int comparison, int operation) {
    Bytes b = {static_cast<uint8_t>(typeA), 0, 0, static_cast<uint8_t>(comparison), static_cast<uint8_t>(operation), 0, 0, 0, 0, 0};
    b.resize(22, 0);
    b[12] = 0x80;  // entered A = 2.0f (0x40000000)
    b[13] = 0x3F;
    return b;
}

// For the step, formula and route-line rows, a equals the tail's byte count: 10, 22 and 20. A twin
// whose a is one less is ignored. The echoed count is then 6 plus the tail length, for example 6 +
// 22 = 28.
TEST_F(ServerRequestTable, EachRowActsOnlyOnAValidRequest) {
    const TableRow rows[] = {
        {"6/30 manual flag: turnout index 5 holds turnout 7", rec(6, 30, 7, 5, 0), {rec(6, 30, 6, 5, 0), rec(6, 30, 7, 7, 0)},
         [] { return gTurnouts[5]->options & 2; }, 10, false},  // the turnout's drawing broadcasts it
        {"14/15 current step 1..3", rec(14, 15, 15, 0, 2), {rec(14, 15, 15, 0, 4), rec(14, 15, 15, 0, 0), rec(14, 15, 14, 0, 2), rec(14, 15, 15, 1, 2)},
         [] { return int(prog().currentStep); }, 8},
        {"14/19 wait left 0 or more", rec(14, 19, 19, 0, 7), {rec(14, 19, 19, 0, -1)}, [] { return int(prog().waitLeft); }, 8},
        {"14/20 counter", rec(14, 20, 20, 0, 9), {rec(14, 20, 20, 0, 256)}, [] { return int(prog().counter); }, 8},
        {"14/2 bound locomotive: an on-track index", rec(14, 2, 2, 0, 0), {rec(14, 2, 2, 0, 1), rec(14, 2, 2, 0, -1)},
         [] { return prog().boundLoco ? 1 : 0; }, 8},
        {"14/44 run state 0..2", rec(14, 44, 44, 0, 0), {rec(14, 44, 44, 0, 3)}, [] { return int(prog().state); }, 8, false},
        {"14/0 insert a step at 1..count + 1", rec(14, 0, 0, 0, 4), {rec(14, 0, 0, 0, 9)}, [] { return int(prog().stepCount); }, 8, false},
        {"15/37 a step: codes in range", blob(15, 37, 10, 1, stepImage(1, 2)),
         {blob(15, 37, 10, 1, stepImage(25, 2)), blob(15, 37, 10, 1, stepImage(1, 35)), blob(15, 37, 9, 1, stepImage(1, 2)),
          blob(15, 37, 10, 500, stepImage(1, 2))},
         [] { return int(gSteps[1]->conditionCode); }, 16},
        {"16/16 evaluate formula b + 1 for program index a", rec(16, 16, 0, 0, 0), {rec(16, 16, 1, 0, 0), rec(16, 16, -1, 0, 0), rec(16, 16, 0, 1, 0)},
         [] { return gFormulas[0]->flags & kFormulaOutcome; }, 8, false},
        {"16/37 a formula: types, comparison and operation in range", blob(16, 37, 22, 0, formulaImage(1, 5, 9)),
         {blob(16, 37, 22, 0, formulaImage(8, 0, 0)), blob(16, 37, 22, 0, formulaImage(1, 6, 0)), blob(16, 37, 22, 0, formulaImage(1, 0, 10)),
          blob(16, 37, 21, 0, formulaImage(1, 5, 9)), blob(16, 37, 22, 1, formulaImage(1, 5, 9))},
         [] { return gFormulas[0]->types[0] + 10 * gFormulas[0]->comparison + int(gFormulas[0]->entered[0]); }, 28},
        {"35/37 a function name: index 0..27", blob(35, 37, 12, 0, {3, 'F', 'l', 'u', 'i', 't', 0, 0, 0, 0, 0, 0}),
         {blob(35, 37, 12, 0, {28, 'F', 'l', 'u', 'i', 't', 0, 0, 0, 0, 0, 0}), blob(35, 37, 13, 0, {3, 'F', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
         [] { return int(decoder().functionNames[3].size()); }, 18},
        {"35/50 function count 1..28", rec(35, 50, 12, 0, 8), {rec(35, 50, 12, 0, 29), rec(35, 50, 12, 0, 0)},
         [] { return int(decoder().functionCount); }, 8},
        {"35/51 protocol 0 or 1", rec(35, 51, 12, 0, 0), {rec(35, 51, 12, 0, 2)}, [] { return int(decoder().protocol); }, 8},
        // c is the locomotive's slot + 1 (0 none): 1 binds the first of gLocs.
        {"35/2 bound locomotive", rec(35, 2, 12, 0, 1), {rec(35, 2, 11, 0, 1)}, [] { return decoder().loco == gLocs[0] ? 1 : 0; }, 8},
        {"13/37 a route line: its connection an index", blob(13, 37, 20, 0, routeLine(-1, 8)),
         {blob(13, 37, 20, 0, routeLine(0, 8)), blob(13, 37, 19, 0, routeLine(-1, 8)), blob(13, 37, 20, 1, routeLine(-1, 8))},
         [] { return gRouteLines[0]->hour; }, 26},
        {"2/37 a locomotive's data: speed steps, motor, kind and decoder type in range", blob(2, 37, 3, 0, locoData(28, 2, 4)),
         {blob(2, 37, 3, 0, locoData(30, 2, 4)), blob(2, 37, 3, 0, locoData(28, 3, 4)), blob(2, 37, 3, 0, locoData(28, 2, 6)),
          blob(2, 37, 4, 0, locoData(28, 2, 4))},
         [] { return gLocs[0]->run.maxSpeed + 1000 * int(gLocs[0]->name.size()); }, 78},
        {"3/37 a wagon's data: kind and percent in range", blob(3, 37, 0, 0, wagonData('G', 50)),
         {blob(3, 37, 0, 0, wagonData('X', 50)), blob(3, 37, 0, 0, wagonData('H', 50)), blob(3, 37, 0, 0, wagonData('G', 101)),
          blob(3, 37, 0, 1, wagonData('G', 50))},
         [] { return gWagons[0]->number + int(gWagons[0]->description.size()); }, 74, false},
        {"5/37 a block's properties: speed and wait in range", blob(5, 37, 1, 0, blockData(40, 30)),
         {blob(5, 37, 1, 0, blockData(-1, 30)), blob(5, 37, 1, 0, blockData(40, 3601)), blob(5, 37, 2, 0, blockData(40, 30))},
         [] { return gBlocks[0]->waitTime; }, 22, false},
        {"10/37 a turntable's settings", blob(10, 37, 1, 0, turntableData(7)),
         {blob(10, 37, 2, 0, turntableData(7)), blob(10, 37, 1, 1, turntableData(7))},
         [] { return int(gTurntables[0]->startAddress); }, 32},
        {"3/39 a wagon's length 1..255 cm", rec(3, 39, 0, 0, 20), {rec(3, 39, 0, 0, 0), rec(3, 39, 0, 0, 256), rec(3, 39, 0, 1, 20)},
         [] { return int(gWagons[0]->lengthCm); }, 8, false},  // the applied length goes to every client
    };
    // The outgoing fill is reset before every record. The echo check therefore sees only that
    // record's output, and an ignored record must write nothing.
    for (const TableRow& r : rows) {
        SCOPED_TRACE(r.what);
        const int before = r.seen();
        for (const Bytes& bad : r.ignored) {
            gNetOutFill = 0;
            EXPECT_EQ(receive(bad), 0);
            EXPECT_EQ(r.seen(), before);
            EXPECT_EQ(gNetOutFill, 0);
        }
        gNetOutFill = 0;
        EXPECT_EQ(receive(r.valid), 1);
        EXPECT_NE(r.seen(), before);
        EXPECT_EQ(gNetOutFill, r.echoed);
        // When asReceived is false, only the byte count is checked. For those rows the server
        // sends something other than the record itself.
        if (r.echoed && r.asReceived) {
            EXPECT_EQ(Bytes(gNetOutBuffer, gNetOutBuffer + gNetOutFill), r.valid);
        }
        EXPECT_TRUE(gNetClientPending[0].empty());
    }
}

// A client's corrections outside what a layout file may hold are held as the loader holds them: the
// bend correction 0..4 (else 0), the slopes 0..8 (else 4); the echo carries the held values.
TEST_F(ServerRequestTable, ABlocksCorrectionsAreHeldToTheirRanges) {
    // Offset 11 in the echo is the 6-byte header plus data offset 5. So the three compared bytes
    // are the held bend correction and slopes: 0, 4 and 4.
    Bytes data = blockData(40, 30);
    data[5] = 127;   // bend
    data[6] = 127;   // outward slope
    data[7] = 0x80;  // return slope -128
    ASSERT_EQ(receive(blob(5, 37, 1, 0, data)), 1);
    EXPECT_EQ(gBlocks[0]->bendCorrection, 0);
    EXPECT_EQ(gBlocks[0]->outwardSlope, 4);
    EXPECT_EQ(gBlocks[0]->returnSlope, 4);
    ASSERT_EQ(gNetOutFill, 22);
    EXPECT_EQ(Bytes(gNetOutBuffer + 11, gNetOutBuffer + 14), (Bytes{0, 4, 4}));
}

TEST_F(ServerRequestTable, ReceivedTextsEndAtTheirField) {
    // The tail's first byte is the function index, 0, followed by 11 letters. Only the first 10, A
    // to J, are kept.
    EXPECT_EQ(receive(blob(35, 37, 12, 0, {0, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K'})), 1);
    EXPECT_EQ(decoder().functionNames[0], "ABCDEFGHIJ");
    Bytes name(22, 'N');
    // Code 49 with 22 'N' bytes sets the decoder's name, which keeps 20 of them.
    EXPECT_EQ(receive(blob(35, 49, 12, 0, name)), 1);
    EXPECT_EQ(decoder().name, std::string(20, 'N'));
}

// 2/37 carries the spare bytes behind the maximum speed: a maximum typed in a client's "Max" (repeated
// there) stays when the server's table is normalised, as at the next load; without the mark the
// maximum follows the curve.
TEST_F(ServerRequestTable, ALocomotivesDataKeepsAMaximumTypedInMax) {
    // data[2] is a spare byte right after the maximum speed in data[0]. With the mark 90 there,
    // normalising the speed table leaves the maximum at 90. With 0 there, it becomes the value the
    // curve gives for the table filled with 100.
    for (const int mark : {90, 0}) {
        LocoRec* loco = gLocs[0];
        loco->speedTable.fill(100);
        Bytes data = locoData(28, 2, 4);
        data[2] = static_cast<uint8_t>(mark);
        ASSERT_EQ(receive(blob(2, 37, 3, 0, data)), 1);
        EXPECT_EQ(loco->run.maxSpeed, 90);
        normaliseSpeedCurve(loco);
        EXPECT_EQ(loco->run.maxSpeed, mark ? 90 : 193) << mark;
    }
}

TEST_F(ServerRequestTable, WagonsAreTakenOffOnlyFromTheTrackAndPlacedOnlyFromOffIt) {
    // The wagon starts off the track. The off-the-track and placing requests are refused for the
    // reasons noted on each line, and only the change of kind to 'G' is applied.
    EXPECT_EQ(receive(rec(3, 41, 0, 0, 0)), 0);
    EXPECT_EQ(receive(rec(3, 47, 0, 0, 0)), 0);
    EXPECT_EQ(receive(blob(3, 40, 0, 0, {2, 0, 1, 0, 150, 0, 100, 0})), 0);  // block index 0 holds block 1
    EXPECT_EQ(receive(blob(3, 40, 0, 0, {1, 0, 5, 0, 150, 0, 100, 0})), 0);  // block 1 has two sections
    EXPECT_EQ(receive(rec(10, 44, 2, 0, 1)), 0);                             // turntable 1 at index 0
    EXPECT_EQ(receive(blob(3, 51, 0, 0, {'X', 0, 7, 0, 0, 0})), 0);          // no such kind
    EXPECT_EQ(receive(blob(3, 51, 0, 0, {'G', 0, 0, 0, 0, 0})), 1);
}

}  // namespace

namespace {

TEST_F(LocoRequests, SpeedWaitModeCorrectionAndRunFlagRows) {
    // Locomotive 8 gets 28 as its highest step, and is set running and in manual mode. The rows
    // run in order on this same locomotive, so each row sees what the earlier rows left.
    LocoRec* loco = gLocs[1];
    loco->maxStep = 28;
    loco->running = 1;
    loco->mode = kModeManual;
    struct Row {
        const char* what;
        int code, c;
        std::vector<int> ignored;  // values of c that are refused
        std::function<int()> seen;
    };
    const Row rows[] = {
        {"26 down one step from step 5", 26, 40 + 256 * 5, {40 + 256 * 29, 39 + 256 * 5}, [=] { return int(loco->targetStep); }},
        {"30 mode: c = mode + 1", 30, 3, {5, -1}, [=] { return int(loco->mode); }},
        {"28 wait time + or -", 28, '+', {'*'}, [=] { return loco->run.head.block->remainingWait; }},
        {"33 automatic speed correction", 33, 0, {}, [=] { return loco->flags & kLocoAutoCorrection; }},
        {"36 run flags A bits 5..7", 36, 5, {8, -1}, [=] { return loco->run.runFlagsA >> 5; }},
        {"27 acceleration 1..10", 27, 4, {11, 0, -1}, [=] { return loco->acceleration * 1000 + loco->stepDelay; }},
        {"12 route: 1-based, 0 none", 12, 1, {2, -1}, [=] { return loco->route ? 1 : 0; }},
    };
    // Exactly one route is appended, so c = 1 names it and c = 2 is beyond the table.
    gRoutes.append(std::make_unique<RouteRec>());
    loco->run.maxSpeed = 100;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const int before = r.seen();
        EXPECT_EQ(request(r.code, 3, 1, r.c), 0);  // locomotive 3's number with locomotive 8's index
        for (int c : r.ignored) EXPECT_EQ(request(r.code, 8, 1, c), 0);
        EXPECT_EQ(r.seen(), before);
        EXPECT_EQ(request(r.code, 8, 1, r.c), 1);
        EXPECT_NE(r.seen(), before);
    }
    EXPECT_EQ(loco->targetStep, 4);
    EXPECT_EQ(loco->mode, kModeAuto);
}

}  // namespace

namespace {

// The record has a 6-byte header, then 127 table entries of k / 2, so entry 126 is 63. A zero byte
// follows, then the maximum speed 80 as a little-endian 16-bit value, for 136 bytes in all.
TEST_F(LocoRequests, ASpeedTableIsTakenOverWithItsMaximumSpeedAndEchoed) {
    LocoRec* loco = gLocs[1];
    Bytes r = {2, 38, 8, 0, 1, 0};
    for (int k = 0; k < 127; ++k) r.push_back(static_cast<uint8_t>(k / 2));
    r.push_back(0);
    r.push_back(80);
    r.push_back(0);
    ASSERT_EQ(r.size(), 136u);
    Bytes negative = r;
    // Setting the top byte to 0x80 makes the maximum speed 0x8000, which is negative as a 16-bit
    // value. The whole record is then refused, with no echo.
    negative[135] = 0x80;
    gNetOutFill = 0;
    const int16_t before = loco->run.maxSpeed;
    std::memcpy(gNetInBuffer, negative.data(), negative.size());
    EXPECT_EQ(netServerReceive(0, 136), 0);
    EXPECT_EQ(loco->run.maxSpeed, before);
    EXPECT_EQ(gNetOutFill, 0);
    std::memcpy(gNetInBuffer, r.data(), r.size());
    EXPECT_EQ(netServerReceive(0, 136), 1);
    EXPECT_EQ(loco->speedTable[126], 63);
    EXPECT_EQ(loco->run.maxSpeed, 80);
    EXPECT_EQ(Bytes(gNetOutBuffer, gNetOutBuffer + gNetOutFill), r);
    gNetOutFill = 0;
}

}  // namespace
