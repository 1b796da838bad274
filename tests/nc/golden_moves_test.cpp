// Golden move lists: one small program per feature, with the list worked out by hand from the
// interpreter's rules (positions in program coordinates; M= is the machine-side start > end).

#include <cmath>

#include "definitions/controller_file.h"
#include "definitions/def_syntax.h"
#include "interp_fixture.h"
#include "nc/modal_state.h"

namespace kx {
namespace {

using Golden = test::InterpTest;
using test::Expand;

// Writes straight into the work offset table, so a test calls it before Run. Slot 0 is added to
// whichever system is active, slot 1 is G54, slot 2 is G55 (H2 under OSP) and slot 7 is G54.1 P1.
void SetOffset(int index, double x, double y, double z) {
    g_workOffsets[index][0] = x;
    g_workOffsets[index][1] = y;
    g_workOffsets[index][2] = z;
}

// G01 and F100 stay in force after the first block, so the later blocks need neither. The G91
// block adds to the last end point: 10 + 10 = 20 and 5 - 5 = 0. G90 then takes Z-1 as a position.
TEST_F(Golden, AbsoluteAndIncremental) {
    EXPECT_EQ(Run("G90 G01 X10. Y5. F100.\n"
                  "G91 X10. Y-5.\n"
                  "G90 Z-1.\n"),
              Expand("1 G1 P17 S=0,0,0 T=10,5,0 F=100 M=0,0,0>10,5,0\n"
                     "2 G1 P17 S=10,5,0 T=20,0,0 F=100 M=10,5,0>20,0,0\n"
                     "3 G1 P17 S=20,0,0 T=20,0,-1 F=100 M=20,0,0>20,0,-1\n"
                     "end\n"));
}

// Every run starts from the interpreter's defaults: an arc without R or centre words does not
// take the radius form and radius a program before it left.
TEST_F(Golden, AProgramStartsFromTheDefaultsWhateverTheLastOneLeft) {
    const std::string program = "G02 X10. Y0. F100.\n";
    const std::string fresh = Run(program);
    // The tool position outlives a run and becomes the S= of the next one. It is zeroed before
    // each rerun so that only leftover modal state could make the lists differ.
    for (double& v : g_controlPoint) v = 0.0;
    // Leaves as much behind as it can: incremental mode, an arc with a radius, a mirror, a tool
    // offset number and a drilling cycle.
    Run("G91 G02 X10. Y0. R5. F100.\nG51.1 X0.\nD7 G81 R2. Z-5. X1.\n");
    for (double& v : g_controlPoint) v = 0.0;
    // Compares with the first run's list instead of a written one, since the point is that both
    // runs agree, whatever an arc without a centre gives.
    EXPECT_EQ(Run(program), fresh);
}

// G92 declares what the present position is called and moves nothing, so its blocks list no move.
// Under G91 the X1 of the fifth block still names the position 1 rather than adding 1 to it; only
// the plain X1 after it is incremental and ends at 2.
TEST_F(Golden, G92SetsThePositionAbsoluteEvenUnderG91) {
    EXPECT_EQ(Run("G92 X0. Y0. Z0.\n"
                  "G00 X10. Y10.\n"
                  "G92 X0. Y0.\n"
                  "G01 X5. F200.\n"
                  "G91 G92 X1.\n"
                  "X1.\n"),
              Expand("2 G0 P17 S=0,0,0 T=10,10,0 F=0 M=0,0,0>10,10,0\n"
                     "4 G1 P17 S=0,0,0 T=5,0,0 F=200 M=0,0,0>5,0,0\n"
                     "6 G1 P17 S=1,0,0 T=2,0,0 F=200 M=1,0,0>2,0,0\n"
                     "end\n"));
    // (10, 10) from the second G92, 4 from the third.
    EXPECT_EQ(g_workOffset[0], 14.0);
    // The third G92 has no Y word, so Y keeps the shift of the second.
    EXPECT_EQ(g_workOffset[1], 10.0);
    // The external shift gathers the same total as the active offset, 10 + 4.
    EXPECT_EQ(g_externalShift[0], 14.0);
    EXPECT_EQ(g_startPoint[0], 0.0);
}

TEST_F(Golden, G92ModeMoveShiftsOnlyFromTheSecond) {
    g_g92Mode = 1;
    // Run takes the tool position from this global, so the program starts with the tool at X7.
    g_controlPoint[0] = 7.0;
    Run("G92 X0.\nG92 X2.\n");
    // The tool stands at 7: the first G92 only records the start point (0 + offset 0) and makes
    // the position 0; the second shifts the offset by 0 - 2.
    EXPECT_EQ(g_startPoint[0], 0.0);
    // Had the first G92 shifted as in the default mode, its 7 - 0 would be in here too and the
    // result would be 5.
    EXPECT_EQ(g_workOffset[0], -2.0);
    g_controlPoint[0] = 0.0;
}

// G52 moves the origin, not the tool, so the same place gets a new name: X10 becomes 10 - 5 = 5
// after G52 X5. Cancelling with G52 X0 turns position 0 back into 5, which is why the last X0 is a
// real move of 5 mm.
TEST_F(Golden, G52LocalShiftReexpressesThePosition) {
    EXPECT_EQ(Run("G00 X10.\n"
                  "G52 X5.\n"
                  "X0.\n"
                  "G52 X0.\n"
                  "X0.\n"),
              Expand("1 G0 P17 S=0,0,0 T=10,0,0 F=0 M=0,0,0>10,0,0\n"
                     "3 G0 P17 S=5,0,0 T=0,0,0 F=0 M=5,0,0>0,0,0\n"
                     "5 G0 P17 S=5,0,0 T=0,0,0 F=0 M=5,0,0>0,0,0\n"
                     "end\n"));
    // G52 X0 takes the local shift out again, leaving nothing in the active offset.
    EXPECT_EQ(g_workOffset[0], 0.0);
}

// The target is the machine coordinate less the G54 offset: 50 - 100 = -50. G53 holds for its own
// block only, so the X0 after it is a G54 position again.
TEST_F(Golden, G53MachineCoordinate) {
    SetOffset(1, 100, 0, 0);
    EXPECT_EQ(Run("G00 X10.\nG53 X50.\nG00 X0.\n"),
              Expand("1 G0 P17 S=0,0,0 T=10,0,0 F=0 M=0,0,0>10,0,0\n"
                     "2 G0 P17 S=10,0,0 T=-50,0,0 F=0 M=10,0,0>-50,0,0\n"
                     "3 G0 P17 S=-50,0,0 T=0,0,0 F=0 M=-50,0,0>0,0,0\n"
                     "end\n"));
}

// Guards the position that G53 leaves behind. If the programmed 50 were kept instead of -50, the
// last block would end at X45 and not at -50 - 5 = -55.
TEST_F(Golden, IncrementalMoveAfterG53GoesOnFromTheToolPosition) {
    SetOffset(1, 100, 0, 0);
    // G53 X0 puts the tool at machine 0, which is -100 in G54; G91 X10 then travels 10 mm.
    EXPECT_EQ(Run("G53 X0.\n"
                  "G91 G00 X10.\n"
                  "G90 G53 X50. Y20.\n"
                  "G91 G01 X-5. Y5. F100.\n"),
              Expand("1 G0 P17 S=0,0,0 T=-100,0,0 F=0 M=0,0,0>-100,0,0\n"
                     "2 G0 P17 S=-100,0,0 T=-90,0,0 F=0 M=-100,0,0>-90,0,0\n"
                     "3 G0 P17 S=-90,0,0 T=-50,20,0 F=0 M=-90,0,0>-50,20,0\n"
                     "4 G1 P17 S=-50,20,0 T=-55,25,0 F=100 M=-50,20,0>-55,25,0\n"
                     "end\n"));
}

// A change of system keeps the tool where it is and recomputes S= as old position + old offset -
// new offset. From G54 (101, 0, 0) to G55 (201, 10, 0), X is 10 + 101 - 201 = -90 and Y is 0 - 10
// = -10. G54.1 P1 is (1, 0, 50), so X becomes -90 + 100 + 201 - 1 = 210 after the move to X10, and
// Z becomes -50.
TEST_F(Golden, WorkSystemsG54ToG59AndG54Point1) {
    SetOffset(0, 1, 0, 0);
    SetOffset(1, 100, 0, 0);
    SetOffset(2, 200, 10, 0);
    SetOffset(7, 0, 0, 50);
    EXPECT_EQ(Run("G00 X10.\n"
                  "G55 X10.\n"
                  "G54.1 P1 Z0.\n"
                  "G54 X0.\n"),
              Expand("1 G0 P17 S=0,0,0 T=10,0,0 F=0 M=0,0,0>10,0,0\n"
                     "2 G0 P17 S=-90,-10,0 T=10,-10,0 F=0 M=-90,-10,0>10,-10,0\n"
                     "3 G0 P17 S=210,0,-50 T=210,0,0 F=0 M=210,0,-50>210,0,0\n"
                     "4 G0 P17 S=110,0,50 T=0,0,50 F=0 M=110,0,50>0,0,50\n"
                     "end\n"));
    EXPECT_EQ(g_workIndex, 1);
    // Slot 0 and the G54 slot together: 1 + 100.
    EXPECT_EQ(g_workOffset[0], 101.0);
}

// Length offsets appear on the machine side only; S= and T= stay as programmed. G43 adds length
// and wear, 10 + 50 + 0.5 = 60.5; G44 subtracts, 5 - 20 = -15. The G49 block has no programmed
// travel, from Z5 to Z5, yet must be listed because the machine goes from -15 to 5.
TEST_F(Golden, LengthOffsetsG43G44G49) {
    g_hLength[1] = 50.0f;
    g_hLengthWear[1] = 0.5f;
    g_hLength[2] = 20.0f;
    EXPECT_EQ(Run("G43 H1 G00 Z10.\n"
                  "G44 H2 Z5.\n"
                  "G49 Z5.\n"),
              Expand("1 G0 P17 S=0,0,0 T=0,0,10 F=0 M=0,0,0>0,0,60.5\n"
                     "2 G0 P17 S=0,0,10 T=0,0,5 F=0 M=0,0,60.5>0,0,-15\n"
                     "3 G0 P17 S=0,0,5 T=0,0,5 F=0 M=0,0,-15>0,0,5\n"
                     "end\n"));
}

TEST_F(Golden, ArcsInEachPlaneWithRAndCentreWords) {
    EXPECT_EQ(Run("G17 G02 X10. Y0. R5. F100.\n"
                  "G02 X20. Y0. R-5.\n"
                  "G02 X30. Y0. R10.\n"
                  "G03 X30. Y0. I5. J0.\n"
                  "G18 G02 X35. Z-5. I5. K0.\n"
                  "G19 G03 Y10. Z-5. R5.\n"),
              Expand("1 G2 P17 S=0,0,0 T=10,0,0 C=5,0,0 R=5/5 A=3.1416 MC=5,0,0 F=100 M=0,0,0>10,0,0\n"
                     "2 G2 P17 S=10,0,0 T=20,0,0 C=15,0,0 R=5/5 A=3.1416 MC=15,0,0 F=100 M=10,0,0>20,0,0\n"
                     "3 G2 P17 S=20,0,0 T=30,0,0 C=25,-8.6603,0 R=10/10 A=1.0472 MC=25,-8.6603,0 F=100 "
                     "M=20,0,0>30,0,0\n"
                     "4 G3 P17 S=30,0,0 T=30,0,0 C=35,0,0 R=5/5 A=6.2832 MC=35,0,0 F=100 M=30,0,0>30,0,0\n"
                     "5 G2 P18 S=30,0,0 T=35,0,-5 C=35,0,0 R=5/5 A=1.5708 MC=35,0,0 F=100 M=30,0,0>35,0,-5\n"
                     "6 G3 P19 S=35,0,-5 T=35,10,-5 C=35,5,-5 R=5/5 A=3.1416 MC=35,5,-5 F=100 "
                     "M=35,0,-5>35,10,-5\n"
                     "end\n"));
}

// A full circle given by its centre words alone has no axis word, but the run cuts it.
TEST_F(Golden, FullCircleByCentreWordsAlone) {
    // Centre words count from the start point and a missing one is 0: I5 from X10 gives the centre
    // (15, 0), J-4 gives (10, -4) with radius 4.
    EXPECT_EQ(Run("G01 X10. F100.\n"
                  "G02 I5.\n"
                  "G03 J-4.\n"),
              Expand("1 G1 P17 S=0,0,0 T=10,0,0 F=100 M=0,0,0>10,0,0\n"
                     "2 G2 P17 S=10,0,0 T=10,0,0 C=15,0,0 R=5/5 A=6.2832 MC=15,0,0 F=100 M=10,0,0>10,0,0\n"
                     "3 G3 P17 S=10,0,0 T=10,0,0 C=10,-4,0 R=4/4 A=6.2832 MC=10,-4,0 F=100 M=10,0,0>10,0,0\n"
                     "end\n"));
}

// A negative R picks the long way round: the sweep is 6.2832 - 1.0472 = 5.2360 and the centre lies
// on the other side of the chord from that of R10. The second arc ends above its own start in XY,
// so it is one full turn while Z drops by 3.
TEST_F(Golden, NegativeRadiusAndHelix) {
    EXPECT_EQ(
        Run("G17 G02 X10. Y0. R-10. F100.\n"
            "G03 X10. Y0. Z-3. I-5. J0.\n"),
        Expand("1 G2 P17 S=0,0,0 T=10,0,0 C=5,8.6603,0 R=10/10 A=5.2360 MC=5,8.6603,0 F=100 M=0,0,0>10,0,0\n"
               "2 G3 P17 S=10,0,0 T=10,0,-3 C=5,0,0 R=5/5 A=6.2832 MC=5,0,0 F=100 M=10,0,0>10,0,-3\n"
               "end\n"));
    // g_move still holds the last move of the run, here the helix; the rise is signed, end Z less
    // start Z.
    EXPECT_EQ(g_move.helixRise, -3.0);
    EXPECT_EQ(g_move.normal[2], 1.0);
}

// The turn is about (5, 0), so programmed (10, 0) lands on (5, 5) and (0, 0) on (5, -5). While G68
// holds, S= and T= stay in the unrotated program frame. G69 re-expresses the position, so the last
// move starts from the real (5, -5).
TEST_F(Golden, PlaneRotationAndG69) {
    EXPECT_EQ(Run("G68 X5. Y0. R90.\n"
                  "G01 X10. Y0. F100.\n"
                  "G03 X0. Y0. I-5. J0.\n"
                  "G69\n"
                  "G01 X20. Y0.\n"),
              Expand("2 G1 P17 S=0,0,0 T=10,0,0 F=100 M=0,0,0>5,5,0\n"
                     "3 G3 P17 S=10,0,0 T=0,0,0 C=5,0,0 R=5/5 A=3.1416 MC=5,0,0 F=100 M=5,5,0>5,-5,0\n"
                     "5 G1 P17 S=5,-5,0 T=20,0,0 F=100 M=5,-5,0>20,0,0\n"
                     "end\n"));
}

// The second G68 nests inside the first: its turn about Z is applied first, (10, 0, 0) to (0, 10,
// 0), then the turn about X makes that (0, 0, 10). The other order would end at (0, 10, 0). A
// single G69 drops both levels.
TEST_F(Golden, TwoRotationLevelsAboutAxes) {
    EXPECT_EQ(Run("G68 X0. Y0. Z0. I1. R90.\n"
                  "G68 X0. Y0. Z0. K1. R90.\n"
                  "G01 X10. Y0. Z0. F100.\n"
                  "G69\n"
                  "G01 X0. Y0. Z0.\n"),
              Expand("3 G1 P17 S=0,0,0 T=10,0,0 F=100 M=0,0,0>0,0,10\n"
                     "5 G1 P17 S=0,0,10 T=0,0,0 F=100 M=0,0,10>0,0,0\n"
                     "end\n"));
}

// Scaling, unlike rotation, already shows in T=: an incremental X10 travels 10 * 2 = 20. The X
// word in the G50 block is still a move, made after scaling is off.
TEST_F(Golden, ScalingG51) {
    EXPECT_EQ(Run("G51 X0. Y0. P2.\n"
                  "G91 G01 X10. F100.\n"
                  "X10.\n"
                  "G90 G50 X0.\n"),
              Expand("2 G1 P17 S=0,0,0 T=20,0,0 F=100 M=0,0,0>20,0,0\n"
                     "3 G1 P17 S=20,0,0 T=40,0,0 F=100 M=20,0,0>40,0,0\n"
                     "4 G1 P17 S=40,0,0 T=0,0,0 F=100 M=40,0,0>0,0,0\n"
                     "end\n"));
}

// The mirror changes the machine side and the sense of the arc, so G02 is listed as G3 with its
// centre at -15. The fourth block inherits the arc mode and must come out as G3 too; flipping the
// stored mode a second time would give G2. After G50.1 the program side goes on from 30 while the
// machine starts from -30.
TEST_F(Golden, MirrorG51Point1FlipsTheArcOnce) {
    EXPECT_EQ(
        Run("G51.1 X0.\n"
            "G01 X10. Y0. F100.\n"
            "G02 X20. Y0. I5. J0.\n"
            "X30. Y0. I5. J0.\n"
            "G50.1 X0.\n"
            "G01 X40.\n"),
        Expand("2 G1 P17 S=0,0,0 T=10,0,0 F=100 M=0,0,0>-10,0,0\n"
               "3 G3 P17 S=10,0,0 T=20,0,0 C=-15,0,0 R=5/5 A=3.1416 MC=-15,0,0 F=100 M=-10,0,0>-20,0,0\n"
               "4 G3 P17 S=20,0,0 T=30,0,0 C=-25,0,0 R=5/5 A=3.1416 MC=-25,0,0 F=100 M=-20,0,0>-30,0,0\n"
               "6 G1 P17 S=30,0,0 T=40,0,0 F=100 M=-30,0,0>40,0,0\n"
               "end\n"));
}

// The second arc has no centre words and reuses the centre of the first. That must be kept as
// programmed, 5, and mirrored once to -5. Were the mirrored value kept, it would be mirrored back
// to 5, and the radius from -10 would be 15.
TEST_F(Golden, ArcWithoutCentreWordsUnderMirrorKeepsTheProgrammedCentre) {
    EXPECT_EQ(Run("G51.1 X0.\n"
                  "G02 X10. Y0. I5. J0. F100.\n"
                  "G03 X0. Y0.\n"),
              Expand("2 G3 P17 S=0,0,0 T=10,0,0 C=-5,0,0 R=5/5 A=3.1416 MC=-5,0,0 F=100 M=0,0,0>-10,0,0\n"
                     "3 G2 P17 S=10,0,0 T=0,0,0 C=-5,0,0 R=5/5 A=3.1416 MC=-5,0,0 F=100 M=-10,0,0>0,0,0\n"
                     "end\n"));
}

// L10 sets the length and L11 the wear of offset P1. Under G91 the value is added to the stored
// one, so H1 gives 50 + 0.5 + 0.25 = 50.75.
TEST_F(Golden, G10OffsetsThenG43) {
    EXPECT_EQ(Run("G10 L10 P1 R50.\n"
                  "G10 L11 P1 R0.5\n"
                  "G91 G10 L11 P1 R0.25\n"
                  "G90 G43 H1 G00 Z0.\n"),
              Expand("4 G0 P17 S=0,0,0 T=0,0,0 F=0 M=0,0,0>0,0,50.75\n"
                     "end\n"));
}

// M98 finds the file by its name, M198 by its number padded to four digits, so P100 opens O0100.
// Listed line numbers are those of the file being run, hence the 1 inside each subprogram. The
// F100 set in the first one stays in force after the return.
TEST_F(Golden, SubprogramFilesM98AndM198) {
    dir.write("SUB1", "G01 X2. F100.\nM99\n");
    dir.write("O0100", "G00 X4.\nM99\n");
    EXPECT_EQ(Run("G00 X1.\n"
                  "M98 <SUB1>\n"
                  "G00 X3.\n"
                  "M198 P100\n"
                  "G00 X5.\n"),
              Expand("1 G0 P17 S=0,0,0 T=1,0,0 F=0 M=0,0,0>1,0,0\n"
                     "1 G1 P17 S=1,0,0 T=2,0,0 F=100 M=1,0,0>2,0,0\n"
                     "3 G0 P17 S=2,0,0 T=3,0,0 F=100 M=2,0,0>3,0,0\n"
                     "1 G0 P17 S=3,0,0 T=4,0,0 F=100 M=3,0,0>4,0,0\n"
                     "5 G0 P17 S=4,0,0 T=5,0,0 F=100 M=4,0,0>5,0,0\n"
                     "end\n"));
}

// P10 is looked up as O10 in the same file, so the sub's move carries the main file's line number
// 6. M99 goes back to the block after the call, and M30 stops the run before it can fall into O10
// again.
TEST_F(Golden, SubprogramInMemory) {
    g_inFileSubMode = 1;
    EXPECT_EQ(Run("G00 X1.\n"
                  "M98 P10\n"
                  "G00 X3.\n"
                  "M30\n"
                  "O10\n"
                  "G01 X2. F100.\n"
                  "M99\n"),
              Expand("1 G0 P17 S=0,0,0 T=1,0,0 F=0 M=0,0,0>1,0,0\n"
                     "6 G1 P17 S=1,0,0 T=2,0,0 F=100 M=1,0,0>2,0,0\n"
                     "3 G0 P17 S=2,0,0 T=3,0,0 F=100 M=2,0,0>3,0,0\n"
                     "end\n"));
}

// The L word of a FANUC-family call repeats the subprogram; the sub moves on by X1 a run.
TEST_F(Golden, SubprogramRepeatCounts) {
    struct Case {
        int dialect;
        const char* call;
        int runs;
    };
    const Case cases[] = {
        {DIALECT_FANUC, "M98 P10", 1},     // no L: once
        {DIALECT_FANUC, "M98 P10 L3", 3},  // three runs
        {DIALECT_FANUC, "M98 L2 P10", 2},  // the L may stand before the P
        {DIALECT_FANUC, "M98 P10 L1", 1},  // as without L
        {DIALECT_FANUC, "M98 P10 L0", 0},  // not called
        {DIALECT_OSP, "M98 P10 L3", 1},    // only the FANUC family repeats
    };
    for (const Case& c : cases) {
        // All cases share one test, so each starts from a reset. The dialect and the in-file mode
        // are set after it, so that the reset cannot undo them.
        ResetNcSubsystem();
        g_dialectCode = c.dialect;
        g_inFileSubMode = 1;
        for (double& v : g_controlPoint) v = 0.0;
        std::string expected = "1 G0 P17 S=0,0,0 T=1,0,0 F=0 M=0,0,0>1,0,0\n";
        // Run k of the sub starts at X = k, because G00 X1 comes first and each run adds 1.
        for (int k = 1; k <= c.runs; ++k) {
            const std::string from = std::to_string(k), to = std::to_string(k + 1);
            expected +=
                "6 G1 P17 S=" + from + ",0,0 T=" + to + ",0,0 F=100 M=" + from + ",0,0>" + to + ",0,0\n";
        }
        // The sub is the only place that sets F, so with no runs the feed is still 0 and X is
        // still 1; with three runs X is 4. The sub also leaves G91 on, which is why the block
        // after the call says G90.
        const std::string x = std::to_string(c.runs + 1), f = c.runs > 0 ? "100" : "0";
        expected +=
            "3 G0 P17 S=" + x + ",0,0 T=" + x + ",5,0 F=" + f + " M=" + x + ",0,0>" + x + ",5,0\nend\n";
        EXPECT_EQ(Run("G00 X1.\n" + std::string(c.call) +
                      "\n"
                      "G90 G00 Y5.\n"
                      "M30\n"
                      "O10\n"
                      "G91 G01 X1. F100.\n"
                      "M99\n"),
                  Expand(expected))
            << c.call;
    }
}

TEST_F(Golden, SubprogramRepeatsInArcModeAndFromAFileWithoutM99) {
    // An arc mode in force does not take the call's L: the subprogram runs twice.
    g_inFileSubMode = 1;
    // The sub moves by Y1 a run, so two runs show as 0 to 1 and 1 to 2. Only the first run is
    // called with G02 in force; its G01 ends the arc mode.
    EXPECT_EQ(Run("G02 X10. Y0. R5. F100.\n"
                  "M98 P10 L2\n"
                  "M30\n"
                  "O10\n"
                  "G91 G01 Y1.\n"
                  "G90\n"
                  "M99\n"),
              Expand("1 G2 P17 S=0,0,0 T=10,0,0 C=5,0,0 R=5/5 A=3.1416 MC=5,0,0 F=100 M=0,0,0>10,0,0\n"
                     "5 G1 P17 S=10,0,0 T=10,1,0 F=100 M=10,0,0>10,1,0\n"
                     "5 G1 P17 S=10,1,0 T=10,2,0 F=100 M=10,1,0>10,2,0\n"
                     "end\n"));
    // A subprogram file without M99 ends each run at its end.
    ResetNcSubsystem();
    for (double& v : g_controlPoint) v = 0.0;
    // The sub leaves G91 in force for its second run and for the caller, so the main program
    // returns to G90 itself before Y5.
    dir.write("O0100", "G91 G00 X1.\n");
    EXPECT_EQ(Run("G00 X1.\n"
                  "M198 P100 L2\n"
                  "G90 G00 Y5.\n"),
              Expand("1 G0 P17 S=0,0,0 T=1,0,0 F=0 M=0,0,0>1,0,0\n"
                     "1 G0 P17 S=1,0,0 T=2,0,0 F=0 M=1,0,0>2,0,0\n"
                     "1 G0 P17 S=2,0,0 T=3,0,0 F=0 M=2,0,0>3,0,0\n"
                     "3 G0 P17 S=3,0,0 T=3,5,0 F=0 M=3,0,0>3,5,0\n"
                     "end\n"));
    // More runs than a controller takes are refused.
    ResetNcSubsystem();
    for (double& v : g_controlPoint) v = 0.0;
    // The file O0100 is still there from the run above, so it is the count and not a missing file
    // that is reported.
    const std::string list = Run("M198 P100 L10000\n");
    EXPECT_NE(list.find("error 20 Number Out of Range! (L10000)(1Line)"), std::string::npos) << list;
}

// CALL takes the file name as it stands and RTS returns as M99 does. G15 H2 picks work system 2
// and lists no move: position 3 becomes 3 - 10 = -7, which is where the last block starts.
TEST_F(Golden, OspCallRtsAndG15) {
    g_dialectCode = DIALECT_OSP;
    g_productOsp = 1;
    SetOffset(2, 10, 0, 0);
    dir.write("OSUB1", "G01 X2. F100.\nRTS\n");
    EXPECT_EQ(Run("G00 X1.\n"
                  "CALL OSUB1\n"
                  "G00 X3.\n"
                  "G15 H2\n"
                  "X1.\n"),
              Expand("1 G0 P17 S=0,0,0 T=1,0,0 F=0 M=0,0,0>1,0,0\n"
                     "1 G1 P17 S=1,0,0 T=2,0,0 F=100 M=1,0,0>2,0,0\n"
                     "3 G0 P17 S=2,0,0 T=3,0,0 F=100 M=2,0,0>3,0,0\n"
                     "5 G0 P17 S=-7,0,0 T=1,0,0 F=100 M=-7,0,0>1,0,0\n"
                     "end\n"));
    EXPECT_EQ(g_workIndex, 2);
}

TEST_F(Golden, StartAndEndCodes) {
    g_eorChar = '%';
    // The reset comes after the character is set, so that the interpreter starts out with it.
    ResetInterpreter();
    // Blocks before the first % are passed over, so X9 leaves the tool at 0, but they still count
    // as lines and the move is number 3. The second % ends the program before X2.
    EXPECT_EQ(Run("G00 X9.\n"
                  "%\n"
                  "G00 X1.\n"
                  "%\n"
                  "G00 X2.\n"),
              Expand("3 G0 P17 S=0,0,0 T=1,0,0 F=0 M=0,0,0>1,0,0\n"
                     "end\n"));
}

// One block gives two moves with the same line number: first to the intermediate point, 5 + 10 =
// 15 under G91, then to the reference point at Z100. Only the axis named in the block goes home; X
// stays at 10 although its reference is 0.
TEST_F(Golden, ReferenceReturnThroughTheIntermediatePoint) {
    g_referencePoints[0][0] = 0.0f;
    g_referencePoints[0][1] = 0.0f;
    g_referencePoints[0][2] = 100.0f;
    g_referencePointSet[0] = 1;
    EXPECT_EQ(Run("G00 X10. Z5.\n"
                  "G91 G28 Z10.\n"
                  "G90 G00 X20.\n"),
              Expand("1 G0 P17 S=0,0,0 T=10,0,5 F=0 M=0,0,0>10,0,5\n"
                     "2 G0 P17 S=10,0,5 T=10,0,15 F=0 M=10,0,5>10,0,15\n"
                     "2 G0 P17 S=10,0,15 T=10,0,100 F=0 M=10,0,15>10,0,100\n"
                     "3 G0 P17 S=10,0,100 T=20,0,100 F=0 M=10,0,100>20,0,100\n"
                     "end\n"));
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// The controller file read as the program does: start code, units without decimal point,
// R-TOLERANCE, work offsets and length offsets from its MEMORY lines.
TEST_F(Golden, DemoProgramThroughTheControllerFile) {
    g_defFiles.ctlPath = test::FixturePath("nc/fanuc.ctl");
    ReadControllerFile();
    // Stops here if the controller file was not read, since the start code decides which blocks of
    // the program run.
    ASSERT_EQ(g_eorChar, '%');
    g_ncPath = test::FixturePath("nc/demo.nc");
    EXPECT_EQ(
        test::RunMoveList(),
        Expand("5 G0 P17 S=0,0,0 T=0,0,10 F=0 M=0,0,0>0,0,130.5\n"
               "6 G1 P17 S=0,0,10 T=0,0,-1 F=500 M=0,0,130.5>0,0,119.5\n"
               "7 G1 P17 S=0,0,-1 T=20,0,-1 F=500 M=0,0,119.5>20,0,119.5\n"
               "8 G3 P17 S=20,0,-1 T=20,20,-1 C=20,10,-1 R=10/10 A=3.1416 MC=20,10,119.5 F=500 "
               "M=20,0,119.5>20,20,119.5\n"
               "9 G2 P17 S=20,20,-1 T=0,0,-1 C=10,10,-1 R=14.1421/14.1421 A=3.1416 MC=10,10,119.5 F=500 "
               "M=20,20,119.5>0,0,119.5\n"
               "10 G0 P17 S=200,50,-1 T=0,0,-1 F=500 M=200,50,119.5>0,0,119.5\n"
               "11 G0 P17 S=0,0,-1 T=0,0,50 F=500 M=0,0,119.5>0,0,50\n"
               "end\n"));
}

TEST_F(Golden, HeidenhainIsoCentreWordsAreAbsolute) {
    g_dialectCode = DIALECT_HEIDENHAIN;
    g_productHeidenhain = 1;
    // The centre stands in a block of its own, which lists no move, and waits for the G02. Read as
    // an absolute point it is (5, 0), with radius 5 to both ends; counted from the start at X10 it
    // would be 15. Text after the semicolon is a comment, so X99 is not a target.
    EXPECT_EQ(Run("G01 X10. Y0. F100. ; X99.\n"
                  "I5. J0.\n"
                  "G02 X0. Y0.\n"),
              Expand("1 G1 P17 S=0,0,0 T=10,0,0 F=100 M=0,0,0>10,0,0\n"
                     "3 G2 P17 S=10,0,0 T=0,0,0 C=5,0,0 R=5/5 A=3.1416 MC=5,0,0 F=100 M=10,0,0>0,0,0\n"
                     "end\n"));
    // No work system is selected in this dialect unless the program asks for one.
    EXPECT_EQ(g_workIndex, 0);
}

}  // namespace
}  // namespace kx
