#pragma once
// The state of a normal run (real machining, skip machining, result, tool-tip path, command-point
// path and the optimise run): the fields the run commands set at a fresh start, the stop and
// pause state, the alarm of the run, and the small pure rules the run is made of (the command of a
// mode, the sub-step count of a move, the alarm that sums up a run). Run modes and stop modes
// themselves are the core's codes (model/run_values.h). GUI thread only.

#include <cstdio>
#include <string>

#include "model/run_values.h"
#include "nc/cutter_compensation.h"
#include "resources/command_ids.h"

namespace kx {

// Step states of the last sub-step.
enum StepState : int {
    STEP_RAPID = 0,
    STEP_CUTTING = 1,
    STEP_AIR_FEED = 2,
    STEP_INTERFERENCE = 4,
};

// The state of one run, beside the command line's requests (g_commandLineRun, g_batchNoOpen,
// g_batchNoOpenLogs). A fresh record is the start-up state of the run's own fields.
struct RunSession {
    // Mode, fast and optimise flags, stops, pause, step state, control and step points, the hits
    // and the short-step load: read by the interpreter and the kernels too, so they live in the
    // core below them (model/run_values.h) and are reset with the services; there is one of them
    // whichever session runs.
    static inline RunCore& core = g_runCore;
    int optimiseRequested = 0;  // the G92 block of the optimised NC is still to be written
    int automaticRun = 0;       // started by the command line: no pauses, alarms to the log
    int shiftAtStart = 0;       // Shift was down when the run started
    int overloadFlag = 0;       // a LIMIT or LIMITS overload happened
    int runAborted = 0;
    int alarmCode = 0;                   // the alarm of the last run, 0 none
    int axialMove = 0;                   // the current move runs along the tool axis only
    int moveHappened = 0;                // a real move was made (read by the requirement lists)
    double runStartPoint[3] = {0, 0, 0};  // where an aborted run was broken off
    std::string ncFolder;                // drive and folder of the NC program of the run
    int handshakeIndex = 0;              // the stop-position entry whose signal file is awaited
    int timerBusy = 0;                   // the pause timer's handling is running
    int redrawCounter = 0;               // blocks since the last periodic full redraw
    int toolDialogPaint = 1;             // what the tool display repaints: 1 picture and cells, 2 cells
    std::string ncCellText;              // text of the status panel's NC-data cell
    // A tool the program called that the tool file does not define: the first of the run and its
    // line (0 none); reported at the change and, in unattended runs, on the run's log line.
    int undefinedTool = 0;
    int undefinedToolLine = 0;
    int ncMissing = 0;  // the NC program of the run could not be opened
    // Per move (overwritten for every move).
    double moveDelta[3] = {0, 0, 0};  // machine-side end minus start of the current move
    double moveLength = 0.0;
    double stepLength = 0.0;
    double stepAngle = 0.0;
    double stepAngleNow = 0.0;
    double volumePerLength = 0.0;
    double momentPerLength = 0.0;
    double removalRate = 0.0;
    double stepIncrements[3] = {0, 0, 0};  // per sub-step along the plane's first, second and normal axis
};
extern RunSession g_runSession;

// The name keyboard.cpp still uses for a field of the session.
inline double (&g_runStartPoint)[3] = g_runSession.runStartPoint;

// The mode a run command starts or resumes (32774-32778: 1-5, 32831: 3), 0 for other commands.
int RunModeOfCommand(unsigned command);
// The command that resumes a paused run of this mode.
unsigned ResumeCommandOfMode(int mode, bool fastRun);

// Number of sub-steps of a straight move or an arc of this length; 0 when the move is shorter
// than the controller's minimum move length and is not stepped at all. A scribing tool takes at
// least int(2 x length / diameter + 0.99) steps.
int SubStepCount(double length, double movePitch, double minMoveLength, bool scribingTool,
                 double toolDiameter);

// The sub-steps of a move that a fast run steps: the integer part of length / pitch + 0.99, at
// least 1, and 1 for a move along the tool axis; 0 below the controller's minimum move length.
int FastSubStepCount(double length, double movePitch, double minMoveLength, bool axial);

// What the end of a run found, for the choice of its alarm.
struct AlarmInputs {
    int stepState = STEP_RAPID;
    int ncError = 0;
    int hitTaper = 0;
    int hitBeyondHolder = 0;
    int hitArbor = 0;
    int hitLength = 0;
    int hitChip = 0;
    int spindleCheck = 0;  // SPINDLE CHECK: 1 alarm
    int spindle = 0;       // the last move's spindle (0 standing)
    int cutHappened = 0;
    int lastMotion = 0;  // motion of the last move (0 rapid)
    int overload = 0;
};
// The one alarm that sums up a run: 0 when the run ended without interference and without an NC
// error, else the first condition of the catalogue's order that holds.
int ChooseRunAlarm(const AlarmInputs& in);

// Puts the run state back to its start-up values (the core's run codes are reset with the
// services).
void ResetRunState();

}  // namespace kx
