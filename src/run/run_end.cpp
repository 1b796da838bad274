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
    if (g_runSession.ncMissing) {
        run::ShowNcMissing(window, g_runSession.automaticRun, g_ncPath);
        return;
    }
    run::ShowAlarm(window, g_runSession.automaticRun, g_ncPath, g_runSession.alarmCode);
    if (g_runSession.alarmCode == 0 && nothingAfterStart && g_runSession.automaticRun) {
        const std::string c(1, g_eorChar);
        run::ShowAlarmText(window, 1, g_ncPath, "No block follows the Start Code(" + c + ") !",
                           "開始コード(" + c + ")の後にブロックがありません!");
    }
    if (g_runSession.alarmCode == 0 && g_runSession.undefinedTool != 0 && g_runSession.automaticRun &&
        run::LogLineOpen())
        run::WriteLogText(
            std::string("(").append(std::to_string(g_runSession.undefinedToolLine)).append(") - ") +
            UndefinedToolMessage(g_runSession.undefinedTool));
    // Words the interpreter read but does not simulate (macro calls, variables, expressions):
    // the cut may differ from the machine's, so the user is told once per run.
    if (g_ncWarning != 0) {
        const std::string warning = FormatNcWarningMessage(g_englishUi != 0);
        if (!g_runSession.automaticRun) {
            run::ShowBox(window, g_ncPath, warning, MB_OK | MB_TOPMOST);
        } else if (g_runSession.alarmCode == 0 && g_runSession.undefinedTool == 0 && run::LogLineOpen()) {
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

void FinishRun(WindowId window) {
    const bool display = !g_noDisplay;
    // Partners end at their next sync point.
    if (g_syncMode == SYNC_MODE_SYNC) run::EndSync();
    // The run's resources.
    g_runSession.core.runPaused = 0;
    g_blockG = 0;
    g_refReturn.phase = REF_PHASE_NONE;
    CloseRunNcSource();
    // A fast run cuts on this thread alone: it started no workers.
    if (g_cutBandCount > 0 && !g_runSession.core.fastRun) StopCutWorkers();
    if (g_runSession.core.fastRun) StopSweepWorkers();
    FreeNurbsBuffers();
    // The NC-data cell shows the last block.
    g_ncCellState = 2;
    g_shownLineNo = g_lineNo;
    g_runSession.ncCellText = g_ncLine;
    if (!g_runSession.ncCellText.empty() && g_runSession.ncCellText.back() == '\n')
        g_runSession.ncCellText.pop_back();
    if (display) {
        run::EndWindowDraw(window);
        run::BeginWindowDraw(window);
        run::DrawStopModeButtons(window);
        run::DrawNcDataCell(window);
    }
    // The control point.
    const bool normalEnd =
        g_runSession.core.stepState != STEP_INTERFERENCE && !g_runSession.runAborted && g_ncError <= 0;
    if (normalEnd && g_runSession.core.runMode >= RUN_REAL && g_runSession.core.runMode <= RUN_RESULT) {
        if (g_contact.toolNo >= 0) {
            if (g_runSession.core.optimiseRun) {
                for (int a = 0; a < 3; ++a) {
                    g_runSession.core.controlPoint[a] = g_startPoint[a];
                    g_workOffset[a] = g_workOffsetAtStart[a];
                }
            }
            g_contact.toolNo = -1;
            PaintToolDialog();
            g_runSession.toolDialogPaint = 1;
        }
    }
    // Where the run stopped, as the tool stands there on the screen.
    double stopPoint[3], stopOffset[3];
    for (int a = 0; a < 3; ++a) {
        stopPoint[a] = g_runSession.core.controlPoint[a];
        stopOffset[a] = g_workOffset[a];
    }
    if (!normalEnd) {
        if (g_runSession.runAborted)
            for (int a = 0; a < 3; ++a) g_runSession.runStartPoint[a] = g_runSession.core.controlPoint[a];
        for (int a = 0; a < 3; ++a) {
            g_runSession.core.controlPoint[a] = g_startPoint[a];
            g_workOffset[a] = g_workOffsetAtStart[a];
        }
    }
    // Control-point cells, the tool, the axis triad.
    if (display) {
        if (normalEnd) {
            run::DrawControlPointCells(window, 1);
            if (g_toolDisplayOn) run::MoveToolImage(g_runSession.core.controlPoint);
        } else {
            // An early stop: the panel says where the tool stands, the point where the run
            // stopped, and the tool image stays there alone. The control point is back at the
            // program's start for the next run; the panel and the tool follow it when it is
            // next moved or the view is drawn again.
            double startPoint[3], startOffset[3];
            for (int a = 0; a < 3; ++a) {
                startPoint[a] = g_runSession.core.controlPoint[a];
                startOffset[a] = g_workOffset[a];
                g_runSession.core.controlPoint[a] = stopPoint[a];
                g_workOffset[a] = stopOffset[a];
            }
            run::DrawControlPointCells(window, 1);
            if (g_toolDisplayOn) run::MoveToolImage(stopPoint);
            for (int a = 0; a < 3; ++a) {
                g_runSession.core.controlPoint[a] = startPoint[a];
                g_workOffset[a] = startOffset[a];
            }
        }
        run::DrawAxisTriad();
        run::EndWindowDraw(window);
    }
    // The one alarm that sums up the run.
    g_runSession.alarmCode = 0;
    // A run stopped by a signal before it reached the start code did not look for it.
    if (g_startCodeState == 0 && !StopRequested()) g_ncError = NC_ERR_NO_START_CODE;
    // The program came to its end right after its start code: all of it lay before that code, so
    // nothing of it ran, and there is no NC error to say so.
    const bool nothingAfterStart = g_programReach.startLine > 0 && g_programReach.blockAfterStart == 0 &&
                                   g_ncEndState >= NC_END && g_ncError <= 0 && !g_runSession.runAborted &&
                                   g_runSession.core.stepState != STEP_INTERFERENCE;
    if (g_runSession.core.stepState != STEP_INTERFERENCE && g_ncError <= 0) {
        if (!g_runSession.runAborted &&
            (g_runSession.core.runMode == RUN_REAL || g_runSession.core.runMode == RUN_SKIP) && g_soundsOn) {
            run::StopSounds();
            PlayToEnd("toolchg.wav");
        }
    } else {
        g_runSession.core.stepState = STEP_RAPID;
        PaintToolDialog();
        g_runSession.toolDialogPaint = 1;
        if (g_soundsOn) PlayToEnd("SystemHand");
        AlarmInputs in;
        in.stepState = STEP_INTERFERENCE;
        in.ncError = g_ncError;
        in.hitTaper = g_runSession.core.hits.taper;
        in.hitBeyondHolder = g_runSession.core.hits.beyondHolder;
        in.hitArbor = g_runSession.core.hits.arbor;
        in.hitLength = g_runSession.core.hits.length;
        in.hitChip = g_runSession.core.hits.chip;
        in.spindleCheck = g_spindleCheckMode;
        in.spindle = g_move.spindle;
        in.cutHappened = g_cutHappened;
        in.lastMotion = g_move.motion;
        // A fast run tests no load limits: its alarm has no overload row.
        in.overload = g_runSession.core.fastRun ? 0 : g_runSession.overloadFlag;
        g_runSession.alarmCode = ChooseRunAlarm(in);
        const bool rapidKind = g_runSession.alarmCode == ALARM_G00 ||
                               g_runSession.alarmCode == ALARM_OVERLOAD ||
                               g_runSession.alarmCode == ALARM_RAPID_FEED;
        if (g_soundsOn && rapidKind) run::PlayOnce("pokin.wav");
    }
    // The alarm of the machining modes, before the progress closes.
    if (g_runSession.core.runMode == RUN_REAL || g_runSession.core.runMode == RUN_SKIP ||
        g_runSession.ncMissing) {
        ShowRunAlarm(window, nothingAfterStart);
    } else if ((g_runSession.core.runMode == RUN_TIP_PATH || g_runSession.core.runMode == RUN_COMMAND_PATH) &&
               g_ncError > 0) {
        ShowRunAlarm(window, nothingAfterStart);
    }
    // Progress.
    if (g_progressBarOn) {
        g_subStack.level = 0;
        run::EndRunProgress();
    }
    // The result mode shows its alarm over the final picture.
    g_runSession.core.stepState = STEP_RAPID;
    if (g_runSession.core.runMode == RUN_RESULT) {
        if (display) {
            display::ProjectLattice();
            display::g_viewChanged = 1;
            g_runSession.core.runMode = RUN_IDLE;
            InvalidateRect(window, nullptr, false);
            UpdateWindow(window);
            if (g_toolDisplayOn && g_contact.toolNo >= 0) run::DrawToolOutlineAt(g_contact.controlPoint);
        }
        if (!g_runSession.ncMissing) ShowRunAlarm(window, nothingAfterStart);
    }
    // Requirement lists and the optimised outputs (a fast run writes none).
    if (!g_runSession.core.fastRun)
        run::WriteToolRequirementLine(g_runSession.runAborted, g_runSession.alarmCode);
    if (!g_runSession.core.fastRun && AnyRequirementCheckIsOutput() &&
        g_runSession.core.runMode < RUN_TIP_PATH)
        run::CloseNeededLengthFile(!g_runSession.automaticRun && !g_batchNoOpen);
    if (g_runSession.core.optimiseRun) run::CloseRunOutputs(window);
    // The limit-point log.
    if (g_limitFile != nullptr) {
        std::fclose(g_limitFile);
        g_limitFile = nullptr;
        if (g_limitFileLines > 0 && !g_batchNoOpenLogs && !g_runSession.automaticRun) {
            if (g_limitFileMode == 1) {
                run::ShellOpen("limitp.txt");
            } else if (g_currentToolNo >= 0 &&
                       static_cast<std::size_t>(g_currentToolNo) < g_toolLimits.size() &&
                       g_toolLimits[static_cast<std::size_t>(g_currentToolNo)].kind == LIMIT_RATE_LOG) {
                run::ShellOpen("limitsp.txt");
            }
        }
    }
    // 17.-18.
    CloseAlarmLog(window);
    CloseInterferenceLog(window);
    if (g_syncMode == SYNC_MODE_MAPFILE && !g_runSession.core.optimiseRun) run::EndMapFile();
    // Idle again: the drag cursor, the job's exit status, the run state.
    run::SetDragCursor();
    // An unattended run fails when it could not run its program through: whoever started it
    // must be able to tell that from the exit status alone.
    const bool failed = g_runSession.ncMissing || g_ncError > 0 || nothingAfterStart ||
                        (g_runSession.runAborted && g_exitFailureOnAbort);
    if (g_runSession.automaticRun && failed) g_exitStatus = -1;
    g_runFailedUnmachined = (g_runSession.automaticRun && failed && g_programReach.realMove == 0) ? 1 : 0;
    g_automaticRunFailed = (g_runSession.automaticRun && failed) ? 1 : 0;
    run::NoteRunEnd(g_runSession.runAborted);
    g_runSession.core.runMode = RUN_IDLE;
    g_runSession.runAborted = 0;
    g_runSession.ncMissing = 0;
    if (g_runSession.core.fastRun) {
        // The normal footprint again, with the tool-clearance margin.
        g_runSession.core.fastRun = 0;
        UpdateToolFootprint();
    }
    run::RunDeferredDefinitionCheck(window);
}

}  // namespace kx
