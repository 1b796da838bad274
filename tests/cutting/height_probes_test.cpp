// Height probes on small hand-made grids (pitch 1, origin 0): a step (columns 5 and up at 3,
// the rest at 0) and a peak (one cell at 4). Tools: a flat and a ball end mill of diameter 4.
#include <cmath>
#include <vector>

#include "cutting/height_probes.h"
#include "definitions/current_tool.h"
#include "definitions/tool_settings.h"
#include "definitions/tool_tables.h"
#include "definitions/tool_test_support.h"
#include "model/run_values.h"
#include "model/work_grid.h"
#include "support/test_support.h"

namespace kx {
namespace {

constexpr int kFlat = 1;
constexpr int kBall = 2;

class HeightProbes : public test::ToolStateTest {
  protected:
    test::TempDir dir;
    std::vector<float> z;

    void SetUp() override {
        test::ToolStateTest::SetUp();
        g_defFiles.ttlPath = dir.write("probe.ttl",
                                       "I 3\n"
                                       "MAGAZINE 1 FLAT 4, 20 \"F4\" LENGTH 50\n"
                                       "MAGAZINE 2 BALL 4, 20 \"B4\" LENGTH 50\n");
        ReadToolFile();
        ASSERT_EQ(g_defFiles.ttlLoaded, 1);
        g_arborCheckMode = ARBOR_CHECK_NO;
        g_movePitch = 1.0;
    }
    void TearDown() override {
        g_workZ = nullptr;  // the test's own cells: not the grid's to free
        ResetWorkGrid();
        for (double& v : g_workOffset) v = 0.0;
        test::ToolStateTest::TearDown();
    }
    void Grid(bool step) {
        z.assign(100, 0.0f);
        for (int row = 0; row < 10; ++row)
            for (int col = 0; col < 10; ++col)
                if (step ? col >= 5 : (col == 5 && row == 5)) z[static_cast<std::size_t>(row * 10 + col)] = step ? 3.0f : 4.0f;
        g_workZ = z.data();
        g_gridNx = g_gridNy = 10;
        g_gridLastCol = g_gridLastRow = 9;
        g_pitch = 1.0;
        g_cellArea = 1.0;
        g_gridOrigin[0] = g_gridOrigin[1] = 0.0;
        g_modelKind = MODEL_GRID;
    }
    static void Tool(int n, double clearance = 0.0) {
        g_toolClearanceMode = clearance > 0.0 ? 2 : 0;
        g_toolClearanceValue = clearance;
        SelectCurrentTool(n, 0, 1.0);
        UpdateToolFootprint();
    }
    static float Probe(double x, double y, double startZ) {
        const double p[3] = {x, y, startZ};
        return ProbeToolContactHeight(p);
    }
};

TEST_F(HeightProbes, ContactHeightsOverAStepAndAPeak) {
    struct Case {
        bool step;
        int tool;
        double x, y, startZ;
        float expected;
    };
    const Case cases[] = {
        // Flat R2: the step counts once a column lies within 2 of the axis.
        {true, kFlat, 2.0, 5.0, -10.0, 0.0f},
        {true, kFlat, 2.9, 5.0, -10.0, 0.0f},
        {true, kFlat, 3.0, 5.0, -10.0, 3.0f},
        {true, kFlat, 3.5, 5.0, -10.0, 3.0f},
        // Ball R2: at dx 2 the sphere's equator (tip + 2); at dx 1 the sphere 2 - sqrt(3) up.
        {true, kBall, 3.0, 5.0, -10.0, 1.0f},
        {true, kBall, 4.0, 5.0, -10.0, static_cast<float>(1.0 + std::sqrt(3.0))},
        {false, kBall, 5.0, 5.0, -10.0, 4.0f},
        {false, kFlat, 5.0, 5.0, -10.0, 4.0f},
        {false, kBall, 6.0, 5.0, -10.0, static_cast<float>(2.0 + std::sqrt(3.0))},
        // Never below the starting height.
        {false, kBall, 5.0, 5.0, 10.0, 10.0f},
        // A footprint off the grid: the starting Z; partly off: the cells that are on it.
        {true, kFlat, 20.0, 20.0, -10.0, -10.0f},
        {true, kFlat, -1.5, 5.0, -10.0, 0.0f},
        {true, kFlat, -2.5, 5.0, -10.0, -10.0f},
    };
    for (const Case& c : cases) {
        Grid(c.step);
        Tool(c.tool);
        EXPECT_FLOAT_EQ(Probe(c.x, c.y, c.startZ), c.expected) << c.tool << " at " << c.x << "," << c.y;
    }
}

TEST_F(HeightProbes, MoreClearanceNeverGivesALowerHeight) {
    for (const bool step : {true, false}) {
        Grid(step);
        for (const int tool : {kFlat, kBall}) {
            for (double x = 0.0; x <= 9.0; x += 0.75) {
                float last = -1e9f;
                for (const double clearance : {0.0, 0.4, 1.0, 2.5}) {
                    Tool(tool, clearance);
                    const float h = Probe(x, 4.6, -10.0);
                    EXPECT_GE(h, last) << tool << " x " << x << " clearance " << clearance;
                    last = h;
                }
            }
        }
    }
    // The flat tool grown by 1 reaches the step from 3 away.
    Grid(true);
    Tool(kFlat, 1.0);
    EXPECT_FLOAT_EQ(Probe(2.0, 5.0, -10.0), 3.0f);
}

TEST_F(HeightProbes, MoveContactHeight) {
    Grid(true);
    Tool(kFlat);
    auto move = [](double x0, double y0, double z0, double x1, double y1, double z1) {
        const double s[3] = {x0, y0, z0}, e[3] = {x1, y1, z1};
        return ProbeMoveContactHeight(s, e);
    };
    EXPECT_FLOAT_EQ(move(0, 5, 0, 8, 5, 0), 3.0f);    // along X onto the step
    EXPECT_FLOAT_EQ(move(1, 0, 0, 1, 9, 0), 0.0f);    // along Y beside it
    EXPECT_FLOAT_EQ(move(4, 5, 20, 4, 5, -20), 3.0f);  // a pure Z move: probed at its XY
    EXPECT_FLOAT_EQ(move(30, 0, 1, 30, 9, 2), -9999999.0f);  // along Y off the grid
    EXPECT_FLOAT_EQ(move(30, 30, 1, 40, 35, 2), 2.0f);       // diagonal off the grid
    // Diagonal: the highest cell of the box grown by the radius 2.
    EXPECT_FLOAT_EQ(move(0, 0, 0, 2, 2, 0), 0.0f);
    EXPECT_FLOAT_EQ(move(0, 0, 0, 3, 3, 0), 3.0f);
    // The work offset shifts the program points onto the grid.
    g_workOffset[0] = 3.0;
    EXPECT_FLOAT_EQ(move(-3, 5, 0, 0, 5, 0), 3.0f);  // grid X 0 to 3
}

TEST_F(HeightProbes, FindCellAboveZIsStrictAndOrderFree) {
    Grid(false);
    z[2 * 10 + 7] = 4.0f;  // a second peak, in an earlier row
    Tool(kBall);
    double out[2] = {0, 0};
    const double a[3] = {0, 0, 0}, b[3] = {9, 9, 0};
    EXPECT_EQ(FindCellAboveZ(a, b, 4.0, out), 0);  // exactly at 4: not above
    ASSERT_EQ(FindCellAboveZ(a, b, 3.5, out), 1);
    EXPECT_EQ(out[0], 7.0);  // row 2 comes before row 5
    EXPECT_EQ(out[1], 2.0);
    out[0] = out[1] = 0;
    ASSERT_EQ(FindCellAboveZ(b, a, 3.5, out), 1);
    EXPECT_EQ(out[0], 7.0);
    EXPECT_EQ(out[1], 2.0);
    // Only the rectangle of the two points, without the tool radius.
    const double c[3] = {0, 3, 0}, d[3] = {9, 9, 0};
    ASSERT_EQ(FindCellAboveZ(d, c, 3.5, out), 1);
    EXPECT_EQ(out[0], 5.0);
    EXPECT_EQ(out[1], 5.0);
    const double e[3] = {6, 0, 0}, f[3] = {6.9, 9, 0};
    EXPECT_EQ(FindCellAboveZ(e, f, 3.5, out), 0);
    // Work offset and SHIFT: program Z 1 with offset Z 1 and SHIFT 0 is grid Z 2; program X and Y
    // come back without the offset.
    g_workOffset[0] = 2.0;
    g_workOffset[2] = 1.0;
    ASSERT_EQ(FindCellAboveZ(a, b, 2.5, out), 1);
    EXPECT_EQ(out[0], 5.0);  // grid X 7
    EXPECT_EQ(out[1], 2.0);
    EXPECT_EQ(FindCellAboveZ(a, b, 3.0, out), 0);
    // No model, or a path display run: nothing is in the way.
    for (double& v : g_workOffset) v = 0.0;
    g_runMode = RUN_TIP_PATH;
    EXPECT_EQ(FindCellAboveZ(a, b, 0.0, out), 0);
    g_runMode = RUN_IDLE;
    g_modelKind = MODEL_NONE;
    EXPECT_EQ(FindCellAboveZ(a, b, 0.0, out), 0);
}

}  // namespace
}  // namespace kx
