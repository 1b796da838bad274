// An unattended fast run of the built program (-X6f): a ball end mill's level line, ramp and
// arc are swept to the exact envelope, the job saves the result and exits with status 0; the
// stepped run of the same program never lies below it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "model/dmf_file.h"
#include "support/test_support.h"

namespace kx {
namespace {

constexpr const char* kTools = "MAGAZINE 1 BALL 4, 20 \"BALL D4\"\nLENGTH 50\n";
constexpr const char* kController =
    "NAME(MAX20) = TEST FANUC\n"
    "PRODUCT = FANUC\n"
    "UNIT = 1/1000\n"
    "DECIMAL POINT = NORMAL\n"
    "EOR = %\n"
    "R-TOLERANCE = 0.01\n"
    "MEMORY H01= 0.0\n";
constexpr const char* kProgram =
    "%\n"
    "O0003\n"
    "G21 G17 G40 G49 G80 G90\n"
    "T1 M06\n"
    "S5000 M03\n"
    "G00 X-5. Y10.\n"
    "G43 Z25. H1\n"
    "G01 Z17. F500\n"
    "G01 X45.\n"  // a level line at Y10, tip Z17
    "G00 Z25.\n"
    "X5. Y25.\n"
    "G01 Z18.\n"
    "X35. Z14.\n"  // a ramp along X at Y25
    "G00 Z25.\n"
    "X10. Y15.\n"
    "G01 Z16.\n"
    "G03 X30. Y15. I10. J0.\n"  // a half circle through (20, 5)
    "G00 Z50.\n"
    "M30\n"
    "%\n";
constexpr const char* kSettings = "[Define]\nSOUND=OFF\nPROGRESS BAR=OFF\n";

TEST(FastRunE2eTest, UnattendedFastRunSweepsToTheEnvelopeAndSaves) {
    test::TempDir dir;
    dir.write("tools.ttl", kTools);
    dir.write("vmc.ctl", kController);
    dir.write("part.nc", kProgram);
    dir.write("kirvex.ini", kSettings);
    auto job = [](const char* run, const char* out) {
        return std::vector<std::string>{"-T",          "tools.ttl", "-C", "vmc.ctl", "-D(40,30,20,0,0,0)",
                                        "-P(0.5,0.5)", "part.nc",   run,  "-O",      out};
    };
    ASSERT_EQ(test::RunKirvex(dir, job("-X6f", "fast.dmf")), 0) << test::ReadFileBytes(dir.file("out.txt"));
    ASSERT_EQ(test::RunKirvex(dir, job("-X6", "stepped.dmf")), 0) << test::ReadFileBytes(dir.file("out.txt"));
    test::DmfHeights fast, stepped;
    ASSERT_TRUE(test::ReadDmfHeights(dir.file("fast.dmf"), fast));
    ASSERT_TRUE(test::ReadDmfHeights(dir.file("stepped.dmf"), stepped));
    ASSERT_EQ(fast.z.size(), stepped.z.size());
    // On the level line the ball's bottom; 1 beside it 2 - sqrt(3) higher.
    EXPECT_NEAR(fast.atPoint(20, 10), 17.0, 1e-4);
    EXPECT_NEAR(fast.atPoint(20, 11), 19.0 - std::sqrt(3.0), 1e-4);
    // On the ramp (slope -4/30) the ball's centre line less R sqrt(1 + slope^2): at X20 the centre
    // is at 18.
    EXPECT_NEAR(fast.atPoint(20, 25), 18.0 - 2.0 * std::sqrt(1.0 + 16.0 / 900.0), 1e-4);
    // On the arc at its lowest point, and 1 inside the circle.
    EXPECT_NEAR(fast.atPoint(20, 5), 16.0, 1e-4);
    EXPECT_NEAR(fast.atPoint(20, 6), 18.0 - std::sqrt(3.0), 1e-4);
    EXPECT_NEAR(fast.atPoint(2, 2), 20.0, 1e-6);  // untouched
    // The envelope is never above what the steps of the normal run cut.
    int above = 0;
    for (std::size_t i = 0; i < fast.z.size(); ++i)
        if (fast.z[i] > stepped.z[i] + 1e-5f) ++above;
    EXPECT_EQ(above, 0);
}

}  // namespace
}  // namespace kx
