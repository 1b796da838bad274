#include "run/run_state.h"

#include "model/run_values.h"

#include <cmath>

namespace kx {

RunSession g_runSession;

int RunModeOfCommand(unsigned command) {
    if (command >= IDM_RUN_REAL && command <= IDM_RUN_COMMAND_PATH)
        return static_cast<int>(command - IDM_RUN_BASE);
    if (command == IDM_RUN_OPTIMISE) return RUN_RESULT;
    return RUN_IDLE;
}

unsigned ResumeCommandOfMode(int mode, bool fastRun) {
    return (fastRun ? IDM_FAST_RUN_BASE : IDM_RUN_BASE) + static_cast<unsigned>(mode);
}

int FastSubStepCount(double length, double movePitch, double minMoveLength, bool axial) {
    if (!(length >= minMoveLength)) return 0;  // also a length that is not a number
    if (axial) return 1;
    const double v = (movePitch > 0.0) ? length / movePitch + 0.99 : 1.0;
    if (!(v >= 1.0)) return 1;
    // As for the normal run: the largest count an int holds, which no real run reaches.
    return v > 2147483647.0 ? 2147483647 : static_cast<int>(v);
}

int SubStepCount(double length, double movePitch, double minMoveLength, bool scribingTool,
                 double toolDiameter) {
    if (!(length >= minMoveLength)) return 0;  // also a length that is not a number
    double n = (movePitch > 0.0) ? std::ceil(length / movePitch) : 1.0;
    if (scribingTool && toolDiameter > 0.0) {
        const double least = std::floor(2.0 * length / toolDiameter + 0.99);
        if (least > n) n = least;
    }
    if (!(n >= 1.0)) n = 1.0;
    // A pitch far below the length must not wrap the count; such a move is cut in the largest
    // number of steps an int holds, which no real run reaches.
    if (n > 2147483647.0) n = 2147483647.0;
    return static_cast<int>(n);
}

int ChooseRunAlarm(const AlarmInputs& in) {
    if (in.stepState != STEP_INTERFERENCE && in.ncError <= 0) return 0;
    if (in.hitTaper) return 5;
    if (in.hitBeyondHolder) return 8;
    if (in.hitArbor) return 2;
    if (in.hitLength) return 3;
    if (in.hitChip) return 4;
    if (in.spindleCheck == 1 && in.spindle == 0 && in.cutHappened) return 9;
    if (in.ncError > 0) return 100 + in.ncError;
    if (in.lastMotion == 0) return 1;
    if (in.overload) return 7;
    return 6;
}

void ResetRunState() {
    if (g_alarmFile != nullptr) std::fclose(g_alarmFile);
    g_alarmFile = nullptr;
    g_runSession = RunSession{};
}

}  // namespace kx
