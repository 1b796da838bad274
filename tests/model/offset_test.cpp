/*
 * Each test builds a global work grid with Block, adjusts heights through Z and paint marks
 * through A, then runs an offset or shift and checks the result. Expected heights come from hand
 * calculation, a brute-force envelope or a captured state. Except where a separate buffer is
 * offset, SaveWorkUndo comes after the grid is prepared and before the operation, and the Escape
 * test relies on that copy to restore the workpiece.
 */
#include "model/offset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/host.h"
#include "platform/messages.h"
#include "work_edit_fixture.h"

namespace kx {
namespace {

using test::WorkEditTest;

class OffsetTest : public WorkEditTest {};

// The envelope of balls of radius r on the cell centres, by brute force over every cell.
std::vector<float> BallEnvelope(const std::vector<float>& z, int nx, int ny, double pitch, double r) {
    // Results go to a separate array so that each cell is computed from the original heights only.
    // Every cell is compared with every other, 147 * 147 pairs for the 21 x 7 grid, so this suits
    // small grids only.
    std::vector<float> out(z.size());
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            double best = -1e30;
            for (int l = 0; l < ny; ++l) {
                for (int k = 0; k < nx; ++k) {
                    const double d2 = ((k - i) * (k - i) + (l - j) * (l - j)) * pitch * pitch;
                    // A cell exactly at distance r still counts and adds 0 to its height. The cell
                    // itself has distance 0, so for r >= 0 the starting value of best is always
                    // replaced.
                    if (d2 > r * r) continue;
                    best = std::max(best, z[k + l * nx] + std::sqrt(r * r - d2));
                }
            }
            out[i + j * nx] = static_cast<float>(best);
        }
    }
    return out;
}

TEST_F(OffsetTest, StepOffsetAlongTheNormalIsTheBallEnvelope) {
    Block(21, 7, 1.0, 10.0);
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 10; ++i) Z(i, j) = 5.0f;  // low part left of x = 10
    // The offset overwrites g_workZ, so the reference envelope needs its own copy of the starting
    // heights.
    std::vector<float> before(g_workZ, g_workZ + g_gridCells);
    // A painted cell is set so that the checks at the end can show that a whole-model offset
    // clears the paint.
    A(3, 3) = CELL_MARK;
    SaveWorkUndo();
    ASSERT_EQ(OffsetWholeModel(3.0f), OFFSET_OK);

    // By hand in the middle row: the step's edge at x = 10 is 10 high.
    EXPECT_NEAR(Z(15, 3), 13.0, 1e-6);                  // on the top: 10 + 3
    EXPECT_NEAR(Z(9, 3), 10.0 + std::sqrt(8.0), 1e-5);  // one cell from the edge
    EXPECT_NEAR(Z(8, 3), 10.0 + std::sqrt(5.0), 1e-5);  // two cells
    EXPECT_NEAR(Z(7, 3), 10.0, 1e-6);                   // three: the rim of the ball (10 + 0 > 5 + 3)
    EXPECT_NEAR(Z(6, 3), 8.0, 1e-6);                    // beyond: 5 + 3
    const std::vector<float> exact = BallEnvelope(before, 21, 7, 1.0, 3.0);
    for (int c = 0; c < g_gridCells; ++c) EXPECT_NEAR(g_workZ[c], exact[c], 1e-5) << c;
    EXPECT_DOUBLE_EQ(g_modelMax[2], 13.0);
    EXPECT_EQ(g_paintState, PAINT_NONE);
    EXPECT_EQ(A(3, 3), 0);
}

TEST_F(OffsetTest, SphereOffsetAlongTheNormalIsTheLargerSphere) {
    // A ball of radius 10 about (12, 12, 0) at pitch 0.25, offset by 2: radius 12 over the middle.
    const double p = 0.25;
    // 97 points at pitch 0.25 span 0 to 24, which puts the ball's centre on a grid point.
    Block(97, 97, p, 0.0);
    for (int j = 0; j < 97; ++j) {
        for (int i = 0; i < 97; ++i) {
            const double x = i * p - 12.0, y = j * p - 12.0, rho2 = x * x + y * y;
            Z(i, j) = rho2 < 100.0 ? static_cast<float>(std::sqrt(100.0 - rho2)) : 0.0f;
        }
    }
    SaveWorkUndo();
    ASSERT_EQ(OffsetWholeModel(2.0f), OFFSET_OK);
    for (int j = 0; j < 97; j += 4) {
        for (int i = 0; i < 97; i += 4) {
            const double x = i * p - 12.0, y = j * p - 12.0, rho2 = x * x + y * y;
            // Cells more than 8 from the axis are skipped, as the ball gets steep towards its rim
            // and sampled cells follow it less closely. Inside that range balls centred on grid
            // points stay just under the true radius 12 sphere, hence the tolerance of 0.01.
            if (rho2 > 64.0) continue;
            EXPECT_NEAR(Z(i, j), std::sqrt(144.0 - rho2), 0.01) << i << "," << j;
        }
    }
}

