/*
 * Computes where two path elements, straight or circular, meet in a plane given by two axis
 * indices, and builds the extra points that lead around an outer corner. IntersectOffsetElements
 * picks the routine by mode; each fills an OffsetIntersection, from which NearestMeeting takes the
 * usable point closest to a corner. Positions along an element are fractions from 0 at its start
 * to 1 at its end, and for arcs they rest on SweepAngle. Error 0 with nothing found means no
 * crossing, -1 a crossing outside an element, -2 a geometry without a solution. The functions keep
 * no state between calls.
 */
#include "nc/offset_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kx {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The axis indices 0, 1 and 2 add up to 3, so the remaining one is the difference: 0 and 2 give 1.
// The two given must differ.
int NormalAxis(int first, int second) {
    return 3 - first - second;
}

bool IsStraight(int mode) {
    return mode == 0 || mode == 1;
}

// Both ends count as inside, without a tolerance. A fraction that is not a number is outside.
bool InUnitRange(double t) {
    return t >= 0.0 && t <= 1.0;
}

// The fraction along a straight element, read in the coordinate in which it moves more.
double LineParam(const OffsetPath& l, const double p[3], int first, int second) {
    const double da = l.end[first] - l.start[first];
    const double db = l.end[second] - l.start[second];
    if (std::fabs(da) > std::fabs(db)) return (p[first] - l.start[first]) / da;
    return (p[second] - l.start[second]) / db;
}

// Divides the angle from the start to p by the angle of the whole arc, both in the arc's
// direction. On a quarter arc a point halfway gives 0.5, while one 45 degrees before the start is
// reached after 315 degrees and gives 3.5, not a negative value.
double ArcParam(const OffsetPath& arc, const double p[3], int first, int second) {
    double u[3] = {0, 0, 0}, v[3] = {0, 0, 0}, w[3] = {0, 0, 0};
    for (const int i : {first, second}) {
        u[i] = arc.start[i] - arc.centre[i];
        v[i] = arc.end[i] - arc.centre[i];
        w[i] = p[i] - arc.centre[i];
    }
    const double swept = SweepAngle(u, v, arc.mode, first, second);
    return SweepAngle(u, w, arc.mode, first, second) / swept;
}

// The fraction along any element.
double Param(const OffsetPath& e, const double p[3], int first, int second) {
    return IsStraight(e.mode) ? LineParam(e, p, first, second) : ArcParam(e, p, first, second);
}

// A point on an element at its fraction: the plane coordinates given, the third interpolated.
void PointOn(const OffsetPath& e, double t, double a, double b, int first, int second, double out[3]) {
    const int n = NormalAxis(first, second);
    out[first] = a;
    out[second] = b;
    out[n] = e.start[n] + t * (e.end[n] - e.start[n]);
}

// An arc parameter past the end but nearer the start counts as before the start.
double WrapArcParam(const OffsetPath& arc, double t, int first, int second) {
    if (IsStraight(arc.mode)) return t;
    double u[3] = {0, 0, 0}, v[3] = {0, 0, 0};
    for (const int i : {first, second}) {
        u[i] = arc.start[i] - arc.centre[i];
        v[i] = arc.end[i] - arc.centre[i];
    }
    // k is a full turn expressed in arc lengths, and the limit lies midway through the gap between
    // end and start. A quarter arc has k = 4 and limit 2.5, so 3.5 becomes -0.5 while 1.5 stays.
    const double k = kTwoPi / SweepAngle(u, v, arc.mode, first, second);
    return t > (1.0 + k) / 2.0 ? t - k : t;
}

// Keeps the candidate points (plane coordinates) that lie within both elements, in order.
void KeepWithinBoth(const OffsetPath& a, const OffsetPath& b, const double cand[][2], int count, int first,
                    int second, OffsetIntersection& out) {
    out.found = 0;
    for (int i = 0; i < count; ++i) {
        double p[3] = {0, 0, 0};
        p[first] = cand[i][0];
        p[second] = cand[i][1];
        const double ta = Param(a, p, first, second);
        const double tb = Param(b, p, first, second);
        if (!InUnitRange(ta) || !InUnitRange(tb)) continue;
        OffsetMeeting& m = out.meeting[out.found++];
        m.paramA = WrapArcParam(a, ta, first, second);
        m.paramB = WrapArcParam(b, tb, first, second);
        PointOn(a, ta, p[first], p[second], first, second, m.pointA);
        PointOn(b, tb, p[first], p[second], first, second, m.pointB);
    }
    out.error = (count > 0 && out.found == 0) ? -1 : 0;
}

}  // namespace

