// An unattended fast run of the built program (-X6f): a ball end mill's level line, ramp and
// arc are swept to the exact envelope, the job saves the result and exits with status 0; the
// stepped run of the same program never lies below it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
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

// The job run fast (-X6f) and stepped (-X6), each saving its work, and both read back (the same
// grid).
template <class Job>
void RunFastAndStepped(const test::TempDir& dir, const Job& job, test::DmfHeights& fast, test::DmfHeights& stepped) {
    ASSERT_EQ(test::RunKirvex(dir, job("-X6f", "fast.dmf")), 0) << test::ReadFileBytes(dir.file("out.txt"));
    ASSERT_EQ(test::RunKirvex(dir, job("-X6", "stepped.dmf")), 0) << test::ReadFileBytes(dir.file("out.txt"));
    ASSERT_TRUE(test::ReadDmfHeights(dir.file("fast.dmf"), fast));
    ASSERT_TRUE(test::ReadDmfHeights(dir.file("stepped.dmf"), stepped));
    ASSERT_EQ(fast.z.size(), stepped.z.size());
}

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
    test::DmfHeights fast, stepped;
    RunFastAndStepped(dir, job, fast, stepped);
    if (::testing::Test::HasFatalFailure()) return;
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

// A flat end mill D2.5 ramping down, up and across (the moves of a relief), run with -X6f: every
// cell at the exact envelope of the flat bottom along the path, worked out here per move: the
// disc covers a cell while the tip is within R of it, an interval of the move found from a
// quadratic, and the tip is lowest at one of its ends. The stepped run leaves its scallop.
TEST(FastRunE2eTest, AFlatToolsRampsAreSweptToTheExactEnvelope) {
    test::TempDir dir;
    dir.write("tools.ttl", "MAGAZINE 1 FLAT 2.5, 20 \"FLAT D2.5\"\nLENGTH 50\n");
    dir.write("vmc.ctl", kController);
    dir.write("kirvex.ini", kSettings);
    dir.write("relief.nc",
              "%\nO0004\nG21 G17 G40 G49 G80 G90\nT1 M06\nS5000 M03\nG00 X2. Y3.\nG43 Z25. H1\n"
              "G01 Z19.5 F500\nG01 X18. Z17.\nX4. Y8. Z18.5\nX16.3 Y5.7 Z16.2\nX16.3 Y2.1 Z19.1\nG00 Z25.\nM30\n%\n");
    // The tip's path from the first point below the block's top (the moves before stay above it).
    const double path[][3] = {{2, 3, 25}, {2, 3, 19.5}, {18, 3, 17}, {4, 8, 18.5}, {16.3, 5.7, 16.2}, {16.3, 2.1, 19.1}};
    const double R = 1.25;
    auto exact = [&](double x, double y) {
        double low = 20.0;
        for (std::size_t k = 1; k < std::size(path); ++k) {
            const double* a = path[k - 1];
            const double* b = path[k];
            const double dx = b[0] - a[0], dy = b[1] - a[1];
            const double px = x - a[0], py = y - a[1];
            // |a + t (b - a) - p|^2 <= R^2: A t^2 - 2 B t + C <= 0.
            const double A = dx * dx + dy * dy, B = px * dx + py * dy, C = px * px + py * py - R * R;
            double t0 = 0.0, t1 = 1.0;
            if (A == 0.0) {
                if (C > 0.0) continue;
            } else {
                const double disc = B * B - A * C;
                if (disc < 0.0) continue;
                t0 = std::max(0.0, (B - std::sqrt(disc)) / A);
                t1 = std::min(1.0, (B + std::sqrt(disc)) / A);
                if (t0 > t1) continue;
            }
            low = std::min({low, a[2] + t0 * (b[2] - a[2]), a[2] + t1 * (b[2] - a[2])});
        }
        return low;
    };
    auto job = [](const char* run, const char* out) {
        return std::vector<std::string>{"-T",          "tools.ttl",  "-C", "vmc.ctl", "-D(20,10,20,0,0,0)",
                                        "-P(0.1,0.5)", "relief.nc",  run,  "-O",      out};
    };
    test::DmfHeights fast, stepped;
    RunFastAndStepped(dir, job, fast, stepped);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(fast.nx, 201);
    ASSERT_EQ(fast.ny, 101);
    double fastOff = 0.0, steppedAbove = 0.0, steppedBelow = 0.0;
    for (int iy = 0; iy < fast.ny; ++iy)
        for (int ix = 0; ix < fast.nx; ++ix) {
            const double e = static_cast<float>(exact(ix * 0.1, iy * 0.1));
            fastOff = std::max(fastOff, std::fabs(fast.at(ix, iy) - e));
            steppedAbove = std::max(steppedAbove, stepped.at(ix, iy) - e);
            steppedBelow = std::max(steppedBelow, e - stepped.at(ix, iy));
        }
    EXPECT_LE(fastOff, 1e-4);
    // The steps of the normal run (0.5 apart) are each a position of the envelope, never below
    // it; they leave material between them (slope x step under the flat bottom) and miss cells at
    // the edge of the band that the disc covers only between two steps.
    EXPECT_LE(steppedBelow, 1e-4);
    EXPECT_GT(steppedAbove, 0.02);
}

