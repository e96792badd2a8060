/*
 * Applies data records from the server to the client's own locomotives, wagons, blocks,
 * turntables, route lines, steps, formulas and function decoders. netApplyDataRecord reads the
 * kind and code bytes and the 16-bit fields a, b and c, finds the object by the slot in b, and
 * checks a against the object's number, address or the fixed record size. Locomotive, wagon and
 * formula payloads are laid over a fresh encoding of the current object and decoded again, so the
 * codec does the parsing. Fields are copied only after the checks pass, and any open dialog
 * showing the object is then refreshed.
 */
#include "network/sync/client_updates.h"

#include <QComboBox>
#include <algorithm>
#include <cstring>
#include <vector>

#include "layout/dialogs/untDraaischijf.h"
#include "layout/dialogs/untSektie.h"
#include "layout/editor/editor_state.h"
#include "layout/files/layout_file.h"
#include "layout/model/layout_model.h"
#include "network/sync/record_fields.h"
#include "operation/control/dialog_refresh.h"
#include "operation/model/loco_file_format.h"
#include "operation/model/route_codec.h"
#include "operation/model/route_file.h"
#include "operation/model/speed_curve.h"
#include "operation/model/train_codec.h"
#include "operation/model/train_model.h"
#include "operation/dialogs/untCurve.h"
#include "operation/dialogs/untTraject.h"
#include "operation/model/route_editor_state.h"
#include "platform/byte_io.h"
#include "steps/dialogs/step_editor_link.h"
#include "steps/dialogs/untStappen.h"
#include "steps/model/step_codec.h"
#include "steps/model/step_codes.h"
#include "steps/model/step_program.h"