// The angle from u to v in the direction of travel, above 0 and up to a full turn. Mode 2 runs
// clockwise and mode 3 counterclockwise, with first pointing right and second up: from (1,0) to
// (0,1) mode 3 gives 90 degrees and mode 2 gives 270. In another mode it is the smaller angle.
double SweepAngle(const double u[3], const double v[3], int mode, int first, int second) {
    const double lu = std::hypot(u[first], u[second]);
    const double lv = std::hypot(v[first], v[second]);
    if (lu == 0.0 || lv == 0.0) return kTwoPi;
    // Rounding can push the quotient slightly beyond 1, where acos would return a value that is
    // not a number.
    const double dot = std::clamp((u[first] * v[first] + u[second] * v[second]) / (lu * lv), -1.0, 1.0);
    double angle = std::acos(dot);
    const double cross = u[first] * v[second] - u[second] * v[first];
    if ((mode == 2 && cross > 0) || (mode == 3 && cross < 0)) angle = kTwoPi - angle;
    // Equal directions mean a full circle, as for an arc that ends where it starts. The result can
    // therefore serve as a divisor.
    if (angle == 0.0) angle = kTwoPi;
    return angle;
}

// Solves for the crossing of the two infinite lines. The meeting is stored even when it lies
// outside an element, with error -1: a from (0,0) to (10,0) and b from (12,-5) to (12,5) give
// paramA 1.2 and paramB 0.5.
void IntersectLineLine(const OffsetPath& a, const OffsetPath& b, int first, int second,
                       OffsetIntersection& out) {
    out = OffsetIntersection{};
    const double d1a = a.end[first] - a.start[first], d1b = a.end[second] - a.start[second];
    const double d2a = b.end[first] - b.start[first], d2b = b.end[second] - b.start[second];
    const double den = d1a * d2b - d1b * d2a;
    // Zero for parallel lines and for an element without length in the plane.
    if (den == 0.0) {
        out.error = -2;
        return;
    }
    const double ta =
        ((b.start[first] - a.start[first]) * d2b - (b.start[second] - a.start[second]) * d2a) / den;
    const double pa = a.start[first] + ta * d1a, pb = a.start[second] + ta * d1b;
    double p[3] = {0, 0, 0};
    p[first] = pa;
    p[second] = pb;
    const double tb = LineParam(b, p, first, second);
    OffsetMeeting& m = out.meeting[0];
    m.paramA = ta;
    m.paramB = tb;
    PointOn(a, ta, pa, pb, first, second, m.pointA);
    PointOn(b, tb, b.start[first] + tb * d2a, b.start[second] + tb * d2b, first, second, m.pointB);
    out.found = 1;
    out.error = (InUnitRange(ta) && InUnitRange(tb)) ? 0 : -1;
}

void IntersectLineArc(const OffsetPath& line, const OffsetPath& arc, bool lineIsA, int first, int second,
                      OffsetIntersection& out) {
    out = OffsetIntersection{};
    const double r = arc.radius;
    if (r == 0.0) return;
    const double da = line.end[first] - line.start[first], db = line.end[second] - line.start[second];
    const double den = da * da + db * db;
    if (den == 0.0) {
        out.error = -2;
        return;
    }
    // s is the fraction at the foot of the perpendicular from the arc's centre; the crossings lie
    // equally far on both sides of it. A line from (0,0) to (10,0) with centre (5,3) and radius 5
    // has s = 0.5 and h = 0.4, so the candidates are (1,0) and (9,0), the earlier on the line
    // first.
    const double s =
        ((arc.centre[first] - line.start[first]) * da + (arc.centre[second] - line.start[second]) * db) / den;
    const double fa = line.start[first] + s * da, fb = line.start[second] + s * db;
    const double dist2 = (arc.centre[first] - fa) * (arc.centre[first] - fa) +
                         (arc.centre[second] - fb) * (arc.centre[second] - fb);
    if (dist2 > r * r) return;
    const double h = std::sqrt(r * r - dist2) / std::sqrt(den);
    const double cand[2][2] = {{fa - h * da, fb - h * db}, {fa + h * da, fb + h * db}};
    // A line that just touches the circle gives one candidate, so the same point is not reported
    // twice.
    const int count = h == 0.0 ? 1 : 2;
    // The roles of A and B follow the caller's order of elements, not their kinds.
    if (lineIsA)
        KeepWithinBoth(line, arc, cand, count, first, second, out);
    else
        KeepWithinBoth(arc, line, cand, count, first, second, out);
}

