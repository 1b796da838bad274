#pragma once
// The real work grid and a tool file for the sweep and kernel tests, and the exact envelopes the
// sweep is checked against, computed here on their own: the profile of a tool at a cell's
// distance from the path, and for a ball the lowest point of the swept capsule over the cell.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "cut_test_support.h"
#include "cutting/cut_grid.h"
#include "cutting/cut_position.h"
#include "cutting/cut_results.h"
#include "cutting/segment_sweep.h"
#include "cutting/tool_profile.h"
#include "definitions/controller_file.h"
#include "definitions/current_tool.h"
#include "definitions/def_syntax.h"
#include "definitions/define_settings.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"
#include "definitions/tool_settings.h"
#include "definitions/tool_tables.h"
#include "model/services.h"
#include "model/work_grid.h"
#include "support/test_support.h"

namespace kx::test {

// Tools of the sweep tests: 1 ball D2, 2 flat D4, 3 bull nose D4 r1, 4 oval, 5 flat D2 with a
// holder of radius 3 whose face is 6 above the tip, 6 radius mill D20 r4 f2, 7 scribing tool
// D2 depth 0.5, 8 scribing tool D2 depth 0 pen 0, 9 ball D10.
inline constexpr const char* kSweepTools =
    "MAGAZINE 1 BALL 2, 20 LENGTH 40 PEN 2\n"
    "MAGAZINE 2 FLAT 4, 20 LENGTH 40 PEN 3\n"
    "MAGAZINE 3 BULL 4, 1, 20 LENGTH 40\n"
    "MAGAZINE 4 OVAL 10, 3, 5, 20 LENGTH 50\n"
    "MAGAZINE 5 FLAT 2, 5 LENGTH 6 ARBOR 6, 10\n"
    "MAGAZINE 6 RADIUS 20, 4, 2 LENGTH 40 PEN 4\n"
    "MAGAZINE 7 KEGAKI 2, 0.5 PEN 5\n"
    "MAGAZINE 8 KEGAKI 2, 0 PEN 0\n"
    "MAGAZINE 9 BALL 10, 30 LENGTH 60\n";

class SweepGridTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetServices();
        ResetWorkGrid();
        ResetToolSettings();
        ResetToolTables();
        ResetCurrentTool();
        ResetMachineDef();
        ResetCuttingEngine();
        ASSERT_EQ(AllocToolTables(), 1);
        g_arborCheckMode = ARBOR_CHECK_NO;
        g_heightCheckMode = 0;
        g_chipCheckMode = 0;
        g_interferenceMode = 0;
        g_cutBandCount = 0;
        g_noDisplay = 1;
        g_fastRun = 1;
        for (int a = 0; a < 3; ++a) g_planeAxes[a] = a;
        g_defFiles.ttlPath = dir.write("sweep.ttl", kSweepTools);
        ReadToolFile();
        ASSERT_EQ(g_defFiles.ttlLoaded, 1);
    }
    void TearDown() override {
        ResetCuttingEngine();
        ResetWorkGrid();
        ResetToolTables();
        ResetCurrentTool();
        ResetServices();
        for (int a = 0; a < 3; ++a) g_planeAxes[a] = a;
        g_arborCheckMode = 3;
        g_interferenceMode = 1;
    }

    // A block of size x size mm at the pitch, top at 0, bottom at -20; origin at 0, 0.
    void Block(double size, double pitch, int keepUndo = 0) {
        g_keepUndo = keepUndo;
        test::DefineWorkBlock(size, size, -20.0, pitch);
    }
    static void Tool(int n) {
        g_currentToolNo = n;
        SelectCurrentTool(n, 1, 0.0);
        SelectCurrentTool(n, 0, g_pitch);
        BuildCurrentToolProfile();
    }
    static float& Z(int col, int row) { return g_workZ[col + row * g_gridNx]; }
    static std::uint8_t& A(int col, int row) { return g_cellAttr[col + row * g_gridNx]; }
    static double X(int col) { return col * g_pitch; }

    // A straight move from s to e (machine coordinates) swept.
    static int Line(const double s[3], const double e[3], int mode = 1, double feed = 1000.0) {
        SweepMove& m = g_sweepMove;
        m = SweepMove{};
        m.mode = mode;
        m.feed = feed;
        for (int a = 0; a < 3; ++a) {
            m.startM[a] = s[a];
            m.endM[a] = e[a];
        }
        return Sweep();
    }
    static int Sweep(int runMode = RUN_RESULT) {
        return SweepSegment(g_workGrid, runMode);
    }

    // An arc in the plane of axes (first, second, normal) around c of radius r from angle a0
    // (from the first axis toward the second) through the signed sweep (positive:
    // counter-clockwise), at the normal coordinate of c.
    static void Arc(const double c[3], double r, double a0, double sweep, int first, int second, int normal) {
        g_planeAxes[0] = first;
        g_planeAxes[1] = second;
        g_planeAxes[2] = normal;
        SweepMove& m = g_sweepMove;
        m = SweepMove{};
        m.mode = sweep > 0 ? 3 : 2;
        m.feed = 1000.0;
        const double a1 = a0 + sweep;
        for (int k = 0; k < 3; ++k) {
            m.centreM[k] = c[k];
            m.startM[k] = m.endM[k] = c[k];
            m.u0[k] = m.u1[k] = 0.0;
        }
        m.startM[first] += r * std::cos(a0);
        m.startM[second] += r * std::sin(a0);
        m.endM[first] += r * std::cos(a1);
        m.endM[second] += r * std::sin(a1);
        m.u0[first] = std::cos(a0);
        m.u0[second] = std::sin(a0);
        m.u1[first] = std::cos(a1);
        m.u1[second] = std::sin(a1);
        m.r0 = m.r1 = r;
        m.angle = std::fabs(sweep);
    }

    // Each cell lowered to min(its height, f(x, y)) where f answers a number.
    static void LowerTo(const std::function<double(double, double)>& f) {
        for (int row = 0; row < g_gridNy; ++row)
            for (int col = 0; col < g_gridNx; ++col) {
                const double h = f(X(col), X(row));
                if (std::isfinite(h) && static_cast<float>(h) < Z(col, row))
                    Z(col, row) = static_cast<float>(h);
            }
    }
    // The largest |grid - min(top, f)| over the cells; the cell where it is in worst.
    static double MaxDeviation(const std::function<double(double, double)>& f, float top,
                               int* worst = nullptr) {
        double most = 0.0;
        for (int row = 0; row < g_gridNy; ++row)
            for (int col = 0; col < g_gridNx; ++col) {
                double h = f(X(col), X(row));
                if (!std::isfinite(h) || h > top) h = top;
                const double dev = std::fabs(static_cast<double>(Z(col, row)) - static_cast<float>(h));
                if (dev > most) {
                    most = dev;
                    if (worst != nullptr) *worst = col + row * g_gridNx;
                }
            }
        return most;
    }

    TempDir dir;
};

