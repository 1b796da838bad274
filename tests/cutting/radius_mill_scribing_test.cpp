// The radius-mill kernel (a ring around a recessed flat) and the scribing kernel (a fixed depth
// below the undo copy of the surface), each on the real work grid and a tool from a tool file.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/undo.h"
#include "sweep_test_support.h"

namespace kx {
namespace {

class KernelTest : public test::SweepGridTest {
  protected:
    // One position at p, reached from prev (the sub-step's displacement), with the move's mode.
    static void CutAt(const double p[3], const double prev[3], int motion = 1, double feed = 1000.0) {
        g_cutMoveInputs.motionMode = motion;
        g_cutMoveInputs.feed = feed;
        for (int a = 0; a < 3; ++a) {
            g_controlPoint[a] = g_stepPoint[a] = p[a];
            g_prevControlPoint[a] = prev[a];
        }
        CutAtToolPosition(g_workGrid, CutStep{RUN_RESULT, 0, p[0] - prev[0], p[1] - prev[1], p[2] - prev[2]});
    }
    static void Plunge(double x, double y, double z) {
        const double p[3] = {x, y, z}, above[3] = {x, y, z + 5.0};
        CutAt(p, above);
    }
};

// Radius mill D20, tube radius 4, flat 2 above the tip: E = 10 - 4 - sqrt(4^2 - (4 - 2)^2).
constexpr double kE = 6.0 - 3.4641016151377544;

double RingHeight(double tipZ, double r) {
    if (r <= kE) return tipZ + 2.0;
    const double t = 6.0 - r;
    return tipZ + 4.0 - std::sqrt(std::max(0.0, 16.0 - t * t));
}

// A plunge into a flat surface leaves an island F above the plunge depth inside E and the
// annular groove of the tube around it, the deepest at the tube circle.
TEST_F(KernelTest, RadiusMillPlungeLeavesAnIslandAndAGroove) {
    Block(30.0, 0.5);
    Tool(6);
    Plunge(15.0, 15.0, -3.0);
    EXPECT_EQ(g_cutHappened, 1);
    for (int row = 0; row < g_gridNy; ++row)
        for (int col = 0; col < g_gridNx; ++col) {
            const double r = std::hypot(X(col) - 15.0, X(row) - 15.0);
            const double want = r <= 10.0 ? std::min(0.0, RingHeight(-3.0, r)) : 0.0;
            ASSERT_NEAR(Z(col, row), want, 1e-5) << col << "," << row;
        }
    EXPECT_FLOAT_EQ(Z(30, 30), -1.0f);  // the island
    EXPECT_FLOAT_EQ(Z(42, 30), -3.0f);  // on the tube circle
    EXPECT_EQ(A(30, 30), g_cutPenCode);
}

// A feed step along +X at constant Z cuts the cells inside the tube circle with their full
// distance: from the previous axis position onward (what the half footprint scans) and within
// the tube circle's width the result equals the two positions cut whole, where the flat's
// distance rule would cut the trailing band to the bottom of the tube. Beyond that width the
// trailing band takes the distance across the step (the ring swept between the positions).
TEST_F(KernelTest, RadiusMillFeedStepKeepsTheFullDistanceInsideTheTube) {
    struct Case {
        double to[2];  // the step from (15, 15)
        bool alongX;
    };
    const Case cases[] = {{{17.5, 15.0}, true}, {{15.0, 12.5}, false}};
    for (const Case& c : cases) {
        Block(30.0, 0.5);
        Tool(6);
        Plunge(15.0, 15.0, -3.0);
        Plunge(c.to[0], c.to[1], -3.0);
        const std::vector<float> whole(g_workZ, g_workZ + g_gridCells);
        Block(30.0, 0.5);
        Plunge(15.0, 15.0, -3.0);
        const double p[3] = {c.to[0], c.to[1], -3.0}, prev[3] = {15.0, 15.0, -3.0};
        CutAt(p, prev);
        // From the previous axis position onward, within the tube circle's width.
        int differ = 0;
        for (int row = 0; row < g_gridNy; ++row)
            for (int col = 0; col < g_gridNx; ++col) {
                const bool scanned =
                    c.alongX ? col >= 30 && std::abs(row - 30) < 12 : row <= 30 && std::abs(col - 30) < 12;
                if (scanned && Z(col, row) != whole[static_cast<std::size_t>(col + row * g_gridNx)]) ++differ;
            }
        EXPECT_EQ(differ, 0) << (c.alongX ? "along X" : "along Y");
        if (c.alongX) {
            EXPECT_FLOAT_EQ(Z(32, 11), static_cast<float>(RingHeight(-3.0, 9.5)));  // 9.5 across the step
        }
    }
}

// Material that reaches into the recess: CHIP-W CHECK OUTPUT measures its height above the flat
// and leaves it standing (with the pen code); STOP cuts it to the flat and raises the chip flag.
TEST_F(KernelTest, RadiusMillRecessCheck) {
    struct Case {
        int chipCheck;
        float island;
        double centreHeight;
        int hitChip;
    };
    const Case cases[] = {
        {TOOL_CHECK_NO, -1.0f, 0.0, 0},
        {TOOL_CHECK_OUTPUT, 0.0f, 1.0, 0},
        {TOOL_CHECK_STOP, -1.0f, 0.0, 1},
    };
    for (const Case& c : cases) {
        Block(30.0, 0.5);
        Tool(6);
        g_chipCheckMode = c.chipCheck;
        g_needs = MeasuredNeeds{};
        Plunge(15.0, 15.0, -3.0);
        EXPECT_EQ(Z(30, 30), c.island) << c.chipCheck;
        EXPECT_EQ(A(30, 30) & ~CELL_MARK, g_cutPenCode) << c.chipCheck;
        EXPECT_DOUBLE_EQ(g_needs.centreHeight, c.centreHeight) << c.chipCheck;
        EXPECT_EQ(g_hitChip, c.hitChip) << c.chipCheck;
        EXPECT_EQ(A(30, 30) & CELL_MARK, c.hitChip ? CELL_MARK : 0);
        EXPECT_FLOAT_EQ(Z(42, 30), -3.0f);  // the ring cuts in every mode
    }
}

// Scribing tool D2, depth 0.5, on a 0.5 mm grid: 13 cells within 1 mm of an interior position.
TEST_F(KernelTest, ScribingFollowsTheReferenceAndASecondPassChangesNoHeight) {
    Block(10.0, 0.5, 1);
    SaveWorkUndo();
    Tool(7);
    g_fastRun = 0;
    Z(12, 10) = -2.0f;  // lowered by an earlier cutter below reference - depth
    Plunge(5.0, 5.0, 3.0);
    EXPECT_EQ(Z(10, 10), -0.5f);
    EXPECT_EQ(Z(10, 12), -0.5f);
    EXPECT_EQ(Z(10, 13), 0.0f);
    EXPECT_EQ(Z(12, 10), -2.0f);
    EXPECT_DOUBLE_EQ(g_cutVolume, 12 * 0.5 * 0.25);
    EXPECT_EQ(g_cutHappened, 0);  // the scribe sets no cut flag
    std::fill(g_cellAttr, g_cellAttr + g_gridCells, CellAttribute{0xFF});
    g_cutMoveInputs.moveLineNo = 8;
    Plunge(5.0, 5.0, 3.0);
    EXPECT_EQ(Z(10, 10), -0.5f);
    EXPECT_DOUBLE_EQ(g_cutVolume, 0.0);
    // A normal run keeps the direction bits and bit 7; the line words are written again.
    EXPECT_EQ(A(10, 10), 0xB0 | g_cutPenCode);
    EXPECT_EQ(g_cellLine[10 + 10 * g_gridNx], 8);
    EXPECT_EQ(A(12, 10), 0xFF);  // left alone
    g_fastRun = 1;
    Plunge(5.0, 5.0, 3.0);
    EXPECT_EQ(A(10, 10), g_cutPenCode);
}

// Edge cells count half their volume, the corner cell a quarter; rapids and feeds at or above
// RAPID FEEDRATE scribe nothing.
TEST_F(KernelTest, ScribingVolumeAtTheEdgesAndNoScribeOnRapids) {
    Block(10.0, 0.5, 1);
    SaveWorkUndo();
    Tool(7);
    const double p[3] = {0.0, 0.0, 1.0}, prev[3] = {0.0, 0.0, 2.0};
    CutAt(p, prev, 0);
    EXPECT_EQ(Z(0, 0), 0.0f);
    g_rapidFeedrate = 5000.0;
    CutAt(p, prev, 1, 5000.0);
    EXPECT_EQ(Z(0, 0), 0.0f);
    CutAt(p, prev, 1, 4999.0);
    EXPECT_EQ(Z(0, 0), -0.5f);
    // (0,0) a quarter; (1,0), (2,0), (0,1), (0,2) a half; (1,1) whole.
    EXPECT_DOUBLE_EQ(g_cutVolume, 0.5 * 0.25 * (0.25 + 4 * 0.5 + 1.0));
}

// Pen 0 and depth 0 mark the cells of the disc at or above the reference (bringing the higher
// ones down to it) and leave the lower ones alone.
TEST_F(KernelTest, ScribingMarkOnlyTool) {
    Block(10.0, 0.5, 1);
    SaveWorkUndo();
    Tool(8);
    Z(10, 10) = 0.3f;
    Z(11, 10) = -0.2f;
    Plunge(5.0, 5.0, 3.0);
    EXPECT_EQ(Z(10, 10), 0.0f);
    EXPECT_EQ(A(10, 10), CELL_MARK);
    EXPECT_EQ(A(10, 11), CELL_MARK);
    EXPECT_EQ(Z(11, 10), -0.2f);
    EXPECT_EQ(A(11, 10), 0);
    EXPECT_EQ(A(10, 13), 0);
}

// Without the undo copy there is no reference: nothing is scribed, and the user is told once per
// run.
TEST_F(KernelTest, ScribingWithoutTheUndoCopyScribesNothingAndWarnsOnce) {
    static std::vector<std::string> lines;
    lines.clear();
    g_serviceHooks.logLine = [](const char* text) { lines.emplace_back(text); };
    Block(10.0, 0.5, 0);
    Tool(7);
    Plunge(5.0, 5.0, 3.0);
    Plunge(6.0, 5.0, 3.0);
    EXPECT_EQ(Z(10, 10), 0.0f);
    EXPECT_EQ(lines.size(), 1u);
    // A new run says again that the scribing tool has no reference surface.
    ResetScribingKernel();
    Plunge(5.0, 5.0, 3.0);
    EXPECT_EQ(lines.size(), 2u);
}

}  // namespace
}  // namespace kx
