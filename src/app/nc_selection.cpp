/*
 * Makes an NC program the current one and, where wanted, fits a new work block around its cuts.
 * The path comes from the open dialog, a dropped file or the command line; once it is settled, the
 * previous program's counters and plug-in tool are reset and the commands that need a program are
 * enabled. The block is sized from the ranges of a pre-scan and replaces the model under a backup,
 * which is put back when the grid cannot be defined. Both menu commands share one function and
 * differ only in the id they pass, which decides whether the user is asked about the work.
 */
#include "app/nc_selection.h"

#include <algorithm>
#include <cstdio>

#include "app/alarms.h"
#include "app/app_services.h"
#include "app/commands.h"
#include "app/main_window.h"
#include "app/model_state.h"
#include "app/menus.h"
#include "app/output_files.h"
#include "run/run_state.h"
#include "app/startup.h"
#include "app/status_panel.h"
#include "app/title.h"
#include "app/view_overlays.h"
#include "app/work_backup.h"
#include "app/work_load.h"
#include "definitions/controller_file.h"
#include "definitions/current_tool.h"
#include "definitions/def_syntax.h"
#include "definitions/define_settings.h"
#include "definitions/settings.h"
#include "definitions/tool_tables.h"
#include "model/common.h"
#include "model/nc_services.h"
#include "model/command_line_request.h"
#include "model/picked_points.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "model/view_settings.h"
#include "model/undo.h"
#include "model/work_define.h"
#include "model/work_grid.h"
#include "nc/line_source.h"
#include "nc/modal_state.h"
#include "nc/nc_errors.h"
#include "nc/nc_move.h"
#include "nc/plugin_tools.h"
#include "nc/prescan.h"

