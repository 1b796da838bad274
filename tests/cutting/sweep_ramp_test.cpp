// Straight moves with a change of Z and helices, swept with flat, bull-nose, tapered, cone and
// general profile tools, against a brute-force envelope worked out here: the tool's height over
// each cell sampled densely along the move and the best sample refined by a golden-section search
// (the height along the move has a single dip for these convex profiles), with the profile at each
// position from hand formulas (flat, bull nose, ball) or the profile function the per-position cut
// uses (the others, which the profile tests check against their own hand values).
//
// Every case starts from a grid whose start disc is already cut, as the move before (or the fast
// run's cut at the start) leaves it; the swept result must then equal the envelope over the whole
// move to 1e-4 mm everywhere.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <vector>

#include "cutting/cut_workers.h"
#include "sweep_test_support.h"

namespace kx {
namespace {

using test::kNone;

constexpr double kTol = 1e-4;
constexpr double kPi = std::numbers::pi;

// 1 flat D4, 2 bull D4 r1, 3 taper ball r1 with a 10 degree flank, 4 cone D4 with a flat tip of
// D1 and a 30 degree bottom, 5 a general cutter D6 with a 10 degree bottom, r1 corner and a 15
// degree flank, 6 oval, 7 ball D2, 8 a bull nose with a concave corner (not swept on a ramp),
// 9 flat D2.5, 10 bull D6 r1 (its torus's centre circle wider than its tube).
constexpr const char* kRampTools =
    "MAGAZINE 1 FLAT 4, 20 LENGTH 40\n"
    "MAGAZINE 2 BULL 4, 1, 20 LENGTH 40\n"
    "MAGAZINE 3 TAPERBALL 1, 10;0, 6 LENGTH 40\n"
    "MAGAZINE 4 CUTTER 4, 0, 0, 0, 30;1, 0, 10 LENGTH 40\n"
    "MAGAZINE 5 CUTTER 6, 1, 0, 0, 10;0, 15;0, 8 LENGTH 40\n"
    "MAGAZINE 6 OVAL 6, 1.5, 2, 20 LENGTH 40\n"
    "MAGAZINE 7 BALL 2, 20 LENGTH 40\n"
    "MAGAZINE 8 BULL 4, -1, 20 LENGTH 40\n"
    "MAGAZINE 9 FLAT 2.5, 20 LENGTH 40\n"
    "MAGAZINE 10 BULL 6, 1, 20 LENGTH 40\n";

// The height of a tool above its tip at distance d, kNone beyond the cutter.
using ProfileFn = std::function<double(double)>;

class SweepRamp : public test::SweepGridTest {
  protected:
    void SetUp() override {
        SweepGridTest::SetUp();
        g_defFiles.ttlPath = dir.write("ramp.ttl", kRampTools);
        ReadToolFile();
        ASSERT_EQ(g_defFiles.ttlLoaded, 1);
    }
    void TearDown() override {
        StopSweepWorkers();
        g_cutMinCellsPerBand = kMinCellsPerBand;
        SweepGridTest::TearDown();
    }

    // The profile of tool n: hand formulas where they are short, else the per-position cut's.
    static ProfileFn ProfileOf(int n) {
        switch (n) {
            case 1:
                return [](double d) { return test::FlatAt(2.0, d); };
            case 2:
                return [](double d) { return test::BullAt(2.0, 1.0, d); };
            case 7:
                return [](double d) { return test::BallAt(1.0, d); };
            case 9:
                return [](double d) { return test::FlatAt(1.25, d); };
            default: {
                const ToolProfile p = g_toolProfile;
                return [p](double d) {
                    if (d > p.cuttingRadius) return kNone;
                    return CutterUndersideSq(p, 0.0, p.cornerCentreHeight, d * d);
                };
            }
        }
    }

