// The mouse as a user drives it: the real start-up on the headless back end, a workpiece defined
// from the command line, then scripted presses, moves, releases and wheel turns on the virtual
// clock. The view the window was left with is checked against values worked out by hand; the
// view rectangle is (140, 15)-(1024, 768), so its centre pixel is (582, 391).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/keyboard.h"
#include "app/main_window.h"
#include "app/mouse.h"
#include "app/startup.h"
#include "app/status_panel.h"
#include "app/view_overlays.h"
#include "display/colours.h"
#include "display/measure.h"
#include "display/path_overlays.h"
#include "display/shaded_render.h"
#include "display/view_surfaces.h"
#include "display/view_transform.h"
#include "model/dmf_format.h"
#include "model/picked_points.h"
#include "model/service_hooks.h"
#include "model/view_settings.h"
#include "model/view_values.h"
#include "model/work_grid.h"
#include "platform/clock.h"
#include "model/run_values.h"
#include "platform/dialog.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/headless/headless_file_dialog.h"
#include "support/test_support.h"
#include "scripted_window.h"
#include "ui/wiring.h"

namespace kx {
namespace {

using namespace platform;


// What the mouse handed to the seams of features built elsewhere.
std::vector<std::string> g_seamCalls;
HeadlessBackend* g_scriptBackend = nullptr;
void (*g_realAxisTriad)() = nullptr;
bool g_originClickAdded = false;

void RecordRepair(int kind, float height, float width) {
    g_seamCalls.push_back("repair " + std::to_string(kind) + " " + std::to_string(height) + " " +
                          std::to_string(width));
}
void RecordEndStroke() {
    g_seamCalls.push_back("end stroke");
}
void RecordPathPoint(float width) {
    g_seamCalls.push_back("path point " + std::to_string(width));
}
WindowId RecordOriginPopup(WindowId, Point) {
    g_seamCalls.push_back("origin popup");
    return NO_WINDOW;
}
// After the first picture with the markers, a right press on the work origin's marker.
void AxisTriadThenClickOrigin() {
    g_realAxisTriad();
    if (g_originClickAdded || g_modelKind == MODEL_NONE) return;
    g_originClickAdded = true;
    const Point o = display::g_markerPoints.work[0];
    g_scriptBackend->AddScript("mouse rdown " + std::to_string(o.x + 3) + " " + std::to_string(o.y + 3) +
                               "\nmouse rup " + std::to_string(o.x + 3) + " " + std::to_string(o.y + 3) +
                               "\nclose\n");
}

// The view as the user left it.
struct Left {
    float azimuth = 0, elevation = 0;
    double scale = 0, fitScale = 0;
    double centre[3] = {0, 0, 0};
    int mouseMode = 0;
    int bandMode = 0;
    double controlX = 0;
    int stale = -1;
    MenuId modePopup = NO_MENU;
    int pointCount = 0;
    std::string radiusX, count;
    std::string maxZCell;  // the panel's MAX-Z as drawn last
    double light[3] = {0, 0, 0};
    float maxZ = 0;
    int cellsAt[2] = {0, 0};  // cells at the welded height, cells below the top
    // The inspection: the window, the cell picked last, its lattice point, the projection, and the
    // Basic Model pair on the panel.
    Surface picture;
    int picked[2] = {-1, -1};
    Point cellPoint{};
    ViewProjection projection{};
    std::string pairA, pairB;
    Colour plus = 0, minus = 0;
    // The origin popups that closed: their line about the two origins and the Z value.
    std::vector<std::string> popups;
};

class MouseScriptTest : public test::ScriptedWindowTest {
  protected:
    void SetUp() override {
        test::ScriptedWindowTest::SetUp();
        left_ = Left{};
        g_seamCalls.clear();
        g_scriptBackend = backend_.get();
        g_originClickAdded = false;
    }
    void OtherWindowClosing(WindowId w) override {
        if (const DialogTemplate* t = GetDialogTemplate(w); t != nullptr && t->id == 225)
            left_.popups.push_back(GetDlgItemText(w, 1049) + " |" + GetDlgItemText(w, 1052));
    }
    void WindowClosing(WindowId w) override {
        left_.azimuth = g_viewAzimuth;
        left_.elevation = g_viewElevation;
        left_.scale = display::g_viewScale;
        for (int k = 0; k < 3; ++k) left_.centre[k] = g_viewCentre[k];
        left_.mouseMode = g_mouseMode;
        left_.bandMode = g_bandMode;
        left_.controlX = g_controlPoint[0];
        left_.modePopup = g_modePopup;
        left_.pointCount = g_pathPointCount;
        for (int k = 0; k < 3; ++k) left_.light[k] = g_lightVector[k];
        left_.radiusX = PanelCellShown(53).text;
        left_.count = PanelCellShown(45).text;
        left_.maxZCell = PanelCellShown(67).text;
        left_.maxZ = -1e30f;
        for (int c = 0; c < g_gridCells; ++c) {
            left_.maxZ = std::max(left_.maxZ, g_workZ[c]);
            left_.cellsAt[0] += g_workZ[c] == 0.75f;
            left_.cellsAt[1] += g_workZ[c] < 0.0f;
        }
        left_.picture = *GetWindowImage(w);
        left_.picked[0] = display::g_lastPickCell[0];
        left_.picked[1] = display::g_lastPickCell[1];
        if (left_.picked[0] >= 0 && left_.picked[0] < g_gridNx && left_.picked[1] >= 0 &&
            left_.picked[1] < g_gridNy) {
            const int index = left_.picked[0] + left_.picked[1] * g_gridNx;
            left_.cellPoint = {g_latticePoints[index], g_latticePoints[index + g_gridCells]};
        }
        left_.projection = display::CurrentProjection();
        left_.pairA = PanelCellShown(51).text;
        left_.pairB = PanelCellShown(52).text;
        left_.plus = display::g_extraPens[1].colour;
        left_.minus = display::g_extraPens[2].colour;
        // The window against a fresh render with the overlays at their last place.
        const Surface& shown = left_.picture;
        display::RenderFullPicture();
        DrawOverlaysIntoBackBuffer(w);
        left_.stale = 0;
        for (int y = g_viewRect.top; y < g_viewRect.bottom; ++y)
            for (int x = g_viewRect.left; x < g_viewRect.right; ++x)
                left_.stale += shown.GetPixel(x, y) != display::g_backBuffer.GetPixel(x, y);
        display::CentreViewOnModel();
        display::FitViewToModel();
        left_.fitScale = display::g_viewScale;
    }

