// The mouse's view operations and measuring against values worked out by hand: turning in
// 2.5-degree steps scaled by the view's centre pixel, zooming by 1.1 per notch or per 20ths of the
// half width, moving the centre with the pointer, turning the light; curvature radii, the circle
// through three points and the picked-point list.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "display/measure.h"
#include "display/view_mouse.h"
#include "display_fixture.h"
#include "platform/clock.h"

namespace kx::display {
namespace {

class ViewMouseTest : public DisplayTest {
  protected:
    void SetUp() override {
        DisplayTest::SetUp();
        MakeBlock(0, 0, 0, 4, 4, 10, 1.0);  // 5 x 5 cells
        g_modelKind = MODEL_GRID;
        MakeView(884, 600);
    }
    // A drag step from (600, 300) by (dx, dy) with the view's centre at (582, 300).
    static DragStep Step(int dx, int dy) { return DragStep{{600 + dx, 300 + dy}, 582, 300}; }
};

TEST_F(ViewMouseTest, TurningStepsAreScaledByTheViewCentreAndWrap) {
    struct Case {
        float azimuth, elevation;
        int dx, dy;
        int steps;
        float wantAzimuth, wantElevation;
        int axis;
    };
    // 72 * 40 / 582 + 0.5 = 5.45: five steps of 2.5; 36 * 50 / 300 + 0.5 = 6.5: six steps.
    const Case cases[] = {
        {315.0f, 45.0f, 40, 0, 5, 327.5f, 45.0f, 1},   {350.0f, 45.0f, 40, 5, 5, 2.5f, 45.0f, 1},
        {5.0f, 45.0f, -40, 0, -5, 352.5f, 45.0f, 1},   {315.0f, 45.0f, 0, -50, 6, 315.0f, 60.0f, 2},
        {315.0f, 80.0f, 3, -50, 6, 315.0f, 90.0f, 2},  {315.0f, 10.0f, 0, 50, -6, 315.0f, 0.0f, 2},
    };
    for (const Case& c : cases) {
        SetAngles(c.azimuth, c.elevation);
        g_rotateAxis = 0;
        g_viewChanged = 0;
        platform::Point last{600, 300};
        DragView(MOUSE_ROTATE, Step(c.dx, c.dy), last);
        EXPECT_EQ(g_rotateSteps, c.steps) << c.dx << "," << c.dy;
        EXPECT_EQ(g_viewAzimuth, c.wantAzimuth) << c.dx << "," << c.dy;
        EXPECT_EQ(g_viewElevation, c.wantElevation) << c.dx << "," << c.dy;
        EXPECT_EQ(g_viewAngles[0], static_cast<double>(c.wantAzimuth));
        EXPECT_EQ(g_rotateAxis, c.axis);
        EXPECT_EQ(g_viewChanged, 1);
        EXPECT_EQ(last.x, 600 + c.dx);
    }
}

TEST_F(ViewMouseTest, AStepAtTheElevationLimitOnlyFollowsThePointer) {
    for (const auto& [elevation, dy] : std::vector<std::pair<float, int>>{{90.0f, -50}, {0.0f, 50}}) {
        SetAngles(315.0f, elevation);
        g_rotateAxis = 0;
        g_viewChanged = 0;
        g_viewTurned = 0;
        platform::Point last{600, 300};
        DragView(MOUSE_ROTATE, Step(0, dy), last);
        EXPECT_EQ(g_viewElevation, elevation);
        EXPECT_EQ(g_rotateAxis, 0);
        EXPECT_EQ(g_viewChanged, 0);
        EXPECT_EQ(g_viewTurned, 0);
        EXPECT_EQ(last.y, 300 + dy);
    }
}

TEST_F(ViewMouseTest, SmallMovesAddUpUntilTheyAct) {
    SetAngles(315.0f, 45.0f);
    platform::Point last{600, 300};
    DragView(MOUSE_ROTATE, Step(1, 1), last);  // |dx| + |dy| below 3: nothing
    EXPECT_EQ(last.x, 600);
    DragView(MOUSE_ROTATE, Step(3, 0), last);  // 72 * 3 / 582 + 0.5 < 1: no step, the point stays
    EXPECT_EQ(g_rotateSteps, 0);
    EXPECT_EQ(last.x, 600);
    EXPECT_EQ(g_viewAzimuth, 315.0f);
    DragView(MOUSE_ROTATE, Step(5, 0), last);  // 72 * 5 / 582 + 0.5 = 1.12: one step
    EXPECT_EQ(g_viewAzimuth, 317.5f);
    EXPECT_EQ(last.x, 605);
}

TEST_F(ViewMouseTest, ZoomDragsAndWheelNotches) {
    platform::Point last{600, 300};
    g_viewScale = 2.0;
    // 20 * 291 / 582 = 10 twentieths: 1.1^10.
    DragView(MOUSE_ZOOM, Step(291, 10), last);
    EXPECT_NEAR(g_viewScale, 2.0 * 2.5937424601, 1e-9);
    EXPECT_EQ(g_zoomedIn, 1);
    EXPECT_EQ(g_dragTick, 0);
    // Up by 30 with the centre 300 down: divided by 1.1^2.
    g_viewScale = 1.21;
    last = {600, 300};
    DragView(MOUSE_ZOOM, Step(0, -30), last);
    EXPECT_NEAR(g_viewScale, 1.0, 1e-12);
    EXPECT_EQ(g_zoomedOut, 1);

    g_viewScale = 1.331;
    WheelZoom(-3);
    EXPECT_NEAR(g_viewScale, 1.0, 1e-12);
    WheelZoom(2);
    EXPECT_NEAR(g_viewScale, 1.21, 1e-12);
    EXPECT_EQ(g_skipPanelPaint, 1);
}

TEST_F(ViewMouseTest, MovingTheViewKeepsTheModelUnderThePointer) {
    struct Case {
        float azimuth, elevation;
        double dX, dY, dZ;
    };
    // Scale 2, pointer moved by (10, 4): in plan view the centre goes -dx/s, +dy/s; from the side
    // at azimuth 90 and elevation 90, along Y by dx/s and along Z by dy/s.
    const Case cases[] = {{0.0f, 0.0f, -5.0, 2.0, 0.0}, {90.0f, 90.0f, 0.0, 5.0, 2.0}};
    for (const Case& c : cases) {
        SetAngles(c.azimuth, c.elevation);
        g_viewScale = 2.0;
        g_viewCentre[0] = g_viewCentre[1] = g_viewCentre[2] = 1.0;
        platform::Point last{600, 300};
        DragView(MOUSE_PAN, Step(10, 4), last);
        EXPECT_NEAR(g_viewCentre[0], 1.0 + c.dX, 1e-6);
        EXPECT_NEAR(g_viewCentre[1], 1.0 + c.dY, 1e-6);
        EXPECT_NEAR(g_viewCentre[2], 1.0 + c.dZ, 1e-6);
        EXPECT_EQ(g_viewTurned, 1);
    }
}

TEST_F(ViewMouseTest, TurningTheLight) {
    // Across: the light's azimuth turns like the view's.
    g_lightAngles[0] = 100.0;
    g_lightAngles[1] = 30.0;
    platform::Point last{600, 300};
    DragLight(Step(40, 0), last);
    EXPECT_EQ(g_lightAngles[0], 112.5);
    const double a = 112.5 * M_PI / 180, e = 30 * M_PI / 180;
    EXPECT_NEAR(g_lightVector[0], std::cos(a) * std::sin(e), 1e-12);
    EXPECT_NEAR(g_lightVector[2], std::cos(e), 1e-12);

    // Up: seen from azimuth 270 the tilt axis lies at azimuth 90; a light at azimuth 90 and 30
    // degrees from the vertical, (0, 0.5, 0.866), has tilt 0 and turns by six steps to 15 degrees
    // across the line of sight: p = r sin 15, z = r cos 15 with r = 0.866, x = -p, y = 0.5.
    SetAngles(270.0f, 45.0f);
    g_lightAngles[0] = 90.0;
    g_lightVector[0] = 0.0;
    g_lightVector[1] = 0.5;
    g_lightVector[2] = std::sqrt(0.75);
    last = {600, 300};
    DragLight(Step(0, -50), last);
    const double r = std::sqrt(0.75), t = 15 * M_PI / 180;
    EXPECT_EQ(g_rotateAxis, 2);
    EXPECT_NEAR(g_lightVector[0], -r * std::sin(t), 1e-6);
    EXPECT_NEAR(g_lightVector[1], 0.5, 1e-6);
    EXPECT_NEAR(g_lightVector[2], r * std::cos(t), 1e-6);
}

// ---- measuring ---------------------------------------------------------------------------------

TEST(MeasureTest, CircleThroughThreePoints) {
    struct Case {
        float p1[3], p2[3];
        double p3[3];
        double radius;
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, 1.0},          // in the X-Y plane
        {{0, 0, 0}, {0, 1, 1}, {0, 2, 0}, 1.0},          // only the Y-Z components decide
        {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, kLineRadius},  // in a line
        {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, kLineRadius},  // coincident
    };
    for (const Case& c : cases) EXPECT_NEAR(CircleRadius3Points(c.p1, c.p2, c.p3), c.radius, 1e-9);
}

TEST(MeasureTest, CurvatureRadiusOfThreeHeights) {
    struct Case {
        float zl, zr;
        double radius;
    };
    // zl = zr = 1 at pitch 1: centre (0, 1), radius 1; a ridge is negative; zl = 1, zr = 0: centre
    // (0.5, 1.5), radius sqrt(2.5) = 1.58 rounded to 1.6; flat when zl + zr = 0.
    const Case cases[] = {{1, 1, 1.0}, {-1, -1, -1.0}, {1, 0, 1.6}, {0.5f, -0.5f, kFlatRadius}, {0, 0, kFlatRadius}};
    for (const Case& c : cases) EXPECT_NEAR(CurvatureRadius(c.zl, c.zr, 1.0), c.radius, 1e-9) << c.zl << "," << c.zr;
}

TEST_F(ViewMouseTest, CurvatureOnTheGridUsesInnerNeighboursAtTheBorder) {
    // z = (col - 2)^2 along X, flat along Y.
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 5; ++r) SetZ(c, r, static_cast<float>((c - 2) * (c - 2)));
    double rx = 0, ry = 0;
    CurvatureAt(2, 2, rx, ry);
    EXPECT_NEAR(rx, 1.0, 1e-9);
    EXPECT_EQ(ry, kFlatRadius);
    // Column 0 is measured at column 1: heights 4, 1, 0 give zl = 3, zr = -1, a = 12 / 4 = 3,
    // x0 = (2 * 3 * 3 - 9 - 1) / 2 = 4, radius sqrt(3^2 + 4^2) = 5.
    CurvatureAt(0, 4, rx, ry);
    EXPECT_NEAR(rx, 5.0, 1e-9);
}

