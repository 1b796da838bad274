#include "display/shaded_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "display/redraw.h"
#include "display_fixture.h"

namespace kx::display {
namespace {

using platform::MakeColour;

// The shade level of a facet worked out from the rules for the default view and light:
// base = T(nz * 49 / 2); r = 2n - L; t = E . r; level = T(base + (49 - base) q^8), q = t / |r|.
int LevelByHand(double nx, double ny, double nz, const double e[3], const double l[3]) {
    const int base = static_cast<int>(nz * 49.0 * 0.5);
    const double r[3] = {2 * nx - l[0], 2 * ny - l[1], 2 * nz - l[2]};
    const double t = e[0] * r[0] + e[1] * r[1] + e[2] * r[2];
    if (t <= 0) return base;
    const double q = t / std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    return std::min(49, static_cast<int>(base + (49 - base) * std::pow(q, 8)));
}

// Channel v of ramp level i.
int RampByHand(int v, int i) {
    return i < 25 ? static_cast<int>(v * (0.4 + i * 0.024)) : v + (255 - v) * (i - 25) / 24;
}

TEST_F(DisplayTest, ShadeLevelsOfFacets) {
    SetAngles(315.0f, 45.0f);
    // The default view: E = (sin 315 sin -45, cos 315 sin -45, cos 45) = (0.5, -0.5, 0.7071).
    const double e[3] = {0.5, -0.5, std::sqrt(0.5)};
    const double l[3] = {0.0, 0.0, 1.0};
    EXPECT_NEAR(g_eyeVector[0], e[0], 1e-12);
    EXPECT_NEAR(g_eyeVector[1], e[1], 1e-12);
    EXPECT_NEAR(g_eyeVector[2], e[2], 1e-12);
    const float up[3] = {0, 0, 1}, front[3] = {0, -1, 0}, right[3] = {1, 0, 0};
    EXPECT_EQ(ShadeLevel(up), LevelByHand(0, 0, 1, e, l));
    EXPECT_EQ(ShadeLevel(up), 25);  // 24 + 25 * 0.7071^8 = 25.56
    EXPECT_EQ(ShadeLevel(front), 0);
    EXPECT_EQ(ShadeLevel(right), 0);
    // A vertical face has base 0, but a highlight can raise it: light from +Y, eye towards -Y.
    SetAngles(0.0f, 90.0f);
    g_lightVector[0] = 0;
    g_lightVector[1] = 1;
    g_lightVector[2] = 0;
    EXPECT_EQ(ShadeLevel(front), 49);
    // A normal that is not a number (from a damaged height) still gives a level of the ramp.
    const float bad[3] = {std::nanf(""), 0, std::nanf("")};
    EXPECT_EQ(ShadeLevel(bad), 0);
}

TEST_F(DisplayTest, ShadeCellCodesPaintAndFlatQuads) {
    MakeBlock(0, 0, 0, 1, 1, 10, 1.0);  // 2 x 2 cells: one quad
    MakeView(100, 100);
    SetAngles(315.0f, 45.0f);
    const float up[3] = {0, 0, 1};
    g_flatShade = ShadeLevel(up);
    int group[2] = {-1, -1};
    float f1 = 0, f2 = 0;
    // Pens 2, 2, 5 on triangle 1 (N00, N10, N01): code 2 -> group 3, offset 150.
    SetAttr(0, 0, 2 << 1);
    SetAttr(1, 0, 2 << 1);
    SetAttr(0, 1, 5 << 1);
    ShadeCell(0, 1, 1, 0, 1, 1, group, f1, f2);
    EXPECT_EQ(group[0], g_flatShade + 150);
    EXPECT_EQ(group[1], g_flatShade + 150);  // a flat quad takes triangle 1's colour
    EXPECT_FLOAT_EQ(f1, static_cast<float>(std::cos(45.0 * 0.0174532925199433)));
    // Pens 2, 5, 0: no code; the flat quad falls through to the normals: plain level 25.
    SetAttr(0, 1, 0);
    SetAttr(1, 0, 5 << 1);
    SetAttr(0, 0, 2 << 1);
    ShadeCell(0, 1, 1, 0, 1, 1, group, f1, f2);
    EXPECT_EQ(group[0], 25);
    // Only triangle 1's corners painted: the flat quad is drawn all in the paint colour.
    SetAttr(0, 0, 1);
    SetAttr(1, 0, 1);
    SetAttr(0, 1, 1);
    SetAttr(1, 1, 0);
    ShadeCell(0, 1, 1, 0, 1, 1, group, f1, f2);
    EXPECT_EQ(group[0], g_flatShade + 450);
    EXPECT_EQ(group[1], g_flatShade + 450);
    // Cutting-direction colours: code 3 (vertical) on all corners -> group 4; bit 7 gives 0.
    g_colourMode = 1;
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 2; ++r) SetAttr(c, r, 0x30);
    ShadeCell(0, 1, 1, 0, 1, 1, group, f1, f2);
    EXPECT_EQ(group[0], g_flatShade + 200);
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 2; ++r) SetAttr(c, r, 0xB0);
    ShadeCell(0, 1, 1, 0, 1, 1, group, f1, f2);
    EXPECT_EQ(group[0], 25);
    // An interference step draws everything red.
    g_stepState = 4;
    ShadeCell(0, 1, 1, 0, 1, 1, group, f1, f2);
    EXPECT_EQ(group[0], g_flatShade + 500);
}