TEST_F(OffsetTest, FlatDiscSpreadsTheHighestCellOverTheDisc) {
    Block(11, 11, 1.0, 0.0);
    Z(5, 5) = 5.0f;
    SaveWorkUndo();
    g_offsetDirection = OFFSET_HORIZON;
    ASSERT_EQ(OffsetWholeModel(2.5f), OFFSET_OK);  // trunc(6.25) = 6: dx^2 + dy^2 <= 6
    int raised = 0;
    for (int j = 0; j < 11; ++j) {
        for (int i = 0; i < 11; ++i) {
            const int d2 = (i - 5) * (i - 5) + (j - 5) * (j - 5);
            // The horizontal direction widens the peak without raising it: cells in reach get 5,
            // not 5 + 2.5. A diagonal step of (2, 2) has squared distance 8 and is left out.
            EXPECT_EQ(Z(i, j), d2 <= 6 ? 5.0f : 0.0f) << i << "," << j;
            raised += Z(i, j) == 5.0f ? 1 : 0;
        }
    }
    // Squared distances 0, 1, 2, 4 and 5 occur 1 + 4 + 4 + 4 + 8 = 21 times.
    EXPECT_EQ(raised, 21);
}

TEST_F(OffsetTest, RadiusBelowThePitch) {
    struct Case {
        int direction;
        float expectedRaise;
    };
    // With radius 0.4 and pitch 1 no neighbour is in reach, so the hollow at (2, 2) must stay a
    // hollow. Along the normal each cell rises by the radius; horizontally trunc(0.16) = 0 leaves
    // just the cell itself, and nothing changes.
    for (const Case c : {Case{OFFSET_NORMAL, 0.4f}, Case{OFFSET_HORIZON, 0.0f}}) {
        Block(6, 5, 1.0, 3.0);
        Z(2, 2) = 1.0f;
        SaveWorkUndo();
        g_offsetDirection = c.direction;
        ASSERT_EQ(OffsetWholeModel(0.4f), OFFSET_OK);
        EXPECT_FLOAT_EQ(Z(2, 2), 1.0f + c.expectedRaise) << c.direction;
        EXPECT_FLOAT_EQ(Z(3, 2), 3.0f + c.expectedRaise) << c.direction;
    }
}

TEST_F(OffsetTest, InwardOffsetLowersTheFloorToTheLowestCell) {
    Block(8, 4, 1.0, 6.0);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) Z(i, j) = 0.0f;
    SaveWorkUndo();
    // A negative value takes the lowest ball bottom in reach. Cell 7 sees only the high part and
    // drops to 6 - 1 = 5. Cell 4 is one radius from cell 3, where the ball's rim is at 0, and 0 is
    // lower than 5.
    ASSERT_EQ(OffsetWholeModel(-1.0f), OFFSET_OK);
    EXPECT_FLOAT_EQ(Z(0, 0), -1.0f);
    EXPECT_FLOAT_EQ(Z(7, 0), 5.0f);
    EXPECT_FLOAT_EQ(Z(4, 0), 0.0f);  // the edge of the top takes the low neighbour's ball bottom
    // The low half now lies at -1, under the old floor, so floor and bottom have to follow it
    // down.
    EXPECT_DOUBLE_EQ(g_floorZ, -1.0);
    EXPECT_DOUBLE_EQ(g_bottomZ, -1.0);
    EXPECT_DOUBLE_EQ(g_modelMax[2], 5.0);
}

