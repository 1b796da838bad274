// The whole-segment sweep against the exact envelope of the tool along the move, computed in the
// test on its own, and against stepping the move at a fine pitch.
//
// Tolerance: the grid holds single-precision heights, and the exact envelope is rounded to
// single precision before it is compared; a sweep that is exact differs from it by the rounding
// of the intermediate terms only. Every comparison allows 1e-5 mm (heights here are within 20 mm
// of 0, where a float step is 2e-6).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "sweep_test_support.h"

namespace kx {
namespace {

using test::kNone;

constexpr double kTol = 1e-5;
constexpr double kPi = std::numbers::pi;

class SegmentSweep : public test::SweepGridTest {
  protected:
    // The disc around the start point, which the move before the swept one cut: the profile at
    // the distance from the start.
    static void CutStartDisc(const double s[3], const std::function<double(double)>& above) {
        LowerTo([&](double x, double y) { return s[2] + above(std::hypot(x - s[0], y - s[1])); });
    }
};

// Straight moves at constant Z, each tool: every cell at the profile of its distance from the
// path (the start disc cut beforehand, as the move before would have).
TEST_F(SegmentSweep, LevelLinesEqualTheProfileAtTheDistanceFromThePath) {
    const auto& toolProfile = [](int tool) -> std::function<double(double)> {
        switch (tool) {
            case 1:
                return [](double d) { return test::BallAt(1.0, d); };
            case 2:
                return [](double d) { return test::FlatAt(2.0, d); };
            case 3:
                return [](double d) { return test::BullAt(2.0, 1.0, d); };
            default:
                return [](double d) {
                    // The oval through the engine's own profile: the sweep is judged on the distance.
                    if (d > g_toolEnvelope.cuttingRadius) return kNone;
                    return static_cast<double>(
                        ToolUndersideAtRadius(0.0, g_toolEnvelope.cornerCentreHeight, d, d * d));
                };
        }
    };
    struct Case {
        int tool;
        double s[3], e[3];
    };
    const Case cases[] = {
        {1, {3.03, 5.02, -0.6}, {12.03, 5.02, -0.6}},  // +X
        {1, {12.03, 5.02, -0.6}, {3.03, 5.02, -0.6}},  // -X
        {1, {6.01, 2.03, -0.6}, {6.01, 11.03, -0.6}},  // +Y
        {1, {6.01, 11.03, -0.6}, {6.01, 2.03, -0.6}},  // -Y
        {1, {3.03, 2.02, -0.6}, {11.01, 9.37, -0.6}},  // diagonal
        {1, {11.01, 9.37, -0.6}, {4.23, 3.97, -0.6}},  // diagonal toward -X, -Y
        {2, {3.03, 5.02, -1.0}, {12.03, 5.02, -1.0}},  {2, {6.01, 2.03, -1.0}, {6.01, 11.03, -1.0}},
        {2, {3.03, 11.02, -1.0}, {11.01, 3.37, -1.0}}, {3, {3.03, 5.02, -1.5}, {12.03, 5.02, -1.5}},
        {3, {3.03, 2.02, -1.5}, {11.01, 9.37, -1.5}},  {4, {4.03, 7.02, -2.0}, {10.51, 4.37, -2.0}},
    };
    for (const Case& c : cases) {
        Block(15.0, 0.1);
        Tool(c.tool);
        const auto above = toolProfile(c.tool);
        CutStartDisc(c.s, above);
        EXPECT_EQ(Line(c.s, c.e), 0);
        int worst = -1;
        const double dev = MaxDeviation(
            [&](double x, double y) { return c.s[2] + above(test::SegmentDistance(x, y, c.s, c.e)); }, 0.0f,
            &worst);
        EXPECT_LE(dev, kTol) << "tool " << c.tool << " to " << c.e[0] << "," << c.e[1] << " worst cell "
                             << worst;
        EXPECT_EQ(g_cutHappened, 1);
        EXPECT_EQ(g_cutVolume, 0.0);
    }
}

// Ball moves with a change of Z: the lowest point of the swept capsule over every cell.
TEST_F(SegmentSweep, BallRampsEqualTheCapsuleBottom) {
    struct Case {
        const char* name;
        double s[3], e[3];
    };
    const Case cases[] = {
        {"ramp down +X", {3.03, 5.02, -0.2}, {9.03, 5.02, -1.4}},
        {"ramp up -X", {9.03, 5.02, -1.4}, {3.53, 5.02, -0.1}},
        {"ramp down -Y", {6.01, 11.03, -0.3}, {6.01, 3.03, -1.2}},
        {"ramp up +Y", {6.01, 3.03, -1.2}, {6.01, 10.03, 0.5}},
        {"diagonal down", {3.03, 2.02, -0.1}, {10.01, 8.37, -1.3}},
        {"diagonal up", {10.01, 8.37, -1.3}, {3.63, 3.02, 0.4}},
        {"steep diagonal", {5.03, 5.02, -0.1}, {5.53, 5.47, -1.9}},
        {"plunge", {6.03, 6.02, 1.0}, {6.03, 6.02, -0.8}},
        {"retract", {6.03, 6.02, -0.8}, {6.03, 6.02, 1.0}},
    };
    Block(14.0, 0.1);
    Tool(1);
    for (const Case& c : cases) {
        Block(14.0, 0.1);
        const double c0[3] = {c.s[0], c.s[1], c.s[2] + 1.0};
        const double c1[3] = {c.e[0], c.e[1], c.e[2] + 1.0};
        LowerTo([&](double x, double y) { return test::CapsuleBottom(x, y, c0, c0, 1.0); });
        EXPECT_EQ(Line(c.s, c.e), 0) << c.name;
        const double dev =
            MaxDeviation([&](double x, double y) { return test::CapsuleBottom(x, y, c0, c1, 1.0); }, 0.0f);
        EXPECT_LE(dev, kTol) << c.name;
        EXPECT_EQ(g_hitArbor + g_hitTaper, 0) << c.name;
    }
}

// Against stepping the same move at a fine pitch s with the per-position cut: the sweep is never
// above the stepped result (it is the envelope of every position), and for the ball it lies
// below it by at most the scallop between two positions, s^2 / 8 R' with R' the radius of the
// ball's section through the cell (R on the path itself).
TEST_F(SegmentSweep, NeverAboveSteppingAndBallWithinItsScallop) {
    struct Case {
        int tool;
        double s[3], e[3];
    };
    const Case cases[] = {
        {1, {3.03, 2.02, -0.2}, {10.01, 8.37, -1.3}},
        {1, {3.03, 5.02, -0.6}, {11.03, 5.02, -0.6}},
        {9, {8.03, 8.02, -1.0}, {20.01, 13.37, -3.3}},
        {2, {3.03, 2.02, -1.0}, {10.01, 8.37, -1.0}},
    };
    const double s = 0.01;
    for (const Case& c : cases) {
        const double size = c.tool == 9 ? 28.0 : 14.0;
        Block(size, 0.1);
        Tool(c.tool);
        const double L =
            std::sqrt((c.e[0] - c.s[0]) * (c.e[0] - c.s[0]) + (c.e[1] - c.s[1]) * (c.e[1] - c.s[1]) +
                      (c.e[2] - c.s[2]) * (c.e[2] - c.s[2]));
        const int n = static_cast<int>(std::ceil(L / s));
        auto cutAt = [](const double p[3]) {
            for (int a = 0; a < 3; ++a) g_controlPoint[a] = g_prevControlPoint[a] = g_stepPoint[a] = p[a];
            CutAtToolPosition(g_workGrid, CutStep{RUN_RESULT, 0, 0.0, 0.0, 1.0});
        };
        for (int i = 0; i <= n; ++i) {
            double p[3];
            for (int a = 0; a < 3; ++a) p[a] = c.s[a] + (c.e[a] - c.s[a]) * i / n;
            cutAt(p);
        }
        const std::vector<float> stepped(g_workZ, g_workZ + g_gridCells);
        Block(size, 0.1);
        cutAt(c.s);
        ASSERT_EQ(Line(c.s, c.e), 0);
        const double R = g_toolEnvelope.cuttingRadius;
        double above = 0.0, scallop = 0.0;
        for (int row = 0; row < g_gridNy; ++row)
            for (int col = 0; col < g_gridNx; ++col) {
                const std::size_t i = static_cast<std::size_t>(col + row * g_gridNx);
                above = std::max(above, static_cast<double>(g_workZ[i]) - stepped[i]);
                if (c.tool == 2) continue;
                const double q = test::SegmentDistance(X(col), X(row), c.s, c.e);
                if (q > 0.5 * R || stepped[i] >= 0.0f) continue;
                const double bound = s * s / (8.0 * std::sqrt(R * R - q * q)) + kTol;
                scallop = std::max(scallop, (stepped[i] - g_workZ[i]) / bound);
            }
        EXPECT_LE(above, 1e-6) << "tool " << c.tool;
        EXPECT_LE(scallop, 1.0) << "tool " << c.tool;
    }
}

// Arcs in the XY plane: a cell in the sector at the profile of its distance from the circle, a
// cell beyond the end at the profile of its distance from the end point; the start disc cut
// beforehand.
TEST_F(SegmentSweep, XyArcsEqualTheProfileAtTheDistanceFromTheArc) {
    struct Case {
        int tool;
        double r, a0, sweep, z;
        bool negative;  // given with a negative start radius
    };
    const Case cases[] = {
        {1, 4.03, 0.3, 2 * kPi, -0.6, false},     // full circle
        {1, 4.03, 0.3, 0.5 * kPi, -0.6, false},   // quarter, counter-clockwise
        {2, 3.51, 2.0, -0.5 * kPi, -1.0, false},  // quarter, clockwise
        {3, 4.03, -1.0, 1.3 * kPi, -1.5, false},
        {2, 3.51, 2.0, -0.5 * kPi, -1.0, true},  // the same clockwise quarter, r0 given negative
        {2, 1.23, 0.5, 1.5 * kPi, -1.0, false},  // a circle smaller than the tool: the centre is cut
    };
    const double centre[3] = {7.02, 6.97, 0.0};
    for (const Case& c : cases) {
        Block(14.0, 0.1);
        Tool(c.tool);
        const double cz[3] = {centre[0], centre[1], c.z};
        Arc(cz, c.r, c.a0, c.sweep, 0, 1, 2);
        const SweepMove arc = g_sweepMove;
        if (c.negative) {
            g_sweepMove.r0 = -g_sweepMove.r0;
            g_sweepMove.r1 = -g_sweepMove.r1;
            for (int a = 0; a < 3; ++a) {
                g_sweepMove.u0[a] = -g_sweepMove.u0[a];
                g_sweepMove.u1[a] = -g_sweepMove.u1[a];
            }
        }
        const double R = g_toolEnvelope.cuttingRadius;
        auto above = [&](double d) {
            if (d > R) return kNone;
            return static_cast<double>(
                ToolUndersideAtRadius(0.0, g_toolEnvelope.cornerCentreHeight, d, d * d));
        };
        const double* S = arc.startM;
        const double* E = arc.endM;
        LowerTo([&](double x, double y) { return c.z + above(std::hypot(x - S[0], y - S[1])); });
        EXPECT_EQ(Sweep(), 0);
        // The distance from the arc: from the circle inside the sector, else from the nearer end.
        auto distance = [&](double x, double y) {
            const double vx = x - centre[0], vy = y - centre[1];
            double phi = std::atan2(vy, vx) - c.a0;
            if (c.sweep < 0) phi = -phi;
            phi = std::fmod(std::fmod(phi, 2 * kPi) + 2 * kPi, 2 * kPi);
            if (phi <= std::fabs(c.sweep) || std::hypot(vx, vy) == 0.0)
                return std::fabs(std::hypot(vx, vy) - c.r);
            return std::min(std::hypot(x - S[0], y - S[1]), std::hypot(x - E[0], y - E[1]));
        };
        int worst = -1;
        const double dev =
            MaxDeviation([&](double x, double y) { return c.z + above(distance(x, y)); }, 0.0f, &worst);
        EXPECT_LE(dev, kTol) << "r " << c.r << " sweep " << c.sweep << " worst " << worst;
        EXPECT_EQ(g_sweepMove.r0, arc.r0);
        EXPECT_EQ(g_sweepMove.r1, arc.r1);
        for (int a = 0; a < 2; ++a) EXPECT_NEAR(g_sweepMove.u0[a], arc.u0[a], 1e-15);
    }
}

// The exact envelope of a ball along an arc in a vertical plane: per line across the plane the
// ball's section (radius h) runs along the arc; the lowest point over a cell is the minimum over
// the arc's points, found by sampling and refinement.
double VerticalArcBottom(double u, double a, double cu, double cv, double r, double a0, double sweep,
                         double R) {
    if (std::fabs(a) > R) return kNone;
    const double h = std::sqrt(R * R - a * a);
    auto bottom = [&](double phi) {
        // The centre's horizontal and vertical position at angle phi (from the horizontal axis).
        const double x = cu + r * std::cos(phi), z = cv + r * std::sin(phi);
        const double d = u - x;
        return std::fabs(d) <= h ? z - std::sqrt(h * h - d * d) : kNone;
    };
    double best = kNone;
    double bestPhi = a0;
    const int n = 4000;
    for (int i = 0; i <= n; ++i) {
        const double phi = a0 + sweep * i / n;
        const double b = bottom(phi);
        if (b < best) {
            best = b;
            bestPhi = phi;
        }
    }
    double lo = std::max(std::min(a0, a0 + sweep), bestPhi - std::fabs(sweep) / n);
    double hi = std::min(std::max(a0, a0 + sweep), bestPhi + std::fabs(sweep) / n);
    for (int i = 0; i < 100 && std::isfinite(best); ++i) {
        const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        if (bottom(m1) < bottom(m2))
            hi = m2;
        else
            lo = m1;
        best = std::min(best, bottom(0.5 * (lo + hi)));
    }
    return best;
}

// Ball arcs in the ZX and YZ planes that stay within one half of their circle along the
// horizontal axis are cut to the exact envelope, both end sections included; those that pass
// the leftmost or rightmost point answer -1 and leave the grid as it was.
TEST_F(SegmentSweep, VerticalBallArcsInsideAHalfAreExactAndAcrossAnExtremeAreDeclined) {
    struct Case {
        const char* name;
        int plane;     // 18 or 19
        double a0;     // start angle from the horizontal axis, in the vertical plane (X or Y, Z)
        double sweep;  // signed, counter-clockwise in the (horizontal, Z) view
        int result;
    };
    const Case cases[] = {
        {"ZX upper, top to 30 degrees", 18, 0.5 * kPi, -kPi / 3, 0},
        {"ZX upper, across the top", 18, 0.3 * kPi, 0.4 * kPi, 0},
        {"ZX lower", 18, 1.2 * kPi, 0.55 * kPi, 0},
        {"YZ upper", 19, 0.6 * kPi, -0.35 * kPi, 0},
        {"YZ lower, across the bottom", 19, 1.3 * kPi, 0.4 * kPi, 0},
        {"ZX across the rightmost point", 18, -0.2 * kPi, 0.4 * kPi, -1},
        {"YZ across the leftmost point", 19, 0.8 * kPi, 0.4 * kPi, -1},
        {"ZX more than a half circle", 18, 0.1 * kPi, 1.2 * kPi, -1},
    };
    const double r = 4.03;
    for (const Case& c : cases) {
        Block(16.0, 0.1);
        Tool(1);
        const int hz = c.plane == 18 ? 0 : 1;  // the horizontal axis
        double centre[3] = {8.01, 8.02, 0.0};
        centre[2] = (c.a0 > kPi ? 3.2 : -3.6);
        // In the (horizontal, Z) view; G18 runs from Z to X and G19 from Y to Z, so the angle
        // and the direction of the move are those of the plane's own axes.
        if (c.plane == 18) {
            Arc(centre, r, 0.5 * kPi - c.a0, -c.sweep, 2, 0, 1);
        } else {
            Arc(centre, r, c.a0, c.sweep, 1, 2, 0);
        }
        const std::vector<float> before(g_workZ, g_workZ + g_gridCells);
        EXPECT_EQ(Sweep(), c.result) << c.name;
        if (c.result == -1) {
            EXPECT_EQ(std::vector<float>(g_workZ, g_workZ + g_gridCells), before) << c.name;
            EXPECT_EQ(g_cutHappened, 0);
            continue;
        }
        const double cu = centre[hz];
        const double plane = centre[1 - hz];
        const double dev = MaxDeviation(
            [&](double x, double y) {
                const double u = hz == 0 ? x : y;
                const double a = hz == 0 ? y - plane : x - plane;
                return VerticalArcBottom(u, a, cu, centre[2] + 1.0, r, c.a0, c.sweep, 1.0);
            },
            0.0f);
        EXPECT_LE(dev, kTol) << c.name;
        EXPECT_EQ(g_cutHappened, 1) << c.name;
    }
}

// The holder zones of a constant-Z move: with ARBOR CHECK CUT or above and the holder face below
// the top, the footprint is the holder's radius; cells between the cutter and the holder are cut
// to the holder face and marked, with YES their 3 x 3 neighbourhood too, the arbor flag and the
// contact extent.
TEST_F(SegmentSweep, HolderZonesOfALevelLine) {
    struct Case {
        int arborCheck;
        float zHolderCell;  // a cell 2 mm beside the path
        int hitArbor;
        bool neighbourMarked;
    };
    const Case cases[] = {
        {ARBOR_CHECK_NO, 0.0f, 0, false},
        {ARBOR_CHECK_OUTPUT, 0.0f, 0, false},
        {ARBOR_CHECK_CUT, -1.0f, 0, false},
        {ARBOR_CHECK_YES, -1.0f, 1, true},
    };
    for (const Case& c : cases) {
        Block(14.0, 0.5);
        g_arborCheckMode = c.arborCheck;
        Tool(5);  // flat D2, holder radius 3 with its face 6 above the tip
        const double s[3] = {2.0, 7.0, -7.0}, e[3] = {10.0, 7.0, -7.0};
        EXPECT_EQ(Line(s, e), 0);
        const int row = 14 + 4;  // y = 9: 2 mm beside the path
        EXPECT_EQ(Z(12, 14), -7.0f) << c.arborCheck;
        EXPECT_EQ(Z(12, row), c.zHolderCell) << c.arborCheck;
        EXPECT_EQ(g_hitArbor, c.hitArbor);
        EXPECT_EQ(g_hitTaper, 0);
        const std::uint8_t pen = g_cutPenCode;
        if (c.zHolderCell < 0.0f) {
            EXPECT_EQ(A(12, row), pen | CELL_MARK);
            EXPECT_EQ(A(12, row + 3) & CELL_MARK, c.neighbourMarked ? CELL_MARK : 0)
                << c.arborCheck;  // y = 10.5
        }
        EXPECT_EQ(A(12, 14), pen);  // the cutter's own cells carry the pen code alone
        if (c.hitArbor) {
            EXPECT_EQ(g_paintState, PAINT_SOME);
            EXPECT_DOUBLE_EQ(g_contact.maxDistance, 3.0);
            EXPECT_DOUBLE_EQ(g_contact.maxHeight, 6.0);
        }
    }
}

// The bookkeeping of a cut cell: the whole attribute byte becomes the pen code, the line word
// the move's line, a rapid with INTERFERENCE marks the cell's neighbourhood; no volume; in
// RUN_RESULT nothing is re-projected.
TEST_F(SegmentSweep, CutCellsTakeThePenCodeTheLineAndTheRapidMark) {
    Block(10.0, 0.5);
    Tool(2);
    std::fill(g_cellAttr, g_cellAttr + g_gridCells, CellAttribute{0xF0});
    g_cutMoveInputs.moveLineNo = 17;
    g_dirtyRect = DirtyRect{1, 2, 3, 4};
    const double s[3] = {2.0, 5.0, -1.0}, e[3] = {8.0, 5.0, -1.0};
    EXPECT_EQ(Line(s, e), 0);
    EXPECT_EQ(A(10, 10), g_cutPenCode);
    EXPECT_EQ(g_cutPenCode, PenCodeTable[3]);
    EXPECT_EQ(g_cellLine[10 + 10 * g_gridNx], 17);
    EXPECT_EQ(A(10, 16), 0xF0);  // 3 mm away: untouched
    EXPECT_EQ(g_dirtyRect.maxX, 1);
    EXPECT_EQ(g_cutVolume, 0.0);
    g_interferenceMode = 1;
    const double s2[3] = {2.0, 5.0, -2.0}, e2[3] = {8.0, 5.0, -2.0};
    EXPECT_EQ(Line(s2, e2, 0), 0);
    EXPECT_EQ(A(10, 10), g_cutPenCode | CELL_MARK);
    EXPECT_EQ(A(10, 15), 0xF0 | CELL_MARK);  // the neighbour of the band's edge row
}

// Bad input: moves over the grid's edges and corners, moves of no length, degenerate arcs and
// coordinates that are not numbers have a defined result and never write outside the grid (the
// sanitizers watch the writes).
TEST_F(SegmentSweep, BadInputHasADefinedResult) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        int tool;
        double s[3], e[3];
        bool changes;
    };
    const Case lines[] = {
        {"over the corner", 2, {-3.0, 2.0, -1.0}, {2.0, -3.0, -1.0}, true},
        {"along the edge", 1, {-0.3, -5.0, -0.5}, {-0.3, 15.0, -0.5}, true},
        {"ramp over the far corner", 1, {8.0, 8.0, -0.5}, {12.0, 11.0, -1.0}, true},
        {"outside", 2, {-9.0, -9.0, -1.0}, {-5.0, -3.0, -1.0}, false},
        {"no length", 2, {5.0, 5.0, -1.0}, {5.0, 5.0, -1.0}, true},
        {"diagonal below 0.0001", 2, {5.0, 5.0, -1.0}, {5.00005, 5.00005, -1.0}, false},
        {"start not a number", 2, {nan, 5.0, -1.0}, {8.0, 5.0, -1.0}, false},
        {"end not a number", 1, {5.0, 5.0, -1.0}, {8.0, nan, -1.5}, false},
        {"far away", 1, {1e300, 5.0, -1.0}, {-1e300, 5.0, -1.5}, false},
        {"above the top", 2, {2.0, 2.0, 0.5}, {8.0, 8.0, 0.5}, false},
    };
    for (const Case& c : lines) {
        Block(10.0, 0.5);
        Tool(c.tool);
        EXPECT_EQ(Line(c.s, c.e), 0) << c.name;
        EXPECT_EQ(g_cutHappened, c.changes ? 1 : 0) << c.name;
    }
    struct ArcCase {
        const char* name;
        double r, sweep;
    };
    const ArcCase arcs[] = {{"radius 0", 0.0, kPi}, {"angle 0", 3.0, 0.0}, {"radius not a number", nan, kPi}};
    for (const ArcCase& c : arcs) {
        Block(10.0, 0.5);
        Tool(2);
        const double centre[3] = {5.0, 5.0, -1.0};
        Arc(centre, c.r, 0.0, c.sweep, 0, 1, 2);
        g_sweepMove.mode = 3;
        EXPECT_EQ(Sweep(), 0) << c.name;
        for (int i = 0; i < g_gridCells; ++i)
            ASSERT_TRUE(g_workZ[i] == 0.0f || g_workZ[i] == -1.0f) << c.name;
    }
    // Radius 0: the cell at the centre is cut to the tip.
    Block(10.0, 0.5);
    const double centre[3] = {5.0, 5.0, -1.0};
    Arc(centre, 0.0, 0.0, kPi, 0, 1, 2);
    g_sweepMove.mode = 3;
    EXPECT_EQ(Sweep(), 0);
    EXPECT_EQ(Z(10, 10), -1.0f);
}

}  // namespace
}  // namespace kx
