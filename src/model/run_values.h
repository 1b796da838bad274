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

extern int g_runMode;
extern int g_fastRun;
extern int g_optimiseRun;
extern double g_controlPoint[3];
extern double g_prevControlPoint[3];
extern double g_stepPoint[3];
extern int g_stepState;
extern int g_workFileKind;
extern int g_stopMode;
extern int g_stopRequest;
extern int g_runPaused;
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
// start-up defaults, closing a limit file left open (called by ResetServices).
void ResetRunValues();

}  // namespace kx
