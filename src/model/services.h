#pragma once
// Services of the display, the main window and the dialogs that the workpiece model, the
// definitions, the cutting engine and the NC interpreter use. The core only sees these
// declarations: the data is defined here with its start-up value, and every call goes through a
// replaceable hook whose default does nothing (or answers "none"). The display, the main window
// and the dialogs install the real services at start-up; tests install recording fakes.
//
// Keep per-cell work out of these hooks: a cutting kernel that re-projects cells reads the view
// values it needs instead of calling ProjectPoint per cell.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace kx {

// ---- run state that the main window sets and the core reads --------------------------------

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
extern double g_movePitch;
extern int g_stepState;
extern int g_workFileKind;
extern int g_stopMode;
extern int g_stopRequest;
extern int g_runPaused;
extern int g_pumpDuringRun;
extern int g_englishUi;
extern int g_reloadCheckState;

// ---- operating-system values and the no-display flag ---------------------------------------

extern int g_noDisplay;
extern int g_osBuild;
extern int g_osVersionCode;
extern int g_processorCount;

// ---- display state that the core grows or reads ----------------------------------------------

// The screen area changed since the last redraw; empty while min > max.
struct DirtyRect {
    int maxX = -999999;
    int maxY = -999999;
    int minX = 999999;
    int minY = 999999;
};
extern DirtyRect g_dirtyRect;

extern int g_latticeStep;
extern double g_viewCentre[3];
extern double g_eyeDistance;
extern float g_shadeBandBottom;
extern float g_shadeBandTop;

// ---- the watched cell: used by the work grid (ResetWorkModel) and the cutting kernels ---------

// The cell picked by the user whose cut stops the run; g_gridCells + 1 means none.
extern int g_watchedCell;
// The cell's height when it was picked.
extern float g_watchedCellHeight;
// 1: only a cut of the cell at its picked height counts.
extern int g_cutPointFirstOnly;
// One-shot: a kernel lowered the watched cell; the run loop reads and clears it.
extern int g_watchedCellCut;

// ---- hooks ---------------------------------------------------------------------------------

struct ServiceHooks {
    // Display.
    void (*projectPoint)(double x, double y, double z, std::int16_t* sx, std::int16_t* sy) = nullptr;
    void (*setLatticeStep)(int flag) = nullptr;
    void (*redrawDirtyRegion)(int flag) = nullptr;
    void (*centreViewOnModel)() = nullptr;
    // Main window and run control.
    void (*startProgress)(int mode, int total, const char* path, const char* japanese,
                          const char* english) = nullptr;
    void (*addProgress)(int n) = nullptr;
    void (*updateProgress)(int ignored) = nullptr;
    void (*endProgress)() = nullptr;
    void (*updateMainTitle)() = nullptr;
    void (*showAlarm)(int code) = nullptr;
    // A message box: returns the button pressed (1 OK/Yes, 0 No/Cancel). Default: answers 1.
    int (*messageBox)(const char* text, const char* caption, int flags) = nullptr;
    // Writes one line to kirvex.log.
    void (*logLine)(const char* text) = nullptr;
};
extern ServiceHooks g_serviceHooks;

// The calls themselves; each forwards to its hook or does the neutral thing.
void ProjectPoint(double x, double y, double z, std::int16_t& sx, std::int16_t& sy);
void SetLatticeStep(int flag);
void RedrawDirtyRegion(int flag);
void CentreViewOnModel();
void StartProgress(int mode, int total, const char* path, const char* japanese, const char* english);
// Adds one to the progress counter; safe to call from several threads at once.
void StepProgress();
void AddProgress(int n);
void UpdateProgress(int ignored);
void EndProgress();
int ProgressCount();
void UpdateMainTitle();
void ShowAlarm(int code);
int ShowMessageBox(const char* text, const char* caption, int flags);
void WriteLogLine(const char* text);

// Message box flags the core passes (the main window maps them to its own boxes).
constexpr int MB_OK_ONLY = 0;
constexpr int MB_YES_NO = 4;
constexpr int MB_WARNING = 0x30;
constexpr int MB_ERROR = 0x10;

// Picks the English or the Japanese twin of a text by g_englishUi.
inline const char* Tr(const char* english, const char* japanese) { return g_englishUi ? english : japanese; }

// Puts every value of this file back to its start-up default (tests call it in their fixtures).
void ResetServices();

}  // namespace kx
