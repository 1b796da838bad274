/*
 * Runs an NC program pass by pass until it pauses or ends. A pass checks keys and stop requests,
 * may read a line and pause before it, otherwise takes the next move from the interpreter, and
 * then ExecuteBlock changes tools and draws, cuts or skips the move. The steps share g_runSession
 * and the interpreter's globals such as g_move, g_nextTool and g_ncError, so their order matters.
 * A fast run queues its cuts, and they are flushed before a pause, an air move, a NURBS move or
 * the end so that the results stay in program order.
 */
#include "run/block_loop.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "run/run_context.h"
#include "run/run_observer.h"
#include "run/fast_run.h"
#include "run/move_stepping.h"
#include "run/run_end.h"
#include "run/run_observer.h"
#include "run/run_state.h"
#include "run/run_stops.h"
#include "cutting/cut_results.h"
#include "definitions/controller_file.h"
#include "definitions/current_tool.h"
#include "definitions/define_settings.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"
#include "definitions/tool_settings.h"
#include "definitions/tool_tables.h"
#include "display/lattice.h"
#include "display/shaded_render.h"
#include "display/view_surfaces.h"
#include "display/view_transform.h"
#include "model/common.h"
#include "model/cut_services.h"
#include "model/nc_services.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "nc/compensation_lookahead.h"
#include "nc/cutter_compensation.h"
#include "model/stl_import.h"
#include "model/work_grid.h"
#include "nc/block_interpreter.h"
#include "nc/line_source.h"
#include "nc/modal_state.h"
#include "nc/move_queues.h"
#include "nc/nc_errors.h"
#include "nc/nc_move.h"
#include "nc/next_move.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/stop_request.h"

