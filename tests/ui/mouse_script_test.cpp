// The mouse as a user drives it: the real start-up on the headless back end, a workpiece defined
// from the command line, then scripted presses, moves, releases and wheel turns on the virtual
// clock. The view the window was left with is checked against values worked out by hand; the
// view rectangle is (140, 15)-(1024, 768), so its centre pixel is (582, 391).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/keyboard.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "app/status_panel.h"
#include "app/view_overlays.h"
#include "display/view_surfaces.h"
#include "display/view_transform.h"
#include "model/services.h"
#include "model/work_grid.h"
#include "platform/clock.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/headless/headless_file_dialog.h"
#include "support/test_support.h"
#include "ui/wiring.h"

namespace kx {
namespace {

using namespace platform;

const std::string kExamples = std::string(KX_FIXTURES_DIR) + "/../../examples/";

// The view as the user left it.
struct Left {
    bool seen = false;
    float azimuth = 0, elevation = 0;
    double scale = 0, fitScale = 0;
    double centre[3] = {0, 0, 0};
    int mouseMode = 0;
    int bandMode = 0;
    double controlX = 0;
    int stale = -1;
    MenuId modePopup = NO_MENU;
};

class MouseScriptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetHost();
        UseVirtualClock(1000);
        backend_ = std::make_unique<HeadlessBackend>();
        left_ = Left{};
        SetHostBackend(backend_.get());
        ResetServices();
        ResetStartup();
        ResetMainWindow();
        ResetStatusPanel();
        ResetScriptedFileDialogs();
        ResetScriptedDialogs();
        cwd_.reset();
        cwd_ = std::make_unique<test::ScopedCurrentDir>(dir_.path());
        backend_->SetWindowClosingObserver([this](WindowId w) {
            if (w != g_mainWindow) return;
            left_.seen = true;
            left_.azimuth = g_viewAzimuth;
            left_.elevation = g_viewElevation;
            left_.scale = display::g_viewScale;
            for (int k = 0; k < 3; ++k) left_.centre[k] = g_viewCentre[k];
            left_.mouseMode = g_mouseMode;
            left_.bandMode = g_bandMode;
            left_.controlX = g_controlPoint[0];
            left_.modePopup = g_modePopup;
            // The window against a fresh render with the overlays at their last place.
            const Surface shown = *GetWindowImage(w);
            display::RenderFullPicture();
            DrawOverlaysIntoBackBuffer(w);
            left_.stale = 0;
            for (int y = g_viewRect.top; y < g_viewRect.bottom; ++y)
                for (int x = g_viewRect.left; x < g_viewRect.right; ++x)
                    left_.stale += shown.GetPixel(x, y) != display::g_backBuffer.GetPixel(x, y);
            display::CentreViewOnModel();
            display::FitViewToModel();
            left_.fitScale = display::g_viewScale;
        });
    }
    void TearDown() override {
        cwd_.reset();
        ResetHost();
        SetHostBackend(nullptr);
        UseRealClock();
        ResetServices();
        ResetStartup();
    }
    // Starts the program on a 120 x 80 x 30 block and runs the script, then closes the window.
    void Run(const std::string& script, const std::string& extraSettings = "") {
        backend_->AddScript("wait 200\n" + script + "\nclose\n");
        InstallServices();
        const std::string ini =
            dir_.write("kirvex.ini", test::ReadFileBytes(kExamples + "kirvex.ini") + extraSettings);
        const std::string args = "-I " + ini + " -C " + kExamples + "fanuc.ctl -M " + kExamples +
                                 "vmc.mtl -T " + kExamples + "example.ttl -D(120,80,0,0,0,-30)";
        ASSERT_EQ(WinMain(args, SW_SHOWDEFAULT), 0);
        ASSERT_TRUE(left_.seen);
        EXPECT_TRUE(backend_->ScriptErrors().empty()) << backend_->ScriptErrors().front();
    }

    test::TempDir dir_;
    std::unique_ptr<test::ScopedCurrentDir> cwd_;
    std::unique_ptr<HeadlessBackend> backend_;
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
        {"mouse ldown 600 300\nmouse move 600 100\nmouse move 600 50\nwait 100\nmouse lup 600 50", 315.0f, 90.0f},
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
    const Case cases[] = {{"wheel 240\nwait 600", 1.21}, {"wheel 60\nwait 600", 1.1}, {"wheel -360\nwait 600", 1 / 1.331}};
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

}  // namespace
}  // namespace kx
