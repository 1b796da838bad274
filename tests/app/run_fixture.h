#pragma once
// A normal run on the headless host: a main window whose procedure routes the run commands and
// timer 5, a block workpiece, hand-made tools, NC programs written into a temporary folder, the
// real interpreter and the real cutting engine, the virtual clock.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/alarms.h"
#include "app/commands.h"
#include "app/main_window.h"
#include "app/output_files.h"
#include "app/progress.h"
#include "app/run_window.h"
#include "app/startup.h"
#include "cutting/cut_position.h"
#include "cutting/cut_results.h"
#include "definitions/controller_file.h"
#include "definitions/current_tool.h"
#include "definitions/def_syntax.h"
#include "definitions/define_settings.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"
#include "definitions/tool_settings.h"
#include "definitions/tool_tables.h"
#include "display/colours.h"
#include "display/display_services.h"
#include "display/lattice.h"
#include "display/shaded_render.h"
#include "display/view_surfaces.h"
#include "display/view_transform.h"
#include "model/common.h"
#include "model/services.h"
#include "model/stl_import.h"
#include "model/undo.h"
#include "model/work_grid.h"
#include "nc/line_source.h"
#include "nc/modal_state.h"
#include "nc/nc_errors.h"
#include "nc/nc_move.h"
#include "nc/nc_reset.h"
#include "platform/clock.h"
#include "platform/headless/headless_backend.h"
#include "platform/host.h"
#include "run/run_observer.h"
#include "run/run_setup.h"
#include "run/run_state.h"
#include "run/run_stops.h"
#include "support/test_support.h"

