#pragma once
// The plane geometry of cutter radius compensation: where two offset elements meet at an inside
// corner, and the extra points that carry the tool around an outside corner. Pure functions of
// their arguments; a and b are the indexes of the plane's first and second axis, and the third
// coordinate of a point is carried along (interpolated or copied), never used.

namespace kx {

// One offset element: a straight move (mode 0 or 1) or an arc (any other mode) from start to end,
// with its centre and its radius at the start.
struct OffsetPath {
    int mode = 1;
    const double* start = nullptr;
    const double* end = nullptr;
    const double* centre = nullptr;
    double radius = 0.0;
};

// One point where the elements meet: the fractions along A and B (0 at the start, 1 at the end;
// for an arc the fraction of its swept angle) and the point on each (same plane coordinates, the
// third coordinate interpolated along each element).
struct OffsetMeeting {
    double paramA = 0.0;
    double paramB = 0.0;
    double pointA[3] = {0, 0, 0};
    double pointB[3] = {0, 0, 0};
};

// found: the meetings kept, 0 to 2, in the order the elements give them. error: 0; -1 the
// elements' lines or circles cross but not within both elements; -2 they cannot meet at all
// (parallel lines, concentric or distant circles, a line without length).
struct OffsetIntersection {
    int found = 0;
    int error = 0;
    OffsetMeeting meeting[2];
};

void IntersectLineLine(const OffsetPath& a, const OffsetPath& b, int first, int second,
                       OffsetIntersection& out);
// The line is the first argument whichever element it is; lineIsA says which one it is, so that
// the parameters and points land on the right side.
void IntersectLineArc(const OffsetPath& line, const OffsetPath& arc, bool lineIsA, int first, int second,
                      OffsetIntersection& out);
void IntersectArcArc(const OffsetPath& a, const OffsetPath& b, int first, int second,
                     OffsetIntersection& out);
// Dispatches by the two modes.
void IntersectOffsetElements(const OffsetPath& a, const OffsetPath& b, int first, int second,
                             OffsetIntersection& out);

// The meeting to use at a corner: with two meetings inside both elements, the one nearer the
// programmed corner point (the other lies where the elements cross a second time, away from the
// corner). Null when none was found or an error was set.
const OffsetMeeting* NearestMeeting(const OffsetIntersection& in, const double corner[3], int first,
                                    int second);

// The swept angle from direction u to direction v (both from the centre) turning clockwise for
// mode 2 and counter-clockwise for mode 3, in (0, 2pi]: equal directions sweep a whole turn.
double SweepAngle(const double u[3], const double v[3], int mode, int first, int second);

constexpr int OFFSET_CORNER_POINTS_MAX = 3;
struct OffsetCornerPoints {
    int count = 0;
    double point[OFFSET_CORNER_POINTS_MAX][3] = {};
};

// The points that take the tool from p1 (end of the previous offset element) to p2 (start of the
// next) around the programmed corner pc, for a cutter of the given radius (the absolute value):
// kind 2 for a positive signed radius (tool on the left), 3 otherwise. The last point is always
// p2. A turn of up to 90 degrees meets the two offset lines; more than that goes one radius out
// along each tangent. error is 0 (kept for the callers' contract).
void BuildOffsetCorner(int kind, const double p1[3], const double p2[3], const double pc[3], double radius,
                       int first, int second, OffsetCornerPoints& points, int& error);

}  // namespace kx
