// Drilling cycles: the moves of each cycle worked out by hand from its levels (R level, bottom,
// return level) and its per-hole steps. Paths are written "mode:x,y,z" per executed move; a
// token with only ":z" keeps the x and y of the move before it.

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "definitions/controller_file.h"
#include "interp_fixture.h"
#include "model/run_values.h"
#include "nc/canned_cycles.h"
#include "nc/modal_state.h"
#include "nc/next_move.h"

namespace kx {
namespace {

std::string G(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v + 0.0);
    return buf;
}

// "mode:x,y,z" per move of the list, the x and y left out while they stay.
std::string PathOf(const std::string& list) {
    std::istringstream in(list);
    std::string out, lastXy;
    for (std::string line; std::getline(in, line);) {
        const std::size_t g = line.find(" G");
        const std::size_t t = line.find(" T=");
        if (g == std::string::npos || t == std::string::npos) {
            out += line;
            continue;
        }
        const int mode = std::stoi(line.substr(g + 2));
        double p[3];
        std::sscanf(line.c_str() + t + 3, "%lf,%lf,%lf", &p[0], &p[1], &p[2]);
        const std::string xy = G(p[0]) + "," + G(p[1]);
        out += std::to_string(mode) + ":" + (xy == lastXy ? "" : xy + ",") + G(p[2]) + " ";
        lastXy = xy;
    }
    return out;
}

class CannedCycles : public test::InterpTest {
  protected:
    // Each program starts with the tool at the origin.
    std::string Path(const std::string& program) {
        for (double& v : g_controlPoint) v = 0.0;
        return PathOf(Run(program));
    }
};

// Every cycle from (0, 0, 50) to the hole X10 Y10 with R2 and Z-5 (the tool first rises to 50).
struct ReturnCase {
    const char* words;
    const char* drilling;  // the moves after the rapid to R
};

TEST_F(CannedCycles, EachCycleDrillsToTheBottomAndReturnsItsWay) {
    const ReturnCase cases[] = {
        // Rapid out to the return level: the initial level under G98, R under G99.
        {"G98 G81", "1:-5 0:50 "},
        {"G99 G81", "1:-5 0:2 "},
        {"G98 G76", "1:-5 0:50 "},
        {"G98 G82", "1:-5 0:50 "},
        {"G98 G86", "1:-5 0:50 "},
        // Feed back to R, then rapid to the initial level under G98 only.
        {"G98 G74", "1:-5 1:2 0:50 "},
        {"G98 G84", "1:-5 1:2 0:50 "},
        {"G98 G85", "1:-5 1:2 0:50 "},
        {"G98 G87", "1:-5 1:2 0:50 "},
        {"G98 G88", "1:-5 1:2 0:50 "},
        {"G98 G89", "1:-5 1:2 0:50 "},
        {"G99 G85", "1:-5 1:2 "},
        {"G99 G89", "1:-5 1:2 "},
    };
    for (const ReturnCase& c : cases) {
        EXPECT_EQ(Path(std::string("G00 Z50.\n") + c.words + " X10. Y10. Z-5. R2. P500 F100.\nG80\n"),
                  std::string("0:0,0,50 0:10,10,50 0:2 ") + c.drilling + "end")
            << c.words;
    }
}

TEST_F(CannedCycles, PeckCyclesRetractByTheirSettings) {
    g_g73Return = 0.5f;
    // G73: back up 0.5 above each peck depth 2 - 3i; the fourth feed stops at the bottom.
    EXPECT_EQ(Path("G00 Z50.\nG98 G73 X10. Y10. Z-10. R2. Q3. F100.\n"),
              "0:0,0,50 0:10,10,50 0:2 1:-1 0:-0.5 1:-4 0:-3.5 1:-7 0:-6.5 1:-10 0:50 end");
    // G83: out to R after each peck, then down to 1 (G83_D) above the depth just reached.
    EXPECT_EQ(Path("G00 Z50.\nG99 G83 X10. Y10. Z-10. R2. Q3. F100.\n"),
              "0:0,0,50 0:10,10,50 0:2 1:-1 0:2 0:0 1:-4 0:2 0:-3 1:-7 0:2 0:-6 1:-10 0:2 end");
    // A negative Q pecks downwards all the same.
    EXPECT_EQ(Path("G00 Z50.\nG99 G83 X10. Y10. Z-10. R2. Q-3. F100.\n"),
              "0:0,0,50 0:10,10,50 0:2 1:-1 0:2 0:0 1:-4 0:2 0:-3 1:-7 0:2 0:-6 1:-10 0:2 end");
    // The cycle's extra clearance takes the tool that much below R before the first peck.
    g_cycleClearance[83] = 1.0;
    EXPECT_EQ(Path("G00 Z50.\nG99 G83 X10. Y10. Z-4. R2. Q3. F100.\n"),
              "0:0,0,50 0:10,10,50 0:2 0:1 1:-1 0:2 0:0 1:-4 0:2 end");
}

TEST_F(CannedCycles, SkipAndResultRunsDrillEachPeckHoleInOneFeed) {
    for (const int mode : {RUN_SKIP, RUN_RESULT}) {
        for (const char* code : {"G73", "G83"}) {
            g_runMode = mode;
            EXPECT_EQ(Path(std::string("G00 Z50.\nG99 ") + code + " X10. Y10. Z-10. R2. Q3. F100.\n"),
                      "0:0,0,50 0:10,10,50 0:2 1:-10 0:2 end")
                << mode << " " << code;
        }
    }
    g_runMode = RUN_IDLE;
}

TEST_F(CannedCycles, PositioningRepeatZeroAndAStartAtR) {
    // K0 (or L0): only the move to the hole.
    EXPECT_EQ(Path("G00 Z50.\nG99 G81 X10. Y10. Z-5. R2. K0 F100.\nG80\n"), "0:0,0,50 0:10,10,50 end");
    EXPECT_EQ(Path("G00 Z50.\nG99 G81 X10. Y10. Z-5. R2. L0 F100.\nG80\n"), "0:0,0,50 0:10,10,50 end");
    // Already at R: no rapid to R. A hole below the tool: no positioning.
    EXPECT_EQ(Path("G00 Z2.\nG99 G81 X10. Y10. Z-5. R2. F100.\n"), "0:0,0,2 0:10,10,2 1:-5 0:2 end");
    EXPECT_EQ(Path("G00 X10. Y10. Z50.\nG98 G81 X10. Y10. Z-5. R2. F100.\n"), "0:10,10,50 0:2 1:-5 0:50 end");
}

TEST_F(CannedCycles, ModalCycleDrillsEveryPositionUntilG80) {
    EXPECT_EQ(Path("G00 Z50.\nG99 G81 X10. Y10. Z-5. R2. F100.\nX20.\nG80\nX30.\n"),
              "0:0,0,50 0:10,10,50 0:2 1:-5 0:2 0:20,10,2 1:-5 0:2 0:30,10,2 end");
}

TEST_F(CannedCycles, IncrementalRepeatsStepFromHoleToHole) {
    // G91: R level 50 - 48 = 2, bottom 2 - 7 = -5; a repeat returns to the initial level.
    EXPECT_EQ(Path("G00 Z50.\nG91 G99 G81 X10. Z-7. R-48. L3 F100.\nG80\n"),
              "0:0,0,50 0:10,0,50 0:2 1:-5 0:50 0:20,0,50 0:2 1:-5 0:50 0:30,0,50 0:2 1:-5 0:50 end");
    // In absolute mode every repeat falls on the same point: one hole, still returning to the
    // initial level as a repeat does.
    EXPECT_EQ(Path("G00 Z50.\nG90 G99 G81 X10. Z-5. R2. L3 F100.\nG80\n"),
              "0:0,0,50 0:10,0,50 0:2 1:-5 0:50 end");
}

// The block after an incremental repeat goes on from the last hole, as on the machine: from
// the origin the holes of X10 Y5 L3 are (10,5), (20,10) and (30,15), so X-5 Y10 ends at (25,25).
// R level 20 - 8 = 12, bottom 12 - 6 = 6; each hole returns to the initial level 20.
TEST_F(CannedCycles, TheBlockAfterIncrementalRepeatsStartsFromTheLastHole) {
    const char* const hole = "0:12 1:6 0:20 ";
    struct Case {
        const char* name;
        const char* program;
        std::string expected;
    };
    const Case cases[] = {
        {"a rapid after the cycle", "G00 Z20.\nG91 G98 G81 X10. Y5. Z-6. R-8. L3 F100.\nG00 X-5. Y10.\n",
         std::string("0:0,0,20 0:10,5,20 ") + hole + "0:20,10,20 " + hole + "0:30,15,20 " + hole +
             "0:25,25,20 end"},
        // The cycle stays modal: the next position is one more hole, 5 on from the last.
        {"the next hole of the modal cycle", "G00 Z20.\nG91 G98 G81 X10. Y5. Z-6. R-8. L3 F100.\nX5.\nG80\n",
         std::string("0:0,0,20 0:10,5,20 ") + hole + "0:20,10,20 " + hole + "0:30,15,20 " + hole +
             "0:35,15,20 " + hole + "end"},
        // K is the repeat word as well as L.
        {"K2", "G00 Z20.\nG91 G98 G81 X10. Y5. Z-6. R-8. K2 F100.\nG01 X1. Y1.\n",
         std::string("0:0,0,20 0:10,5,20 ") + hole + "0:20,10,20 " + hole + "1:21,11,20 end"},
    };
    // The look-ahead of PRE READ hands the cycle's moves out the same way.
    for (const int preRead : {0, 1}) {
        g_preReadLines = preRead;
        for (const Case& c : cases) EXPECT_EQ(Path(c.program), c.expected) << c.name << " " << preRead;
    }
    g_preReadLines = 0;
}

// Under scaling the holes are scaled, the programmed point is not: with factor 2 the holes of
// X10 L2 are at 20 and 40, the programmed point stands at 20 after them, and X5 goes to 25 x 2.
// The depth and R words of a cycle are not scaled: R level 12, bottom 6 as above.
TEST_F(CannedCycles, ScaledIncrementalRepeatsMoveTheProgrammedPointByTheProgrammedStep) {
    EXPECT_EQ(Path("G00 Z20.\nG51 X0. Y0. P2.\nG91 G98 G81 X10. Z-6. R-8. L2 F100.\nG00 X5.\nG50\n"),
              "0:0,0,20 0:20,0,20 0:12 1:6 0:20 0:40,0,20 0:12 1:6 0:20 0:50,0,20 end");
    EXPECT_EQ(g_programmedPoint[0], 25.0);
}

// Each hole of Q0 pecks at R until the sequence is nearly full: 997 entries. Ten such holes are
// made one after another, never all in the sequence at once.
TEST_F(CannedCycles, RepeatedFullHolesDoNotOverflowTheSequence) {
    const std::string list = Run("G00 Z50.\nG91 G99 G83 X5. Z-7. R-48. Q0 L10 F100.\nG80\n");
    EXPECT_NE(list.find("end"), std::string::npos);
    int bottoms = 0;
    for (std::size_t at = 0; (at = list.find(",-5.0000 F=", at)) != std::string::npos; ++at) ++bottoms;
    EXPECT_EQ(bottoms, 10);
    EXPECT_NE(list.find("T=50.0000,0.0000,-5.0000"), std::string::npos);
}

TEST_F(CannedCycles, ZeroPeckFillsTheSequenceToItsLimitThenFeedsToTheBottom) {
    ResetInterpreter();
    g_move.prev[2] = 50.0;
    g_move.target[0] = 10.0;
    g_move.target[2] = 50.0;
    g_cycle.code = 83;
    g_cycle.initialLevel = 50.0;
    g_cycle.r = 2.0;
    g_cycle.depth = -10.0;
    g_cycle.q = 0.0;
    g_cycle.returnMode = 1;
    ExpandCannedCycle();
    // Positioning 2, then pecks of 3 entries (feed, out, in) while the count stays at most 995:
    // 331 pecks reach 995, the 332nd feed (entry 996) goes to the bottom, the return is 997th.
    ASSERT_EQ(g_cycleSeq.count, 997);
    int feeds = 0;
    for (int i = 0; i < g_cycleSeq.count; ++i) {
        const SequenceEntry& e = g_cycleSeqEntries[static_cast<std::size_t>(i)];
        if (e.mode != MOVE_LINE) continue;
        ++feeds;
        EXPECT_EQ(e.point[2], i == 995 ? -10.0 : 2.0) << i;
    }
    EXPECT_EQ(feeds, 332);
    EXPECT_EQ(g_cycleSeqEntries[996].mode, MOVE_RAPID);
    EXPECT_EQ(g_cycleSeqEntries[996].point[2], 50.0);
}

TEST_F(CannedCycles, OspReturnLevelsAndCycleConstant) {
    g_dialectCode = DIALECT_OSP;
    g_productOsp = 1;
    struct Case {
        const char* m;
        const char* code;
        const char* tail;
    };
    // G71 sets the M53 level at 30; M52 the initial level, M54 the R level.
    const Case cases[] = {
        {"M52", "G81", "1:-5 0:50 "},     {"M53", "G81", "1:-5 0:30 "}, {"M54", "G81", "1:-5 0:2 "},
        {"M53", "G85", "1:-5 1:2 0:30 "}, {"M54", "G85", "1:-5 1:2 "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Path(std::string("G71 Z30.\nG00 Z50.\n") + c.m + " " + c.code +
                       " X10. Y10. Z-5. R2. F100.\nG80\n"),
                  std::string("0:0,0,30 0:50 0:10,10,50 0:2 ") + c.tail + "end")
            << c.m << " " << c.code;
    }
    // K is the G83 retract amount in this dialect, not a repeat count.
    EXPECT_EQ(Path("G00 Z50.\nM54 G83 X10. Y10. Z-4. R2. Q3. K0.5 F100.\nG80\n"),
              "0:0,0,50 0:10,10,50 0:2 1:-1 0:2 0:-0.5 1:-4 0:2 end");
}

TEST_F(CannedCycles, HeidenhainCyclesCountTheDepthFromTheSurface) {
    g_dialectCode = DIALECT_HEIDENHAIN;
    g_productHeidenhain = 1;
    // Initial level 50 is the R level; the surface lies the setup clearance 2 lower, the bottom
    // 10 below it at 38. Infeed 3 retracts 0.6 (an infeed up to 30).
    EXPECT_EQ(Path("G00 X10. Y10. Z50.\nG83 P01 2. P02 -10. P03 3. P04 0. P05 100\nM99\n"),
              "0:10,10,50 1:47 0:50 0:47.6 1:44 0:50 0:44.6 1:41 0:50 0:41.6 1:38 0:50 end");
    // Infeed 40 retracts 40 x 0.02 = 0.8; depth 60 from the surface at 48: bottom -12.
    EXPECT_EQ(Path("G00 X10. Y10. Z50.\nG73 P01 2. P02 -60. P03 40. P04 0. P05 100\nM99\n"),
              "0:10,10,50 1:10 0:10.8 1:-12 0:50 end");
    EXPECT_EQ(Path("G00 X10. Y10. Z50.\nG81 P01 2. P02 -5. P03 0 P04 100\nM99\n"),
              "0:10,10,50 1:43 0:50 end");
}

}  // namespace
}  // namespace kx
