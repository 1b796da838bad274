#pragma once
// Run state that the main window sets and the core reads: the run mode and its flags, the
// control point, stops, the language; the operating-system values and the no-display flag the
// start-up fills; the work offset in effect, set by the NC interpreter and the controller file
// reader and read by the undo snapshot, the cutting engine and the display; the load-limit point
// file of a run, opened by OpenLimitPointFileForKind (model/common), written and closed by the run.

#include <cstdio>

#include "model/run_settings.h"

namespace kx {

enum RunMode : int {
    RUN_IDLE = 0,
    RUN_REAL = 1,
    RUN_SKIP = 2,
    RUN_RESULT = 3,
    RUN_TIP_PATH = 4,
    RUN_COMMAND_PATH = 5,
};

enum StopMode : int {
    STOP_NONE = 0,
    STOP_M00 = 1,
    STOP_M01 = 2,
    STOP_SINGLE = 3,
    STOP_DEFINED = 4,
};

// Which interference checks the cutting engine found hit at the last tool position; its
// per-position start clears them, the run reads them for its alarm.
struct InterferenceHits {
    int arbor = 0;
    int taper = 0;
    int length = 0;
    int chip = 0;
    int beyondHolder = 0;
};

// The load correction for very short moves (PEAK FILTER ON): the run loop arms it for a move of
// one short sub-step and disarms it at the start of every other move; the kernels read it.
struct ShortStepLoad {
    int armed = 0;
    double bandWidth = 0.0;       // the XY length of the move
    double depthThreshold = 0.0;  // 5 x the sub-step length
    double factor = 1.0;          // (XY length)^2 / cell area
};

// The part of a run's state that the interpreter, the definitions, the cutting kernels and the
// display read as well as the run: kept here, below them all, and reached by the run through its
// session (RunSession::core). A fresh record is the start-up state.
struct RunCore {
    int runMode = RUN_IDLE;
    int fastRun = 0;
    int optimiseRun = 0;
    int stopMode = STOP_NONE;
    int stopRequest = 0;  // the run asks for a pause; the next line's stop check takes it
    int runPaused = 0;
    int stepState = 0;  // the kind of the last sub-step (StepState of the run)
    double controlPoint[3] = {0, 0, 0};
    double prevControlPoint[3] = {0, 0, 0};
    double stepPoint[3] = {0, 0, 0};
    InterferenceHits hits;
    ShortStepLoad shortStepLoad;
};
extern RunCore g_runCore;

// The names the interpreter, the definitions, the kernels and the display use for its fields.
inline int& g_runMode = g_runCore.runMode;
inline int& g_fastRun = g_runCore.fastRun;
inline int& g_optimiseRun = g_runCore.optimiseRun;
inline double (&g_controlPoint)[3] = g_runCore.controlPoint;
inline double (&g_prevControlPoint)[3] = g_runCore.prevControlPoint;
inline double (&g_stepPoint)[3] = g_runCore.stepPoint;
inline int& g_stepState = g_runCore.stepState;
inline int& g_stopMode = g_runCore.stopMode;
inline int& g_runPaused = g_runCore.runPaused;
extern int g_workFileKind;
extern int g_pumpDuringRun;
extern int g_englishUi;
extern int g_reloadCheckState;

extern int g_noDisplay;
extern int g_osBuild;
extern int g_osVersionCode;
extern int g_processorCount;

extern double g_workOffset[3];

extern std::FILE* g_limitFile;
extern int g_limitFileMode;  // 1 "limitp.txt", 2 "limitsp.txt"
extern int g_limitFileLines;

// Puts the values above and the run settings (g_runSettings, with the move pitch) back to their
// start-up defaults, closing a limit file left open (called by ResetServices). The interference
// hits are left to the cutting engine's resets.
void ResetRunValues();

}  // namespace kx
