#include <gtest/gtest.h>

#include <cmath>

#include "cut_test_support.h"
#include "model/services.h"

namespace kx {
namespace {

using test::BallProfile;
using test::BullProfile;
using test::CutOnce;
using test::FlatProfile;
using test::PlainSetup;
using test::TestGrid;

class CutKernel : public ::testing::Test {
protected:
    void SetUp() override {
        ResetServices();
        ResetCuttingEngine();
    }
    void TearDown() override { ResetCuttingEngine(); }
};

// ---- profile --------------------------------------------------------------------------------

TEST(ToolProfileTable, UndersideByZone) {
    struct Case {
        const char* what;
        ToolProfile p;
        double r;
        double expected;  // above the tip (tip Z 0)
    };
    ToolProfile cone = FlatProfile(10);
    cone.bottomForm = BOTTOM_CONE;
    cone.bottomSlope = 0.5;
    ToolProfile coneFlat = cone;
    coneFlat.bottomForm = BOTTOM_CONE_FLAT_CENTRE;
    coneFlat.coneStartRadius = 1.0;
    coneFlat.coneStartRadiusSq = 1.0;
    ToolProfile oval = FlatProfile(10);
    oval.bottomForm = BOTTOM_OVAL;
    oval.ovalASq = 16.0;  // a = 4
    oval.ovalB = 2.0;
    ToolProfile concave = BullProfile(10, 2);
    concave.cornerForm = CORNER_CONCAVE;  // arc centre at radius 3 + 2 = 5, height Zc
    const Case cases[] = {
        {"flat centre", FlatProfile(10), 0.0, 0.0},
        {"flat at the edge", FlatProfile(10), 5.0, 0.0},
        {"ball centre", BallProfile(10), 0.0, 0.0},
        {"ball at 3", BallProfile(10), 3.0, 1.0},  // 5 - sqrt(25 - 9)
        {"ball at the edge", BallProfile(10), 5.0, 5.0},
        {"bull flat part", BullProfile(10, 2), 3.0, 0.0},
        {"bull corner", BullProfile(10, 2), 4.0, 2.0 - std::sqrt(3.0)},
        {"bull edge", BullProfile(10, 2), 5.0, 2.0},
        {"cone from the axis", cone, 2.0, 1.0},
        {"cone flat centre inside", coneFlat, 0.5, 0.0},
        {"cone flat centre outside", coneFlat, 3.0, 1.0},
        {"oval inside", oval, 2.0, 2.0 * (1.0 - std::sqrt(1.0 - 4.0 / 16.0))},
        {"oval at its semi-axis", oval, 4.0, 2.0},
        {"concave corner", concave, 4.0, 2.0 - 2.0 + std::sqrt(4.0 - 1.0)},  // t = 3 + 2 - 4 = 1
        {"concave corner start", concave, 3.0, 0.0},                         // t = 2 >= rc
    };
    for (const Case& c : cases) {
        const double cc = c.p.cornerCentreHeight;
        EXPECT_FLOAT_EQ(ToolUndersideAtRadiusSq(c.p, 0.0, cc, c.r * c.r), static_cast<float>(c.expected)) << c.what;
        // The tip height is added, and the r form gives the same.
        EXPECT_FLOAT_EQ(ToolUndersideAtRadius(c.p, 10.0, 10.0 + cc, c.r, c.r * c.r),
                        static_cast<float>(10.0 + c.expected))
            << c.what;
    }
}

TEST(ToolProfileTable, NeckAndHolderZones) {
    // LENGTH2-like neck from the cutting radius 2 to 4, rising 1 per mm above L1 = 10.
    ToolProfile p = FlatProfile(4);
    p.lengthForm = PROFILE_LENGTH2;
    p.underNeck = 10.0;
    p.neckRadius = 4.0;
    p.neckRadiusSq = 16.0;
    p.neckSlope = 1.0;
    test::AddHolder(p, 30.0, 10.0, 20.0);
    p.stageRadius[0] = 4.0;
    p.stageRadiusSq[0] = 16.0;
    EXPECT_FLOAT_EQ(ToolUndersideAtRadiusSq(p, 0, 0, 9.0), 11.0f);    // r 3: 10 + 1
    EXPECT_FLOAT_EQ(ToolUndersideAtRadiusSq(p, 0, 0, 16.0), 12.0f);   // the neck's top bound is inclusive
    EXPECT_FLOAT_EQ(ToolUndersideAtRadiusSq(p, 0, 0, 25.0), 30.0f);   // holder face
    EXPECT_FLOAT_EQ(ToolUndersideAtRadiusSq(p, 0, 0, 100.0), 30.0f);  // holder edge
    // Beyond the holder: the flank line continued (height 0 for a flat).
    EXPECT_FLOAT_EQ(ToolUndersideAtRadiusSq(p, 0, 0, 121.0), 0.0f);
    // LENGTH3: taper to radius 3 with slope 2, then the neck with slope 1 above L1 + L2.
    ToolProfile t = p;
    t.lengthForm = PROFILE_LENGTH3;
    t.taperRadius = 3.0;
    t.taperRadiusSq = 9.0;
    t.taperSlope = 2.0;
    t.taperLength = 2.0;
    EXPECT_FLOAT_EQ(ToolUndersideAtRadiusSq(t, 0, 0, 2.5 * 2.5), 11.0f);  // 10 + 0.5 * 2
    EXPECT_FLOAT_EQ(ToolUndersideAtRadiusSq(t, 0, 0, 3.5 * 3.5), 12.5f);  // 10 + 2 + 0.5 * 1
    // ARBOR2: a cone from (R0, H0) to (R1, H1).
    ToolProfile c = p;
    c.arborKind = PROFILE_ARBOR2;
    EXPECT_FLOAT_EQ(ToolUndersideAtRadiusSq(c, 0, 0, 7.0 * 7.0), 30.0f + 20.0f * 3.0f / 6.0f);
    // ARBOR3 with a taper flag on stage 2: stage 1 face at H0 up to R1, the cone of stage 2 from
    // (R1, H0) to (R2, H1).
    ToolProfile a3 = p;
    a3.arborKind = PROFILE_ARBOR3;
    a3.stageCount = 1;
    a3.stageRadius[1] = 6.0;
    a3.stageRadiusSq[1] = 36.0;
    a3.stageRadius[2] = 10.0;
    a3.stageRadiusSq[2] = 100.0;
    a3.stageHeight[1] = 50.0;
    a3.taperFlags = 1u << 1;
    EXPECT_FLOAT_EQ(ToolUndersideAtRadiusSq(a3, 0, 0, 25.0), 30.0f);
    EXPECT_FLOAT_EQ(ToolUndersideAtRadiusSq(a3, 0, 0, 64.0), 30.0f + 20.0f * 2.0f / 4.0f);
    a3.taperFlags = 0;
    EXPECT_FLOAT_EQ(ToolUndersideAtRadiusSq(a3, 0, 0, 64.0), 50.0f);  // flat bottom face of stage 2
}

TEST(ToolProfileTable, InnerZoneWinsOnItsBound) {
    // On r = bottomRadius the bottom formula decides, on r = cornerOuterRadius the corner.
    ToolProfile p = BullProfile(10, 2);
    EXPECT_FLOAT_EQ(ToolUndersideAtRadiusSq(p, 0, 2, 9.0), 0.0f);
    EXPECT_FLOAT_EQ(ToolUndersideAtRadiusSq(p, 0, 2, 25.0), 2.0f);
    // A corner zone that reaches past the cutting radius keeps the corner formula there.
    p.cuttingRadiusSq = 16.0;
    p.neckRadiusSq = 16.0;
    EXPECT_FLOAT_EQ(ToolUndersideAtRadiusSq(p, 0, 2, 20.25), static_cast<float>(2.0 - std::sqrt(4.0 - 2.25)));
}

// ---- footprint and bands --------------------------------------------------------------------

TEST(FootprintCells, SquareAndHalfCodes) {
    int c0, c1, r0, r1;
    const double tip[3] = {5.0, 5.0, 0.0};
    ASSERT_EQ(FindFootprintCells(tip, 2.0, 0.5, 21, 21, HALF_NONE, 0, 0, c0, c1, r0, r1), 1);
    EXPECT_EQ(c0, 6);  // centres on the edge are inside
    EXPECT_EQ(c1, 14);
    EXPECT_EQ(r0, 6);
    EXPECT_EQ(r1, 14);
    ASSERT_EQ(FindFootprintCells(tip, 2.0, 0.5, 21, 21, HALF_PLUS_X, 0.5, 0, c0, c1, r0, r1), 1);
    EXPECT_EQ(c0, 9);  // from the previous axis position
    EXPECT_EQ(c1, 14);
    ASSERT_EQ(FindFootprintCells(tip, 2.0, 0.5, 21, 21, HALF_MINUS_Y, 0, -0.5, c0, c1, r0, r1), 1);
    EXPECT_EQ(r0, 6);
    EXPECT_EQ(r1, 11);
    // Wholly outside on one side.
    const double left[3] = {-2.1, 5.0, 0.0};
    EXPECT_EQ(FindFootprintCells(left, 2.0, 0.5, 21, 21, HALF_NONE, 0, 0, c0, c1, r0, r1), 0);
    // A right edge between -1 and 0 cells lies left of cell 0: nothing to cut.
    const double nearLeft[3] = {-2.2, 5.0, 0.0};
    EXPECT_EQ(FindFootprintCells(nearLeft, 2.0, 1.0, 21, 21, HALF_NONE, 0, 0, c0, c1, r0, r1), 0);
    const double right[3] = {15.0, 5.0, 0.0};
    EXPECT_EQ(FindFootprintCells(right, 2.0, 0.5, 21, 21, HALF_NONE, 0, 0, c0, c1, r0, r1), 0);
}

TEST(FootprintCells, AxisColumnUsesFloor) {
    EXPECT_EQ(AxisColumn(2.5, 1.0), 2);
    EXPECT_EQ(AxisColumn(-0.5, 1.0), -1);  // truncation would give 0
    EXPECT_EQ(AxisColumn(-1.0, 0.5), -2);
    EXPECT_EQ(AxisColumn(0.0, 0.5), 0);
}

TEST(BandSplit, RowsOverBands) {
    struct Case {
        int first, last, n;
        std::vector<std::pair<int, int>> bands;
    };
    const Case cases[] = {
        {10, 20, 3, {{10, 13}, {14, 16}, {17, 20}}},
        {5, 6, 4, {{5, 5}, {6, 5}, {6, 5}, {6, 6}}},
        {0, 0, 1, {{0, 0}}},
        {0, 9, 2, {{0, 4}, {5, 9}}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < c.n; ++i) {
            int a = 0, b = 0;
            SplitBandRows(c.first, c.last, c.n, i, a, b);
            EXPECT_EQ(std::make_pair(a, b), c.bands[static_cast<std::size_t>(i)])
                << c.first << ".." << c.last << " band " << i << " of " << c.n;
        }
    }
}

// ---- single positions on a 21 x 21 grid at pitch 0.5 (10 x 10 mm, top at 0) ----------------

TEST_F(CutKernel, FlatD4PlungeCutsTheDiscToTheTip) {
    TestGrid g(21, 21, 0.5, 0.0f);
    CutBandContext ctx = PlainSetup(FlatProfile(4));
    ASSERT_EQ(CutOnce(ctx, 5.0, 5.0, -1.0, 2.0), 1);
    int cut = 0;
    for (int row = 0; row < 21; ++row) {
        for (int col = 0; col < 21; ++col) {
            const int i = col - 10, j = row - 10;
            const bool inside = i * i + j * j <= 16;  // r <= 2 at pitch 0.5
            EXPECT_EQ(g.Z(col, row), inside ? -1.0f : 0.0f) << col << "," << row;
            EXPECT_EQ(g.A(col, row), inside ? 0x34 : 0x00) << col << "," << row;
            cut += inside;
        }
    }
    EXPECT_EQ(cut, 49);
    EXPECT_EQ(g_cutHappened, 1);
    EXPECT_EQ(g_positionDirection, CUT_DIR_PLUNGE);
}

TEST_F(CutKernel, BallD4PlungeCutsTheSphere) {
    TestGrid g(21, 21, 0.5, 0.0f);
    CutBandContext ctx = PlainSetup(BallProfile(4));
    ASSERT_EQ(CutOnce(ctx, 5.0, 5.0, -1.0, 2.0), 1);
    int cut = 0;
    for (int row = 0; row < 21; ++row) {
        for (int col = 0; col < 21; ++col) {
            const int i = col - 10, j = row - 10;
            const int k = i * i + j * j;
            // Underside 1 - sqrt(4 - r^2) is below the top 0 for r^2 < 3 (k < 12).
            if (k < 12) {
                EXPECT_FLOAT_EQ(g.Z(col, row), static_cast<float>(1.0 - std::sqrt(4.0 - 0.25 * k)));
                ++cut;
            } else {
                EXPECT_EQ(g.Z(col, row), 0.0f) << col << "," << row;
            }
        }
    }
    EXPECT_EQ(cut, 37);
    EXPECT_EQ(g.Z(10, 10), -1.0f);
    EXPECT_FLOAT_EQ(g.Z(12, 10), static_cast<float>(1.0 - std::sqrt(3.0)));
}

TEST_F(CutKernel, CellAtTheUndersideIsNotCut) {
    TestGrid g(21, 21, 0.5, 0.0f);
    g.attr.assign(g.attr.size(), 0x80);
    CutBandContext ctx = PlainSetup(FlatProfile(4));
    CutOnce(ctx, 5.0, 5.0, 0.0, 2.0);
    EXPECT_EQ(g_cutHappened, 0);
    EXPECT_EQ(g_positionDirection, CUT_DIR_NONE);
    for (std::uint8_t a : g.attr) ASSERT_EQ(a, 0x80);
    ctx = PlainSetup(BallProfile(4));
    CutOnce(ctx, 5.0, 5.0, 0.0, 2.0);
    EXPECT_EQ(g_cutHappened, 0);
}

TEST_F(CutKernel, DirectionBitsAndSummary) {
    TestGrid g(21, 21, 0.5, 0.0f);
    g.attr.assign(g.attr.size(), 0x81);  // bit 7 stays, the mark bit goes
    CutBandContext ctx = PlainSetup(FlatProfile(4));
    ctx.plunge = 0;
    ctx.moveX = 0.5;  // moving +X
    ctx.moveY = 0.0;
    CutOnce(ctx, 5.0, 5.0, -1.0, 2.0);
    // Above the tip (left of +X) up-cut, below it down-cut, on the line none.
    EXPECT_EQ(g.A(10, 12), 0x80 | 0x10 | 0x04);
    EXPECT_EQ(g.A(10, 8), 0x80 | 0x20 | 0x04);
    EXPECT_EQ(g.A(12, 10), 0x80 | 0x04);
    EXPECT_EQ(g_positionDirection, CUT_DIR_ON_LINE);  // both sides cut
    // Only the upper side left: the summary is up-cut.
    g.z.assign(g.z.size(), -2.0f);
    for (int row = 11; row < 21; ++row)
        for (int col = 0; col < 21; ++col) g.z[static_cast<std::size_t>(col + row * 21)] = 0.0f;
    CutOnce(ctx, 5.0, 5.0, -1.0, 2.0);
    EXPECT_EQ(g_positionDirection, CUT_DIR_UP);
    // Fast runs write the pen code alone and no summary.
    g.z.assign(g.z.size(), 0.0f);
    ctx.fastRun = 1;
    CutOnce(ctx, 5.0, 5.0, -1.0, 2.0);
    EXPECT_EQ(g.A(10, 12), 0x04);
    EXPECT_EQ(g_positionDirection, CUT_DIR_NONE);
}

TEST_F(CutKernel, EdgeAndCornerCellsWeighTheirArea) {
    TestGrid g(21, 21, 0.5, 0.0f);
    CutBandContext ctx = PlainSetup(FlatProfile(4));
    ctx.loadOn = 1;
    // At the grid corner: 17 cells of the quarter disc, the corner one a quarter, 8 edge cells
    // half: weights 0.25 + 4 + 8 = 12.25 cells of 0.25 mm^2, 1 mm deep.
    CutOnce(ctx, 0.0, 0.0, -1.0, 2.0);
    EXPECT_DOUBLE_EQ(g_cutVolume, 12.25 * 0.25);
    EXPECT_EQ(g_cutMoment, 0.0);
    // In the middle: 49 whole cells; with torque the moment sums v * r.
    ctx.torque = 1;
    CutOnce(ctx, 5.0, 5.0, -1.0, 2.0);
    EXPECT_DOUBLE_EQ(g_cutVolume, 49 * 0.25);
    double moment = 0.0;
    for (int i = -4; i <= 4; ++i)
        for (int j = -4; j <= 4; ++j)
            if (i * i + j * j <= 16) moment += 0.25 * 0.5 * std::sqrt(double(i * i + j * j));
    EXPECT_NEAR(g_cutMoment, moment, 1e-12);
}

TEST_F(CutKernel, HalfFootprintScansOnlyTheNewCells) {
    TestGrid g(41, 21, 0.5, 0.0f);
    CutBandContext ctx = PlainSetup(FlatProfile(4));
    // A +X feed step of one cell: the trailing band (one column behind the axis) takes r = |dy|,
    // the leading half disc its true distance.
    CutOnce(ctx, 5.0, 5.0, -1.0, 2.0, 0, HALF_PLUS_X, 0.5, 0.0);
    // Column 9 (the previous axis) cut on every row with |dy| <= 2; column 8 untouched.
    for (int row = 0; row < 21; ++row) {
        const bool inBand = std::abs(row - 10) <= 4;
        EXPECT_EQ(g.Z(9, row), inBand ? -1.0f : 0.0f) << row;
        EXPECT_EQ(g.Z(8, row), 0.0f);
    }
    EXPECT_EQ(g.Z(14, 10), -1.0f);
    EXPECT_EQ(g.Z(14, 11), 0.0f);
}

TEST_F(CutKernel, TipLeftOfTheGridScansRightHalfRowsOnly) {
    TestGrid g(21, 21, 0.5, 0.0f);
    CutBandContext ctx = PlainSetup(FlatProfile(4));
    ctx.plunge = 0;
    ctx.moveX = 0.5;
    // Moving +X with the axis a quarter cell left of the origin: column 0 lies ahead of the tool
    // and is cut by its true distance, not as the trailing band.
    CutOnce(ctx, -0.25, 5.0, -1.0, 2.0, 0, HALF_PLUS_X, 0.5, 0.0);
    EXPECT_EQ(g.Z(0, 10), -1.0f);
    EXPECT_EQ(g.Z(0, 14), 0.0f);  // r^2 = 0.0625 + 4 > 4
    EXPECT_EQ(g.Z(3, 10), -1.0f);
    EXPECT_EQ(g.Z(4, 10), 0.0f);  // r = 2.25
}

}  // namespace
}  // namespace kx
