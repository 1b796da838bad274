#include "run/run_setup.h"

#include <cmath>

#include "run/run_context.h"
#include "run/run_observer.h"
#include "run/block_loop.h"
#include "run/move_stepping.h"
#include "run/run_end.h"
#include "run/run_state.h"
#include "run/sync_run.h"
#include "cutting/cut_position.h"
#include "cutting/cut_workers.h"
#include "definitions/controller_file.h"
#include "definitions/current_tool.h"
#include "definitions/define_settings.h"
#include "definitions/settings.h"
#include "definitions/tool_tables.h"
#include "model/command_line_request.h"
#include "model/nc_services.h"
#include "model/run_values.h"
#include "model/settings_values.h"
#include "model/stl_import.h"
#include "model/undo.h"
#include "model/view_settings.h"
#include "model/work_grid.h"
#include "nc/line_source.h"
#include "nc/modal_state.h"
#include "nc/plugin_tools.h"
#include "platform/messages.h"

namespace kx {

using namespace platform;

namespace {

void StartProgressTitled(WindowId window, const char* japanese, const char* english) {
    if (g_progressBarOn) run::StartRunProgress(window, g_ncPath.c_str(), japanese, english);
}

}  // namespace

int OpenRunNcSource() {
    if (ActiveReaderPlugin() != nullptr) {
        OpenReadPluginProgram();
        return 1;
    }
    GetFolderPart(g_ncPath, g_runSession.ncFolder);
    return OpenNcProgram();
}

void ResumePausedRun(WindowId window, int mode) {
    if (g_editorWindowOpen) run::EditorJumpToLine(g_shownLineNo);
    if (g_runTimer != 0) KillTimer(window, TIMER_RUN);
    g_runTimer = 0;
    // The command chosen sets the mode of the resumed part.
    g_runSession.core.runMode = mode;
    ResumeEntry(window);
}

void BeginFreshRun(WindowId window) {
    RunSession& s = g_runSession;
    s.shiftAtStart = IsKeyDown(VK_SHIFT) ? 1 : 0;
    run::EndMouseDrag(window, g_animationTimer);
    if (g_commandLineRun > 4) {
        run::OpenLog();
        run::WriteLog(g_ncPath);
        s.automaticRun = 1;
    } else {
        s.automaticRun = 0;
    }
    g_commandLineRun = 0;
    s.core.optimiseRun = 0;
    s.optimiseRequested = 0;
    // What the end of a run reads of this one starts afresh.
    s.runAborted = 0;
    s.ncMissing = 0;
    s.undefinedTool = s.undefinedToolLine = 0;
    g_programReach = ProgramReach{};
    g_runFailedUnmachined = 0;
    g_contact.toolNo = -1;
}

void ResumeEntry(WindowId window) {
    if (!g_noDisplay && g_syncMode == SYNC_MODE_NO) {
        SetForegroundWindow(window);
        SetFocus(window);
    }
    if (!g_noDisplay) run::BeginWindowDraw(window);
    if (g_ncEndState >= NC_END || g_runSession.ncMissing) {
        FinishRun(window);
        return;
    }
    for (double& v : g_runSession.stepIncrements) v = 0.0;
    RunBlockLoop(window);
}

void HandleRunCommand(WindowId window, unsigned id, LParam) {
    RunSession& s = g_runSession;
    const int mode = RunModeOfCommand(id);
    if (mode == RUN_IDLE || !(g_modelKind > 0)) return;
    // A run command that the throttled pump hands over while a run is going would start a run
    // inside the run: it is ignored (a paused run has returned and is resumed by it).
    if (s.core.runMode != RUN_IDLE && !s.core.runPaused) return;
    // A fresh run in a sync mode needs its shared area.
    if (!s.core.runPaused && RefuseSyncRun(window, id == IDM_RUN_OPTIMISE)) return;
    SetCursor(IDC_WAIT);
    ResetScribingKernel();
    if (s.core.runPaused) {
        // An optimise run stays one.
        ResumePausedRun(window, mode);
        return;
    }
    // 4.-5.
    BeginFreshRun(window);
    s.overloadFlag = 0;
    UpdateToolFootprint();
    s.core.stepState = STEP_CUTTING;
    // 6.-7.
    switch (id) {
        case IDM_RUN_REAL:
        case IDM_RUN_SKIP:
        case IDM_RUN_RESULT:
            StartProgressTitled(window, "加工中", "Cutting");
            SaveWorkUndo();
            s.core.runMode = mode;
            break;
        case IDM_RUN_TIP_PATH:
            StartProgressTitled(window, "工具先端パス表示", "Drawing Path");
            s.core.runMode = RUN_TIP_PATH;
            break;
        case IDM_RUN_COMMAND_PATH:
            StartProgressTitled(window, "指令点パス表示", "Drawing Path");
            s.core.runMode = RUN_COMMAND_PATH;
            break;
        case IDM_RUN_OPTIMISE:
            if (!g_noDisplay && run::OptimiseDialog(window) != 1) {
                SetCursor(IDC_ARROW);
                return;
            }
            StartProgressTitled(window, "最適化中", "Optimizing");
            s.optimiseRequested = 1;
            SaveWorkUndo();
            s.core.runMode = RUN_RESULT;
            s.core.optimiseRun = 1;
            UpdateToolFootprint();
            break;
        default:
            return;
    }
    // 8.-9.
    if (AnyRequirementCheckIsOutput() && s.core.runMode <= RUN_RESULT) run::OpenNeededLengthFile();
    if (g_inFileSubMode) LoadProgramIntoMemory();
    ResetInterpreter();
    g_ncCellState = 1;
    if (g_cutBandCount > 0) StartCutWorkers();
    if (g_shareMode) s.redrawCounter = 0;
    if (g_syncMode == SYNC_MODE_SYNC) run::ClearSyncBlock();
    if (s.core.optimiseRun) run::OpenRunOutputs();
    // The limit-point log of the current tool and the NC source.
    if (g_limitFile != nullptr) std::fclose(g_limitFile);
    g_limitFile = nullptr;
    g_limitFileLines = 0;
    OpenLimitPointFile(g_currentToolNo);
    if (OpenRunNcSource() == 0) {
        // Nothing is read from a program that does not exist: the run ends at once and says so.
        s.ncMissing = 1;
        s.runAborted = 1;
    }
    ResumeEntry(window);
}

}  // namespace kx
