// The built program with the sample plug-ins named by the settings' plug-in folder: the tool an
// NC program's comments name, and the tool a reader program brings, cut the work instead of the
// tool file's tool.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "e2e/e2e_jobs.h"
#include "e2e/e2e_support.h"
#include "support/test_support.h"

namespace kx {
namespace {

// The slot of slot.nc without its tool change: the tool file's 10 mm flat mill stays current
// unless a plug-in names another.
constexpr const char* kCommentSlot =
    "%\n"
    "O0003\n"
    "G21 G17 G40 G49 G80 G90\n"
    "(DZTOOL KIND=7 D=10 R=5 H=20 NAME=BALL-D10 ONCE)\n"
    "S5000 M03\n"
    "G00 X-10. Y15.\n"
    "G00 Z25.\n"
    "G01 Z15. F500\n"
    "G01 X50.\n"
    "G00 Z50.\n"
    "M30\n"
    "%\n";

// The same slot as the sample reader's program, with its tool on a line of its own.
constexpr const char* kReaderSlot =
    "TOOL 7 10 5 0 20 BALL-D10\n"
    "0 -10 15 25 0 0 0 17 0\n"
    "1 -10 15 15 0 0 0 17 500\n"
    "1 50 15 15 0 0 0 17 500\n"
    "0 50 15 50 0 0 0 17 0\n";

// A 10 mm ball along Y = 15 with its tip at Z 15: z = 20 - sqrt(25 - d²) at d from the line.
void ExpectBallSlot(const test::DmfHeights& h) {
    for (int y = 10; y <= 20; ++y) {
        const double d = y - 15.0;
        EXPECT_NEAR(h.at(20, y), 20.0 - std::sqrt(25.0 - d * d), 1e-3) << y;
    }
    EXPECT_FLOAT_EQ(h.at(20, 9), 20.0f);
}

// Runs the program of that name and text with the sample plug-ins and checks the ball's slot.
void ExpectBallSlotOf(JobFolder& f, const char* name, const char* text) {
    const std::string build = test::BuildFolder();
    f.dir.write("kirvex.ini", std::string(kSettings) + "[Plugin]\nFOLDER=" + build + "/plugins\n");
    f.dir.write(name, text);
    ASSERT_EQ(test::RunKirvex(f.dir, BoxJob(name, "ball.dmf")), 0) << f.out() << f.log();
    test::DmfHeights h;
    ASSERT_TRUE(test::ReadDmfHeights(f.dir.file("ball.dmf"), h));
    ExpectBallSlot(h);
}

TEST(PluginToolDataE2eTest, AToolNamedInTheCommentsCutsTheSlot) {
    JobFolder f;
    ASSERT_NO_FATAL_FAILURE(ExpectBallSlotOf(f, "ball.nc", kCommentSlot));
    test::DmfHeights h;
    // Without the plug-in the same program cuts with the flat mill of the tool file.
    f.dir.write("kirvex.ini", kSettings);
    ASSERT_EQ(test::RunKirvex(f.dir, BoxJob("ball.nc", "flat.dmf")), 0) << f.out() << f.log();
    ASSERT_TRUE(test::ReadDmfHeights(f.dir.file("flat.dmf"), h));
    EXPECT_FLOAT_EQ(h.at(20, 12), 15.0f);
}

TEST(PluginToolDataE2eTest, AReaderProgramsToolCutsTheSlot) {
    JobFolder f;
    ASSERT_NO_FATAL_FAILURE(ExpectBallSlotOf(f, "ball.kxp", kReaderSlot));
}

}  // namespace
}  // namespace kx
