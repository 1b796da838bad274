#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/cut_data.h"
#include "app/optimised_nc.h"
#include "app/run_outputs.h"
#include "run_fixture.h"

namespace kx {
namespace {

using test::ReadFileBytes;
using test::RunTest;

// The writer driven step by step, as the run's move stepping drives it.
class OptimisedNcTest : public RunTest {
  protected:
    void SetUp() override {
        RunTest::SetUp();
        InstallRunOutputServices();
        g_unitDivisor = 1000;
        g_decimalPointMode = DECIMAL_POINT_YES;
        g_eorChar = '%';
        g_optNcMode = 1;
        g_optCutMode = 0;
        g_optAirCutMode = 0;
        g_cutDataMode = 0;
        g_optNcAutoName = 0;
        g_ncFolderSetting = dir_.path();
        g_pitch = 0.5;
        g_escapeWidth = 0.0f;
        g_escapeHeight = 3.0f;
        g_modelMax[2] = 0.0;
        g_feedMin = 50.0f;
        g_feedMax = 2000.0f;
        for (double& v : g_startPoint) v = 0.0;
    }
    // MACHINE TYPE is not among what the run fixture resets.
    void TearDown() override {
        g_xOutputFactor = 1;
        RunTest::TearDown();
    }
    void Open() { OpenRunOutputs(); }
    // One sub-step of a move of this motion and feed, ending at p.
    void Step(int motion, double feed, int line, int step, std::array<double, 3> p, int cut,
              double load = 0.0) {
        g_move.motion = motion;
        g_move.feed = feed;
        g_move.lineNo = line;
        g_lineNo = line;
        g_planeCode = 17;
        g_runSession.volumePerLength = load;
        g_positionDirection = cut ? 0 : -1;
        for (int a = 0; a < 3; ++a) g_controlPoint[a] = p[static_cast<std::size_t>(a)];
        RecordOptimisedStep(cut, step);
    }
    // A straight move from its start to end in n sub-steps.
    void Move(int motion, double feed, int line, std::array<double, 3> from, std::array<double, 3> to, int n,
              int cut, const std::vector<double>& loads = {}) {
        for (int i = 1; i <= n; ++i) {
            std::array<double, 3> p;
            for (std::size_t a = 0; a < 3; ++a) p[a] = from[a] + (to[a] - from[a]) * i / n;
            Step(motion, feed, line, i, p, cut, loads.empty() ? 0.0 : loads[static_cast<std::size_t>(i - 1)]);
        }
    }
    std::string Close() {
        CloseRunOutputs(window_);
        return ReadFileBytes(dir_.file("OPTNC.NC"));
    }
    // OPT-F 400,2.0,800: a load above 2.0 per mm takes 400, below it 800.
    static void FeedTable() {
        FeedOptTable& t = g_currentTool.feedTable;
        t.present[0] = 1;
        t.count[0] = 1;
        t.feeds[0][0] = 400.0f;
        t.feeds[0][1] = 800.0f;
        t.loads[0][0] = 2.0f;
        g_feedMin = 400.0f;
        g_feedMax = 800.0f;
    }
};

TEST_F(OptimisedNcTest, NumbersAreWrittenWithTheFewestDecimalsOfTheUnit) {
    struct Row {
        int units, mode;
        long count;
        const char* text;
    };
    const Row rows[] = {
        {1000, DECIMAL_POINT_YES, 12500, "X12.5"},      {1000, DECIMAL_POINT_YES, 12000, "X12.0"},
        {1000, DECIMAL_POINT_YES, 0, "X0.0"},           {1000, DECIMAL_POINT_YES, 12345, "X12.345"},
        {1000, DECIMAL_POINT_NORMAL, 12340, "X12.34"},  {1000, DECIMAL_POINT_YES, -500, "X-0.5"},
        {10000, DECIMAL_POINT_YES, 123456, "X12.3456"}, {10000, DECIMAL_POINT_YES, 123450, "X12.345"},
        {10000, DECIMAL_POINT_YES, 123400, "X12.34"},   {10000, DECIMAL_POINT_YES, 120000, "X12.0"},
        {100, DECIMAL_POINT_YES, 1234, "X12.34"},       {100, DECIMAL_POINT_YES, 1230, "X12.3"},
        {100, DECIMAL_POINT_YES, 1200, "X12.0"},        {1000, DECIMAL_POINT_NO, 12500, "X12500"},
        {1000, DECIMAL_POINT_OTHER, -7, "X-7"},         {10000, DECIMAL_POINT_NO, 0, "X0"},
    };
    for (const Row& r : rows) {
        g_unitDivisor = r.units;
        g_decimalPointMode = r.mode;
        EXPECT_EQ(FormatNcNumber("X", r.count), r.text) << r.units << " " << r.count;
    }
    // Counts round half away from zero.
    g_unitDivisor = 1000;
    EXPECT_EQ(CoordinateCount(1.0005), 1001);
    EXPECT_EQ(CoordinateCount(-1.0005), -1001);
}

TEST_F(OptimisedNcTest, NamesFixedAndAfterTheProgram) {
    g_optNcSuffix = "ONC";
    struct Row {
        const char* nc;
        int autoName;
        const char* name;
    };
    const Row rows[] = {{"/w/part1.nc", 0, "OPTNC.NC"},
                        {"/w/part1.nc", 1, "part1.ONC"},
                        {"C:\\nc\\part1.tar.nc", 1, "part1.ONC"},
                        {"/w/part1", 1, "part1.ONC"}};
    for (const Row& r : rows) {
        g_ncPath = r.nc;
        g_optNcAutoName = r.autoName;
        EXPECT_EQ(MakeOptimisedNcName(), r.name) << r.nc;
    }
}

TEST_F(OptimisedNcTest, OneFeedGivesOneBlockAndAFeedChangeSplitsIt) {
    Open();
    Move(1, 500.0, 1, {0, 0, -1}, {10, 0, -1}, 10, 1);
    EXPECT_EQ(Close(), "%\nG01X10.0Z-1.0F500\n%\n");

    // The load crosses the threshold at sub-step 4: the second block has its own F.
    g_optCutMode = 1;
    FeedTable();
    Open();
    Move(1, 500.0, 1, {0, 0, -1}, {10, 0, -1}, 10, 1, {1, 1, 1, 3, 3, 3, 3, 3, 3, 3});
    EXPECT_EQ(Close(), "%\nG01X3.0Z-1.0F800\nX10.0F400\n%\n");
}

TEST_F(OptimisedNcTest, EveryProgrammedMoveIsABlockOfItsOwn) {
    Open();
    Move(1, 500.0, 1, {0, 0, -1}, {2, 0, -1}, 2, 1);
    Move(1, 500.0, 2, {2, 0, -1}, {4, 0, -1}, 2, 1);
    EXPECT_EQ(Close(), "%\nG01X2.0Z-1.0F500\nX4.0\n%\n");
}

TEST_F(OptimisedNcTest, KeptRapidIsFedAtTheToolsMinimumFeed) {
    g_eorChar = ' ';
    Open();
    Move(0, 500.0, 1, {0, 0, 5}, {10, 0, 5}, 1, 0);
    Move(1, 300.0, 2, {10, 0, 5}, {10, 0, -1}, 1, 1);
    EXPECT_EQ(Close(), "G01X10.0Z5.0F50\nZ-1.0F300\n");
}

// A kept rapid has no feed of its own. Under OPT-CUT OPTIMIZE without a feed table the lookup
// gives nothing: the tool's minimum feed, never F0; with a minimum feed of 0 it stays a rapid.
TEST_F(OptimisedNcTest, KeptRapidWithoutAFeedTableIsNeverWrittenWithF0) {
    g_eorChar = ' ';
    g_optCutMode = 1;
    struct Row {
        float feedMin;
        const char* expected;
    };
    const Row rows[] = {{50.0f, "G01X10.0Z5.0F50\nZ-1.0F300\n"}, {0.0f, "G00X10.0Z5.0\nG01Z-1.0F300\n"}};
    for (const Row& r : rows) {
        g_feedMin = r.feedMin;
        Open();
        Move(0, 0.0, 1, {0, 0, 5}, {10, 0, 5}, 1, 1);
        Move(1, 300.0, 2, {10, 0, 5}, {10, 0, -1}, 1, 1);
        EXPECT_EQ(Close(), r.expected) << r.feedMin;
    }
}

// The points are in the frame of the work system in effect: the system and its G52 shift are
// stated before the first block made in them, and the position the writer compares with moves
// into the new frame as the controller moves it. G55 lies at (10,5): after "G55" a new run
// stands at (-10,-5), so X, Y and Z of the first block are all written; then G54 with G52 X2.
// Y3. puts the tool at (10,0) + (10,5) - (2,3) = (18,2), and the block to (20,0) writes X and Y.
TEST_F(OptimisedNcTest, WorkSystemAndLocalShiftAreStatedBeforeTheirMoves) {
    g_eorChar = ' ';
    g_workOffsets[2][0] = 10.0;
    g_workOffsets[2][1] = 5.0;
    g_workOffsets[7][0] = 3.0;
    Open();
    g_workIndex = 2;
    Move(1, 500.0, 1, {0, 0, -1}, {10, 0, -1}, 2, 1);
    g_workIndex = 1;
    g_localShifts[1][0] = 2.0;
    g_localShifts[1][1] = 3.0;
    Move(1, 500.0, 2, {10, 0, -1}, {20, 0, -1}, 2, 1);
    // G54.1 P1 at (3,0) without a shift: from (20,0) in G54 + (2,3) the tool stands at (19,3).
    g_workIndex = 7;
    Move(1, 500.0, 3, {20, 0, -1}, {19, 3, -2}, 1, 1);
    // A G92 in it sets the position in that system: nothing more to state before it.
    g_move.prev[0] = g_move.prev[1] = 0.0;
    g_move.prev[2] = 5.0;
    WriteG92Block();
    EXPECT_EQ(Close(),
              "G55\nG01X10.0Y0.0Z-1.0F500\n"
              "G54\nG52X2.0Y3.0Z0.0\nX20.0Y0.0\n"
              "G54.1P1\nZ-2.0\n"
              "G92X0.0Y0.0Z5.0\n");
}

// A G92 sets the position in the work system in effect, so that system is stated before it, in
// the words of the dialect: the FANUC family G54-G59 and G54.1 P, OSP G15 H (which starts in its
// common system 0); HEIDENHAIN selects no work system by words.
TEST_F(OptimisedNcTest, TheWorkSystemIsStatedBeforeAG92) {
    g_eorChar = ' ';
    struct Row {
        int dialect, workIndex;
        const char* expected;
    };
    const Row rows[] = {
        {DIALECT_FANUC, 3, "G56\nG92X1.0Y2.0Z3.0\n"}, {DIALECT_FANUC, 8, "G54.1P2\nG92X1.0Y2.0Z3.0\n"},
        {DIALECT_FANUC, 1, "G92X1.0Y2.0Z3.0\n"},      {DIALECT_OSP, 2, "G15H2\nG92X1.0Y2.0Z3.0\n"},
        {DIALECT_OSP, 0, "G92X1.0Y2.0Z3.0\n"},        {DIALECT_HEIDENHAIN, 2, "G92X1.0Y2.0Z3.0\n"}};
    for (const Row& r : rows) {
        g_dialectCode = r.dialect;
        Open();
        g_workIndex = r.workIndex;
        g_move.prev[0] = 1.0;
        g_move.prev[1] = 2.0;
        g_move.prev[2] = 3.0;
        WriteG92Block();
        EXPECT_EQ(Close(), r.expected) << r.dialect << " " << r.workIndex;
    }
}

// Every Z written holds the length offset already: a T word that also selects an H number
// (T-word split with two H digits) is written with H 00, so a new run does not add it again.
TEST_F(OptimisedNcTest, ToolWordsOfASplitTWordCarryNoLengthOffset) {
    g_eorChar = ' ';
    g_machine.tWordSplit = 4;
    g_machine.hDigits = 2;
    Open();
    g_toolWord = 3;  // T0305 as read: tool 3, H 05
    g_nextTool = 3;
    g_blockM = 6;
    WriteOptimisedWords();
    EXPECT_EQ(Close(), "T300M06\n");
}

TEST_F(OptimisedNcTest, LatheDoublesEveryWrittenX) {
    g_xOutputFactor = 2;
    Open();
    Move(1, 500.0, 1, {0, 0, -1}, {10, 0, -1}, 1, 1);
    EXPECT_EQ(Close(), "%\nG01X20.0Z-1.0F500\n%\n");
}

TEST_F(OptimisedNcTest, AirMovesBecomeRetractMoveOverAndApproach) {
    // A block whose top is at 0 under the whole path, cut by a flat end mill: the probe of the
    // move over finds the top.
    DefineBlock(50.0, 10.0, 0.5);
    MakeFlatTool(1, 4.0f);
    Select(1);
    g_modelMax[2] = 0.0;
    g_optAirCutMode = 1;
    Open();
    Move(1, 500.0, 1, {0, 0, -1}, {10, 0, -1}, 1, 1);
    Move(0, 500.0, 2, {10, 0, -1}, {10, 0, 5}, 1, 0);
    Move(0, 500.0, 3, {10, 0, 5}, {30, 0, 5}, 1, 0);
    Move(1, 200.0, 4, {30, 0, 5}, {30, 0, -1}, 1, 0);
    Move(1, 500.0, 5, {30, 0, -1}, {40, 0, -1}, 1, 1);
    // The retract clears the top of the model (0) by ESCAPE-HEIGHT; the move over keeps that
    // height; the approach comes down to 2 mm above the start at rapid and feeds the rest.
    EXPECT_EQ(Close(),
              "%\n"
              "G01X10.0Z-1.0F500\n"
              "G00Z3.0\n"
              "X30.0\n"
              "Z1.0\n"
              "G01Z-1.0\n"
              "X40.0\n"
              "%\n");
}

TEST_F(OptimisedNcTest, EscapeRetractIsWrittenInTheProgramsFrame) {
    // Program zero lies 20 below the grid's zero: the top of the model (0) is Z20 of the program.
    DefineBlock(50.0, 10.0, 0.5);
    MakeFlatTool(1, 4.0f);
    Select(1);
    g_modelMax[2] = 0.0;
    g_optAirCutMode = 1;
    g_workOffset[2] = -20.0;
    g_eorChar = ' ';
    Open();
    Move(1, 500.0, 1, {0, 0, 19}, {10, 0, 19}, 1, 1);
    Move(0, 500.0, 2, {10, 0, 19}, {30, 0, 25}, 1, 0);
    Move(1, 500.0, 3, {30, 0, 25}, {40, 0, 19}, 1, 1);
    EXPECT_EQ(Close(), "G01X10.0Z19.0F500\nG00Z23.0\nX30.0\nZ27.0\nG01Z25.0\nX40.0Z19.0\n");
}

TEST_F(OptimisedNcTest, AMoveStillPendingAtAG92IsWrittenBeforeIt) {
    g_eorChar = ' ';
    Open();
    Move(1, 500.0, 1, {0, 0, -1}, {10, 0, -1}, 2, 1);
    g_move.prev[0] = 0.0;
    g_move.prev[1] = 0.0;
    g_move.prev[2] = 5.0;
    WriteG92Block();
    EXPECT_EQ(Close(), "G01X10.0Z-1.0F500\nG92X0.0Y0.0Z5.0\n");
}

TEST_F(OptimisedNcTest, EscapeWithinTheToleranceOnOneLineWritesNothing) {
    g_optAirCutMode = 1;
    Open();
    // One line: a cut, a short stretch in the air 0.4 from it (within 3 x pitch = 1.5), a cut.
    Step(1, 500.0, 1, 1, {1, 0, -1}, 1);
    Step(1, 500.0, 1, 2, {1.4, 0, -1}, 0);
    Step(1, 500.0, 1, 3, {1.6, 0, -1}, 1);
    EXPECT_EQ(Close(), "%\nG01X1.0Z-1.0F500\nX1.6\n%\n");
}

// The cutting data read back by a reader that knows only the record table: each record is two
// flag bytes and the changed fields in their order, little-endian, from the header's position.
struct ParsedRecord {
    int tool, line, motion;
    float x, y, z;
    int feed, kind;
    float load;
    int chosen;
    int flags1, flags2;
};

std::vector<ParsedRecord> ParseCutData(const std::string& bytes, float start[3]) {
    std::size_t p = 0;
    auto u8 = [&] { return static_cast<std::uint8_t>(bytes.at(p++)); };
    auto le = [&](int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(u8()) << (8 * i);
        return v;
    };
    auto f32 = [&] {
        const std::uint32_t v = le(4);
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    };
    for (int a = 0; a < 3; ++a) start[a] = f32();
    std::vector<ParsedRecord> out;
    ParsedRecord r{1, 0, 92, start[0], start[1], start[2], 0, 255, 0.0f, 0, 0, 0};
    while (p < bytes.size()) {
        r.flags1 = u8();
        r.flags2 = u8();
        if (r.flags1 & 0x01) r.tool = static_cast<std::int16_t>(le(2));
        if (r.flags1 & 0x02) r.line = static_cast<std::int32_t>(le(4));
        if (r.flags1 & 0x04) r.motion = u8();
        if (r.flags1 & 0x08) r.x = f32();
        if (r.flags1 & 0x10) r.y = f32();
        if (r.flags1 & 0x20) r.z = f32();
        if (r.flags1 & 0x40) r.feed = static_cast<std::int32_t>(le(4));
        if (r.flags1 & 0x80) r.kind = u8();
        if (r.flags2 & 0x01) r.load = f32();
        if (r.flags2 & 0x02) r.chosen = static_cast<std::int32_t>(le(4));
        out.push_back(r);
    }
    return out;
}

TEST_F(OptimisedNcTest, BinaryCuttingDataHoldsOnlyWhatChanged) {
    g_optNcMode = 0;
    g_cutDataMode = 3;
    g_currentToolNo = 1;
    g_controlPoint[0] = 1.0;
    g_controlPoint[1] = 2.0;
    g_controlPoint[2] = 50.0;
    Open();
    Move(1, 500.0, 3, {0, 0, -1}, {10, 0, -1}, 2, 1, {0.25, 0.25});
    Step(1, 500.0, 3, 2, {10, 0, -1}, 1, 0.25);  // the same step again: only its two flag bytes
    g_currentToolNo = 2;
    Step(1, 500.0, 3, 2, {10, 0, -1}, 1, 0.25);
    CloseRunOutputs(window_);
    const std::string bytes = ReadFileBytes(dir_.file("CUTDATA.BIN"));
    // Header 12, then: line, motion, x, y, z, feed, kind, load, chosen (2+4+1+4+4+4+4+1+4+4 =
    // 32); x (2+4); nothing (2); tool (2+2).
    ASSERT_EQ(bytes.size(), 12u + 32u + 6u + 2u + 4u);
    float start[3];
    const std::vector<ParsedRecord> r = ParseCutData(bytes, start);
    EXPECT_EQ(start[0], 1.0f);
    EXPECT_EQ(start[1], 2.0f);
    EXPECT_EQ(start[2], 50.0f);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].flags1, 0x02 | 0x04 | 0x08 | 0x10 | 0x20 | 0x40 | 0x80);
    EXPECT_EQ(r[0].y, 0.0f);
    EXPECT_EQ(r[0].flags2, 0x03);
    EXPECT_EQ(r[0].line, 3);
    EXPECT_EQ(r[0].motion, 1);
    EXPECT_EQ(r[0].x, 5.0f);
    EXPECT_EQ(r[0].z, -1.0f);
    EXPECT_EQ(r[0].feed, 500);
    EXPECT_EQ(r[0].kind, 0);
    EXPECT_EQ(r[0].load, 0.25f);
    EXPECT_EQ(r[0].chosen, 500);
    EXPECT_EQ(r[1].flags1, 0x08);
    EXPECT_EQ(r[1].x, 10.0f);
    EXPECT_EQ(r[2].flags1, 0);
    EXPECT_EQ(r[2].flags2, 0);
    EXPECT_EQ(r[3].flags1, 0x01);
    EXPECT_EQ(r[3].tool, 2);
}

