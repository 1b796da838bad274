// An unattended run that nobody can see or drive (no display, no script on standard input) leaves
// out what only a window or a later command would read: the display lattice, the back buffer, the
// undo copy and, when the output does not hold them, the line words. What it writes must be what
// the same job writes with all of them made: the same job run with a script attached (which could
// ask for any of them) is the comparison, byte for byte, for the stepped, the fast and the
// optimising run, with and without the line words in the DMF file. The line words a level-3 DMF
// file holds are checked against the program's own lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "support/test_support.h"

namespace kx {
namespace {

constexpr const char* kTools = "MAGAZINE 1 BALL 2, 20 \"BALL D2\"\nLENGTH 40\n";
constexpr const char* kController =
    "NAME(MAX20) = TEST FANUC\nPRODUCT = FANUC\nUNIT = 1/1000\nDECIMAL POINT = NORMAL\nEOR = %\n"
    "MEMORY H01= 0.0\n";
constexpr const char* kMachine = "NAME = TEST VMC\nATC TYPE = WAIT\nMAXIMUM FEEDRATE = 10000\n";

// A small relief in the manner of a CAM finishing program: rows along X, Z following a surface
// (ramps up and down in every row), a rapid between the rows. The plunge of the first row is
// line 5 and its first feed along X, rising, line 6.
constexpr const char* kRelief =
    "%\n"
    "O0100\n"
    "G90G54G00X2.Y2.T1M06\n"
    "G43H01Z5.\n"
    "G01Z-1.F800\n"
    "X6.Z-0.5\n"
    "X10.Z-1.\n"
    "X14.Z-0.5\n"
    "G00Z5.\n"
    "Y4.5\n"
    "G01Z-0.8\n"
    "X10.Z-1.4\n"
    "X6.Z-1.2\n"
    "X2.Z-0.6\n"
    "G00Z5.\n"
    "Y7.\n"
    "G01Z-1.1\n"
    "X8.Z-1.6\n"
    "X14.Z-0.9\n"
    "G00Z50.\n"
    "M30\n"
    "%\n";

std::string Settings(int saveLevel) {
    return "[DMFdata]\nSAVE_LEVEL=" + std::to_string(saveLevel) +
           "\n[Define]\nPITCH(WORK)=0.1\nPITCH(MOVE)=0.1\nSOUND=OFF\nPROGRESS BAR=ON\n";
}

struct JobFiles {
    int status = -1;
    std::string dmf, log, optimised, image, output;
};

// The job in a folder of its own; with a script attached when asked. The log's dates and the
// folder's name are taken out, the rest is compared as it stands.
JobFiles RunJob(int saveLevel, const std::string& runOption, bool withScript) {
    test::TempDir dir;
    dir.write("kirvex.ini", Settings(saveLevel));
    dir.write("t.ttl", kTools);
    dir.write("t.ctl", kController);
    dir.write("t.mtl", kMachine);
    dir.write("relief.nc", kRelief);
    JobFiles f;
    f.status = test::RunKirvex(dir,
                               {"-I", "kirvex.ini", "-T", "t.ttl", "-C", "t.ctl", "-M", "t.mtl", "-D(16,9,0,0,0,-5)",
                                "relief.nc", runOption, "-O", "out.dmf"},
                               withScript ? "wait 1\n" : "", {"KIRVEX_WINDOW_IMAGE=view.png"});
    f.dmf = test::ReadFileBytes(dir.file("out.dmf"));
    const std::regex stamp("[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}");
    std::string log = std::regex_replace(test::ReadFileBytes(dir.file("kirvex.log")), stamp, "DATE");
    for (std::size_t at; (at = log.find(dir.path())) != std::string::npos;) log.replace(at, dir.path().size(), "DIR/");
    f.log = log;
    f.optimised = test::ReadFileBytes(dir.file("OPTNC.NC"));
    f.image = test::ReadFileBytes(dir.file("view.png"));
    f.output = test::ReadFileBytes(dir.file("out.txt"));
    return f;
}

template <class T>
T At(const std::string& bytes, std::size_t offset) {
    T v{};
    if (offset + sizeof v <= bytes.size()) std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

TEST(LeanRunE2eTest, AnUnattendedRunWritesWhatTheSameJobWritesWithEveryBufferMade) {
    struct Case {
        const char* run;
        int saveLevel;
    };
    const Case cases[] = {{"-X6", 1}, {"-X6", 3}, {"-X6f", 1}, {"-X6f", 3}, {"-X7", 2}, {"-X7", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.run) + " SAVE_LEVEL=" + std::to_string(c.saveLevel));
        const JobFiles lean = RunJob(c.saveLevel, c.run, false);
        const JobFiles full = RunJob(c.saveLevel, c.run, true);
        EXPECT_EQ(lean.status, 0) << lean.output;
        EXPECT_EQ(full.status, 0) << full.output;
        ASSERT_FALSE(lean.dmf.empty());
        EXPECT_TRUE(lean.dmf == full.dmf);
        EXPECT_EQ(lean.log, full.log);
        EXPECT_TRUE(lean.optimised == full.optimised);
        EXPECT_EQ(lean.optimised.empty(), std::string(c.run) != "-X7");
        EXPECT_FALSE(lean.image.empty());
        EXPECT_TRUE(lean.image == full.image);
        EXPECT_EQ(lean.output, full.output);
    }
}

// The line words of a level-3 DMF file written by an unattended run: every cut cell holds the
// line of the program that cut it last. The rows lie 2.5 mm apart, more than the ball's width,
// so each cell of a row is cut by its own row only. The first row at 0.1 mm: X 2.0 is the plunge
// (line 5, tip at Z -1; the feed after it rises, so it cuts that cell no deeper); X 4.0 is
// halfway up the ramp of line 6 (1/8 rise per mm): the swept ball's lowest point over it is
// -0.75 - 0.125 u + 1 - sqrt(1 - u^2) at u = 0.125 / sqrt(1 + 0.125^2), -0.75778; X 8.0 halfway
// down line 7, the same depth. A cell never cut holds 0 at the top; the row at Y 4.5 holds the
// lines 12-14 of its way back.
TEST(LeanRunE2eTest, AnUnattendedRunStillWritesTheLineWordsALevelThreeFileHolds) {
    for (const char* run : {"-X6", "-X6f"}) {
        SCOPED_TRACE(run);
        const JobFiles lean = RunJob(3, run, false);
        ASSERT_EQ(lean.status, 0) << lean.output;
        const std::string& b = lean.dmf;
        const auto nx = At<std::int32_t>(b, 112), ny = At<std::int32_t>(b, 116);
        ASSERT_EQ(nx, 161);
        ASSERT_EQ(ny, 91);
        EXPECT_EQ(At<std::int32_t>(b, 148), 5);  // heights, attributes and line words
        EXPECT_EQ(At<std::int32_t>(b, 152), 0);
        const std::size_t cells = static_cast<std::size_t>(nx) * ny, data = 156;
        ASSERT_GE(b.size(), data + 9 * cells);
        auto cell = [&](double x, double y) { return static_cast<std::size_t>(x * 10 + 0.5) + static_cast<std::size_t>(y * 10 + 0.5) * nx; };
        auto line = [&](double x, double y) { return At<std::int32_t>(b, data + 5 * cells + 4 * cell(x, y)); };
        auto height = [&](double x, double y) { return At<float>(b, data + 4 * cell(x, y)); };
        auto attribute = [&](double x, double y) { return static_cast<unsigned char>(b[data + 4 * cells + cell(x, y)]); };
        EXPECT_EQ(line(2.0, 2.0), 5);
        EXPECT_FLOAT_EQ(height(2.0, 2.0), -1.0f);
        if (std::string(run) == "-X6") {
            EXPECT_EQ(attribute(2.0, 2.0), 0x30);
        }
        EXPECT_EQ(line(4.0, 2.0), 6);
        EXPECT_NEAR(height(4.0, 2.0), -0.75778, 0.002);
        EXPECT_EQ(line(8.0, 2.0), 7);
        EXPECT_NEAR(height(8.0, 2.0), -0.75778, 0.002);
        EXPECT_EQ(line(15.9, 8.9), 0);
        EXPECT_EQ(height(15.9, 8.9), 0.0f);
        EXPECT_EQ(line(12.0, 4.5), 12);
        EXPECT_EQ(line(8.0, 4.5), 13);
        EXPECT_EQ(line(4.0, 4.5), 14);
    }
}

}  // namespace
}  // namespace kx
