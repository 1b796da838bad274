#pragma once
// The state of a normal run (real machining, skip machining, result, tool-tip path, command-point
// path and the optimise run): the fields the run commands set at a fresh start, the stop and
// pause state, the alarm of the run, and the small pure rules the run is made of (the command of a
// mode, the sub-step count of a move, the alarm that sums up a run). Run modes and stop modes
// themselves are the core's codes (model/services.h). GUI thread only.

#include <cstdio>
#include <string>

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

// Run commands.

// RunState beside the codes of the core (g_runMode, g_optimiseRun, g_stepState, g_stopMode,
// g_stopRequest, g_runPaused) and the command line's requests (g_commandLineRun, g_batchNoOpen,
// g_batchNoOpenLogs).
extern int g_optimiseRequested;  // the G92 block of the optimised NC is still to be written
extern int g_automaticRun;       // started by the command line: no pauses, alarms to the log
extern int g_shiftAtStart;       // Shift was down when the run started
extern int g_overloadFlag;       // a LIMIT or LIMITS overload happened
extern int g_runAborted;
extern int g_alarmCode;            // the alarm of the last run, 0 none
extern int g_axialMove;            // the current move runs along the tool axis only
extern int g_moveHappened;         // a real move was made (read by the requirement lists)
extern double g_runStartPoint[3];  // where an aborted run was broken off
extern std::string g_ncFolder;     // drive and folder of the NC program of the run
extern int g_handshakeIndex;       // the stop-position entry whose signal file is awaited
extern int g_timerBusy;            // the pause timer's handling is running
extern int g_redrawCounter;        // blocks since the last periodic full redraw
extern int g_toolDialogPaint;      // what the tool display repaints: 1 picture and cells, 2 cells
inline std::FILE*& g_alarmLog = g_alarmFile;  // the interpreter's alarm.txt stream
extern std::string g_ncCellText;  // text of the status panel's NC-data cell
// A tool the program called that the tool file does not define: the first of the run and its
// line (0 none); reported at the change and, in unattended runs, on the run's log line.
extern int g_undefinedTool;
extern int g_undefinedToolLine;
// The NC program of the run could not be opened.
extern int g_ncMissing;

// Per move (overwritten for every move).
extern double g_moveDelta[3];  // machine-side end minus start of the current move
extern double g_moveLength;
extern double g_stepLength;
extern double g_stepAngle;
extern double g_stepAngleNow;
extern double g_volumePerLength;
extern double g_momentPerLength;
extern double g_removalRate;
extern double g_stepIncrements[3];  // per sub-step along the plane's first, second and normal axis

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
