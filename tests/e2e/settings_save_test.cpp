// The settings the program writes back when the user closes its window, and the settings file
// an unattended run leaves alone.
#include <gtest/gtest.h>

#include <string>

#include "e2e/e2e_support.h"
#include "platform/files.h"
#include "support/test_support.h"

namespace kx {
namespace {

// The placement and the path colours are kept; CRLF lines and a comment of the user's own.
const std::string kSettings =
    "; mine\r\n"
    "[Save]\r\n"
    "DISPLAY=1\r\n"
    "X=10\r\n"
    "Y=20\r\n"
    "HEIGHT=300\r\n"
    "WIDE=400\r\n"
    "SHOW=1\r\n"
    "LINE COLOR=1\r\n"
    "[Define]\r\n"
    "SOUND=OFF\r\n"
    "CUT-PATH COLOR=(0,0,255)\r\n";

TEST(SettingsSaveE2eTest, ClosingTheWindowWritesThePlacementAndTheKeptColours) {
    test::TempDir dir;
    dir.write("kirvex.ini", kSettings);
    // A colour file named on the command line sets the plus colour.
    dir.write("plus.ctc", "PLUS COLOR (1,2,3)\n");
    ASSERT_EQ(test::RunKirvex(dir, {"plus.ctc"}, "close\n"), 0) << test::ReadFileBytes(dir.file("out.txt"));
    EXPECT_EQ(test::ReadFileBytes(dir.file("kirvex.ini")),
              "; mine\r\n"
              "[Save]\r\n"
              "DISPLAY=1\r\n"
              "X=10\r\n"
              "Y=20\r\n"
              "HEIGHT=300\r\n"
              "WIDE=400\r\n"
              "SHOW=1\r\n"
              "LINE COLOR=1\r\n"
              "VIEW_P=0\r\n"
              "VIEW_T=0\r\n"
              "WORK COLOR=0\r\n"
              "TOOL COLOR=0\r\n"
              "BACKGROUND=0\r\n"
              "[Define]\r\n"
              "SOUND=OFF\r\n"
              "CUT-PATH COLOR=(0,0,255)\r\n"
              "TOP-PATH COLOR=(255,0,0)\r\n"
              "CONTROL-PATH COLOR=(255,128,0)\r\n"
              "CONSTRUCTION COLOR=(255,255,0)\r\n"
              "PLUS COLOR=(1,2,3)\r\n"
              "MINUS COLOR=(255,0,0)\r\n"
              "[DMFdata]\r\n"
              "INITIAL SIZE=(0,0,0,100,100,30)\r\n"
              "INITIAL SIZE2=(LEFT,100,0,0,FRONT,200,0,0,BOTTOM,50,0,0)\r\n");
    EXPECT_EQ(test::FolderNames(dir.path()),
              (std::vector<std::string>{"kirvex.ini", "out.txt", "plus.ctc", "script.txt"}));
}

TEST(SettingsSaveE2eTest, AnUnattendedRunLeavesTheSettingsFileAsItWas) {
    test::TempDir dir;
    dir.write("kirvex.ini", kSettings);
    const auto before = platform::LastWriteTime(dir.file("kirvex.ini"));
    ASSERT_EQ(test::RunKirvex(dir, {"-X7"}, "command 105\n"), 0) << test::ReadFileBytes(dir.file("out.txt"));
    EXPECT_EQ(test::ReadFileBytes(dir.file("kirvex.ini")), kSettings);
    EXPECT_EQ(platform::LastWriteTime(dir.file("kirvex.ini")), before);
}

}  // namespace
}  // namespace kx