    // The least height over the cell (x, y) of the tool whose tip runs along tip(t), t in [0, 1],
    // with reach Rc; kNone when the tool never covers the cell.
    static double Envelope(double x, double y, const std::function<void(double, double*)>& tip, const ProfileFn& f,
                           int samples = 300) {
        // Where the tool does not cover the cell, a height far above that grows with the distance,
        // so that the search is led back toward the tool.
        constexpr double kAway = 1e6;
        auto height = [&](double t) {
            double p[3];
            tip(t, p);
            const double d = std::hypot(x - p[0], y - p[1]);
            const double h = f(d);
            return h == kNone ? kAway + d : p[2] + h;
        };
        double best = kNone;
        int at = -1;
        for (int i = 0; i <= samples; ++i) {
            const double h = height(static_cast<double>(i) / samples);
            if (h < best) {
                best = h;
                at = i;
            }
        }
        if (at < 0 || best >= kAway) return kNone;
        double lo = std::max(0.0, (at - 1.0) / samples), hi = std::min(1.0, (at + 1.0) / samples);
        const double phi = (std::sqrt(5.0) - 1.0) / 2.0;
        double a = hi - phi * (hi - lo), b = lo + phi * (hi - lo);
        double fa = height(a), fb = height(b);
        for (int i = 0; i < 70; ++i) {
            if (fa <= fb) {
                hi = b;
                b = a;
                fb = fa;
                a = hi - phi * (hi - lo);
                fa = height(a);
            } else {
                lo = a;
                a = b;
                fa = fb;
                b = lo + phi * (hi - lo);
                fb = height(b);
            }
        }
        const double least = std::min({best, fa, fb, height(lo), height(hi)});
        return least >= kAway ? kNone : least;
    }

    static std::function<void(double, double*)> Segment(const double s[3], const double e[3]) {
        return [s0 = std::vector<double>(s, s + 3), e0 = std::vector<double>(e, e + 3)](double t, double* p) {
            for (int a = 0; a < 3; ++a) p[a] = s0[a] + t * (e0[a] - s0[a]);
        };
    }

