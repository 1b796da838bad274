#pragma once
// The command-line request, set once by the command line (dialogs and integration) and read by the
// main window's load, edit, save and run commands, the run set-up and the batch, which clears each
// job as it sends it; the file dialogs' results, read by the load, save and Basic Model commands;
// and the test of a file name against a plug-in's suffix list.

#include <string>
#include <string_view>

namespace kx {

extern int g_iniGiven;                // a settings file was named
extern int g_ncFileGiven;             // an NC program was named and opens (path in g_ncPath)
extern std::string g_mergeModelPath;  // the model the merge job merges
extern int g_outputWorkKind;          // -O: 0 none, 1 DMF, 2-4 STL, 5-6 VRML, 7-9 saver slot 1-3
extern int g_idealProcessor;          // -G: processor of the GUI thread, -1 none
// Load modifiers of the next load.
extern int g_reverseDirection;  // 1 X, 2 Y
extern int g_keepPenki;         // the reverse keeps the paint,
extern int g_keepPenColour;     // the pen colours,
extern int g_keepCutDirection;  // the cutting-direction colours
// CommandLineJobs (g_jobOffset, g_jobDiffPaint and g_noDisplay are above).
extern int g_commandLineRun;  // 0 none, 1-7 the run request of -X1..-X7
extern int g_batchFast;
extern int g_batchSimPlugin;   // 0, or simulator plug-in slot 1-3
extern int g_batchNoOpen;      // the report and the lists a run writes are not opened
extern int g_batchNoOpenLogs;  // the interference and limit logs are not opened
extern int g_verifyRequest;    // 0 none, 1 report, 5 report and exit, 6 the same without display
extern int g_verifyAfterRun;
extern int g_jobMerge;      // 1 keep the higher Z, -1 the lower
extern int g_jobMove;       // 1 shift by g_moveShift, 2 minimum corner to g_movePosition
extern int g_jobRotate;     // 1 90 degrees, 2 180, 3 -90, 4 mirror X, 5 mirror Y
extern int g_jobPaint;      // 1 paint all, 2 peel the paint
extern int g_jobRemovePen;  // pen 1-7, 8 every pen
extern int g_jobModPlugin;  // 0, or modifier slot + 1
// used by the load, definition and NC selection commands, which clear it, and by the view's
// Basic Model difference lines: which difference lines are drawn (0 none).
extern int g_basicDiffMode;
// The move edit's values (move dialog and -XMS, -XMO).
extern double g_moveShift[3];
extern double g_movePosition[3];
// Resets the values of this section and the file dialogs' results below (called by ResetServices).
void ResetCommandLineServices();

// set by the file dialogs (dialogs and integration) and read by the load, save and Basic Model
// commands of the main window; the load and merge commands set the two load flags, which choose
// the label of the open dialog's OK button.

extern int g_modelFileKind;       // the type chosen in the last Basic Model open dialog
extern int g_saveWorkKind;        // 1 DMF, 2-4 the STL forms, 5-6 the VRML forms, 7-9 saver slot 1-3
extern int g_choosingBasicModel;  // the Basic Model is being chosen
extern int g_mergeLoading;        // the merge load is under way

// used by the command line, the file dialogs and the work-file loaders (model files of the loader
// plug-ins): the test of a file name against a plug-in's suffix list.

// 0 when enabled is 0 (a slot without a library). Otherwise 1 when one of the ";"-separated
// entries of the list equals, ignoring ASCII case, as many characters at the end of the name;
// else 0. An empty entry matches nothing: a stray ";" in a plug-in's list must not make that
// plug-in claim every file.
int MatchExtensionList(int enabled, std::string_view name, std::string_view list);

}  // namespace kx
