/*
 * Reads and writes the step file: a version header, the counts of programs, steps and formulas,
 * then the program records, the shared step table and the formulas, in that order. Reading fills a
 * fresh StepFileImage. It clears each program's run-time fields and converts older action codes to
 * the current numbering. It rejects any count, code or step run that lies outside its range.
 * Writing takes the programs from the caller but the steps and formulas from the global tables,
 * and shifts each program box by the layout offset.
 */
#include "steps/model/step_file_format.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "layout/model/geometry.h"
#include "platform/byte_io.h"
#include "steps/model/step_codec.h"
#include "steps/model/step_codes.h"

using vestrel::ByteReader;
using vestrel::ByteWriter;

namespace {

// A header "Vx.y" gives 10*x+y, so "V0.6" gives 6. Without one, the reader rewinds to byte 0 and
// reads the file as version 0, whose counts start at the first byte.
int readVersion(ByteReader& r) {
    uint8_t text[4] = {};
    r.bytes(text, 4);
    if (r.ok() && text[0] == 'V' && text[2] == '.') return 10 * (text[1] - '0') + (text[3] - '0');
    r.seek(0);
    return 0;
}

// Loaded programs start stopped and unbound, whatever run-time values the stored record held.
void resetRunTime(StepProgramRec& p) {
    p.state = 0;
    p.currentStep = 0;
    p.waitLeft = 0;
    p.nextSecond = 0;
    p.boundLoco = nullptr;
}

// Every program's steps lie inside the table and no two programs share a step.
bool runsFitTheTable(std::vector<StepProgramRec>& programs, int stepCount) {
    std::vector<int> ownerOfStep(static_cast<size_t>(stepCount), -1);
    for (size_t i = 0; i < programs.size(); ++i) {
        StepProgramRec& p = programs[i];
        // A program without steps claims nothing, so its first step is only pulled into
        // 0..stepCount for claimStepRun to accept it.
        if (p.stepCount == 0) p.firstStep = static_cast<int16_t>(std::clamp<int>(p.firstStep, 0, stepCount));
        if (!claimStepRun(p, static_cast<int>(i), ownerOfStep)) return false;
    }
    return true;
}

bool readSteps(ByteReader& r, int version, int count, std::vector<StepRec>& steps) {
    steps.resize(static_cast<size_t>(count));
    for (StepRec& s : steps) {
        if (!decodeStep(r, s)) return false;
        // The code is converted before the range check, so an older code is checked against the
        // current numbering.
        const int action = convertActionCode(version, s.actionCode);
        if (s.conditionCode >= kConditionCodes || action >= kActionCodes) return false;
        s.actionCode = static_cast<uint8_t>(action);
    }
    return true;
}

bool readFormulas(ByteReader& r, int count, std::vector<FormulaRec>& formulas) {
    formulas.resize(static_cast<size_t>(count));
    for (FormulaRec& f : formulas) {
        if (!decodeFormula(r, f)) return false;
        for (uint8_t t : f.types)
            if (t > kMaxFormulaOperandType) return false;
        if (f.comparison > kMaxFormulaComparison || f.operation > kMaxFormulaOperation) return false;
    }
    return true;
}

}  // namespace

// Each case shifts the codes at or above its limit up to the current numbering. Version 0: 11
// becomes 25, 9 becomes 12, 3 becomes 4, and 0..2 stay. Version 5: 26 becomes 27. Later versions
// keep the code.
int convertActionCode(int version, int code) {
    switch (version) {
    case 0:
        if (code >= 11) return code + 14;
        if (code >= 9) return code + 3;
        if (code >= 3) return code + 1;
        return code;
    case 1: return code >= 14 ? code + 11 : code;
    case 2: return code >= 18 ? code + 9 : code;
    case 3: return code >= 19 ? code + 8 : code;
    case 4: return code >= 22 ? code + 5 : code;
    case 5: return code >= 26 ? code + 1 : code;
    default: return code;
    }
}

bool readStepFileImage(const std::vector<uint8_t>& bytes, StepFileImage& im) {
    ByteReader r(bytes);
    im = StepFileImage{};
    im.version = readVersion(r);
    const int programs = r.i16();
    const int steps = r.i16();
    // Files older than kStepFileVersion carry no formula count, so no formulas are read.
    const int formulas = im.version >= kStepFileVersion ? r.i16() : 0;
    if (!r.ok() || programs < 0 || programs > kMaxStepPrograms || steps < 0 || steps > kMaxSteps ||
        formulas < 0 || formulas > kMaxFormulas)
        return false;
    im.programs.resize(static_cast<size_t>(programs));
    for (StepProgramRec& p : im.programs) {
        if (!decodeStepProgram(r, p)) return false;
        resetRunTime(p);
    }
    if (!readSteps(r, im.version, steps, im.steps)) return false;
    if (!readFormulas(r, formulas, im.formulas)) return false;
    return runsFitTheTable(im.programs, steps);
}

std::vector<uint8_t> writeStepFileImage(const std::vector<const StepProgramRec*>& programs, LayoutOffset offset) {
    ByteWriter w;
    w.text("V0.6");
    w.i16(static_cast<int16_t>(programs.size()));
    w.i16(static_cast<int16_t>(gStepCount));
    w.i16(static_cast<int16_t>(gFormulaCount));
    for (const StepProgramRec* p : programs) {
        // A copy, so shifting the box leaves the live record as it was.
        StepProgramRec stored = *p;
        stored.box = {wrappingSub(p->box.left, offset.x), wrappingSub(p->box.top, offset.y),
                      wrappingSub(p->box.right, offset.x), wrappingSub(p->box.bottom, offset.y)};
        encodeStepProgram(w, stored);
    }
    for (const StepRec* s : gSteps) encodeStep(w, *s);
    for (const FormulaRec* f : gFormulas) encodeFormula(w, *f);
    return std::move(w.data());
}