    // The largest |grid - expected| over the cells within reach of the path (the rest must keep the
    // block's top), with the start disc cut first.
    static double SweptDeviation(const std::function<void(double, double*)>& tip, const ProfileFn& f,
                                 const std::function<int()>& sweep, int* answer,
                                 const std::function<bool(double, double)>& within, int samples = 300) {
        double s[3];
        tip(0.0, s);
        LowerTo([&](double x, double y) {
            const double h = f(std::hypot(x - s[0], y - s[1]));
            return h == kNone ? kNone : s[2] + h;
        });
        *answer = sweep();
        double most = 0.0;
        for (int row = 0; row < g_gridNy; ++row)
            for (int col = 0; col < g_gridNx; ++col) {
                // Beyond the tool's reach of a straight path the block keeps its top.
                double h = within(X(col), X(row)) ? Envelope(X(col), X(row), tip, f, samples) : 0.0;
                if (!(h < 0.0)) h = 0.0;
                most = std::max(most, std::fabs(static_cast<double>(Z(col, row)) - static_cast<float>(h)));
            }
        return most;
    }
};

TEST_F(SweepRamp, RampsOfEveryToolEqualTheEnvelopeOfTheMove) {
    struct Move {
        const char* name;
        double s[3], e[3];
    };
    const Move moves[] = {
        {"down +X", {3.03, 6.02, -0.2}, {9.03, 6.02, -1.4}},
        {"up -X", {9.03, 6.02, -1.4}, {3.53, 6.02, -0.1}},
        {"down -Y", {6.01, 10.03, -0.3}, {6.01, 3.03, -1.2}},
        {"up +Y", {6.01, 3.03, -1.2}, {6.01, 10.03, -0.05}},
        {"shallow diagonal down", {2.53, 3.02, -0.4}, {10.01, 9.37, -0.9}},
        {"shallow diagonal up", {10.01, 9.37, -1.3}, {3.63, 3.02, -0.6}},
        {"steep diagonal down", {5.03, 5.02, -0.1}, {5.83, 5.47, -2.9}},
        {"steep diagonal up", {6.43, 6.12, -2.5}, {5.53, 5.47, -0.2}},
        {"plunge", {6.03, 6.02, 1.0}, {6.03, 6.02, -0.8}},
        {"retract", {6.03, 6.02, -0.8}, {6.03, 6.02, 1.0}},
    };
    for (int tool : {1, 2, 3, 4, 5, 6, 9}) {
        for (const Move& m : moves) {
            Block(12.0, 0.15);
            Tool(tool);
            const ProfileFn f = ProfileOf(tool);
            int answer = 1;
            const double reach = g_toolEnvelope.cuttingRadius + 1e-9;
            const double dev = SweptDeviation(
                Segment(m.s, m.e), f, [&] { return Line(m.s, m.e); }, &answer,
                [&](double x, double y) { return test::SegmentDistance(x, y, m.s, m.e) <= reach; });
            EXPECT_EQ(answer, 0) << "tool " << tool << " " << m.name;
            EXPECT_LE(dev, kTol) << "tool " << tool << " " << m.name;
            EXPECT_EQ(g_hitArbor + g_hitTaper, 0) << "tool " << tool << " " << m.name;
        }
    }
}

// Helices in the XY plane, both ways round, falling and rising, a whole turn among them.
TEST_F(SweepRamp, HelicesEqualTheEnvelopeOfTheMove) {
    struct Helix {
        const char* name;
        double a0, sweep, z0, z1;
    };
    const Helix helices[] = {
        {"ccw down", 0.3, 1.4 * kPi, -0.2, -1.5},
        {"cw down", 2.0, -1.1 * kPi, -0.1, -0.9},
        {"ccw up", 4.0, 0.8 * kPi, -1.6, -0.3},
        {"cw up, steep", 1.0, -0.5 * kPi, -2.5, -0.1},
        {"whole turn down", 0.7, 2.0 * kPi, -0.3, -1.1},
    };
    const double c[3] = {6.02, 6.01, 0.0};
    const double r = 3.0;
    for (int tool : {1, 2, 3, 4, 6, 7, 9, 10}) {
        for (const Helix& h : helices) {
            Block(12.0, 0.15);
            Tool(tool);
            const ProfileFn f = ProfileOf(tool);
            auto tip = [&](double t, double* p) {
                const double a = h.a0 + t * h.sweep;
                p[0] = c[0] + r * std::cos(a);
                p[1] = c[1] + r * std::sin(a);
                p[2] = h.z0 + t * (h.z1 - h.z0);
            };
            const double reach = g_toolEnvelope.cuttingRadius + 1e-9;
            int answer = 1;
            const double dev = SweptDeviation(
                tip, f,
                [&] {
                    Arc(c, r, h.a0, h.sweep, 0, 1, 2);
                    g_sweepMove.startM[2] = h.z0;
                    g_sweepMove.endM[2] = h.z1;
                    return Sweep();
                },
                &answer, [&](double x, double y) { return std::fabs(std::hypot(x - c[0], y - c[1]) - r) <= reach; },
                500);
            EXPECT_EQ(answer, 0) << "tool " << tool << " " << h.name;
            EXPECT_LE(dev, kTol) << "tool " << tool << " " << h.name;
        }
    }
    // A concave corner is no zone the sweep takes: the helix is declined untouched.
    Block(12.0, 0.15);
    Tool(8);
    EXPECT_FALSE(SweepTakesHelix());
    Arc(c, r, 0.0, kPi, 0, 1, 2);
    g_sweepMove.endM[2] = -1.0;
    EXPECT_EQ(Sweep(), -1);
    EXPECT_EQ(g_cutHappened, 0);
    for (std::int64_t i = 0; i < g_gridCells; ++i) ASSERT_EQ(g_workZ[i], 0.0f);
    // More than one turn, or no radius: declined too, whatever the tool.
    Tool(1);
    Arc(c, r, 0.0, 6.5, 0, 1, 2);
    g_sweepMove.endM[2] = -1.0;
    EXPECT_EQ(Sweep(), -1);
    Arc(c, 0.0, 0.0, kPi, 0, 1, 2);
    g_sweepMove.endM[2] = -1.0;
    EXPECT_EQ(Sweep(), -1);
    EXPECT_EQ(g_cutHappened, 0);
    for (std::int64_t i = 0; i < g_gridCells; ++i) ASSERT_EQ(g_workZ[i], 0.0f);
}

// The per-position cut stepped finely along the same ramp never lies below the sweep (each of its
// positions is one of the envelope's), and the sweep lies below it by no more than the scallop of
// the steps: for a flat bottom at slope g, g times the step.
TEST_F(SweepRamp, SteppingAFlatRampLeavesOnlyItsScallopAboveTheSweep) {
    const double s[3] = {3.03, 6.02, -0.3}, e[3] = {9.03, 6.52, -1.8};
    const double step = 0.05;
    auto cutAt = [](const double p[3]) {
        for (int a = 0; a < 3; ++a) g_controlPoint[a] = g_prevControlPoint[a] = g_stepPoint[a] = p[a];
        CutAtToolPosition(g_workGrid, CutStep{RUN_RESULT, 0, 0.0, 0.0, 1.0});
    };
    Block(12.0, 0.1);
    Tool(9);
    cutAt(s);
    ASSERT_EQ(Line(s, e), 0);
    const std::vector<float> swept(g_workZ, g_workZ + g_gridCells);
    Block(12.0, 0.1);
    const double L = std::hypot(e[0] - s[0], e[1] - s[1]);
    const int n = static_cast<int>(std::ceil(L / step));
    for (int i = 0; i <= n; ++i) {
        double p[3];
        for (int a = 0; a < 3; ++a) p[a] = s[a] + (e[a] - s[a]) * i / n;
        cutAt(p);
    }
    const double g = std::fabs(e[2] - s[2]) / L;
    double above = 0.0, below = 0.0;
    for (std::size_t i = 0; i < swept.size(); ++i) {
        above = std::max(above, static_cast<double>(g_workZ[i]) - swept[i]);
        below = std::max(below, static_cast<double>(swept[i]) - g_workZ[i]);
    }
    EXPECT_LE(below, 1e-5);
    EXPECT_LE(above, g * L / n + 1e-5);
    // The stepping does leave a scallop the sweep has not: it is what the sweep mends.
    EXPECT_GT(above, 0.2 * g * step);
}

TEST_F(SweepRamp, ARampOfAToolWhoseCornerIsConcaveIsDeclinedWithEveryCellAsItWas) {
    Block(12.0, 0.1);
    Tool(8);
    EXPECT_FALSE(SweepTakesRamp());
    const double s[3] = {3.03, 6.02, -0.2}, e[3] = {9.03, 6.52, -1.4};
    g_workZ[5] = -3.0f;
    const std::vector<float> z(g_workZ, g_workZ + g_gridCells);
    const std::vector<std::uint8_t> attr(g_cellAttr, g_cellAttr + g_gridCells);
    EXPECT_EQ(Line(s, e), -1);
    EXPECT_EQ(g_cutHappened, 0);
    EXPECT_EQ(0, std::memcmp(z.data(), g_workZ, z.size() * sizeof(float)));
    EXPECT_EQ(0, std::memcmp(attr.data(), g_cellAttr, attr.size()));
    // The tools the sweep takes.
    for (int tool : {1, 2, 3, 4, 5, 6, 7, 9}) {
        Tool(tool);
        EXPECT_TRUE(SweepTakesRamp()) << tool;
    }
}

}  // namespace
}  // namespace kx