// A bull nose D4 r1 entering by a full turn of a helix about (10, 10) of radius 3, from Z 19.5 down
// to 18, run with -X6f and stepped with -X6 at 0.05 mm: the sweep is the envelope of the whole
// move, so no cell of it lies above a cell the steps left (each step is one of the envelope's
// positions), the steps leave material between them, and at the helix's end the flat bottom is
// at the tip's depth.
TEST(FastRunE2eTest, ABullNoseHelixIsSweptBelowEveryStepOfIt) {
    test::TempDir dir;
    dir.write("tools.ttl", "MAGAZINE 1 BULL 4, 1, 20 \"BULL D4 R1\"\nLENGTH 50\n");
    dir.write("vmc.ctl", kController);
    dir.write("kirvex.ini", kSettings);
    dir.write("helix.nc",
              "%\nO0006\nG21 G17 G40 G49 G80 G90\nT1 M06\nS5000 M03\nG00 X13. Y10.\nG43 Z25. H1\n"
              "G01 Z19.5 F500\nG03 X13. Y10. Z18. I-3. J0.\nG00 Z25.\nM30\n%\n");
    auto job = [](const char* run, const char* out) {
        return std::vector<std::string>{"-T",           "tools.ttl", "-C", "vmc.ctl", "-D(20,20,20,0,0,0)",
                                        "-P(0.1,0.05)", "helix.nc",  run,  "-O",      out};
    };
    test::DmfHeights fast, stepped;
    RunFastAndStepped(dir, job, fast, stepped);
    if (::testing::Test::HasFatalFailure()) return;
    double above = 0.0, below = 0.0;
    for (std::size_t i = 0; i < fast.z.size(); ++i) {
        above = std::max(above, static_cast<double>(fast.z[i]) - stepped.z[i]);
        below = std::max(below, static_cast<double>(stepped.z[i]) - fast.z[i]);
    }
    EXPECT_LE(above, 1e-5);
    EXPECT_GT(below, 1e-3);
    EXPECT_NEAR(fast.atPoint(13, 10), 18.0, 1e-5);
    EXPECT_NEAR(fast.atPoint(10, 10), 20.0, 1e-6);  // the centre, 3 from the axis, beyond the cutter
}

// A pocket of rings and an outline of lines and arcs, cut by the fast run of an unattended job
// on one thread ("threadnc" NO) and on eight: the saved workpieces are the same bytes. A flat
// D3 cuts six full circles about (20, 15), 1.5 mm apart, at Z 17 (the rings' floor reaches
// 6 x 1.5 + 1.5 = 10.5 mm from the centre), then an outline with corners by I and J and by R at
// Z 18.
TEST(FastRunE2eTest, ArcsAndLinesOnEightThreadsSaveWhatOneThreadSaves) {
    test::TempDir dir;
    dir.write("tools.ttl", "MAGAZINE 1 FLAT 3, 20 \"FLAT D3\"\nLENGTH 50\n");
    dir.write("vmc.ctl", kController);
    std::string program = "%\nO0005\nG21 G17 G40 G49 G80 G90\nT1 M06\nS5000 M03\nG00 X21.5 Y15.\nG43 Z25. H1\n"
                          "G01 Z17. F800\n";
    char line[64];
    for (int r = 1; r <= 6; ++r) {
        const double x = 20.0 + 1.5 * r;
        std::snprintf(line, sizeof line, "G01 X%.1f\nG02 X%.1f Y15. I-%.1f J0.\n", x, x, 1.5 * r);
        program += line;
    }
    program += "G00 Z25.\nX34. Y2.\nG01 Z18.\nX38.\nG03 X39. Y3. I0. J1.\nG01 Y27.\nG03 X38. Y28. R1.\n"
               "G01 X34.\nG03 X33. Y27. R1.\nG01 Y3.\nG03 X34. Y2. I1. J0.\nG00 Z50.\nM30\n%\n";
    dir.write("pocket.nc", program);
    auto job = [&](const char* threads, const char* out) {
        dir.write("kirvex.ini", std::string(kSettings) + "threadnc=" + threads + "\n");
        return std::vector<std::string>{"-T",          "tools.ttl", "-C", "vmc.ctl", "-D(40,30,20,0,0,0)",
                                        "-P(0.1,0.5)", "pocket.nc", "-X6f", "-O",    out};
    };
    ASSERT_EQ(test::RunKirvex(dir, job("NO", "one.dmf")), 0) << test::ReadFileBytes(dir.file("out.txt"));
    ASSERT_EQ(test::RunKirvex(dir, job("8", "eight.dmf")), 0) << test::ReadFileBytes(dir.file("out.txt"));
    const std::string one = test::ReadFileBytes(dir.file("one.dmf"));
    EXPECT_FALSE(one.empty());
    EXPECT_TRUE(one == test::ReadFileBytes(dir.file("eight.dmf")));
    test::DmfHeights z;
    ASSERT_TRUE(test::ReadDmfHeights(dir.file("eight.dmf"), z));
    for (double a = 0.0; a < 6.2; a += 0.5) {
        for (double d : {0.0, 3.0, 7.5, 10.4}) EXPECT_NEAR(z.atPoint(20 + d * std::cos(a), 15 + d * std::sin(a)), 17.0, 1e-5);
        EXPECT_NEAR(z.atPoint(20 + 10.7 * std::cos(a), 15 + 10.7 * std::sin(a)), 20.0, 1e-5);
    }
    // The outline's sides and a corner at Z 18, the island inside it untouched.
    EXPECT_NEAR(z.atPoint(39, 15), 18.0, 1e-5);
    EXPECT_NEAR(z.atPoint(33, 15), 18.0, 1e-5);
    EXPECT_NEAR(z.atPoint(38.0 + std::cos(0.7), 27.0 + std::sin(0.7)), 18.0, 1e-5);
    EXPECT_NEAR(z.atPoint(36, 15), 20.0, 1e-5);
}

}  // namespace
}  // namespace kx
