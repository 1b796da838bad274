/*
 * Holds a run at a block, waits on a timer, and then either resumes the run or ends it. PauseRun
 * starts the timer, and HandleRunTimer tests on its ticks whether a signal file, the map file or
 * the sync control byte lets the run go on. Resuming never calls the block loop directly: the
 * timer is ended and the run command of the current mode is posted to the window. The wait is
 * described by g_handshakeWaiting and the session's handshakeIndex, which must be set before
 * PauseRun picks its timer period. AbortPausedRun instead releases what the run holds and returns
 * the mode to idle.
 */
#include "run/run_stops.h"
#include "display/lattice.h"
#include "display/view_transform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "run/run_context.h"
#include "run/run_observer.h"
#include "run/run_end.h"
#include "run/run_observer.h"
#include "run/run_state.h"
#include "run/sync_run.h"
#include "cutting/cut_workers.h"
#include "cutting/segment_sweep.h"
#include "definitions/controller_file.h"
#include "definitions/current_tool.h"
#include "definitions/define_settings.h"
#include "definitions/settings.h"
#include "definitions/tool_settings.h"
#include "display/lattice.h"
#include "display/shaded_render.h"
#include "model/command_line_request.h"
#include "model/nc_services.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "model/view_settings.h"
#include "nc/compensation_lookahead.h"
#include "nc/line_source.h"
#include "nc/modal_state.h"
#include "nc/next_move.h"
#include "nc/nurbs_moves.h"
#include "nc/stop_conditions.h"
#include "platform/files.h"
#include "platform/messages.h"

