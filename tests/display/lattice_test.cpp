#include "display/lattice.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "display_fixture.h"

namespace kx::display {
namespace {

std::vector<int> NodeColumns() {
    std::vector<int> cols;
    for (int a = 0; a < g_latticeCounts.nodesX; ++a) cols.push_back(NodeColumn(a));
    return cols;
}

TEST_F(DisplayTest, LatticeStepExamples) {
    // pitch * scale = 0.9 with 3 dots: k = T(3 / (0.9 / 0.9) + 0.5) = 3.
    MakeBlock(0, 0, 0, 10, 12, 5, 1.0);  // last column 10
    g_viewScale = 0.9;
    SetLatticeStep(1);
    EXPECT_EQ(g_latticeStep, 3);
    EXPECT_EQ(NodeColumns(), (std::vector<int>{0, 3, 6, 9, 10}));
    EXPECT_EQ(g_latticeCounts.nodesX, 5);
    EXPECT_EQ(g_latticeCounts.remX, 1);
    EXPECT_EQ(g_latticeCounts.lastQuadX, 3);
    EXPECT_EQ(g_latticeCounts.wallCountX, 7);
    EXPECT_EQ(g_latticeCounts.nodesY, 5);  // last row 12: 0, 3, 6, 9, 12
    EXPECT_EQ(g_latticeCounts.remY, 3);
    ResetWorkGrid();
    MakeBlock(0, 0, 0, 9, 9, 5, 1.0);  // last column 9
    g_viewScale = 0.9;
    SetLatticeStep(1);
    EXPECT_EQ(NodeColumns(), (std::vector<int>{0, 3, 6, 9}));
    EXPECT_EQ(g_latticeCounts.remX, 3);
    // A cell of many pixels: k = 1. Optimisation off: d = 1.
    g_viewScale = 100.0;
    SetLatticeStep(1);
    EXPECT_EQ(g_latticeStep, 1);
    g_viewScale = 0.3;
    g_optimizeDrawing = 0;
    SetLatticeStep(1);
    EXPECT_EQ(g_latticeStep, 3);  // T(1 / 0.3333 + 0.5) = 3
    // More cells than pixels: k no larger than the last column and row.
    g_viewScale = 0.0001;
    SetLatticeStep(1);
    EXPECT_EQ(g_latticeStep, 9);
    EXPECT_EQ(NodeColumns(), (std::vector<int>{0, 9}));
    // Full resolution.
    SetLatticeStep(0);
    EXPECT_EQ(g_latticeStep, 1);
    EXPECT_EQ(g_latticeCounts.nodesX, 10);
    EXPECT_EQ(g_latticeCounts.remX, 1);
}

// The painter's order for the four quadrants: far end first, rows outside in the sectors that
// look mostly along Y.
TEST_F(DisplayTest, DrawOrderForTheFourQuadrants) {
    MakeBlock(0, 0, 0, 3, 2, 5, 1.0);  // 4 x 3 cells: 3 x 2 quads
    MakeView(300, 300);
    struct Case {
        float az;
        int colStart, colDir, rowStart, rowDir;
        std::pair<int, int> first, second, last;
    };
    const Case cases[] = {
        // 0 < a < 45 (sector 1): columns and rows downwards, rows outside.
        {30, 3, -1, 2, -1, {2, 1}, {1, 1}, {0, 0}},
        // 90 < a < 135 (sector 4): columns down, rows up, columns outside.
        {120, 3, -1, 0, 1, {2, 0}, {2, 1}, {0, 1}},
        // 180 < a < 225 (sector 7): both upwards, rows outside.
        {200, 0, 1, 0, 1, {0, 0}, {1, 0}, {2, 1}},
        // 270 < a < 315 (sector 10): columns up, rows down, columns outside.
        {300, 0, 1, 2, -1, {0, 1}, {0, 0}, {2, 0}},
    };
    for (const Case& c : cases) {
        SetAngles(c.az, 45.0f);
        CentreViewOnModel();
        FitViewToModel();
        ProjectLattice();
        EXPECT_EQ(g_drawOrder.colStart, c.colStart) << c.az;
        EXPECT_EQ(g_drawOrder.colDir, c.colDir) << c.az;
        EXPECT_EQ(g_drawOrder.rowStart, c.rowStart) << c.az;
        EXPECT_EQ(g_drawOrder.rowDir, c.rowDir) << c.az;
        std::vector<std::pair<int, int>> walk;
        ForEachQuadFarToNear(g_viewSector, [&](int a, int b) { walk.emplace_back(a, b); });
        ASSERT_EQ(walk.size(), 6u) << c.az;
        EXPECT_EQ(walk[0], c.first) << c.az;
        EXPECT_EQ(walk[1], c.second) << c.az;
        EXPECT_EQ(walk[5], c.last) << c.az;
    }
}

TEST_F(DisplayTest, VisibleRangeAndNoVisibleNode) {
    MakeBlock(0, 0, 0, 30, 30, 5, 1.0);
    MakeView(200, 200);
    SetAngles(0.0f, 0.0f);  // plan view
    CentreViewOnModel();
    g_viewScale = 20.0;  // 20 pixels per cell: about 10 cells on each side of the centre
    SetLatticeStep(1);
    ProjectLattice();
    // Nodes strictly inside: 15.5 +- 100 / 20 -> columns 11..20.
    EXPECT_EQ(g_visibleCells[VIS_MIN_COL], 11);
    EXPECT_EQ(g_visibleCells[VIS_MAX_COL], 20);
    // Move the view far away: nothing visible, range 0..0 and the window at the first quad.
    g_viewCentre[0] = 5000.0;
    ProjectLattice();
    EXPECT_EQ(g_visibleCells[VIS_MIN_COL], 0);
    EXPECT_EQ(g_visibleCells[VIS_MAX_COL], 0);
    EXPECT_EQ(g_visibleCells[VIS_MIN_ROW], 0);
    EXPECT_EQ(g_visibleCells[VIS_MAX_ROW], 0);
    EXPECT_EQ(g_drawOrder.winColStart, 0);
    EXPECT_EQ(g_drawOrder.winColEnd, 0);
}

TEST_F(DisplayTest, ScreenToCellTies) {
    MakeBlock(0, 0, 0, 1, 1, 5, 1.0);  // one quad
    MakeView(100, 100);
    SetAngles(0.0f, 0.0f);
    SetLatticeStep(0);
    // Hand-placed node points: a square of 10 pixels.
    auto put = [](int col, int row, int x, int y) {
        g_latticePoints[col + row * g_gridNx] = static_cast<std::int16_t>(x);
        g_latticePoints[col + row * g_gridNx + g_gridCells] = static_cast<std::int16_t>(y);
    };
    put(0, 0, 10, 10);
    put(1, 0, 20, 10);
    put(0, 1, 10, 20);
    put(1, 1, 20, 20);
    g_drawOrder.winColStart = g_drawOrder.winColEnd = 0;
    g_drawOrder.winRowStart = g_drawOrder.winRowEnd = 0;
    int c, r;
    ScreenToCell(15, 15, c, r);  // all four at distance 10: N00
    EXPECT_EQ(c, 0);
    EXPECT_EQ(r, 0);
    ScreenToCell(16, 15, c, r);  // N10 and N11 at 9: N10
    EXPECT_EQ(c, 1);
    EXPECT_EQ(r, 0);
    ScreenToCell(15, 16, c, r);  // N01 and N11 at 9: N01
    EXPECT_EQ(c, 0);
    EXPECT_EQ(r, 1);
    ScreenToCell(20, 20, c, r);  // on the box edge (bounds included): N11
    EXPECT_EQ(c, 1);
    EXPECT_EQ(r, 1);
    ScreenToCell(21, 15, c, r);
    EXPECT_EQ(c, -1);
}

}  // namespace
}  // namespace kx::display
