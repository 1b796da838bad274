#pragma once
// The real start-up on the headless back end for tests that drive the program by script lines: the
// host, the services and the start-up's state put back around each test, the test's own folder as
// the current folder, and WinMain on a 120 x 80 x 30 block with the example definition files.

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

namespace kx::test {

class BlockStartupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::ResetHost();
        platform::UseVirtualClock(1000);
        backend_ = std::make_unique<platform::HeadlessBackend>();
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
    }
    void TearDown() override {
        cwd_.reset();
        platform::ResetHost();
        platform::SetHostBackend(nullptr);
        platform::UseRealClock();
        ResetServices();
        ResetStartup();
    }
    // Writes the settings into the test's folder (closing the window writes them back there) and
    // starts the program on the block; the script and the services are the caller's. extraArgs
    // are command-line words after the block's. Answers WinMain's exit code.
    int StartOnBlock(const std::string& settings, const std::string& extraArgs = "") {
        const std::string examples = std::string(KX_FIXTURES_DIR) + "/../../examples/";
        const std::string ini = dir_.write("kirvex.ini", settings);
        const std::string args = "-I " + ini + " -C " + examples + "fanuc.ctl -M " + examples +
                                 "vmc.mtl -T " + examples + "example.ttl -D(120,80,0,0,0,-30)" + extraArgs;
        return WinMain(args, platform::SW_SHOWDEFAULT);
    }

    TempDir dir_;
    std::unique_ptr<ScopedCurrentDir> cwd_;
    std::unique_ptr<platform::HeadlessBackend> backend_;
};

}  // namespace kx::test
