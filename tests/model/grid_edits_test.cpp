/*
 * Runs the edits that change the whole work grid: Z cuts, crop, turns and mirrors, thinning, moves
 * and offset. The grid, its extents and the edit settings are globals, so a test builds a block,
 * sets the options, calls the edit and reads the globals back. Where undo matters, SaveWorkUndo
 * comes before the edit and SwapWorkUndo after it, and captured states are compared byte for byte.
 */
#include "model/grid_edits.h"

#include <gtest/gtest.h>

#include <vector>

#include "work_edit_fixture.h"

namespace kx {
namespace {

using test::WorkEditTest;

class GridEditTest : public WorkEditTest {};

TEST_F(GridEditTest, ZLevelsByTheTwoOptions) {
    // Cells 0..4 hold 2, 4, 6, 8 and the floor 0; cut level 6, Z minimum 3.
    struct Case {
        // toBottom sends cells at or above the level to the floor instead of the level. A cell
        // sent down this way is not lifted again: 8 ends at 0, while the cell that started at 0
        // rises to 3.
        int toBottom, bottomToMin;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {0, 0, {3, 4, 6, 6, 3}},  // above the level to the level, below the minimum up to it
        {1, 0, {3, 4, 0, 0, 3}},  // at or above the level down to the floor
        {0, 1, {3, 4, 6, 6, 3}},  // the floor cell rises to the minimum (here as below it)
    };
    for (const Case& c : cases) {
        Block(5, 2, 1.0, 8.0);
        const float start[5] = {2, 4, 6, 8, 0};
        for (int i = 0; i < 5; ++i) Z(i, 0) = Z(i, 1) = start[i];
        // Every cell starts marked, so a cleared attribute shows which cells the cut changed: 2
        // rises to 3 and loses its mark, 4 stays and keeps it.
        for (int c2 = 0; c2 < g_gridCells; ++c2) g_cellAttr[c2] = CELL_MARK;
        g_paintState = PAINT_ALL;
        g_cutLevels[0] = 6.0f;
        g_cutLevels[1] = 3.0f;
        g_xyzCutToBottom = c.toBottom;
        g_xyzCutBottomToMin = c.bottomToMin;
        CutZLevels();
        for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(Z(i, 0), c.expected[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(A(1, 0), CELL_MARK);  // unchanged cells keep their marks
        EXPECT_EQ(A(0, 0), 0);
        EXPECT_EQ(g_paintState, PAINT_SOME);
        // The top is the cut level, not the highest cell left: in the second case no cell is above
        // 4.
        EXPECT_DOUBLE_EQ(g_modelMax[2], 6.0);
        EXPECT_DOUBLE_EQ(g_floorZ, 3.0);
        EXPECT_DOUBLE_EQ(g_bottomZ, 3.0);
    }
}

TEST_F(GridEditTest, ZLevelsThatChangeNoCellKeepThePaintState) {
    Block(4, 3, 1.0, 5.0);
    g_paintState = PAINT_ALL;
    g_cutLevels[0] = 9.0f;
    g_cutLevels[1] = 0.0f;
    CutZLevels();
    EXPECT_EQ(g_paintState, PAINT_ALL);
    EXPECT_FLOAT_EQ(Z(2, 2), 5.0f);
    // The top follows the level even upwards: the cells stay at 5, yet the maximum becomes 9.
    EXPECT_DOUBLE_EQ(g_modelMax[2], 9.0);
}

TEST_F(GridEditTest, CropOfA100By80Grid) {
    Block(100, 80, 1.0, 10.0);
    // The height encodes column and row, so a cell copied from the wrong place is noticed. The
    // expectations repeat the same float expression to get the same rounding.
    for (int j = 0; j < 80; ++j)
        for (int i = 0; i < 100; ++i) Z(i, j) = static_cast<float>(i + 1000 * j) * 0.001f;
    g_viewCentre[0] = 50.0;
    g_viewCentre[1] = 40.0;
    g_cutLevels[0] = 1000.0f;
    g_cutLevels[1] = 0.0f;
    SaveWorkUndo();
    const State before = Capture();
    ASSERT_EQ(CropWorkToBox(10, 20, 59, 49), 1);
    // Both box edges are kept: columns 10 to 59 are 50, rows 20 to 49 are 30.
    EXPECT_EQ(g_gridNx, 50);
    EXPECT_EQ(g_gridNy, 30);
    EXPECT_EQ(g_gridCells, 1500);
    EXPECT_DOUBLE_EQ(g_gridOrigin[0], 10.0);
    EXPECT_DOUBLE_EQ(g_gridOrigin[1], 20.0);
    EXPECT_DOUBLE_EQ(g_modelMax[0], 59.0);
    EXPECT_DOUBLE_EQ(g_modelMax[1], 49.0);
    // The view centre is lowered by the columns and rows cut off at the low side: 50 - 10 and 40 -
    // 20.
    EXPECT_DOUBLE_EQ(g_viewCentre[0], 40.0);
    EXPECT_DOUBLE_EQ(g_viewCentre[1], 20.0);
    EXPECT_FLOAT_EQ(Z(0, 0), static_cast<float>(10 + 1000 * 20) * 0.001f);
    EXPECT_FLOAT_EQ(Z(49, 29), static_cast<float>(59 + 1000 * 49) * 0.001f);
    EXPECT_FLOAT_EQ(static_cast<float>(g_modelMax[2]), static_cast<float>(59 + 1000 * 49) * 0.001f);
    SwapWorkUndo();
    EXPECT_TRUE(SameBytes(before, Capture()));
}

TEST_F(GridEditTest, CropBoxesOutsideTheWorkAreRefused) {
    Block(20, 10, 1.0, 3.0);
    SaveWorkUndo();
    const State before = Capture();
    // Nodes span X 0 to 19 and Y 0 to 9. The boxes in turn start below 0, pass the right edge,
    // pass the top edge, have their X corners reversed, and miss the work entirely.
    const double boxes[][4] = {{-1, 0, 5, 5}, {0, 0, 25, 5}, {0, 2, 5, 11}, {6, 0, 5, 5}, {30, 30, 40, 40}};
    for (const auto& b : boxes) {
        EXPECT_EQ(CropBoxInsideWork(b[0], b[1], b[2], b[3]), 0);
        EXPECT_EQ(CropWorkToBox(b[0], b[1], b[2], b[3]), 0);
        EXPECT_TRUE(SameBytes(before, Capture()));
    }
    // Corners between grid positions: the origin is that of the first kept column and row.
    ASSERT_EQ(CropWorkToBox(2.5, 1.95, 7.3, 6.0), 1);
    // 2.5 goes down to column 2, but 1.95 goes up to row 2, so plain truncation would fail here.
    // Columns 2 to 7 and rows 2 to 6 leave 6 x 5.
    EXPECT_DOUBLE_EQ(g_gridOrigin[0], 2.0);
    EXPECT_DOUBLE_EQ(g_gridOrigin[1], 2.0);
    EXPECT_EQ(g_gridNx, 6);
    EXPECT_EQ(g_gridNy, 5);
}

TEST_F(GridEditTest, QuarterTurnExtentsAndRoundTrips) {
    // X 0..99 and Y 0..49: a quarter turn spans X -49..0 and Y 0..99.
    Block(100, 50, 1.0, 10.0);
    // Heights are unique per cell. 251 shares no factor with the row lengths 100 and 50, so
    // attributes that slip by a row show up too.
    for (int c = 0; c < g_gridCells; ++c) {
        g_workZ[c] = static_cast<float>(c);
        g_cellAttr[c] = static_cast<CellAttribute>(c % 251);
    }
    const State start = Capture();
    g_rotateMirrorMode = ROTATE_90;
    SaveWorkUndo();
    ASSERT_EQ(RotateMirrorWork(), 1);
    // A quarter turn takes two calls in this order; the half turn and the mirrors below need just
    // the first.
    ASSERT_EQ(FinishQuarterTurn(), 1);
    EXPECT_EQ(g_gridNx, 50);
    EXPECT_EQ(g_gridNy, 100);
    EXPECT_DOUBLE_EQ(g_gridOrigin[0], -49.0);
    EXPECT_DOUBLE_EQ(g_gridOrigin[1], 0.0);
    EXPECT_DOUBLE_EQ(g_modelMax[0], 0.0);
    EXPECT_DOUBLE_EQ(g_modelMax[1], 99.0);
    // The point (x, y) = (3, 7) goes to (-7, 3): column 42, row 3.
    EXPECT_FLOAT_EQ(Z(42, 3), static_cast<float>(3 + 7 * 100));

    g_rotateMirrorMode = ROTATE_MINUS_90;
    SaveWorkUndo();
    ASSERT_EQ(RotateMirrorWork(), 1);
    ASSERT_EQ(FinishQuarterTurn(), 1);
    EXPECT_TRUE(SameBytes(start, Capture()));

    // Each of these modes undoes itself, so applying it twice must give back the starting state,
    // origin included: a half turn takes X 0..99 to -99..0 and back.
    for (int mode : {ROTATE_180, MIRROR_X, MIRROR_Y}) {
        g_rotateMirrorMode = mode;
        for (int twice = 0; twice < 2; ++twice) {
            SaveWorkUndo();
            ASSERT_EQ(RotateMirrorWork(), 1);
        }
        EXPECT_TRUE(SameBytes(start, Capture())) << mode;
    }
    // Without an undo copy the turn works through a copy of its own.
    g_keepUndo = 0;
    g_rotateMirrorMode = ROTATE_180;
    ASSERT_EQ(RotateMirrorWork(), 1);
    EXPECT_FLOAT_EQ(Z(0, 0), static_cast<float>(g_gridCells - 1));
    EXPECT_DOUBLE_EQ(g_gridOrigin[0], -99.0);
    EXPECT_DOUBLE_EQ(g_gridOrigin[1], -49.0);
}

TEST_F(GridEditTest, ThinningCounts) {
    // With edge set, the last column is kept even when the step misses it: 11 columns by 3 give 0,
    // 3, 6, 9 and also 10. With 10 columns the step already lands on 9, which is not added twice.
    struct Case {
        int nx, edge, newNx;
        std::vector<float> columns;  // the old column each new one holds
    };
    const Case cases[] = {
        {11, 0, 4, {0, 3, 6, 9}},
        {11, 1, 5, {0, 3, 6, 9, 10}},
        {10, 0, 4, {0, 3, 6, 9}},
        {10, 1, 4, {0, 3, 6, 9}},
    };
    for (const Case& c : cases) {
        Block(c.nx, 3, 1.0, 1.0);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < c.nx; ++i) Z(i, j) = static_cast<float>(i + 100 * j);
        g_thinCount = 3;
        g_thinXEdge = c.edge;
        g_thinYEdge = 0;
        ASSERT_EQ(ThinWorkGrid(), 1);
        ASSERT_EQ(g_gridNx, c.newNx);
        EXPECT_EQ(g_gridNy, 1);
        EXPECT_DOUBLE_EQ(g_pitch, 3.0);
        // The extent follows the new regular pitch, so an added edge column moves: old column 10
        // becomes the fifth and lies at 4 * 3 = 12.
        EXPECT_DOUBLE_EQ(g_modelMax[0], (c.newNx - 1) * 3.0);
        for (int q = 0; q < c.newNx; ++q) EXPECT_FLOAT_EQ(g_workZ[q], c.columns[static_cast<std::size_t>(q)]);
    }
    g_thinCount = 1;
    EXPECT_EQ(ThinWorkGrid(), 0);
}

TEST_F(GridEditTest, MoveByShiftAndToPosition) {
    Block(4, 3, 1.0, 0.0, 5.0, 6.0);
    // Floor and bottom are set equal and well below the cells, so the Z shift can be told apart
    // from one measured at the top.
    g_floorZ = g_bottomZ = -20.0;
    for (int c = 0; c < g_gridCells; ++c) g_workZ[c] = -5.0f;
    g_modelMax[2] = -5.0;
    SaveWorkUndo();
    // Mode 2 places the low corner at the given position: the shift is 1 - 5, 2 - 6 and 0 - (-20),
    // so cells at -5 end at 15.
    g_moveMode = 2;
    g_movePosition[0] = 1.0;
    g_movePosition[1] = 2.0;
    g_movePosition[2] = 0.0;
    MoveWork();
    EXPECT_FLOAT_EQ(Z(3, 2), 15.0f);
    EXPECT_DOUBLE_EQ(g_modelMax[2], 15.0);
    EXPECT_DOUBLE_EQ(g_floorZ, 0.0);
    EXPECT_DOUBLE_EQ(g_bottomZ, 0.0);
    EXPECT_DOUBLE_EQ(g_gridOrigin[0], 1.0);
    EXPECT_DOUBLE_EQ(g_modelMax[0], 4.0);
    EXPECT_DOUBLE_EQ(g_modelMax[1], 4.0);

    SaveWorkUndo();
    // Mode 1 adds the shift to where the first move left the work: 15 + 0.5 and 1 + 10.
    g_moveMode = 1;
    g_moveShift[0] = 10.0;
    g_moveShift[1] = -2.0;
    g_moveShift[2] = 0.5;
    MoveWork();
    EXPECT_FLOAT_EQ(Z(0, 0), 15.5f);
    EXPECT_DOUBLE_EQ(g_gridOrigin[0], 11.0);
    EXPECT_DOUBLE_EQ(g_gridOrigin[1], 0.0);
    EXPECT_DOUBLE_EQ(g_floorZ, 0.5);
    EXPECT_DOUBLE_EQ(g_modelMax[2], 15.5);
}

TEST_F(GridEditTest, UndoRestoresEveryEditByteForByte) {
    using Edit = void (*)();
    // The lambdas capture nothing, which lets them convert to plain function pointers; their
    // settings reach them through the globals.
    const Edit edits[] = {
        [] { CutZLevels(); },
        [] { CropWorkToBox(2.0, 3.0, 5.0, 4.5); },
        [] {
            g_rotateMirrorMode = ROTATE_90;
            RotateMirrorWork();
            FinishQuarterTurn();
        },
        [] {
            g_rotateMirrorMode = MIRROR_Y;
            RotateMirrorWork();
        },
        [] { MoveWork(); },
        [] { ThinWorkGrid(); },
        [] { OffsetWholeModel(1.5f); },
    };
    int index = 0;
    for (const Edit& edit : edits) {
        ++index;
        Block(12, 8, 0.5, 4.0, 1.0, 2.0);
        for (int c = 0; c < g_gridCells; ++c) {
            // Heights run through 0 to 4, so the levels 3 and 1 set below cut at both ends.
            g_workZ[c] = static_cast<float>((c * 7) % 5);
            g_cellAttr[c] = static_cast<CellAttribute>(c % 3);
        }
        g_paintState = PAINT_SOME;
        g_cutLevels[0] = 3.0f;
        g_cutLevels[1] = 1.0f;
        g_moveShift[0] = 1.0;
        g_moveShift[2] = 2.0;
        g_thinCount = 2;
        SaveWorkUndo();
        const State before = Capture();
        edit();
        // An edit that did nothing would pass the undo check, so it must first be seen to change
        // the state. The 1-based index names the failing entry.
        EXPECT_FALSE(SameBytes(before, Capture())) << index;
        SwapWorkUndo();
        EXPECT_TRUE(SameBytes(before, Capture())) << index;
        // The edits can change the grid's size and pitch, so each round starts again from an empty
        // grid.
        ResetWorkGrid();
    }
}

}  // namespace
}  // namespace kx
