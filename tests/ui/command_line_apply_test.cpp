// The command line as the start-up runs it: argv into the program's globals, and the settings
// reader afterwards keeping what the command line gave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_services.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "definitions/def_syntax.h"
#include "definitions/settings.h"
#include "definitions/tool_tables.h"
#include "model/services.h"
#include "model/work_grid.h"
#include "support/test_support.h"
#include "ui/command_line.h"

namespace kx {
namespace {

// The parser and the settings reader leave their results in globals, so each case has to start
// from cleared ones. The two pitches are zeroed by hand here.
void ResetAll() {
    ResetServices();
    ResetMainWindow();
    ResetStartup();
    ResetCommandLine();
    ResetSettings();
    ResetDefinitionFiles();
    ResetToolTables();
    ResetWorkGridSettings();
    g_pitch = g_requestedPitch = 0.0;
}

// Resets on both sides of a test, so values left by other tests do not get in and its own do not
// get out.
class CommandLineApply : public ::testing::Test {
  protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    // Puts a program name in front as argv[0] and parses inside the temporary folder, so bare file
    // names refer to files written there. The previous folder is current again once this returns.
    int Parse(std::vector<const char*> args) {
        args.insert(args.begin(), "kirvex");
        test::ScopedCurrentDir here(dir_.path());
        return ParseCommandLine(static_cast<int>(args.size()), const_cast<char**>(args.data()));
    }
    test::TempDir dir_;
};

TEST_F(CommandLineApply, UnattendedRunReachesTheGlobalsAndSurvivesTheSettings) {
    dir_.write("my prog.nc", "G0X0\n");
    dir_.write("tools.TTL", "MAGAZINE 3 BALL 6, 12\n");
    // The file disagrees with the command line on the tool table, work size, both pitches and
    // control point, so a value that was overwritten would show.
    dir_.write("kirvex.ini",
               "[Table]\nTOOL_TABLE=other.ttl\n[DMFdata]\nINITIAL SIZE=(0,0,0,10,10,10)\n"
               "[Define]\nPITCH(WORK)=2.0\nPITCH(MOVE)=3.0\nCONTROL POINT=(9,9,9)\n");
    ASSERT_EQ(Parse({"-T", "tools,3", "-D(100,80,30,0,0,-5)", "-P(0.5,0.25)", "-S(1,2,50)", "-X6",
                     "my prog.nc", "-O", "out.stl,b"}),
              1);
    EXPECT_EQ(g_ttlGiven, 1);
    // "tools,3" is split: the name gains its extension and the number becomes the initial tool.
    EXPECT_EQ(g_defFiles.ttlPath, "tools.TTL");
    EXPECT_EQ(g_initialToolArg, 3);
    // A box from -D counts as a given work file although its path stays empty.
    EXPECT_EQ(g_workFileGiven, 1);
    EXPECT_EQ(g_workBoxGiven, 1);
    EXPECT_EQ(g_workFilePath, "");
    EXPECT_EQ(g_ncPath, "my prog.nc");
    EXPECT_EQ(g_ncFileGiven, 1);
    EXPECT_EQ(g_commandLineRun, 6);
    EXPECT_EQ(g_noDisplay, 1);
    EXPECT_EQ(g_exitFailureOnAbort, 1);
    // The ",b" is cut from the path and turns the kind for .stl from 2 into 3.
    EXPECT_EQ(g_outputWorkKind, 3);
    EXPECT_EQ(g_outputWorkPath, "out.stl");
    EXPECT_EQ(g_batchRequested, 1);
    EXPECT_EQ(g_idealProcessor, -1);

    {
        // Parse has left the folder, so it is entered again for the reader, after which the
        // relative tool table path is a full one.
        test::ScopedCurrentDir here(dir_.path());
        g_runSettings = ReadSettings();
    }
    // What the command line gave is kept; the rest comes from the file.
    EXPECT_EQ(g_defFiles.ttlPath, dir_.file("tools.TTL"));
    EXPECT_DOUBLE_EQ(g_pitch, 0.5);
    EXPECT_DOUBLE_EQ(g_requestedPitch, 0.5);
    EXPECT_DOUBLE_EQ(g_movePitch, 0.25);
    // -D lists the three maxima first and then the minima, so 100 and 80 are upper bounds and -5
    // is the lower Z.
    EXPECT_DOUBLE_EQ(g_workBoxMax[0], 100.0);
    EXPECT_DOUBLE_EQ(g_workBoxMax[1], 80.0);
    EXPECT_DOUBLE_EQ(g_workBoxMin[2], -5.0);
    EXPECT_DOUBLE_EQ(g_controlPoint[0], 1.0);
    EXPECT_DOUBLE_EQ(g_controlPoint[2], 50.0);
}

TEST_F(CommandLineApply, LoadModifiersAndJobs) {
    ASSERT_EQ(Parse({"-DY(10,20,90)", "w.dmf"}), 1);
    EXPECT_EQ(g_workFilePath, "w.dmf");
    EXPECT_EQ(g_rotaryLoad, 1);
    EXPECT_EQ(g_rotaryAxis, 1);
    // For a turn about Y the two centre numbers are X and Z, so 20 lands in index 2 and index 1 is
    // not checked.
    EXPECT_DOUBLE_EQ(g_rotaryCentre[0], 10.0);
    EXPECT_DOUBLE_EQ(g_rotaryCentre[2], 20.0);
    // Compared exactly: 90 degrees must give a sine of 1 and a cosine of 0 without rounding
    // residue.
    EXPECT_EQ(g_rotarySin, 1.0);
    EXPECT_EQ(g_rotaryCos, 0.0);
    EXPECT_EQ(g_noDisplay, 0);

    ResetAll();
    // The digits 110 match the three keep flags in order. In the -XD word 0.05 is the margin, 3
    // the pen and 0.2 the width.
    ASSERT_EQ(Parse({"-DPX110", "w.dmf", "-XD+0.05h3K,0.2", "-O", "o"}), 1);
    EXPECT_EQ(g_reverseLoad, 1);
    EXPECT_EQ(g_reverseDirection, 1);
    EXPECT_EQ(g_keepPenki, 1);
    EXPECT_EQ(g_keepPenColour, 1);
    EXPECT_EQ(g_keepCutDirection, 0);
    EXPECT_EQ(g_jobDiffPaint, 1);
    EXPECT_EQ(g_diffPen, 3);
    EXPECT_EQ(g_diffUsePen, 1);
    EXPECT_EQ(g_diffKeepColour, 0);
    EXPECT_DOUBLE_EQ(g_diffMargin, 0.05);
    EXPECT_DOUBLE_EQ(g_diffWidth, 0.2);
    EXPECT_EQ(g_outputWorkPath, "o.DMF");
    EXPECT_EQ(g_noDisplay, 1);

    ResetAll();
    ASSERT_EQ(Parse({"-XMS(1,2,3)", "-XON", "0.5", "-O", "o.dmf", "w.dmf"}), 1);
    // Parsing records both jobs side by side and does not choose between them.
    EXPECT_EQ(g_jobMove, 1);
    EXPECT_EQ(g_jobOffset, 1);
    EXPECT_FLOAT_EQ(g_offsetValue, 0.5f);
    EXPECT_DOUBLE_EQ(g_moveShift[2], 3.0);
    EXPECT_EQ(g_batchRequested, 1);
}

TEST_F(CommandLineApply, RefusedPiecesAreKeptForTheLog) {
    const std::string longName = std::string(300, 'o') + ".stl";
    // The 304-character name is refused and makes the result 0, yet parsing goes on and still
    // takes the -I that follows.
    EXPECT_EQ(Parse({"-O", longName.c_str(), "-I", "a"}), 0);
    ASSERT_EQ(g_commandLineRefused.size(), 1u);
    EXPECT_EQ(g_commandLineRefused[0].text, longName);
    EXPECT_EQ(g_outputWorkPath, "");
    EXPECT_EQ(g_iniFileArg, "a.INI");
    EXPECT_EQ(g_iniGiven, 1);
}

TEST_F(CommandLineApply, InstalledAsTheStartUpService) {
    InstallCommandLineService();
    ASSERT_NE(g_appServices.parseCommandLine, nullptr);
    // The service takes one unsplit string, unlike the argv form used above.
    g_appServices.parseCommandLine("-F 15 -G 2");
    EXPECT_EQ(g_fontHeightArg, 15);
    EXPECT_EQ(g_idealProcessor, 2);
}

}  // namespace
}  // namespace kx