namespace kx::test {

inline platform::LResult RunTestWndProc(platform::WindowId w, unsigned message, platform::WParam wParam,
                                        platform::LParam lParam) {
    if (message == platform::WM_COMMAND) return HandleCommand(w, wParam, lParam);
    if (message == platform::WM_TIMER) {
        HandleTimer(w, wParam);
        return 0;
    }
    return platform::DefWindowProc(w, message, wParam, lParam);
}

// What the run showed of each sub-step (the control-point cells are drawn once per sub-step in
// the machining modes) and of each air move.
struct StepRecord {
    int step;
    int tool;
    double point[3];
    double moveEnd[3];
};
inline std::vector<StepRecord>* g_stepLog = nullptr;

// A slot of a flat end mill of diameter 4 at Z-2 from (5, 5) to (15, 5).
inline constexpr const char* kSlot =
    "T1 M06\n"
    "G00 Z5.\n"
    "X5. Y5.\n"
    "G01 Z-2. F100.\n"
    "X15.\n"
    "G00 Z5.\n"
    "M30\n";

class RunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetAll();
        platform::UseVirtualClock(1000);
        platform::SetHostBackend(&backend_);
        cwd_ = std::make_unique<ScopedCurrentDir>(dir_.path());
        ASSERT_EQ(AllocToolTables(), 1);
        platform::WindowClass wc;
        wc.name = "KXRUNTEST";
        wc.proc = &RunTestWndProc;
        platform::RegisterWindowClass(wc);
        platform::CreateParams p;
        p.className = "KXRUNTEST";
        window_ = platform::CreateWindow(p);
        platform::ShowWindow(window_, platform::SW_SHOW);
        g_mainWindow = window_;
        InstallAlarmService();
        InstallRunObserver();
        // Plain checks: nothing but the cut itself, no workers, no pauses of their own.
        g_arborCheckMode = 0;
        g_heightCheckMode = 0;
        g_chipCheckMode = 0;
        g_interferenceMode = 0;
        g_spindleCheckMode = 0;
        g_cutBandCount = 0;
        g_progressBarOn = 0;
        g_soundsOn = 0;
        g_toolDisplayOn = 0;
        g_englishUi = 1;
        g_decimalPointMode = DECIMAL_POINT_YES;
        steps_.clear();
        g_stepLog = &steps_;
        g_runObserver.drawControlPointCells = [](platform::WindowId, int step) {
            StepRecord r{step,
                         g_currentToolNo,
                         {g_controlPoint[0], g_controlPoint[1], g_controlPoint[2]},
                         {g_move.endM[0], g_move.endM[1], g_move.endM[2]}};
            g_stepLog->push_back(r);
        };
    }
    void TearDown() override {
        g_stepLog = nullptr;
        if (window_ != platform::NO_WINDOW) platform::DestroyWindow(window_);
        cwd_.reset();
        ResetAll();
        platform::SetHostBackend(nullptr);
        platform::UseRealClock();
    }

    static void ResetAll() {
        ResetServices();
        platform::ResetHost();
        ResetRunState();
        ResetRunObserver();
        ResetMainWindow();
        ResetOutputFiles();
        ResetStartup();
        ResetSettings();
        ResetControllerDef();
        ResetDefineSettings();
        ResetToolSettings();
        ResetToolTables();
        ResetCurrentTool();
        ResetMachineDef();
        ResetNcSubsystem();
        ResetCuttingEngine();
        ResetWorkGridSettings();
        ResetWorkGrid();
        display::ResetDisplay();
    }

    // A block from (0, 0, -10) to (x1, y1, 0) at the pitch.
    void DefineBlock(double x1, double y1, double pitch) {
        g_workBoxMin[0] = 0.0;
        g_workBoxMin[1] = 0.0;
        g_workBoxMin[2] = -10.0;
        g_workBoxMax[0] = x1;
        g_workBoxMax[1] = y1;
        g_workBoxMax[2] = 0.0;
        g_pitch = pitch;
        ASSERT_EQ(SizeGridFromBox(), 1);
        ASSERT_EQ(AllocWorkStorage(1), 1);
        g_storageReady = 1;
        g_modelKind = MODEL_NONE;
        ResetWorkModel();
        ClearCellAttributes();
        ClearCellLineNumbers();
        g_movePitch = pitch;
    }

    // Tool n: a flat end mill of diameter D, flute length 20, stick-out 40, pen n.
    static void MakeFlatTool(int n, float D, int kind = TOOL_FLAT) {
        ToolRecord& t = g_toolRecords[static_cast<std::size_t>(n)];
        t.used = 1;
        t.kind = kind;
        t.diameter = D;
        t.radius = 0.0f;
        t.cuttingLength = 20.0f;
        g_toolLengths[static_cast<std::size_t>(n)].form = LENGTH_ONE;
        g_toolLengths[static_cast<std::size_t>(n)].length = 40.0f;
        g_toolPenNumbers[static_cast<std::size_t>(n)] = n & 7;
    }
    static void Select(int n) {
        g_currentToolNo = n;
        g_shownTool = n;
        SelectCurrentTool(n, 0, g_pitch);
    }

    // The model on a w x h view as a user sees it, turned and fitted, rendered into the back buffer.
    static void ShowOnScreen(int w, int h) {
        display::InstallDisplayServices();
        display::g_viewRect = platform::PixelRect{0, 0, w, h};
        display::g_viewWidth = w;
        display::g_viewHeight = h;
        display::g_screenOrigin[0] = w / 2 + 0.5;
        display::g_screenOrigin[1] = h / 2 + 0.5;
        display::CreateCursorsAndPens();
        ASSERT_TRUE(display::CreateBackBuffer(w, h));
        g_viewAzimuth = 315.0f;
        g_viewElevation = 40.0f;
        display::UpdateViewRotation();
        // A general grid from the start: a uniform block is drawn by a path of its own.
        g_modelKind = MODEL_GRID;
        display::CentreViewOnModel();
        display::FitViewToModel();
        display::RenderFullPicture();
    }

    void WriteProgram(const std::string& text) { g_ncPath = dir_.write("part.nc", text); }

    // Sends a run command and lets the queue run dry.
    void Run(unsigned command) { platform::SendMessage(window_, platform::WM_COMMAND, command, 0); }
    // Lets the virtual clock run in ms steps, dispatching what becomes ready, until the run is idle
    // or the time is used up; answers the time it took.
    std::int64_t PumpUntilIdle(std::int64_t limitMs, std::int64_t stepMs = 1) {
        const std::int64_t start = platform::NowMs();
        while (platform::NowMs() - start < limitMs) {
            platform::PumpReadyMessages();
            if (g_runMode == RUN_IDLE) break;
            platform::AdvanceVirtualClock(stepMs);
        }
        return platform::NowMs() - start;
    }

    static float Z(double x, double y) {
        const int c = static_cast<int>(std::lround(x / g_pitch));
        const int r = static_cast<int>(std::lround(y / g_pitch));
        return g_workZ[c + r * g_gridNx];
    }

    TempDir dir_;
    std::unique_ptr<ScopedCurrentDir> cwd_;
    platform::HeadlessBackend backend_;
    platform::WindowId window_ = platform::NO_WINDOW;
    std::vector<StepRecord> steps_;
};

}  // namespace kx::test
