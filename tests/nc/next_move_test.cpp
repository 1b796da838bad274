/*
 * Checks how interpreted blocks, canned-cycle entries and reader records become finished moves.
 * Most cases reset the interpreter, feed it a block or fill g_move by hand, run a step such as
 * FinaliseMove or NextMove, and read the result from the globals. The move, the cycle sequence and
 * the compensation side are shared state, so a later call in a case carries on from what the
 * earlier one left, and ResetInterpreter separates the parts that must not do so.
 */
#include "nc/next_move.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "definitions/controller_file.h"
#include "interp_fixture.h"
#include "nc/arc_geometry.h"
#include "nc/block_interpreter.h"
#include "nc/modal_state.h"
#include "nc/nc_errors.h"
#include "nc/nc_move.h"

namespace kx {
namespace {

using NextMoveTest = test::InterpTest;

TEST_F(NextMoveTest, TinyCoordinatesSnapToZero) {
    ResetInterpreter();
    // The limit lies between 5e-7 and 2e-6 and applies to the magnitude: -5e-7 becomes 0 too, seen
    // below in the machine end point endM.
    g_move.target[0] = 5e-7;
    g_move.target[1] = 2e-6;
    g_move.target[2] = -5e-7;
    FinaliseMove();
    EXPECT_EQ(g_move.target[0], 0.0);
    EXPECT_EQ(g_move.target[1], 2e-6);
    EXPECT_EQ(g_move.endM[2], 0.0);
}

TEST_F(NextMoveTest, LengthOffsetGoesOnTheToolAxis) {
    ResetInterpreter();
    g_hLength[7] = 100.0f;
    InterpretBlock("G43 H7 G01 Z10.\n");
    FinaliseMove();
    EXPECT_EQ(g_move.endM[2], 110.0);
    // A controller whose tool axis is the model's Y.
    g_axisOrientation.axes[2] = 1;
    // G43 H7 is still in force, so only the axis of the offset changes: Y becomes 0 + 100 and Z
    // stays at the programmed 10.
    InterpretBlock("Z10.\n");
    FinaliseMove();
    EXPECT_EQ(g_move.endM[1], 100.0);
    EXPECT_EQ(g_move.endM[2], 10.0);
}

TEST_F(NextMoveTest, MirrorSwapsTheArcAndTheCompensationSideOnce) {
    ResetInterpreter();
    g_dRadius[1] = 3.0f;
    InterpretBlock("G51.1 X0.\n");
    InterpretBlock("G41 D1 G02 X10. Y0. I5. J0. F100.\n");
    // Interpreting the block leaves G41 as side 1; the swap to -1 is made by FinaliseMove,
    // together with the change of arc direction.
    EXPECT_EQ(g_compSide, 1);
    FinaliseMove();
    EXPECT_EQ(g_move.motion, MOVE_ARC_CCW);
    EXPECT_EQ(g_compSide, -1);
    FinaliseMove();  // the same arc again: no second swap
    EXPECT_EQ(g_move.motion, MOVE_ARC_CCW);
    EXPECT_EQ(g_compSide, -1);
}

TEST_F(NextMoveTest, RotatePointForms) {
    const int axes[3] = {0, 1, 2};
    double p[3] = {10, 0, 1};
    const double centre[3] = {5, 0, 2};
    // Cosine 0 and sine 1 are a quarter turn. Relative to the centre the point is (5, 0), which
    // turns to (0, 5) and goes back to (5, 5); the third axis keeps its 1 and ignores the centre's
    // 2.
    RotatePoint(p, axes, 0.0, 1.0, centre, true);  // about the centre
    EXPECT_NEAR(p[0], 5.0, 1e-12);
    EXPECT_NEAR(p[1], 5.0, 1e-12);
    EXPECT_EQ(p[2], 1.0);
    double q[3] = {10, 0, 1};
    // Here (10, 0) turns to (0, 10) first, then the whole centre is added, the third axis
    // included: (5, 10, 1 + 2).
    RotatePoint(q, axes, 0.0, 1.0, centre, false);  // about the origin, then shifted
    EXPECT_NEAR(q[0], 5.0, 1e-12);
    EXPECT_NEAR(q[1], 10.0, 1e-12);
    EXPECT_EQ(q[2], 3.0);
    double v[3] = {1, 0, 7};
    // The first two entries name the plane that turns, the last the axis left alone.
    const int yz[3] = {1, 2, 0};
    RotateVector(v, yz, 0.0, 1.0);
    // (y, z) = (0, 7) turned by 90 degrees about X: (-7, 0); x unchanged.
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(v[1], -7.0);
    EXPECT_EQ(v[2], 0.0);
}

TEST_F(NextMoveTest, SequenceArcsAndFullCircles) {
    ResetInterpreter();
    // Start and end coincide, which counts as a full turn and not as an empty arc: radius 5 gives
    // a length of 2 * pi * 5.
    g_move.prev[0] = 10;
    g_move.target[0] = 10;
    g_move.centre[0] = 5;
    ComputeSequenceArc(2);
    EXPECT_NEAR(g_move.arcAngle, 2 * std::numbers::pi, 1e-12);
    EXPECT_NEAR(g_move.arcLength, 10 * std::numbers::pi, 1e-9);
}

TEST_F(NextMoveTest, CannedCycleEntriesAreHandedOutOneByOneAndTheEndWaits) {
    ResetInterpreter();
    // A modal cycle expands every positioning block; each entry keeps its block's line.
    EXPECT_EQ(Run("G81 X5. Z-10. R2. F100.\nX10.\n"),
              test::Expand("1 G0 P17 S=0,0,0 T=5,0,0 F=100 M=0,0,0>5,0,0\n"
                           "1 G0 P17 S=5,0,0 T=5,0,2 F=100 M=5,0,0>5,0,2\n"
                           "1 G1 P17 S=5,0,2 T=5,0,-10 F=100 M=5,0,2>5,0,-10\n"
                           "1 G0 P17 S=5,0,-10 T=5,0,0 F=100 M=5,0,-10>5,0,0\n"
                           "2 G0 P17 S=5,0,0 T=10,0,0 F=100 M=5,0,0>10,0,0\n"
                           "2 G0 P17 S=10,0,0 T=10,0,2 F=100 M=10,0,0>10,0,2\n"
                           "2 G1 P17 S=10,0,2 T=10,0,-10 F=100 M=10,0,2>10,0,-10\n"
                           "2 G0 P17 S=10,0,-10 T=10,0,0 F=100 M=10,0,-10>10,0,0\n"
                           "end\n"));
    // A sequence of three entries takes three calls; an end read meanwhile waits for the last.
    ResetInterpreter();
    const double a[3] = {1, 0, 0}, b[3] = {2, 0, 0}, c[3] = {3, 0, 0};
    AppendCycleSequence(1, a);
    AppendCycleSequence(1, b);
    AppendCycleSequence(1, c);
    NextMove();
    EXPECT_EQ(g_move.target[0], 1.0);
    EXPECT_EQ(g_cycleSeq.readIndex, 1);
    // Set while two entries are still unread, so the next two calls must hand those out before the
    // end may take effect.
    g_ncEndState = NC_END_PENDING;
    NextMove();
    NextMove();
    EXPECT_EQ(g_move.target[0], 3.0);
    EXPECT_EQ(g_move.prev[0], 2.0);
    // Handing out the last entry empties the sequence and rewinds it, yet the end is still
    // pending; it takes one more call to become NC_END.
    EXPECT_EQ(g_cycleSeq.count, 0);
    EXPECT_EQ(g_cycleSeq.readIndex, 0);
    EXPECT_EQ(g_ncEndState, NC_END_PENDING);
    NextMove();
    EXPECT_EQ(g_ncEndState, NC_END);
}

TEST_F(NextMoveTest, ReadNextMovingBlockSkipsModalBlocks) {
    g_ncPath = dir.write("m.nc", "G90\nG54 F100.\nG01 X0.\nX4.\n");
    ResetInterpreter();
    ASSERT_EQ(OpenNcProgram(), 1);
    EXPECT_EQ(ReadNextMovingBlock(), 1);
    EXPECT_EQ(g_lineNo, 4);
    EXPECT_EQ(g_move.target[0], 4.0);
    EXPECT_EQ(ReadNextMovingBlock(), 0);
    CloseNcProgram();
}

TEST_F(NextMoveTest, ReaderRecordsAreTakenAsBlocks) {
    ResetInterpreter();
    PluginPathRecord r;
    // From (0, 0) to (10, 0) about (5, 0) is half a turn, hence the angle pi below.
    r.code = 3;
    r.target[0] = 10;
    r.centre[0] = 5;
    r.feed = 250;
    r.plane = 17;
    InterpretReaderRecord(r);
    EXPECT_EQ(g_move.motion, MOVE_ARC_CCW);
    EXPECT_NEAR(g_move.arcAngle, std::numbers::pi, 1e-12);
    EXPECT_EQ(g_move.feed, 250.0);
    EXPECT_EQ(g_cycle.blockHasAxisWord, 1);  // a motion record carries motion
    // This code selects a tool instead of moving: 1007 gives tool 7.
    r.code = 1007;
    InterpretReaderRecord(r);
    EXPECT_EQ(g_toolWord, 7);
    EXPECT_EQ(g_nextTool, 7);
}

// A reader plug-in's record is outside input: a coordinate or feed that is not a number would
// pass every comparison of the run unseen. The record is refused with the range error and the
// tool stays where it is.
TEST_F(NextMoveTest, ReaderRecordsThatAreNotNumbersAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf, -inf}) {
        // Fields 0 to 2 are the target, 3 to 5 the centre and 6 the feed, the same order as the
        // letters of "XYZIJKF" that name the refused value.
        for (int field = 0; field < 7; ++field) {
            SCOPED_TRACE(std::to_string(bad) + " " + std::to_string(field));
            ResetInterpreter();
            PluginPathRecord r;
            // A valid line to X4 comes first, so a refused record can be told from a reset: the
            // target must stay at 4, and the delta must be 0 and not the 4 of this move.
            r.code = 1;
            r.target[0] = 4;
            InterpretReaderRecord(r);
            ASSERT_EQ(g_ncError, 0);
            r.code = 2;  // an arc, so that the centre counts
            r.centre[0] = 2;
            r.feed = 100;
            if (field < 3) r.target[field] = bad;
            else if (field < 6) r.centre[field - 3] = bad;
            else r.feed = bad;
            InterpretReaderRecord(r);
            EXPECT_EQ(g_ncError, NC_ERR_NUMBER_RANGE);
            EXPECT_EQ(g_ncErrorName, std::string(1, "XYZIJKF"[field]));
            for (int a = 0; a < 3; ++a) {
                EXPECT_EQ(g_move.target[a], a == 0 ? 4.0 : 0.0);
                EXPECT_EQ(g_move.delta[a], 0.0);
            }
        }
    }
}

}  // namespace
}  // namespace kx