TEST_F(OffsetTest, ThreadedAndSingleThreadRunsGiveTheSameBitsAndTheSlicesSplitTheRows) {
    // Slices are half-open row ranges that join without gaps. 10 rows over 3 slices give 3 each,
    // and the last slice takes the remaining row as well.
    const std::vector<OffsetSlice> slices = MakeOffsetSlices(10, 3);
    ASSERT_EQ(slices.size(), 3u);
    EXPECT_EQ(slices[0].firstRow, 0);
    EXPECT_EQ(slices[0].endRow, 3);
    EXPECT_EQ(slices[1].firstRow, 3);
    EXPECT_EQ(slices[1].endRow, 6);
    EXPECT_EQ(slices[2].firstRow, 6);
    EXPECT_EQ(slices[2].endRow, 10);

    std::vector<std::vector<float>> results;
    // A count of 0 runs on the calling thread. Both runs rebuild the same grid, since the first
    // one has overwritten it.
    for (int threads : {0, 3}) {
        Block(40, 37, 0.5, 0.0);
        for (int c = 0; c < g_gridCells; ++c) g_workZ[c] = static_cast<float>(std::sin(c * 0.37) * 3.0);
        SaveWorkUndo();
        g_offsetThreadCount = threads;
        // Radius 1.7 at pitch 0.5 reaches three rows away, so cells near a slice border depend on
        // rows of the next slice. The results agree only if those are read at their old heights.
        ASSERT_EQ(OffsetWholeModel(1.7f), OFFSET_OK);
        results.emplace_back(g_workZ, g_workZ + g_gridCells);
    }
    ASSERT_EQ(results[0].size(), results[1].size());
    // The bytes are compared instead of using a tolerance, so splitting the work must not change
    // even the last bit.
    EXPECT_EQ(std::memcmp(results[0].data(), results[1].data(), results[0].size() * sizeof(float)), 0);
}

TEST_F(OffsetTest, PaintedCellsMoveUnpaintedOnesOnlyBeyondTheBoundary) {
    struct Case {
        bool outside;
        float neighbour;  // the unpainted cell one pitch away
    };
    // Without the outside variant the neighbour stays at 0. With it, the neighbour at distance 1
    // is lifted by the radius 2 ball to sqrt(4 - 1) = 2 * sqrt(0.75), about 1.732.
    for (const Case c : {Case{false, 0.0f}, Case{true, static_cast<float>(2.0 * std::sqrt(0.75))}}) {
        Block(9, 9, 1.0, 0.0);
        A(4, 4) = CELL_MARK;
        SaveWorkUndo();
        g_offsetValue = 2.0f;
        ASSERT_EQ(c.outside ? OffsetPaintedCellsOutside() : OffsetPaintedCells(), OFFSET_OK);
        EXPECT_FLOAT_EQ(Z(4, 4), 2.0f);
        EXPECT_EQ(A(4, 4), 0);
        EXPECT_NEAR(Z(5, 4), c.neighbour, 1e-6) << c.outside;
        EXPECT_FLOAT_EQ(Z(6, 4), 0.0f);  // on the rim: the ball adds nothing
        EXPECT_FLOAT_EQ(Z(0, 0), 0.0f);
        EXPECT_EQ(g_paintState, PAINT_NONE);
    }
}

TEST_F(OffsetTest, ZShiftOfAllOrPaintedCells) {
    Block(5, 4, 1.0, 4.0);
    A(1, 1) = CELL_MARK;
    SaveWorkUndo();
    g_offsetValue = -6.0f;
    // Only the painted cell moves, 4 - 6 = -2, and its mark is cleared. The floor drops with it,
    // while the maximum stays at 4 because the other cells did not move.
    ShiftPaintedCellsZ();
    EXPECT_FLOAT_EQ(Z(1, 1), -2.0f);
    EXPECT_FLOAT_EQ(Z(2, 1), 4.0f);
    EXPECT_EQ(A(1, 1), 0);
    EXPECT_DOUBLE_EQ(g_floorZ, -2.0);
    EXPECT_DOUBLE_EQ(g_modelMax[2], 4.0);

    SaveWorkUndo();
    g_offsetValue = 1.5f;
    // This moves every cell, painted or not: -2 becomes -0.5 and 4 becomes 5.5, which is also the
    // new maximum.
    ShiftAllCellsZ();
    EXPECT_FLOAT_EQ(Z(1, 1), -0.5f);
    EXPECT_FLOAT_EQ(Z(4, 3), 5.5f);
    EXPECT_DOUBLE_EQ(g_modelMax[2], 5.5);
}

