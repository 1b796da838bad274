#include "run/move_stepping.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "run/run_context.h"
#include "run/run_observer.h"
#include "run/run_observer.h"
#include "run/run_state.h"
#include "cutting/cut_position.h"
#include "cutting/cut_results.h"
#include "definitions/controller_file.h"
#include "definitions/current_tool.h"
#include "definitions/define_settings.h"
#include "definitions/settings.h"
#include "definitions/tool_settings.h"
#include "definitions/tool_tables.h"
#include "model/common.h"
#include "model/cut_services.h"
#include "model/nc_services.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "model/view_values.h"
#include "model/work_define.h"
#include "model/work_grid.h"
#include "nc/line_source.h"
#include "nc/modal_state.h"
#include "nc/nc_move.h"
#include "nc/next_move.h"
#include "nc/nurbs_moves.h"
#include "platform/messages.h"
#include "platform/stop_request.h"

namespace kx {

using namespace platform;

namespace {

bool IsArc(int motion) {
    return motion == MOVE_ARC_CW || motion == MOVE_ARC_CCW;
}

void PlayLoop(int sound) {
    if (!g_soundsOn || (g_runSession.core.runMode != RUN_REAL && g_runSession.core.runMode != RUN_SKIP))
        return;
    run::PlayLoop(sound);
}

void SetStepGridPos() {
    g_runSession.core.stepPoint[0] = g_runSession.core.controlPoint[0] - g_gridOrigin[0];
    g_runSession.core.stepPoint[1] = g_runSession.core.controlPoint[1] - g_gridOrigin[1];
    g_runSession.core.stepPoint[2] = g_runSession.core.controlPoint[2];
}

bool AnyHit() {
    return g_runSession.core.hits.arbor || g_runSession.core.hits.taper ||
           g_runSession.core.hits.beyondHolder || g_runSession.core.hits.length ||
           g_runSession.core.hits.chip;
}

}  // namespace

// The step state after a sub-step's cut.
void ClassifyStep(bool rapid, double feed, int spindle) {
    RunSession& s = g_runSession;
    if (!g_cutHappened && g_contactState == 0) {
        if (!rapid && s.core.stepState != STEP_AIR_FEED) {
            PlayLoop(0);
            s.core.stepState = STEP_AIR_FEED;
        } else if (rapid && s.core.stepState != STEP_RAPID) {
            PlayLoop(0);
            s.core.stepState = STEP_RAPID;
        }
        return;
    }
    const bool fastMove = g_interferenceMode != 0 && (rapid || feed >= g_rapidFeedrate) &&
                          (!s.core.optimiseRun || g_contactState == 0);
    const bool spindleStands = g_spindleCheckMode != 0 && spindle == 0 && g_cutHappened;
    // A fast run tests no load limits: an overload left by an earlier run does not count.
    if (fastMove || spindleStands || AnyHit() || (s.overloadFlag && !s.core.fastRun)) {
        s.core.stepState = STEP_INTERFERENCE;
    } else if (s.core.stepState != STEP_CUTTING) {
        PlayLoop(1);
        s.core.stepState = STEP_CUTTING;
    }
}

// The quads around a changed node reach out to its unchanged neighbours, whose screen points can
// lie well outside the points the kernels grew the changed area by (a tall wall drawn at a slant):
// the changed area is grown by the screen box of everything the tool can reach this sub-step, one
// lattice step wider, from the floor to the top of the model, so that the redraw repaints every
// quad a cut changed and the picture stays equal to a full repaint.
void GrowDirtyRectAroundTool() {
    if (g_noDisplay || g_dirtyRect.minX > g_dirtyRect.maxX) return;
    const ToolEnvelope& e = g_toolEnvelope;
    double reach = std::max({e.footprintRadius, e.cuttingRadius, e.neckRadius});
    for (double r : e.holderStageRadius) reach = std::max(reach, r);
    for (double r : e.attachStageHalfWidth) reach = std::max(reach, r);
    reach += std::max(1, g_latticeStep) * g_pitch;
    const double x = g_runSession.core.stepPoint[0] + g_workOffset[0],
                 y = g_runSession.core.stepPoint[1] + g_workOffset[1];
    const double z[2] = {g_floorZ, g_modelMax[2]};
    for (int corner = 0; corner < 8; ++corner) {
        std::int16_t sx = 0, sy = 0;
        ProjectWithView(g_viewProjection, x + ((corner & 1) ? reach : -reach),
                        y + ((corner & 2) ? reach : -reach), z[(corner >> 2) & 1], sx, sy);
        DirtyRect& d = g_dirtyRect;
        d.maxX = std::max(d.maxX, static_cast<int>(sx));
        d.maxY = std::max(d.maxY, static_cast<int>(sy));
        d.minX = std::min(d.minX, static_cast<int>(sx));
        d.minY = std::min(d.minY, static_cast<int>(sy));
    }
}

namespace {

void Redraw() {
    RedrawDirtyRegion(g_toolDisplayOn);
    if (g_toolDisplayOn) run::MoveToolImage(g_runSession.core.controlPoint);
}

void WriteInterference2(int i, int n) {
    if (run::OpenInterference2Log()) run::WriteInterference2Entry(i, n, g_runSession.core.controlPoint);
}

}  // namespace

int Evaluate() {
    return run::EvaluateInterference();
}

namespace {

void CutHere(int step) {
    const int mode = g_runSession.core.runMode;
    CutAtToolPosition(g_workGrid, CutStep{mode, mode == RUN_RESULT ? 0 : step, g_runSession.stepIncrements[0],
                                          g_runSession.stepIncrements[1], g_runSession.stepIncrements[2]});
}

// The cutting engine ran out of memory at this position: the run ends with "Memory over! Try
// again!" (on the log line in an unattended run, which then fails).
int EndRunOutOfMemory(WindowId window) {
    run::ShowAlarmText(window, g_runSession.automaticRun, g_ncPath, kMemoryOverEn, kMemoryOverJa);
    g_runSession.runAborted = 1;
    if (g_runSession.automaticRun) g_exitStatus = -1;
    return MOVE_END_RUN;
}

// What decides whether the tool can touch a cell: how far its profile, holder and attachment
// reach out from its axis, and the extent of the grid.
struct MissTest {
    double reach = 0.0;      // from the tool axis, with a margin for the rounding to cells
    double stepReach = 0.0;  // the farthest one sub-step carries the tool
    double xMax = 0.0, yMax = 0.0;
    bool zApplies = true;  // the tip above the model's top cuts nothing
};

MissTest PrepareMissTest(double stepReach) {
    MissTest t;
    const ToolEnvelope& e = g_toolEnvelope;
    double reach = std::max({std::fabs(e.footprintRadius), std::fabs(e.cuttingRadius), std::fabs(e.neckRadius)});
    for (double r : e.holderStageRadius) reach = std::max(reach, std::fabs(r));
    // Attachments are square: their corners reach out by the half width times the root of 2.
    double square = std::fabs(e.attachOuterHalfWidth);
    for (double r : e.attachStageHalfWidth) square = std::max(square, std::fabs(r));
    reach = std::max(reach, square * 1.4143);
    t.reach = reach + 2.0 * std::fabs(g_pitch);
    // Safety over exactness: a sub-step wrongly taken for a miss would lose a cut.
    t.stepReach = stepReach * 1.001 + 1e-9;
    t.xMax = (g_gridNx - 1) * g_pitch;
    t.yMax = (g_gridNy - 1) * g_pitch;
    // The radius mill and the scribing tool have kernels of their own; only beside the grid is
    // sure for them.
    const int kind = g_currentTool.record.kind;
    t.zApplies = kind != TOOL_KEGAKI && kind != TOOL_RADIUS;
    return t;
}

// True when no tool position within slack of this control point can touch a cell: the tool and
// its holder lie beside the grid, or the tip lies above the model's top (the cutting engine's own
// tests, widened by slack).
bool MissesGrid(const MissTest& t, const double point[3], double slack) {
    if (!(g_pitch > 0.0) || g_gridNx < 1 || g_gridNy < 1) return false;
    double tip[3];
    for (int a = 0; a < 3; ++a) tip[a] = point[a] - (a < 2 ? g_gridOrigin[a] : 0.0) + g_workOffset[a];
    const int axis = std::clamp(g_axisOrientation.axes[2], 0, 2);
    tip[axis] -= g_currentTool.shift;
    const double r = t.reach + slack;
    if (tip[0] < -r || tip[0] > t.xMax + r || tip[1] < -r || tip[1] > t.yMax + r) return true;
    return t.zApplies && tip[2] - slack > g_modelMax[2];
}

// How many sub-steps from `first` on (up to `last`) surely cut nothing: 0 when `first` itself
// may cut. Stretches double while the ball around their middle sub-step that holds all of them
// misses the grid, so a move of any length is passed over in a few dozen tests.
template <typename PositionAt>
long long MissingSteps(const MissTest& t, long long first, long long last, const PositionAt& positionAt) {
    double p[3];
    positionAt(static_cast<double>(first), p);
    if (!MissesGrid(t, p, 0.0)) return 0;
    long long count = 1;
    for (;;) {
        const long long next = std::min(2 * count, last - first + 1);
        if (next <= count) break;
        const long long middle = first + (next - 1) / 2;
        positionAt(static_cast<double>(middle), p);
        const double slack = static_cast<double>(first + next - 1 - middle) * t.stepReach;
        if (!MissesGrid(t, p, slack)) break;
        count = next;
    }
    return count;
}

// The bookkeeping of sub-steps passed over: what an air step leaves behind.
void PassStepsInAir(bool rapid, double feed, int spindle) {
    ResetPositionResults();
    if (g_runSession.core.runMode == RUN_REAL) g_dirtyRect = DirtyRect{};
    ClassifyStep(rapid, feed, spindle);
}

void RecordOptimised(int step) {
    if (!g_runSession.core.optimiseRun) return;
    run::RecordOptimisedStep(g_contactState != 0 ? 1 : 0, step);
}

}  // namespace

int EndOfMove() {
    if (g_runSession.runAborted) return MOVE_END_RUN;
    if (g_runSession.core.stepState == STEP_INTERFERENCE && Evaluate() == INTERFERENCE_END_RUN)
        return MOVE_END_RUN;
    if (g_interferenceState != 0) run::WriteInterferenceEntry();
    return MOVE_DONE;
}

bool RunKeyDown(WindowId window, int virtualKey) {
    return GetForegroundWindow() == window && window != NO_WINDOW && IsKeyDown(virtualKey);
}

bool CloseRequested() {
    return g_mainWindow != NO_WINDOW && MessagePosted(g_mainWindow, WM_CLOSE);
}

bool CheckAbortKey(WindowId window) {
    // SIGINT or SIGTERM: whoever sent it wants the program to stop, whatever the mode, so the run
    // ends as an aborted one and the process fails. A close of the window ends the run as the
    // abort key does, whatever the mode, and the close that waits in the queue follows.
    const bool stop = StopRequested();
    if (stop || CloseRequested() || (g_syncMode == SYNC_MODE_NO && RunKeyDown(window, g_escapeKey))) {
        if (g_soundsOn) run::StopSounds();
        g_runSession.runAborted = 1;
        if (g_exitFailureOnAbort || stop) g_exitStatus = -1;
        return true;
    }
    return false;
}

void OpenLimitPointFile(int toolNo) {
    if (toolNo < 0 || static_cast<std::size_t>(toolNo) >= g_toolLimits.size()) return;
    OpenLimitPointFileForKind(g_toolLimits[static_cast<std::size_t>(toolNo)].kind);
}

void CheckLoadLimits(double feed, int motion, int lineNo) {
    RunSession& s = g_runSession;
    if (s.core.optimiseRun || motion == MOVE_RAPID || !g_cutHappened) return;
    const int tool = g_currentToolNo;
    if (tool < 0 || static_cast<std::size_t>(tool) >= g_toolLimits.size()) return;
    const ToolLimitRecord& limit = g_toolLimits[static_cast<std::size_t>(tool)];
    if (limit.kind == LIMIT_NONE || !(s.stepLength > 0.0)) return;
    s.volumePerLength = g_cutVolume / s.stepLength;
    s.momentPerLength = g_cutMoment / s.stepLength;
    const int dir = (g_positionDirection >= 0 && g_positionDirection <= 3) ? g_positionDirection : 0;
    const double value = limit.limits[static_cast<std::size_t>(dir)];
    if (!(value > 0.0)) return;
    double compared = s.volumePerLength;
    if (limit.kind != LIMIT_VOLUME && limit.kind != LIMIT_VOLUME_LOG) {
        s.removalRate = s.volumePerLength * feed * (1.0 / 60.0);
        compared = s.removalRate;
    }
    if (!(compared > value)) return;
    if (limit.kind == LIMIT_VOLUME || limit.kind == LIMIT_VOLUME_RATE) {
        s.overloadFlag = 1;
        g_contact.toolNo = tool;
        g_contact.direction = g_positionDirection;
        for (int a = 0; a < 3; ++a) g_contact.controlPoint[a] = s.core.controlPoint[a];
        return;
    }
    if (g_limitFile == nullptr) OpenLimitPointFile(tool);
    if (g_limitFile == nullptr) return;
    const char* tail = g_positionDirection == 1   ? "(V)\n"
                       : g_positionDirection == 2 ? "(U)\n"
                       : g_positionDirection == 3 ? "(D)\n"
                                                  : "(A)\n";
    std::fprintf(g_limitFile, "%d:X%fY%fZ%f:%f%s", lineNo, s.core.controlPoint[0], s.core.controlPoint[1],
                 s.core.controlPoint[2], compared, tail);
    ++g_limitFileLines;
}

void PrepareCutMoveInputs() {
    CutMoveInputs& in = g_cutMoveInputs;
    in.motionMode = g_move.motion;
    in.plane = g_planeCode;
    in.feed = g_move.feed;
    in.moveLineNo = g_move.lineNo;
    in.mainLineNo = g_lineNo;
    in.inSubprogram = g_subStack.level > 0 ? 1 : 0;
    in.generated = g_move.fromSequence;
    in.offsetAlarmPending = g_offsetAlarmPending;
}

double MoveLengthOfCurrentMove(bool rotationActive) {
    const NcMove& m = g_move;
    if (IsArc(m.motion)) {
        const double rise = rotationActive ? m.helixRise : m.endM[g_planeAxes[2]] - m.startM[g_planeAxes[2]];
        return std::sqrt(m.arcLength * m.arcLength + rise * rise);
    }
    const double dx = m.endM[0] - m.startM[0], dy = m.endM[1] - m.startM[1], dz = m.endM[2] - m.startM[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

int RunMoveSteps(WindowId window) {
    RunSession& session = g_runSession;
    const NcMove& m = g_move;
    const bool arc = IsArc(m.motion);
    const bool rotation = g_rotation.state != ROTATION_OFF;
    const bool rapid = m.motion == MOVE_RAPID;
    const int a0 = g_planeAxes[0], a1 = g_planeAxes[1], a2 = g_planeAxes[2];
    const bool scribe = g_currentTool.record.kind == TOOL_KEGAKI;

    const bool fast = session.core.fastRun != 0;
    session.moveLength = MoveLengthOfCurrentMove(rotation);
    const double pitch = CutStepPitch();
    const int n = fast ? FastSubStepCount(session.moveLength, pitch, g_minMoveLength, session.axialMove != 0)
                       : SubStepCount(session.moveLength, pitch, g_minMoveLength, scribe,
                                      g_currentTool.record.diameter);
    if (n == 0) return MOVE_DONE;
    session.stepLength = session.moveLength / n;
    double delta[3];
    for (int a = 0; a < 3; ++a) delta[a] = m.endM[a] - m.startM[a];
    if (arc) {
        session.stepAngle = m.arcAngle / n;
        if (m.motion == MOVE_ARC_CW) session.stepAngle = -session.stepAngle;
        session.stepIncrements[0] = session.stepIncrements[1] = 0.0;
        session.stepIncrements[2] = static_cast<float>(delta[a2] / n);
    } else {
        session.stepAngle = 0.0;
        session.stepIncrements[0] = delta[a0] / n;
        session.stepIncrements[1] = delta[a1] / n;
        session.stepIncrements[2] = delta[a2] / n;
    }
    // A single short step would overstate the load of the cells it touches: the kernels spread it.
    session.core.shortStepLoad = ShortStepLoad{};
    if (n == 1 && !fast && !session.axialMove && g_peakFilter &&
        g_currentTool.record.kind != TOOL_TAPERBALL && session.stepLength < 0.2 * g_pitch) {
        session.core.shortStepLoad.armed = 1;
        session.core.shortStepLoad.depthThreshold = 5.0 * session.stepLength;
        session.core.shortStepLoad.bandWidth = std::hypot(delta[0], delta[1]);
        session.core.shortStepLoad.factor =
            g_cellArea > 0.0 ? (delta[0] * delta[0] + delta[1] * delta[1]) / g_cellArea : 1.0;
    }
    PrepareCutMoveInputs();

    // Where the tool stands after sub-step i (1 <= i < n; the last one lands on the end itself).
    auto positionAt = [&](double i, double out[3]) {
        if (!arc) {
            for (int a = 0; a < 3; ++a) out[a] = m.startM[a] + i * (delta[a] / n);
            return;
        }
        const double t = i / n;
        const double r = m.r0 * (1.0 - t) + m.r1 * t;
        const double angle = i * session.stepAngle;
        const double c = std::cos(angle), s = std::sin(angle);
        if (!rotation) {
            out[a0] = m.centreM[a0] + r * (c * m.u0[a0] - s * m.u0[a1]);
            out[a1] = m.centreM[a1] + r * (s * m.u0[a0] + c * m.u0[a1]);
            out[a2] = m.startM[a2] + i * session.stepIncrements[2];
        } else {
            // The arc in its own tilted plane: radius along the start vector and the tangent,
            // the rise along the normal.
            const double rise = i * m.helixRise / n;
            for (int a = 0; a < 3; ++a) out[a] = m.centreM[a] + r * (c * m.u0[a] + s * m.t0[a]) + rise * m.normal[a];
        }
    };
    // The farthest one sub-step can carry the tool: a chord is no longer than its arc, and the
    // radius and the rise change evenly.
    double stepReach = 0.0;
    if (!arc) {
        stepReach = std::sqrt(delta[0] * delta[0] + delta[1] * delta[1] + delta[2] * delta[2]) / n;
    } else {
        const double rise = rotation ? m.helixRise : delta[a2];
        stepReach = std::max(std::fabs(m.r0), std::fabs(m.r1)) * std::fabs(session.stepAngle) +
                    (std::fabs(m.r1 - m.r0) + std::fabs(rise)) / n;
    }
    const MissTest miss = PrepareMissTest(stepReach);

    for (long long i = 1; i <= n; ++i) {
        for (int a = 0; a < 3; ++a)
            session.core.prevControlPoint[a] = (i == 1) ? m.startM[a] : session.core.controlPoint[a];
        if (i > 1 && i < n) {
            // Sub-steps where the tool can touch no cell cut nothing: they are passed over as a
            // whole, so a move far beside the grid costs no more than a short one.
            const long long skipped = MissingSteps(miss, i, n - 1, positionAt);
            if (skipped > 0) {
                i += skipped - 1;
                positionAt(static_cast<double>(i), session.core.controlPoint);
                SetStepGridPos();
                PassStepsInAir(rapid, m.feed, m.spindle);
                if (CheckAbortKey(window)) break;
                session.runAborted = 0;
                continue;
            }
        }
        if (i == n) {
            for (int a = 0; a < 3; ++a) session.core.controlPoint[a] = m.endM[a];
        } else {
            positionAt(static_cast<double>(i), session.core.controlPoint);
        }
        if (arc) session.stepAngleNow = static_cast<double>(i) * session.stepAngle;
        SetStepGridPos();
        if (g_pumpDuringRun) PumpMessagesThrottled();

        // n fits an int, so every sub-step number does.
        const int step = static_cast<int>(i);
        if (session.core.runMode != RUN_RESULT) run::DrawControlPointCells(window, step);
        CutHere(step);
        if (g_cutMemoryOver) return EndRunOutOfMemory(window);
        if (g_cutHappened && (session.core.runMode == RUN_REAL || session.core.runMode == RUN_SKIP))
            GrowDirtyRectAroundTool();

        if (!fast) CheckLoadLimits(m.feed, m.motion, g_lineNo);
        if (session.core.optimiseRun) {
            session.volumePerLength = g_cutVolume / session.stepLength;
            session.momentPerLength = g_cutMoment / session.stepLength;
            RecordOptimised(step);
        }
        ClassifyStep(rapid, m.feed, m.spindle);

        if (session.core.runMode == RUN_REAL) {
            if (session.core.stepState == STEP_CUTTING || session.core.stepState == STEP_INTERFERENCE)
                Redraw();
        } else if (session.core.runMode == RUN_SKIP) {
            if (i == n || session.core.stepState == STEP_INTERFERENCE) {
                Redraw();
            } else if (!StopRequested() && !CloseRequested()) {
                // The abort key waits for the move's end here; a stop from outside or a close
                // does not.
                continue;
            }
        }
        if (session.core.stepState == STEP_INTERFERENCE) {
            if (!fast) WriteInterference2(step, n);
            if (Evaluate() == INTERFERENCE_END_RUN) return MOVE_END_RUN;
        }
        // A fast run in the result mode reads the abort key once a block; a stop from outside
        // cannot wait for the end of a move that may take hours.
        if ((!fast || session.core.runMode == RUN_SKIP || StopRequested()) && CheckAbortKey(window)) break;
        session.runAborted = 0;
    }
    return EndOfMove();
}

int RunNurbsSteps(WindowId window) {
    RunSession& s = g_runSession;
    const NurbsCurve& curve = g_nurbs;
    NcMove& m = g_move;
    const double feed = m.feed;
    const int spindle = m.spindle;
    int lastSpan = -1;
    if (curve.allocated != 0) {
        for (int j = NurbsLastSpan(); j >= NurbsFirstSpan(); --j)
            if (curve.knots[static_cast<std::size_t>(j) + 1] > curve.knots[static_cast<std::size_t>(j)]) {
                lastSpan = j;
                break;
            }
    }
    PrepareCutMoveInputs();
    s.stepIncrements[0] = s.stepIncrements[1] = s.stepIncrements[2] = 0.0;
    // Each piece is finalised from the end of the one before; the first from the move's start.
    double start[3];
    for (int a = 0; a < 3; ++a) start[a] = m.endM[a] = m.startM[a];
    // Pieces are numbered over the whole curve: the skip mode keeps the changed area of every
    // piece together until its one redraw after the last span.
    int piece = 0;
    bool aborted = false;
    for (int j = NurbsFirstSpan(); lastSpan >= 0 && j <= lastSpan && !aborted; ++j) {
        const double k0 = curve.knots[static_cast<std::size_t>(j)], k1 = curve.knots[static_cast<std::size_t>(j) + 1];
        if (!(k1 > k0)) continue;
        const int n = NurbsSpanSteps(NurbsSpanLength(j));
        for (int i = 1; i <= n; ++i) {
            ++piece;
            double p[3];
            if (!NurbsCurvePoint(j, i == n ? k1 : k0 + i * ((k1 - k0) / n), p)) break;
            // Every piece starts where the tool stands: the move's start for the first piece, the
            // previous piece's end after it.
            for (int a = 0; a < 3; ++a)
                s.core.prevControlPoint[a] = piece == 1 ? start[a] : s.core.controlPoint[a];
            for (int a = 0; a < 3; ++a) m.target[a] = p[a];
            FinaliseMove();
            for (int a = 0; a < 3; ++a) s.core.controlPoint[a] = m.endM[a];
            SetStepGridPos();
            if (g_pumpDuringRun) PumpMessagesThrottled();
            const double dx = m.endM[0] - s.core.prevControlPoint[0],
                         dy = m.endM[1] - s.core.prevControlPoint[1],
                         dz = m.endM[2] - s.core.prevControlPoint[2];
            s.stepLength = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (s.core.runMode != RUN_RESULT) run::DrawControlPointCells(window, piece);
            CutHere(piece);
            if (g_cutMemoryOver) return EndRunOutOfMemory(window);
            if (g_cutHappened && (s.core.runMode == RUN_REAL || s.core.runMode == RUN_SKIP))
                GrowDirtyRectAroundTool();
            if (!s.core.fastRun) CheckLoadLimits(feed, MOVE_NURBS, g_lineNo);
            if (s.core.optimiseRun && s.stepLength > 0.0) {
                s.volumePerLength = g_cutVolume / s.stepLength;
                s.momentPerLength = g_cutMoment / s.stepLength;
                RecordOptimised(1);
            }
            ClassifyStep(false, feed, spindle);
            const bool last = j == lastSpan && i == n;
            if (s.core.runMode == RUN_REAL) {
                if (g_cutHappened || g_contactState != 0) Redraw();
            } else if (s.core.runMode == RUN_SKIP) {
                if (last || s.core.stepState == STEP_INTERFERENCE) {
                    Redraw();
                } else if (!StopRequested()) {
                    continue;
                }
            }
            if (s.core.stepState == STEP_INTERFERENCE && Evaluate() == INTERFERENCE_END_RUN)
                return MOVE_END_RUN;
            if ((!s.core.fastRun || s.core.runMode == RUN_SKIP || StopRequested()) && CheckAbortKey(window)) {
                aborted = true;
                break;
            }
            s.runAborted = 0;
        }
    }
    const int result = EndOfMove();
    m.motion = MOVE_RAPID;
    return result;
}

}  // namespace kx
