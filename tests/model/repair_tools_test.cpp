/*
 * Repair tool strokes are applied to a flat 31 x 21 grid at height 5, then the changed cells, the
 * steps applied and the recorded edit points are checked. The fixture lends its own buffers to the
 * global edit point list. Consecutive calls form one stroke through global state such as the last
 * picked cell and the grinder level, so the order of calls matters.
 */
#include "model/repair_tools.h"

#include <gtest/gtest.h>

#include <vector>

#include "work_edit_fixture.h"

namespace kx {
namespace {

using test::WorkEditTest;

class RepairToolTest : public WorkEditTest {
  protected:
    void SetUp() override {
        WorkEditTest::SetUp();
        // Each point takes three floats, so points[2] is the z of the first point and points[5]
        // that of the second.
        points.assign(static_cast<std::size_t>(kPathPointCapacity) * 3, 0.0f);
        flags.assign(static_cast<std::size_t>(kPathPointCapacity), 0);
        g_pathPoints = points.data();
        g_pathPenFlags = flags.data();
        g_pathPointCount = 0;
        Block(31, 21, 1.0, 5.0);
    }
    void TearDown() override {
        // The globals point into the fixture's vectors, so they are cleared before those vectors
        // are destroyed.
        g_pathPoints = nullptr;
        g_pathPenFlags = nullptr;
        g_pathPointCount = 0;
        WorkEditTest::TearDown();
    }
    static int CellsAt(float z) {
        int n = 0;
        // Exact comparison works because callers pass values computed in the same float
        // arithmetic, such as 5 + 0.5.
        for (int c = 0; c < g_gridCells; ++c) n += g_workZ[c] == z ? 1 : 0;
        return n;
    }
    std::vector<float> points;
    std::vector<std::uint8_t> flags;
};

TEST_F(RepairToolTest, SpotSizes) {
    struct Case {
        int kind;
        float amount, width;
        int pen;
        int cells;
        CellAttribute attribute;
    };
    const Case cases[] = {
        {REPAIR_WELDING, 0.5f, 5.0f, 2, 21, PenCodeTable[2]},  // within 2.5 of the target
        {REPAIR_PAPER, -0.1f, 1.0f, 8, 1, CELL_MARK},          // R = 0: the target alone
        {REPAIR_PAPER, -0.1f, 3.0f, 12, 9, CELL_MARK},         // a 3 x 3 square; pen 12 taken as 8
        {REPAIR_WELDING, 0.5f, 1.0f, -3, 1, 0},                // pen -3 taken as 0
    };
    for (const Case& c : cases) {
        // All cases use cell (10, 10), and repeating a cell applies no step, so each case starts
        // from a fresh setup.
        SetUp();
        const RepairResult r = ApplyRepairToolAtCell(c.kind, c.amount, c.width, c.pen, 10, 10);
        EXPECT_EQ(r.stepsApplied, 1);
        EXPECT_EQ(CellsAt(5.0f + c.amount), c.cells) << c.kind << " " << c.width;
        EXPECT_EQ(A(10, 10), c.attribute);
        EXPECT_EQ(g_pathPointCount, 1);
        EXPECT_FLOAT_EQ(points[2], 5.0f + c.amount);
        EXPECT_EQ(flags[0], 1);
        EXPECT_EQ(g_modelKind, MODEL_GRID);
        EXPECT_DOUBLE_EQ(g_modelMax[2], c.amount > 0.0f ? 5.5 : 5.0);  // welding raises the top
    }
}

TEST_F(RepairToolTest, GrinderStrokeGrindsDownToTheLevelOfItsFirstCell) {
    Z(15, 10) = 2.0f;  // a hollow the grinder leaves alone
    RepairResult r = ApplyRepairToolAtCell(REPAIR_GRINDER, -1.0f, 3.0f, 0, 10, 10);
    // The first touch sets the level to 5 - 1 = 4 and grinds a 3 x 3 square, columns 9 to 11.
    EXPECT_EQ(r.stepsApplied, 1);
    EXPECT_FLOAT_EQ(g_grinderLevel, 4.0f);
    EXPECT_EQ(CellsAt(4.0f), 9);
    // A fast move to column 20 is filled with 10 steps: targets 11..20, of which 12, 14, ... 20
    // still lie one depth above the level.
    r = ApplyRepairToolAtCell(REPAIR_GRINDER, -1.0f, 3.0f, 0, 20, 10);
    // Column 11 is already at the level, so target 11 does nothing. Target 12 grinds columns 11 to
    // 13, which leaves 13 with nothing to do, and so on in twos.
    EXPECT_EQ(r.stepsApplied, 5);
    for (int i = 9; i <= 21; ++i)
        for (int j = 9; j <= 11; ++j)
            EXPECT_FLOAT_EQ(Z(i, j), i == 15 && j == 10 ? 2.0f : 4.0f) << i << "," << j;
    EXPECT_FLOAT_EQ(Z(22, 10), 5.0f);
    // The list grows by one point per call, not per filled step.
    EXPECT_EQ(g_pathPointCount, 2);
    EXPECT_FLOAT_EQ(points[5], 4.0f);  // the edit point lies on the level
}

TEST_F(RepairToolTest, SameCellOffTheWorkAndAFullList) {
    ApplyRepairToolAtCell(REPAIR_WELDING, 0.5f, 1.0f, 0, 3, 3);
    EXPECT_EQ(ApplyRepairToolAtCell(REPAIR_WELDING, 0.5f, 1.0f, 0, 3, 3).stepsApplied, 0);
    EXPECT_FLOAT_EQ(Z(3, 3), 5.5f);
    // A position off the grid changes no cell but clears the pen flag of the last point.
    EXPECT_EQ(ApplyRepairToolAtCell(REPAIR_WELDING, 0.5f, 1.0f, 0, -1, -1).stepsApplied, 0);
    EXPECT_EQ(flags[0], 0);  // the stroke ended

    g_pathPointCount = kPathPointCapacity;
    // Values other than -1 are put in so that the check below shows the call itself reset them.
    g_lastPickedCell[0] = g_lastPickedCell[1] = 0;
    const RepairResult r = ApplyRepairToolAtCell(REPAIR_WELDING, 0.5f, 1.0f, 0, 4, 4);
    EXPECT_EQ(r.stepsApplied, 1);
    // A full list is emptied rather than blocking the tool: the cell is still raised to 5.5.
    EXPECT_EQ(g_pathPointCount, 0);
    EXPECT_EQ(g_lastPickedCell[0], -1);
    EXPECT_FLOAT_EQ(Z(4, 4), 5.5f);
}

}  // namespace
}  // namespace kx
