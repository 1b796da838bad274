/*
 * Sets the interpreter's global state by hand, calls one function at a time and checks what it
 * derives: the working plane with its axis order, the mirror parity, scaled points and the saved
 * moves of the tool compensation. Results go back into the same globals, so each test depends on
 * the order of its steps.
 */
#include "nc/modal_state.h"

#include <cmath>

#include "definitions/controller_file.h"
#include "nc/line_source.h"
#include "nc_fixture.h"

namespace kx {
namespace {

using ModalState = test::NcTest;

TEST_F(ModalState, PlaneMaps) {
    struct Case {
        int map[3];
        int programmed;
        int plane;
        int axes[3];
    };
    const Case cases[] = {
        {{17, 18, 19}, 17, 17, {0, 1, 2}},
        {{17, 18, 19}, 18, 18, {2, 0, 1}},
        {{17, 18, 19}, 19, 19, {1, 2, 0}},
        {{17, 18, 19}, 5, 19, {1, 2, 0}},       // any other code counts as 19
        {{-17, 18, 19}, 17, -17, {0, 1, 2}},    // reversed XY: G02 runs as G03
        {{-17, -19, -18}, 17, -17, {0, 1, 2}},  // X and Y letters exchanged
        {{-17, -19, -18}, 18, -19, {1, 2, 0}},
        {{-17, -19, -18}, 19, -18, {2, 0, 1}},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 3; ++i) g_axisOrientation.planeTable[i] = c.map[i];
        // The code is both input and result: SelectPlaneAxes overwrites it with the table entry
        // (17 takes entry 0, 18 entry 1, all others entry 2), so it must be set again for each
        // row. The axes follow the entry without its sign: 18 mapped to -19 gives Y, Z, X.
        g_planeCode = c.programmed;
        SelectPlaneAxes();
        EXPECT_EQ(g_planeCode, c.plane) << c.programmed;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(g_planeAxes[i], c.axes[i]) << c.programmed;
    }
}

TEST_F(ModalState, MirrorParityInPlane) {
    g_planeCode = 17;
    // Two mirrored axes cancel each other, so the parity is even; only the two axes of the plane
    // count.
    g_scaleMirror.mirrorAxes[0] = g_scaleMirror.mirrorAxes[1] = 1;
    EXPECT_EQ(IsMirrorOddInPlane(), 0);
    g_scaleMirror.mirrorAxes[1] = 0;
    EXPECT_EQ(IsMirrorOddInPlane(), 1);
    g_planeCode = -19;  // YZ, sign ignored: neither Y nor Z mirrored
    EXPECT_EQ(IsMirrorOddInPlane(), 0);
    g_planeCode = 18;  // ZX: X mirrored only
    EXPECT_EQ(IsMirrorOddInPlane(), 1);
}

TEST_F(ModalState, PointToPlaneOrderScalesThePlaneAxesOnly) {
    // Axis order of plane 18: Z, X, then Y as the normal.
    const int axes[3] = {2, 0, 1};
    const double p[3] = {10, 20, 30};
    double out[3];
    PointToPlaneOrder(axes, p, out);
    EXPECT_EQ(out[0], 30);
    EXPECT_EQ(out[1], 10);
    EXPECT_EQ(out[2], 20);
    g_scaleMirror.scaleOn = 1;
    g_scaleMirror.scaleCommon = 1;
    g_scaleMirror.scaleFactor = 2.0;
    g_scaleCentre[0] = 5.0;
    g_scaleCentre[2] = 0.0;
    // Each plane axis is scaled about its centre: Z gives 0 + (30 - 0) * 2 = 60 and X gives 5 +
    // (10 - 5) * 2 = 15.
    PointToPlaneOrder(axes, p, out);
    EXPECT_EQ(out[0], 60);  // Z about 0
    EXPECT_EQ(out[1], 15);  // X about 5
    EXPECT_EQ(out[2], 20);  // the normal axis is never scaled
    g_scaleAxisOn[2] = 0;
    PointToPlaneOrder(axes, p, out);
    EXPECT_EQ(out[0], 30);
    g_blockG = 92;  // a G92 block is not scaled
    PointToPlaneOrder(axes, p, out);
    EXPECT_EQ(out[1], 10);
}

TEST_F(ModalState, EmitCurrentOffsetMoveKeepsTheProgrammedArc) {
    g_move.motion = MOVE_ARC_CCW;
    g_move.prev[0] = 10, g_move.target[1] = 10;
    g_move.centre[0] = 0, g_move.centre[1] = 0;
    g_move.u0[0] = 1, g_move.u1[1] = 1;
    g_move.r0 = g_move.r1 = 10;
    // A quarter circle: radius 10 gives a length of 10 * pi / 2 = 5 pi, the compensated radius 12
    // gives 6 pi.
    g_move.arcAngle = M_PI / 2;
    g_move.arcLength = 5 * M_PI;
    g_lineNo = 12;
    // The compensated element: radius 12 with the same centre.
    g_offsetNew.prev[0] = 12, g_offsetNew.target[1] = 12;
    g_offsetNew.r0 = g_offsetNew.r1 = 12;
    g_offsetNew.arcLength = 6 * M_PI;
    g_offsetNew.feed = 300;
    SaveMoveState();
    EXPECT_EQ(g_curSnapshot.lineNo, 12);
    // The feed comes from the compensated element, as none was set in g_move.
    EXPECT_EQ(g_curSnapshot.feed, 300);

    // Emptied so that everything checked below must come from the saved copies: motion, centre and
    // angle from the programmed move, end points, radii, length and feed from the compensated one.
    g_move = NcMove{};
    EmitCurrentOffsetMove();
    EXPECT_EQ(g_move.lineNo, 12);
    EXPECT_EQ(g_move.motion, MOVE_ARC_CCW);
    EXPECT_EQ(g_move.centre[0], 0);
    EXPECT_DOUBLE_EQ(g_move.arcAngle, M_PI / 2);
    EXPECT_EQ(g_move.prev[0], 12);
    EXPECT_EQ(g_move.target[1], 12);
    EXPECT_EQ(g_move.r0, 12);
    EXPECT_DOUBLE_EQ(g_move.arcLength, 6 * M_PI);
    EXPECT_EQ(g_move.feed, 300);

    RestoreCurrentMove();
    EXPECT_EQ(g_move.prev[0], 10);
    EXPECT_EQ(g_move.r0, 10);

    // A second save moves the first into the previous slots.
    g_offsetNew.r0 = 20;
    // g_move holds the programmed move again, so this save pairs radius 10 with the new 20 and
    // pushes the pair 10 and 12 back one slot.
    SaveMoveState();
    EXPECT_EQ(g_offsetPrev.r0, 12);
    EXPECT_EQ(g_prevSnapshot.r0, 10);
    EmitPreviousOffsetMove();
    EXPECT_EQ(g_move.r0, 12);
}

TEST_F(ModalState, SavedLineIsTheSubprogramLevelsCounter) {
    g_lineNo = 3;
    g_subStack.level = 1;
    // With a subprogram level open, its own counter 41 is saved and not the main program's 3.
    g_subStack.levels[1].lineCounter = 41;
    SaveMoveState();
    EXPECT_EQ(g_curSnapshot.lineNo, 41);
    g_subStack.level = 0;
}

}  // namespace
}  // namespace kx
