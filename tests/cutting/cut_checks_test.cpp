#include <gtest/gtest.h>

#include <cmath>

#include "cut_test_support.h"
#include "model/services.h"

namespace kx {
namespace {

using test::AddHolder;
using test::CutOnce;
using test::FlatProfile;
using test::PlainSetup;
using test::TestGrid;

class CutChecks : public ::testing::Test {
protected:
    void SetUp() override {
        ResetServices();
        ResetCuttingEngine();
        g_paintState = PAINT_NONE;
    }
    void TearDown() override { ResetCuttingEngine(); }
};

// Flat D4 with a holder face 5 above the tip and a holder radius of 6, plunged to -6 into a
// block whose top is 0: the holder face (at -1) reaches 1 mm into the material.
ToolProfile HolderTool() {
    ToolProfile p = FlatProfile(4);
    AddHolder(p, 5.0, 6.0, 20.0);
    return p;
}

TEST_F(CutChecks, ArborCheckModes) {
    struct Case {
        int mode;
        float holderCellZ;       // a cell at r = 3 (holder zone)
        std::uint8_t holderAttr;
        std::uint8_t nearAttr;   // a cutter cell next to the holder ring, cut before it in row order
        std::uint8_t outsideAttr;  // an uncut cell just outside the holder radius
        int hitArbor;
        int paint;
    };
    const Case cases[] = {
        {ARBOR_CHECK_NO, 0.0f, 0x00, 0x34, 0x00, 0, PAINT_NONE},    // the holder never removes material
        {ARBOR_CHECK_CUT, -1.0f, 0x35, 0x34, 0x00, 0, PAINT_NONE},  // cut, the cell's own mark only
        {ARBOR_CHECK_YES, -1.0f, 0x35, 0x35, 0x01, 1, PAINT_SOME},  // the eight neighbours too
        {ARBOR_CHECK_STOP, -1.0f, 0x35, 0x35, 0x01, 1, PAINT_SOME}, // as YES (the run loop stops)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TestGrid g(41, 41, 0.5, 0.0f);
        g_paintState = PAINT_NONE;
        CutBandContext ctx = PlainSetup(HolderTool());
        ctx.arborCheck = c.mode;
        FinishBandContext(ctx);
        CutOnce(ctx, 10.0, 10.0, -6.0, 6.0);
        EXPECT_EQ(g.Z(20, 20), -6.0f);
        EXPECT_EQ(g.Z(26, 20), c.holderCellZ);
        EXPECT_EQ(g.A(26, 20), c.holderAttr);
        // (23, 22): r^2 = 9 + 4 cells^2 -> cutter; its neighbour (24, 21), r^2 = 17, is holder,
        // in the row before: the mark must survive the rewrite of (23, 22).
        EXPECT_EQ(g.A(23, 22), c.nearAttr);
        EXPECT_EQ(g.A(33, 20), c.outsideAttr);  // r = 6.5, next to (32, 20) at r = 6
        EXPECT_EQ(g_hitArbor, c.hitArbor);
        EXPECT_EQ(g_hitTaper, 0);
        EXPECT_EQ(g_hitBeyondHolder, 0);
        EXPECT_EQ(g_paintState, c.paint);
        if (c.hitArbor) {
            EXPECT_DOUBLE_EQ(g_contact.minDistance, 0.5 * std::sqrt(17.0));
            EXPECT_DOUBLE_EQ(g_contact.maxDistance, 6.0);
            EXPECT_DOUBLE_EQ(g_contact.minHeight, 5.0);
            EXPECT_DOUBLE_EQ(g_contact.maxHeight, 5.0);
        } else {
            EXPECT_EQ(g_contact.minDistance, 100000.0);
        }
    }
}

TEST_F(CutChecks, HeightCheckModes) {
    // Cutting length 0.5, plunged 1 deep: every cut cell stands above the flute.
    struct Case {
        int mode;
        int hitLength;
        double fluteLength;
        std::uint8_t centreAttr;
    };
    const Case cases[] = {
        {TOOL_CHECK_NO, 0, 0.0, 0x34},
        {TOOL_CHECK_OUTPUT, 0, 1.0, 0x34},  // measures the flute length needed
        {TOOL_CHECK_ALARM, 1, 0.0, 0x35},
        {TOOL_CHECK_STOP, 1, 0.0, 0x35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ResetCutResults();
        TestGrid g(21, 21, 0.5, 0.0f);
        CutBandContext ctx = PlainSetup(FlatProfile(4));
        ctx.heightCheck = c.mode;
        FinishBandContext(ctx);
        g_cutPos.heightLimit = (c.mode != TOOL_CHECK_NO) ? -0.5f : 0.0f;
        CutOnce(ctx, 5.0, 5.0, -1.0, 2.0);
        EXPECT_EQ(g.Z(10, 10), -1.0f);  // cut in every mode
        EXPECT_EQ(g_hitLength, c.hitLength);
        EXPECT_DOUBLE_EQ(g_needs.fluteLength, c.fluteLength);
        EXPECT_EQ(g.A(10, 10), c.centreAttr);
    }
}

TEST_F(CutChecks, OutputMeasuresTheStickOutInsteadOfCuttingWithTheHolder) {
    TestGrid g(41, 41, 0.5, 0.0f);
    CutBandContext ctx = PlainSetup(HolderTool());
    ctx.arborCheck = ARBOR_CHECK_OUTPUT;
    FinishBandContext(ctx);
    CutOnce(ctx, 10.0, 10.0, -6.0, 6.0);
    EXPECT_EQ(g.Z(20, 20), -6.0f);
    EXPECT_EQ(g.Z(26, 20), 0.0f);  // never cut by the holder
    // The face must stand 6 above the tip to clear the top at 0.
    EXPECT_DOUBLE_EQ(g_needs.stickOut, 6.0);
    // Accumulates: a shallower position does not lower it.
    CutOnce(ctx, 10.0, 10.0, -3.0, 6.0);
    EXPECT_DOUBLE_EQ(g_needs.stickOut, 6.0);
}

// LENGTH2 neck: under-neck length 3, neck from radius 2 to 4 rising 1 per mm.
ToolProfile NeckTool() {
    ToolProfile p = FlatProfile(4);
    p.lengthForm = PROFILE_LENGTH2;
    p.underNeck = 3.0;
    p.neckRadius = 4.0;
    p.neckRadiusSq = 16.0;
    p.neckSlope = 1.0;
    p.holderRadius = 4.0;
    p.holderRadiusSq = 16.0;
    p.grownCuttingRadiusSq = 4.0;
    return p;
}

TEST_F(CutChecks, OutputMeasuresUnderNeckLengthAndTaper) {
    TestGrid g(41, 41, 0.5, 0.0f);
    CutBandContext ctx = PlainSetup(NeckTool());
    ctx.arborCheck = ARBOR_CHECK_OUTPUT;
    FinishBandContext(ctx);
    CutOnce(ctx, 10.0, 10.0, -5.0, 4.0);
    // The nearest neck cell (r = sqrt(17) / 2) decides both: the neck must start 5 - rho above the
    // tip, or the cone from L1 rise (0 - (-5 + 3)) / rho per mm.
    const double rho = 0.5 * std::sqrt(17.0) - 2.0;
    EXPECT_NEAR(g_needs.underNeckLength, 5.0 - rho, 1e-12);
    EXPECT_NEAR(g_needs.requiredSlope, 2.0 / rho, 1e-9);
    EXPECT_NEAR(g_needs.taperLength, 2.0 / rho * 2.0, 1e-9);
    EXPECT_EQ(g.Z(25, 20), 0.0f);  // the neck never cuts
    EXPECT_EQ(g.Z(24, 20), -5.0f);
}

TEST_F(CutChecks, OutputTaperNgStays) {
    // LENGTH3 with a taper angle: a cell above the taper line makes the taper length NG (-1).
    ToolProfile p = NeckTool();
    p.lengthForm = PROFILE_LENGTH3;
    p.taperAngle = 10.0;
    p.taperSlope = 2.0;
    p.taperRadius = 3.0;
    p.taperRadiusSq = 9.0;
    p.taperLength = 2.0;
    p.grownTaperRadiusSq = 9.0;
    TestGrid g(41, 41, 0.5, 0.0f);
    CutBandContext ctx = PlainSetup(p);
    ctx.arborCheck = ARBOR_CHECK_OUTPUT;
    FinishBandContext(ctx);
    CutOnce(ctx, 10.0, 10.0, -5.0, 4.0);
    EXPECT_EQ(g_needs.taperLength, -1.0);
    // Later positions leave it NG (and skip the taper measurement).
    ctx = PlainSetup(p);
    ctx.arborCheck = ARBOR_CHECK_OUTPUT;
    FinishBandContext(ctx);
    CutOnce(ctx, 10.0, 10.0, -0.5, 4.0);
    EXPECT_EQ(g_needs.taperLength, -1.0);
}

TEST_F(CutChecks, ChipWidthCheck) {
    ToolProfile p = FlatProfile(4);
    p.kind = 5;
    p.chipRadiusSq = 1.0;  // tip width 1 of a vertical cutter D4
    TestGrid g(21, 21, 0.5, 0.0f);
    CutBandContext ctx = PlainSetup(p);
    ctx.chipCheck = TOOL_CHECK_ALARM;
    FinishBandContext(ctx);
    CutOnce(ctx, 5.0, 5.0, -1.0, 2.0);
    EXPECT_EQ(g_hitChip, 1);
    EXPECT_DOUBLE_EQ(g_contact.minDistance, 0.0);
    EXPECT_DOUBLE_EQ(g_contact.maxDistance, 0.5 * std::sqrt(2.0));  // strictly inside radius 1
    ResetCutResults();
    g.z.assign(g.z.size(), 0.0f);
    ctx.chipCheck = TOOL_CHECK_OUTPUT;
    FinishBandContext(ctx);
    CutOnce(ctx, 5.0, 5.0, -1.0, 2.0);
    EXPECT_EQ(g_hitChip, 0);
    EXPECT_DOUBLE_EQ(g_needs.tipWidth, 2.0);  // D/2 - r at the centre
}

TEST_F(CutChecks, RapidInterferenceMarksAndRecords) {
    TestGrid g(21, 21, 0.5, 0.0f);
    CutBandContext ctx = PlainSetup(FlatProfile(4));
    ctx.rapidHit = 1;
    FinishBandContext(ctx);
    CutOnce(ctx, 5.0, 5.0, -1.0, 2.0);
    EXPECT_EQ(g_paintState, PAINT_SOME);
    EXPECT_EQ(g.A(10, 10) & 0x01, 0x01);
    EXPECT_EQ(g.A(15, 10), 0x01);  // neighbour of the outermost cut cell
    EXPECT_DOUBLE_EQ(g_contact.maxDistance, 2.0);
}

TEST_F(CutChecks, ContactCutWinsOverTouch) {
    // Exhaustive scan of an optimise run: one cell above the grown tool (row 5) and, in a later
    // row, one just below it.
    TestGrid g(21, 21, 0.5, -1.0f);
    CutBandContext ctx = PlainSetup(FlatProfile(4));
    ctx.optimiseRun = 1;
    ctx.clearance = 0.1;
    FinishBandContext(ctx);
    g.z[10 + 9 * 21] = 0.05f;
    g.z[10 + 12 * 21] = -0.05f;
    CutOnce(ctx, 5.0, 5.0, 0.0, 2.1, 0, HALF_NONE, 0, 0, 0.5, 1);
    EXPECT_EQ(g_contactState, CONTACT_CUT);
    EXPECT_EQ(g.Z(10, 9), 0.0f);  // the high cell is also cut
    // The extent holds the two contact cells only.
    EXPECT_DOUBLE_EQ(g_contact.minDistance, 0.5);
    EXPECT_DOUBLE_EQ(g_contact.maxDistance, 1.0);
    // A touch alone.
    g.z[10 + 9 * 21] = -1.0f;
    CutOnce(ctx, 5.0, 5.0, 0.0, 2.1, 0, HALF_NONE, 0, 0, 0.5, 1);
    EXPECT_EQ(g_contactState, CONTACT_TOUCH);
    // Outside optimise runs a touch does not count.
    ctx.optimiseRun = 0;
    CutOnce(ctx, 5.0, 5.0, 0.0, 2.1, 0, HALF_NONE, 0, 0, 0.5, 1);
    EXPECT_EQ(g_contactState, CONTACT_NONE);
}

TEST_F(CutChecks, LineWordsAndWatchedCell) {
    TestGrid g(21, 21, 0.5, 0.0f);
    CutBandContext ctx = PlainSetup(FlatProfile(4));
    ctx.keepLines = 1;
    ctx.lineValue = CellLineNumber(12, 7, 1, 1);
    ctx.noDisplay = 0;
    ctx.watchedCell = 10 + 10 * 21;
    ctx.cutPointFirstOnly = 1;
    ctx.watchedHeight = 0.0f;
    FinishBandContext(ctx);
    g_watchedCellCut = 0;
    CutOnce(ctx, 5.0, 5.0, -1.0, 2.0);
    EXPECT_EQ(g.line[10 + 10 * 21], -7);  // inside a subprogram the main line, negated when generated
    EXPECT_EQ(g.line[0], 0);
    EXPECT_EQ(g_watchedCellCut, 1);
    // Only the first cut counts: the height no longer equals the picked one.
    g_watchedCellCut = 0;
    CutOnce(ctx, 5.0, 5.0, -2.0, 2.0);
    EXPECT_EQ(g_watchedCellCut, 0);
    // No-display mode never raises it.
    ctx.noDisplay = 1;
    ctx.cutPointFirstOnly = 0;
    CutOnce(ctx, 5.0, 5.0, -3.0, 2.0);
    EXPECT_EQ(g_watchedCellCut, 0);
    EXPECT_EQ(CellLineNumber(12, 7, 0, 0), 12);
}

}  // namespace
}  // namespace kx
