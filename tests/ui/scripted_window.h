#pragma once
// The real start-up on the headless back end, driven by script lines as a user would drive the
// window: a process's fresh state before each start, the host and the services put back after it,
// and the main window handed to the test as it closes, so that the test keeps what it was left
// showing. The program starts on a 120 x 80 x 30 block at pitch 0.25 with the examples' machine,
// controller and tools.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/main_window.h"
#include "app/startup.h"
#include "app/status_panel.h"
#include "model/services.h"
#include "model/work_grid.h"
#include "platform/clock.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/headless/headless_file_dialog.h"
#include "support/test_support.h"
#include "ui/wiring.h"

namespace kx::test {

inline const std::string kScriptedExamples = std::string(KX_FIXTURES_DIR) + "/../../examples/";

class ScriptedWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::ResetHost();
        platform::UseVirtualClock(1000);
        backend_ = std::make_unique<platform::HeadlessBackend>();
        closed_ = false;
        extraArgs_.clear();
        ResetWorkGrid();  // the Basic Model grid of a test before is no Basic Model of this one
        platform::SetHostBackend(backend_.get());
        ResetServices();
        ResetStartup();
        ResetMainWindow();
        ResetStatusPanel();
        platform::ResetScriptedFileDialogs();
        platform::ResetScriptedDialogs();
        cwd_.reset();
        cwd_ = std::make_unique<ScopedCurrentDir>(dir_.path());
        backend_->SetWindowClosingObserver([this](platform::WindowId w) {
            if (w != g_mainWindow) return;
            closed_ = true;
            WindowClosing(w);
        });
    }
    void TearDown() override {
        cwd_.reset();
        platform::ResetHost();
        platform::SetHostBackend(nullptr);
        platform::UseRealClock();
        ResetServices();
        ResetStartup();
    }

    // What the test keeps of the main window as the user closes it.
    virtual void WindowClosing(platform::WindowId window) = 0;

    // Starts the program and runs the script, then closes the window (unless close is false:
    // the script then closes it itself). extraSettings join [Define]; fakes run after the wiring.
    void Run(const std::string& script, const std::string& extraSettings = "", void (*fakes)() = nullptr,
             bool close = true) {
        backend_->AddScript("wait 200\n" + script + (close ? "\nclose\n" : "\n"));
        InstallServices();
        if (fakes != nullptr) fakes();
        // The example's settings, written here in full: [Define] comes last so that the extra
        // lines of a test join it.
        const std::string ini = dir_.write("kirvex.ini",
                                           "[DMFdata]\nINITIAL SIZE=(0,0,-30,120,80,0)\nDATA_LEVEL=1\n"
                                           "[Define]\nPITCH(WORK)=0.25\nPITCH(MOVE)=0.5\nMAX MAGAZINE=20\n"
                                           "SOUND=OFF\n" +
                                               extraSettings);
        const std::string& ex = kScriptedExamples;
        const std::string args = "-I " + ini + " -C " + ex + "fanuc.ctl -M " + ex + "vmc.mtl -T " + ex +
                                 "example.ttl -D(120,80,0,0,0,-30)" + extraArgs_;
        ASSERT_EQ(WinMain(args, platform::SW_SHOWDEFAULT), 0);
        ASSERT_TRUE(closed_);
        EXPECT_TRUE(backend_->ScriptErrors().empty()) << backend_->ScriptErrors().front();
    }

    TempDir dir_;
    std::unique_ptr<ScopedCurrentDir> cwd_;
    std::unique_ptr<platform::HeadlessBackend> backend_;
    std::string extraArgs_;  // command-line words after the block's
    bool closed_ = false;
};

}  // namespace kx::test
