#include "run/sim_plugin_run.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "run/run_context.h"
#include "run/run_observer.h"
#include "run/block_loop.h"
#include "run/move_stepping.h"
#include "run/run_end.h"
#include "run/run_observer.h"
#include "run/run_setup.h"
#include "run/run_state.h"
#include "cutting/cut_results.h"
#include "definitions/controller_file.h"
#include "definitions/current_tool.h"
#include "definitions/define_settings.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"
#include "display/lattice.h"
#include "display/shaded_render.h"
#include "model/common.h"
#include "nc/block_interpreter.h"
#include "nc/nc_errors.h"
#include "model/nc_services.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "model/undo.h"
#include "model/work_grid.h"
#include "nc/line_source.h"
#include "nc/modal_state.h"
#include "nc/next_move.h"
#include "nc/nc_move.h"
#include "nc/plugin_tools.h"
#include "platform/messages.h"
#include "platform/stop_request.h"

namespace kx {

using namespace platform;

std::array<SimPluginEntries, kSimPluginSlots> g_simPluginSet;
int g_simPlugin = 0;
int g_simPathTypes[3] = {1, 1, 1};

namespace {

// What a call of KXSIMCUTWORK decided.
enum SimStep { SIM_GO_ON, SIM_END, SIM_ALARM };

struct SimRun {
    const SimPluginEntries* p = nullptr;
    int alarm = 0;  // the library's alarm (its negated status), 0 when none
};

SimStep Cut(SimRun& run, int motion, double start[3], double end[3], double centre[3]) {
    int line = g_move.lineNo;
    int plane = g_planeCode;
    double feed = g_move.feed;
    // Preset to a value no library answers: a call that leaves it is a fault, not a "go on".
    int status = kSimStatusUnwritten;
    run.p->cutWork(&line, &motion, start, end, centre, &plane, &feed, g_pluginMoveData.data(), &status);
    if (status == kSimStatusUnwritten) {
        WriteLogLine("Plug-in: KXSIMCUTWORK did not answer its status; the run ends.");
        return SIM_END;
    }
    if (status > 0) return SIM_GO_ON;
    if (status == 0) return SIM_END;
    run.alarm = status == std::numeric_limits<int>::min() ? 0 : -status;
    return SIM_ALARM;
}

bool IsArcMotion(int motion) {
    return motion == MOVE_ARC_CW || motion == MOVE_ARC_CCW;
}

// One move, whole or in pieces.
SimStep CutMove(SimRun& run) {
    NcMove& m = g_move;
    const bool arc = IsArcMotion(m.motion);
    const int a0 = g_planeAxes[0], a1 = g_planeAxes[1], a2 = g_planeAxes[2];
    double delta[3];
    for (int a = 0; a < 3; ++a) delta[a] = m.endM[a] - m.startM[a];
    if (SimMoveGoesWhole(m.motion, delta, a2, std::abs(g_planeCode) != 17, g_simPathTypes)) {
        double start[3], end[3], centre[3];
        for (int a = 0; a < 3; ++a) {
            start[a] = m.startM[a];
            end[a] = m.endM[a];
            centre[a] = m.centreM[a];
            g_runSession.core.controlPoint[a] = m.endM[a];
        }
        return Cut(run, m.motion, start, end, centre);
    }
    const int n = SimPieceCount(g_runSession.moveLength, g_movePitch, g_runSession.axialMove != 0);
    double increment[3] = {0, 0, 0};
    double angle = 0.0;
    if (arc) {
        angle = m.arcAngle / n;
        if (m.motion == MOVE_ARC_CW) angle = -angle;
        increment[a2] = static_cast<float>(delta[a2] / n);
    } else {
        for (int a = 0; a < 3; ++a) increment[a] = static_cast<float>(delta[a] / n);
    }
    double start[3] = {m.startM[0], m.startM[1], m.startM[2]};
    for (int i = 1; i <= n; ++i) {
        double end[3];
        if (i == n) {
            for (int a = 0; a < 3; ++a) end[a] = m.endM[a];
        } else if (arc) {
            const double t = static_cast<double>(i) / n;
            const double r = m.r0 * (1.0 - t) + m.r1 * t;
            const double c = std::cos(angle * i), s = std::sin(angle * i);
            end[a0] = m.centreM[a0] + r * (m.u0[a0] * c - m.u0[a1] * s);
            end[a1] = m.centreM[a1] + r * (m.u0[a0] * s + m.u0[a1] * c);
            end[a2] = m.startM[a2] + i * increment[a2];
        } else {
            for (int a = 0; a < 3; ++a) end[a] = m.startM[a] + i * increment[a];
        }
        double centre[3] = {m.centreM[0], m.centreM[1], m.centreM[2]};
        double pieceEnd[3] = {end[0], end[1], end[2]};
        const SimStep step = Cut(run, MOVE_LINE, start, pieceEnd, centre);
        for (int a = 0; a < 3; ++a) {
            g_runSession.core.controlPoint[a] = end[a];
            start[a] = end[a];
        }
        if (step != SIM_GO_ON) return step;
        // A move of millions of pieces does not keep a stop from outside waiting.
        if (StopRequested()) return SIM_END;
    }
    return SIM_GO_ON;
}

// The block's work; answers whether the run goes on.
SimStep RunBlock(WindowId window, SimRun& run) {
    if (g_startCodeState == 0 || g_skipMove) return SIM_GO_ON;
    if (g_nextTool != 0) {
        // A reader's program, DIRECT or M06 change the tool; otherwise it is only selected.
        const bool change = g_machine.atcType == ATC_DIRECT || g_blockM == 6 || ActiveReaderPlugin() != nullptr;
        if (ToolDefined(g_nextTool)) {
            if (change) {
                ChangeToTool(window, g_nextTool, false);
                HandSimPluginTool(*run.p, false);
                RebuildWholePicture();
            } else {
                g_shownTool = g_nextTool;
            }
        }
        if (change) g_nextTool = 0;
    }
    if (g_blockG == 92) return SIM_GO_ON;
    FinaliseMove();
    if (g_pumpDuringRun) PumpMessagesThrottled();
    NcMove& m = g_move;
    for (int a = 0; a < 3; ++a) g_runSession.moveDelta[a] = m.endM[a] - m.startM[a];
    g_runSession.axialMove = (m.motion == MOVE_RAPID || m.motion == MOVE_LINE) &&
                                     g_runSession.moveDelta[0] == 0.0 && g_runSession.moveDelta[1] == 0.0
                                 ? 1
                                 : 0;
    if (IsArcMotion(m.motion) && m.arcLength == 0.0) return SIM_GO_ON;
    for (int a = 0; a < 3; ++a) g_runSession.core.controlPoint[a] = m.endM[a];
    if (g_pathAtResult) run::DrawMovePath(0);
    if (m.motion >= 4) return SIM_GO_ON;
    g_runSession.moveLength = MoveLengthOfCurrentMove(false);
    if (!(g_runSession.moveLength >= g_minMoveLength)) return SIM_GO_ON;
    return CutMove(run);
}

void EndSimRun(WindowId window, SimRun& run) {
    RunSession& s = g_runSession;
    if (run.p->end != nullptr) run.p->end();
    CloseRunNcSource();
    for (std::int32_t c = 1; c < g_gridCells; ++c)
        if (g_workZ[c] != g_workZ[0]) {
            g_modelKind = MODEL_GRID;
            break;
        }
    // A run stopped by a signal before it reached the start code did not look for it.
    if (g_startCodeState == 0 && g_ncError <= 0 && !StopRequested()) g_ncError = 3;
    if (run.alarm > 0 || g_ncError > 0) {
        g_contact.toolNo = g_currentToolNo;
        g_contact.minDistance = g_contact.maxDistance = g_contact.minHeight = g_contact.maxHeight = 0.0;
        for (int a = 0; a < 3; ++a) {
            g_contact.controlPoint[a] = s.core.controlPoint[a];
            s.core.controlPoint[a] = g_startPoint[a];
        }
    } else {
        g_contact.toolNo = -1;
    }
    s.alarmCode = 0;
    s.core.runMode = RUN_IDLE;
    // An unattended job whose run ended on an alarm or an NC error has failed.
    run::NoteRunEnd(run.alarm > 0 || g_ncError > 0 ? 1 : 0);
    if (run.alarm > 0) run::ShowAlarm(window, s.automaticRun, g_ncPath, run.alarm);
    if (g_ncError > 0) {
        s.alarmCode = 100 + g_ncError;
        run::ShowAlarm(window, s.automaticRun, g_ncPath, s.alarmCode);
    }
    if (!g_noDisplay) {
        display::ProjectLattice();
        display::g_viewChanged = 1;
        InvalidateRect(window, nullptr, false);
        UpdateWindow(window);
    }
    SetCursor(IDC_ARROW);
}

}  // namespace

bool SimMoveGoesWhole(int motion, const double delta[3], int normal, bool offPlane, const int pathTypes[3]) {
    if (motion == MOVE_RAPID || motion == MOVE_LINE) return std::fabs(delta[0]) > 0.1 || std::fabs(delta[1]) > 0.1;
    if (!IsArcMotion(motion)) return false;
    const bool planeTaken = pathTypes[0] == 1 && (normal == 2 || (offPlane && pathTypes[1] == 1));
    return planeTaken && (delta[normal] == 0.0 || pathTypes[2] == 1);
}

void HandSimPluginTool(const SimPluginEntries& p, bool complete) {
    CurrentTool& ct = g_currentTool;
    if (p.getTool != nullptr) {
        PluginToolValues v;
        ToolRecordToPluginValues(ct.record, v);
        ToolRecord& r = ct.record;
        // The pen indexes the pens' codes: one the library names none of keeps the tool's own.
        int pen = ct.pen;
        p.getTool(&v.kind, &r.diameter, v.pairA, &r.valueE, &r.valueF, &r.baseAngle, v.pairB, v.pairC,
                  &r.cuttingLength, &ct.shift, &pen);
        if (pen >= 0) ct.pen = pen;
        if (complete) CompleteToolGeometry(r);
    }
    if (p.getToolLength != nullptr) {
        PluginLengthValues v;
        LengthRecordToPluginValues(ct.lengthRecord, v);
        p.getToolLength(&v.form, &v.length, &v.neckStart, &v.neckRise, v.extra);
    }
    if (p.getArbor != nullptr) {
        ArborRecord h = ct.arborRecord;
        p.getArbor(&h.present, &h.form, &h.count, h.diameters.data(), h.lengths.data(), h.stageFlags.data());
    }
}

int SimPieceCount(double length, double movePitch, bool axial) {
    if (axial) return 1;
    const double n = movePitch > 0.0 ? length / movePitch + 0.99 : 1.0;
    // A length that is not a number or a huge count is cut off rather than looped over.
    if (!(n >= 1.0)) return 1;
    return n > 1e7 ? 10000000 : static_cast<int>(n);
}

void RunSimPluginCommand(WindowId window, int slot, LParam) {
    RunSession& s = g_runSession;
    if (slot < 0 || slot >= kSimPluginSlots) return;
    g_simPlugin = slot;
    SimRun run;
    run.p = &g_simPluginSet[static_cast<std::size_t>(slot)];
    if (!(g_modelKind > 0) || !run.p->loaded || run.p->getWork == nullptr || run.p->cutWork == nullptr) return;
    if (s.core.runMode != RUN_IDLE) return;
    BeginFreshRun(window);
    s.core.runMode = RUN_RESULT;
    if (run.p->parameter != nullptr) {
        run.p->parameter(&g_pluginOk);
        if (g_pluginOk == 0) {
            s.core.runMode = RUN_IDLE;
            return;
        }
    }
    g_simPathTypes[0] = g_simPathTypes[1] = g_simPathTypes[2] = 1;
    if (run.p->pathType != nullptr) run.p->pathType(&g_simPathTypes[0], &g_simPathTypes[1], &g_simPathTypes[2]);
    SaveWorkUndo();
    SetCursor(IDC_WAIT);
    double maximum[3] = {g_modelMax[0], g_modelMax[1], g_modelMax[2]};
    double minimum[3] = {g_gridOrigin[0], g_gridOrigin[1], g_floorZ};
    double pitch = g_pitch;
    int nx = g_gridNx, ny = g_gridNy;
    run.p->getWork(maximum, minimum, &pitch, &nx, &ny, g_workZ, g_cellAttr, g_cellLine, &g_pluginOk);
    if (g_pluginOk == 0) {
        s.core.runMode = RUN_IDLE;
        return;
    }
    if (run.p->start != nullptr) {
        run.p->start(&g_pluginOk);
        if (g_pluginOk == 0) {
            if (run.p->end != nullptr) run.p->end();
            s.core.runMode = RUN_IDLE;
            return;
        }
    }
    HandSimPluginTool(*run.p, true);
    ResetInterpreter();
    if (g_shareMode) s.redrawCounter = 0;
    if (g_syncMode == SYNC_MODE_SYNC) run::ClearSyncBlock();
    if (OpenRunNcSource() == 0) s.ncMissing = 1;
    while (s.ncMissing == 0 && g_ncEndState < NC_END && !StopRequested()) {
        NextMove();
        if (g_ncError > 0) break;
        if (RunBlock(window, run) != SIM_GO_ON) break;
    }
    // A signal asking the program to stop ends the run as an aborted one.
    if (StopRequested()) CheckAbortKey(window);
    EndSimRun(window, run);
}

void ResetSimPluginRun() {
    g_simPluginSet = {};
    g_simPlugin = 0;
    g_simPathTypes[0] = g_simPathTypes[1] = g_simPathTypes[2] = 1;
}

}  // namespace kx
