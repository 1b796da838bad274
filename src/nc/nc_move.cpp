/*
 * Moves data between the current move and a history two moves deep. Each step of the history is a
 * pair: a snapshot of the programmed move and the compensated element that belongs to it.
 * SaveMoveState shifts the pairs by one step, and the Emit functions put a pair together again in
 * g_move. The pairs have to be shifted together, or an emitted move would mix the vectors of one
 * move with the points of another.
 */
#include "nc/nc_move.h"

#include "nc/line_source.h"
#include "nc/modal_state.h"

namespace kx {

NcMove g_move;
MoveSnapshot g_curSnapshot;
MoveSnapshot g_prevSnapshot;
OffsetElement g_offsetNew;
OffsetElement g_offsetCur;
OffsetElement g_offsetPrev;

namespace {

void Copy3(double dst[3], const double src[3]) {
    for (int i = 0; i < 3; ++i) dst[i] = src[i];
}

// The whole geometry of from; the arc frame (normal, t0) only while a rotation is active, else
// to keeps its own.
void TakeGeometry(MoveGeometry& to, const MoveGeometry& from) {
    if (g_rotation.state != ROTATION_OFF) {
        to = from;
        return;
    }
    // The copy takes over the frame of the destination first, so the single assignment below
    // leaves normal and t0 unchanged.
    MoveGeometry taken = from;
    Copy3(taken.normal, to.normal);
    Copy3(taken.t0, to.t0);
    to = taken;
}

// Line, mode, centre, vectors, angle and feed: what a compensated element shares with the
// programmed move it comes from.
void TakeProgrammedPart(const MoveSnapshot& s) {
    g_move.lineNo = s.lineNo;
    g_move.motion = s.motion;
    Copy3(g_move.centre, s.centre);
    Copy3(g_move.u0, s.u0);
    Copy3(g_move.u1, s.u1);
    g_move.arcAngle = s.arcAngle;
    g_move.feed = s.feed;
    if (g_rotation.state != ROTATION_OFF) {
        Copy3(g_move.normal, s.normal);
        Copy3(g_move.t0, s.t0);
    }
}

// Points, radii and arc length: what compensation changes.
void TakeOffsetPart(const OffsetElement& e) {
    Copy3(g_move.prev, e.prev);
    Copy3(g_move.target, e.target);
    g_move.r0 = e.r0;
    g_move.r1 = e.r1;
    g_move.arcLength = e.arcLength;
}

}  // namespace

void SaveMoveState() {
    // The shift comes before g_curSnapshot and g_offsetCur are overwritten; the other way round
    // both steps would hold the same move.
    g_prevSnapshot = g_curSnapshot;
    g_offsetPrev = g_offsetCur;
    MoveSnapshot& s = g_curSnapshot;
    const int level = g_subStack.level;
    s.lineNo = (level > 0 && level <= SUB_LEVEL_MAX)
                   ? g_subStack.levels[static_cast<std::size_t>(level)].lineCounter
                   : g_lineNo;
    s.motion = g_move.motion;
    TakeGeometry(s, g_move);
    // The feed is that of the new element, not of g_move, so g_offsetNew has to be filled before
    // this call.
    s.feed = g_offsetNew.feed;
    g_offsetCur = g_offsetNew;
}

void StoreMoveAsPrevious() {
    MoveSnapshot& p = g_prevSnapshot;
    p.lineNo = g_move.lineNo;
    p.motion = g_move.motion;
    Copy3(p.centre, g_move.centre);
    Copy3(p.u0, g_move.u0);
    Copy3(p.u1, g_move.u1);
    p.arcAngle = g_move.arcAngle;
    p.feed = g_move.feed;
    // Points and radii go only to the element; those in g_prevSnapshot keep their older values,
    // which EmitPreviousOffsetMove does not read.
    OffsetElement& o = g_offsetPrev;
    Copy3(o.prev, g_move.prev);
    Copy3(o.target, g_move.target);
    o.r0 = g_move.r0;
    o.r1 = g_move.r1;
    o.arcLength = g_move.arcLength;
    if (g_rotation.state != ROTATION_OFF) {
        Copy3(p.normal, g_move.normal);
        Copy3(p.t0, g_move.t0);
        Copy3(o.normal, g_move.normal);
        Copy3(o.t0, g_move.t0);
    }
}

void EmitPreviousOffsetMove() {
    TakeProgrammedPart(g_prevSnapshot);
    TakeOffsetPart(g_offsetPrev);
}

void RestoreCurrentMove() {
    const MoveSnapshot& s = g_curSnapshot;
    g_move.lineNo = s.lineNo;
    g_move.motion = s.motion;
    g_move.feed = s.feed;
    TakeGeometry(g_move, s);
}

void EmitCurrentOffsetMove() {
    TakeProgrammedPart(g_curSnapshot);
    TakeOffsetPart(g_offsetCur);
}

void ResetMoveState() {
    g_move = NcMove{};
    g_curSnapshot = g_prevSnapshot = MoveSnapshot{};
    g_offsetNew = g_offsetCur = g_offsetPrev = OffsetElement{};
}

}  // namespace kx
