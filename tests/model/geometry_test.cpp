#include "model/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kx {
namespace {

constexpr double kTol = 1e-9;

void ExpectRoot(const Complex& got, double re, double im, const char* what) {
    EXPECT_NEAR(got.re, re, kTol) << what;
    EXPECT_NEAR(got.im, im, kTol) << what;
}

TEST(RoundHalfAwayTest, HalvesGoAwayFromZero) {
    struct Case {
        double x;
        std::int32_t want;
    };
    const Case cases[] = {{2.5, 3},    {-2.5, -3}, {-0.4, 0}, {0.4, 0},   {0.0, 0},
                          {1.4999, 1}, {-1.5, -2}, {0.5, 1},  {-0.5, -1}, {7.0, 7}};
    for (const Case& c : cases) EXPECT_EQ(RoundHalfAway(c.x), c.want) << c.x;
}

TEST(RoundHalfAwayTest, OutOfRangeSaturatesAndNanIsZero) {
    EXPECT_EQ(RoundHalfAway(1e12), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(RoundHalfAway(-1e12), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(RoundHalfAway(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(VectorTest, Arithmetic) {
    Vec3 out;
    CrossProduct({1, 0, 0}, {0, 1, 0}, out);
    EXPECT_DOUBLE_EQ(out.x, 0.0);
    EXPECT_DOUBLE_EQ(out.y, 0.0);
    EXPECT_DOUBLE_EQ(out.z, 1.0);
    CrossProduct({1, 2, 3}, {4, 5, 6}, out);  // (2*6-3*5, 3*4-1*6, 1*5-2*4)
    EXPECT_DOUBLE_EQ(out.x, -3.0);
    EXPECT_DOUBLE_EQ(out.y, 6.0);
    EXPECT_DOUBLE_EQ(out.z, -3.0);
    AddVec3({1, 2, 3}, {4, 5, 6}, out);
    EXPECT_DOUBLE_EQ(out.z, 9.0);
    SubtractVec3({1, 2, 3}, {4, 5, 7}, out);
    EXPECT_DOUBLE_EQ(out.z, -4.0);
    EXPECT_DOUBLE_EQ(DotProduct({1, 2, 3}, {4, 5, 6}), 32.0);
    EXPECT_DOUBLE_EQ(VectorLength({3, 4, 0}), 5.0);
    EXPECT_DOUBLE_EQ(PointDistance({1, 1, 1}, {1, 4, 5}), 5.0);
    Vec3 v{7, 8, 9};
    EXPECT_DOUBLE_EQ(v[0], 7.0);
    EXPECT_DOUBLE_EQ(v[2], 9.0);
}

TEST(ArcBoundingBoxTest, QuarterCircleCounterClockwiseWidensBothMaxima) {
    Vec3 mn, mx;
    // From (10, 0) to (0, 10) about the origin, helix rising from 0 to 5.
    ArcBoundingBox(0, 1, 2, 3, {10, 0, 0}, {0, 10, 5}, {0, 0, 0}, 10.0, kHalfPi, mn, mx);
    EXPECT_NEAR(mn.x, 0.0, kTol);
    EXPECT_NEAR(mx.x, 10.0, kTol);
    EXPECT_NEAR(mn.y, 0.0, kTol);
    EXPECT_NEAR(mx.y, 10.0, kTol);
    EXPECT_DOUBLE_EQ(mn.z, 0.0);
    EXPECT_DOUBLE_EQ(mx.z, 5.0);
}

TEST(ArcBoundingBoxTest, ClockwiseRangeBelowZeroPassesNegativeAngles) {
    // Clockwise from 45 degrees through 0 and -90 to -135 degrees.
    const double c = 10.0 * std::cos(kPi / 4);
    Vec3 mn, mx;
    ArcBoundingBox(0, 1, 2, ARC_CLOCKWISE, {c, c, 1}, {-c, -c, 1}, {0, 0, 0}, 10.0, kPi, mn, mx);
    EXPECT_NEAR(mn.x, -c, kTol);
    EXPECT_NEAR(mx.x, 10.0, kTol);
    EXPECT_NEAR(mn.y, -10.0, kTol);
    EXPECT_NEAR(mx.y, c, kTol);
}

TEST(ArcBoundingBoxTest, CounterClockwiseRangePastTwoPiIsLoweredByATurn) {
    // From 270 degrees through 0 to 90 degrees; the centre is off the origin.
    Vec3 mn, mx;
    ArcBoundingBox(0, 1, 2, 3, {5, -10, 0}, {5, 10, 0}, {5, 0, 0}, 10.0, kPi, mn, mx);
    EXPECT_NEAR(mn.x, 5.0, kTol);
    EXPECT_NEAR(mx.x, 15.0, kTol);
    EXPECT_NEAR(mn.y, -10.0, kTol);
    EXPECT_NEAR(mx.y, 10.0, kTol);
}

TEST(ArcBoundingBoxTest, NearlyFullSweepIsAFullCircleInAnyPlane) {
    Vec3 mn, mx;
    // ZX plane (axes 2 and 0, normal Y).
    ArcBoundingBox(2, 0, 1, 3, {0, 3, 10}, {0, 4, 10}, {1, 0, 2}, 8.0, kTwoPi - 0.005, mn, mx);
    EXPECT_DOUBLE_EQ(mn.z, -6.0);
    EXPECT_DOUBLE_EQ(mx.z, 10.0);
    EXPECT_DOUBLE_EQ(mn.x, -7.0);
    EXPECT_DOUBLE_EQ(mx.x, 9.0);
    EXPECT_DOUBLE_EQ(mn.y, 3.0);
    EXPECT_DOUBLE_EQ(mx.y, 4.0);
}

TEST(ArcBoundingBoxTest, StartOnTheCentreKeepsTheEndpointBox) {
    Vec3 mn, mx;
    ArcBoundingBox(0, 1, 2, 3, {0, 0, 0}, {2, 3, 0}, {0, 0, 0}, 10.0, 1.0, mn, mx);
    EXPECT_DOUBLE_EQ(mx.x, 2.0);
    EXPECT_DOUBLE_EQ(mx.y, 3.0);
}

TEST(DirectionQuadrantTest, Table) {
    struct Case {
        Vec2 p, q;
        int want;
    };
    const Case cases[] = {
        {{0, 1}, {0, 0}, 2},       // exactly +Y
        {{5, 5}, {5, 5}, 0},       // coincident
        {{5.0005, 5}, {5, 5}, 0},  // within 0.001
        {{1, 0}, {0, 0}, 1},      {{1, 1}, {0, 0}, 1},  {{-1, 1}, {0, 0}, 2}, {{-1, 0}, {0, 0}, 3},
        {{-1, -1}, {0, 0}, 3},    {{0, -1}, {0, 0}, 4}, {{1, -1}, {0, 0}, 4}, {{3, 2}, {4, 1}, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(DirectionQuadrant(c.p, c.q), c.want) << c.p.x << "," << c.p.y;
}

TEST(SweptArcBoundingBoxTest, QuarterArcsBothDirections) {
    Vec2 mn, mx;
    // Counter-clockwise (10,0) -> (0,10), tool radius 1: start segment 9..11 on X, end in quadrant 2
    // widens min X to -1, the passed angles 0 and 90 degrees put max X and max Y at 11.
    SweptArcBoundingBox(3, {10, 0}, {0, 10}, {0, 0}, 10.0, kHalfPi, 1.0, mn, mx);
    EXPECT_NEAR(mn.x, -1.0, kTol);
    EXPECT_NEAR(mn.y, 0.0, kTol);
    EXPECT_NEAR(mx.x, 11.0, kTol);
    EXPECT_NEAR(mx.y, 11.0, kTol);

    // Clockwise (0,10) -> (10,0): end in quadrant 1 widens max X and min Y.
    SweptArcBoundingBox(ARC_CLOCKWISE, {0, 10}, {10, 0}, {0, 0}, 10.0, kHalfPi, 1.0, mn, mx);
    EXPECT_NEAR(mn.x, 0.0, kTol);
    EXPECT_NEAR(mn.y, -1.0, kTol);
    EXPECT_NEAR(mx.x, 11.0, kTol);
    EXPECT_NEAR(mx.y, 11.0, kTol);
}

TEST(SweptArcBoundingBoxTest, FullCircleAndDegenerateStart) {
    Vec2 mn{-99, -99}, mx{99, 99};
    SweptArcBoundingBox(3, {0, 0}, {0, 0}, {2, 3}, 5.0, kTwoPi, 1.5, mn, mx);
    EXPECT_DOUBLE_EQ(mn.x, -4.5);
    EXPECT_DOUBLE_EQ(mn.y, -3.5);
    EXPECT_DOUBLE_EQ(mx.x, 8.5);
    EXPECT_DOUBLE_EQ(mx.y, 9.5);

    mn = {-99, -99};
    mx = {99, 99};
    SweptArcBoundingBox(3, {2, 3}, {4, 5}, {2, 3}, 5.0, 1.0, 1.5, mn, mx);
    EXPECT_DOUBLE_EQ(mn.x, -99.0);
    EXPECT_DOUBLE_EQ(mx.y, 99.0);
}

TEST(ComplexTest, SquareRootBranches) {
    Complex out;
    ComplexSqrt(out, {3, 4});
    ExpectRoot(out, 2, 1, "sqrt(3+4i)");
    ComplexSqrt(out, {3, -4});
    ExpectRoot(out, 2, -1, "sqrt(3-4i)");
    ComplexSqrt(out, {-4, 0});  // a negative real number gets the negative imaginary root
    ExpectRoot(out, 0, -2, "sqrt(-4)");
    ComplexSqrtNegated(out, {3, 4});
    ExpectRoot(out, -2, -1, "-sqrt(3+4i)");
    EXPECT_DOUBLE_EQ(ComplexModulus({3, -4}), 5.0);
    ComplexAdd(out, {1, 2}, {3, 4});
    ExpectRoot(out, 4, 6, "add");
    ComplexSubtract(out, {1, 2}, {3, 5});
    ExpectRoot(out, -2, -3, "subtract");
}

TEST(SolverTest, LinearAndQuadratic) {
    EXPECT_DOUBLE_EQ(SolveLinear(2, 4), -2.0);
    EXPECT_DOUBLE_EQ(SolveLinear(0, 4), 0.0);

    Complex r[2] = {{77, 77}, {88, 88}};
    SolveQuadratic(0, 2, 4, r);  // only the first root is written
    ExpectRoot(r[0], -2, 0, "linear fallback");
    ExpectRoot(r[1], 88, 88, "untouched");

    SolveQuadratic(2, -6, 4, r);  // 2(x-1)(x-2)
    ExpectRoot(r[0], 2, 0, "first");
    ExpectRoot(r[1], 1, 0, "second");

    SolveQuadratic(1, 2, 5, r);  // -1 +- 2i, positive imaginary part first
    ExpectRoot(r[0], -1, 2, "first");
    ExpectRoot(r[1], -1, -2, "second");
}

TEST(SolverTest, CubicBranchesAndRootOrder) {
    Complex r[3];
    SolveCubic(1, 0, -3, 2, r);  // (x+2)(x-1)^2: the double-root branch
    ExpectRoot(r[0], -2, 0, "double 0");
    ExpectRoot(r[1], 1, 0, "double 1");
    ExpectRoot(r[2], 1, 0, "double 2");

    SolveCubic(1, -6, 11, -6, r);  // three real roots, largest first
    ExpectRoot(r[0], 3, 0, "three 0");
    ExpectRoot(r[1], 2, 0, "three 1");
    ExpectRoot(r[2], 1, 0, "three 2");

    SolveCubic(2, -12, 22, -12, r);  // same roots, leading coefficient normalised away
    ExpectRoot(r[0], 3, 0, "scaled 0");
    ExpectRoot(r[2], 1, 0, "scaled 2");

    SolveCubic(1, 0, 1, 0, r);  // x^3 + x: zero constant term
    ExpectRoot(r[0], 0, 0, "c0 0");
    ExpectRoot(r[1], 0, 1, "c0 1");
    ExpectRoot(r[2], 0, -1, "c0 2");

    SolveCubic(1, -3, 2, 0, r);  // x(x-1)(x-2): zero constant term, real pair larger first
    ExpectRoot(r[0], 0, 0, "c0r 0");
    ExpectRoot(r[1], 2, 0, "c0r 1");
    ExpectRoot(r[2], 1, 0, "c0r 2");

    SolveCubic(1, 0, 0, -1, r);  // x^3 - 1: one real root and a conjugate pair
    ExpectRoot(r[0], 1, 0, "one real 0");
    ExpectRoot(r[1], -0.5, std::sqrt(3.0) / 2, "one real 1");
    ExpectRoot(r[2], -0.5, -std::sqrt(3.0) / 2, "one real 2");

    Complex q[3] = {{0, 0}, {0, 0}, {55, 55}};
    SolveCubic(0, 1, -3, 2, q);  // quadratic fallback leaves the third root
    ExpectRoot(q[0], 2, 0, "fallback 0");
    ExpectRoot(q[1], 1, 0, "fallback 1");
    ExpectRoot(q[2], 55, 55, "fallback untouched");
}

TEST(SolverTest, QuarticRootOrder) {
    Complex r[4];
    SolveQuartic(1, -10, 35, -50, 24, r);  // (x-1)(x-2)(x-3)(x-4)
    ExpectRoot(r[0], 4, 0, "0");
    ExpectRoot(r[1], 3, 0, "1");
    ExpectRoot(r[2], 2, 0, "2");
    ExpectRoot(r[3], 1, 0, "3");
    for (const Complex& c : r) EXPECT_EQ(c.im, 0.0);

    SolveQuartic(1, 0, 0, 0, -1, r);  // x^4 - 1
    ExpectRoot(r[0], 0, -1, "0");
    ExpectRoot(r[1], 0, 1, "1");
    ExpectRoot(r[2], 1, 0, "2");
    ExpectRoot(r[3], -1, 0, "3");

    Complex c[4] = {{0, 0}, {0, 0}, {0, 0}, {66, 66}};
    SolveQuartic(0, 1, -6, 11, -6, c);  // cubic fallback leaves the fourth root
    ExpectRoot(c[0], 3, 0, "fallback 0");
    ExpectRoot(c[3], 66, 66, "fallback untouched");
}

// With an odd term the sign pairing of Ferrari's square roots matters; whichever set is kept,
// every root it writes must be a root.
TEST(SolverTest, QuarticKeepsTheSetThatSolvesTheEquation) {
    struct Poly {
        double a4, a3, a2, a1, a0;
    };
    const Poly polys[] = {
        {1, -1.5, -6, 3.5, 3},  // roots 1, -2, 3, -0.5
        {2, -3, -11, 6, 0},     // x(2x^3 - 3x^2 - 11x + 6)
        {1, 0, 2, 8, 5},        // one real pair and one complex pair
        {1, -4, 8, -8, 4},      // (x^2 - 2x + 2)^2: two double complex roots
    };
    for (const Poly& p : polys) {
        Complex r[4];
        SolveQuartic(p.a4, p.a3, p.a2, p.a1, p.a0, r);
        for (const Complex& z : r) {
            // Evaluate the polynomial at z in complex arithmetic (Horner).
            double re = p.a4, im = 0.0;
            for (double a : {p.a3, p.a2, p.a1, p.a0}) {
                const double nre = re * z.re - im * z.im + a;
                const double nim = re * z.im + im * z.re;
                re = nre;
                im = nim;
            }
            EXPECT_NEAR(std::hypot(re, im), 0.0, 1e-6) << "root " << z.re << "+" << z.im << "i of " << p.a3;
        }
    }
}

}  // namespace
}  // namespace kx