namespace {

// The payload starts after kind, code, a and b. Field c is read from the payload's first two
// bytes, so it only means something in records whose payload is that one value.
constexpr int kHeader = 6;
constexpr int kFormulaDataOffset = 2;  // the formula image from operand type A on
constexpr int kFormulaDataSize = 22;

// Little-endian signed 32-bit read: the bytes E7 03 00 00 give 999.
int32_t at32(const uint8_t* r, int k) {
    return static_cast<int32_t>(static_cast<uint32_t>(r[k]) | (r[k + 1] << 8) | (r[k + 2] << 16) |
                                (static_cast<uint32_t>(r[k + 3]) << 24));
}

// A slot outside the table yields nullptr, so a record naming an unknown slot changes nothing.
template <class Rec, class Table>
Rec* objectAt(Table& table, int index) {
    return (index >= 0 && index < table.count()) ? table[index] : nullptr;
}

// Only the data block is replaced in the re-encoded image, so fields outside it decode to their
// current values. A failed decode, invalid speed steps or a decoder type above 5 leaves the
// locomotive untouched.
void locoData(LocoRec* loco, const uint8_t* r) {
    vestrel::ByteWriter w;
    encodeLoco(w, *loco, locoLinksOf(*loco));
    std::vector<uint8_t> image = w.data();
    std::memcpy(image.data() + kLocoDataOffset, r + kHeader, kLocoDataSize);
    vestrel::ByteReader in(image.data(), image.size());
    LocoRec got;
    LocoLinks links;
    if (!decodeLoco(in, got, links) || !validLocoSpeedSteps(got.run.speedSteps) || got.decoderType > 5) return;
    // Computed before the assignments below overwrite the values it compares.
    const bool newMaximum = got.run.maxSpeed != loco->run.maxSpeed || got.run.speedSteps != loco->run.speedSteps;
    loco->run.maxSpeed = got.run.maxSpeed;
    std::memcpy(loco->run.spare, got.run.spare, sizeof loco->run.spare);  // with it whether "Max" was typed
    if (got.run.speedSteps != loco->run.speedSteps) {
        loco->run.speedSteps = got.run.speedSteps;
        loco->maxStep = got.run.speedSteps;
        // Steps are clamped to the new count: going from 126 to 28 steps with currentStep 80
        // leaves it at 28.
        loco->targetStep = std::min(loco->targetStep, got.run.speedSteps);
        loco->currentStep = std::min(loco->currentStep, got.run.speedSteps);
    }
    loco->run.kmHeadingH = got.run.kmHeadingH;
    loco->run.kmTotal = got.run.kmTotal;
    loco->run.kmDay = got.run.kmDay;
    loco->run.photo = got.run.photo;
    loco->name = got.name;
    loco->motor = got.motor;
    loco->kind = got.kind;
    loco->decoderType = got.decoderType;
    // As the server takes the same block: the delays follow a new maximum speed or step count.
    if (newMaximum) renewStepDelays(loco);
}

// Same overlay-and-decode path as the locomotive, with no range checks beyond a successful decode.
void wagonData(WagonRec* wagon, const uint8_t* r) {
    vestrel::ByteWriter w;
    encodeWagon(w, *wagon, wagonLinksOf(*wagon, true));
    std::vector<uint8_t> image = w.data();
    std::memcpy(image.data() + kWagonDataOffset, r + kHeader, kWagonDataSize);
    vestrel::ByteReader in(image.data(), image.size());
    WagonRec got;
    WagonLinks links;
    if (!decodeWagon(in, got, links)) return;
    wagon->lengthUnits = got.lengthUnits;
    wagon->kind = got.kind;
    wagon->number = got.number;
    wagon->weight = got.weight;
    wagon->photo = got.photo;
    wagon->description = got.description;
    wagon->lengthCm = got.lengthCm;
    wagon->percent = got.percent;
}

void blockData(BlockRec* b, const uint8_t* r) {
    // Both values are checked before any field changes, so an out-of-range record leaves the block
    // as it was.
    const int32_t speed = at32(r, 14), wait = at32(r, 18);
    if (speed < 0 || speed > 999 || wait < 0 || wait > 3600) return;
    constexpr uint8_t kPassengerWait = 16;
    b->allowedTrains = r[6];
    // Only bit 16 is taken from the record and the other flag bits stay: flags 0x05 with r[10] =
    // 0x13 gives 0x15.
    b->flags = static_cast<uint8_t>((b->flags & ~kPassengerWait) | (r[10] & kPassengerWait));
    b->bendCorrection = static_cast<int8_t>(r[11]);
    b->outwardSlope = static_cast<int8_t>(r[12]);
    b->returnSlope = static_cast<int8_t>(r[13]);
    b->speed = speed;
    b->waitTime = wait;
    keepBlockSettingsInRange(*b);
}

void turntableData(TurntableRec* t, const uint8_t* r) {
    // Bytes 7 to 10, 14 and 16 to 25 are not taken over. A negative input or start address rejects
    // the whole record.
    const int start = netAt16(r, 26), inPosition = netAt16(r, 28), occupancy = netAt16(r, 30);
    if (start < 0 || inPosition < 0 || occupancy < 0) return;
    t->decoderSystem = r[6];
    t->bridgeSpeed = r[11];
    t->pulseTime = r[12];
    t->timeout = r[13];
    t->runOn = r[15];
    t->startAddress = static_cast<int16_t>(start);
    t->inPositionInput = static_cast<int16_t>(inPosition);
    t->occupancyInput = static_cast<int16_t>(occupancy);
}

// For codes 2, 35, 50 and 51 the value travels in c. Codes 37 and 49 carry text and are guarded by
// their own length checks.
void functionDecoderRecord(FunctionDecoderRec* d, int code, int c, const uint8_t* r, int length) {
    switch (code) {
    case 2: d->loco = objectAt<LocoRec>(gLocs, c - 1); break;  // the locomotive's slot + 1, 0 none
    case 35: {
        const int function = c & 0xFF;
        if (function < 1 || function > kMaxDecoderFunctions) break;
        // F1..F4 in bits 0..3, F5..F28 in bits 8..31.
        const uint32_t bit = 1u << (function <= 4 ? function - 1 : function + 3);
        // A nonzero high byte sets the bit and zero clears it: c = 0x0105 sets F5, which is bit 8.
        if (c >> 8) d->functionState |= bit;
        else d->functionState &= ~bit;
        break;
    }
    case 37: {
        if (length < 18) break;
        // Here the function is a zero-based index, read from r[6], and its 11-byte name follows at
        // r[7].
        const int function = r[6];
        if (function < 0 || function >= kMaxDecoderFunctions) break;
        vestrel::ByteReader in(r + 7, 11);
        d->functionNames[function] = readFixedText(in, 11);
        break;
    }
    case 49: {
        if (length < 28) break;
        // A 21-byte name is read from r[6].
        vestrel::ByteReader in(r + 6, 21);
        d->name = readFixedText(in, 21);
        break;
    }
    case 50:
        if (c >= 1 && c <= kMaxDecoderFunctions) d->functionCount = static_cast<uint8_t>(c);
        break;
    case 51:
        if (c == 0 || c == 1) d->protocol = static_cast<uint8_t>(c);
        break;
    default: break;
    }
}

}  // namespace

