#pragma once
// The current move (`NcMove`, instance g_move) and the saved move states that cutter
// compensation works with. Field names follow the run's names: g_move.lineNo is the move's line
// number (g_moveLineNo), g_move.endM its machine-side end (g_moveEndM), and so on. The move's plane
// code is g_planeCode (17, 18, 19; negative for a reversed orientation).

namespace kx {

enum MoveMode : int {
    MOVE_RAPID = 0,
    MOVE_LINE = 1,
    MOVE_ARC_CW = 2,
    MOVE_ARC_CCW = 3,
    MOVE_NURBS = 132,
};

// The geometry of one move as the current move, its saved states and the compensated elements
// all carry it: a base of each of them, so that copying it is one assignment and its fields keep
// their names in every record (g_move.prev, g_offsetCur.r0).
struct MoveGeometry {
    double prev[3] = {0, 0, 0};    // programmed start, work offset included
    double target[3] = {0, 0, 0};  // programmed end
    double centre[3] = {0, 0, 0};  // programmed arc centre
    double u0[3] = {0, 0, 0};      // unit vector centre -> start
    double u1[3] = {0, 0, 0};      // unit vector centre -> end
    double r0 = 0.0;               // arc radius at the start and at the end
    double r1 = 0.0;
    double arcAngle = 0.0;         // radians, (0, 2pi] for arcs
    double arcLength = 0.0;        // arcAngle * (r0 + r1) / 2
    double normal[3] = {0, 0, 0};  // arc plane normal
    double t0[3] = {0, 0, 0};      // normal x u0, kept while a rotation is active
};

struct NcMove : MoveGeometry {
    int lineNo = 0;  // main program line, or the subprogram level's line counter
    int motion = MOVE_RAPID;
    double delta[3] = {0, 0, 0};  // end minus start
    double helixRise = 0.0;
    double feed = 0.0;             // mm/min
    double startM[3] = {0, 0, 0};  // machine-side start, end and centre
    double endM[3] = {0, 0, 0};
    double centreM[3] = {0, 0, 0};
    double cutterRadius = 0.0;  // signed radius of the active compensation
    double lengthOffset = 0.0;  // signed tool length offset
    int spindle = 0;            // 1 M03, -1 M04, 0 M05
    int fromSequence = 0;       // inserted or handed out by compensation from its lists
    int axisGiven = 0;          // the move carries motion
};
extern NcMove g_move;

// A saved move: the programmed move or a compensated element (`MoveSnapshot` and
// `OffsetElement` share this layout).
struct MoveSnapshot : MoveGeometry {
    int lineNo = 0;
    int motion = 0;
    double feed = 0.0;
};
using OffsetElement = MoveSnapshot;

extern MoveSnapshot g_curSnapshot;   // the last programmed move
extern MoveSnapshot g_prevSnapshot;  // the one before it
extern OffsetElement g_offsetNew;    // the compensated element just computed
extern OffsetElement g_offsetCur;    // the compensated element of the last move
extern OffsetElement g_offsetPrev;   // the one before it

// g_prevSnapshot := g_curSnapshot, g_offsetPrev := g_offsetCur, g_curSnapshot := the current
// move (its line: the main line at level 0, else the subprogram level's counter; its feed: that
// of g_offsetNew), g_offsetCur := g_offsetNew.
void SaveMoveState();
// The current move into g_prevSnapshot (line, mode, centre, vectors, angle, feed) and g_offsetPrev
// (points, radii, arc length).
void StoreMoveAsPrevious();
// The current move := g_prevSnapshot with the points, radii and arc length of g_offsetPrev.
void EmitPreviousOffsetMove();
// The current move := g_curSnapshot whole (the programmed, uncompensated move).
void RestoreCurrentMove();
// The current move := g_curSnapshot with the points, radii and arc length of g_offsetCur.
void EmitCurrentOffsetMove();

// Puts the current move and the saved states back to their start-up values.
void ResetMoveState();

}  // namespace kx
