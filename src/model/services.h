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

// ---- used by the cutting kernels -----------------------------------------------------------

// The load correction for very short moves (PEAK FILTER ON): the run loop arms it for a move of
// one short sub-step and disarms it at the start of every other move.
struct ShortStepLoad {
    int armed = 0;
    double bandWidth = 0.0;       // the XY length of the move
    double depthThreshold = 0.0;  // 5 x the sub-step length
    double factor = 1.0;          // (XY length)^2 / cell area
};
extern ShortStepLoad g_shortStepLoad;

// The view as the cutting kernels need it to re-project the cells they cut, without a call per
// cell: the display fills it whenever the view changes (angles, scale, centre, origin,
// perspective). form: 0 plan view, 1 side view, 2 orthographic, 3 perspective.
struct CellProjection {
    int form = 2;
    double cosA = 1.0, sinA = 0.0;  // azimuth
    double cosE = 1.0, sinE = 0.0;  // elevation
    double scale = 1.0;
    double originX = 0.0, originY = 0.0;
    double centre[3] = {0.0, 0.0, 0.0};
    double eyeDistance = 0.0;
};
extern CellProjection g_cellProjection;

// The display's projection of a work-local point (X, Y from the grid origin) to a screen point,
// each coordinate truncated toward zero and kept to its low 16 bits.
inline void ProjectCellPoint(const CellProjection& v, double x, double y, double z, std::int16_t& sx,
                             std::int16_t& sy) {
    const double dx = x - v.centre[0];
    const double dy = y - v.centre[1];
    const double dz = z - v.centre[2];
    const double u = dx * v.cosA - dy * v.sinA;
    const double w0 = dx * v.sinA + dy * v.cosA;
    double px = 0.0;
    double py = 0.0;
    if (v.form == 0) {
        px = u * v.scale + v.originX;
        py = -w0 * v.scale + v.originY;
    } else if (v.form == 1) {
        px = u * v.scale + v.originX;
        py = -dz * v.scale + v.originY;
    } else {
        const double w = w0 * v.cosE + dz * v.sinE;
        double f = v.scale;
        if (v.form == 3) {
            const double d = dz * v.cosE - w0 * v.sinE;
            f = v.scale * v.eyeDistance / (v.eyeDistance - d);
        }
        px = u * f + v.originX;
        py = -w * f + v.originY;
    }
    // Through a 64-bit integer: the low 16 bits of the truncated value, as the screen points hold.
    const auto clampToInt = [](double t) -> std::int64_t {
        if (!(t > -9.0e18)) return 0;
        if (t > 9.0e18) return 0;
        return static_cast<std::int64_t>(t);
    };
    sx = static_cast<std::int16_t>(static_cast<std::uint16_t>(clampToInt(px) & 0xFFFF));
    sy = static_cast<std::int16_t>(static_cast<std::uint16_t>(clampToInt(py) & 0xFFFF));
}

// Puts every value of this file back to its start-up default (tests call it in their fixtures).
void ResetServices();

}  // namespace kx