namespace kx {

using namespace platform;

// While nonzero, a selection neither asks about a work nor defines one.
int g_dropLoading = 0;
std::array<std::string, 3> g_readerSuffixes;

namespace {

// Opening for reading is the test, so a file that exists but cannot be read counts as missing. An
// empty or overlong path is refused before any file is touched.
bool CanOpen(const std::string& path) {
    if (path.empty() || path.size() > kNcPathMax) return false;
    std::FILE* f = OpenStream(path.c_str(), "rb");
    if (f == nullptr) return false;
    std::fclose(f);
    return true;
}

// The commands that need a program.
void EnableProgramCommands() {
    for (unsigned id : {32773u, 32813u, 32774u, 32775u, 32776u, 32881u, 32882u, 32831u, 32777u, 32778u})
        EnableMenuItem(g_mainMenu, id, MF_BYCOMMAND | MF_ENABLED);
    // The inserted items have consecutive ids: a count of 2 enables 32941 and 32942. The second
    // bound stops at three even if the count is larger.
    for (int slot = 0; slot < g_insertedSimulatorItems && slot < 3; ++slot)
        EnableMenuItem(g_mainMenu, 32941u + static_cast<unsigned>(slot), MF_BYCOMMAND | MF_ENABLED);
}

// The command line's program, as named, with ".NC", or in the program's folder.
// 1 found, 0 refused by the user, -1 missing.
int FindCommandLineProgram(WindowId window) {
    if (CanOpen(g_ncPath)) return 1;
    if (CanOpen(g_ncPath + ".NC")) {
        g_ncPath += ".NC";
        return 1;
    }
    // The folder and the name are joined as they stand, so g_programDir must end in its own
    // separator. Only these candidates need the user's consent, and a No ends the search without
    // trying the next one; g_ncPath is then unchanged.
    for (const std::string& candidate : {g_programDir + g_ncPath, g_programDir + g_ncPath + ".NC"}) {
        if (!CanOpen(candidate)) continue;
        const int answer = ShowBox(window, Tr(kProgramSideEn, kProgramSideJa), candidate,
                                   MB_YESNO | MB_ICONQUESTION | MB_TOPMOST);
        if (answer != IDYES) return 0;
        g_ncPath = candidate;
        return 1;
    }
    return -1;
}

// What belonged to the previous program.
void ResetForNewProgram() {
    g_lineNo = 0;
    g_move.lineNo = 0;
    g_shownLineNo = 1;
    if (g_pluginToolActive) {
        g_pluginToolActive = 0;
        // Entry 0 is blanked before the tool file is read; the other way round would wipe whatever
        // the read put there.
        if (!g_toolArbors.empty()) g_toolArbors[0] = ArborRecord{};
        if (!g_toolLengths.empty()) g_toolLengths[0] = ToolLengthRecord{};
        ReadToolFile();
        if (g_toolDialog != NO_WINDOW && IsWindowVisible(g_toolDialog))
            InvalidateRect(g_toolDialog, nullptr, true);
    }
    g_ncComResults[0] = g_ncComResults[1] = g_ncComResults[2] = 0;
    // The tool the last program's comments named stays with that program.
    g_keepPluginTool0 = g_pluginToolFromFile = 0;
    if (g_ncComEnabled != 0 && g_ncComPlugin.toolFile != nullptr) {
        QueryNcComToolsForFile();
        if (ModelExists()) RefreshToolImage(g_mainWindow);
    }
}

// The alarm number is the NC error plus 100, so error 7 is shown as 107. A command-line run or a
// run without display brackets the alarm with an open log; only the latter also sets the exit
// status.
void RaisePreScanAlarm(WindowId window) {
    const int code = 100 + g_ncError;
    if (g_commandLineRun > 0 || g_noDisplay) {
        OpenLog();
        WriteLog(g_ncPath);
        ShowAlarm(window, 1, g_ncPath, code);
        WriteLogText("\n");
        CloseLog();
        if (g_noDisplay) g_exitStatus = -1;
    } else {
        ShowAlarm(window, 0, g_ncPath, code);
    }
}

}  // namespace

// The lowest matching slot wins when two slots list the same extension; -1 means that no slot
// matches.
int ChooseReaderPlugin(const std::string& path) {
    for (int slot = 0; slot < kReaderPluginSlots; ++slot) {
        const ReaderPluginEntries& r = g_readerPluginSet[static_cast<std::size_t>(slot)];
        const int loaded = (r.open != nullptr || r.path != nullptr) ? 1 : 0;
        if (MatchExtensionList(loaded, path, g_readerSuffixes[static_cast<std::size_t>(slot)])) return slot;
    }
    return -1;
}

// Returns 1 only when a new model is in place. Every exit calls SetDragCursor, because the wait
// cursor set here would otherwise stay. A g_commandLineRun of 1 drops to 0 first, so a pre-scan
// alarm then takes the interactive branch unless there is no display.
int DefineOptimalWork(WindowId window) {
    if (g_commandLineRun == 1) g_commandLineRun = 0;
    SetCursor(IDC_WAIT);
    EnableModelMenus(g_mainMenu);

    g_reportPrescan = PRESCAN_DATA;
    PreScanProgram();
    g_reportPrescan = 0;
    // Done before the error checks, so the run starts from g_startPoint again even when the scan
    // failed or was stopped.
    for (int i = 0; i < 3; ++i)
        g_runSession.core.controlPoint[i] = g_runSession.runStartPoint[i] = g_startPoint[i];
    SetInitialWorkOffset();
    if (g_ncError > 0) {
        // No new grid: the model and every grid value stay as they were.
        RaisePreScanAlarm(window);
        SetDragCursor();
        return 0;
    }
    if (g_preScanStopped) {
        // A signal ended the scan: its ranges cover part of the program only.
        SetDragCursor();
        return 0;
    }

    const PreScanResult& r = g_preScan;
    double boxMin[3], boxMax[3];
    for (int i = 0; i < 3; ++i) {
        boxMin[i] = r.cutRangeMin[i];
        boxMax[i] = r.cutRangeMax[i];
    }
    // The negated comparisons also catch a range that is not a number, which a plain "greater
    // than" would let through.
    if (!(r.rangeMin[0] <= r.rangeMax[0]) || !(r.rangeMin[1] <= r.rangeMax[1]) ||
        !(r.rangeMin[2] <= r.rangeMax[2])) {
        // A program without any move has no extents: there is nothing to fit a work to.
        SetDragCursor();
        return 0;
    }
    if (r.cutRangeMin[0] > r.cutRangeMax[0] || r.cutRangeMin[1] > r.cutRangeMax[1]) {
        // No feed move: a plate just below the lowest point of the program.
        for (int i = 0; i < 2; ++i) {
            boxMin[i] = r.rangeMin[i];
            boxMax[i] = r.rangeMax[i];
        }
        // With a lowest point of Z -2 the plate spans -17 to -7; the steps below then lower its
        // bottom to -27 and raise its top by the Z margin.
        boxMax[2] = r.rangeMin[2] - 5.0;
        boxMin[2] = boxMax[2] - 10.0;
    }
    for (int i = 0; i < 2; ++i) {
        boxMin[i] -= g_workMargin[i];
        boxMax[i] += g_workMargin[i];
    }
    // Z is not widened evenly: the bottom always gets 10 and only the top gets the margin. Cuts
    // from Z -20 to 0 with a margin of 2 give a block from -30 to 2.
    boxMin[2] -= 10.0;
    boxMax[2] += g_workMargin[2];

    // Must come before the grid is redefined, and each way out has to end it: restored on failure,
    // dropped on success.
    TakeWorkBackup();
    g_basicDiffMode = 0;
    if (DefineWorkFromBox(boxMin, boxMax, g_workGrid.requestedPitch) == 0) {
        RestoreWorkBackup();
        if (!g_noDisplay) InvalidateRect(window, nullptr, true);
        SetDragCursor();
        return 0;
    }
    DropWorkBackup();
    // From here on the pitch is the one the grid holds, not the requested one, and the current
    // tool is selected again to match it.
    SetWorkPitch(g_workGrid.pitch);
    if (IsToolNumber(g_currentToolNo)) SelectCurrentTool(g_currentToolNo, 0, g_workGrid.pitch);
    g_pathPointCount = 0;
    ShowNewModel(window, true);
    SetDragCursor();
    return 1;
}

// Returns 1 only when the command line's program is missing or refused. A cancelled dialog also
// gives 0, so 0 does not prove that a program was chosen.
int SelectNcProgramCommand(WindowId window, unsigned id) {
    // 1-2. Where the path comes from.
    std::string pattern = g_settings.ncFile.empty() ? std::string("*.NC") : g_settings.ncFile;
    const bool fromCommandLine = g_ncFileGiven != 0;
    const bool dropped = g_fileDropped != 0;
    bool chosen = false;
    if (!fromCommandLine && !dropped) {
        // The dialog works on copies; the current path and folder change only once a usable path
        // is accepted.
        std::string folder = g_ncFolderSetting;
        if (services::ShowOpenNcDialog(window, folder, pattern) == 1 && !pattern.empty() &&
            pattern.size() <= kNcPathMax) {
            g_ncPath = pattern;
            g_ncFolderSetting = folder;
            g_readerPlugin = ChooseReaderPlugin(g_ncPath);
            chosen = true;
        }
    } else {
        g_readerPlugin = ChooseReaderPlugin(g_ncPath);
        if (dropped) {
            SetForegroundWindow(window);
        } else {
            std::string located;
            if (LocateDefinitionFile(g_ncFolderSetting, g_ncPath, located) != 0) g_ncPath = located;
            // The program must exist.
            const int found = FindCommandLineProgram(window);
            if (found <= 0) {
                // Only a missing file sets g_ncError; a refusal is the user's own choice and
                // raises nothing.
                if (found < 0) {
                    g_ncError = NC_ERR_PROGRAM_MISSING;
                    if (g_commandLineRun < 5 && g_verifyRequest < 5) {
                        ShowNcMissing(window, 0, g_ncPath);
                    } else {
                        // The batch ends the program on this error after the selection.
                        LogMissingInput(g_ncPath, kNcMissingEn, kNcMissingJa);
                    }
                }
                g_commandLineRun = 0;
                g_fileDropped = 0;
                return 1;
            }
        }
        chosen = true;
    }

    // 5-6. A new program (also after a cancelled dialog).
    ResetForNewProgram();
    if (!chosen) return 0;

    // 7-10.
    EnableProgramCommands();
    // 1 for the first program and 2 for any later one; the test for 2 further down uses this to
    // clear cell line numbers only when an earlier program can have left them.
    g_ncSelected = g_ncSelected == 0 ? 1 : 2;
    g_fileDropped = 0;
    if (!g_noDisplay) {
        g_ncCellState = 1;
        UpdateMainTitle(window);
        DrawNcDataCell(window);
    }
    if (g_inFileSubMode != 0) {
        g_inFileSubs.fileTime = 0;
        LoadProgramIntoMemory();
    }

    // 11-14. The optimal work.
    if (!g_workFileGiven && !g_dropLoading) {
        const bool hasModel = g_workGrid.modelKind > 0;
        if (g_commandLineRun == 0 && g_verifyRequest == 0) {
            if (id == IDM_NC_SELECT && !hasModel) {
                const int answer = ShowBox(window, Tr(kOptimalWorkEn, kOptimalWorkJa), g_ncPath,
                                           MB_YESNO | MB_ICONQUESTION | MB_TOPMOST);
                if (answer == IDYES)
                    DefineOptimalWork(window);
                else
                    ShowBox(window, Tr(kLoadWorkEn, kLoadWorkJa), g_ncPath, MB_OK | MB_TOPMOST);
            } else if (id == IDM_NC_SELECT) {
                // The line numbers of the cells belong to the previous program.
                if (g_ncSelected == 2) ClearCellLineNumbers();
            } else if (hasModel) {
                const int answer = ShowBox(window, Tr(kUpdateWorkEn, kUpdateWorkJa), g_ncPath,
                                           MB_YESNO | MB_ICONQUESTION | MB_TOPMOST);
                g_workFilePath.clear();
                if (answer == IDYES) DefineOptimalWork(window);
            } else {
                DefineOptimalWork(window);
            }
        } else if (g_commandLineRun > 0) {
            DefineOptimalWork(window);
        }
    }

    if (!g_noDisplay && g_editorSelectOpen) SendMessage(window, WM_COMMAND, 32813, 0);
    return 0;
}

void ChooseNcProgram(WindowId window, LParam) {
    SelectNcProgramCommand(window, IDM_NC_SELECT);
}

void ChooseNcAndDefineOptimalWork(WindowId window, LParam) {
    SelectNcProgramCommand(window, IDM_NC_SELECT_DEFINE);
}

// The path waiting to be reported as missing; empty means there is nothing to report.
std::string g_missingNcProgram;

void ReportMissingNcProgram(platform::WindowId window) {
    if (g_missingNcProgram.empty()) return;
    // Taken out before the message is shown, so a call arriving meanwhile finds nothing and
    // reports no second time. The explicit clear is needed because a moved-from string has no
    // guaranteed content.
    const std::string path = std::move(g_missingNcProgram);
    g_missingNcProgram.clear();
    ShowNcMissing(window, 0, path);
}

// Resets just the globals defined here; g_ncPath and g_ncSelected keep their values.
void ResetNcSelection() {
    g_missingNcProgram.clear();
    g_dropLoading = 0;
    for (std::string& s : g_readerSuffixes) s.clear();
}

}  // namespace kx