TEST_F(DisplayTest, SlopedQuadNormalsFollowTheirCellSizes) {
    // A plane rising 1 mm per mm along X: every triangle, whatever its size in cells, has the
    // normal (-1, 0, 1) / sqrt 2 and the same shade, also a last quad of 2 x 1 cells.
    MakeBlock(0, 0, 0, 2, 1, 10, 1.0);  // 3 x 2 cells
    MakeView(100, 100);
    SetAngles(315.0f, 45.0f);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 2; ++r) SetZ(c, r, static_cast<float>(c));
    const float n[3] = {static_cast<float>(-std::sqrt(0.5)), 0, static_cast<float>(std::sqrt(0.5))};
    int group[2];
    float f1, f2;
    ShadeCell(0, 1, 1, 0, 1, 1, group, f1, f2);
    EXPECT_EQ(group[0], ShadeLevel(n));
    ShadeCell(0, 2, 2, 0, 1, 1, group, f1, f2);  // ci = 2, cj = 1
    EXPECT_EQ(group[0], ShadeLevel(n));
    EXPECT_EQ(group[1], ShadeLevel(n));
    // The same plane rising along Y, in a quad of 1 x 2 cells.
    ResetWorkGrid();
    MakeBlock(0, 0, 0, 1, 2, 10, 1.0);
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 3; ++r) SetZ(c, r, static_cast<float>(r));
    const float ny[3] = {0, static_cast<float>(-std::sqrt(0.5)), static_cast<float>(std::sqrt(0.5))};
    ShadeCell(0, 1, 1, 0, 2, 2, group, f1, f2);  // ci = 1, cj = 2
    EXPECT_EQ(group[0], ShadeLevel(ny));
    EXPECT_EQ(group[1], ShadeLevel(ny));
}

