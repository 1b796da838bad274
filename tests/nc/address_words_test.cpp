/*
 * Feeds single NC blocks to the interpreter and checks which state each address word changes. The
 * meaning of a word depends on the dialect, the product flags and the controller settings, so a
 * test sets those globals first, then runs blocks in order and reads back the tool, feed, offset,
 * cycle and move state. Modal state carries over from block to block within a test, and many
 * expectations rely on what an earlier block left behind.
 */
#include "nc/address_words.h"

#include "definitions/controller_file.h"
#include "definitions/machine_file.h"
#include "definitions/tool_tables.h"
#include "nc/block_interpreter.h"
#include "nc/modal_state.h"
#include "nc/nc_move.h"
#include "nc/next_move.h"
#include "nc_fixture.h"

namespace kx {
namespace {

class AddressWords : public test::NcTest {
  protected:
    void SetUp() override {
        test::NcTest::SetUp();
        ResetMachineDef();
        // The tests write straight into the tool records and offset tables, so these must exist
        // before a block runs.
        ASSERT_EQ(AllocToolTables(), 1);
        ResetInterpreter();
    }
    void TearDown() override {
        ResetMachineDef();
        test::NcTest::TearDown();
    }
    // Supplies the line end that the tests leave out of their block texts.
    static void Block(const char* text) { InterpretBlock(std::string(text) + "\n"); }
    static void Name(int n, const char* name) {
        g_toolRecords[static_cast<std::size_t>(n)].used = 1;
        g_toolRecords[static_cast<std::size_t>(n)].name = name;
    }
};

TEST_F(AddressWords, SiemensToolNamesAndNumbers) {
    g_productSiemens = 1;
    Name(3, "Ball R3");
    Name(4, "ENDMILL10");
    Block("T=\"endmill10\" X5.");
    EXPECT_EQ(g_nextTool, 4);
    EXPECT_EQ(g_move.target[0], 0.0);  // the block ends at the name
    Block("T = \"BALL R3\"");
    EXPECT_EQ(g_nextTool, 3);
    Block("T=\"BALL\"");
    // The unknown name replaces the 3 from the block before instead of leaving it selected.
    EXPECT_EQ(g_nextTool, 0);  // a name no tool has (a prefix is not enough)
    Block("T=7");
    EXPECT_EQ(g_nextTool, 7);
    Block("T=\"ENDMILL10");  // no closing quote: the name runs to the end of the block
    EXPECT_EQ(g_nextTool, 4);
}

TEST_F(AddressWords, HeidenhainToolCallAndCycleParameters) {
    g_dialectCode = DIALECT_HEIDENHAIN;
    g_productHeidenhain = 1;
    // SetUp reset the interpreter under the default dialect; this starts its modal state afresh
    // under the one just chosen.
    ResetInterpreter();
    Block("TOOL CALL 5 Z S3000");
    EXPECT_EQ(g_nextTool, 5);
    EXPECT_EQ(g_spindleSpeed, 0);  // the block ended behind the number
    Block("G83 P01 -5. P02 -20. P03 4. P04 0.5 P05 250");
    EXPECT_EQ(g_cycle.blockCode, 83);
    EXPECT_EQ(g_cycle.code, CYCLE_NONE);  // pending until M99
    Block("M99");
    EXPECT_EQ(g_cycle.code, 83);
    // The parameters are stored in a fixed order of their own, not by P number: feed, P04, P02,
    // P01, P03.
    EXPECT_EQ(g_cycle.heidenhainParams[0], 250.0);  // peck cycle: P05 is the feed
    EXPECT_EQ(g_move.feed, 250.0);
    EXPECT_EQ(g_cycle.heidenhainParams[1], 0.5);    // P04
    EXPECT_EQ(g_cycle.heidenhainParams[2], -20.0);  // P02
    EXPECT_EQ(g_cycle.heidenhainParams[3], -5.0);   // P01
    EXPECT_EQ(g_cycle.heidenhainParams[4], 4.0);    // P03
    // M99 is used up as the cycle call and does not remain as an M code to be carried out.
    EXPECT_EQ(g_blockM, 0);
    // Set although M99 names no axis, so that the cycle drills at the current position.
    EXPECT_EQ(g_cycle.blockHasAxisWord, 1);
}

TEST_F(AddressWords, AtcDirectToolWordCarriesTheHNumber) {
    g_machine.tWordSplit = 4;
    // The last two digits are the H number: 1205 splits into tool 12 and H 5.
    g_machine.hDigits = 2;
    g_hLength[5] = 80.0f;
    Block("T1205");
    EXPECT_EQ(g_nextTool, 12);
    EXPECT_EQ(g_hNumber, 5);
    EXPECT_EQ(g_lengthCompSign, 1);
    EXPECT_EQ(g_move.lengthOffset, 80.0);
    g_g49Mode = 1;
    // H 00 cancels the length offset but keeps the tool. With g_g49Mode set, the cancel is also
    // marked as pending.
    Block("T1200");
    EXPECT_EQ(g_nextTool, 12);
    EXPECT_EQ(g_lengthCompSign, 0);
    EXPECT_EQ(g_move.lengthOffset, 0.0);
    EXPECT_EQ(g_g49Pending, 1);
}

TEST_F(AddressWords, FeedCodesByFeedrateMode) {
    g_feedCodes[3] = 333.0f;
    g_feedCodes[30] = 3030.0f;
    struct Case {
        int mode;
        const char* block;
        double feed;
    };
    // Mode 0 takes F as the feed itself and mode 1 as a table index, with the fraction dropped
    // (30.7 reads entry 30). In mode 2, F3 is an index but F30 a feed; in mode 3, F30 is still an
    // index and F300 a feed. Each case expects another feed than the one before it, so a value
    // left over can't pass.
    const Case cases[] = {
        {0, "F3", 3.0},   {1, "F3", 333.0},   {1, "F30.7", 3030.0}, {2, "F3", 333.0},
        {2, "F30", 30.0}, {3, "F30", 3030.0}, {3, "F300", 300.0},   {2, "F3 M03", 333.0},
    };
    for (const Case& c : cases) {
        g_feedrateMode = c.mode;
        Block(c.block);
        EXPECT_EQ(g_modalFeed, c.feed) << c.mode << " " << c.block;
        EXPECT_EQ(g_move.feed, c.feed) << c.mode << " " << c.block;
    }
}

TEST_F(AddressWords, G10OffsetMemoryTypes) {
    struct Case {
        int type;
        int l;
        float d, dw, h, hw;
    };
    // Type 1 writes one value for D and H, whatever the L. Type 2 separates geometry (L10) from
    // wear. Type 3 also separates H (L10, L11) from D (L12, L13), and the old L1 goes to the H
    // wear.
    const Case cases[] = {
        {1, 10, 7, 0, 7, 0}, {1, 11, 7, 0, 7, 0}, {1, 12, 7, 0, 7, 0}, {1, 13, 7, 0, 7, 0},
        {2, 10, 7, 0, 7, 0}, {2, 11, 0, 7, 0, 7}, {2, 12, 0, 7, 0, 7}, {2, 1, 0, 7, 0, 7},
        {3, 10, 0, 0, 7, 0}, {3, 11, 0, 0, 0, 7}, {3, 1, 0, 0, 0, 7},  {3, 12, 7, 0, 0, 0},
        {3, 13, 0, 7, 0, 0},
    };
    for (const Case& c : cases) {
        // All four entries are cleared for each case, so a zero afterwards means that the block
        // did not write there.
        g_dRadius[4] = g_dRadiusWear[4] = g_hLength[4] = g_hLengthWear[4] = 0.0f;
        g_offsetMemoryType = c.type;
        Block(("G10 L" + std::to_string(c.l) + " P4 R7.").c_str());
        EXPECT_EQ(g_dRadius[4], c.d) << c.type << " L" << c.l;
        EXPECT_EQ(g_dRadiusWear[4], c.dw) << c.type << " L" << c.l;
        EXPECT_EQ(g_hLength[4], c.h) << c.type << " L" << c.l;
        EXPECT_EQ(g_hLengthWear[4], c.hw) << c.type << " L" << c.l;
        EXPECT_EQ(g_g10L, 0);
    }
    // G10 L2 writes the work system's entry; the active one moves the frame.
    g_workOffsets[0][0] = 1.0;
    Block("G10 L2 P1 X10. Y20.");
    EXPECT_EQ(g_workOffsets[1][0], 10.0);
    // The frame is the common offset in entry 0 plus the active system: 1 + 10.
    EXPECT_EQ(g_workOffset[0], 11.0);
    EXPECT_EQ(g_workOffset[1], 20.0);
    Block("G91 G10 L2 P2 X5.");
    // The same block again: under G91 the offset grows by 5 each time, to 10.
    Block("G91 G10 L2 P2 X5.");
    EXPECT_EQ(g_workOffsets[2][0], 10.0);
    EXPECT_EQ(g_workOffset[0], 11.0);  // G55 is not active
    EXPECT_EQ(g_move.target[0], 0.0);
}

TEST_F(AddressWords, CutterRadiusAndPlaneReversal) {
    g_dRadius[2] = 5.0f;
    g_dRadiusWear[2] = -0.25f;
    Block("G41 D2");
    EXPECT_EQ(g_compSide, 1);
    // Radius plus wear, 5 - 0.25.
    EXPECT_EQ(g_move.cutterRadius, 4.75);
    EXPECT_EQ(g_compState, COMP_ON);
    Block("G40");
    EXPECT_EQ(g_compState, COMP_CANCEL_PENDING);
    // A negative table entry stands for the plane seen from its other side; left and right swap
    // there, so the side and the radius change sign together.
    g_axisOrientation.planeTable[0] = -17;
    Block("G17 G41 D2");
    EXPECT_EQ(g_planeCode, -17);
    EXPECT_EQ(g_compSide, -1);
    EXPECT_EQ(g_move.cutterRadius, -4.75);
    Block("G02 X1.");
    EXPECT_EQ(g_move.motion, MOVE_ARC_CCW);  // G02 runs as G03 on the reversed plane
}

TEST_F(AddressWords, DwellWordsAreNotAxisWords) {
    Block("G04 X1.5");
    EXPECT_EQ(g_cycle.p, 1.5);
    EXPECT_EQ(g_move.target[0], 0.0);
    EXPECT_EQ(g_cycle.dwellInBlock, 1);
    Block("G04 P2000");
    // P without a decimal point counts milliseconds, so 2000 becomes 2 seconds; X1.5 above was
    // taken as seconds.
    EXPECT_EQ(g_cycle.p, 2.0);
    Block("G01 G04 Y5. P500");
    EXPECT_EQ(g_cycle.p, 0.5);
    EXPECT_EQ(g_move.target[1], 0.0);  // between G04 and its word nothing is interpreted
    g_dialectCode = DIALECT_OSP;
    Block("G04 F3.");
    EXPECT_EQ(g_cycle.p, 3.0);
}

TEST_F(AddressWords, ScalingMirrorAndCycleDepth) {
    Block("G51 X0. Y0. P2.");
    Block("G91 G01 X10.");
    // The programmed point stays unscaled and just the target is doubled, so later incremental
    // words add to 10, not to 20.
    EXPECT_EQ(g_programmedPoint[0], 10.0);
    EXPECT_EQ(g_move.target[0], 20.0);
    Block("G90 G50");
    Block("G51.1 X0. Y0.");
    Block("G50.1 X0.");
    EXPECT_EQ(g_scaleMirror.mirrorAxes[0], 0);
    EXPECT_EQ(g_scaleMirror.mirrorAxes[1], 1);
    // Mirroring stays on as long as one axis is still mirrored; cancelling Y as well turns it off.
    EXPECT_EQ(g_scaleMirror.mirrorOn, 1);
    Block("G50.1 Y0.");
    EXPECT_EQ(g_scaleMirror.mirrorOn, 0);
    // A canned cycle takes the tool-axis word as its depth.
    Block("G17 G81 X5. Z-10. R2.");
    EXPECT_EQ(g_cycle.code, 81);
    EXPECT_EQ(g_cycle.depth, -10.0);
    EXPECT_EQ(g_cycle.r, 2.0);
    // The Z word went into the cycle depth, so the target stays at its old height and the move to
    // the hole does not plunge.
    EXPECT_EQ(g_move.target[2], 0.0);
    Block("K3");
    EXPECT_EQ(g_cycle.repeat, 3);
    g_cycleK0Ignore = 1;
    Block("K0");
    // With g_cycleK0Ignore set, K0 counts as one pass instead of none.
    EXPECT_EQ(g_cycle.repeat, 1);
    Block("G80");
    EXPECT_EQ(g_cycle.code, CYCLE_NONE);
}

TEST_F(AddressWords, OspCycleConstantsAndReturnModes) {
    g_dialectCode = DIALECT_OSP;
    ResetInterpreter();
    Block("G83 X0. Z-5. K1.5");
    // In this dialect K belongs to the G83 retract and is not a repeat count.
    EXPECT_EQ(g_g83Clearance, 1.5f);
    Block("M53");
    EXPECT_EQ(g_cycle.returnMode, 2);
    Block("NCYL X1.");
    EXPECT_EQ(g_cycle.cylWordBlock, 1);
    Block("G274");
    EXPECT_EQ(g_cycle.code, 74);
}

TEST_F(AddressWords, MacroCallEndsItsBlockAndSpindleWords) {
    Block("G65 P9010 X1.");
    // The words after G65 are arguments for the macro, so X1. must not move the axis.
    EXPECT_EQ(g_move.target[0], 0.0);
    Block("M03 S1200");
    EXPECT_EQ(g_move.spindle, 1);
    EXPECT_EQ(g_spindleSpeed, 1200);
    Block("M04");
    EXPECT_EQ(g_move.spindle, -1);
    Block("M05");
    EXPECT_EQ(g_move.spindle, 0);
}

TEST_F(AddressWords, FindToolByNameNeedsTheWholeName) {
    Name(2, "Drill");
    Name(5, "drill");
    // Two names that differ in case alone are the same name to the search; the lower tool number
    // wins.
    EXPECT_EQ(FindToolByName("DRILL"), 2);
    EXPECT_EQ(FindToolByName("Dril"), 0);
    EXPECT_EQ(FindToolByName(""), 0);
}

}  // namespace
}  // namespace kx
