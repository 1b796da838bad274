#include "nc/cutter_compensation.h"

#include <algorithm>
#include <cmath>

#include "definitions/controller_file.h"
#include "model/common.h"
#include "model/run_values.h"
#include "nc/block_interpreter.h"
#include "nc/line_source.h"
#include "nc/modal_state.h"
#include "nc/move_queues.h"
#include "nc/nc_errors.h"
#include "nc/nc_move.h"
#include "nc/nc_warnings.h"
#include "nc/next_move.h"
#include "nc/offset_geometry.h"
#include "nc/prescan.h"
#include "nc/word_readers.h"

namespace kx {

int g_outsideCorner = 0;
std::FILE* g_alarmFile = nullptr;
int g_offsetAlarmNew = 0;

namespace {

// The end code met while a cancel was pending under ONLY G40 OFFSET: the program ends once the
// cancel element has been handed out.
bool s_endAfterCancel = false;

// The G41/G42 block compensation starts again from once the cancel element is out.
bool s_restartHeld = false;
NcMove s_restartBlock;

void Copy3(double dst[3], const double src[3]) {
    for (int i = 0; i < 3; ++i) dst[i] = src[i];
}

bool IsArc(int mode) {
    return mode == MOVE_ARC_CW || mode == MOVE_ARC_CCW;
}

bool SameAfterRounding(const double p[3], const double q[3], int axis) {
    return RoundToResolution(p[axis]) == RoundToResolution(q[axis]);
}

void CopySnapshotOf(const NcMove& m, OffsetElement& o) {
    static_cast<MoveGeometry&>(o) = m;
    o.lineNo = m.lineNo;
    o.motion = m.motion;
    o.feed = m.feed;
}

void OffsetStraight(int kind, const NcMove& m, OffsetElement& o) {
    const int a = g_planeAxes[0], b = g_planeAxes[1], n = g_planeAxes[2];
    if (kind == COMP_KIND_CANCEL) {
        o.prev[a] = g_offsetCur.target[a];
        o.prev[b] = g_offsetCur.target[b];
        o.prev[n] = m.target[n];
        Copy3(o.target, m.target);
        return;
    }
    // The offset vector is worked out in single precision, as the controller does.
    const float da = static_cast<float>(m.target[a] - m.prev[a]);
    const float db = static_cast<float>(m.target[b] - m.prev[b]);
    double va = 0.0, vb = 0.0;
    const float length = std::sqrt(da * da + db * db);
    if (length > 0.0f) {
        const float r = static_cast<float>(m.cutterRadius);
        va = static_cast<double>(-db * r / length);
        vb = static_cast<double>(da * r / length);
    } else if (kind == COMP_KIND_NORMAL) {
        // A block without plane travel (a G52 block that ends the element) has no direction of
        // its own: the tool keeps the offset the element before it ended with.
        va = g_offsetCur.target[a] - g_curSnapshot.target[a];
        vb = g_offsetCur.target[b] - g_curSnapshot.target[b];
    }
    if (kind == COMP_KIND_NORMAL) {
        o.prev[a] = m.prev[a] + va;
        o.prev[b] = m.prev[b] + vb;
        o.prev[n] = m.prev[n];
    }
    o.target[a] = m.target[a] + va;
    o.target[b] = m.target[b] + vb;
    o.target[n] = m.target[n];
}

void OffsetArc(int kind, const NcMove& m, OffsetElement& o) {
    const int a = g_planeAxes[0], b = g_planeAxes[1], n = g_planeAxes[2];
    double d = static_cast<double>(static_cast<float>(m.cutterRadius));
    if (m.motion == MOVE_ARC_CCW) d = -d;
    if (kind != COMP_KIND_STARTUP) {
        o.r0 = m.r0 + d;
        o.prev[a] = m.prev[a] + m.u0[a] * d;
        o.prev[b] = m.prev[b] + m.u0[b] * d;
        o.prev[n] = m.prev[n];
    }
    if (kind != COMP_KIND_CANCEL) {
        o.r1 = m.r1 + d;
        o.target[a] = m.target[a] + m.u1[a] * d;
        o.target[b] = m.target[b] + m.u1[b] * d;
        o.target[n] = m.target[n];
    }
    if (m.r0 <= 0.0) return;
    // The tool on the inside of a concave arc runs a shorter path: the feed at the cutting edge
    // stays the programmed one unless the controller keeps the programmed feed at the centre.
    const double inner = std::fabs(m.r0 + d);
    if (kind != COMP_KIND_STARTUP && g_concaveArcFeedAdjust != 0 && d < 0.0 &&
        inner > 1.0 / static_cast<double>(std::max(g_unitDivisor, 1)))
        o.feed = std::max(0.0, inner * m.feed / m.r0);
    o.arcLength = std::fabs(o.r1 + o.r0) * m.arcLength / m.r0 * 0.5;
    if (RoundToResolution(o.r0) < 0 || RoundToResolution(o.r1) < 0) {
        if (g_checkReverseArc != 0) {
            g_ncError = NC_ERR_REVERSE_ARC;
        } else {
            // The arc is cut reversed, as the machine without the check would; the user is told.
            NoteNcWarning(NC_WARN_REVERSE_OFFSET_ARC);
        }
    }
}

// The direction of an element at its end (atEnd) or at its start.
void Direction(const MoveSnapshot& s, bool atEnd, double& da, double& db) {
    const int a = g_planeAxes[0], b = g_planeAxes[1];
    const double* u = atEnd ? s.u1 : s.u0;
    if (s.motion == MOVE_ARC_CW) {
        da = u[b];
        db = -u[a];
    } else if (s.motion == MOVE_ARC_CCW) {
        da = -u[b];
        db = u[a];
    } else {
        da = s.target[a] - s.prev[a];
        db = s.target[b] - s.prev[b];
    }
}

void OpenAlarmFileOnce() {
    if (g_alarmFile != nullptr) return;
    g_alarmFile = OpenStream("alarm.txt", "w");
    if (g_alarmFile != nullptr) std::fputs("<<< ALARM INFORMATION >>>\n--------------", g_alarmFile);
}

// The offset elements do not meet at an inside corner: the tool would cut into the wall of the
// next element or leave material. Written while alarm.txt is open; always raised for the run.
void ReportInterference() {
    if (g_inPreScan != 0) return;
    if (g_radiusCheckOn == 0) {
        // Nothing stops or marks the cut; the run says at its end that the path was not checked.
        NoteNcWarning(NC_WARN_UNCHECKED_INTERFERENCE);
        return;
    }
    if (g_radiusCheckList != 0) OpenAlarmFileOnce();
    if (g_alarmFile != nullptr) {
        std::fprintf(g_alarmFile, "\nINTERFERENCE IN RADIUS(%.3f) OFFSET\n", g_move.cutterRadius);
        std::fprintf(g_alarmFile, "%d:%s", g_lineNo, g_ncLine.c_str());
    }
    g_offsetAlarmPending = 1;
    g_offsetAlarmNew = 1;
}

double LastQueuedToolAxisValue(bool& any) {
    const int count = std::clamp(g_axisMoveQueue.count, 0, AXIS_QUEUE_MAX);
    any = count > 0;
    return any ? g_axisMoveEntries[static_cast<std::size_t>(count - 1)].value : 0.0;
}

void OutsideCorner(CornerMoves& corner) {
    const int a = g_planeAxes[0], b = g_planeAxes[1], n = g_planeAxes[2];
    const double r = g_move.cutterRadius;
    const double* p1 = g_offsetPrev.target;
    const double* p2 = g_offsetCur.prev;
    const double* pc = g_prevSnapshot.target;
    if (g_rotation.cornerArcRequest != 0) {
        g_rotation.cornerArcRequest = 0;
        corner.count = 1;
        corner.mode[0] = r > 0 ? MOVE_ARC_CW : MOVE_ARC_CCW;
        Copy3(corner.point[0], p2);
        Copy3(corner.centre, pc);
        return;
    }
    OffsetCornerPoints points;
    int error = 0;
    BuildOffsetCorner(r > 0 ? 2 : 3, p1, p2, pc, std::fabs(r), a, b, points, error);
    bool queued = false;
    const double z = LastQueuedToolAxisValue(queued);
    corner.count = points.count;
    for (int i = 0; i < points.count; ++i) {
        corner.mode[i] = MOVE_LINE;
        Copy3(corner.point[i], points.point[i]);
        if (queued) corner.point[i][n] = z;
    }
}

// The radius and unit vector from an arc's centre to a point on it (the vector kept when the
// point is the centre).
double RadiusTowards(const double point[3], const double centre[3], double u[3]) {
    const int a = g_planeAxes[0], b = g_planeAxes[1];
    const double ua = point[a] - centre[a], ub = point[b] - centre[b];
    const double r = std::hypot(ua, ub);
    if (r > 0) {
        u[a] = ua / r;
        u[b] = ub / r;
    }
    return r;
}

// Trims the previous element (now in g_move) to the meeting point and starts the current one
// there.
void TrimAtMeeting(const OffsetMeeting& m) {
    OffsetElement& cur = g_offsetCur;
    Copy3(cur.prev, m.pointB);
    if (IsArc(g_curSnapshot.motion)) {
        cur.arcLength *= 1.0 - m.paramB;
        g_curSnapshot.arcAngle *= 1.0 - m.paramB;
        cur.r0 = RadiusTowards(cur.prev, g_curSnapshot.centre, g_curSnapshot.u0);
    }
    NcMove& prev = g_move;
    Copy3(prev.target, m.pointA);
    if (IsArc(prev.motion)) {
        prev.arcLength = g_offsetPrev.arcLength * m.paramA;
        prev.arcAngle = g_prevSnapshot.arcAngle * m.paramA;
        prev.r1 = RadiusTowards(m.pointA, prev.centre, prev.u1);
    }
}

void InsideCorner(CornerMoves& corner) {
    const int a = g_planeAxes[0], b = g_planeAxes[1], n = g_planeAxes[2];
    const double* p1 = g_offsetPrev.target;
    const double* p2 = g_offsetCur.prev;
    const bool samePlane = SameAfterRounding(p1, p2, a) && SameAfterRounding(p1, p2, b);
    const OffsetMeeting* meeting = nullptr;
    OffsetIntersection found;
    if (!samePlane) {
        const OffsetPath pa{g_prevSnapshot.motion, g_offsetPrev.prev, g_offsetPrev.target,
                            g_prevSnapshot.centre, g_offsetPrev.r0};
        const OffsetPath pb{g_curSnapshot.motion, g_offsetCur.prev, g_offsetCur.target, g_curSnapshot.centre,
                            g_offsetCur.r0};
        IntersectOffsetElements(pa, pb, a, b, found);
        meeting = NearestMeeting(found, g_prevSnapshot.target, a, b);
    }
    EmitPreviousOffsetMove();
    if (meeting != nullptr) {
        TrimAtMeeting(*meeting);
        return;
    }
    if (samePlane && SameAfterRounding(p1, p2, n)) return;
    corner.count = 1;
    corner.mode[0] = MOVE_LINE;
    Copy3(corner.point[0], p2);
    // An element without plane travel (a G52 block) has no corner to check.
    const bool directionless = g_prevSnapshot.motion <= MOVE_LINE &&
                               g_prevSnapshot.prev[a] == g_prevSnapshot.target[a] &&
                               g_prevSnapshot.prev[b] == g_prevSnapshot.target[b];
    if (!directionless && (std::fabs(p1[a] - p2[a]) > 0.01 || std::fabs(p1[b] - p2[b]) > 0.01))
        ReportInterference();
}

bool ReadSearchLine() {
    for (;;) {
        if (ReadNextNcLine() != 0) return true;
        if (g_ncError > 0 || g_ncEndState != 0) return false;
        // The end of a subprogram file: the search goes on in the calling level.
    }
}

// The cancel completed at a block that does not move (G40 alone under ONLY G40 RESET, the end
// code under ONLY G40 OFFSET): the element before it ends at its offset end, and the next call
// takes the tool back to the programmed point.
void CompleteCancelHere() {
    CompensateSegment(COMP_KIND_CANCEL);
    if (g_ncError > 0) return;
    SaveMoveState();
    EmitPreviousOffsetMove();
    MarkElementHandedOut();
}

void StraightIfStill() {
    // A block of the arc mode that does not move is taken as a straight element without travel.
    if (IsArc(g_move.motion) && g_move.arcLength == 0.0) g_move.motion = MOVE_LINE;
}

}  // namespace

void CompensateSegment(int kind) {
    const NcMove& m = g_move;
    OffsetElement& o = g_offsetNew;
    CopySnapshotOf(m, o);
    if (IsArc(m.motion) && m.arcLength != 0.0)
        OffsetArc(kind, m, o);
    else
        OffsetStraight(kind, m, o);
}

void ClassifyOffsetCorner() {
    double pa = 0, pb = 0, ca = 0, cb = 0;
    Direction(g_prevSnapshot, true, pa, pb);
    Direction(g_curSnapshot, false, ca, cb);
    const double cross = pa * cb - pb * ca;
    const double r = g_move.cutterRadius;
    g_outsideCorner = ((r < 0 && cross > 0) || (r > 0 && cross < 0)) ? 1 : 0;
}

bool MovesInPlane() {
    const NcMove& m = g_move;
    const int a = g_planeAxes[0], b = g_planeAxes[1];
    if (m.motion == MOVE_RAPID || m.motion == MOVE_LINE)
        return m.prev[a] != m.target[a] || m.prev[b] != m.target[b];
    if (IsArc(m.motion)) return m.arcLength != 0.0;
    return false;
}

void SettleOffsetCorner(CornerMoves& corner) {
    corner = CornerMoves{};
    ClassifyOffsetCorner();
    if (g_outsideCorner != 0) {
        OutsideCorner(corner);
        EmitPreviousOffsetMove();
    } else {
        InsideCorner(corner);
    }
}

void HandOutStartUpElement() {
    const int a = g_planeAxes[0], b = g_planeAxes[1];
    // No corner at the first joint: the start-up element runs to where the second one starts.
    EmitPreviousOffsetMove();
    NcMove& m = g_move;
    m.target[a] = g_offsetCur.prev[a];
    m.target[b] = g_offsetCur.prev[b];
    if (IsArc(m.motion)) m.r1 = RadiusTowards(m.target, m.centre, m.u1);
    MarkElementHandedOut();
}

void MarkElementHandedOut() {
    NcMove& m = g_move;
    m.axisGiven = 1;
    m.fromSequence = 0;
    for (int a = 0; a < 3; ++a) m.delta[a] = m.target[a] - m.prev[a];
    if (IsArc(m.motion)) g_arcFlipPending = 1;
}

bool QueueToolAxisMotion() {
    const int n = g_planeAxes[2];
    if (g_move.target[n] == g_move.prev[n]) return true;
    MoveListState& q = g_axisMoveQueue;
    if (q.count < 0 || q.count >= AXIS_QUEUE_MAX) {
        g_ncError = NC_ERR_COMP_QUEUE_FULL;
        return false;
    }
    AxisQueueEntry& e = g_axisMoveEntries[static_cast<std::size_t>(q.count)];
    e.mode = g_move.motion == MOVE_RAPID ? MOVE_RAPID : MOVE_LINE;
    e.value = g_move.target[n];
    e.lineNo = g_lineNo;
    ++q.count;
    return true;
}

int StartCutterCompensation() {
    // A G41/G42 block without motion starts on the next block that moves.
    bool moves = false;
    for (int i = 0; i < 3; ++i) moves = moves || g_move.target[i] != g_move.prev[i];
    if (!moves && g_move.motion <= MOVE_LINE) {
        for (;;) {
            if (!ReadSearchLine()) {
                g_skipMove = 1;
                return 1;
            }
            if (AtEndCode()) {
                if (g_subStack.level > 0) continue;  // the end of a subprogram: read on
                EndProgramAtEndCode();
                g_skipMove = 1;
                return 1;
            }
            InterpretCurrentLine();
            if (g_ncError > 0) return 1;
            // Nothing has been offset yet: a G40 and a new G41/G42 before the first element leave
            // the compensation simply on.
            if (g_compRestartInBlock != 0 && g_compState == COMP_CANCEL_PENDING) g_compState = COMP_ON;
            if (g_move.motion > MOVE_LINE) break;
            bool any = false;
            for (int i = 0; i < 3; ++i) any = any || g_move.target[i] != g_move.prev[i];
            if (any) break;
        }
    }
    StraightIfStill();
    CompensateSegment(COMP_KIND_STARTUP);
    if (g_ncError > 0) return 1;
    SaveMoveState();
    for (;;) {
        if (!ReadSearchLine()) {
            if (g_ncError <= 0) HandOutHeldElementAtEnd();
            return 1;
        }
        if (AtEndCode()) {
            if (g_subStack.level > 0) continue;
            HandOutHeldElementAtEnd();
            return 1;
        }
        InterpretCurrentLine();
        if (g_ncError > 0) return 1;
        if (g_compRestartInBlock != 0 && g_compState == COMP_CANCEL_PENDING) {
            // The start-up element runs to its own offset end, then the cancel and the new start.
            if (HoldRestartBlock()) CompleteCancelHere();
            return 1;
        }
        if (MovesInPlane()) break;
        if (!QueueToolAxisMotion()) return 1;
    }
    StraightIfStill();
    CompensateSegment(g_compState == COMP_CANCEL_PENDING ? COMP_KIND_CANCEL : COMP_KIND_NORMAL);
    if (g_ncError > 0) return 1;
    SaveMoveState();
    HandOutStartUpElement();
    return 1;
}

void ContinueCutterCompensation() {
    RestoreCurrentMove();
    for (;;) {
        if (AtEndCode()) {
            if (g_subStack.level == 0) {
                HandOutHeldElementAtEnd();
                return;
            }
        } else {
            const CompState before = g_compState;
            InterpretCurrentLine();
            if (g_ncError > 0) return;
            if (g_compRestartInBlock != 0 && g_compState == COMP_CANCEL_PENDING) {
                if (HoldRestartBlock()) CompleteCancelHere();
                return;
            }
            if (g_localShiftChanged != 0) {
                // A local shift ends the element here: the previous one is handed out as it is.
                StraightIfStill();
                CompensateSegment(g_compState == COMP_CANCEL_PENDING ? COMP_KIND_CANCEL : COMP_KIND_NORMAL);
                if (g_ncError > 0) return;
                SaveMoveState();
                EmitPreviousOffsetMove();
                MarkElementHandedOut();
                if (g_axisMoveQueue.count > 0 || g_cycleSeq.count > 0)
                    Copy3(g_workOffset, g_workOffsetBefore);
                return;
            }
            if (MovesInPlane()) break;
            if (before == COMP_ON && g_compState == COMP_CANCEL_PENDING && g_onlyG40Mode == 2) {
                CompleteCancelHere();
                return;
            }
            if (!QueueToolAxisMotion()) return;
        }
        if (!ReadSearchLine()) {
            if (g_ncError <= 0) HandOutHeldElementAtEnd();
            return;
        }
    }
    const bool cancel = g_compState == COMP_CANCEL_PENDING;
    CompensateSegment(cancel ? COMP_KIND_CANCEL : COMP_KIND_NORMAL);
    if (g_ncError > 0) return;
    SaveMoveState();
    if (cancel) {
        // The element before the cancel ends at its offset end; the next call leaves the offset.
        EmitPreviousOffsetMove();
        MarkElementHandedOut();
        return;
    }
    CornerMoves corner;
    SettleOffsetCorner(corner);
    g_cycleSeq = MoveListState{};
    for (int i = 0; i < corner.count; ++i) AppendCycleSequence(corner.mode[i], corner.point[i]);
    if (corner.count > 0 && IsArc(corner.mode[0])) Copy3(g_cycleSeqCentre, corner.centre);
    MarkElementHandedOut();
}

void HandOutCancelElement() {
    EmitCurrentOffsetMove();
    NcMove& m = g_move;
    bool moves = false;
    if (IsArc(m.motion)) {
        moves = m.arcLength != 0.0;
    } else {
        for (int i = 0; i < 3; ++i) moves = moves || m.prev[i] != m.target[i];
    }
    MarkElementHandedOut();
    m.axisGiven = moves ? 1 : 0;
    g_compState = COMP_OFF;
    if (s_endAfterCancel) {
        s_endAfterCancel = false;
        g_distanceMode = 0;
        g_ncEndState = NC_END;
    }
}

void HandOutHeldElementAtEnd() {
    if (g_compState == COMP_CANCEL_PENDING && g_onlyG40Mode == 1) {
        // ONLY G40 OFFSET: the end completes the cancel; the program ends after it.
        StraightIfStill();
        CompleteCancelHere();
        s_endAfterCancel = true;
        g_ncEndState = NC_END_PENDING;
        return;
    }
    EmitCurrentOffsetMove();
    MarkElementHandedOut();
    g_compState = COMP_OFF;
    g_distanceMode = 0;
    g_ncEndState = (g_axisMoveQueue.count > 0 || g_cycleSeq.count > 0) ? NC_END_PENDING : NC_END;
}

bool HoldRestartBlock() {
    if (g_localShiftChanged != 0) {
        g_ncError = NC_ERR_UNSUPPORTED_CODE;
        g_ncErrorName = "G41/G42+G52";
        return false;
    }
    s_restartBlock = g_move;
    s_restartHeld = true;
    g_compRestartInBlock = 0;
    NcMove& m = g_move;
    m.motion = MOVE_LINE;
    Copy3(m.target, m.prev);
    m.arcAngle = m.arcLength = 0.0;
    return true;
}

bool RestartBlockHeld() {
    return s_restartHeld;
}

void TakeRestartBlock() {
    NcMove block = s_restartBlock;
    Copy3(block.startM, g_move.startM);
    Copy3(block.endM, g_move.endM);
    Copy3(block.centreM, g_move.centreM);
    g_move = block;
    s_restartHeld = false;
}

bool RestartCompensationAfterCancel() {
    if (!s_restartHeld) return false;
    TakeRestartBlock();
    g_compState = COMP_ON;
    StartCutterCompensation();
    return true;
}

void ResetCutterCompensation() {
    if (g_alarmFile != nullptr) std::fclose(g_alarmFile);
    g_alarmFile = nullptr;
    g_outsideCorner = 0;
    g_offsetAlarmNew = 0;
    s_endAfterCancel = false;
    s_restartHeld = false;
    s_restartBlock = NcMove{};
}

}  // namespace kx