namespace kx {

using namespace platform;

// NoteProgramReach fills the two line fields after a block was read; ExecuteBlock sets realMove.
ProgramReach g_programReach;

namespace {

// What the loop does after a pass: go round again, return and keep the run open, or finish the
// run.
enum Pass { PASS_NEXT, PASS_PAUSED, PASS_END };

bool Drawing() {
    return g_runSession.core.runMode == RUN_REAL || g_runSession.core.runMode == RUN_SKIP;
}

// The paint code is stored even while the tool window is hidden; only the repaint request depends
// on its being visible.
void ToolDialogPaint(int what) {
    g_runSession.toolDialogPaint = what;
    if (g_toolDialog != NO_WINDOW && IsWindowVisible(g_toolDialog))
        InvalidateRect(g_toolDialog, nullptr, false);
}

void FocusMain(WindowId window) {
    if (!g_noDisplay) SetFocus(window);
}

// The interpreter still hands out moves of the block it has read.
bool HandingOutMovesOfBlock() {
    // One line can yield several moves, and any of these conditions means that some are still due.
    // The stop mode waits for all of them to clear, so it pauses between lines; an explicit stop
    // request does not wait.
    return g_rapidPieces.count > 0 || g_axisMoveQueue.count > 0 || g_cycleSeq.count > 0 ||
           g_activeMoves.count > 0 || g_stagedMoves.count > 0 ||
           g_refReturn.phase == REF_PHASE_INTERMEDIATE || g_ncEndState == NC_END_PENDING;
}

// An unknown tool is no reason to stop and wait for the user: the block goes on without it and the
// first one of the run is noted in kirvex.log, once. An unattended run says it on its own line at
// its end; any other run writes a line of its own now.
void ReportUndefinedTool(int n) {
    if (g_runSession.undefinedTool != 0) return;  // once a run: the first unknown tool is what needs fixing
    g_runSession.undefinedTool = n;
    g_runSession.undefinedToolLine = g_lineNo;
    if (g_runSession.automaticRun) return;
    run::WriteLogEvent(g_ncPath + "(" + std::to_string(g_lineNo) + ") - " + UndefinedToolMessage(n));
}

bool IsBlankLine(const std::string& line) {
    return line.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Where the pass got: the start code met, or the first line with something on it after it.
void NoteProgramReach(int startStateBefore) {
    ProgramReach& r = g_programReach;
    if (startStateBefore == 0 && g_startCodeState == 1) {
        r.startLine = g_lineNo;
    } else if (r.startLine > 0 && r.blockAfterStart == 0 && g_lineNo > r.startLine &&
               !IsBlankLine(g_ncLine)) {
        r.blockAfterStart = 1;
    }
}

// The block's tool word: a change, a tool prepared for the next M06, or an unknown tool passed
// over.
void HandleToolWords(WindowId window) {
    if (g_nextTool == 0) return;
    const bool reader = ActiveReaderPlugin() != nullptr;
    const int atc = g_machine.atcType;
    // Here the T word of an M06 block names the tool after this one. With tool 5 prepared, a block
    // with T7 and M06 changes to 5 and then shows 7 as the prepared tool.
    if (atc == ATC_WAIT2 && g_blockM == 6 && g_toolWord > 0) {
        if (ToolDefined(g_nextTool)) {
            ChangeToTool(window, g_shownTool, true);
            g_shownTool = g_nextTool;
        } else {
            ReportUndefinedTool(g_nextTool);
        }
        return;
    }
    if (atc == ATC_DIRECT || g_blockM == 6 || reader) {
        if (ToolDefined(g_nextTool)) {
            ChangeToTool(window, g_nextTool, false);
        } else {
            ReportUndefinedTool(g_nextTool);
        }
        // Cleared for an unknown tool too, so that later passes over the same block do not repeat
        // the change or the report.
        g_nextTool = 0;
        return;
    }
    if (!ToolDefined(g_nextTool)) {
        ReportUndefinedTool(g_nextTool);
        return;
    }
    // Only prepares the tool. g_nextTool stays set so that a later M06 finds it, and the
    // comparison keeps passes in between from repainting the tool window.
    if (g_nextTool != g_shownTool) {
        g_shownTool = g_nextTool;
        ToolDialogPaint(2);
        FocusMain(window);
    }
}

// Height of the tool tip along the tool axis, from program position, work offset and tool shift.
// An axis number outside 0 to 2 falls back to 2.
double TipOnToolAxis(const double p[3]) {
    const int axis =
        (g_axisOrientation.axes[2] >= 0 && g_axisOrientation.axes[2] < 3) ? g_axisOrientation.axes[2] : 2;
    return p[axis] + g_workOffset[axis] - g_currentTool.shift;
}

// A move that cannot reach the material.
bool MoveAboveWork() {
    const NcMove& m = g_move;
    const double tipStart = TipOnToolAxis(m.startM);
    const double tipEnd = TipOnToolAxis(m.endM);
    // A move straight up counts as air whatever the height of the model. ExecuteBlock must have
    // set axialMove for this move first.
    if (g_runSession.axialMove && tipEnd > tipStart) return true;
    if (g_currentTool.record.kind == TOOL_KEGAKI) return false;
    const bool straight = m.motion == MOVE_RAPID || m.motion == MOVE_LINE;
    const bool flatArc = (m.motion == MOVE_ARC_CW || m.motion == MOVE_ARC_CCW) && std::abs(g_planeCode) == 17;
    // Both ends being higher than the model proves the whole path clear only for straight moves
    // and arcs in plane 17; an arc in another plane could dip between its ends. A tip exactly at
    // the top of the model is not above it.
    return (straight || flatArc) && tipStart > g_modelMax[2] && tipEnd > g_modelMax[2];
}

void MoveInAir(WindowId window) {
    RunSession& s = g_runSession;
    // The moves a fast run queued take their step state before this one.
    if (s.core.fastRun) FlushFastCuts();
    const bool rapid = g_move.motion == MOVE_RAPID;
    if (s.core.runMode != RUN_RESULT) run::DrawControlPointCells(window, 1);
    if (s.core.optimiseRun) run::RecordOptimisedStep(0, 1);
    g_cutHappened = 0;
    // Kept to detect the change from cutting to air: the sound loop is switched only then, not
    // again for each air move that follows.
    const int before = s.core.stepState;
    if (!rapid && s.core.stepState != STEP_AIR_FEED) s.core.stepState = STEP_AIR_FEED;
    if (rapid && s.core.stepState != STEP_RAPID) s.core.stepState = STEP_RAPID;
    if (before == STEP_CUTTING && s.core.stepState != before && Drawing() && g_soundsOn) run::PlayLoop(0);
    if (Drawing() && g_toolDisplayOn) run::MoveToolImage(g_move.endM);
}

// The block's own work after its move is known.
Pass ExecuteBlock(WindowId window) {
    RunSession& s = g_runSession;
    g_positionDirection = -1;
    // Nothing is done before the start code, for a skipped move or for one still deferred by the
    // read-ahead. Tool words are passed over as well, since they come after this test.
    if (g_startCodeState == 0 || g_skipMove || (g_preReadLines > 0 && IsMoveDeferred())) return PASS_NEXT;
    HandleToolWords(window);
    if (g_blockG == 92 || (s.optimiseRequested && ActiveReaderPlugin() != nullptr &&
                           ActiveReaderPlugin()->startPoint != nullptr)) {
        // The request is used up here, so with a reader plug-in that has a start point only one
        // block is taken this way and the next ones run as moves.
        s.optimiseRequested = 0;
        if (s.core.optimiseRun) run::WriteG92Block();
        return PASS_NEXT;
    }
    if (g_blockG == 68) return PASS_NEXT;
    const int motion = g_move.motion;
    const bool arc = motion == MOVE_ARC_CW || motion == MOVE_ARC_CCW;
    if (g_rotation.state == ROTATION_ON) {
        // With the rotation on, a block without an axis word is dropped before FinaliseMove. The
        // null-move test further down works on the finalised coordinates instead.
        if ((motion == MOVE_RAPID || motion == MOVE_LINE) && !g_move.axisGiven) return PASS_NEXT;
        if (arc && g_move.arcLength == 0.0) return PASS_NEXT;
    }
    FinaliseMove();
    if (g_progressBarOn && g_subStack.level == 0) run::UpdateRunProgress(0);
    if (g_pumpDuringRun) PumpMessagesThrottled();
    // Taken after FinaliseMove, because the tests for null and axial moves depend on the final end
    // points.
    for (int a = 0; a < 3; ++a) s.moveDelta[a] = g_move.endM[a] - g_move.startM[a];
    // Written before the null-move test: a block with only a T, M or S word has no travel and
    // would return before reaching a later write.
    if (s.core.optimiseRun && g_optNcMode != 0 && (g_toolWord > 0 || g_blockM >= 0 || g_spindleSpeed > 0))
        run::WriteOptimisedWords();
    // Null and axial moves.
    s.axialMove = 0;
    if (motion == MOVE_RAPID || motion == MOVE_LINE) {
        const bool xySame = s.moveDelta[0] == 0.0 && s.moveDelta[1] == 0.0;
        // A delta of (0, 0, -5) is axial, (1, 0, -5) is not, and (0, 0, 0) only places the tool
        // image and ends the block.
        if (xySame && s.moveDelta[2] != 0.0) s.axialMove = 1;
        if (xySame && s.moveDelta[2] == 0.0) {
            if (Drawing() && g_toolDisplayOn) run::MoveToolImage(g_move.endM);
            return PASS_NEXT;
        }
    } else if (arc && g_move.arcLength == 0.0) {
        return PASS_NEXT;
    }
    // The real move.
    for (int a = 0; a < 3; ++a) s.core.controlPoint[a] = g_move.endM[a];
    if (!s.core.fastRun) s.moveHappened = 1;
    // RunPass has already tested for errors, so this catches one raised since then, while the
    // block was being executed.
    if (g_ncError > 0 && !s.core.fastRun) {
        s.runAborted = 1;
        return PASS_END;
    }
    g_programReach.realMove = 1;
    if (s.core.runMode == RUN_RESULT || s.core.runMode == RUN_TIP_PATH ||
        s.core.runMode == RUN_COMMAND_PATH) {
        // The result mode draws the path if asked and then goes on to cut. The two path modes stop
        // after the line is drawn and leave the material alone.
        if (s.core.runMode == RUN_RESULT) {
            if (g_pathAtResult) run::DrawMovePath(0);
        } else {
            run::DrawMovePath(s.core.runMode == RUN_TIP_PATH ? 1 : 2);
            if (motion == MOVE_NURBS) g_move.motion = MOVE_RAPID;
            return PASS_NEXT;
        }
    } else if (g_pathAtStart) {
        run::DrawMovePath(0);
    }
    s.core.shortStepLoad = ShortStepLoad{};
    if (motion == MOVE_NURBS) {
        // NURBS moves are stepped at once even in a fast run, so the cuts queued earlier must be
        // made first.
        if (s.core.fastRun) FlushFastCuts();
        return RunNurbsSteps(window) == MOVE_END_RUN ? PASS_END : PASS_NEXT;
    }
    if (motion >= 4) {
        if (g_interferenceState != 0) run::WriteInterferenceEntry();
        return PASS_NEXT;
    }
    // The control point was already moved to the end of this rapid, so skipping it does not lose
    // the position.
    if (motion == MOVE_RAPID && g_ignoreG00) return PASS_NEXT;
    // The skip mode of a fast run shows the control point once a move.
    if (s.core.fastRun && s.core.runMode == RUN_SKIP) run::DrawControlPointCells(window, 1);
    if (MoveAboveWork()) {
        MoveInAir(window);
        return PASS_NEXT;
    }
    // A fast run cuts the move through CutFastMove, other runs step along it. Either can end the
    // run.
    if (s.core.fastRun) return CutFastMove(window) == MOVE_END_RUN ? PASS_END : PASS_NEXT;
    return RunMoveSteps(window) == MOVE_END_RUN ? PASS_END : PASS_NEXT;
}

// What a pass checks before it reads the next block: the abort, refresh and stop keys, the periodic
// redraw and the requests to stop (offset alarm, interference, watched cell, stop signals).
// Answers PASS_END when the abort key ended the run.
Pass KeysAndRequests(WindowId window) {
    RunSession& s = g_runSession;
    if ((s.core.runMode >= RUN_RESULT || StopRequested() || CloseRequested()) && CheckAbortKey(window))
        return PASS_END;
    // Relies on the order of the run modes: those from RUN_TIP_PATH up get no refresh key,
    // periodic redraw or stop checks.
    if (s.core.runMode >= RUN_TIP_PATH) return PASS_NEXT;
    if (RunKeyDown(window, VK_TAB)) {
        run::DrawInfoPanel(window);
        RebuildWholePicture();
        s.runAborted = 0;
        if (g_commandMenuDialog != NO_WINDOW && IsWindowVisible(g_commandMenuDialog))
            InvalidateRect(g_commandMenuDialog, nullptr, false);
        SleepMs(100);
        if (g_toolDialog != NO_WINDOW && IsWindowVisible(g_toolDialog))
            InvalidateRect(g_toolDialog, nullptr, false);
        SleepMs(100);
    }
    // The counter comes last in the condition, so it advances only in drawing modes with a redraw
    // interval. With an interval of 50, the picture is rebuilt on each 50th counted pass.
    if (Drawing() && g_redrawEvery > 0 && ++s.redrawCounter >= g_redrawEvery) {
        s.redrawCounter = 0;
        RebuildWholePicture();
    }
    if (!g_noDisplay && !s.automaticRun && g_syncMode == SYNC_MODE_NO && RunKeyDown(window, g_stopKey)) {
        s.core.stopRequest = 1;
        return PASS_NEXT;
    }
    const bool quiet = s.core.optimiseRun || s.automaticRun;
    // The first condition that holds hides those below it, even in a quiet run where it does
    // nothing. The watched cell raises its request in quiet runs too, but RunPass does not pause
    // them.
    if (g_radiusOffsetAlarm && g_radiusCheckStop) {
        if (!quiet) {
            g_watchedCellCut = 0;
            s.core.stopRequest = 1;
        }
    } else if (g_interferenceState != 0) {
        if (!quiet) {
            g_watchedCellCut = 0;
            s.core.stopRequest = 1;
        }
    } else if (g_watchedCellCut) {
        // Cleared at once so that one cut of the cell asks for one stop.
        g_watchedCellCut = 0;
        s.core.stopRequest = 1;
    } else if (g_stopSignalCount > 0 && !quiet) {
        // Only the first signal with the block's M code is written.
        for (int i = 0; i < g_stopSignalCount && i < kMaxStopSignals; ++i) {
            if (g_stopSignals[static_cast<std::size_t>(i)].mCode == g_blockM) {
                WriteStopSignalFile(window, i);
                break;
            }
        }
    }
    return PASS_NEXT;
}

Pass RunPass(WindowId window) {
    RunSession& s = g_runSession;
    const int startStateBefore = g_startCodeState;
    bool interpreted = false;
    // A resumed run skips the keys and the stop test; testing again would let the same request or
    // stop mode hold the block once more.
    if (s.core.runPaused) {
        // The block read before the pause executes now.
        if (g_syncMode != SYNC_MODE_MAPFILE) run::EnableMenusOnResume(window, g_mainMenu);
        NextMove();
        if (Drawing()) ShowBlockInNcCell(window);
        if (g_syncMode == SYNC_MODE_NO) run::UpdateMainTitle(window);
        interpreted = true;
    } else {
        if (KeysAndRequests(window) == PASS_END) return PASS_END;
        // Partners and the map-file handshake.
        if (g_syncMode == SYNC_MODE_SYNC) {
            const int r = run::WaitAtSyncPoint();
            if (r == SYNC_PAUSE) s.core.stopRequest = 1;
            if (r == SYNC_END) {
                s.runAborted = 1;
                return PASS_END;
            }
        } else if (g_syncMode == SYNC_MODE_MAPFILE && !s.core.optimiseRun) {
            run::PublishMapFileBlock();
            g_handshakeWaiting = 1;
            // Requested on each such pass, so that the run can halt after publishing a block and
            // wait for the other side.
            s.core.stopRequest = 1;
        }
        // The stop decision.
        // An optimise run passes every stop (the request stays set); so does an unattended run,
        // which has nobody to resume it.
        const bool mayPause = !s.core.optimiseRun && !s.automaticRun;
        bool test = false;
        if (s.core.stopRequest) {
            test = mayPause;
        } else if (s.core.stopMode != STOP_NONE && !HandingOutMovesOfBlock()) {
            test = mayPause;
        }
        // The stop test.
        if (test && !(g_preReadLines > 0 && IsStopDeferred())) {
            // The line is read before the pause, so the run halts with the coming block already
            // known. A result of 0 means no pause here.
            if (ReadNextNcLine() != 0) {
                if (g_fastRun) FlushFastCuts();
                if (PauseRun(window)) return PASS_PAUSED;
            }
            // Keeps the code below from calling NextMove after this read, which would pass over
            // the line just taken.
            interpreted = true;
        }
    }
    if (!interpreted) {
        NextMove();
        if (Drawing()) ShowBlockInNcCell(window);
    }
    NoteProgramReach(startStateBefore);
    // An interference of the compensation in this block pauses the run before the next one.
    if (g_offsetAlarmNew != 0) {
        g_offsetAlarmNew = 0;
        // KeysAndRequests looks at this flag on the next pass, after the current block has been
        // carried out.
        if (g_radiusCheckStop != 0) g_radiusOffsetAlarm = 1;
    }
    if (g_ncError > 0) {
        s.runAborted = 1;
        return PASS_END;
    }
    const Pass p = ExecuteBlock(window);
    if (p != PASS_NEXT) return p;
    // Tested after ExecuteBlock so that a move in the last block is still made.
    return g_ncEndState < NC_END ? PASS_NEXT : PASS_END;
}

}  // namespace

// Zero, negative numbers and numbers beyond the table count as undefined, so callers need no range
// check before it.
bool ToolDefined(int n) {
    return n > 0 && static_cast<std::size_t>(n) < g_toolRecords.size() &&
           g_toolRecords[static_cast<std::size_t>(n)].used != 0;
}

void ChangeToTool(WindowId window, int n, bool wait2) {
    if (g_runSession.core.optimiseRun && (g_cutDataMode == 1 || g_cutDataMode == 2)) run::WriteCutDataTool(n);
    // A fast run keeps no limit-point log and no requirement lists.
    if (!g_runSession.core.fastRun && n >= 0 && static_cast<std::size_t>(n) < g_toolLimits.size() &&
        g_toolLimits[static_cast<std::size_t>(n)].kind > 10) {
        // Opened at the first tool that needs it. If the file cannot be opened, the entry is left
        // out and the run goes on. Tool 5 is written as T05.
        if (g_limitFile == nullptr) OpenLimitPointFile(n);
        if (g_limitFile != nullptr) std::fprintf(g_limitFile, "T%02d\n", n);
    }
    g_shownTool = n;
    // Called while g_currentToolNo still holds the outgoing tool, which is replaced only further
    // down.
    if (!g_runSession.core.fastRun) run::WriteToolRequirementLine(0, 0);
    if (Drawing()) {
        if (g_soundsOn) {
            ToolDialogPaint(wait2 ? 1 : 2);
            // The first code is shown during the change sound; this second one is only stored, and
            // the ToolDialogPaint call near the end requests its repaint.
            g_runSession.toolDialogPaint = wait2 ? 2 : 1;
            run::StopSounds();
            run::PlayToEnd("toolchg.wav");
            run::PlayLoop(0);
        }
        g_runSession.core.stepState = STEP_RAPID;
    }
    g_currentToolNo = n;
    SelectCurrentTool(n, 1, 0.0);
    SelectCurrentTool(n, 0, g_pitch);
    ToolDialogPaint(g_runSession.toolDialogPaint);
    FocusMain(window);
}

// The order is fixed: the drawing uses the projected lattice, and the copy shows what was drawn.
// Without a display it does nothing.
void RebuildWholePicture() {
    if (g_noDisplay) return;
    display::ProjectLattice();
    display::DrawShadedModel();
    display::CopyBackBufferToWindow(display::g_viewRect);
}

// A pause returns without FinishRun, so a later call can carry on with the same session. At the
// end the queued cuts are made first, so that FinishRun sees the complete result.
void RunBlockLoop(WindowId window) {
    for (;;) {
        const Pass p = RunPass(window);
        if (p == PASS_PAUSED) return;
        if (p == PASS_END) {
            if (g_fastRun) FlushFastCuts();
            FinishRun(window);
            return;
        }
    }
}

}  // namespace kx
