/*
 * Supplies vector arithmetic, bounding boxes of arcs and the roots of polynomials up to degree
 * four. Both arc boxes begin with what the end points give, turn the arc into an angular range,
 * and push the box out to each axis extreme that the range passes. The root solvers form a chain:
 * a zero leading coefficient hands the work to the next lower degree, and the quartic also needs a
 * cubic's first root on its way. Nothing is kept between calls.
 */
#include "model/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kx {
namespace {

// In radians, about 0.57 degrees. It decides both when a sweep counts as a full circle and when an
// arc counts as reaching an axis direction.
constexpr double kAngleTolerance = 0.01;
// Below this distance two points count as one, because the direction between them would be mostly
// rounding noise.
constexpr double kPointTolerance = 0.001;
constexpr double kSinSixty = 0.8660254037844386;

// Angle of (dx, dy) in [0, 2 pi), dx/len and dy given; len must be positive.
double StartAngle(double dx, double dy, double len) {
    // Rounding can push the quotient slightly past 1, where acos would give NaN.
    const double c = std::clamp(dx / len, -1.0, 1.0);
    const double a = std::acos(c);
    // acos only covers 0 to pi, so the lower half plane is mirrored: for (0, -1) it gives pi/2,
    // which becomes 3 pi/2.
    return dy >= 0.0 ? a : kTwoPi - a;
}

// The angular range an arc covers from start angle theta; counter-clockwise ranges that reach
// 2 pi are moved down by a turn so that the extreme angles can be tested against fixed values.
void AngularRange(int direction, double theta, double sweep, double& lo, double& hi) {
    // The sweep is a positive amount in both directions. A clockwise arc from 10 degrees over 20
    // gives -10 to 10, and a counter-clockwise one from 350 over 20 gives 350 to 370, moved down
    // to the same -10 to 10. Ranges can therefore reach below zero, which is why callers test each
    // direction under its negative name as well.
    if (direction == ARC_CLOCKWISE) {
        lo = theta - sweep;
        hi = theta;
    } else {
        lo = theta;
        hi = theta + sweep;
        if (theta + sweep >= kTwoPi) {
            lo -= kTwoPi;
            hi -= kTwoPi;
        }
    }
}

// The range is widened at both ends, so an arc that stops just short of an extreme is boxed as if
// it reached it. The box then errs on the large side, by at most about 0.005 for a radius of 100.
bool Passes(double lo, double hi, double phi) {
    return hi >= phi - kAngleTolerance && lo <= phi + kAngleTolerance;
}

// Real cube root through the power 1/3 of the magnitude.
double RealCubeRoot(double v) {
    if (v < 0.0) return -std::pow(-v, 1.0 / 3.0);
    return std::pow(v, 1.0 / 3.0);
}

}  // namespace

