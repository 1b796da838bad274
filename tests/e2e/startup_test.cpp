// Runs the built program in a fresh folder without a display.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "support/test_support.h"

namespace kx {
namespace {

// Runs the program in the folder with the script on its standard input; answers its exit status.
int RunProgram(const test::TempDir& dir, const std::string& arguments, const std::string& script) {
    const std::string scriptPath = dir.write("script.txt", script);
    const std::string command =
        "cd '" + dir.path() + "' && '" KX_PROGRAM "' " + arguments + " < '" + scriptPath + "' > out.txt 2>&1";
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status)) return -1000;
    return WEXITSTATUS(status);
}

TEST(StartupE2eTest, NoDisplayRunsItsLoopAndQuitsOnTheExitCommandLeavingTheSettingsAlone) {
    test::TempDir dir;
    const std::string ini = "[Define]\nSOUND=OFF\nPROGRESS BAR=ON\n";
    dir.write("kirvex.ini", ini);
    const auto before = platform::LastWriteTime(dir.file("kirvex.ini"));
    EXPECT_EQ(RunProgram(dir, "-X7", "command 105\n"), 0) << test::ReadFileBytes(dir.file("out.txt"));
    EXPECT_EQ(test::ReadFileBytes(dir.file("kirvex.ini")), ini);
    EXPECT_EQ(platform::LastWriteTime(dir.file("kirvex.ini")), before);
    EXPECT_FALSE(platform::FileExists(dir.file("kirvex.log")));
}

TEST(StartupE2eTest, ClosingTheWindowEndsTheProgramToo) {
    test::TempDir dir;
    EXPECT_EQ(RunProgram(dir, "-X6", "wait 20\nclose\n"), 0) << test::ReadFileBytes(dir.file("out.txt"));
    EXPECT_FALSE(platform::FileExists(dir.file("kirvex.ini")));
}

}  // namespace
}  // namespace kx
