#pragma once
// The block start-up driven by script lines as a user would drive the window, with the main
// window handed to the test as it closes, so that the test keeps what it was left showing. The
// program starts on a 120 x 80 x 30 block at pitch 0.25 with the examples' machine, controller
// and tools.

#include <gtest/gtest.h>

#include <string>

#include "block_startup.h"
#include "ui/wiring.h"

namespace kx::test {

class ScriptedWindowTest : public BlockStartupTest {
  protected:
    void SetUp() override {
        BlockStartupTest::SetUp();
        closed_ = false;
        extraArgs_.clear();
        backend_->SetWindowClosingObserver([this](platform::WindowId w) {
            if (w != g_mainWindow) return OtherWindowClosing(w);
            closed_ = true;
            WindowClosing(w);
        });
    }

    // What the test keeps of the main window as the user closes it.
    virtual void WindowClosing(platform::WindowId window) = 0;
    // What it keeps of the other windows (dialogs, popups) as they close.
    virtual void OtherWindowClosing(platform::WindowId) {}

    // Starts the program and runs the script, then closes the window (unless close is false:
    // the script then closes it itself). extraSettings join [Define]; fakes run after the wiring.
    void Run(const std::string& script, const std::string& extraSettings = "", void (*fakes)() = nullptr,
             bool close = true) {
        backend_->AddScript("wait 200\n" + script + (close ? "\nclose\n" : "\n"));
        InstallServices();
        if (fakes != nullptr) fakes();
        // The example's settings, written here in full: [Define] comes last so that the extra
        // lines of a test join it.
        ASSERT_EQ(StartOnBlock("[DMFdata]\nINITIAL SIZE=(0,0,-30,120,80,0)\nDATA_LEVEL=1\n"
                               "[Define]\nPITCH(WORK)=0.25\nPITCH(MOVE)=0.5\nMAX MAGAZINE=20\n"
                               "SOUND=OFF\n" +
                                   extraSettings,
                               extraArgs_),
                  0);
        ASSERT_TRUE(closed_);
        EXPECT_TRUE(backend_->ScriptErrors().empty()) << backend_->ScriptErrors().front();
    }

    std::string extraArgs_;  // command-line words after the block's
    bool closed_ = false;
};

}  // namespace kx::test
