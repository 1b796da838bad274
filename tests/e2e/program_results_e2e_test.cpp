// Unattended jobs of the built program whose part must come out as a controller would cut it:
// compensation read while a cancel is pending, the block after incremental cycle repeats, the
// optimised program run again under the same controller, and the fast run of moves far beyond
// the work. Heights are worked out by hand from the tool (a flat end mill of radius 5 with no
// SHIFT, so the tip is the programmed point) on a 60 x 40 block with its top at Z 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "support/test_support.h"

namespace kx {
namespace {

constexpr const char* kTools = "MAGAZINE 1 FLAT 10, 30 \"FLAT D10\"\nLENGTH 60\n";
constexpr const char* kController =
    "NAME(MAX20) = TEST FANUC\n"
    "PRODUCT = FANUC\n"
    "UNIT = 1/1000\n"
    "DECIMAL POINT = NORMAL\n"
    "EOR = %\n"
    "MEMORY G54= (0.0,0.0,0.0)\n"
    "MEMORY G55= (10.0,5.0,0.0)\n"
    "MEMORY WK7= (3.0,2.0,0.0)\n"
    "MEMORY H01= 5.0\n"
    "MEMORY D01= 5.0\n";
constexpr const char* kSettings = "[Define]\nSOUND=OFF\nPROGRESS BAR=OFF\n";

class ProgramResultsE2e : public ::testing::Test {
  protected:
    test::TempDir dir;
    void SetUp() override {
        dir.write("tools.ttl", kTools);
        dir.write("kirvex.ini", kSettings);
        dir.write("vmc.ctl", kController);
    }
    std::string Log() const { return test::ReadFileBytes(dir.file("kirvex.log")); }
    // Runs `program` with the run option given and reads back the saved work.
    test::DmfHeights Machine(const std::string& program, const char* run, const char* out) {
        const std::vector<std::string> job = {
            "-T",          "tools.ttl", "-C", "vmc.ctl", "-D(60,40,0,0,0,-20)",
            "-P(0.5,0.5)", program,     run,  "-O",      out};
        test::DmfHeights h;
        EXPECT_EQ(test::RunKirvex(dir, job), 0) << Log();
        EXPECT_TRUE(test::ReadDmfHeights(dir.file(out), h)) << out;
        return h;
    }
    static int CellsDiffering(const test::DmfHeights& a, const test::DmfHeights& b) {
        if (a.z.size() != b.z.size()) return -1;
        int n = 0;
        for (std::size_t i = 0; i < a.z.size(); ++i)
            if (a.z[i] != b.z[i]) ++n;
        return n;
    }
};

// The first contour runs up x = 0 (left of X5. going up); G40 and G41 on lines of their own
// take the tool back to (5,30) and start again: the contour X50. Y5. is cut with its left side,
// down x = 55, so the cells at x 58 are cut and those at x 47 (where the uncompensated Y5. would
// have run) are not.
TEST_F(ProgramResultsE2e, CompensationReadDuringAPendingCancelCutsTheNextContourOffset) {
    dir.write("comp.nc",
              "%\n"
              "G90 G00 X-10. Y5. Z10.\n"
              "G01 Z-2. F300\n"
              "G41 D1 X5.\n"
              "Y30.\n"
              "G40\n"
              "G41 D1\n"
              "X50.\n"
              "Y5.\n"
              "G40 X60.\n"
              "G00 Z10.\n"
              "M30\n"
              "%\n");
    for (const char* preRead : {"", "PRE READ = 1\n"}) {
        dir.write("vmc.ctl", std::string(kController) + preRead);
        const test::DmfHeights h = Machine("comp.nc", "-X6", "comp.dmf");
        ASSERT_FALSE(h.z.empty());
        EXPECT_FLOAT_EQ(h.atPoint(3, 15), -2.0f) << preRead;   // the first contour, x 0 +- 5
        EXPECT_FLOAT_EQ(h.atPoint(7, 15), 0.0f) << preRead;    // right of it
        EXPECT_FLOAT_EQ(h.atPoint(58, 15), -2.0f) << preRead;  // the second contour, x 55 +- 5
        EXPECT_FLOAT_EQ(h.atPoint(47, 15), 0.0f) << preRead;   // not along the programmed x 50
        EXPECT_FLOAT_EQ(h.atPoint(30, 28), -2.0f) << preRead;  // the start-up along y 30
    }
}

// Holes (10,5), (20,10), (30,15) to R level 20 - 18 = 2, bottom 2 - 5 = -3; then X-5. Y10. from
// the last hole is (25,25), where the tool goes down to -4. Nothing goes down at (5,15), which
// the move from the first hole would reach.
TEST_F(ProgramResultsE2e, TheBlockAfterIncrementalRepeatsStartsFromTheLastHole) {
    dir.write("holes.nc",
              "%\n"
              "G90 G00 X0. Y0. Z20.\n"
              "G91 G98 G81 X10. Y5. Z-5. R-18. L3 F100.\n"
              "G00 X-5. Y10.\n"
              "G90 G01 Z-4. F100\n"
              "G00 Z20.\n"
              "M30\n"
              "%\n");
    const test::DmfHeights h = Machine("holes.nc", "-X6", "holes.dmf");
    ASSERT_FALSE(h.z.empty());
    EXPECT_FLOAT_EQ(h.atPoint(10, 5), -3.0f);
    EXPECT_FLOAT_EQ(h.atPoint(20, 10), -3.0f);
    EXPECT_FLOAT_EQ(h.atPoint(30, 15), -3.0f);
    EXPECT_FLOAT_EQ(h.atPoint(25, 25), -4.0f);
    EXPECT_FLOAT_EQ(h.atPoint(5, 15), 0.0f);
}

// -X7 writes OPTNC.NC; run again under the same controller definition it cuts what the first
// run cut, cell for cell: here under G55 (program zero at 10,5), a G52 shift, G54.1 P1, a G92 and
// back in G54, with a length offset of 5 (G43 H1) that OPTNC.NC carries in its Z values.
TEST_F(ProgramResultsE2e, OptimisedProgramCutsTheSamePartWhenRunAgain) {
    dir.write("frames.nc",
              "%\n"
              "G90 G55\n"
              "T1 M06\n"
              "S3000 M03\n"
              "G00 X5. Y10.\n"
              "G43 Z10. H1\n"
              "G01 Z-8. F300\n"
              "X45.\n"
              "Y25.\n"
              "G00 Z20.\n"
              "G52 X2. Y3.\n"
              "G00 X10. Y10.\n"
              "G01 Z-9.\n"
              "X30.\n"
              "G00 Z20.\n"
              "G54.1 P1\n"
              "G00 X0. Y30.\n"
              "G92 X10. Y10. Z25.\n"
              "G01 Z-7.\n"
              "X20.\n"
              "G00 Z20.\n"
              "G54\n"
              "G01 X50. Y15.\n"
              "Z-8.\n"
              "Y5.\n"
              "G00 Z20.\n"
              "M30\n"
              "%\n");
    const test::DmfHeights first = Machine("frames.nc", "-X7", "first.dmf");
    const std::string optimised = test::ReadFileBytes(dir.file("OPTNC.NC"));
    ASSERT_FALSE(optimised.empty());
    // The work system before the first move, the shift before the moves under it.
    EXPECT_EQ(optimised.find("G55\n"), optimised.find("T01M06\nM03S3000\n") + 16) << optimised;
    EXPECT_NE(optimised.find("\nG52X2.0Y3.0Z0.0\n"), std::string::npos) << optimised;
    EXPECT_NE(optimised.find("\nG54.1P1\n"), std::string::npos) << optimised;
    EXPECT_LT(optimised.find("\nG54.1P1\n"), optimised.find("\nG92X"));
    EXPECT_NE(optimised.find("\nG54\n"), std::string::npos) << optimised;
    // The length offset is in Z (-8 + 5), and no length offset word would add it again.
    EXPECT_NE(optimised.find("Z-3.0"), std::string::npos) << optimised;
    EXPECT_EQ(optimised.find("G43"), std::string::npos);
    // Under G55 the first slot runs along program Y10 from X5 to X45, on the grid along y 15
    // from x 15 to 55: the tip at -8 + 5 = -3.
    EXPECT_FLOAT_EQ(first.atPoint(50, 15), -3.0f);
    // The second slot with G52 X2. Y3. along program Y10 from X10 to X30, on the grid along y 18
    // from x 22 to 42, at -9 + 5.
    EXPECT_FLOAT_EQ(first.atPoint(32, 18), -4.0f);
    EXPECT_FLOAT_EQ(first.atPoint(30, 24), 0.0f);
    dir.write("again.nc", optimised);
    const test::DmfHeights second = Machine("again.nc", "-X6", "second.dmf");
    EXPECT_EQ(CellsDiffering(first, second), 0);
}

// The bundled example, optimised and run again the same way: the same part, and no block with
// a feed of 0 (the rapid that touches the top of the block is fed at the tool's minimum feed).
TEST_F(ProgramResultsE2e, OptimisedExampleCutsTheSamePartWhenRunAgain) {
    const std::string examples = std::string(KX_FIXTURES_DIR) + "/../../examples/";
    for (const char* name : {"kirvex.ini", "example.ttl", "fanuc.ctl", "vmc.mtl", "bracket.nc"})
        dir.write(name, test::ReadFileBytes(examples + name));
    auto job = [](const char* program, const char* run, const char* out) {
        return std::vector<std::string>{"-I", "kirvex.ini", "-D(120,80,0,0,0,-30)", program, run, "-O", out};
    };
    ASSERT_EQ(test::RunKirvex(dir, job("bracket.nc", "-X7", "first.dmf")), 0) << Log();
    const std::string optimised = test::ReadFileBytes(dir.file("OPTNC.NC"));
    ASSERT_FALSE(optimised.empty());
    EXPECT_EQ(optimised.find("F0\n"), std::string::npos) << optimised.substr(0, 200);
    dir.write("again.nc", optimised);
    ASSERT_EQ(test::RunKirvex(dir, job("again.nc", "-X6", "second.dmf")), 0) << Log();
    test::DmfHeights first, second;
    ASSERT_TRUE(test::ReadDmfHeights(dir.file("first.dmf"), first));
    ASSERT_TRUE(test::ReadDmfHeights(dir.file("second.dmf"), second));
    EXPECT_EQ(CellsDiffering(first, second), 0);
}

// A clockwise arc from (0,0) to (10,10) about a centre 1e9 away: its start and end directions
// agree to the last bit, so it is a whole turn, its radius shrinking from 1e9 to 1e9 - 10. Over
// the block it leaves upwards along x 0 and comes back to (10,10) at the end. A line from
// X-1e9 to X1e9 crosses the block at Y30. The fast run cuts both as the stepped run does, cell
// for cell.
TEST_F(ProgramResultsE2e, FastRunCutsMovesFarBeyondTheWorkAsTheSteppedRunDoes) {
    dir.write("far.nc",
              "%\n"
              "G90 G00 X0. Y0. Z10.\n"
              "G01 Z-2. F300\n"
              "G02 X10. Y10. I1000000000. J0.\n"
              "G00 Z10.\n"
              "X-1000000000. Y30.\n"
              "G01 Z-1.\n"
              "X1000000000.\n"
              "G00 Z10.\n"
              "M30\n"
              "%\n");
    const test::DmfHeights stepped = Machine("far.nc", "-X6", "stepped.dmf");
    const test::DmfHeights fast = Machine("far.nc", "-X6f", "fast.dmf");
    ASSERT_FALSE(fast.z.empty());
    for (const test::DmfHeights* h : {&stepped, &fast}) {
        EXPECT_FLOAT_EQ(h->atPoint(2, 20), -2.0f);   // up along x 0
        EXPECT_FLOAT_EQ(h->atPoint(10, 10), -2.0f);  // its end
        EXPECT_FLOAT_EQ(h->atPoint(12, 20), 0.0f);   // above its end
        EXPECT_FLOAT_EQ(h->atPoint(30, 30), -1.0f);  // the long line
        EXPECT_FLOAT_EQ(h->atPoint(30, 20), 0.0f);
    }
    EXPECT_EQ(CellsDiffering(stepped, fast), 0);
}

}  // namespace
}  // namespace kx
