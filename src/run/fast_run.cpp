#include "run/fast_run.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "run/run_context.h"
#include "run/run_observer.h"
#include "run/block_loop.h"
#include "run/move_stepping.h"
#include "run/run_end.h"
#include "run/run_observer.h"
#include "run/run_setup.h"
#include "run/run_state.h"
#include "cutting/cut_grid.h"
#include "cutting/cut_position.h"
#include "cutting/cut_results.h"
#include "cutting/segment_sweep.h"
#include "definitions/controller_file.h"
#include "definitions/current_tool.h"
#include "definitions/define_settings.h"
#include "definitions/settings.h"
#include "definitions/tool_settings.h"
#include "definitions/tool_tables.h"
#include "model/common.h"
#include "model/nc_services.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/undo.h"
#include "model/view_settings.h"
#include "model/view_values.h"
#include "model/work_grid.h"
#include "nc/line_source.h"
#include "nc/modal_state.h"
#include "nc/nc_move.h"
#include "platform/messages.h"

namespace kx {

using namespace platform;

namespace {

// Where the last cut of the run left the tool, and with which tool: a sweep leaves the disc at
// its start to the move before, which holds only when that move ended there with this tool.
struct LastCut {
    int valid = 0;
    int tool = -1;
    double point[3] = {0, 0, 0};
};
LastCut s_lastCut;

void NoteCutEnd() {
    s_lastCut.valid = 1;
    s_lastCut.tool = g_currentToolNo;
    for (int a = 0; a < 3; ++a) s_lastCut.point[a] = g_move.endM[a];
}

void PlaceControlPoint(const double p[3], const double prev[3]) {
    RunSession& s = g_runSession;
    for (int a = 0; a < 3; ++a) {
        s.core.controlPoint[a] = p[a];
        s.core.prevControlPoint[a] = prev[a];
    }
    s.core.stepPoint[0] = s.core.controlPoint[0] - g_gridOrigin[0];
    s.core.stepPoint[1] = s.core.controlPoint[1] - g_gridOrigin[1];
    s.core.stepPoint[2] = s.core.controlPoint[2];
}

bool IsArc(int motion) {
    return motion == MOVE_ARC_CW || motion == MOVE_ARC_CCW;
}

// Whether the current move is swept (else it is stepped).
bool SweepsMove() {
    const NcMove& m = g_move;
    const int kind = g_currentTool.record.kind;
    // The radius mill's ring and the scribing disc have kernels of their own, which a sweep with
    // the generic profile would not follow.
    if (kind == TOOL_RADIUS || kind == TOOL_KEGAKI) return false;
    const bool ball = kind == TOOL_BALL;
    if (m.motion == MOVE_RAPID || m.motion == MOVE_LINE) {
        if (g_runSession.axialMove) return false;
        return m.startM[2] == m.endM[2] || ball || SweepTakesRamp();
    }
    if (!IsArc(m.motion)) return false;
    // An arc in a plane tilted by a coordinate rotation has no sweep.
    if (g_rotation.state != ROTATION_OFF) return false;
    const int normal = g_planeAxes[2];
    if (normal != 2 && !ball) return false;
    // A helix is swept in the XY plane with a tool whose zones the sweep takes; else stepped.
    return m.startM[normal] == m.endM[normal] || (normal == 2 && SweepTakesHelix());
}

void FillSweepMove() {
    const NcMove& m = g_move;
    SweepMove& s = g_sweepMove;
    s.mode = m.motion;
    s.feed = m.feed;
    s.r0 = m.r0;
    s.r1 = m.r1;
    s.angle = m.arcAngle;
    for (int a = 0; a < 3; ++a) {
        s.startM[a] = m.startM[a];
        s.endM[a] = m.endM[a];
        s.centreM[a] = m.centreM[a];
        s.u0[a] = m.u0[a];
        s.u1[a] = m.u1[a];
    }
}

// The sweep may have normalised an arc given with a negative start radius.
void TakeBackNormalisedArc() {
    NcMove& m = g_move;
    const SweepMove& s = g_sweepMove;
    m.r0 = s.r0;
    m.r1 = s.r1;
    for (int a = 0; a < 3; ++a) {
        m.u0[a] = s.u0[a];
        m.u1[a] = s.u1[a];
    }
}

void CutCurrentPosition(int step) {
    CutAtToolPosition(g_workGrid, CutStep{g_runSession.core.runMode,
                                          g_runSession.core.runMode == RUN_RESULT ? 0 : step, 0.0, 0.0, 0.0});
}

// What the cut at the start found, kept over the sweep (which resets its results).
struct StartCut {
    int cut = 0;
    int hits[5] = {0, 0, 0, 0, 0};
    DirtyRect dirty;
};

// Whether the last cut left the tool where this move starts, with this tool.
bool StartsWhereLastCutEnded() {
    const NcMove& m = g_move;
    const LastCut& last = s_lastCut;
    return last.valid && last.tool == g_currentToolNo && last.point[0] == m.startM[0] &&
           last.point[1] == m.startM[1] && last.point[2] == m.startM[2];
}

StartCut CutStartDiscWhenNeeded() {
    StartCut found;
    const NcMove& m = g_move;
    if (StartsWhereLastCutEnded()) return found;
    PlaceControlPoint(m.startM, m.startM);
    for (double& v : g_runSession.stepIncrements) v = 0.0;
    CutCurrentPosition(1);
    found.cut = g_cutHappened;
    found.hits[0] = g_runSession.core.hits.arbor;
    found.hits[1] = g_runSession.core.hits.taper;
    found.hits[2] = g_runSession.core.hits.length;
    found.hits[3] = g_runSession.core.hits.chip;
    found.hits[4] = g_runSession.core.hits.beyondHolder;
    if (g_cutHappened && g_runSession.core.runMode == RUN_SKIP) GrowDirtyRectAroundTool();
    found.dirty = g_dirtyRect;
    return found;
}

void MergeStartCut(const StartCut& s) {
    g_cutHappened |= s.cut;
    g_runSession.core.hits.arbor |= s.hits[0];
    g_runSession.core.hits.taper |= s.hits[1];
    g_runSession.core.hits.length |= s.hits[2];
    g_runSession.core.hits.chip |= s.hits[3];
    g_runSession.core.hits.beyondHolder |= s.hits[4];
    DirtyRect& d = g_dirtyRect;
    d.maxX = std::max(d.maxX, s.dirty.maxX);
    d.maxY = std::max(d.maxY, s.dirty.maxY);
    d.minX = std::min(d.minX, s.dirty.minX);
    d.minY = std::min(d.minY, s.dirty.minY);
}

// The changed screen area of a swept move in the skip mode covers the quads around everything
// the tool reached: the box of the move, by its corners.
void GrowDirtyRectOverMove() {
    const NcMove& m = g_move;
    double lo[2] = {std::min(m.startM[0], m.endM[0]), std::min(m.startM[1], m.endM[1])};
    double hi[2] = {std::max(m.startM[0], m.endM[0]), std::max(m.startM[1], m.endM[1])};
    if (IsArc(m.motion)) {
        const double r = std::fabs(m.r0);
        lo[0] = std::min(lo[0], m.centreM[0] - r);
        lo[1] = std::min(lo[1], m.centreM[1] - r);
        hi[0] = std::max(hi[0], m.centreM[0] + r);
        hi[1] = std::max(hi[1], m.centreM[1] + r);
    }
    const double saved[3] = {g_runSession.core.stepPoint[0], g_runSession.core.stepPoint[1],
                             g_runSession.core.stepPoint[2]};
    for (int corner = 0; corner < 4; ++corner) {
        g_runSession.core.stepPoint[0] = ((corner & 1) ? hi[0] : lo[0]) - g_gridOrigin[0];
        g_runSession.core.stepPoint[1] = ((corner & 2) ? hi[1] : lo[1]) - g_gridOrigin[1];
        GrowDirtyRectAroundTool();
    }
    for (int a = 0; a < 3; ++a) g_runSession.core.stepPoint[a] = saved[a];
}

// The queued moves' own values for their step state, in their order.
struct QueuedStep {
    bool rapid = false;
    double feed = 0.0;
    int spindle = 0;
};
std::vector<QueuedStep> s_queuedSteps;
// No more moves wait than this: their findings are kept until the queue is cut.
constexpr std::size_t kMaxQueuedMoves = 4096;

// Whether the current swept move may wait in the queue (QueueSweep decides which arcs): a
// result run with nobody watching it between moves, and a move whose findings the run reads no
// further than its step state, which cannot become an interference (no fast move under
// INTERFERENCE, no cut with the spindle stopped under SPINDLE CHECK, no interference pending or
// run aborted). A move that starts elsewhere than the last cut ended first cuts the tool at its
// start: cut alone.
bool MayQueueMove() {
    const NcMove& m = g_move;
    const RunSession& s = g_runSession;
    if (SweepWorkerThreads() < 1 || s.core.runMode != RUN_RESULT || !g_noDisplay || g_syncMode != SYNC_MODE_NO ||
        g_shareMode)
        return false;
    if (m.motion != MOVE_RAPID && m.motion != MOVE_LINE && !IsArc(m.motion)) return false;
    if (g_modelKind != MODEL_GRID || g_interferenceState != 0 || s.runAborted ||
        s.core.stepState == STEP_INTERFERENCE)
        return false;
    if (g_interferenceMode != 0 && (m.motion == MOVE_RAPID || m.feed >= g_rapidFeedrate)) return false;
    if (g_spindleCheckMode != 0 && m.spindle == 0) return false;
    return StartsWhereLastCutEnded();
}

}  // namespace

void FlushFastCuts() {
    if (s_queuedSteps.empty()) return;
    const std::vector<unsigned char>& cut = CutQueuedSweeps();
    // Each move's step state in the program's order, as its own sweep would have left it.
    for (std::size_t i = 0; i < s_queuedSteps.size() && i < cut.size(); ++i) {
        const QueuedStep& q = s_queuedSteps[i];
        g_cutHappened = cut[i];
        if (g_cutHappened) g_modelKind = MODEL_GRID;
        ClassifyStep(q.rapid, q.feed, q.spindle);
    }
    s_queuedSteps.clear();
}

void ResetFastRunCuts() {
    s_lastCut = LastCut{};
    s_queuedSteps.clear();
    DropQueuedSweeps();
}

int CutFastMove(WindowId window) {
    NcMove& m = g_move;
    g_runSession.moveLength = MoveLengthOfCurrentMove(g_rotation.state != ROTATION_OFF);
    if (!(g_runSession.moveLength >= g_minMoveLength)) return MOVE_DONE;
    FillSweepMove();
    // A move beyond the sweep's reach is stepped: passed over, it would be a cut of the normal
    // run that the fast run leaves out without a word.
    if (!SweepsMove() || !SweepCanMeasure(g_sweepMove)) {
        FlushFastCuts();
        const int result = RunMoveSteps(window);
        NoteCutEnd();
        return result;
    }
    PrepareCutMoveInputs();
    if (MayQueueMove()) {
        if (s_queuedSteps.size() >= kMaxQueuedMoves) FlushFastCuts();
        bool queued = false;
        try {
            // Room first, so that a move is never queued without its step.
            if (s_queuedSteps.size() == s_queuedSteps.capacity())
                s_queuedSteps.reserve(std::max<std::size_t>(64, 2 * s_queuedSteps.capacity()));
            queued = QueueSweep(g_workGrid);
        } catch (const std::bad_alloc&) {
            queued = false;
        }
        if (queued) {
            if (IsArc(m.motion)) TakeBackNormalisedArc();
            s_queuedSteps.push_back(QueuedStep{m.motion == MOVE_RAPID, m.feed, m.spindle});
            PlaceControlPoint(m.endM, m.startM);
            NoteCutEnd();
            // The step state follows when the queue is cut; nothing of this move can end the run.
            return MOVE_DONE;
        }
    }
    FlushFastCuts();
    const StartCut start = CutStartDiscWhenNeeded();
    PlaceControlPoint(m.endM, m.startM);
    if (g_pumpDuringRun) PumpMessagesThrottled();
    const int answer = SweepSegment(g_workGrid, g_runSession.core.runMode);
    if (IsArc(m.motion)) TakeBackNormalisedArc();
    if (answer == -1) {
        // The arc passes an extreme point of its circle: stepped instead.
        const int result = RunMoveSteps(window);
        NoteCutEnd();
        return result;
    }
    MergeStartCut(start);
    NoteCutEnd();
    if (g_cutHappened) g_modelKind = MODEL_GRID;
    ClassifyStep(m.motion == MOVE_RAPID, m.feed, m.spindle);
    if (g_runSession.core.runMode == RUN_SKIP) {
        if (g_cutHappened && !g_noDisplay) GrowDirtyRectOverMove();
        RedrawDirtyRegion(g_toolDisplayOn);
        if (g_toolDisplayOn) run::MoveToolImage(m.endM);
        if (g_runSession.core.stepState == STEP_INTERFERENCE && Evaluate() == INTERFERENCE_END_RUN)
            return MOVE_END_RUN;
        CheckAbortKey(window);
    }
    return EndOfMove();
}

void StartFastRun(WindowId window, unsigned id, LParam) {
    RunSession& s = g_runSession;
    const int mode = (id == IDM_FAST_SKIP) ? RUN_SKIP : (id == IDM_FAST_RESULT) ? RUN_RESULT : RUN_IDLE;
    if (mode == RUN_IDLE || !(g_modelKind > 0)) return;
    // A command handed over by the throttled pump while a run goes on would start a run inside it.
    if (s.core.runMode != RUN_IDLE && !s.core.runPaused) return;
    s.core.fastRun = 1;
    ResetScribingKernel();
    // With the flag set the footprint has no tool-clearance margin.
    UpdateToolFootprint();
    SetCursor(IDC_WAIT);
    if (s.core.runPaused) {
        ResumePausedRun(window, mode);
        return;
    }
    // An overload an earlier run left stands: the fast run tests no load limits and ignores it.
    BeginFreshRun(window);
    s.core.stepState = STEP_CUTTING;
    if (g_progressBarOn) run::StartRunProgress(window, g_ncPath.c_str(), "加工状況", "Cutting");
    SaveWorkUndo();
    s.core.runMode = mode;
    // Subprograms stored in the program's own file are found only in its loaded copy: without it
    // an M98 P call of the fast run would do nothing.
    if (g_inFileSubMode) LoadProgramIntoMemory();
    ResetInterpreter();
    ResetFastRunCuts();
    // The sweep's own workers (the per-position cut of a fast run keeps to this thread).
    StartSweepWorkers();
    g_ncCellState = 1;
    if (g_shareMode) s.redrawCounter = 0;
    if (g_syncMode == SYNC_MODE_SYNC) run::ClearSyncBlock();
    if (OpenRunNcSource() == 0) {
        s.ncMissing = 1;
        s.runAborted = 1;
    }
    ResumeEntry(window);
}

}  // namespace kx
