#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "cut_test_support.h"
#include "cutting/plain_span.h"
#include "model/services.h"

namespace kx {
namespace {

using test::BallProfile;
using test::BullProfile;
using test::FlatProfile;
using test::TestGrid;

struct Outcome {
    std::vector<float> z;
    std::vector<std::uint8_t> attr;
    std::vector<std::int32_t> line;
    std::vector<int> cut;
    std::vector<int> direction;
};

enum Way { WAY_WIDE, WAY_ONE_BY_ONE, WAY_NORMAL_SCAN };

// Raster rows along +X and -X (half footprints), +Y step-overs, a ramp along X, a diagonal ramp and a plunge,
// cut the plain way several cells at a time, one cell at a time, or by the normal scan (the load
// sum switched on takes the position off the plain path).
Outcome RunPath(const ToolProfile& p, Way way) {
    ResetServices();
    ResetCuttingEngine();
    g_plainSpanWide = (way == WAY_WIDE) ? 1 : 0;
    TestGrid g(90, 70, 0.2, 0.0f);
    Outcome o;
    double prev[2] = {3.0, 3.0};
    int line = 10;
    auto cutTo = [&](double x, double y, double z, int half) {
        CutBandContext ctx;
        ctx.profile = p;
        ctx.penCode = 0x0A;
        ctx.keepLines = 1;
        ctx.lineValue = line++;
        ctx.moveX = x - prev[0];
        ctx.moveY = y - prev[1];
        ctx.plunge = (x == prev[0] && y == prev[1]) ? 1 : 0;
        ctx.loadOn = (way == WAY_NORMAL_SCAN) ? 1 : 0;
        ctx.taperOpen = 1;
        FinishBandContext(ctx);
        ResetPositionResults();
        const double tip[3] = {x, y, z};
        CutFootprint(*test::TestCutGrid(), ctx, tip, p.cuttingRadius, half, x - prev[0], y - prev[1], 0.2, RUN_RESULT, 0, 0.0f, 0);
        o.cut.push_back(g_cutHappened);
        o.direction.push_back(g_positionDirection);
        prev[0] = x;
        prev[1] = y;
    };
    for (int row = 0; row < 5; ++row) {
        const double y = 3.0 + 2.1 * row;
        for (int k = 0; k <= 70; ++k) {
            const double x = (row % 2 == 0) ? 3.0 + 0.2 * k : 17.0 - 0.2 * k;
            cutTo(x, y, -1.0 - 0.05 * row, (row % 2 == 0) ? HALF_PLUS_X : HALF_MINUS_X);
        }
        for (int k = 1; k <= 3; ++k) cutTo(prev[0], y + 0.7 * k, -1.0 - 0.05 * row, HALF_PLUS_Y);
    }
    // A ramp along X: every row's direction is the same and whole groups of cells are cut.
    for (int k = 0; k <= 30; ++k) cutTo(3.0 + 0.2 * k, 12.0, -1.5 - 0.03 * k, HALF_NONE);
    for (int k = 0; k < 40; ++k) cutTo(2.0 + 0.31 * k, 1.5 + 0.27 * k, -0.5 - 0.04 * k, HALF_NONE);
    cutTo(prev[0], prev[1], -3.0, HALF_NONE);
    g_plainSpanWide = 1;
    o.z = g.z;
    o.attr = g.attr;
    o.line = g.line;
    return o;
}

TEST(PlainSpan, SameCellsEveryWay) {
    ToolProfile cone = FlatProfile(3);
    cone.bottomForm = BOTTOM_CONE;
    cone.bottomSlope = 0.3;
    cone.bottomRadiusSq = 2.25;  // a cone over the whole radius
    ToolProfile oval = FlatProfile(3);
    oval.bottomForm = BOTTOM_OVAL;
    oval.ovalASq = 1.44;
    oval.ovalB = 0.5;
    oval.bottomRadiusSq = 1.44;
    oval.cornerForm = CORNER_BALL;
    oval.cornerRadius = 0.3;
    oval.cornerRadiusSq = 0.09;
    oval.cornerCentreRadius = 0.0;  // the corner formula is not reached by an oval within 1.2
    oval.cornerOuterRadiusSq = 1.44;
    oval.flankOffset = 0.5;
    ToolProfile concave = BullProfile(3, 0.5);
    concave.cornerForm = CORNER_CONCAVE;
    concave.cornerCentreHeight = 0.5;
    ToolProfile tapered = BullProfile(3, 0.5);
    tapered.cornerOuterRadiusSq = 1.0;  // torus to radius 1, then a flank rising 0.5 per mm
    tapered.flankSlope = 0.5;
    tapered.flankOffset = 0.0;
    const struct {
        const char* name;
        ToolProfile p;
    } tools[] = {{"flat", FlatProfile(3)}, {"ball", BallProfile(3)},     {"bull", BullProfile(3, 0.5)},
                 {"cone", cone},           {"oval", oval},               {"concave", concave},
                 {"tapered", tapered}};
    for (const auto& t : tools) {
        SCOPED_TRACE(t.name);
        const Outcome wide = RunPath(t.p, WAY_WIDE);
        const Outcome one = RunPath(t.p, WAY_ONE_BY_ONE);
        const Outcome normal = RunPath(t.p, WAY_NORMAL_SCAN);
        EXPECT_TRUE(wide.z == one.z);
        EXPECT_TRUE(wide.attr == one.attr);
        EXPECT_TRUE(wide.line == one.line);
        EXPECT_TRUE(wide.cut == one.cut);
        EXPECT_TRUE(wide.direction == one.direction);
        EXPECT_TRUE(normal.z == wide.z);
        EXPECT_TRUE(normal.attr == wide.attr);
        EXPECT_TRUE(normal.line == wide.line);
        EXPECT_TRUE(normal.cut == wide.cut);
        EXPECT_TRUE(normal.direction == wide.direction);
        int cuts = 0;
        for (int c : wide.cut) cuts += c;
        EXPECT_GT(cuts, 300);
    }
}

// One position on a grid of random heights, many of them exactly at the underside of their cell
// or one float step above or below it (the cells a conservative test may get wrong), cut the
// plain way several cells at a time, one cell at a time and by the normal scan.
Outcome CutRandomGrid(const ToolProfile& p, unsigned seed, Way way) {
    ResetServices();
    ResetCuttingEngine();
    g_plainSpanWide = (way == WAY_WIDE) ? 1 : 0;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double pitch = 0.1 + 0.1 * unit(rng);
    TestGrid g(57, 49, pitch, 0.0f);
    const double tip[3] = {(10 + 37 * unit(rng)) * pitch, (10 + 29 * unit(rng)) * pitch, -2.0 * unit(rng)};
    const double ccz = tip[2] + p.cornerCentreHeight;
    for (int row = 0; row < g.ny; ++row) {
        const double dy = tip[1] - row * pitch;
        for (int col = 0; col < g.nx; ++col) {
            const double dx = tip[0] - col * pitch;
            const double r2 = dx * dx + dy * dy;
            const float u = (r2 <= p.cuttingRadiusSq) ? ToolUndersideAtRadiusSq(p, tip[2], ccz, r2) : 0.0f;
            float z = static_cast<float>(tip[2] - 0.5 + 3.0 * unit(rng));
            switch (rng() % 4) {
                case 0:
                    z = u;
                    break;
                case 1:
                    z = std::nextafter(u, 1.0e9f);
                    break;
                case 2:
                    z = std::nextafter(u, -1.0e9f);
                    break;
                default:
                    break;
            }
            g.z[static_cast<std::size_t>(col + row * g.nx)] = z;
        }
    }
    CutBandContext ctx;
    ctx.profile = p;
    ctx.penCode = 0x06;
    ctx.keepLines = 1;
    ctx.lineValue = 77;
    ctx.moveX = 0.3;
    ctx.moveY = -0.2;
    ctx.loadOn = (way == WAY_NORMAL_SCAN) ? 1 : 0;
    ctx.taperOpen = 1;
    FinishBandContext(ctx);
    ResetPositionResults();
    const int halves[] = {HALF_NONE, HALF_PLUS_X, HALF_MINUS_X, HALF_PLUS_Y, HALF_MINUS_Y};
    const int half = halves[rng() % 5];
    CutFootprint(*test::TestCutGrid(), ctx, tip, p.cuttingRadius, half, 0.3, 0.3, pitch, RUN_RESULT, 0, 0.0f, 0);
    g_plainSpanWide = 1;
    Outcome o;
    o.cut.push_back(g_cutHappened);
    o.direction.push_back(g_positionDirection);
    o.z = g.z;
    o.attr = g.attr;
    o.line = g.line;
    return o;
}

TEST(PlainSpan, RandomGridsCutAsTheExactFormula) {
    const struct {
        const char* name;
        ToolProfile p;
    } tools[] = {{"flat", FlatProfile(3)},
                 {"ball", BallProfile(3)},
                 {"bull", BullProfile(3, 0.5)},
                 {"ball small", BallProfile(0.9)},
                 {"bull big", BullProfile(4.4, 1.3)}};
    for (const auto& t : tools) {
        SCOPED_TRACE(t.name);
        int cuts = 0;
        for (unsigned seed = 1; seed <= 60; ++seed) {
            SCOPED_TRACE(seed);
            const Outcome wide = CutRandomGrid(t.p, seed, WAY_WIDE);
            const Outcome one = CutRandomGrid(t.p, seed, WAY_ONE_BY_ONE);
            const Outcome normal = CutRandomGrid(t.p, seed, WAY_NORMAL_SCAN);
            ASSERT_TRUE(wide.z == one.z);
            ASSERT_TRUE(wide.attr == one.attr);
            ASSERT_TRUE(wide.line == one.line);
            ASSERT_TRUE(wide.cut == one.cut);
            ASSERT_TRUE(wide.direction == one.direction);
            ASSERT_TRUE(normal.z == one.z);
            ASSERT_TRUE(normal.attr == one.attr);
            cuts += wide.cut[0];
        }
        EXPECT_GT(cuts, 50);
    }
}

}  // namespace
}  // namespace kx