// ---- exact envelopes -------------------------------------------------------------------------

constexpr double kNone = std::numeric_limits<double>::infinity();

// Distance of (x, y) from the segment a-b in XY.
inline double SegmentDistance(double x, double y, const double a[3], const double b[3]) {
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double L2 = dx * dx + dy * dy;
    double t = L2 > 0 ? ((x - a[0]) * dx + (y - a[1]) * dy) / L2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - a[0] - t * dx, y - a[1] - t * dy);
}

// The lowest point over (x, y) of a ball of radius R whose centre runs from c0 to c1: the ball at
// parameter t reaches down to cz(t) - sqrt(R^2 - dh(t)^2), a convex function of t on the interval
// where dh(t) <= R, minimised by a ternary search there.
inline double CapsuleBottom(double x, double y, const double c0[3], const double c1[3], double R) {
    const double dx = c1[0] - c0[0], dy = c1[1] - c0[1];
    const double px = x - c0[0], py = y - c0[1];
    // dh(t)^2 = A t^2 - 2 B t + C
    const double A = dx * dx + dy * dy, B = px * dx + py * dy, C = px * px + py * py;
    double lo = 0.0, hi = 1.0;
    if (A > 0.0) {
        const double disc = B * B - A * (C - R * R);
        if (disc < 0.0) return kNone;
        const double r = std::sqrt(disc);
        lo = std::max(0.0, (B - r) / A);
        hi = std::min(1.0, (B + r) / A);
        if (lo > hi) return kNone;
    } else if (C > R * R) {
        return kNone;
    }
    auto g = [&](double t) {
        const double h2 = A * t * t - 2 * B * t + C;
        return c0[2] + t * (c1[2] - c0[2]) - std::sqrt(std::max(0.0, R * R - h2));
    };
    for (int i = 0; i < 200; ++i) {
        const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        if (g(m1) < g(m2))
            hi = m2;
        else
            lo = m1;
    }
    return std::min({g(lo), g(0.5 * (lo + hi)), g(hi)});
}

// Hand profiles (height above the tip at distance d; kNone beyond the cutter).
inline double FlatAt(double R, double d) {
    return d <= R ? 0.0 : kNone;
}
inline double BallAt(double R, double d) {
    return d <= R ? R - std::sqrt(R * R - d * d) : kNone;
}
inline double BullAt(double R, double rc, double d) {
    if (d > R) return kNone;
    if (d <= R - rc) return 0.0;
    const double t = d - (R - rc);
    return rc - std::sqrt(rc * rc - t * t);
}

}  // namespace kx::test