TEST_F(ViewMouseTest, AGridOfTwoCellsAlongAnAxisIsFlatThere) {
    MakeBlock(0, 0, 0, 1, 4, 10, 1.0);  // 2 x 5 cells
    for (int r = 0; r < 5; ++r) {
        SetZ(0, r, static_cast<float>(r * r));
        SetZ(1, r, static_cast<float>(r * r + 7));
    }
    double rx = 0, ry = 0;
    CurvatureAt(0, 2, rx, ry);
    EXPECT_EQ(rx, kFlatRadius);
    EXPECT_NEAR(ry, CurvatureRadius(-3.0f, 5.0f, 1.0), 1e-12);  // heights 1, 4, 9 around row 2
}

TEST_F(ViewMouseTest, PickedPointListOfAMeasuringSeries) {
    std::vector<float> points(3 * kPathPointCapacity);
    std::vector<std::uint8_t> pens(kPathPointCapacity);
    g_pathPoints = points.data();
    g_pathPenFlags = pens.data();
    g_pathPointCount = 0;
    const double a[3] = {1, 2, 3}, b[3] = {4, 6, 3};
    PickStore s = StorePickedPoint(1, a, 1, 2);
    EXPECT_EQ(s.distance, 0.0);
    s = StorePickedPoint(1, b, 4, 4);
    EXPECT_EQ(s.delta[0], 3.0);
    EXPECT_EQ(s.delta[1], 4.0);
    EXPECT_EQ(s.distance, 5.0);
    EXPECT_EQ(g_pathPointCount, 2);
    EXPECT_EQ(g_lastPickCell[0], 4);
    // Another mode writes the point past the end of the list without counting it.
    s = StorePickedPoint(5, a, 0, 0);
    EXPECT_EQ(g_pathPointCount, 2);
    EXPECT_EQ(points[6], 1.0f);
    // Watching a cell sets it and leaves the list alone.
    StorePickedPoint(8, b, 3, 1);
    EXPECT_EQ(g_watchedCell, 1 * g_gridNx + 3);
    // The 10,001st point of a series empties the list instead of being stored.
    g_pathPointCount = kPathPointCapacity;
    s = StorePickedPoint(1, a, 1, 1);
    EXPECT_TRUE(s.restarted);
    EXPECT_EQ(g_pathPointCount, 0);
    EXPECT_EQ(g_lastPickCell[0], -1);
    g_pathPoints = nullptr;
    g_pathPenFlags = nullptr;
}

}  // namespace
}  // namespace kx::display