namespace kx {

using namespace platform;

namespace {

void DrawNcCell(WindowId window) {
    run::DrawNcDataCell(window);
}

// Zeroing g_runTimer matters as much as ending the timer: HandleRunTimer returns at once on 0, so
// a tick still queued cannot post a second resume.
void KillRunTimer(WindowId window) {
    if (g_runTimer != 0) KillTimer(window, TIMER_RUN);
    g_runTimer = 0;
}

// The command is posted, not sent, so the calling handler finishes before the run goes on. A
// paused normal run in mode 2 posts 32775. An optimise run has the mode of a result run and posts
// 32776; HandleRunCommand resumes a paused run before it reaches the optimise dialog.
void PostResume(WindowId window) {
    if (g_runSession.core.runMode > 0)
        PostMessage(window, WM_COMMAND,
                    ResumeCommandOfMode(g_runSession.core.runMode, g_runSession.core.fastRun != 0), 0);
}

}  // namespace

// Inside a subprogram held in memory the line number is that level's own counter, otherwise
// g_lineNo. The number is kept in g_shownLineNo because ResumePausedRun sends the editor to it.
void ShowBlockInNcCell(WindowId window) {
    g_ncCellState = 2;
    g_shownLineNo =
        (g_subStack.level > 0 && g_subStack.levels[static_cast<std::size_t>(g_subStack.level)].inMemory)
            ? g_subStack.levels[static_cast<std::size_t>(g_subStack.level)].lineCounter
            : g_lineNo;
    g_runSession.ncCellText = g_ncLine;
    // The empty test must come first, since back() on an empty string is undefined.
    if (!g_runSession.ncCellText.empty() && g_runSession.ncCellText.back() == '\n')
        g_runSession.ncCellText.pop_back();
    DrawNcCell(window);
}

// Returns 0 when the block does not stop the run, with no timer started, and 1 when the run now
// waits on the timer.
int PauseRun(WindowId window) {
    RunSession& s = g_runSession;
    s.core.runPaused = 1;
    if (CheckBlockStop() == 0) {
        NextMove();
        if (s.core.runMode == RUN_REAL || s.core.runMode == RUN_SKIP) ShowBlockInNcCell(window);
        return 0;
    }
    // The stopped line stays buffered; the next read hands it out again.
    ShowBlockInNcCell(window);
    run::EndWindowDraw(window);
    if (g_syncMode != SYNC_MODE_MAPFILE) {
        run::GreyMenusWhilePaused(window, g_mainMenu);
        if (g_noDisplay) {
        } else if (!s.core.fastRun || s.core.runMode == RUN_RESULT) {
            display::ProjectLattice();
            display::g_viewChanged = 1;
            InvalidateRect(window, nullptr, false);
            UpdateWindow(window);
        } else {
            // The fast skip mode keeps its picture: the tool at the control point over it.
            if (g_toolDisplayOn) run::DrawToolOutlineAt(s.core.controlPoint);
            run::DrawAxisTriad();
        }
        run::SetDragCursor();
    }
    g_pauseBlink = 0;
    if ((s.core.runMode == RUN_REAL || s.core.runMode == RUN_SKIP) && g_soundsOn &&
        s.core.stepState != STEP_RAPID) {
        if (s.core.stepState == STEP_CUTTING) run::PlayLoop(0);
    }
    // Cleared only after the sound test above has read it; earlier, PlayLoop could never be
    // reached.
    s.core.stepState = STEP_RAPID;
    // Periods are in milliseconds. An ordinary pause ticks every 500, so the blink flag completes
    // a cycle in one second; a wait for a signal file ticks every 100 to notice the deletion
    // sooner.
    const unsigned period = g_handshakeWaiting ? (g_syncMode == SYNC_MODE_MAPFILE ? 0u : 100u) : 500u;
    g_runTimer = SetTimer(window, TIMER_RUN, period);
    return 1;
}

// The colon is refused in addition to the plain-name test, so a name such as "C:go" never passes.
bool IsPlainSignalFileName(std::string_view name) {
    return IsPlainFileName(name) && name.find(':') == std::string_view::npos;
}

void WriteStopSignalFile(WindowId window, int i) {
    // Set before the index is checked: an entry out of range still requests the stop, but starts
    // no handshake.
    g_runSession.core.stopRequest = 1;
    if (i < 0 || i >= g_stopSignalCount || i >= kMaxStopSignals) return;
    const std::string& name = g_stopSignals[static_cast<std::size_t>(i)].fileName;
    bool created = false;
    // A name that is a file of the job would be emptied here: it is not a signal file.
    if (IsPlainSignalFileName(name) && !IsFileOfTheJob(name)) {
        // Created empty in the run folder; a link of that name is not followed (it could make
        // the program empty a file elsewhere) and counts as a file that cannot be created.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            created = true;
        }
    }
    if (!created) {
        // Waiting for a file that was never made would resume at once: the run stays paused for
        // the user instead.
        run::ShowBox(window, name,
                     Tr("The stop signal file cannot be created.", "停止信号ファイルを作成できません"),
                     MB_OK | MB_TOPMOST);
        return;
    }
    // Reached only with the file in place. From here the deletion of that file is the signal to
    // resume, and ResumeFromGo is refused until then.
    g_runSession.handshakeIndex = i;
    g_handshakeWaiting = 1;
    g_handshakeMCode = g_stopSignals[static_cast<std::size_t>(i)].mCode;
}

int SignalFileDeleted(const std::string& name) {
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0) return 0;
    // Only a missing file counts as deleted. Other failures, such as a denied folder, answer 0 and
    // the wait goes on.
    return errno == ENOENT ? 1 : 0;
}

