// Which moves a simulator plug-in gets whole and into how many pieces the others are split.
#include <gtest/gtest.h>

#include "run/sim_plugin_run.h"
#include "nc/nc_move.h"

namespace kx {
namespace {

// Two tables pin how a move reaches a simulator plug-in: whether it goes whole, and into how many
// pieces it is otherwise cut. Straight moves here depend on their XY change, whatever the type
// flags. Arcs depend on the flags instead, so a full circle with zero change can still go whole;
// the first flag covers a flat G17 arc but not a helix or a G18 arc.
TEST(SimPluginRun, MovesGoWholeByTheirXYChangeAndTheLibrarysPathTypes) {
    const int all[3] = {1, 1, 1};
    const int flatArcsOnly[3] = {1, 0, 0};
    const int none[3] = {0, 0, 0};
    const struct {
        const char* what;
        int motion;
        double delta[3];
        int normal;
        bool offPlane;
        const int* types;
        bool whole;
    } cases[] = {
        {"plunge", MOVE_LINE, {0, 0, -5}, 2, false, all, false},
        {"G01 to (0.05, 0.1)", MOVE_LINE, {0.05, 0.1, 0}, 2, false, all, false},
        {"G01 to (0.05, 0.11)", MOVE_LINE, {0.05, 0.11, 0}, 2, false, all, true},
        {"rapid along -X", MOVE_RAPID, {-0.2, 0, 0}, 2, false, none, true},
        {"G17 circle", MOVE_ARC_CW, {0, 0, 0}, 2, false, flatArcsOnly, true},
        {"G17 helix", MOVE_ARC_CCW, {0, 0, 1}, 2, false, flatArcsOnly, false},
        {"G18 arc", MOVE_ARC_CW, {1, 0, 0}, 1, true, flatArcsOnly, false},
        {"G18 arc, all types", MOVE_ARC_CW, {1, 0, 0}, 1, true, all, true},
        {"G17 helix, all types", MOVE_ARC_CCW, {0, 0, 1}, 2, false, all, true},
        {"arcs not taken", MOVE_ARC_CW, {0, 0, 0}, 2, false, none, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SimMoveGoesWhole(c.motion, c.delta, c.normal, c.offPlane, c.types), c.whole) << c.what;
}

// Length over pitch plus 0.99 is cut to an integer, so an exact multiple gains no extra piece.
// Zero length gives 0.99, which would cut to 0; the last row demands at least one.
TEST(SimPluginRun, PiecesFollowTheMovePitch) {
    const struct {
        double length, pitch;
        bool axial;
        int pieces;
    } cases[] = {
        {0.1118, 0.5, false, 1},  // 0.224 + 0.99
        {1.0, 0.5, false, 2},     // 2.99
        {1.01, 0.5, false, 3},    // 3.01
        {10.0, 0.5, true, 1},     // a plunge is one piece
        {0.0, 0.5, false, 1},
    };
    // Each row has a different length, so the printed length identifies a failing row.
    for (const auto& c : cases) EXPECT_EQ(SimPieceCount(c.length, c.pitch, c.axial), c.pieces) << c.length;
}

}  // namespace
}  // namespace kx
