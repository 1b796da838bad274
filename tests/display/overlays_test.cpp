// What is drawn over the view on the window only: the run's paths, the origin markers, the axis
// icon and the tool image. Pictures are compared pixel for pixel with small PNGs in
// tests/fixtures (KX_UPDATE_GOLDEN=1 rewrites them); the geometry the pictures come from is
// checked against values worked out by hand; the back buffer is never touched.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "definitions/current_tool.h"
#include "definitions/def_syntax.h"
#include "definitions/machine_file.h"
#include "definitions/tool_settings.h"
#include "definitions/tool_tables.h"
#include "display/path_overlays.h"
#include "display/redraw.h"
#include "display/tool_outline.h"
#include "display/view_png.h"
#include "display_fixture.h"
#include "nc/nc_move.h"
#include "nc/nurbs_moves.h"
#include "golden_compare.h"
#include "support/test_support.h"

namespace kx::display {
namespace {

constexpr platform::Colour kBackground = platform::MakeColour(0, 0, 0);

class OverlayTest : public DisplayTest {
  protected:
    void SetUp() override {
        DisplayTest::SetUp();
        ResetDefinitionFiles();
        ResetToolTables();
        ResetCurrentTool();
        ResetMachineDef();
        g_serviceHooks.allocToolOutline = AllocToolOutline;
        g_currentToolHooks.buildToolOutline = display::BuildToolOutline;
        MakeBlock(0, 0, -10, 40, 30, 0, 1.0);
        g_modelKind = MODEL_GRID;
        g_colours[COLOUR_BACKGROUND] = kBackground;
    }
    void TearDown() override {
        FreeNurbsBuffers();
        ResetToolTables();
        ResetCurrentTool();
        ResetMachineDef();
        DisplayTest::TearDown();
    }

    // A view of w x h with its own window picture; the axis icon stands 40 pixels in from the
    // lower left corner.
    void MakeWindow(int w, int h) {
        MakeView(w, h);
        ASSERT_TRUE(window_.Resize(w, h, kBackground));
        AttachWindowImage(&window_);
        g_panelRects[2] = PanelRect{0, 0, 0, h};
        g_viewCentre[0] = 20.0;
        g_viewCentre[1] = 15.0;
        g_viewCentre[2] = -5.0;
    }

    void ReadTools(const std::string& text) {
        g_defFiles.ttlPath = dir_.write("tools.ttl", text);
        ReadToolFile();
        ASSERT_EQ(g_defFiles.ttlLoaded, 1);
    }
    static void Select(int n) {
        g_currentToolNo = n;
        SelectCurrentTool(n, 1, 0.0);
        SelectCurrentTool(n, 0, g_pitch);
    }

    std::uint64_t BackBufferHash() const {
        std::uint64_t h = 1469598103934665603ull;
        for (int y = 0; y < g_viewHeight; ++y)
            for (int x = 0; x < g_viewWidth; ++x) h = (h ^ g_backBuffer.GetPixel(x, y)) * 1099511628211ull;
        return h;
    }

    void CheckGolden(const std::string& name) { test::ExpectGoldenPicture(window_, g_viewWidth, g_viewHeight, name); }

    // Pixels of the window that are not the background.
    int Drawn() const {
        int n = 0;
        for (int y = 0; y < g_viewHeight; ++y)
            for (int x = 0; x < g_viewWidth; ++x) n += window_.GetPixel(x, y) != kBackground;
        return n;
    }