TEST_F(OptimisedNcTest, TextCuttingDataLinesInTheOrderTheyHappen) {
    g_optNcMode = 0;
    g_cutDataMode = 1;
    g_xOutputFactor = 2;
    Open();
    g_move.prev[0] = 1.0;
    g_move.prev[1] = 2.0;
    g_move.prev[2] = 3.0;
    WriteG92Block();
    Move(1, 500.0, 7, {0, 0, -1}, {10, 0, -1}, 2, 1, {0.25, 0.5});
    WriteCutDataTool(4);
    Step(0, 500.0, 8, 1, {10, 0, 5}, 0);
    CloseRunOutputs(window_);
    // X stays unscaled in the step lines; only the G92 line doubles it.
    EXPECT_EQ(ReadFileBytes(dir_.file("CUTDATA.TXT")),
              "%\n"
              "G92X2.000000Y2.000000Z3.000000\n"
              "N7(0001)G01X5.000000Y0.000000Z-1.000000F500(A0.250000F500)\n"
              "N7(0002)G01X10.000000Y0.000000Z-1.000000F500(A0.500000F500)\n"
              "T04\n"
              "N8(0001)G00X10.000000Y0.000000Z5.000000(N)\n"
              "%\n");
}

}  // namespace
}  // namespace kx
