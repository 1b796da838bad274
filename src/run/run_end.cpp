#include "run/run_end.h"
#include "display/lattice.h"
#include "display/view_transform.h"

#include <cstdio>

#include "run/run_context.h"
#include "run/run_observer.h"
#include "run/block_loop.h"
#include "run/run_observer.h"
#include "run/run_state.h"
#include "cutting/cut_results.h"
#include "cutting/cut_workers.h"
#include "cutting/segment_sweep.h"
#include "definitions/controller_file.h"
#include "definitions/current_tool.h"
#include "definitions/define_settings.h"
#include "definitions/settings.h"
#include "definitions/tool_settings.h"
#include "definitions/tool_tables.h"
#include "display/lattice.h"
#include "display/shaded_render.h"
#include "model/command_line_request.h"
#include "model/nc_services.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "model/stl_import.h"
#include "model/view_settings.h"
#include "nc/line_source.h"
#include "nc/modal_state.h"
#include "nc/nc_errors.h"
#include "nc/nc_move.h"
#include "nc/nc_warnings.h"
#include "nc/nurbs_moves.h"
#include "platform/stop_request.h"

namespace kx {

using namespace platform;

namespace {

void PaintToolDialog() {
    if (g_toolDialog != NO_WINDOW && IsWindowVisible(g_toolDialog) && !g_noDisplay)
        InvalidateRect(g_toolDialog, nullptr, false);
}

void PlayToEnd(const char* name) {
    run::PlayToEnd(name);
}

// The run's alarm; an unattended run's log line also takes what else the user must know when no
// alarm fills it: that nothing followed the start code, or the first tool the tool file lacked.
void ShowRunAlarm(WindowId window, bool nothingAfterStart) {
    RunSession& s = g_runSession;
    if (s.ncMissing) {
        run::ShowNcMissing(window, s.automaticRun, g_ncPath);
        return;
    }
    run::ShowAlarm(window, s.automaticRun, g_ncPath, s.alarmCode);
    if (s.alarmCode == 0 && nothingAfterStart && s.automaticRun) {
        const std::string c(1, g_eorChar);
        run::ShowAlarmText(window, 1, g_ncPath, "No block follows the Start Code(" + c + ") !",
                           "開始コード(" + c + ")の後にブロックがありません!");
    }
    if (s.alarmCode == 0 && s.undefinedTool != 0 && s.automaticRun && run::LogLineOpen())
        run::WriteLogText(std::string("(").append(std::to_string(s.undefinedToolLine)).append(") - ") +
                          UndefinedToolMessage(s.undefinedTool));
    // Words the interpreter read but does not simulate (macro calls, variables, expressions):
    // the cut may differ from the machine's, so the user is told once per run.
    if (g_ncWarning != 0) {
        const std::string warning = FormatNcWarningMessage(g_englishUi != 0);
        if (!s.automaticRun) {
            run::ShowBox(window, g_ncPath, warning, MB_OK | MB_TOPMOST);
        } else if (s.alarmCode == 0 && s.undefinedTool == 0 && run::LogLineOpen()) {
            run::WriteLogText(std::string("(").append(std::to_string(g_ncWarningLine)).append(") - ") + warning);
        }
    }
}

}  // namespace

int g_runFailedUnmachined = 0;
int g_automaticRunFailed = 0;

std::string UndefinedToolMessage(int tool) {
    char text[160];
    std::snprintf(text, sizeof text,
                  Tr("Tool %d is not defined in the tool file.", "工具%dは工具ファイルに定義されていません"),
                  tool);
    return text;
}

int AnyRequirementCheckIsOutput() {
    return (g_arborCheckMode == ARBOR_CHECK_OUTPUT || g_heightCheckMode == TOOL_CHECK_OUTPUT ||
            g_chipCheckMode == TOOL_CHECK_OUTPUT)
               ? 1
               : 0;
}

void CloseRunNcSource() {
    if (const ReaderPluginEntries* reader = ActiveReaderPlugin()) {
        if (reader->close != nullptr) reader->close();
    }
    CloseNcProgram();
}

void CloseAlarmLog(WindowId) {
    g_radiusOffsetAlarm = 0;
    if (g_alarmFile == nullptr) return;
    std::fclose(g_alarmFile);
    g_alarmFile = nullptr;
    if (!g_noDisplay && g_radiusCheckList == 2) run::ShellOpen("alarm.txt");
}

void CloseInterferenceLog(WindowId) {
    // The log itself belongs to the interference evaluation; its state fields are cleared here.
    ResetInterferenceLogState();
}

namespace {

// The run's resources go back and the NC-data cell shows the last block.
void ReleaseRunResources(WindowId window, bool display) {
    RunSession& s = g_runSession;
    // Partners end at their next sync point.
    if (g_syncMode == SYNC_MODE_SYNC) run::EndSync();
    s.core.runPaused = 0;
    g_blockG = 0;
    g_refReturn.phase = REF_PHASE_NONE;
    CloseRunNcSource();
    // A fast run cuts on this thread alone: it started no workers.
    if (g_cutBandCount > 0 && !s.core.fastRun) StopCutWorkers();
    if (s.core.fastRun) StopSweepWorkers();
    FreeNurbsBuffers();
    g_ncCellState = 2;
    g_shownLineNo = g_lineNo;
    s.ncCellText = g_ncLine;
    if (!s.ncCellText.empty() && s.ncCellText.back() == '\n') s.ncCellText.pop_back();
    if (display) {
        run::EndWindowDraw(window);
        run::BeginWindowDraw(window);
        run::DrawStopModeButtons(window);
        run::DrawNcDataCell(window);
    }
}

// The control point after the run: an optimise run that ended normally and every run that ended
// early go back to the program's start, where the next run begins. The panel and the tool image
// show where the tool stands at the end.
void PlaceControlPointAtEnd(WindowId window, bool display, bool normalEnd) {
    RunSession& s = g_runSession;
    if (normalEnd && s.core.runMode >= RUN_REAL && s.core.runMode <= RUN_RESULT) {
        if (g_contact.toolNo >= 0) {
            if (s.core.optimiseRun) {
                for (int a = 0; a < 3; ++a) {
                    s.core.controlPoint[a] = g_startPoint[a];
                    g_workOffset[a] = g_workOffsetAtStart[a];
                }
            }
            g_contact.toolNo = -1;
            PaintToolDialog();
            s.toolDialogPaint = 1;
        }
    }
    // Where the run stopped, as the tool stands there on the screen.
    double stopPoint[3], stopOffset[3];
    for (int a = 0; a < 3; ++a) {
        stopPoint[a] = s.core.controlPoint[a];
        stopOffset[a] = g_workOffset[a];
    }
    if (!normalEnd) {
        if (s.runAborted)
            for (int a = 0; a < 3; ++a) s.runStartPoint[a] = s.core.controlPoint[a];
        for (int a = 0; a < 3; ++a) {
            s.core.controlPoint[a] = g_startPoint[a];
            g_workOffset[a] = g_workOffsetAtStart[a];
        }
    }
    if (!display) return;
    // Control-point cells, the tool, the axis triad.
    if (normalEnd) {
        run::DrawControlPointCells(window, 1);
        if (g_toolDisplayOn) run::MoveToolImage(s.core.controlPoint);
    } else {
        // An early stop: the panel says where the tool stands, the point where the run
        // stopped, and the tool image stays there alone. The control point is back at the
        // program's start for the next run; the panel and the tool follow it when it is
        // next moved or the view is drawn again.
        double startPoint[3], startOffset[3];
        for (int a = 0; a < 3; ++a) {
            startPoint[a] = s.core.controlPoint[a];
            startOffset[a] = g_workOffset[a];
            s.core.controlPoint[a] = stopPoint[a];
            g_workOffset[a] = stopOffset[a];
        }
        run::DrawControlPointCells(window, 1);
        if (g_toolDisplayOn) run::MoveToolImage(stopPoint);
        for (int a = 0; a < 3; ++a) {
            s.core.controlPoint[a] = startPoint[a];
            g_workOffset[a] = startOffset[a];
        }
    }
    run::DrawAxisTriad();
    run::EndWindowDraw(window);
}

// The one alarm that sums up the run, with the sound of its kind. Answers whether the program
// came to its end right after its start code.
bool ChooseAlarmOfRun() {
    RunSession& s = g_runSession;
    s.alarmCode = 0;
    // A run stopped by a signal before it reached the start code did not look for it.
    if (g_startCodeState == 0 && !StopRequested()) g_ncError = NC_ERR_NO_START_CODE;
    // The program came to its end right after its start code: all of it lay before that code, so
    // nothing of it ran, and there is no NC error to say so.
    const bool nothingAfterStart = g_programReach.startLine > 0 && g_programReach.blockAfterStart == 0 &&
                                   g_ncEndState >= NC_END && g_ncError <= 0 && !s.runAborted &&
                                   s.core.stepState != STEP_INTERFERENCE;
    if (s.core.stepState != STEP_INTERFERENCE && g_ncError <= 0) {
        if (!s.runAborted && (s.core.runMode == RUN_REAL || s.core.runMode == RUN_SKIP) && g_soundsOn) {
            run::StopSounds();
            PlayToEnd("toolchg.wav");
        }
        return nothingAfterStart;
    }
    s.core.stepState = STEP_RAPID;
    PaintToolDialog();
    s.toolDialogPaint = 1;
    if (g_soundsOn) PlayToEnd("SystemHand");
    AlarmInputs in;
    in.stepState = STEP_INTERFERENCE;
    in.ncError = g_ncError;
    in.hitTaper = s.core.hits.taper;
    in.hitBeyondHolder = s.core.hits.beyondHolder;
    in.hitArbor = s.core.hits.arbor;
    in.hitLength = s.core.hits.length;
    in.hitChip = s.core.hits.chip;
    in.spindleCheck = g_spindleCheckMode;
    in.spindle = g_move.spindle;
    in.cutHappened = g_cutHappened;
    in.lastMotion = g_move.motion;
    // A fast run tests no load limits: its alarm has no overload row.
    in.overload = s.core.fastRun ? 0 : s.overloadFlag;
    s.alarmCode = ChooseRunAlarm(in);
    const bool rapidKind =
        s.alarmCode == ALARM_G00 || s.alarmCode == ALARM_OVERLOAD || s.alarmCode == ALARM_RAPID_FEED;
    if (g_soundsOn && rapidKind) run::PlayOnce("pokin.wav");
    return nothingAfterStart;
}

// The alarm of the machining and path modes before the progress closes; the result mode shows
// its alarm over the final picture.
void ShowAlarmAndFinalPicture(WindowId window, bool display, bool nothingAfterStart) {
    RunSession& s = g_runSession;
    if (s.core.runMode == RUN_REAL || s.core.runMode == RUN_SKIP || s.ncMissing) {
        ShowRunAlarm(window, nothingAfterStart);
    } else if ((s.core.runMode == RUN_TIP_PATH || s.core.runMode == RUN_COMMAND_PATH) && g_ncError > 0) {
        ShowRunAlarm(window, nothingAfterStart);
    }
    if (g_progressBarOn) {
        g_subStack.level = 0;
        run::EndRunProgress();
    }
    s.core.stepState = STEP_RAPID;
    if (s.core.runMode == RUN_RESULT) {
        if (display) {
            display::ProjectLattice();
            display::g_viewChanged = 1;
            s.core.runMode = RUN_IDLE;
            InvalidateRect(window, nullptr, false);
            UpdateWindow(window);
            if (g_toolDisplayOn && g_contact.toolNo >= 0) run::DrawToolOutlineAt(g_contact.controlPoint);
        }
        if (!s.ncMissing) ShowRunAlarm(window, nothingAfterStart);
    }
}

// The run's output files close; those the user asked to see are opened.
void CloseRunFiles(WindowId window) {
    RunSession& s = g_runSession;
    // Requirement lists and the optimised outputs (a fast run writes none).
    if (!s.core.fastRun) run::WriteToolRequirementLine(s.runAborted, s.alarmCode);
    if (!s.core.fastRun && AnyRequirementCheckIsOutput() && s.core.runMode < RUN_TIP_PATH)
        run::CloseNeededLengthFile(!s.automaticRun && !g_batchNoOpen);
    if (s.core.optimiseRun) run::CloseRunOutputs(window);
    // The limit-point log.
    if (g_limitFile != nullptr) {
        std::fclose(g_limitFile);
        g_limitFile = nullptr;
        if (g_limitFileLines > 0 && !g_batchNoOpenLogs && !s.automaticRun) {
            if (g_limitFileMode == 1) {
                run::ShellOpen("limitp.txt");
            } else if (g_currentToolNo >= 0 &&
                       static_cast<std::size_t>(g_currentToolNo) < g_toolLimits.size() &&
                       g_toolLimits[static_cast<std::size_t>(g_currentToolNo)].kind == LIMIT_RATE_LOG) {
                run::ShellOpen("limitsp.txt");
            }
        }
    }
    CloseAlarmLog(window);
    CloseInterferenceLog(window);
    if (g_syncMode == SYNC_MODE_MAPFILE && !s.core.optimiseRun) run::EndMapFile();
}

// Idle again: the drag cursor, the job's exit status, the run state.
void ReturnToIdle(WindowId window, bool nothingAfterStart) {
    RunSession& s = g_runSession;
    run::SetDragCursor();
    // An unattended run fails when it could not run its program through: whoever started it
    // must be able to tell that from the exit status alone.
    const bool failed =
        s.ncMissing || g_ncError > 0 || nothingAfterStart || (s.runAborted && g_exitFailureOnAbort);
    if (s.automaticRun && failed) g_exitStatus = -1;
    g_runFailedUnmachined = (s.automaticRun && failed && g_programReach.realMove == 0) ? 1 : 0;
    g_automaticRunFailed = (s.automaticRun && failed) ? 1 : 0;
    run::NoteRunEnd(s.runAborted);
    s.core.runMode = RUN_IDLE;
    s.runAborted = 0;
    s.ncMissing = 0;
    if (s.core.fastRun) {
        // The normal footprint again, with the tool-clearance margin.
        s.core.fastRun = 0;
        UpdateToolFootprint();
    }
    run::RunDeferredDefinitionCheck(window);
}

}  // namespace

void FinishRun(WindowId window) {
    const bool display = !g_noDisplay;
    ReleaseRunResources(window, display);
    const bool normalEnd =
        g_runSession.core.stepState != STEP_INTERFERENCE && !g_runSession.runAborted && g_ncError <= 0;
    PlaceControlPointAtEnd(window, display, normalEnd);
    const bool nothingAfterStart = ChooseAlarmOfRun();
    ShowAlarmAndFinalPicture(window, display, nothingAfterStart);
    CloseRunFiles(window);
    ReturnToIdle(window, nothingAfterStart);
}

}  // namespace kx