    test::TempDir dir_;
    platform::Surface window_;
};

// ---- paths ---------------------------------------------------------------------------------------

void SetLine(int motion, double x0, double y0, double x1, double y1, double feed) {
    g_move = NcMove{};
    g_move.motion = motion;
    g_move.startM[0] = x0;
    g_move.startM[1] = y0;
    g_move.endM[0] = x1;
    g_move.endM[1] = y1;
    g_move.feed = feed;
}

// A quarter arc of radius r counter-clockwise in the X-Y plane around (cx, cy), from angle 0.
void SetQuarterArc(double cx, double cy, double r) {
    g_move = NcMove{};
    g_move.motion = MOVE_ARC_CCW;
    g_move.centreM[0] = cx;
    g_move.centreM[1] = cy;
    g_move.startM[0] = cx + r;
    g_move.startM[1] = cy;
    g_move.endM[0] = cx;
    g_move.endM[1] = cy + r;
    g_move.delta[0] = -r;
    g_move.delta[1] = r;
    g_move.u0[0] = 1.0;
    g_move.r0 = g_move.r1 = r;
    g_move.arcAngle = M_PI / 2;
    g_move.arcLength = M_PI / 2 * r;
}

TEST_F(OverlayTest, ArcsAreDrawnInPitchSegmentsAndNeverFewerThanThree) {
    struct Case {
        double radius, pitch;
        int segments;
    };
    // A quarter arc of length 10 (radius 20 / pi) at pitch 1: 10; a tiny one: 3; no pitch: 3.
    const Case cases[] = {{20.0 / M_PI, 1.0, 10}, {20.0 / M_PI, 0.3, 34}, {0.01, 1.0, 3}, {5.0, 0.0, 3}};
    for (const Case& c : cases) {
        SetQuarterArc(0, 0, c.radius);
        EXPECT_EQ(ArcSegments(c.pitch), c.segments) << c.radius << " at " << c.pitch;
    }
    // A helix counts its rise: a quarter of length 10 rising 10 is sqrt(200) long.
    SetQuarterArc(0, 0, 20.0 / M_PI);
    g_move.delta[2] = 10.0;
    EXPECT_EQ(ArcSegments(1.0), 15);
}

TEST_F(OverlayTest, RapidFeedAndRapidRateMovesAndArcsWithConstructionMarks) {
    MakeWindow(160, 120);
    SetAngles(0.0f, 0.0f);  // plan view: X to the right, Y up
    g_viewScale = 3.0;
    g_rapidFeedrate = 5000.0;
    g_constructionPointsOn = 1;
    const std::uint64_t before = BackBufferHash();
    MovePathStyle style;
    style.pens = g_pathPens[2];
    SetLine(MOVE_RAPID, 2, 28, 38, 28, 0);  // dotted
    DrawMovePath(g_windowDc, style);
    SetLine(MOVE_LINE, 2, 24, 38, 24, 800);  // solid
    DrawMovePath(g_windowDc, style);
    SetLine(MOVE_LINE, 2, 20, 38, 20, 5000);  // at the rapid rate: dash-dot
    DrawMovePath(g_windowDc, style);
    g_movePitch = 1.0;
    SetQuarterArc(5, 2, 20.0 / M_PI);
    DrawMovePath(g_windowDc, style);
    SetQuarterArc(30, 5, 0.5);
    DrawMovePath(g_windowDc, style);
    CheckGolden("overlay_paths.png");
    EXPECT_EQ(BackBufferHash(), before);

    // Rapids are hidden, marks and all, when the run started with Shift held.
    window_.Fill(kBackground);
    style.hideRapids = true;
    SetLine(MOVE_RAPID, 2, 28, 38, 28, 0);
    DrawMovePath(g_windowDc, style);
    EXPECT_EQ(Drawn(), 0);
}

// A quadratic NURBS that is exactly a quarter circle: centre (cx, cy), radius r, from angle 0
// to 90 degrees; the middle control point at the corner carries the weight sqrt(2) / 2.
void SetQuarterCircleNurbs(double cx, double cy, double r) {
    AllocNurbsBuffers();
    NurbsCurve& c = g_nurbs;
    c.order = 3;
    c.pointCount = 3;
    c.knotCount = 6;
    const double knots[6] = {0, 0, 0, 1, 1, 1};
    for (std::size_t i = 0; i < 6; ++i) c.knots[i] = knots[i];
    const double x[3] = {cx + r, cx + r, cx}, y[3] = {cy, cy + r, cy + r}, w[3] = {1, std::sqrt(0.5), 1};
    for (std::size_t i = 0; i < 3; ++i) {
        c.x[i] = x[i];
        c.y[i] = y[i];
        c.z[i] = 0.0;
        c.weights[i] = w[i];
    }
    g_move = NcMove{};
    g_move.motion = MOVE_NURBS;
}

// The same curve in its rational Bernstein form, independent of the knot-vector evaluation.
void QuarterCircleAt(double cx, double cy, double r, double u, double& x, double& y) {
    const double w = std::sqrt(0.5);
    const double b0 = (1 - u) * (1 - u), b1 = 2 * u * (1 - u) * w, b2 = u * u;
    const double sum = b0 + b1 + b2;
    x = ((cx + r) * (b0 + b1) + cx * b2) / sum;
    y = (cy * b0 + (cy + r) * (b1 + b2)) / sum;
}

TEST_F(OverlayTest, ANurbsMoveIsDrawnThroughItsCurvePointsWithItsMarkAtTheStart) {
    MakeWindow(160, 120);
    SetAngles(0.0f, 0.0f);  // plan view: X to the right, Y up
    g_viewScale = 3.0;
    // Radius 10: the quarter is 15.708 long (10 chords: 15.69), at pitch 2 in trunc(7.85) + 1 = 8
    // equal parameter steps.
    g_movePitch = 2.0;
    const double cx = 20.0, cy = 15.0, r = 10.0;
    MovePathStyle style;
    style.pens = g_pathPens[2];
    const platform::Colour pen = style.pens[0].colour, mark = g_extraPens[0].colour;
    ASSERT_NE(pen, mark);
    auto vertex = [&](int i) {
        double x = 0, y = 0;
        QuarterCircleAt(cx, cy, r, i / 8.0, x, y);
        std::int16_t sx = 0, sy = 0;
        ProjectPoint(x, y, 0.0, sx, sy);
        return platform::Point{sx, sy};
    };
    for (const int construction : {0, 1}) {
        window_.Fill(kBackground);
        g_constructionPointsOn = construction;
        SetQuarterCircleNurbs(cx, cy, r);
        DrawMovePath(g_windowDc, style);
        // Every step's point lies on the circle and starts a line in the path's solid pen (the
        // end point is each line's left-out last pixel).
        for (int i = 0; i < 8; ++i) {
            const platform::Point v = vertex(i);
            EXPECT_EQ(window_.GetPixel(v.x, v.y), pen) << i;
        }
        // The mark is a 3 x 3 square with a diagonal around the start, drawn before the curve:
        // the curve leaves the start upwards, so the lower corners and the right column keep it.
        const platform::Point s = vertex(0);
        for (const platform::Point q : {platform::Point{s.x - 1, s.y + 1}, platform::Point{s.x + 1, s.y + 1},
                                        platform::Point{s.x + 1, s.y}, platform::Point{s.x + 1, s.y - 1}})
            EXPECT_EQ(window_.GetPixel(q.x, q.y), construction ? mark : kBackground) << q.x << "," << q.y;
        // Nothing beyond the quarter: below the start and left of the end the view is empty.
        const platform::Point e = vertex(8);
        EXPECT_EQ(window_.GetPixel(s.x, s.y + 3), kBackground);
        EXPECT_EQ(window_.GetPixel(e.x - 3, e.y), kBackground);
    }
    // No curve, nothing drawn.
    window_.Fill(kBackground);
    FreeNurbsBuffers();
    DrawMovePath(g_windowDc, style);
    EXPECT_EQ(Drawn(), 0);
}

TEST_F(OverlayTest, CirclePointNormalisesTheMixOfItsTwoDirections) {
    const double c[3] = {1, 2, 3}, u[3] = {1, 0, 0}, t[3] = {0, 1, 0}, n[3] = {0, 0, 1};
    double out[3] = {-7, -7, -7};
    CirclePoint(c, u, t, n, 2.0, 1.0, 1.0, 0.5, out);
    EXPECT_NEAR(out[0], 1 + std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(out[1], 2 + std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(out[2], 3.5, 1e-12);
    double kept[3] = {-7, -7, -7};
    CirclePoint(c, u, t, n, 2.0, 0.0, 0.0, 0.5, kept);
    EXPECT_EQ(kept[0], -7.0);
}

// ---- markers and the axis icon ---------------------------------------------------------------

TEST_F(OverlayTest, MarkersAtZeroAndAtAWorkOffset) {
    MakeWindow(160, 120);
    SetAngles(315.0f, 45.0f);
    g_viewScale = 2.0;
    g_controlPoint[0] = 10.0;
    g_controlPoint[1] = 10.0;
    const std::uint64_t before = BackBufferHash();
    DrawMarkerLines(g_windowDc);
    // With no offset the work axes lie on the machine axes, shown as red dots on green.
    EXPECT_EQ(g_markerPoints.work, g_markerPoints.machine);
    CheckGolden("overlay_markers_zero.png");
    window_.Fill(kBackground);
    g_workOffset[0] = 15.0;
    g_workOffset[1] = 5.0;
    g_workOffset[2] = -2.0;
    DrawMarkerLines(g_windowDc);
    EXPECT_NE(g_markerPoints.work[0], g_markerPoints.machine[0]);
    CheckGolden("overlay_markers_offset.png");
    EXPECT_EQ(BackBufferHash(), before);
    // Without BASIC AXIS nothing is drawn, but the points are kept for the origin popup.
    window_.Fill(kBackground);
    g_basicAxisOn = 0;
    DrawMarkerLines(g_windowDc);
    EXPECT_EQ(Drawn(), 0);
}

TEST_F(OverlayTest, AxisIconInDefaultPlanAndTopSideViews) {
    struct Case {
        float azimuth, elevation;
        platform::Point x, y, z;  // arrow ends from the origin (40, 80)
        bool letters[3];
        const char* golden;
    };
    // s = 30: X end (40 + T(30 cos a), 80 - T(30 sin a cos e)), Y end (40 - T(30 sin a),
    // 80 - T(30 cos a cos e)), Z end (40, 80 + T(-30 sin e)).
    const Case cases[] = {
        {320.0f, 40.0f, {62, 94}, {59, 63}, {40, 61}, {true, true, true}, "overlay_axis_oblique.png"},
        {0.0f, 0.0f, {70, 80}, {40, 50}, {40, 80}, {true, true, false}, "overlay_axis_plan.png"},
        {90.0f, 90.0f, {40, 80}, {10, 80}, {40, 50}, {false, true, true}, "overlay_axis_side.png"},
    };
    for (const Case& c : cases) {
        MakeWindow(120, 120);
        SetAngles(c.azimuth, c.elevation);
        g_basicAxisOn = 0;
        DrawAxisTriad(g_windowDc);
        EXPECT_EQ(g_axisIcon.origin, (platform::Point{40, 80}));
        EXPECT_EQ(g_axisIcon.ends[0], c.x) << c.golden;
        EXPECT_EQ(g_axisIcon.ends[1], c.y) << c.golden;
        EXPECT_EQ(g_axisIcon.ends[2], c.z) << c.golden;
        for (int a = 0; a < 3; ++a) EXPECT_EQ(g_axisIcon.lettered[static_cast<std::size_t>(a)], c.letters[a]) << c.golden;
        CheckGolden(c.golden);
    }
    // The program's start-up view.
    MakeWindow(120, 120);
    SetAngles(315.0f, 45.0f);
    DrawAxisTriad(g_windowDc);
    CheckGolden("overlay_axis_default.png");
}

// ---- tool image ------------------------------------------------------------------------------

const char* const kTools =
    "MAGAZINE 1 BALL 10, 50\n"
    "LENGTH 80\n"
    "MAGAZINE 2 FLAT 10, 22\n"
    "MAGAZINE 3 VERTICAL 12, 2, 30\n"
    "LENGTH 55\n"
    "MAGAZINE 4 FLAT 10, 30\n"
    "LENGTH 45\n"
    "ARBOR 20, 10, 40, 15\n"
    "MAGAZINE 5 FLAT 8, 20\n"
    "LENGTH 40\n"
    "ARBOR2 20, 10, 30, 15\n"
    "MAGAZINE 6 BULL 10, 2, 25\n"
    "LENGTH 50\n"
    "ARBOR3 16, 10, 1, 24, 15, 0, 30\n"
    "MAGAZINE 7 FLAT 6, 10\n"
    "LENGTH 30\n"
    "ARBOR 0, 10, 0, 15\n";

TEST_F(OverlayTest, ProfilesOfABallAndOfAToolWithoutLength) {
    g_pitch = 1.0;
    ReadTools(kTools);
    // Ball D10, flute 50, LENGTH 80: the corner arc at pitch 1 in 5 points, z = 5 - sqrt(25 - x^2),
    // then the flute top and the tool top.
    Select(1);
    const double want[8][2] = {{0, 0},
                               {1, 5 - std::sqrt(24.0)},
                               {2, 5 - std::sqrt(21.0)},
                               {3, 1},
                               {4, 2},
                               {5, 5},
                               {5, 50},
                               {5, 80}};
    ASSERT_EQ(g_toolOutline.profileCount, 8);
    for (int k = 0; k < 8; ++k) {
        EXPECT_NEAR(g_toolOutline.profileRadius[static_cast<std::size_t>(k)], want[k][0], 1e-9) << k;
        EXPECT_NEAR(g_toolOutline.profileHeight[static_cast<std::size_t>(k)], want[k][1], 1e-6) << k;
    }
    EXPECT_EQ(g_toolOutline.cuttingPartEnd, 7);
    EXPECT_EQ(g_toolOutline.toolPartEnd, 8);
    EXPECT_EQ(g_toolOutline.pointCount, 8 * 36);
    // Turned by 90 degrees, point k lies on the Y axis.
    EXPECT_NEAR(g_toolOutline.ringY[5 * 36 + 9], 5.0, 1e-12);

    // Flat D10 without a length: the bottom, the flute top, then six radii high.
    Select(2);
    ASSERT_EQ(g_toolOutline.profileCount, 4);
    EXPECT_EQ(g_toolOutline.profileHeight[3], 30.0);
    EXPECT_EQ(g_toolOutline.toolPartEnd, 4);

    // A holder whose diameters are all 0 adds nothing after the tool top.
    Select(7);
    EXPECT_EQ(g_toolOutline.profileCount, g_toolOutline.toolPartEnd);
}

TEST_F(OverlayTest, HolderStagesFromOutsideAreHeldToTheBuffers) {
    g_pitch = 1.0;
    ReadTools(kTools);
    Select(4);
    ArborRecord holder = g_toolArbors[4];
    holder.count = 40;  // as a plug-in might hand it over
    for (float& d : holder.diameters) d = 20.0f;
    for (float& l : holder.lengths) l = 5.0f;
    display::BuildToolOutline(holder);
    EXPECT_LE(g_toolOutline.profileCount, kOutlineProfileMax);
    // Ten stages of two points each after the tool top.
    EXPECT_EQ(g_toolOutline.profileCount - g_toolOutline.toolPartEnd, 20);
}

TEST_F(OverlayTest, PlanViewBoundsAreASquareAroundTheTip) {
    MakeWindow(200, 150);
    g_pitch = 1.0;
    ReadTools(kTools);
    Select(2);
    SetAngles(0.0f, 0.0f);
    g_viewScale = 2.0;
    const double at[3] = {20, 15, 0};
    ProjectToolOutline(at);
    DrawToolOutline(g_windowDc);
    // The tip projects to the view's centre pixel (100, 75); d = T(5 * 2).
    EXPECT_EQ(g_blitRect.minX, 90);
    EXPECT_EQ(g_blitRect.maxX, 110);
    EXPECT_EQ(g_blitRect.minY, 65);
    EXPECT_EQ(g_blitRect.maxY, 85);
}

TEST_F(OverlayTest, ToolImagesInPlanSideObliqueAndPerspectiveViews) {
    struct View {
        float azimuth, elevation;
        int perspective;
        const char* golden;
    };
    const View views[] = {{0.0f, 0.0f, 0, "overlay_tools_plan.png"},
                          {0.0f, 90.0f, 0, "overlay_tools_side.png"},
                          {315.0f, 60.0f, 0, "overlay_tools_oblique.png"},
                          {330.0f, 60.0f, 1, "overlay_tools_perspective.png"}};
    g_pitch = 1.0;
    ReadTools(kTools);
    // The machine's attachment: two square stages on the holder of every tool with a length.
    g_machine.attachmentCount = 1;
    g_machine.currentAttachment = 0;
    g_attachments[0] = AttachmentRecord{1, 0, 2, {36.0f, 44.0f}, {10.0f, 12.0f}};
    for (const View& v : views) {
        MakeWindow(320, 200);
        g_perspective = v.perspective;
        g_eyeDistance = 400.0;
        SetAngles(v.azimuth, v.elevation);
        g_viewScale = 1.2;
        g_viewCentre[0] = 60.0;
        g_viewCentre[1] = 0.0;
        g_viewCentre[2] = 40.0;
        const std::uint64_t before = BackBufferHash();
        // Ball, vertical kind, no length, the three holder forms; the first with the attachment.
        const int tools[] = {1, 3, 2, 4, 5, 6};
        for (int i = 0; i < 6; ++i) {
            Select(tools[i]);
            const double at[3] = {i * 24.0, 0.0, 0.0};
            ProjectToolOutline(at);
            DrawToolOutline(g_windowDc);
        }
        CheckGolden(v.golden);
        EXPECT_EQ(BackBufferHash(), before);
    }
}

TEST_F(OverlayTest, AMovedToolImageLeavesNoStalePixels) {
    MakeWindow(200, 150);
    g_pitch = 1.0;
    ReadTools(kTools);
    Select(1);
    SetAngles(315.0f, 45.0f);
    g_viewScale = 1.5;
    RenderFullPicture();
    CopyBackBufferToWindow(g_viewRect);
    // Along a path, partly outside the view.
    double at[3] = {0, 0, 0};
    for (int i = 0; i <= 40; ++i) {
        at[0] = -20.0 + 2.0 * i;
        at[1] = 0.5 * i;
        at[2] = 10.0 - 0.4 * i;
        MoveToolImage(g_windowDc, g_backBuffer, at);
    }
    // A full repaint with the tool at its last place shows the same.
    platform::Surface fresh;
    ASSERT_TRUE(fresh.Resize(200, 150, kBackground));
    platform::Canvas dc(&fresh);
    dc.BlitFrom(g_backBuffer, 0, 0, 0, 0, 200, 150);
    ProjectToolOutline(at);
    DrawToolOutline(dc);
    int differ = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) differ += fresh.GetPixel(x, y) != window_.GetPixel(x, y);
    EXPECT_EQ(differ, 0);

    // An old box wholly outside the view copies nothing back; the new image is drawn all the same.
    g_blitRect = BlitRect{-50, -50, -90, -90};
    window_.Fill(kBackground);
    MoveToolImage(g_windowDc, g_backBuffer, at);
    EXPECT_GT(Drawn(), 0);
}

}  // namespace
}  // namespace kx::display