// The plane z = 5 + x / 4 - y / 8 on 14 x 13 cells seen through a lattice of step 5: the last
// quad column is 3 cells wide (columns 10..13), the last quad row 2 cells high (rows 10..12), so
// the narrow quads are 3 x 5, 5 x 2 and, in the corner, 3 x 2 cells. Every triangle lies on the
// plane and must take its shade: from the unit normal (-1/4, 1/8, 1) / 1.0383 = (-0.2408,
// 0.1204, 0.9631), base T(0.9631 * 24.5) = 23, and with E = (sin a sin -20, cos a sin -20,
// cos 20) and L = (0, 0, 1): at azimuth 315 (last column near, last row far) q = 0.649 and
// 23 + 26 q^8 = 23.8; at azimuth 135 (last row near, last column far) q = 0.976 and 23 + 26 q^8
// = 44.3. A normal taken over the full step, or with the ratio of the spacings put on the X step
// or inverted, gives other levels for each narrow quad in both views (checked first).
TEST_F(DisplayTest, NarrowLastQuadsShadeAsThePlaneTheyLieOn) {
    MakeBlock(0, 0, 0, 13, 12, 10, 1.0);
    ASSERT_EQ(g_gridLastCol, 13);
    ASSERT_EQ(g_gridLastRow, 12);
    MakeView(400, 400);
    const double dzdx = 0.25, dzdy = -0.125;
    auto planeZ = [&](double x, double y) { return 5.0 + dzdx * x + dzdy * y; };
    for (int c = 0; c <= 13; ++c)
        for (int r = 0; r <= 12; ++r) SetZ(c, r, static_cast<float>(planeZ(c, r)));
    const double light[3] = {0.0, 0.0, 1.0};
    constexpr double kDegree = 0.0174532925199433;
    constexpr int k = 5;

    struct View {
        float azimuth;
        int level;
    };
    for (const View v : {View{315.0f, 23}, View{135.0f, 44}}) {
        SetAngles(v.azimuth, 20.0f);
        const double a = v.azimuth * kDegree, e = 20.0 * kDegree;
        const double eye[3] = {std::sin(a) * std::sin(-e), std::cos(a) * std::sin(-e), std::cos(e)};
        for (int m = 0; m < 3; ++m) ASSERT_NEAR(g_eyeVector[m], eye[m], 1e-9);
        // The level of a facet with the slopes sx, sy: normal (-sx, -sy, 1) made unit.
        auto levelOfSlopes = [&](double sx, double sy) {
            const double len = std::sqrt(sx * sx + sy * sy + 1.0);
            return LevelByHand(-sx / len, -sy / len, 1.0 / len, eye, light);
        };
        ASSERT_EQ(levelOfSlopes(dzdx, dzdy), v.level);
        // What the narrow quads would show with the height steps taken over the full step, with
        // the ratio of the spacings put on the X step, or with that ratio inverted.
        for (const auto& [ci, cj] : {std::pair{3, 5}, std::pair{5, 2}, std::pair{3, 2}}) {
            const double rx = static_cast<double>(ci) / k, ry = static_cast<double>(cj) / k;
            const double ratio = static_cast<double>(ci) / cj;
            ASSERT_NE(levelOfSlopes(dzdx * rx, dzdy * ry), v.level) << ci << "x" << cj;
            ASSERT_NE(levelOfSlopes(dzdx * ratio, dzdy / ratio), v.level) << ci << "x" << cj;
            ASSERT_NE(levelOfSlopes(dzdx, dzdy / (ratio * ratio)), v.level) << ci << "x" << cj;
        }

        CentreViewOnModel();
        g_viewScale = 12.0;
        g_optimizeDots = 66.0;  // k = T(66 / (12 / 0.9) + 0.5) = T(5.45) = 5
        SetLatticeStep(1);
        ASSERT_EQ(g_latticeStep, k);
        ASSERT_EQ(g_latticeCounts.lastQuadX, 2);
        ASSERT_EQ(g_latticeCounts.lastQuadY, 2);
        ASSERT_EQ(g_latticeCounts.remX, 3);
        ASSERT_EQ(g_latticeCounts.remY, 2);
        const platform::Colour colour =
            MakeColour(RampByHand(127, v.level), RampByHand(127, v.level), RampByHand(255, v.level));
        for (int qa = 0; qa <= 2; ++qa) {
            for (int qb = 0; qb <= 2; ++qb) {
                const LatticeQuad q = QuadAt(qa, qb, k);
                int group[2] = {-1, -1};
                float f1 = 0, f2 = 0;
                ShadeCell(q.i, q.i + q.ci, q.ci, q.j, q.j + q.cj, q.cj, group, f1, f2);
                EXPECT_GT(f1, 0.0f);
                EXPECT_GT(f2, 0.0f);
                EXPECT_EQ(group[0], v.level) << v.azimuth << ": quad " << qa << "," << qb;
                EXPECT_EQ(group[1], v.level) << v.azimuth << ": quad " << qa << "," << qb;
            }
        }
        // Both ways of drawing show it at the centroids of every triangle: the full picture and
        // the incremental redraw of the whole view over a blackened back buffer.
        auto expectPictureShade = [&](const char* how) {
            for (int qa = 0; qa <= 2; ++qa) {
                for (int qb = 0; qb <= 2; ++qb) {
                    const LatticeQuad q = QuadAt(qa, qb, k);
                    for (const double t : {1.0 / 3.0, 2.0 / 3.0}) {
                        const double x = q.i + q.ci * t, y = q.j + q.cj * t;
                        std::int16_t sx, sy;
                        ProjectPoint(x, y, planeZ(x, y), sx, sy);
                        EXPECT_EQ(g_backBuffer.GetPixel(sx, sy), colour)
                            << how << " " << v.azimuth << ": quad " << qa << "," << qb << " at " << t;
                    }
                }
            }
        };
        RenderFullPicture();
        expectPictureShade("full");
        g_backDc.FillRect(g_backBuffer.bounds(), MakeColour(0, 0, 0));
        g_dirtyRect = DirtyRect{};
        GrowDirtyRect(0, 0);
        GrowDirtyRect(399, 399);
        RedrawDirtyRegion(g_backDc, 0);
        expectPictureShade("redraw");
    }
}

