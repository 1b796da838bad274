/*
 * Holds the globals of a run and the rules that turn commands into modes, count sub-steps and
 * choose the alarm. The rules work from their arguments alone and change no state. ResetRunState
 * repeats the start values of the definitions, so a new global or a changed default needs both
 * places edited.
 */
#include "app/run_state.h"
#include "model/run_values.h"

#include <cmath>

namespace kx {

int g_optimiseRequested = 0;
int g_automaticRun = 0;
int g_shiftAtStart = 0;
int g_overloadFlag = 0;
int g_runAborted = 0;
int g_alarmCode = 0;
int g_axialMove = 0;
int g_moveHappened = 0;
double g_runStartPoint[3] = {0, 0, 0};
std::string g_ncFolder;
int g_handshakeIndex = 0;
int g_timerBusy = 0;
int g_redrawCounter = 0;
int g_toolDialogPaint = 1;
std::string g_ncCellText;
int g_undefinedTool = 0;
int g_undefinedToolLine = 0;
int g_ncMissing = 0;

double g_moveDelta[3] = {0, 0, 0};
double g_moveLength = 0.0;
double g_stepLength = 0.0;
double g_stepAngle = 0.0;
double g_stepAngleNow = 0.0;
double g_volumePerLength = 0.0;
double g_momentPerLength = 0.0;
double g_removalRate = 0.0;
double g_stepIncrements[3] = {0, 0, 0};

int RunModeOfCommand(unsigned command) {
    if (command >= IDM_RUN_REAL && command <= IDM_RUN_COMMAND_PATH)
        return static_cast<int>(command - IDM_RUN_BASE);
    if (command == IDM_RUN_OPTIMISE) return RUN_RESULT;
    return RUN_IDLE;
}

// An optimise run has mode RUN_RESULT, so it resumes through the result command, not through
// IDM_RUN_OPTIMISE.
unsigned ResumeCommandOfMode(int mode, bool fastRun) {
    return (fastRun ? IDM_FAST_RUN_BASE : IDM_RUN_BASE) + static_cast<unsigned>(mode);
}

int FastSubStepCount(double length, double movePitch, double minMoveLength, bool axial) {
    if (!(length >= minMoveLength)) return 0;  // also a length that is not a number
    if (axial) return 1;
    // Adding 0.99 ignores an excess below a hundredth of a pitch: at pitch 3, length 10 gives 4.32
    // and so 4 steps, while 9.02 gives 3.997 and so 3, where SubStepCount would take 4.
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
        // Keeps a step to about half the tool diameter: length 10 and diameter 2 give floor(10.99)
        // = 10 steps, even if the pitch asks for 4.
        const double least = std::floor(2.0 * length / toolDiameter + 0.99);
        if (least > n) n = least;
    }
    // Written as a negation so that a NaN also becomes 1; converting it to int would be undefined.
    if (!(n >= 1.0)) n = 1.0;
    // A pitch far below the length must not wrap the count; such a move is cut in the largest
    // number of steps an int holds, which no real run reaches.
    if (n > 2147483647.0) n = 2147483647.0;
    return static_cast<int>(n);
}

// The order of the tests is the priority. NC error 12 gives 112, but a holder hit in the same run
// gives 2.
int ChooseRunAlarm(const AlarmInputs& in) {
    // An overload alone passes as 0; it is looked at only once interference or an NC error is
    // present.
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
    g_optimiseRequested = 0;
    g_automaticRun = 0;
    g_shiftAtStart = 0;
    g_overloadFlag = 0;
    g_runAborted = 0;
    g_alarmCode = 0;
    g_axialMove = 0;
    g_moveHappened = 0;
    for (double& v : g_runStartPoint) v = 0.0;
    g_ncFolder.clear();
    g_handshakeIndex = 0;
    g_timerBusy = 0;
    g_redrawCounter = 0;
    g_toolDialogPaint = 1;
    // g_alarmLog is a reference to g_alarmFile, so clearing it also keeps the interpreter from
    // using the closed stream.
    if (g_alarmLog != nullptr) std::fclose(g_alarmLog);
    g_alarmLog = nullptr;
    g_ncCellText.clear();
    g_undefinedTool = g_undefinedToolLine = 0;
    g_ncMissing = 0;
    g_moveLength = g_stepLength = g_stepAngle = g_stepAngleNow = 0.0;
    g_volumePerLength = g_momentPerLength = g_removalRate = 0.0;
    for (double& v : g_stepIncrements) v = 0.0;
    for (double& v : g_moveDelta) v = 0.0;
}

}  // namespace kx
