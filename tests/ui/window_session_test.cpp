// A session with the window, through the real start-up on the headless back end: the script
// read from the start, the missing program named on the command line, the keys that have
// nothing to open or start, the panel and the tool after an early stop, and the tool display's
// list in a font wider than the built-in one.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/app_services.h"
#include "app/keyboard.h"
#include "app/main_window.h"
#include "app/nc_selection.h"
#include "run/run_state.h"
#include "app/status_panel.h"
#include "block_startup.h"
#include "definitions/settings.h"
#include "model/work_grid.h"
#include "platform/canvas.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "resources/command_ids.h"
#include "ui/wiring.h"

namespace kx {
namespace {

using platform::HeadlessBox;
using platform::WindowId;

// A cut that faces the block 1 mm deep at Y = 40 with tool 1 (D50), from X 56 to X 60.
constexpr const char* kFacing =
    "%\n"
    "G90 G00 X56. Y40. Z1.\n"
    "G01 Z-1. F1000\n"
    "X60.\n"
    "%\n";

class WindowSession : public test::BlockStartupTest {
  protected:
    void SetUp() override {
        BlockStartupTest::SetUp();
        backend_->SetWindowClosingObserver([this](WindowId w) {
            if (w != g_mainWindow) return;
            closed_ = true;
            const int c = static_cast<int>(std::lround(60.0 / g_pitch));
            const int r = static_cast<int>(std::lround(40.0 / g_pitch));
            facedZ_ = g_workZ != nullptr ? g_workZ[c + r * g_gridNx] : 99.0f;
            for (int a = 0; a < 3; ++a) panel_[a] = PanelCellShown(28 + a).text;
            for (int a = 0; a < 3; ++a) {
                controlPoint_[a] = g_controlPoint[a];
                runStart_[a] = g_runSession.runStartPoint[a];
                offset_[a] = g_controlPointInProgram ? 0.0 : g_workOffset[a];
            }
        });
    }
    void TearDown() override {
        platform::SetSpawnObserver(nullptr);
        BlockStartupTest::TearDown();
    }
    // Starts the program on the block with the script as its standard input would hold it (no
    // leading wait) and closes the window at its end.
    int Start(const std::string& script, const std::string& extraArgs = "", void (*fakes)() = nullptr) {
        backend_->AddScript(script + "\nclose\n");
        InstallServices();
        if (fakes != nullptr) fakes();
        return StartOnBlock(
            "[DMFdata]\nINITIAL SIZE=(0,0,-30,120,80,0)\n[Define]\nPITCH(WORK)=0.25\n"
            "PITCH(MOVE)=0.5\nSOUND=OFF\n",
            extraArgs);
    }
    std::vector<HeadlessBox> BoxesCaptioned(const std::string& caption) const {
        std::vector<HeadlessBox> found;
        for (const HeadlessBox& b : backend_->Boxes())
            if (b.caption == caption) found.push_back(b);
        return found;
    }

    bool closed_ = false;
    float facedZ_ = 99.0f;
    std::string panel_[3];
    double controlPoint_[3] = {0, 0, 0};
    double runStart_[3] = {0, 0, 0};
    double offset_[3] = {0, 0, 0};
};

// A command that comes before the command line's program is chosen waits for it instead of
// finding the run command greyed: the program named on the command line is cut.
TEST_F(WindowSession, AScriptCommandWaitsForTheStartUpAndTheCommandLinesWork) {
    const std::string nc = dir_.write("facing.nc", kFacing);
    ASSERT_EQ(Start("command " + std::to_string(IDM_RUN_RESULT), " " + nc), 0);
    ASSERT_TRUE(closed_);
    EXPECT_TRUE(backend_->ScriptErrors().empty());
    EXPECT_FLOAT_EQ(facedZ_, -1.0f);
}

// The program named on the command line is not there: the box says so with the name as caption
// (the resources' Japanese without the translation file), the window stays for the user. The
// second kirvex that X starts is such a start.
TEST_F(WindowSession, AMissingProgramOnTheCommandLineShowsItsBox) {
    for (const std::string name : {"gone.nc", "VERDO!.NC"}) {
        SetUp();
        closed_ = false;
        const std::string extra = name == "gone.nc" ? " gone.nc" : " -X2 VERDO!.NC";
        ASSERT_EQ(Start("", extra), 0) << name;
        EXPECT_TRUE(closed_);
        const std::vector<HeadlessBox> boxes = BoxesCaptioned(name);
        ASSERT_EQ(boxes.size(), 1u) << name;
        EXPECT_EQ(boxes[0].text, "NCデータが存在しません") << name;
        EXPECT_EQ(g_missingNcProgram, "");
        TearDown();
    }
    SetUp();
}

// F1 without a help file and Ctrl+P with nothing to open the picture each say so; the picture's
// folder is gone when the program has ended. X without a program to start says so too.
TEST_F(WindowSession, KeysWithNothingToOpenOrStartSaySo) {
    static std::vector<std::string> opened;
    opened.clear();
    platform::SetSpawnObserver(
        [](const std::string&, const std::vector<std::string>&, const std::string&) { return false; });
    ASSERT_EQ(Start("key 112\nkeydown 17\nkey P\nkeyup 17\nkey X", "",
                    [] {
                        g_appServices.shellOpen = [](const std::string& target) {
                            opened.push_back(target);
                            return false;
                        };
                    }),
              0);
    ASSERT_TRUE(closed_);
    EXPECT_FALSE(platform::FileExists(g_helpPath));
    const std::vector<HeadlessBox> help = BoxesCaptioned(g_helpPath);
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0].text, "ヘルプファイルが存在しません");

    ASSERT_EQ(opened.size(), 1u);
    const std::string picture = opened[0];
    EXPECT_TRUE(picture.starts_with("/tmp/kirvex-view-"));
    const std::vector<HeadlessBox> shown = BoxesCaptioned(picture);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "このファイルを開くプログラムがありません");
    struct stat st {};
    EXPECT_NE(stat(platform::FolderPart(picture).c_str(), &st), 0)
        << "the picture folder stays after the end";

    int notStarted = 0;
    for (const HeadlessBox& b : backend_->Boxes()) notStarted += b.text == "KIRVEXを起動できません";
    EXPECT_EQ(notStarted, 1);
}

// A run that stops early on a rapid into the material: the panel shows the point where the tool
// stands, the end of the first sub-step of the rapid (0.5 mm, the move pitch, past X 40: the
// first that cuts), while the control point goes back to the program's start for the next run.
TEST_F(WindowSession, ThePanelShowsWhereAnEarlyStopLeftTheTool) {
    const std::string nc = dir_.write("rapid.nc",
                                      "%\n"
                                      "G90 G00 X38. Y40. Z1.\n"
                                      "G01 Z-1. F1000\n"
                                      "X40.\n"
                                      "G00 X60.\n"
                                      "%\n");
    ASSERT_EQ(Start("command " + std::to_string(IDM_RUN_REAL), " " + nc), 0);
    ASSERT_TRUE(closed_);
    EXPECT_EQ(panel_[0], "\t\t   40.500");
    EXPECT_EQ(panel_[1], "\t\t   40.000");
    EXPECT_EQ(panel_[2], "\t\t   -1.000");
    EXPECT_NE(controlPoint_[0], 40.5);
    int rapidAlarms = 0;
    for (const HeadlessBox& b : backend_->Boxes())
        rapidAlarms += b.caption.find("G00") != std::string::npos || b.text.find("G00") != std::string::npos;
    EXPECT_EQ(rapidAlarms, 1);
}

}  // namespace
}  // namespace kx
