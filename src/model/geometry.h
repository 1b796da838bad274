#pragma once
// Small numeric routines the whole program shares: 3-vectors, rounding, arc bounding boxes, the
// quadrant of a direction, complex arithmetic and closed-form solvers up to the quartic.
//
// They hold no state, allocate nothing and report no errors. Callers compare their results with
// thresholds, so the tolerances and the order in which roots are written are part of what they
// promise; do not "improve" them without checking every caller.

#include <cstdint>

namespace kx {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kThreeHalfPi = 4.71238898038469;
constexpr double kDoubleEpsilon = 2.220446049250313e-16;

// A point or a vector. Axis index 0 = X, 1 = Y, 2 = Z, as the arc routines take them.
struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr double& operator[](int axis) { return axis == 0 ? x : (axis == 1 ? y : z); }
    constexpr double operator[](int axis) const { return axis == 0 ? x : (axis == 1 ? y : z); }
};

// A point of the XY plane.
struct Vec2 {
    double x = 0.0;
    double y = 0.0;
};

// Real part, then imaginary part; root arrays are consecutive Complex values.
struct Complex {
    double re = 0.0;
    double im = 0.0;
};

// Direction codes of an arc.
constexpr int ARC_CLOCKWISE = 2;

// ---- rounding and vectors ------------------------------------------------------------------

// The integer nearest to x, halves away from zero. Values beyond the int32 range saturate and a
// NaN gives 0, since a conversion out of range would be undefined.
std::int32_t RoundHalfAway(double x);

void AddVec3(const Vec3& a, const Vec3& b, Vec3& out);
void SubtractVec3(const Vec3& a, const Vec3& b, Vec3& out);
void CrossProduct(const Vec3& a, const Vec3& b, Vec3& out);
double DotProduct(const Vec3& a, const Vec3& b);
double VectorLength(const Vec3& v);
double PointDistance(const Vec3& a, const Vec3& b);

// ---- arcs ----------------------------------------------------------------------------------

// Box of an arc in the plane of axes axis1/axis2 with normal axis normalAxis: the normal axis
// spans start to end (a helix), the plane axes span start and end and are widened to
// centre +- radius where the arc passes an axis extreme (tolerance 0.01 rad). A sweep within
// 0.01 of 2 pi is a full circle. direction 2 is clockwise, anything else counter-clockwise.
void ArcBoundingBox(int axis1, int axis2, int normalAxis, int direction, const Vec3& start, const Vec3& end,
                    const Vec3& centre, double radius, double sweep, Vec3& outMin, Vec3& outMax);

// 0 when p lies within 0.001 of q, else the quadrant 1-4 of the direction from q to p
// (1 for angles in [0, pi/2), 2 for [pi/2, pi), ...).
int DirectionQuadrant(const Vec2& p, const Vec2& q);

// XY box of the band a tool of radius toolRadius sweeps along an XY arc. When the start lies
// within 0.001 of the centre the outputs are left untouched.
void SweptArcBoundingBox(int direction, const Vec2& start, const Vec2& end, const Vec2& centre,
                         double arcRadius, double sweep, double toolRadius, Vec2& outMin, Vec2& outMax);

// ---- complex arithmetic --------------------------------------------------------------------

void ComplexAdd(Complex& out, const Complex& a, const Complex& b);
void ComplexSubtract(Complex& out, const Complex& a, const Complex& b);
double ComplexModulus(const Complex& z);
// A square root of z; the root of a negative real number has a negative imaginary part.
void ComplexSqrt(Complex& out, const Complex& z);
// The negation of ComplexSqrt(z).
void ComplexSqrtNegated(Complex& out, const Complex& z);

// ---- solvers -------------------------------------------------------------------------------
// Degenerate leading coefficients (exactly 0) fall back to the lower degree and leave the
// trailing roots unwritten, so callers pass initialised arrays.

// Root of a1 x + a0; 0 when a1 is exactly 0.
double SolveLinear(double a1, double a0);
void SolveQuadratic(double a2, double a1, double a0, Complex out[2]);
void SolveCubic(double a3, double a2, double a1, double a0, Complex out[3]);
// Ferrari's method; of the two sign pairings the one with the smaller residual at its first
// real root is kept.
void SolveQuartic(double a4, double a3, double a2, double a1, double a0, Complex out[4]);

}  // namespace kx
