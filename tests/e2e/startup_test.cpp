// Runs the built program in a fresh folder without a display.
#include <gtest/gtest.h>

#include <string>

#include "e2e/e2e_support.h"
#include "platform/files.h"
#include "support/test_support.h"

namespace kx {
namespace {

TEST(StartupE2eTest, NoDisplayRunsItsLoopAndQuitsOnTheExitCommandLeavingTheSettingsAlone) {
    test::TempDir dir;
    const std::string ini = "[Define]\nSOUND=OFF\nPROGRESS BAR=ON\n";
    dir.write("kirvex.ini", ini);
    // Taken before the run, because a rewrite with the very same bytes would pass the content
    // check and show only in the file's time.
    const auto before = platform::LastWriteTime(dir.file("kirvex.ini"));
    EXPECT_EQ(test::RunKirvex(dir, {"-X7"}, "command 105\n"), 0) << test::ReadFileBytes(dir.file("out.txt"));
    EXPECT_EQ(test::ReadFileBytes(dir.file("kirvex.ini")), ini);
    EXPECT_EQ(platform::LastWriteTime(dir.file("kirvex.ini")), before);
    EXPECT_FALSE(platform::FileExists(dir.file("kirvex.log")));
}

TEST(StartupE2eTest, ClosingTheWindowEndsTheProgramToo) {
    test::TempDir dir;
    // Ends through the window's close instead of command 105; both ways must give exit status 0.
    EXPECT_EQ(test::RunKirvex(dir, {"-X6"}, "wait 20\nclose\n"), 0)
        << test::ReadFileBytes(dir.file("out.txt"));
    // The test wrote no settings file, so one found here would have been created during the run.
    EXPECT_FALSE(platform::FileExists(dir.file("kirvex.ini")));
}

}  // namespace
}  // namespace kx