// 2.5 gives 3 and -2.5 gives -3. Values beyond the int32 range, infinities included, stop at its
// nearest end: 3e9 gives 2147483647.
std::int32_t RoundHalfAway(double x) {
    double r = 0.0;
    if (x > 0.0)
        r = std::trunc(x + 0.5);
    else if (x < 0.0)
        r = std::trunc(x - 0.5);
    else
        return 0;  // also NaN
    constexpr double kMax = static_cast<double>(std::numeric_limits<std::int32_t>::max());
    constexpr double kMin = static_cast<double>(std::numeric_limits<std::int32_t>::min());
    // The limits are tested before the cast, since casting a double outside the int32 range is
    // undefined.
    if (r >= kMax) return std::numeric_limits<std::int32_t>::max();
    if (r <= kMin) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

void AddVec3(const Vec3& a, const Vec3& b, Vec3& out) {
    out = {a.x + b.x, a.y + b.y, a.z + b.z};
}

void SubtractVec3(const Vec3& a, const Vec3& b, Vec3& out) {
    out = {a.x - b.x, a.y - b.y, a.z - b.z};
}

// Right-handed: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1). All three components are computed before
// out is assigned, so out may be a or b itself.
void CrossProduct(const Vec3& a, const Vec3& b, Vec3& out) {
    out = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double DotProduct(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

double VectorLength(const Vec3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

double PointDistance(const Vec3& a, const Vec3& b) {
    Vec3 d;
    SubtractVec3(a, b, d);
    return VectorLength(d);
}

// Angles run from axis1 towards axis2; along normalAxis the arc is taken as moving straight from
// start to end, so a helix is covered. With centre (0, 0), radius 10 and a counter-clockwise half
// turn from (10, 0), the range 0 to pi passes 0, pi/2 and pi, which gives -10 to 10 on axis1 and 0
// to 10 on axis2.
void ArcBoundingBox(int axis1, int axis2, int normalAxis, int direction, const Vec3& start, const Vec3& end,
                    const Vec3& centre, double radius, double sweep, Vec3& outMin, Vec3& outMax) {
    outMin[normalAxis] = std::min(start[normalAxis], end[normalAxis]);
    outMax[normalAxis] = std::max(start[normalAxis], end[normalAxis]);

    // A full circle has equal end points, so their box would be a single point; the centre and
    // radius give the box directly.
    if (std::fabs(kTwoPi - sweep) < kAngleTolerance) {
        for (int axis : {axis1, axis2}) {
            outMin[axis] = centre[axis] - radius;
            outMax[axis] = centre[axis] + radius;
        }
        return;
    }
    for (int axis : {axis1, axis2}) {
        outMin[axis] = std::min(start[axis], end[axis]);
        outMax[axis] = std::max(start[axis], end[axis]);
    }

    const double dx = start[axis1] - centre[axis1];
    const double dy = start[axis2] - centre[axis2];
    const double len = std::sqrt(dx * dx + dy * dy);
    // A start on the centre has no angle, so the box of the end points stands.
    if (len < kPointTolerance) return;

    double lo = 0.0, hi = 0.0;
    AngularRange(direction, StartAngle(dx, dy, len), sweep, lo, hi);

    // Each test stands for one extreme point of the circle. The negative angles name the same
    // directions as the positive ones, for ranges that begin below zero.
    if (Passes(lo, hi, 0.0)) outMax[axis1] = std::max(outMax[axis1], centre[axis1] + radius);
    if (Passes(lo, hi, kHalfPi) || Passes(lo, hi, -kThreeHalfPi))
        outMax[axis2] = std::max(outMax[axis2], centre[axis2] + radius);
    if (Passes(lo, hi, kPi) || Passes(lo, hi, -kPi))
        outMin[axis1] = std::min(outMin[axis1], centre[axis1] - radius);
    if (Passes(lo, hi, kThreeHalfPi) || Passes(lo, hi, -kHalfPi))
        outMin[axis2] = std::min(outMin[axis2], centre[axis2] - radius);
}

// Quadrant of p as seen from q, or 0 when the two coincide. A direction exactly on an axis belongs
// to the quadrant that follows counter-clockwise, so straight up is 2.
int DirectionQuadrant(const Vec2& p, const Vec2& q) {
    const double dx = p.x - q.x;
    const double dy = p.y - q.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (len < kPointTolerance) return 0;
    const double theta = StartAngle(dx, dy, len);
    if (theta < kHalfPi) return 1;
    if (theta < kPi) return 2;
    if (theta < kThreeHalfPi) return 3;
    return 4;
}

// Box of the band that a circle of toolRadius sweeps along the arc. With centre (0, 0), arc radius
// 10, tool radius 2 and a counter-clockwise quarter from (10, 0) to (0, 10), the start gives x 8
// to 12, the end lowers x to -2, and the passed extremes raise both maxima to 12: (-2, 0) to (12,
// 12).
void SweptArcBoundingBox(int direction, const Vec2& start, const Vec2& end, const Vec2& centre,
                         double arcRadius, double sweep, double toolRadius, Vec2& outMin, Vec2& outMax) {
    const double big = arcRadius + toolRadius;
    if (std::fabs(kTwoPi - sweep) < kAngleTolerance) {
        outMin = {centre.x - big, centre.y - big};
        outMax = {centre.x + big, centre.y + big};
        return;
    }
    const double ux = start.x - centre.x;
    const double uy = start.y - centre.y;
    const double len = std::sqrt(ux * ux + uy * uy);
    // Without a start direction nothing is computed, and outMin and outMax keep the caller's
    // values.
    if (len < kPointTolerance) return;
    const double nx = ux / len;
    const double ny = uy / len;
    const double r = toolRadius;

    // The band's cross-section at the start, from its inner to its outer edge. The half of the
    // tool behind the start is not included.
    outMin.x = std::min(start.x - r * nx, start.x + r * nx);
    outMax.x = std::max(start.x - r * nx, start.x + r * nx);
    outMin.y = std::min(start.y - r * ny, start.y + r * ny);
    outMax.y = std::max(start.y - r * ny, start.y + r * ny);

    // The end of the band: the tool's edge beyond the end point on the two sides the arc leaves
    // towards, which depend on where the end lies around the centre and on the direction.
    auto widenMaxX = [&] { outMax.x = std::max(outMax.x, end.x + r); };
    auto widenMinX = [&] { outMin.x = std::min(outMin.x, end.x - r); };
    auto widenMaxY = [&] { outMax.y = std::max(outMax.y, end.y + r); };
    auto widenMinY = [&] { outMin.y = std::min(outMin.y, end.y - r); };
    const bool cw = direction == ARC_CLOCKWISE;
    // The sides follow the direction of travel at the end point: counter-clockwise in quadrant 1
    // the arc moves left and up, so the minimum X and the maximum Y are widened. Clockwise
    // reverses both.
    switch (DirectionQuadrant(end, centre)) {
        case 1:
            if (cw) {
                widenMaxX();
                widenMinY();
            } else {
                widenMinX();
                widenMaxY();
            }
            break;
        case 2:
            if (cw) {
                widenMaxX();
                widenMaxY();
            } else {
                widenMinX();
                widenMinY();
            }
            break;
        case 3:
            if (cw) {
                widenMinX();
                widenMaxY();
            } else {
                widenMaxX();
                widenMinY();
            }
            break;
        case 4:
            if (cw) {
                widenMinX();
                widenMinY();
            } else {
                widenMaxX();
                widenMaxY();
            }
            break;
        default:
            break;
    }

    double lo = 0.0, hi = 0.0;
    AngularRange(direction, StartAngle(ux, uy, len), sweep, lo, hi);
    // Plain assignment is enough, because no point of the band lies farther out than the centre
    // plus both radii. The test at a full turn catches a clockwise arc that starts just below 2 pi
    // and so never comes near 0.
    if (Passes(lo, hi, 0.0) || Passes(lo, hi, kTwoPi)) outMax.x = centre.x + big;
    if (Passes(lo, hi, kHalfPi) || Passes(lo, hi, -kThreeHalfPi)) outMax.y = centre.y + big;
    if (Passes(lo, hi, kPi) || Passes(lo, hi, -kPi)) outMin.x = centre.x - big;
    if (Passes(lo, hi, kThreeHalfPi) || Passes(lo, hi, -kHalfPi)) outMin.y = centre.y - big;
}

void ComplexAdd(Complex& out, const Complex& a, const Complex& b) {
    out = {a.re + b.re, a.im + b.im};
}

void ComplexSubtract(Complex& out, const Complex& a, const Complex& b) {
    out = {a.re - b.re, a.im - b.im};
}

double ComplexModulus(const Complex& z) {
    return std::sqrt(z.re * z.re + z.im * z.im);
}

// Principal root, with a real part of at least 0: 3 + 4i has modulus 5 and gives 2 + i. For a
// negative real input the root with the negative imaginary part is taken, so -4 gives -2i.
void ComplexSqrt(Complex& out, const Complex& z) {
    const double m = ComplexModulus(z);
    // max() guards against a rounding residue just below zero, which would give a NaN.
    const double re = std::sqrt(std::max(0.0, (z.re + m) * 0.5));
    const double im = std::sqrt(std::max(0.0, (m - z.re) * 0.5));
    out = {re, z.im > 0.0 ? im : -im};
}

// The other square root of z, which SolveQuartic uses for its second sign pairing.
void ComplexSqrtNegated(Complex& out, const Complex& z) {
    Complex r;
    ComplexSqrt(r, z);
    out = {-r.re, -r.im};
}

// Without a linear term the answer is 0, which callers cannot tell from a true root at 0.
double SolveLinear(double a1, double a0) {
    if (a1 == 0.0) return 0.0;
    return -a0 / a1;
}

// Real roots come larger first: x^2 - 3x + 2 gives 2, then 1. When a2 is zero only out[0] is
// written.
void SolveQuadratic(double a2, double a1, double a0, Complex out[2]) {
    if (a2 == 0.0) {
        out[0] = {SolveLinear(a1, a0), 0.0};
        return;
    }
    const double inv = 1.0 / a2;
    const double p = a1 * inv;
    const double q = a0 * inv;
    const double d = p * p - 4.0 * q;
    if (d < 0.0) {
        const double s = std::sqrt(-d) / 2.0;
        out[0] = {-p / 2.0, s};
        out[1] = {-p / 2.0, -s};
    } else {
        const double s = std::sqrt(d);
        out[0] = {(-p + s) / 2.0, 0.0};
        out[1] = {(-p - s) / 2.0, 0.0};
    }
}

// While a3 is not zero, out[0] is real in every branch, and SolveQuartic relies on that.
void SolveCubic(double a3, double a2, double a1, double a0, Complex out[3]) {
    if (a3 == 0.0) {
        SolveQuadratic(a2, a1, a0, out);
        return;
    }
    const double inv = 1.0 / a3;
    const double e2 = a2 * inv;
    const double e1 = a1 * inv;
    const double e0 = a0 * inv;

    // Zero is an exact root here, and the other two come from the quadratic x^2 + e2 x + e1
    // without the rounding of the general formula.
    if (e0 == 0.0) {
        out[0] = {0.0, 0.0};
        const double d = e2 * e2 - 4.0 * e1;
        if (d >= 0.0) {
            const double s = std::sqrt(d);
            out[1] = {(s - e2) / 2.0, 0.0};
            out[2] = {-(e2 + s) / 2.0, 0.0};
        } else {
            const double s = std::sqrt(-d) / 2.0;
            out[1] = {-e2 / 2.0, s};
            out[2] = {-e2 / 2.0, -s};
        }
        return;
    }

    // Substituting x = t - e2/3 leaves t^3 + 3qt + 2r = 0, and the sign of d tells the kind of
    // roots. For x^3 - 6x^2 + 11x - 6, q is -1/3, r is 0 and d is -1/27, so three real roots
    // follow: t = 1, 0, -1, shifted back by 2 to 3, 2, 1.
    const double q = (3.0 * e1 - e2 * e2) / 9.0;
    const double r = (2.0 * e2 * e2 * e2 - 9.0 * e2 * e1 + 27.0 * e0) / 54.0;
    const double d = q * q * q + r * r;

    // A vanishing d means a repeated root: x^3 - 3x + 2 has q = -1 and r = 1, so t = -1 and the
    // roots are -2, 1, 1.
    if (std::fabs(d) <= kDoubleEpsilon) {
        const double t = RealCubeRoot(-r);
        out[0] = {2.0 * t, 0.0};
        out[1] = {-t, 0.0};
        out[2] = {-t, 0.0};
    } else if (d < 0.0) {
        const double s = std::sqrt(-q);
        // Clamped: rounding can push the ratio a hair past 1 when two roots nearly meet.
        const double c = std::clamp(-r / std::sqrt(-(q * q * q)), -1.0, 1.0);
        const double theta = std::acos(c) / 3.0;
        out[0] = {2.0 * s * std::cos(theta), 0.0};
        out[1] = {-2.0 * s * std::cos(theta + kPi / 3.0), 0.0};
        out[2] = {-2.0 * s * std::cos(theta - kPi / 3.0), 0.0};
    } else {
        // One real root and a conjugate pair. The two cube roots must be real ones, which is why
        // negative arguments go through RealCubeRoot instead of pow.
        const double s = std::sqrt(d);
        const double a = RealCubeRoot(s - r);
        const double b = RealCubeRoot(-(r + s));
        out[0] = {a + b, 0.0};
        out[1] = {-(a + b) / 2.0, (a - b) * kSinSixty};
        out[2] = {-(a + b) / 2.0, -(a - b) * kSinSixty};
    }
    // Undoes the substitution; it moves only the real parts.
    const double shift = e2 / 3.0;
    for (int i = 0; i < 3; ++i) out[i].re -= shift;
}

namespace {

// One of Ferrari's two sign pairings: m is +sqrt(A) or -sqrt(A).
void FerrariSet(const Complex& m, const Complex& a, const Complex& z, const Complex& n, double e3,
                Complex out[4]) {
    // Solves y^2 - m y + (z + n) = 0 and then y^2 + m y + (z - n) = 0. Together they equal the
    // reduced quartic only when 2mn matches its linear coefficient, so the signs of m and n must
    // fit each other.
    Complex zn, t, w;
    ComplexAdd(zn, z, n);
    ComplexSubtract(t, a, Complex{4.0 * zn.re, 4.0 * zn.im});
    ComplexSqrt(w, t);
    ComplexAdd(out[0], m, w);
    ComplexSubtract(out[1], m, w);

    ComplexSubtract(zn, z, n);
    ComplexSubtract(t, a, Complex{4.0 * zn.re, 4.0 * zn.im});
    ComplexSqrt(w, t);
    const Complex negM{-m.re, -m.im};
    ComplexAdd(out[2], negM, w);
    ComplexSubtract(out[3], negM, w);

    for (int i = 0; i < 4; ++i) out[i] = {out[i].re * 0.5 - e3 / 4.0, out[i].im * 0.5};
}

// |p(x)| of the normalised quartic at the first real root of the set; 0 when none is real.
double Residual(const Complex roots[4], double e3, double e2, double e1, double e0) {
    for (int i = 0; i < 4; ++i) {
        // The exact comparison works because ComplexSqrt returns a zero imaginary part for a
        // non-negative real input.
        if (roots[i].im == 0.0) {
            const double x = roots[i].re;
            return std::fabs((((x + e3) * x + e2) * x + e1) * x + e0);
        }
    }
    return 0.0;
}

}  // namespace

// The roots are those of the quartic divided by a4. When a4 is zero, SolveCubic fills at most the
// first three entries and out[3] is left as it was.
void SolveQuartic(double a4, double a3, double a2, double a1, double a0, Complex out[4]) {
    if (a4 == 0.0) {
        SolveCubic(a3, a2, a1, a0, out);
        return;
    }
    const double inv = 1.0 / a4;
    const double e3 = a3 * inv;
    const double e2 = a2 * inv;
    const double e1 = a1 * inv;
    const double e0 = a0 * inv;

    const double e3sq = e3 * e3;
    // p, q and r belong to y^4 + p y^2 + q y + r, reached by x = y - e3/4, which FerrariSet undoes
    // at its end.
    const double p = e2 - 3.0 * e3sq / 8.0;
    const double q = e3sq * e3 / 8.0 - e3 * e2 / 2.0 + e1;
    const double r = e0 - e3 * e1 / 4.0 + e3sq * e2 / 16.0 - 3.0 * e3sq * e3sq / 256.0;

    Complex resolvent[3];
    // A root z of this cubic makes (2z - p) y^2 - q y + (z^2 - r) a perfect square, which splits
    // the quartic into two quadratics. For x^4 - 5x^2 + 4, z = 2 gives a = 9 and b = 0, and the
    // roots are 2, 1, -1, -2.
    SolveCubic(1.0, -p / 2.0, -r, (4.0 * p * r - q * q) / 8.0, resolvent);
    const Complex z = resolvent[0];

    const Complex a{2.0 * z.re - p, 0.0};
    const Complex b{z.re * z.re - r, 0.0};
    Complex m, n;
    ComplexSqrt(m, a);
    ComplexSqrt(n, b);

    Complex first[4];
    FerrariSet(m, a, z, n, e3, first);
    const double firstResidual = Residual(first, e3, e2, e1, e0);
    if (firstResidual <= kDoubleEpsilon) {
        for (int i = 0; i < 4; ++i) out[i] = first[i];
        return;
    }

    // The two square roots were taken separately, so their product may have the wrong sign.
    // Negating m alone flips that sign and leaves m^2 = a intact.
    ComplexSqrtNegated(m, a);
    Complex second[4];
    FerrariSet(m, a, z, n, e3, second);
    const double secondResidual = Residual(second, e3, e2, e1, e0);
    // When neither set meets the tolerance, the one with the smaller residual is kept, and the
    // first wins a tie.
    const Complex* keep =
        (secondResidual <= kDoubleEpsilon || firstResidual > secondResidual) ? second : first;
    for (int i = 0; i < 4; ++i) out[i] = keep[i];
}

}  // namespace kx
