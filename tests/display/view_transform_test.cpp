#include "display/view_transform.h"

#include <gtest/gtest.h>

#include <cmath>

#include "definitions/controller_file.h"
#include "display_fixture.h"

namespace kx::display {
namespace {

// A view with centre 0, scale 2 and origin (100.5, 50.5).
void PlainView(float az, float el, int perspective, double eye = 100.0) {
    g_viewAzimuth = az;
    g_viewElevation = el;
    g_perspective = perspective;
    g_eyeDistance = eye;
    g_viewCentre[0] = g_viewCentre[1] = g_viewCentre[2] = 0.0;
    g_viewScale = 2.0;
    g_screenOrigin[0] = 100.5;
    g_screenOrigin[1] = 50.5;
    UpdateViewRotation();
}

TEST_F(DisplayTest, ProjectionTable) {
    struct Case {
        float az, el;
        int persp;
        double x, y, z;
        int sx, sy;
    };
    // Worked out from the rules: u = dx cos a - dy sin a, v = dx sin a + dy cos a; plan
    // (-v), side (-dz), oblique w = v cos e + dz sin e, perspective f = s D / (D - d).
    const Case cases[] = {
        {0, 0, 1, 10, 5, 7, 120, 40},           // plan: 20 + 100.5, -10 + 50.5
        {0, 0, 1, 10, 5, -30, 120, 40},         // plan: Z plays no part
        {90, 0, 1, 10, 5, 7, 90, 30},           // plan turned: u = -5, v = 10
        {0, 90, 1, 10, 5, 7, 120, 36},          // side: -14 + 50.5
        {0, 90, 1, 10, 99, 7, 120, 36},         // side: v plays no part
        {0, 45, 0, 10, 5, 7, 120, 33},          // w = 12 cos 45 = 8.485: 50.5 - 16.97
        {0, 45, 1, 10, 5, 7, 120, 33},          // exact azimuth: orthographic even with perspective
        {30, 45, 0, 0, 0, 10, 100, 36},         // w = 7.071: 50.5 - 14.14
        {30, 45, 1, 0, 0, 10, 100, 35},         // d = 7.071, f = 200 / 92.93 = 2.152: 50.5 - 15.22
        {0, 0, 1, -52.1, 0, 0, -3, 50},         // T(-104.2 + 100.5) = T(-3.7) = -3, toward zero
        {0, 0, 1, 1e6, -1e6, 0, 32767, 32767},  // clamped, not wrapped
        {0, 0, 1, -1e6, 1e6, 0, -32768, -32768},
    };
    for (const Case& c : cases) {
        PlainView(c.az, c.el, c.persp);
        std::int16_t sx = 0, sy = 0;
        ProjectPoint(c.x, c.y, c.z, sx, sy);
        EXPECT_EQ(sx, c.sx) << c.az << "/" << c.el << "/" << c.persp << " at " << c.x << "," << c.y << ","
                            << c.z;
        EXPECT_EQ(sy, c.sy) << c.az << "/" << c.el << "/" << c.persp << " at " << c.x << "," << c.y << ","
                            << c.z;
    }
    // The core's ProjectPoint is the display's once the services are installed; the 32-bit
    // variant does not clamp to 16 bits.
    PlainView(0, 0, 0);
    std::int16_t sx, sy;
    kx::ProjectPoint(10, 5, 7, sx, sy);
    EXPECT_EQ(sx, 120);
    int ix, iy;
    ProjectPointInt(1e5, 0, 0, ix, iy);
    EXPECT_EQ(ix, 200100);
}

TEST_F(DisplayTest, ViewSectorsAndEyeVector) {
    const std::pair<double, int> sectors[] = {{0, 0},   {30, 1},   {45, 2},   {89.9, 2},  {90, 3},
                                              {100, 4}, {135, 5},  {180, 6},  {200, 7},   {225, 8},
                                              {270, 9}, {300, 10}, {315, 11}, {359.9, 11}};
    for (auto [a, s] : sectors) EXPECT_EQ(ViewSectorOf(a), s) << a;
    MakeBlock(0, 0, 0, 10, 10, 5, 1.0);
    SetAngles(45.0f, 45.0f);
    EXPECT_EQ(g_viewSector, 2);
    // Eye vector (sin a sin -e, cos a sin -e, cos e).
    EXPECT_NEAR(g_eyeVector[0], -0.5, 1e-12);
    EXPECT_NEAR(g_eyeVector[1], -0.5, 1e-12);
    EXPECT_NEAR(g_eyeVector[2], std::sqrt(0.5), 1e-12);
}

TEST_F(DisplayTest, CentreAndFit) {
    MakeBlock(10, 20, -5, 110, 40, 0, 1.0);  // 101 x 21 cells
    MakeView(400, 300);
    // Centre: nx * pitch / 2 (half a pitch beyond the middle of the nodes), middle of Z.
    EXPECT_DOUBLE_EQ(g_viewCentre[0], 50.5);
    EXPECT_DOUBLE_EQ(g_viewCentre[1], 10.5);
    EXPECT_DOUBLE_EQ(g_viewCentre[2], -2.5);
    // Side view of a box with no height: every corner on one row, so h = 1 and the width
    // quotient decides: X from T(-50.5 + 200.5) = 150 to T(49.5 + 200.5) = 250, scale 0.9 * 400 / 100.
    g_floorZ = 0.0;
    g_modelMax[2] = 0.0;
    SetAngles(0.0f, 90.0f);
    FitViewToModel();
    EXPECT_DOUBLE_EQ(g_viewScale, 3.6);
    // A column beyond the grid: X beyond the workpiece, the height of the last column.
    SetZ(100, 3, 7.5f);
    CentreViewOnCell(150, 3);
    EXPECT_DOUBLE_EQ(g_viewCentre[0], 150.0);
    EXPECT_DOUBLE_EQ(g_viewCentre[2], 7.5);
    // A target area replaces the workpiece.
    g_targetAreaOn = 1;
    g_targetArea[0] = 20;
    g_targetArea[1] = 30;
    g_targetArea[2] = -4;
    g_targetArea[3] = 40;
    g_targetArea[4] = 34;
    g_targetArea[5] = 0;
    CentreViewOnModel();
    EXPECT_DOUBLE_EQ(g_viewCentre[0], 20.0);
    EXPECT_DOUBLE_EQ(g_viewCentre[1], 12.0);
    EXPECT_DOUBLE_EQ(g_viewCentre[2], -2.0);
    // No display: nothing changes.
    g_noDisplay = 1;
    CentreViewOnCell(0, 0);
    EXPECT_DOUBLE_EQ(g_viewCentre[0], 20.0);
}

TEST_F(DisplayTest, LightAngles) {
    double angles[2] = {5, 5};
    const double up[3] = {0, 0, 1};
    LightAnglesFromVector(up, angles);
    EXPECT_EQ(angles[0], 0.0);
    EXPECT_EQ(angles[1], 0.0);
    const double minusY[3] = {0, -1, 0};
    LightAnglesFromVector(minusY, angles);
    EXPECT_NEAR(angles[0], 270.0, 1e-9);
    EXPECT_NEAR(angles[1], 90.0, 1e-9);
    g_lightAngles[0] = 90.0;
    g_lightAngles[1] = 30.0;
    SetLightDirection(1);
    EXPECT_NEAR(g_lightVector[0], 0.0, 1e-12);
    EXPECT_NEAR(g_lightVector[1], 0.5, 1e-12);
    EXPECT_NEAR(g_lightVector[2], std::sqrt(0.75), 1e-12);
    // A drag: phi 0, tau 90, h 0, r 1 -> p = 1, z = 0: vector (0, 1, 0), angles 90 and 90.
    g_lightDrag = LightDrag{0.0, 90.0, 0.0, 1.0};
    SetLightDirection(2);
    EXPECT_NEAR(g_lightVector[1], 1.0, 1e-12);
    EXPECT_NEAR(g_lightAngles[0], 90.0, 1e-9);
    EXPECT_NEAR(g_lightAngles[1], 90.0, 1e-9);
}

TEST_F(DisplayTest, RoundToIncrements) {
    const int saved = g_unitDivisor;
    g_unitDivisor = 1000;
    EXPECT_EQ(RoundToIncrements(-0.0004), 0);
    EXPECT_EQ(RoundToIncrements(0.0015), 2);
    EXPECT_EQ(RoundToIncrements(-0.0015), -2);
    EXPECT_EQ(RoundToIncrements(12.3456), 12346);
    g_unitDivisor = 10000;
    EXPECT_EQ(RoundToIncrements(0.00004), 0);
    EXPECT_EQ(RoundToIncrements(1e12), 1073741823);  // clamped, no overflow
    g_unitDivisor = saved;
}

// Picking inverts the projection: the work point of a screen point projects back onto it, and
// the cell under a node's screen point is that node.
TEST_F(DisplayTest, PickRoundTrip) {
    MakeBlock(0, 0, 0, 20, 20, 10, 1.0);
    MakeView(400, 400);
    g_perspective = 0;
    SetAngles(30.0f, 40.0f);
    CentreViewOnModel();
    FitViewToModel();
    ProjectLattice();
    ASSERT_EQ(g_latticeStep, 1);  // 20 cells in 360 pixels: a cell is 18 pixels
    for (int x : {50, 200, 333}) {
        for (int y : {70, 200, 310}) {
            double p[3];
            ScreenPointToWorkPoint(x, y, p);
            std::int16_t sx, sy;
            ProjectPoint(p[0], p[1], p[2], sx, sy);
            // The pick uses the integer centre, the projection the centre plus 0.5.
            EXPECT_NEAR(sx, x, 1) << x << "," << y;
            EXPECT_NEAR(sy, y, 1) << x << "," << y;
        }
    }
    for (auto [col, row] : {std::pair{3, 4}, {10, 10}, {17, 2}, {19, 19}}) {
        std::int16_t sx, sy;
        ProjectPoint(col * g_pitch, row * g_pitch, 10.0, sx, sy);
        int c = -2, r = -2;
        PickCellUnderCursor(sx, sy, c, r);
        EXPECT_EQ(c, col);
        EXPECT_EQ(r, row);
        EXPECT_EQ(g_pickedCell[0], col);
    }
    int c = 0, r = 5;
    ScreenToCell(-3, 10, c, r);  // outside the view
    EXPECT_EQ(c, -1);
    EXPECT_EQ(r, 0);
    ScreenToCell(2, 2, c, r);  // inside the view but over no quad
    EXPECT_EQ(c, -1);
    g_skipNextPick = 1;
    PickCellUnderCursor(200, 200, c, r);
    EXPECT_EQ(c, -1);
    EXPECT_EQ(g_skipNextPick, 0);
}

}  // namespace
}  // namespace kx::display
