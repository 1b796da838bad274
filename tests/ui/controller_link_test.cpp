// The controller link with the sample plug-in: the machine query, GET taking the controller's
// offsets into the program and its controller file, PUT handing them out.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/controller_link.h"
#include "definitions/controller_file.h"
#include "definitions/def_syntax.h"
#include "e2e/e2e_jobs.h"
#include "model/nc_services.h"
#include "model/services.h"
#include "platform/headless/headless_backend.h"
#include "platform/host.h"
#include "platform/menu.h"
#include "support/test_support.h"
#include "ui/plugin_loader.h"
#include "ui/wiring.h"

namespace kx {
namespace {

TEST(ControllerLink, GetTakesTheOffsetsIntoTheProgramAndItsFileAndPutHandsThemOut) {
    platform::HeadlessBackend backend;
    platform::ResetHost();
    platform::SetHostBackend(&backend);
    ResetServices();
    ResetPlugins();
    InstallServices();
    test::TempDir dir;
    test::ScopedCurrentDir cwd(dir.path());
    // The end-to-end tests' controller (its machine is "TEST FANUC") with D1 set; H1 is 0.
    g_defFiles.ctlPath = dir.write("link.ctl", std::string(kController) + "MEMORY D01= 1.0\n");
    ReadControllerFile();
    ASSERT_FLOAT_EQ(g_dRadius[1], 1.0f);
    LoadPluginsFrom({test::BuildFolder() + "/plugins/"});
    const platform::MenuId bar = platform::CreateMenu();
    for (int i = 0; i < 4; ++i) platform::AppendMenu(bar, platform::MF_POPUP, platform::CreatePopupMenu(), "p");
    InitPlugins(platform::NO_WINDOW, bar, 1);

    // The machine of the file is one the link supports; another is not.
    char name[] = "TEST FANUC";
    int supported = 0;
    SyncGetName(name, &supported);
    EXPECT_EQ(supported, 1);
    char other[] = "OTHER";
    SyncGetName(other, &supported);
    EXPECT_EQ(supported, 0);

    dir.write("kxsync.in", "D 1 5.5\nH 1 2.25\nW 1 10 20 30\n");
    ASSERT_EQ(ControllerLinkGet(platform::NO_WINDOW), 1);
    EXPECT_FLOAT_EQ(g_dRadius[1], 5.5f);
    EXPECT_FLOAT_EQ(g_hLength[1], 2.25f);
    EXPECT_DOUBLE_EQ(g_workOffsets[1][0], 10.0);
    EXPECT_DOUBLE_EQ(g_workOffsets[1][2], 30.0);
    // The file now gives the same values when it is read again.
    g_dRadius[1] = g_hLength[1] = 0.0f;
    g_workOffsets[1][0] = 0.0;
    ReadControllerFile();
    EXPECT_FLOAT_EQ(g_dRadius[1], 5.5f);
    EXPECT_FLOAT_EQ(g_hLength[1], 2.25f);
    EXPECT_DOUBLE_EQ(g_workOffsets[1][0], 10.0);
    EXPECT_DOUBLE_EQ(g_workOffsets[1][1], 20.0);

    ASSERT_EQ(ControllerLinkPut(platform::NO_WINDOW), 1);
    EXPECT_EQ(test::ReadFileBytes(dir.file("kxsync.out")), "D1 5.5\nH1 2.25\nG54 10 20 30\n");
    ResetPlugins();
    ResetServices();
}

}  // namespace
}  // namespace kx