void IntersectArcArc(const OffsetPath& a, const OffsetPath& b, int first, int second,
                     OffsetIntersection& out) {
    out = OffsetIntersection{};
    const double ra = a.radius, rb = b.radius;
    if (ra == 0.0 || rb == 0.0) return;
    const double ca = b.centre[first] - a.centre[first], cb = b.centre[second] - a.centre[second];
    const double dc = std::hypot(ca, cb);
    // Circles with a common centre or too far apart are an error, whereas one circle lying inside
    // the other returns below with nothing found and error 0.
    if (dc == 0.0 || ra + rb < dc) {
        out.error = -2;
        return;
    }
    // Distance from A's centre to the foot of the common chord. Two circles of radius 5 with
    // centres 6 apart give 3, and h is then 4.
    const double along = (dc * dc + ra * ra - rb * rb) / (2.0 * dc);
    if (ra * ra < along * along) return;
    const double ua = ca / dc, ub = cb / dc;
    const double ba = a.centre[first] + along * ua, bb = a.centre[second] + along * ub;
    const double h = std::sqrt(ra * ra - along * along);
    // The point on the right of the line from A's centre to B's first.
    const double cand[2][2] = {{ba + h * ub, bb - h * ua}, {ba - h * ub, bb + h * ua}};
    KeepWithinBoth(a, b, cand, h == 0.0 ? 1 : 2, first, second, out);
}

void IntersectOffsetElements(const OffsetPath& a, const OffsetPath& b, int first, int second,
                             OffsetIntersection& out) {
    const bool la = IsStraight(a.mode), lb = IsStraight(b.mode);
    if (la && lb)
        IntersectLineLine(a, b, first, second, out);
    else if (la)
        IntersectLineArc(a, b, true, first, second, out);
    else if (lb)
        IntersectLineArc(b, a, false, first, second, out);
    else
        IntersectArcArc(a, b, first, second, out);
}

// Distances are measured in the plane, and a tie keeps the first meeting. An extended crossing
// with error -1 is not handed out. The result points into in, so it is valid only as long as that
// object lives unchanged.
const OffsetMeeting* NearestMeeting(const OffsetIntersection& in, const double corner[3], int first,
                                    int second) {
    if (in.error != 0 || in.found <= 0) return nullptr;
    if (in.found == 1) return &in.meeting[0];
    auto dist = [&](const OffsetMeeting& m) {
        return std::hypot(m.pointA[first] - corner[first], m.pointA[second] - corner[second]);
    };
    return dist(in.meeting[1]) < dist(in.meeting[0]) ? &in.meeting[1] : &in.meeting[0];
}

// Replaces the arc from p1 to p2 about pc by straight pieces along its tangents. Points are added
// behind those already in the list and end with p2; p1 itself is not added. A full list drops
// further points silently.
void BuildOffsetCorner(int kind, const double p1[3], const double p2[3], const double pc[3], double radius,
                       int first, int second, OffsetCornerPoints& points, int& error) {
    error = 0;
    const int n = NormalAxis(first, second);
    auto append = [&](double a, double b, double c) {
        if (points.count < 0 || points.count >= OFFSET_CORNER_POINTS_MAX) return;
        double* p = points.point[points.count++];
        p[first] = a;
        p[second] = b;
        p[n] = c;
    };
    auto appendP2 = [&] { append(p2[first], p2[second], p2[n]); };
    if (std::fabs(p1[first] - p2[first]) + std::fabs(p1[second] - p2[second]) < 0.001) {
        appendP2();
        return;
    }
    const double e1a = p1[first] - pc[first], e1b = p1[second] - pc[second];
    const double e2a = p2[first] - pc[first], e2b = p2[second] - pc[second];
    double cosine = (e1a * e2a + e1b * e2b) / (radius * radius);
    // The negated test also catches a quotient that is not a number, such as 0 / 0 with radius 0,
    // and then the corner shrinks to p2.
    if (!(cosine < 1.0)) {
        appendP2();
        return;
    }
    cosine = std::max(cosine, -1.0);
    double theta = std::acos(cosine);
    const double cross = e1a * e2b - e1b * e2a;
    if ((kind == 3 && cross < 0) || (kind == 2 && cross > 0)) theta = kTwoPi - theta;
    // The tangents point along the travel: forward at p1, forward at p2.
    const double t1a = kind == 2 ? e1b : -e1b, t1b = kind == 2 ? -e1a : e1a;
    const double t2a = kind == 2 ? e2b : -e2b, t2b = kind == 2 ? -e2a : e2a;
    // Up to a quarter turn the two tangents meet close by, and one point is enough: radius 5 from
    // (5,0) to (0,5) with kind 3 gives (5,5). Beyond that the meeting point would run away,
    // without limit at a half turn, so each tangent is cut after one radius: (5,0) to (-5,0) gives
    // (5,5) and (-5,5).
    if (theta > std::numbers::pi / 2.0) {
        const double q1a = p1[first] + t1a, q1b = p1[second] + t1b;
        const double q2a = p2[first] - t2a, q2b = p2[second] - t2b;
        append(q1a, q1b, p1[n]);
        if (q2a != q1a || q2b != q1b) append(q2a, q2b, p2[n]);
    } else {
        const double k = std::tan(theta / 2.0);
        append(p1[first] + t1a * k, p1[second] + t1b * k, p1[n]);
    }
    appendP2();
}

}  // namespace kx
