/*
 * Tests what selecting a tool leaves in the global state: envelope, current tool and arbor
 * records, pen, feed range and colour. A test first reads a definition text or fixture into the
 * tool tables; SelectCurrentTool then takes one numbered entry and fills g_toolEnvelope and
 * g_currentTool, which the expectations read. The clearance tests set pitch, cell area and mode
 * beforehand, because the growth of the radii depends on them. The globals live on between
 * selections, so several tests choose the order of their tools to catch values left over from the
 * one before.
 */
#include <cfloat>
#include <cmath>
#include <string>

#include "support/test_support.h"
#include "tool_test_support.h"

namespace kx {
namespace {

class CurrentToolTest : public test::ToolStateTest {
  protected:
    // The text goes through a real file because the reader works from the path in g_defFiles. The
    // load result is not asserted here, so a text that fails to load shows only in later
    // expectations.
    void ReadText(const std::string& text) {
        g_defFiles.ttlPath = dir_.write("t.ttl", text);
        ReadToolFile();
    }
    // A failed ASSERT ends only this helper; the calling test goes on with whatever the tables
    // hold.
    void ReadFixture() {
        g_defFiles.ttlPath = test::FixturePath("tools/all_kinds.ttl");
        ReadToolFile();
        ASSERT_EQ(g_defFiles.ttlLoaded, 1);
    }
    // Selects the tool twice: first the drawing call without a clearance base, then a plain call
    // with the given base. The second call decides the final clearances.
    static void Select(int n, double base = 0.0) {
        SelectCurrentTool(n, 1, 0.0);
        SelectCurrentTool(n, 0, base);
    }
    test::TempDir dir_;
};

// Expected envelope of one tool. The slope is height gained per unit of radius, the cotangent of
// the side angle, and the offset is the height of the flank line at radius 0. A vertical flank is
// written as slope 0 with the corner centre height as its offset.
struct Zones {
    int n;
    double rc, bottom, ccr, cch, outer, cutting, slope, offset;
};

TEST_F(CurrentToolTest, EnvelopeOfEveryKind) {
    ReadFixture();
    // Radius at which the taper ball's flank line reaches height 0; 20 higher, a 10 degree side
    // has added 20 * tan 10 = 3.5265. The flank touches the ball of radius 2 at radius 2 * cos 10
    // = 1.9696155, where 5.6712818 * 1.9696155 - 9.5175409 = 1.6527, which is 2 - 2 * sin 10.
    const double tbR = 3.3563985 / 2;
    const Zones cases[] = {
        {1, 5, 0, 0, 5, 5, 5, 0, 5},  // ball
        {2, 0, 5, 5, 0, 5, 5, 0, 0},  // flat
        {3, 2, 3, 3, 2, 5, 5, 0, 2},  // bull nose
        {4, 2, 0, 0, 2, 1.9696155, tbR + 20 * std::tan(10 * M_PI / 180), 5.6712818,
         -9.5175409},                                            // taper ball
        {5, 1, 4.4916096, 4, 1.8817554, 5, 5, 0, 1.8817554},     // oval with corner
        {6, 0, 5, 5, 3, 5, 5, 0, 3},                             // oval of half-width D/2
        {7, 4, 6, 6, 4, 10, 10, 0, 4},                           // radius mill
        {9, 0, 1.5, 1.5, 0, 1.5, 1.5, 0, 0},                     // scribing tool
        {13, 0, 5, 5, 0.5289809, 5, 7, 2.7474774, -13.2084062},  // cone bottom, tapered
        {14, 2, 3, 3, 2, 5, 5, 0, 2},                            // concave corner
    };
    for (const Zones& z : cases) {
        SCOPED_TRACE(z.n);
        Select(z.n);
        const ToolEnvelope& e = g_toolEnvelope;
        EXPECT_NEAR(e.cornerRadius, z.rc, 1e-6);
        EXPECT_NEAR(e.bottomRadius, z.bottom, 1e-6);
        EXPECT_NEAR(e.cornerCentreRadius, z.ccr, 1e-6);
        EXPECT_NEAR(e.cornerCentreHeight, z.cch, 1e-6);
        EXPECT_NEAR(e.cornerOuterRadius, z.outer, 1e-6);
        EXPECT_NEAR(e.cuttingRadius, z.cutting, 1e-5);
        EXPECT_NEAR(e.flankSlope, z.slope, 1e-6);
        EXPECT_NEAR(e.flankOffset, z.offset, 1e-6);
        EXPECT_NEAR(e.cuttingRadiusSq, z.cutting * z.cutting, 1e-4);
        // With no clearance in force the footprint is the bare cutting radius.
        EXPECT_NEAR(e.footprintRadius, e.cuttingRadius, 1e-12);
    }
    // The oval has half-axes 6 and 3. At the bottom radius 4.4916096 its height is 3 - 3 * sqrt(1
    // - 4.4916096 squared / 36) = 1.0109, the point where it meets the corner arc of radius 1.
    Select(5);
    EXPECT_DOUBLE_EQ(g_toolEnvelope.bottomSlope, -1.0);
    EXPECT_DOUBLE_EQ(g_toolEnvelope.ovalA, 6.0);
    EXPECT_DOUBLE_EQ(g_toolEnvelope.ovalB, 3.0);
    EXPECT_DOUBLE_EQ(g_toolEnvelope.ovalASq, 36.0);
    EXPECT_NEAR(g_toolEnvelope.ovalJoinHeight, 1.0109397, 1e-6);
    // This oval reaches the side itself, so the join lies at its full half-height of 3.
    Select(6);
    EXPECT_DOUBLE_EQ(g_toolEnvelope.ovalJoinHeight, 3.0);
    Select(7);
    EXPECT_NEAR(g_toolEnvelope.radiusMillESq, 6.4307806, 1e-5);
    Select(10);
    EXPECT_DOUBLE_EQ(g_toolEnvelope.chipRadiusSq, 16.0);
    EXPECT_EQ(g_currentTool.pen, 7);
    EXPECT_EQ(g_cutPenCode, 0x0E);
    EXPECT_FLOAT_EQ(g_currentTool.shift, 1.5f);
    // The cone starts at radius 2 and rises by tan 10 = 0.17632698 per unit, so at radius 5 it has
    // climbed 3 * 0.17632698 = 0.5289809, the corner centre height in the table above.
    Select(13);
    EXPECT_DOUBLE_EQ(g_toolEnvelope.coneStartRadius, 2.0);
    EXPECT_DOUBLE_EQ(g_toolEnvelope.coneStartRadiusSq, 4.0);
    EXPECT_NEAR(g_toolEnvelope.bottomSlope, 0.17632698, 1e-8);
}

TEST_F(CurrentToolTest, NeckAndHolderStages) {
    ReadFixture();
    Select(1);  // ball, LENGTH 80, the default ARBOR2 holder
    // A reference to the global, so after each Select it shows the new tool.
    const ToolEnvelope& e = g_toolEnvelope;
    EXPECT_DOUBLE_EQ(e.neckRadius, 5);
    // Stage 0 ends at the tool length; the holder then adds 20 and 50, giving 100 and 150.
    EXPECT_DOUBLE_EQ(e.holderStageHeight[0], 80);
    EXPECT_DOUBLE_EQ(e.holderStageHeight[1], 100);
    EXPECT_DOUBLE_EQ(e.holderStageHeight[2], 150);
    EXPECT_DOUBLE_EQ(e.holderStageRadius[0], 5);
    EXPECT_DOUBLE_EQ(e.holderStageRadius[1], 15);
    EXPECT_DOUBLE_EQ(e.holderStageRadius[2], 20);
    EXPECT_DOUBLE_EQ(e.holderRadius, 20);
    EXPECT_DOUBLE_EQ(e.holderRadiusSq, 400);
    EXPECT_DOUBLE_EQ(e.holderTopHeight, 150);

    Select(2);  // flat, LENGTH2 shank 16, ARBOR 40/20 50/30
    EXPECT_DOUBLE_EQ(e.neckRadius, 8);
    EXPECT_NEAR(e.neckSlope, 10.0 / 3.0, 1e-12);
    EXPECT_DOUBLE_EQ(e.holderStageRadius[0], 8);
    EXPECT_DOUBLE_EQ(e.holderStageRadius[1], 20);
    EXPECT_DOUBLE_EQ(e.holderStageRadius[2], 25);
    EXPECT_DOUBLE_EQ(e.holderStageHeight[2], 120);
    EXPECT_DOUBLE_EQ(e.holderRadius, 25);

    Select(3);  // bull nose, LENGTH3 (rise 5, taper 10 deg, neck 20 deg, shank 14)
    EXPECT_DOUBLE_EQ(e.neckRadius, 7);
    // The taper widens the radius to 5 + 5 * tan 10 = 5.8816349 over its rise of 5. The neck then
    // needs (7 - 5.8816349) * cot 20 = 3.0726828 more height to reach the shank, so it ends at
    // 8.0726828.
    EXPECT_NEAR(e.neckSlope, 2.7474774, 1e-7);
    EXPECT_NEAR(e.taperSlope, 5.6712818, 1e-7);
    EXPECT_NEAR(e.taperRadius, 5.8816349, 1e-7);
    EXPECT_NEAR(e.neckTopHeight, 8.0726828, 1e-6);
    EXPECT_NEAR(e.taperRadiusSq, 5.8816349 * 5.8816349, 1e-5);

    Select(4);  // ARBOR3 of two stages: stages 0 to 3, stage 3 being the holder radius
    EXPECT_NEAR(e.holderStageRadius[0], e.cuttingRadius, 1e-12);
    EXPECT_DOUBLE_EQ(e.holderStageRadius[1], 12.5);
    EXPECT_DOUBLE_EQ(e.holderStageRadius[2], 15);
    EXPECT_DOUBLE_EQ(e.holderStageRadius[3], 15);
    EXPECT_DOUBLE_EQ(e.holderStageRadiusSq[3], 225);
    EXPECT_DOUBLE_EQ(e.holderRadius, 15);
    EXPECT_DOUBLE_EQ(e.holderStageHeight[2], 85);
    EXPECT_EQ(e.holderStageFlags[0], 1);

    Select(9);  // scribing tool: no length form, no holder
    EXPECT_EQ(e.holderPresent, 0);
    EXPECT_DOUBLE_EQ(e.holderRadius, 1.5);
    EXPECT_DOUBLE_EQ(e.holderTopHeight, 0);
    Select(14);  // the default holder on top of LENGTH 40
    // 40 plus the default holder's 20 and 50.
    EXPECT_DOUBLE_EQ(e.holderTopHeight, 110);
}

TEST_F(CurrentToolTest, SpecialShapes) {
    ReadText(
        "MAGAZINE 1 CUTTER 10, 4.9995, 0, 0, 0, 0, 30 LENGTH 50\n"
        "MAGAZINE 2 CUTTER 10, 1, 0, 0, 45;0, 45, 30 LENGTH 50\n"
        "MAGAZINE 3 FLAT 10, 20 LENGTH2 50, 20, 5, 8\n"
        "MAGAZINE 4 FLAT 10, 20 LENGTH3 50, 20, 5, 0, 30, 16\n"
        "MAGAZINE 5 CUTTER 10, 0, 0, 0, 0, 20;8, 30 LENGTH 50\n"
        "MAGAZINE 6 CUTTER 10, 0, 0, 0, 0, -10, 30 LENGTH 50\n");
    const ToolEnvelope& e = g_toolEnvelope;
    Select(1);  // corner radius within 0.001 of D/2: a full ball
    EXPECT_DOUBLE_EQ(e.cornerCentreRadius, 0);
    EXPECT_DOUBLE_EQ(e.bottomRadius, 0);
    Select(2);
    EXPECT_DOUBLE_EQ(e.bottomSlope, 1.0);
    EXPECT_DOUBLE_EQ(e.flankSlope, 1.0);
    // The cone leaves the centre at 45 degrees and the flank goes on along the same line, so
    // radius equals height and h = 30 gives 30.
    EXPECT_DOUBLE_EQ(e.cuttingRadius, 30.0);  // both 45: the flank at height h
    Select(3);                                // shank not wider than the cutting edge: no neck
    EXPECT_DOUBLE_EQ(e.neckRadius, 5);
    EXPECT_DOUBLE_EQ(e.neckSlope, 0);
    Select(4);  // LENGTH3 with taper angle 0
    // A vertical taper is stored as DBL_MAX, while a vertical flank is stored as slope 0; code
    // that uses the slopes must keep the two apart.
    EXPECT_EQ(e.taperSlope, DBL_MAX);
    EXPECT_DOUBLE_EQ(e.taperRadius, 5);
    EXPECT_DOUBLE_EQ(e.neckRadius, 8);
    EXPECT_NEAR(e.neckSlope, 1.7320508, 1e-7);
    // The rise of 5 plus (8 - 5) * cot 30 = 5.1961524.
    EXPECT_NEAR(e.neckTopHeight, 10.1961524, 1e-6);
    Select(5);  // a top diameter gives the cutting radius, not the flank at h
    EXPECT_FLOAT_EQ(g_currentTool.record.topDiameter, 10.0f);  // clamped up to the lower bound 2R
    EXPECT_DOUBLE_EQ(e.cuttingRadius, 5.0);
    Select(6);  // a negative side angle: a vertical flank, nothing of the previous tool
    EXPECT_DOUBLE_EQ(e.flankSlope, 0);
    EXPECT_DOUBLE_EQ(e.flankOffset, e.cornerCentreHeight);
    EXPECT_DOUBLE_EQ(e.cuttingRadius, 5);
}

// A fixed clearance counts per side: 0.5 adds 1 to a diameter and 0.5 to a radius. Only the copy
// in g_currentTool grows, so selecting again starts from the table's values and clearances do not
// add up.
TEST_F(CurrentToolTest, ArborClearance) {
    ReadText(
        "MAGAZINE 1 FLAT 10, 20 LENGTH2 50, 20, 5, 16 ARBOR 20, 10, 30, 10\n"
        "MAGAZINE 2 FLAT 10, 20 LENGTH 50 ARBOR3 20, 10, 0, 30\n");
    g_pitch = 0.1;
    g_cellArea = 0.01;
    g_arborClearanceMode = CLEARANCE_VALUE;
    g_arborClearanceValue = 0.5;
    // Static because the hook lambda captures nothing; the reset below matters when the test is
    // repeated in one process.
    static int outlines = 0;
    static float outlineDiameter = 0;
    outlines = 0;
    g_currentToolHooks.buildToolOutline = [](ArborRecord a) {
        ++outlines;
        outlineDiameter = a.diameters[0];
    };
    SelectCurrentTool(1, 1, 0.1);
    EXPECT_FLOAT_EQ(g_currentTool.arborRecord.diameters[0], 21);
    EXPECT_FLOAT_EQ(g_currentTool.arborRecord.diameters[1], 31);
    EXPECT_FLOAT_EQ(g_toolArbors[1].diameters[0], 20);  // the tables keep their values
    EXPECT_EQ(outlines, 1);
    EXPECT_FLOAT_EQ(outlineDiameter, 20);  // the picture is drawn before any clearance
    EXPECT_DOUBLE_EQ(g_toolEnvelope.neckRadius, 8.5);
    EXPECT_NEAR(g_toolEnvelope.holderStageRadius[2], 15.5, 1e-6);
    SelectCurrentTool(2, 0, 0.1);  // ARBOR3: the end diameter grows as well
    EXPECT_FLOAT_EQ(g_currentTool.arborRecord.diameters[1], 31);
    EXPECT_NEAR(g_toolEnvelope.holderRadius, 15.5, 1e-6);

    g_arborClearanceMode = CLEARANCE_YES;
    SelectCurrentTool(1, 0, 0.1);
    // Equals 2 * sqrt(10.1 squared + 0.05 squared): radius 10 plus one pitch, with half a pitch
    // across. The same sum with 8.1 gives 16.2003086 for diameter 16.
    EXPECT_NEAR(g_currentTool.arborRecord.diameters[0], 20.20025, 1e-5);
    EXPECT_NEAR(EnlargeProfileDiameter(16), 16.2003086, 1e-5);
    SelectCurrentTool(1, 0, 0.0);  // no clearance base: nothing grows
    EXPECT_FLOAT_EQ(g_currentTool.arborRecord.diameters[0], 20);
    EXPECT_DOUBLE_EQ(g_toolEnvelope.neckRadius, 8);
}

// After one selection the settings change and UpdateToolFootprint alone works the grown radii out
// again from the ungrown ones.
TEST_F(CurrentToolTest, ToolClearanceAndGrownRadii) {
    ReadFixture();
    g_pitch = 0.1;
    g_cellArea = 0.01;
    g_toolClearanceMode = CLEARANCE_YES;
    Select(3, 0.1);
    const ToolEnvelope& e = g_toolEnvelope;
    EXPECT_NEAR(g_toolClearance, 0.100245, 1e-6);
    EXPECT_NEAR(e.footprintRadius, 5.100245, 1e-6);
    // sqrt(5.1 squared + 0.05 squared) = 5.1002451. The part above the pitch of 0.1 shrinks as the
    // radius rises, so taper and neck each have their own figure.
    EXPECT_NEAR(e.grownCuttingRadius, 5.1002451, 1e-7);
    EXPECT_NEAR(e.grownTaperRadius, 5.9818439, 1e-7);
    EXPECT_NEAR(e.grownNeckRadius, 7.1001761, 1e-7);
    EXPECT_NEAR(g_growthNeck, 0.1001761, 1e-7);
    EXPECT_NEAR(e.holderStageRadius[0], 7.1001761, 1e-7);  // ARBOR2 starts from the grown neck

    // A fast run switches the clearance off although the mode still says yes.
    g_fastRun = 1;
    UpdateToolFootprint();
    EXPECT_DOUBLE_EQ(g_toolClearance, 0);
    EXPECT_DOUBLE_EQ(e.footprintRadius, e.cuttingRadius);
    g_fastRun = 0;
    g_toolClearanceMode = CLEARANCE_VALUE;
    g_toolClearanceValue = 0.25;
    UpdateToolFootprint();
    EXPECT_DOUBLE_EQ(e.footprintRadius, 5.25);
    g_lengthType = 3;  // required lengths of TYPE3: no growth
    UpdateToolFootprint();
    EXPECT_DOUBLE_EQ(e.grownNeckRadius, 7);
}

// The order of the calls is the point: each tool follows one with another neck radius, so a grown
// neck taken from the previous tool would give a wrong number.
TEST_F(CurrentToolTest, OneCallGivesThisToolsNeck) {
    ReadFixture();
    g_pitch = 0.1;
    g_cellArea = 0.01;
    Select(3, 0.1);                // neck radius 7
    SelectCurrentTool(2, 0, 0.1);  // a pitch-only caller: one call, neck radius 8
    EXPECT_NEAR(g_toolEnvelope.grownNeckRadius, 8.1001543, 1e-7);
    EXPECT_NEAR(g_toolEnvelope.grownTaperRadius, 5.1002451, 1e-7);
    ReadText("MAGAZINE 1 BALL 6, 10\nMAGAZINE 2 FLAT 20, 10 LENGTH3 50, 20, 5, 10, 20, 30\n");
    Select(2, 0.1);
    // This ball has no LENGTH, so neck and taper fall back to its radius of 3 and stay ungrown
    // even with a base of 0.1.
    SelectCurrentTool(1, 0, 0.1);
    EXPECT_DOUBLE_EQ(g_toolEnvelope.grownNeckRadius, 3);  // not the previous tool's grown neck
    EXPECT_DOUBLE_EQ(g_toolEnvelope.taperRadius, 3);
    EXPECT_DOUBLE_EQ(g_toolEnvelope.neckSlope, 0);
}

TEST_F(CurrentToolTest, FeedRangePenAndSelectionRules) {
    ReadFixture();
    Select(11);
    EXPECT_FLOAT_EQ(g_feedMin, 100);
    EXPECT_FLOAT_EQ(g_feedMax, 400);
    Select(13);  // only a V table: the machine's range
    EXPECT_FLOAT_EQ(g_feedMin, 50);
    EXPECT_FLOAT_EQ(g_feedMax, 10000);
    // The largest of the three limits becomes the maximum, here 8000. The range is taken at
    // selection, so the tool has to be selected again.
    g_machine.maxFeedrate = {3000, 8000, 2000};
    Select(13);
    EXPECT_FLOAT_EQ(g_feedMax, 8000);

    // The plug-in tool without a pen keeps the previous pen.
    Select(10);
    // Record 0 is filled by hand as the plug-in tool. Its pen of -1 means none, so pen 7 and code
    // 0x0E stay from tool 10.
    g_toolRecords[0].used = 1;
    g_toolRecords[0].kind = TOOL_BALL;
    g_toolRecords[0].diameter = 6;
    g_toolRecords[0].radius = 3;
    g_toolPenNumbers[0] = -1;
    g_pluginToolActive = 1;
    Select(0);
    EXPECT_EQ(g_currentTool.pen, 7);
    EXPECT_EQ(g_cutPenCode, 0x0E);
    EXPECT_DOUBLE_EQ(g_toolEnvelope.cuttingRadius, 3);
    EXPECT_EQ(g_pluginToolActive, 1);
    Select(1);
    EXPECT_EQ(g_pluginToolActive, 0);
    EXPECT_EQ(g_cutPenCode, 0x00);

    // An unused number replaces only the record; a number outside the tables changes nothing.
    SelectCurrentTool(15, 0, 0.0);
    EXPECT_EQ(g_currentTool.record.used, 0);
    // This 5 is still tool 1's radius, so the used flag has to be looked at before the envelope is
    // taken as the current tool's.
    EXPECT_DOUBLE_EQ(g_toolEnvelope.cuttingRadius, 5);
    // Brings back a used record, so that the two refused numbers have something to leave
    // unchanged.
    Select(1);
    SelectCurrentTool(500, 0, 0.0);
    SelectCurrentTool(-1, 0, 0.0);
    EXPECT_EQ(g_currentTool.record.used, 1);
    EXPECT_EQ(g_currentTool.record.kind, TOOL_BALL);
}

TEST_F(CurrentToolTest, ToolTopColour) {
    ReadFixture();
    static std::uint32_t colour = 0;
    static int calls = 0;
    calls = 0;
    g_serviceHooks.setToolTopColour = [](std::uint32_t c) {
        colour = c;
        ++calls;
    };
    Select(10);
    EXPECT_EQ(calls, 1);  // only the drawing call
    EXPECT_EQ(colour, g_colours[COLOUR_TOOL_TOP]);
    // With mode 0 the colour comes from entry 7, the same number as this tool's pen.
    g_toolTopColourMode = 0;
    Select(10);
    EXPECT_EQ(colour, g_colours[7]);
    // With the display off even the drawing call sets no colour, so the count stays at 2.
    g_toolDisplayOn = 0;
    Select(10);
    EXPECT_EQ(calls, 2);
}


}  // namespace
}  // namespace kx
