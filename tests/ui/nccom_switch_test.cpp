// The NC-comment plug-in in the running program: the real start-up on the headless back end
// loads the sample from the settings' plug-in folder, the program chosen in the dialog brings
// the tool its comments name, and the menu switch "dedizor.soの無効化" goes back to the tool
// file and, switched on again, to the comments' tool.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "app/startup.h"
#include "definitions/current_tool.h"
#include "definitions/tool_tables.h"
#include "model/nc_services.h"
#include "model/services.h"
#include "platform/clock.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/headless/headless_file_dialog.h"
#include "platform/menu.h"
#include "resources/command_ids.h"
#include "support/test_support.h"
#include "ui/plugin_loader.h"
#include "ui/wiring.h"

namespace kx {
namespace {

using namespace platform;

// The value ends in a slash because file names are appended to it directly, as in kExamples +
// "fanuc.ctl".
const std::string kExamples = std::string(KX_FIXTURES_DIR) + "/../../examples/";

// A snapshot taken while the main window closes, since the tests look only after WinMain has
// returned. The starting values differ from what the tests expect of a run, so a snapshot that was
// not taken shows up.
struct AtClose {
    bool seen = false;
    int enabled = -1;
    int currentTool = -1;
    int toolZeroKind = -2;
    float currentDiameter = 0.0f;
    // The menu item is the inverse of g_ncComEnabled: it carries its check mark while the comments
    // are switched off.
    bool switchChecked = false;
    std::string switchText;
};

class NcComSwitch : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetHost();
        UseVirtualClock(1000);
        SetHostBackend(&backend_);
        ResetServices();
        ResetStartup();
        ResetMainWindow();
        ResetScriptedFileDialogs();
        ResetScriptedDialogs();
        cwd_ = std::make_unique<test::ScopedCurrentDir>(dir_.path());
        // Other windows close during a run too, so only the main window is recorded, while its
        // menu can still be asked.
        backend_.SetWindowClosingObserver([this](WindowId w) {
            if (w != g_mainWindow) return;
            at_.seen = true;
            at_.enabled = g_ncComEnabled;
            at_.currentTool = g_currentToolNo;
            // An empty tool table gives -2, the same as the starting value, so record 0 is not
            // read when there is none.
            at_.toolZeroKind = g_toolRecords.empty() ? -2 : g_toolRecords[0].kind;
            at_.currentDiameter = g_currentTool.record.diameter;
            at_.switchChecked =
                (GetMenuState(GetMenu(g_mainWindow), IDM_NCCOM_SWITCH, MF_BYCOMMAND) & MF_CHECKED) != 0;
            at_.switchText = GetMenuString(GetMenu(g_mainWindow), IDM_NCCOM_SWITCH, MF_BYCOMMAND);
        });
    }
    // The working directory is left before dir_ goes, and the backend is unregistered before the
    // member backend_ is destroyed.
    void TearDown() override {
        cwd_.reset();
        ResetHost();
        SetHostBackend(nullptr);
        UseRealClock();
        ResetServices();
        ResetStartup();
        ResetPlugins();
    }
    // Runs the whole program once and returns its exit code. Each entry of commands must end in a
    // newline because "close" is appended straight after: "command 32931\n" makes the script
    // choose ball.nc, send 32931 and close.
    int Start(const std::string& commands) {
        // The added text starts with a newline so that [Plugin] begins its own line, however the
        // example settings end.
        const std::string ini = dir_.write("kirvex.ini", test::ReadFileBytes(kExamples + "kirvex.ini") +
                                                             "\n[Plugin]\nFOLDER=" + test::BuildFolder() +
                                                             "/plugins\n");
        const std::string program = dir_.write("ball.nc",
                                               "%\nG90 G17\n(DZTOOL KIND=7 D=6 R=3 H=12 NAME=BALL-D6)\n"
                                               "G00 X0 Y0 Z10.\nM30\n%\n");
        backend_.AddScript("file " + program + "\ncommand 32771\n" + commands + "close\n");
        InstallServices();
        const std::string args = "-I " + ini + " -C " + kExamples + "fanuc.ctl -M " + kExamples +
                                 "vmc.mtl -T " + kExamples + "example.ttl";
        return WinMain(args, SW_SHOWDEFAULT);
    }

    test::TempDir dir_;
    std::unique_ptr<test::ScopedCurrentDir> cwd_;
    HeadlessBackend backend_;
    AtClose at_;
};

TEST_F(NcComSwitch, TheChosenProgramsCommentsNameTheCurrentTool) {
    ASSERT_EQ(Start(""), 0);
    ASSERT_TRUE(at_.seen);
    EXPECT_TRUE(backend_.ScriptErrors().empty());
    EXPECT_EQ(at_.enabled, 1);
    EXPECT_FALSE(at_.switchChecked);
    // The Japanese menu (the examples' settings) names the library file of this platform.
    EXPECT_EQ(at_.switchText, "dedizor.soの無効化(&N)");
    EXPECT_EQ(at_.currentTool, 0);
    EXPECT_EQ(at_.toolZeroKind, TOOL_BALL);
    EXPECT_FLOAT_EQ(at_.currentDiameter, 6.0f);
}

TEST_F(NcComSwitch, SwitchedOffTheToolFileHoldsAndOnAgainTheComments) {
    // One command toggles the comments off; the two in the second run toggle them off and on,
    // ending at 1.
    ASSERT_EQ(Start("command 32931\n"), 0);
    ASSERT_TRUE(at_.seen);
    EXPECT_EQ(at_.enabled, 0);
    EXPECT_TRUE(at_.switchChecked);
    EXPECT_NE(at_.currentTool, 0);

    // SetUp does not run again between the two starts, so the old snapshot and the program's
    // globals are cleared here. The backend and its observer stay in place.
    at_ = AtClose{};
    ResetPlugins();
    ResetStartup();
    ResetMainWindow();
    ResetServices();
    ASSERT_EQ(Start("command 32931\ncommand 32931\n"), 0);
    ASSERT_TRUE(at_.seen);
    EXPECT_EQ(at_.enabled, 1);
    EXPECT_EQ(at_.currentTool, 0);
    EXPECT_FLOAT_EQ(at_.currentDiameter, 6.0f);
}

}  // namespace
}  // namespace kx