TEST_F(OffsetTest, NoDataCellsNeitherMoveNorPullTheirNeighbours) {
    // Block supplies the grid dimensions. The heights being offset are in a separate buffer of the
    // same size, which is copied anew for each direction.
    Block(7, 7, 1.0, 5.0);
    std::vector<float> grid(static_cast<std::size_t>(g_gridCells), 5.0f);
    grid[3 + 3 * 7] = kNoDataHeight;
    for (int direction : {OFFSET_NORMAL, OFFSET_HORIZON}) {
        std::vector<float> g = grid;
        g_offsetDirection = direction;
        ASSERT_EQ(OffsetGridInPlace(g.data(), -2.0f), OFFSET_OK);
        EXPECT_EQ(g[3 + 3 * 7], kNoDataHeight);
        // Both checked neighbours are one pitch from the empty cell, well inside the radius of 2.
        // They must end where a plain flat surface would: 5 - 2 = 3 along the normal, unchanged at
        // 5 horizontally.
        const float expected = direction == OFFSET_NORMAL ? 3.0f : 5.0f;
        EXPECT_FLOAT_EQ(g[4 + 3 * 7], expected) << direction;
        EXPECT_FLOAT_EQ(g[3 + 2 * 7], expected) << direction;
    }
}

TEST_F(OffsetTest, RefusedOffsetsLeaveTheWorkpieceAsItWas) {
    struct Case {
        int dataLevel;
        float value;
        int refusal;
    };
    for (const Case c : {Case{1, 11.0f, OFFSET_TOO_LARGE}, Case{3, 1.0f, OFFSET_NEEDS_UNDO_COPY},
                         Case{4, 1.0f, OFFSET_NEEDS_UNDO_COPY}}) {
        // The data level is set before the grid is built, and the grid is reset at the end of each
        // pass before the next level is chosen.
        SetDataLevel(c.dataLevel);
        Block(10, 6, 1.0, 2.0);
        Z(1, 1) = 1.0f;
        SaveWorkUndo();
        const State before = Capture();
        EXPECT_EQ(CheckGridOffset(c.value), c.refusal);
        EXPECT_EQ(OffsetWholeModel(c.value), c.refusal);
        // The painted-cell offset takes its amount from this global, whereas the two calls above
        // receive it as an argument.
        g_offsetValue = c.value;
        EXPECT_EQ(OffsetPaintedCells(), c.refusal);
        EXPECT_TRUE(SameBytes(before, Capture())) << c.dataLevel;
        EXPECT_STRNE(OffsetRefusalText(c.refusal), "");
        ResetWorkGrid();
    }
}

TEST_F(OffsetTest, EscapeStopsThreadedAndSingleThreadRunsAndUndoRestores) {
    platform::HeadlessBackend backend;
    platform::ResetHost();
    platform::SetHostBackend(&backend);
    Block(30, 300, 1.0, 0.0);
    for (int c = 0; c < g_gridCells; ++c) g_workZ[c] = static_cast<float>(c % 7);
    SaveWorkUndo();
    const State before = Capture();
    g_noDisplay = 0;
    // The key is already down when the offset starts, so the first time it is read the run stops.
    // A stopped run still returns OFFSET_OK.
    backend.SetKeyDown(platform::VK_ESCAPE, true);
    // On the GUI thread the key is read after each row: the first row is done, the last is not.
    g_offsetThreadCount = 0;
    ASSERT_EQ(OffsetWholeModel(25.0f), OFFSET_OK);
    EXPECT_NE(std::memcmp(g_workZ, before.z.data(), 30 * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(g_workZ + 299 * 30, before.z.data() + 299 * 30, 30 * sizeof(float)), 0);
    // The stopped run leaves a partly offset grid, and swapping in the undo copy brings back the
    // full starting state. A fresh copy is then saved for the second run.
    SwapWorkUndo();
    EXPECT_TRUE(SameBytes(before, Capture()));
    SaveWorkUndo();
    // With threads it is not fixed which rows are finished when the stop is noticed, so only the
    // restored state is checked.
    g_offsetThreadCount = 2;
    ASSERT_EQ(OffsetWholeModel(25.0f), OFFSET_OK);
    backend.SetKeyDown(platform::VK_ESCAPE, false);
    SwapWorkUndo();
    EXPECT_TRUE(SameBytes(before, Capture()));
    platform::ResetHost();
    // The backend is a local object, so the host must let go of it before the test returns.
    platform::SetHostBackend(nullptr);
}

}  // namespace
}  // namespace kx