// The default view of a uniform block: the top exactly in WORK COLOR, the walls at level 0 of
// its ramp, a white background; the same for the block drawn as a grid of quads.
TEST_F(DisplayTest, DefaultViewOfUniformBlock) {
    MakeBlock(0, 0, 0, 100, 60, 30, 1.0);
    MakeView(400, 300);
    SetAngles(315.0f, 45.0f);
    const double e[3] = {0.5, -0.5, std::sqrt(0.5)}, l[3] = {0, 0, 1};
    const int topLevel = LevelByHand(0, 0, 1, e, l), wallLevel = LevelByHand(0, -1, 0, e, l);
    ASSERT_EQ(wallLevel, LevelByHand(1, 0, 0, e, l));
    const platform::Colour work = MakeColour(127, 127, 255);
    const platform::Colour top =
        MakeColour(RampByHand(127, topLevel), RampByHand(127, topLevel), RampByHand(255, topLevel));
    const platform::Colour wall =
        MakeColour(RampByHand(127, wallLevel), RampByHand(127, wallLevel), RampByHand(255, wallLevel));
    ASSERT_EQ(top, work);
    ASSERT_EQ(wall, MakeColour(50, 50, 102));
    for (int kind : {MODEL_UNIFORM, MODEL_GRID}) {
        g_modelKind = kind;
        ShowModel();
        std::int16_t x, y;
        ProjectPoint(50, 30, 30, x, y);  // middle of the top
        EXPECT_EQ(g_backBuffer.GetPixel(x, y), top) << kind;
        ProjectPoint(50, 0, 15, x, y);  // middle of the front wall (row 0)
        EXPECT_EQ(g_backBuffer.GetPixel(x, y), wall) << kind;
        ProjectPoint(100, 30, 15, x, y);  // middle of the right wall (last column)
        EXPECT_EQ(g_backBuffer.GetPixel(x, y), wall) << kind;
        EXPECT_EQ(g_backBuffer.GetPixel(1, 1), MakeColour(255, 255, 255)) << kind;
        EXPECT_EQ(g_backBuffer.GetPixel(398, 298), MakeColour(255, 255, 255)) << kind;
        int inTop = 0;
        for (auto p : g_backBuffer.pixels()) inTop += platform::ColourOf(p) == top;
        EXPECT_GT(inTop, 20000) << kind;
    }
}

