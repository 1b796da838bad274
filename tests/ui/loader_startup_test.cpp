// The loader plug-ins in the program as it starts: the one wiring of main() on the headless back
// end, driven by script lines. A work loaded through the sample loader stays when a lying loader's
// file is loaded next: the lie is refused in a box that names the library.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/startup.h"
#include "model/services.h"
#include "model/work_grid.h"
#include "platform/clock.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/headless/headless_file_dialog.h"
#include "support/test_support.h"
#include "ui/plugin_loader.h"
#include "ui/wiring.h"

namespace kx {
namespace {

using namespace platform;

std::string BuildDir() {
    const char* dir = std::getenv("KX_BUILD_DIR");
    return dir != nullptr ? std::string(dir) + "/" : std::string();
}

class LoaderStartup : public ::testing::Test {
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
        backend_.SetWindowClosingObserver([this](WindowId w) {
            if (w != g_mainWindow) return;
            nx_ = g_gridNx;
            ny_ = g_gridNy;
            z_.assign(g_workZ, g_workZ + g_gridCells);
        });
    }
    void TearDown() override {
        cwd_.reset();
        ResetPlugins();
        ResetHost();
        SetHostBackend(nullptr);
        UseRealClock();
        ResetServices();
        ResetStartup();
    }

    test::TempDir dir_;
    std::unique_ptr<test::ScopedCurrentDir> cwd_;
    HeadlessBackend backend_;
    int nx_ = 0, ny_ = 0;
    std::vector<float> z_;
};

TEST_F(LoaderStartup, ALyingLoadersFileIsRefusedNamingItAndTheLoadedWorkStays) {
    // The sample loader as kxload.so, the lying one as kxload1.so, in a folder the settings name.
    const std::string links = dir_.file("links");
    std::filesystem::create_directory(links);
    std::filesystem::copy_file(BuildDir() + "plugins/kxload.so", links + "/kxload.so");
    std::filesystem::copy_file(BuildDir() + "plugin_cases/load_liar/kxload.so", links + "/kxload1.so");
    dir_.write("kirvex.ini", "[Define]\nSOUND=OFF\nPROGRESS BAR=OFF\n[Plugin]\nFOLDER=" + links + "\n");
    // A 6 x 5 grid at pitch 2 with z = i + 10 j.
    std::ostringstream grid;
    grid << "KXH 1\n6 5\n2\n0 0 0\n45\n";
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 6; ++i) grid << (i + 10 * j) << (i == 5 ? "\n" : " ");
    dir_.write("part.kxh", grid.str());
    dir_.write("part.lie", "size\n");

    backend_.AddScript("file " + dir_.file("part.kxh") + "\ncommand 32784\nfile " + dir_.file("part.lie") +
                       "\ncommand 32784\nclose\n");
    InstallServices();
    EXPECT_EQ(WinMain("", SW_SHOWDEFAULT), 0);
    EXPECT_TRUE(backend_.ScriptErrors().empty());
    ASSERT_EQ(nx_, 6);
    ASSERT_EQ(ny_, 5);
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(z_[static_cast<std::size_t>(i + 6 * j)], static_cast<float>(i + 10 * j));
    // (The other boxes ask for the definition files this start-up does not name.)
    std::vector<std::string> texts;
    for (const HeadlessBox& box : backend_.Boxes())
        if (box.text.rfind("Plug-in ", 0) == 0) texts.push_back(box.text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Plug-in " + links +
                            "/kxload1.so: KXLOADLOADWORK gave a grid of 42 x 31 cells for buffers of 41 x 31; the "
                            "work is left as it was.");
}

}  // namespace
}  // namespace kx
