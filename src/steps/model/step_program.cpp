/*
 * Holds the global tables of programs, steps and formulas, with helpers that find a program's
 * steps, check and shift the runs programs own in the shared step table, and clear bound
 * locomotives.
 */
#include "steps/model/step_program.h"

#include <algorithm>

RecordTable<StepProgramRec, kMaxStepPrograms> gStepPrograms;
RecordTable<StepRec, kMaxSteps> gSteps;
RecordTable<FormulaRec, kMaxFormulas> gFormulas;

StepRec* programStep(const StepProgramRec& p, int position) {
    // Position 1 is gSteps[firstStep]; a program with stepCount 0 has no valid position.
    if (position < 1 || position > p.stepCount) return nullptr;
    return gSteps[p.firstStep + position - 1];
}

int stepProgramIndex(const StepProgramRec* p) { return gStepPrograms.indexOf(p); }

bool claimStepRun(const StepProgramRec& program, int programIndex, std::vector<int>& ownerOfStep) {
    const int steps = static_cast<int>(ownerOfStep.size());
    const int first = program.firstStep;
    const int end = first + program.stepCount;
    if (first < 0 || end > steps) return false;
    // Every step is checked before any is marked, so a refused claim leaves ownerOfStep unchanged.
    // Example: with 10 steps, firstStep 8 and stepCount 3 give end 11, which is refused.
    for (int k = first; k < end; ++k)
        if (ownerOfStep[static_cast<size_t>(k)] >= 0) return false;
    for (int k = first; k < end; ++k) ownerOfStep[static_cast<size_t>(k)] = programIndex;
    return true;
}

int shiftStepRanges(StepProgramRec* program, int delta, int removeFlag, int slot) {
    int visited = 0;
    for (StepProgramRec* p : gStepPrograms) {
        ++visited;
        if (p == program) continue;
        if (delta > 0 && p->firstStep >= slot) p->firstStep = static_cast<int16_t>(p->firstStep + delta);
        // Removing 3 steps at slot 5: a program starting at 6 would go to 3, so it is held at 5.
        // One starting at 5 stays.
        if (delta < 0 && p->firstStep > slot) p->firstStep = static_cast<int16_t>(std::max(slot, p->firstStep + delta));
    }
    // Removal comes after the loop, so the table is not changed while it is walked; visited also
    // counts the program itself.
    if (removeFlag) gStepPrograms.removeAt(gStepPrograms.indexOf(program));
    return visited;
}

void forgetStepProgramLoco(const LocoRec* loco) {
    for (StepProgramRec* p : gStepPrograms)
        if (!loco || p->boundLoco == loco) p->boundLoco = nullptr;
}

int highestStepConditionContact() {
    int highest = 0;
    for (const StepRec* s : gSteps)
        if (s->conditionCode == 1 || s->conditionCode == 2) highest = std::max<int>(highest, s->conditionValue);
    return highest;
}
