#pragma once
// A fixture that puts the host, the settings and the main window back to their start and runs the
// host on the headless back end with a virtual clock.

#include <gtest/gtest.h>

#include "app/app_services.h"
#include "app/main_window.h"
#include "app/menus.h"
#include "app/model_state.h"
#include "app/output_files.h"
#include "app/progress.h"
#include "app/startup.h"
#include "definitions/def_syntax.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"
#include "definitions/tool_settings.h"
#include "model/services.h"
#include "platform/clock.h"
#include "platform/headless/headless_backend.h"

namespace kx::test {

class AppFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::ResetHost();
        platform::UseVirtualClock(10000);
        platform::SetHostBackend(&backend);
        ResetServices();
        ResetSettings();
        ResetToolSettings();
        ResetDefinitionFiles();
        ResetMachineDef();
        ResetMainWindow();
        ResetMenuTexts();
        ResetProgress();
        ResetOutputFiles();
        ResetStartup();
        SetModelKindForTest(0);
        InstallRunControlServices();
        g_className = "KIRVEX";
    }
    void TearDown() override {
        platform::ResetHost();
        platform::SetHostBackend(nullptr);
        platform::UseRealClock();
        platform::SetLocalTimeSource(nullptr);
        ResetStartup();
        ResetOutputFiles();
        ResetServices();
        SetModelKindForTest(0);
    }
    // Dispatches messages as the program's loop does until the queue runs dry or quits.
    void RunLoop() {
        platform::Message msg;
        const auto acc = resources::MainAccelerators();
        while (platform::GetMessage(msg)) {
            if (platform::TranslateAccelerator(msg.window, acc.data(), static_cast<int>(acc.size()), msg))
                continue;
            platform::TranslateMessage(msg);
            platform::DispatchMessage(msg);
        }
    }
    platform::HeadlessBackend backend;
};

}  // namespace kx::test
