#pragma once
// The workpiece load commands of the Work menu: a plain load (32784), a load followed by the
// press imprint (32785) and a load turned about a rotary axis (32850), from the open dialog, a
// dropped file or the command line. A load that fails loses nothing: the previous model, its undo
// set and its extents are put back.

#include <array>
#include <cstdint>
#include <string>

#include "model/loader_plugins.h"
#include "platform/host.h"
#include "resources/command_ids.h"

namespace kx {


// Kinds of work file (g_workFileKind).
constexpr int WORK_FILE_DMF = 1;
constexpr int WORK_FILE_STL = 2;           // before detection; then 2 ASCII, 3 binary, 4 big-endian binary
constexpr int WORK_FILE_LOADER_FIRST = 6;  // 6, 7, 8: loader plug-in slot 1, 2, 3
constexpr int WORK_FILE_DME = 101;         // read as binary STL

// Texts of the load commands.
constexpr const char* kWorkMissingEn = "The Work data does not exist.";
constexpr const char* kWorkMissingJa = "被切削材データが存在しません";
constexpr const char* kProgramSideEn = "Is the one of the program side folder acceptable?";
constexpr const char* kProgramSideJa = "プログラム側ディレクトリのものでもよいですか？";

// Non-zero when the work file the command line named was found (in the work folder or the program
// folder); the batch ends an unattended job without it.
extern int g_workFileFound;
// Base name without extension of the last loaded file (the picture save proposes it).
extern std::string g_workFileTitle;
// The start point a loader plug-in reports: mode 0 BOX-TOP, 1 CURRENT, 2 SPECIFY, and the point.
extern int g_pluginStartMode;
extern double g_pluginStartPoint[3];


// The kind of a work file by the ending of its name, case-insensitive, first match: ".DMF" 1;
// a loaded loader slot's suffix list 6, 7, 8; ".DME" 101; anything else 2.
int WorkFileKindOfName(const std::string& path);

// Places the control point for a new model by a start mode: 0 BOX-TOP (origin X, origin Y, top
// Z); 1 CURRENT (X and Y kept, Z raised to the top when below it); 2 SPECIFY (the point given).
void PlaceControlPoint(int mode, const double specified[3]);

// The view of a new model: rotation, fit, lattice, full repaint, then (with playSound) the
// confirmation sound and the menu checks. Nothing in no-display mode.
void ShowNewModel(platform::WindowId window, bool playSound);

// Writes "<path> - <text>" as a stamped line to the run log, for an unattended job that cannot
// show a box, and marks the process as failed: an unattended job whose input is missing ends with
// exit status -1 so that a script can tell.
void LogMissingInput(const std::string& path, const char* english, const char* japanese);

// The load commands. Returns the window procedure's answer: 1 when the file was missing (or the
// program-folder copy refused), else 0.
int WorkLoadCommand(platform::WindowId window, unsigned id, platform::LParam lParam);

void ResetWorkLoad();

}  // namespace kx