TEST_F(DisplayTest, PaintCopiesOrRendersByTheRunState) {
    platform::Surface window(200, 150, MakeColour(1, 2, 3));
    AttachWindowImage(&window);
    MakeView(200, 150);
    // No model: only the background.
    g_viewChanged = 1;
    PaintView();
    for (auto p : window.pixels()) ASSERT_EQ(platform::ColourOf(p), MakeColour(255, 255, 255));

    MakeBlock(0, 0, 0, 40, 30, 10, 1.0);
    SetAngles(315.0f, 45.0f);
    CentreViewOnModel();
    FitViewToModel();
    ProjectLattice();
    g_viewChanged = 1;
    PaintView();
    EXPECT_EQ(g_viewChanged, 0);
    std::int16_t x, y;
    ProjectPoint(20, 15, 10, x, y);
    EXPECT_EQ(window.GetPixel(x, y), MakeColour(127, 127, 255));

    // A paused run: a paint only copies, so what the back buffer holds reaches the window.
    g_runMode = RUN_REAL;
    g_runPaused = 1;
    g_backBuffer.SetPixel(x, y, MakeColour(9, 9, 9));
    window.SetPixel(0, 0, MakeColour(7, 7, 7));  // an overlay drawn on the window only
    PaintView();
    EXPECT_EQ(window.GetPixel(x, y), MakeColour(9, 9, 9));
    EXPECT_EQ(window.GetPixel(0, 0), MakeColour(255, 255, 255));
    // An active run renders at every paint.
    g_runPaused = 0;
    PaintView();
    EXPECT_EQ(window.GetPixel(x, y), MakeColour(127, 127, 255));
}

TEST_F(DisplayTest, MeshModeDrawsTheWireframeInWorkColour) {
    MakeBlock(0, 0, 0, 20, 20, 10, 1.0);
    MakeView(200, 200);
    SetAngles(315.0f, 45.0f);
    SetZ(10, 10, 5.0f);
    g_meshMode = 1;
    ShowModel();
    int work = 0, other = 0;
    for (auto p : g_backBuffer.pixels()) {
        const platform::Colour c = platform::ColourOf(p);
        if (c == MakeColour(127, 127, 255))
            ++work;
        else if (c != MakeColour(255, 255, 255))
            ++other;
    }
    EXPECT_GT(work, 500);
    EXPECT_EQ(other, 0);
}

TEST_F(DisplayTest, ALatticeOfAnEarlierGridIsNotUsed) {
    MakeBlock(0, 0, 0, 50, 50, 10, 1.0);
    MakeView(200, 200);
    SetAngles(315.0f, 45.0f);
    g_modelKind = MODEL_GRID;
    CentreViewOnModel();
    g_viewScale = 50.0;
    SetLatticeStep(1);  // step 1: 51 x 51 nodes
    // A smaller grid in the same buffers, with no new lattice step yet.
    ResetWorkGrid();
    MakeBlock(0, 0, 0, 10, 10, 10, 1.0);
    g_modelKind = MODEL_GRID;
    EXPECT_FALSE(LatticeReady());
    DrawShadedModel();    // refuses the stale lattice
    RenderFullPicture();  // projects anew for the present grid
    EXPECT_TRUE(LatticeReady());
    EXPECT_EQ(g_latticeCounts.nodesX, 11);
}

TEST_F(DisplayTest, OneCellWideGridAndZeroExtentDoNotDivideByZero) {
    MakeBlock(0, 0, 0, 10, 10, 5, 1.0);
    MakeView(100, 100);
    // Make the grid one column wide in place.
    g_gridNx = 1;
    g_gridLastCol = 0;
    g_gridCells = g_gridNy;
    g_modelMax[0] = g_gridOrigin[0];
    SetAngles(315.0f, 45.0f);
    g_modelKind = MODEL_GRID;
    ShowModel();
    EXPECT_EQ(g_latticeStep, 1);
    EXPECT_EQ(g_latticeCounts.nodesX, 1);
    EXPECT_EQ(g_latticeCounts.lastQuadX, -1);
    // A zero pitch and a view without size leave finite, positive values.
    g_pitch = 0.0;
    SetLatticeStep(1);
    EXPECT_GE(g_latticeStep, 1);
    g_viewWidth = g_viewHeight = 0;
    FitViewToModel();
    EXPECT_TRUE(std::isfinite(g_viewScale));
    EXPECT_GT(g_viewScale, 0.0);
    EXPECT_GE(g_latticeStep, 1);
}

}  // namespace
}  // namespace kx::display