void HandleRunTimer(WindowId window) {
    // Ticks are dropped during a wheel or drag action, after the timer has ended, and while an
    // earlier tick is still being handled, as window calls made below could lead back here.
    if (g_wheelTimer != 0 || g_dragActive || g_runTimer == 0 || g_runSession.timerBusy) return;
    g_runSession.timerBusy = 1;
    if (g_syncMode == SYNC_MODE_NO) {
        SetFocus(window);
        SetForegroundWindow(window);
        g_pauseBlink ^= 1;
        run::DrawStopModeButtons(window);
        run::DrawGoEscCells(window);
        run::UpdateMainTitle(window);
    }
    if (g_handshakeWaiting) {
        bool over = false;
        if (g_syncMode == SYNC_MODE_NO) {
            const int i = g_runSession.handshakeIndex;
            // An index outside the table has no file to watch, so the wait counts as over instead
            // of lasting forever.
            over = (i >= 0 && i < g_stopSignalCount && i < kMaxStopSignals)
                       ? SignalFileDeleted(g_stopSignals[static_cast<std::size_t>(i)].fileName) != 0
                       : true;
        } else if (g_syncMode == SYNC_MODE_MAPFILE) {
            over = run::MapFileCleared() != 0;
        }
        if (over) {
            g_handshakeWaiting = 0;
            run::EndMouseDrag(window, g_animationTimer);
            KillRunTimer(window);
            PostResume(window);
        }
    } else if (g_syncMode == SYNC_MODE_SYNC) {
        const int control = run::SyncControlByte();
        // A control byte of 1 keeps this instance paused; any other value resumes it.
        if (control != 1) {
            run::EndMouseDrag(window, g_animationTimer);
            KillRunTimer(window);
            run::DrawGoEscCells(window);
            PostResume(window);
        }
    }
    g_runSession.timerBusy = 0;
}

void ResumeFromGo(WindowId window) {
    if (!g_runSession.core.runPaused || g_handshakeWaiting) return;
    // Cleared before the sync release, so the early return below leaves these states reset too.
    g_interferenceState = 0;
    g_radiusOffsetAlarm = 0;
    ResetInterferenceLogState();
    // Stopped at the sync point: release every instance; this one's timer then resumes it.
    if (ReleaseSyncPause()) return;
    run::EndMouseDrag(window, g_animationTimer);
    KillRunTimer(window);
    run::DrawGoEscCells(window);
    PostResume(window);
}

void AbortPausedRun(WindowId window, bool fromEscCell) {
    RunSession& s = g_runSession;
    if (!s.core.runPaused) return;
    // During a handshake only the Esc cell can end the run; other callers are ignored.
    if (!fromEscCell && g_handshakeWaiting) return;
    CloseAlarmLog(window);
    CloseInterferenceLog(window);
    if (g_syncMode == SYNC_MODE_SYNC) {
        // Only the control byte: every paused instance resumes, the stopped ones are released once
        // and all end at the sync point after. Marking this one arrived as well would leave the
        // others waiting for it to stop.
        EndAllFromPause();
        return;
    }
    if (g_soundsOn) run::StopSounds();
    run::EndMouseDrag(window, g_animationTimer);
    KillRunTimer(window);
    g_handshakeWaiting = 0;
    run::DrawGoEscCells(window);
    CloseRunNcSource();
    if (g_cutBandCount > 0 && !s.core.fastRun) StopCutWorkers();
    if (s.core.fastRun) StopSweepWorkers();
    if (g_limitFile != nullptr) std::fclose(g_limitFile);
    // The null keeps the next fresh run, which closes a log still open, from closing this one
    // twice.
    g_limitFile = nullptr;
    FreeNurbsBuffers();
    if (g_progressBarOn) {
        g_subStack.level = 0;
        run::EndRunProgress();
    }
    run::EditorFollowLine(1);
    s.core.runPaused = 0;
    run::UpdateMainTitle(window);
    run::EnableMenusOnResume(window, g_mainMenu);
    g_ncCellState = 1;
    DrawNcCell(window);
    run::DrawStopModeButtons(window);
    if (!s.core.fastRun) {
        run::WriteToolRequirementLine(1, 0);
        if (AnyRequirementCheckIsOutput() && s.core.runMode < RUN_TIP_PATH)
            run::CloseNeededLengthFile(!s.automaticRun && !g_batchNoOpen);
    }
    // The mode goes idle only now because the needed-length test above still reads it. The fast
    // flag is likewise cleared below, after it has chosen which workers to stop and whether the
    // requirement line is written.
    s.core.runMode = RUN_IDLE;
    s.runAborted = 0;
    if (s.core.fastRun) {
        s.core.fastRun = 0;
        UpdateToolFootprint();
    }
    run::RunDeferredDefinitionCheck(window);
}

}  // namespace kx