    Left left_;
};

TEST_F(MouseScriptTest, TurningDragsStepByTwoAndAHalfDegreesAndStopAtTheLimits) {
    struct Case {
        const char* script;
        float azimuth, elevation;
    };
    // 72 * 40 / 582 + 0.5 = 5.45: 5 steps; 36 * 200 / 391 + 0.5 = 18.9: 18 steps up to the limit;
    // dragging down 300: 36 * 300 / 391 + 0.5 = 28.1, 28 steps, stopped at 0. A slow release
    // (100 ms after the last step) leaves the view where it is.
    const Case cases[] = {
        {"mouse ldown 600 300\nmouse move 640 300\nwait 100\nmouse lup 640 300", 327.5f, 45.0f},
        {"mouse ldown 600 300\nmouse move 600 100\nmouse move 600 50\nwait 100\nmouse lup 600 50", 315.0f,
         90.0f},
        {"mouse ldown 600 300\nmouse move 600 600\nwait 100\nmouse lup 600 600", 315.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SetUp();
        Run(c.script);
        EXPECT_EQ(left_.azimuth, c.azimuth) << c.script;
        EXPECT_EQ(left_.elevation, c.elevation) << c.script;
        EXPECT_EQ(left_.mouseMode, 11);
        EXPECT_EQ(left_.stale, 0) << c.script;
        TearDown();
    }
}

TEST_F(MouseScriptTest, AQuickReleaseKeepsTheViewTurningUntilTheNextPress) {
    // Released at once after a step of 5: timer 2 turns 12.5 degrees every 10 ms; 50 ms give
    // five turns (327.5 + 62.5 = 390 -> 30); the next press ends it.
    Run("mouse ldown 600 300\nmouse move 640 300\nmouse lup 640 300\nwait 50\nmouse ldown 700 700\nwait 50\n"
        "mouse lup 700 700");
    EXPECT_EQ(left_.azimuth, 30.0f);
}

TEST_F(MouseScriptTest, WheelNotchesZoomByOnePointOneEach) {
    struct Case {
        const char* script;
        double ratio;
    };
    const Case cases[] = {
        {"wheel 240\nwait 600", 1.21}, {"wheel 60\nwait 600", 1.1}, {"wheel -360\nwait 600", 1 / 1.331}};
    for (const Case& c : cases) {
        SetUp();
        Run(c.script);
        EXPECT_NEAR(left_.scale / left_.fitScale, c.ratio, 1e-9) << c.script;
        EXPECT_EQ(left_.stale, 0) << c.script;
        TearDown();
    }
}

TEST_F(MouseScriptTest, CtrlDragZoomsAndTheRightButtonSwitchesToMoving) {
    // Ctrl held: 20 * 291 / 582 = 10 twentieths, 1.1^10.
    Run("keydown 17\nmouse ldown 600 300\nmouse move 891 300\nwait 100\nmouse lup 891 300\nkeyup 17");
    EXPECT_NEAR(left_.scale / left_.fitScale, 2.5937424601, 1e-9);
    EXPECT_EQ(left_.azimuth, 315.0f);
}

TEST_F(MouseScriptTest, WithRightClickAPressDuringADragTogglesMoving) {
    // RBUTTONCLICK: the right press turns the drag into moving; the next one back into turning.
    Run("mouse ldown 600 300\nmouse rdown 600 300\nmouse rup 600 300\nmouse move 640 300\n"
        "mouse rdown 640 300\nmouse rup 640 300\nmouse move 680 300\nwait 100\nmouse lup 680 300");
    EXPECT_EQ(left_.azimuth, 327.5f);  // only the second move turned
    EXPECT_NE(left_.centre[0], 0.0);
}

TEST_F(MouseScriptTest, TheBandZoomsOnlyWhenLargeEnough) {
    // Under 5 pixels in one direction: nothing, the band stays armed.
    Run("key Z\nmouse ldown 300 200\nmouse move 303 400\nmouse lup 303 400");
    EXPECT_EQ(left_.bandMode, 1);
    EXPECT_NEAR(left_.scale / left_.fitScale, 1.0, 1e-12);
    TearDown();
    // 221 x 100 in a view of 884 x 753: 884 div 221 = 4 < 753 div 100 = 7, so the scale grows by 4.
    SetUp();
    Run("key Z\nmouse ldown 300 200\nmouse move 521 300\nmouse lup 521 300");
    EXPECT_EQ(left_.bandMode, 0);
    EXPECT_NEAR(left_.scale / left_.fitScale, 4.0, 1e-12);
}

TEST_F(MouseScriptTest, TheModePopupChoosesAModeAndADismissedOneEatsTheNextPress) {
    Run("popup 250\nmouse rdown 600 300\nmouse rup 600 300");
    EXPECT_EQ(left_.mouseMode, 1);
    ASSERT_EQ(backend_->Popups().size(), 1u);
    EXPECT_EQ(backend_->Popups()[0].menu, left_.modePopup);
    TearDown();
    SetUp();
    Run("popup cancel\nmouse rdown 600 300\nmouse rup 600 300\nmouse ldown 600 300\nmouse move 640 300\n"
        "wait 100\nmouse lup 640 300");
    EXPECT_EQ(left_.azimuth, 315.0f);
}

TEST_F(MouseScriptTest, AJogPressRepeatsAfterHalfASecond) {
    // The X "+" button (cell 16, 5..20 x 37..52): one least increment (1/1000) at the press; the
    // first repeat 500 ms later adds trunc(1.5) = 1 more.
    Run("mouse ldown 12 44\nwait 499\nmouse lup 12 44");
    EXPECT_NEAR(left_.controlX, 0.001, 1e-12);
    TearDown();
    SetUp();
    Run("mouse ldown 12 44\nwait 500\nmouse lup 12 44");
    EXPECT_NEAR(left_.controlX, 0.002, 1e-12);
    TearDown();
    // The "-" column moves the other way.
    SetUp();
    Run("mouse ldown 27 44\nmouse lup 27 44");
    EXPECT_NEAR(left_.controlX, -0.001, 1e-12);
}

void InstallRecordingSeams() {
    g_mouseSeams.applyRepairTool = RecordRepair;
    g_mouseSeams.endRepairStroke = RecordEndStroke;
    g_mouseSeams.addPickedPathPoint = RecordPathPoint;
    g_mouseSeams.openOriginPopup = RecordOriginPopup;
}

TEST_F(MouseScriptTest, RepairToolsAndBrushStrokesGoToTheirFeatures) {
    // 251 welding: a press and a move apply the tool with WELDING(HEIGHT) and (WIDTH); the release
    // ends the stroke. 255 brush: a press adds a path point of BRUSH(WIDTH).
    Run("popup 251\nmouse rdown 600 300\nmouse rup 600 300\nmouse ldown 600 300\nmouse move 620 300\n"
        "mouse lup 620 300\npopup 255\nmouse rdown 600 300\nmouse rup 600 300\nmouse ldown 600 300\n"
        "mouse lup 600 300",
        "WELDING(HEIGHT)=0.75\nWELDING(WIDTH)=4\nBRUSH(WIDTH)=2.5\n", InstallRecordingSeams);
    EXPECT_EQ(g_seamCalls,
              (std::vector<std::string>{"repair 1 0.750000 4.000000", "repair 1 0.750000 4.000000",
                                        "end stroke", "path point 2.500000", "end stroke"}));
}

// The real repair tools behind the mouse: one welding press over the middle of the block raises a
// round spot of WELDING(WIDTH) 4 by WELDING(HEIGHT) 0.75 - at pitch 0.25 the cells within 8 cells
// of the one under the pointer, 197 of them.
TEST_F(MouseScriptTest, TheWeldingToolRaisesARoundSpotWhereTheUserPresses) {
    Run("popup 251\nmouse rdown 600 300\nmouse rup 600 300\nmouse ldown 582 391\nmouse lup 582 391",
        "WELDING(HEIGHT)=0.75\nWELDING(WIDTH)=4\n");
    EXPECT_FLOAT_EQ(left_.maxZ, 0.75f);
    EXPECT_EQ(left_.cellsAt[0], 197);
    EXPECT_EQ(left_.cellsAt[1], 0);
    // The panel shows the raised top at once (the block's top was 0).
    EXPECT_EQ(left_.maxZCell, "\t\t    0.750");
}

TEST_F(MouseScriptTest, ARightPressOnTheWorkOriginOpensTheOriginPopup) {
    Run(
        "wait 10", "",
        [] {
            InstallRecordingSeams();
            g_realAxisTriad = display::g_paintHooks.drawAxisTriad;
            display::g_paintHooks.drawAxisTriad = AxisTriadThenClickOrigin;
        },
        false);
    EXPECT_TRUE(g_originClickAdded);
    EXPECT_EQ(g_seamCalls, (std::vector<std::string>{"origin popup"}));
    EXPECT_TRUE(backend_->Popups().empty());
}

// The real popup: shown while the right button is held on the work origin's marker, with the
// work offset in effect.
void AxisTriadThenClickOriginWithOffset() {
    if (!g_originClickAdded && g_modelKind != MODEL_NONE) {
        g_englishUi = 1;
        g_workOffset[0] = g_workOffset[1] = 0.0;
        g_workOffset[2] = 0.001;
    }
    AxisTriadThenClickOrigin();
}

TEST_F(MouseScriptTest, TheOriginPopupShowsAWorkOffsetOfAThousandthWhileTheButtonIsHeld) {
    Run(
        "wait 10", "",
        [] {
            g_realAxisTriad = display::g_paintHooks.drawAxisTriad;
            display::g_paintHooks.drawAxisTriad = AxisTriadThenClickOriginWithOffset;
        },
        false);
    EXPECT_TRUE(g_originClickAdded);
    // Closed by the release, before the window.
    EXPECT_EQ(left_.popups, (std::vector<std::string>{"different from Machine One. |    0.001"}));
    EXPECT_EQ(g_originPopupOpen, 0);
    EXPECT_TRUE(backend_->Popups().empty());
}

TEST_F(MouseScriptTest, AMeasuringDragOnTheFlatTopReadsPlane) {
    // 250 measuring: the press picks a point, a move to the same pixel picks the same cell again
    // and adds nothing, a move elsewhere on the top adds the second point.
    Run("popup 250\nmouse rdown 600 300\nmouse rup 600 300\nmouse ldown 600 300\nmouse move 600 300\n"
        "mouse move 640 310\nmouse lup 640 310");
    EXPECT_EQ(left_.pointCount, 2);
    EXPECT_EQ(left_.radiusX, "\t*PLANE*");
}

TEST_F(MouseScriptTest, WithRightPressMovingLastsAsLongAsTheButtonIsHeld) {
    // RBUTTONDOWN: held, the drag moves the view; released, it turns again (5 steps).
    Run("mouse ldown 600 300\nmouse rdown 600 300\nmouse move 640 300\nmouse rup 640 300\nmouse move 680 "
        "300\n"
        "wait 100\nmouse lup 680 300",
        "[Mouse]\nMOVE SWITCH=RBUTTONDOWN\n");
    EXPECT_EQ(left_.azimuth, 327.5f);
    EXPECT_NE(left_.centre[0], 0.0);
}

TEST_F(MouseScriptTest, TheLightTurnsAcrossTheLineOfSight) {
    // 261 light; from the start-up light (0, 0, 1) seen from azimuth 315 the tilt axis lies at
    // azimuth 45; up by 100: 36 * 100 / 391 + 0.5 = 9.7, nine steps, 22.5 degrees.
    Run("popup 261\nmouse rdown 600 300\nmouse rup 600 300\nmouse ldown 600 300\nmouse move 600 200\nwait "
        "100\n"
        "mouse lup 600 200");
    const double t = 22.5 * M_PI / 180, half = std::sqrt(0.5);
    EXPECT_NEAR(left_.light[0], -std::sin(t) * half, 1e-6);
    EXPECT_NEAR(left_.light[1], std::sin(t) * half, 1e-6);
    EXPECT_NEAR(left_.light[2], std::cos(t), 1e-6);
    EXPECT_EQ(left_.mouseMode, 14);
}

// The inspection's block: 120 x 80 as the others, but away from the machine origin, so that the
// view's points (from the grid origin) and the machine's differ. Given after the fixture's -D, it
// is the one taken.
const std::string kInspectedBlock = " -D(130,85,0,10,5,-30)";

// A Basic Model DMF on that block's grid (origin 10, 5, pitch 0.25, 481 x 321 cells, floor -30)
// with the given height at each cell.
template <typename Height>
std::string ReferenceDmfBytes(Height height) {
    constexpr int nx = 481, ny = 321;
    DmfHeader h;
    h.transform[9] = 10.0;
    h.transform[10] = 5.0;
    h.transform[11] = -30.0;
    h.nx = nx;
    h.ny = ny;
    h.pitch = h.pitch2 = 0.25;
    std::string bytes(DMF_HEADER_SIZE + 4u * nx * ny + DMF_TRAILER_SIZE, '\0');
    auto* b = reinterpret_cast<std::uint8_t*>(bytes.data());
    EncodeDmfHeader(h, std::span<std::uint8_t, DMF_HEADER_SIZE>(b, DMF_HEADER_SIZE));
    std::uint8_t* data = b + DMF_HEADER_SIZE;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) StoreLeFloat(data + 4 * (static_cast<std::size_t>(j) * nx + i), height(i, j));
    std::uint8_t* trailer = data + 4u * nx * ny;
    StoreLeInt32(trailer, 0);
    StoreLeInt32(trailer + 4, 1);
    StoreLeFloat(trailer + 8, -30.0f);
    return bytes;
}

int g_basicModelLoads = 0;
void CountBasicModelLoads() {
    static void (*real)(WindowId) = nullptr;
    real = g_mouseSeams.loadBasicModel;
    g_basicModelLoads = 0;
    g_mouseSeams.loadBasicModel = [](WindowId w) {
        ++g_basicModelLoads;
        real(w);
    };
}

// The pixels a line from a to b covers (the last one left out, as every line of the view).
std::vector<Point> LinePixels(Point a, Point b, int width, int height) {
    Surface scratch(width, height);
    Canvas dc(&scratch);
    dc.SelectPen(Pen{PenStyle::solid, 1, platform::MakeColour(255, 255, 255)});
    const Point pts[2] = {a, b};
    dc.Polyline(pts);
    std::vector<Point> covered;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (scratch.GetPixel(x, y) != platform::MakeColour(0, 0, 0)) covered.push_back({x, y});
    return covered;
}

// Inspection (popup 254) picks at the view's centre and the Basic Model named with -K: the panel
// shows the vertical difference and the nearest distance, and the view a line in the PLUS pen
// (work above) or MINUS pen (work below) from the cell's point down or up to the reference point
// under it, and on to the nearest reference point. The work's top is Z 0 at pitch 0.25.
TEST_F(MouseScriptTest, InspectionShowsTheBasicModelDifferenceAtThePickedCell) {
    const std::string pick =
        "popup 254\nmouse rdown 600 300\nmouse rup 600 300\nmouse ldown 582 391\nmouse lup 582 391";
    auto project = [this](double x, double y, double z) {
        std::int16_t sx = 0, sy = 0;
        ProjectWithView(left_.projection, x, y, z, sx, sy);
        return Point{sx, sy};
    };
    auto expectLine = [this](Point from, Point to, Colour pen, const char* what) {
        const std::vector<Point> pixels = LinePixels(from, to, left_.picture.width(), left_.picture.height());
        EXPECT_GE(pixels.size(), 2u) << what;
        int wrong = 0;
        for (const Point& q : pixels) wrong += left_.picture.GetPixel(q.x, q.y) != pen;
        EXPECT_EQ(wrong, 0) << what;
    };

    // Reference 3 below the top everywhere: a = 3 and, on the untouched block, b = a; both points
    // lie under the cell. The grid is loaded by the first pick only, the second pick (elsewhere on
    // the top) finds it there.
    extraArgs_ = kInspectedBlock + " -K " + dir_.write("basic.dmf", ReferenceDmfBytes([](int, int) { return -3.0f; }));
    Run(pick + "\nmouse ldown 600 380\nmouse lup 600 380\nmouse ldown 582 391\nmouse lup 582 391", "",
        CountBasicModelLoads);
    EXPECT_EQ(g_basicModelLoads, 1);
    EXPECT_EQ(left_.pairA, "\t\t   3.00000");
    EXPECT_EQ(left_.pairB, "\t\t   3.00000");
    const int c = left_.picked[0], r = left_.picked[1];
    ASSERT_GT(c, 0);
    ASSERT_GE(r, 0);
    {
        const Point below = project(c * 0.25, r * 0.25, -3.0);
        EXPECT_EQ(below.x, left_.cellPoint.x);  // straight down on the screen
        EXPECT_GT(below.y, left_.cellPoint.y + 5);
        expectLine(left_.cellPoint, below, left_.plus, "down to the reference");
    }
    TearDown();

    // The same cell with the reference 0.5 below the top on the columns from two left of it on,
    // after a weld far away made the block a grid: the nearest reference point is two cells to the
    // left, sqrt(0.5^2 + 0.5^2) = 0.70711 away.
    SetUp();
    extraArgs_ = kInspectedBlock + " -K " + dir_.write("basic.dmf", ReferenceDmfBytes([c](int i, int) { return i < c - 1 ? -0.5f : -3.0f; }));
    Run("popup 251\nmouse rdown 600 300\nmouse rup 600 300\nmouse ldown 400 300\nmouse lup 400 300\n" + pick,
        "WELDING(HEIGHT)=0.75\nWELDING(WIDTH)=4\n");
    ASSERT_EQ(left_.picked[0], c);
    ASSERT_EQ(left_.picked[1], r);
    EXPECT_EQ(left_.pairA, "\t\t   3.00000");
    EXPECT_EQ(left_.pairB, "\t\t   0.70711");
    expectLine(left_.cellPoint, project(c * 0.25, r * 0.25, -3.0), left_.plus, "down to the reference");
    expectLine(left_.cellPoint, project((c - 2) * 0.25, r * 0.25, -0.5), left_.plus, "to the nearest point");
    TearDown();

    // A reference 1 above the work: a = b = -1, a MINUS line up to it.
    SetUp();
    extraArgs_ = kInspectedBlock + " -K " + dir_.write("basic.dmf", ReferenceDmfBytes([](int, int) { return 1.0f; }));
    Run(pick);
    EXPECT_EQ(left_.pairA, "\t\t  -1.00000");
    EXPECT_EQ(left_.pairB, "\t\t  -1.00000");
    {
        const Point above = project(c * 0.25, r * 0.25, 1.0);
        EXPECT_LT(above.y, left_.cellPoint.y - 2);
        expectLine(left_.cellPoint, above, left_.minus, "up to the reference");
    }
}

TEST_F(MouseScriptTest, InspectionTellsAReferenceWithoutValueAndOneThatCannotBeRead) {
    const std::string pick =
        "popup 254\nmouse rdown 600 300\nmouse rup 600 300\nmouse ldown 582 391\nmouse lup 582 391";
    struct Case {
        std::string bytes;
        const char* shown;
    };
    const Case cases[] = {
        {ReferenceDmfBytes([](int, int) { return -100000.0f; }), "\tnone"},  // no reference value
        {"not a model", "\t-"},                                              // no file to read
    };
    for (const Case& k : cases) {
        SetUp();
        extraArgs_ = kInspectedBlock + " -K " + dir_.write("basic.dmf", k.bytes);
        Run(pick);
        EXPECT_EQ(left_.pairA, k.shown);
        EXPECT_EQ(left_.pairB, k.shown);
        TearDown();
    }
}

TEST(PickedLineTest, TheStripShowsTheLineWithoutItsLineEnd) {
    test::TempDir dir;
    const std::string path = dir.write("p.nc", std::string("G0X1\r\nG1Y2\nM30"));
    struct Case {
        int line;
        bool found;
        const char* text;
    };
    const Case cases[] = {
        {1, true, "G0X1"}, {2, true, "G1Y2"}, {3, true, "M30"}, {4, false, ""}, {0, false, ""}};
    for (const Case& c : cases) {
        std::string text;
        EXPECT_EQ(ReadProgramLine(path, c.line, text), c.found) << c.line;
        if (c.found) {
            EXPECT_EQ(text, c.text) << c.line;
        }
    }
}

}  // namespace
}  // namespace kx