// Unknown kinds, codes or slot mismatches return without effect. Each case validates before
// assigning, so a rejected record changes nothing.
void netApplyDataRecord(const uint8_t* r, int length) {
    const int kind = r[0], code = r[1];
    const int a = netAt16(r, 2), b = netAt16(r, 4), c = netAt16(r, 6);
    switch (kind) {
    case 2: {
        LocoRec* loco = objectAt<LocoRec>(gLocs, b);
        if (!loco || loco->number != a) return;
        if (code == 37 && length >= kHeader + kLocoDataSize) locoData(loco, r);
        // The speed table is copied from byte 6, and a 16-bit maximum speed is read at byte 134.
        if (code == 38 && length >= 136) {
            closeSpeedCurveOf(loco);  // the dialog's table is replaced under it
            std::memcpy(loco->speedTable.data(), r + kHeader, kSpeedTableSize);
            const int maxSpeed = netAt16(r, 134);
            // A negative maximum is ignored. A changed one recomputes the step delay from the
            // current acceleration and updates the train's display.
            if (maxSpeed >= 0 && maxSpeed != loco->run.maxSpeed) {
                loco->run.maxSpeed = static_cast<int16_t>(maxSpeed);
                loco->stepDelay = static_cast<int16_t>(calcStepDelay(loco, loco->acceleration));
                refreshTrainMaxSpeed(loco);
            }
        }
        return;
    }
    case 3: {
        WagonRec* wagon = objectAt<WagonRec>(gWagons, b);
        if (!wagon) return;
        if (code == 37 && length >= kHeader + kWagonDataSize) {
            wagonData(wagon, r);
            refreshWagonRow(wagon);
        }
        return;
    }
    case 5: {
        BlockRec* block = objectAt<BlockRec>(gBlocks, b);
        if (block && block->number == a && code == 37 && length >= 22) {
            blockData(block, r);
            if (frmSektie && frmSektie->isVisible() && gSelectedBlock == block) {
                frmSektie->cboRichting->setCurrentIndex(-1);  // makes the activation fill every field
                frmSektie->FormActivate();
            }
        }
        return;
    }
    case 10: {
        TurntableRec* t = objectAt<TurntableRec>(gTurntables, b);
        if (t && t->number == a && code == 37 && length >= 32) {
            turntableData(t, r);
            if (frmDraaischijf && frmDraaischijf->isVisible() && gSelectedTurntable == t) {
                frmDraaischijf->filled = 0;  // the fields show the record anew
                frmDraaischijf->FormActivate();
            }
        }
        return;
    }
    case 13: {
        RouteLineRec* line = objectAt<RouteLineRec>(gRouteLines, b);
        // Here a must equal 20, the record size. The connection must lie from -1 up to
        // gConnectionCount - 1.
        if (!line || a != 20 || code != 37 || length < 26) return;
        vestrel::ByteReader in(r + kHeader, 20);
        const RouteLineRec got = readRouteLineRec(in);
        if (in.ok() && got.connection >= -1 && got.connection < gConnectionCount) {
            *line = got;
            refreshRouteLineRow(b);
        }
        return;
    }
    case 15: {
        StepRec* step = objectAt<StepRec>(gSteps, b);
        // Here a must equal 10, the step record size.
        if (!step || a != 10 || code != 37 || length < 16) return;
        vestrel::ByteReader in(r + kHeader, 10);
        StepRec got;
        // A code beyond the code tables would make the client's own step-program file unreadable.
        if (decodeStep(in, got) && got.conditionCode < kConditionCodes && got.actionCode < kActionCodes) {
            *step = got;
            redrawStepRowOf(b);
        }
        return;
    }
    case 16: {
        FormulaRec* f = objectAt<FormulaRec>(gFormulas, b);
        // Here a must equal 22, the formula data size. The overlay starts at kFormulaDataOffset,
        // so the leading bytes of the image keep the formula's current values.
        if (!f || a != 22 || code != 37 || length < kHeader + kFormulaDataSize) return;
        vestrel::ByteWriter w;
        encodeFormula(w, *f);
        std::vector<uint8_t> image = w.data();
        std::memcpy(image.data() + kFormulaDataOffset, r + kHeader, kFormulaDataSize);
        vestrel::ByteReader in(image.data(), image.size());
        FormulaRec got;
        // Operand types above 7, comparisons above 5 or operations above 9 reject the record.
        if (decodeFormula(in, got) && got.types[0] <= 7 && got.types[1] <= 7 && got.types[2] <= 7 &&
            got.comparison <= 5 && got.operation <= 9) {
            *f = got;
            if (frmStappen && frmStappen->isVisible() && gCurFormula == f) {
                gCurFormula = nullptr;  // the panel takes the formula up again
                frmStappen->Timer1Timer();
            }
        }
        return;
    }
    case 35: {
        FunctionDecoderRec* d = objectAt<FunctionDecoderRec>(gFunctionDecoders, b);
        // Function decoders are matched by their address in a, not by a number.
        if (d && d->address == a) {
            functionDecoderRecord(d, code, c, r, length);
            refreshFunctionDecoderDialog(d);
        }
        return;
    }
    default: return;
    }
}
