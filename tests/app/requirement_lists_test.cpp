/*
 * Checks the list of lengths and heights that tools need, written one line per tool below the path
 * of the NC program. Most tests set the checks, the tool and the measured needs in globals, then
 * write a line between OpenNeededLengthFile and CloseNeededLengthFile and compare the bytes of the
 * file. One test looks only at the path chosen for the list, and the last gets its lines from a
 * real run. As all of this state is global, the fixture puts the list's own settings back after
 * each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/requirement_lists.h"
#include "app/run_outputs.h"
#include "run_fixture.h"

namespace kx {
namespace {

using test::ReadFileBytes;
using test::RunTest;

class RequirementListTest : public RunTest {
  protected:
    void SetUp() override {
        RunTest::SetUp();
        InstallRunOutputServices();
        // The file name is added straight to this folder, so the path must end in a separator.
        g_lengthFolder = dir_.path();
        g_ncPath = "/w/part.nc";
    }
    // The list's settings are not among what the run fixture resets.
    void TearDown() override {
        // A naming or append setting left behind would change the path or the contents that later
        // tests expect.
        g_lengthFolder.clear();
        g_lengthNaming = 0;
        g_lengthAppend = 0;
        RunTest::TearDown();
    }
    // One line for tool 5 with the needs given, as written at a tool change.
    std::string Line(int aborted = 0, int alarm = 0) {
        // The move flag is set by hand because a tool that has not moved gets no line. The needs
        // go in after the file is opened and before the line is written.
        g_runMode = RUN_RESULT;
        OpenNeededLengthFile();
        g_runSession.moveHappened = 1;
        g_needs = needs_;
        WriteToolRequirementLine(aborted, alarm);
        CloseNeededLengthFile(0);
        const std::string all = ReadFileBytes(g_neededLengthPath);
        // Drops the first line, the program path, and keeps the tool line with its newline. If
        // there is no newline at all, npos + 1 wraps to 0 and the whole text comes back, so a
        // failed comparison shows what was written.
        return all.substr(all.find('\n') + 1);
    }
    // Makes tool 5 the current one, hence "T05" in the expected lines. The neck rise of 5 counts
    // only in the LENGTH_TWO row with length type 1.
    static void Tool(int kind, int form = LENGTH_ONE, bool holder = true) {
        g_currentToolNo = 5;
        g_currentTool.record = ToolRecord{};
        g_currentTool.record.used = 1;
        g_currentTool.record.kind = kind;
        g_currentTool.record.diameter = 6.0f;
        g_currentTool.lengthRecord.form = form;
        g_currentTool.lengthRecord.neckRise = 5.0f;
        g_currentTool.arborRecord.present = holder ? 1 : 0;
    }
    static void Checks(int arbor, int height, int chip) {
        g_arborCheckMode = arbor;
        g_heightCheckMode = height;
        g_chipCheckMode = chip;
    }
    // Copied to g_needs by Line(), so a test fills it before each call.
    MeasuredNeeds needs_;
};

TEST_F(RequirementListTest, LinesOfEveryCheckInBothLanguages) {
    struct Row {
        int english, arbor, height, chip, kind, form, lengthType;
        bool holder;
        double stickOut, flute, tip, centre, lu, lt;
        const char* line;
    };
    // Lengths and heights are printed with 1 added to the need: 22.4 gives 23.400. For LENGTH_TWO,
    // with stick-out 10 and neck 12, type 1 gives 12 + 5 + 1 = 18, type 2 gives 10 + 1 = 11, and
    // type 4 takes the larger of the two, 12 + 1 = 13. A negative Lt prints NG. Tip width and
    // centre height get no addition.
    const Row rows[] = {
        {1, 0, 1, 0, TOOL_FLAT, LENGTH_ONE, 1, true, 0, 22.4, 0, 0, 0, 0, "T05:Flat End mill:Height=  23.400\n"},
        {0, 0, 1, 0, TOOL_FLAT, LENGTH_ONE, 1, true, 0, 22.4, 0, 0, 0, 0, "T05:フラットエンドミル:刃長=  23.400以上\n"},
        {1, 1, 0, 0, TOOL_BALL, LENGTH_ONE, 1, false, 30, 0, 0, 0, 0, 0, "T05:Ball End mill:ARBOR not defined \n"},
        {0, 1, 0, 0, TOOL_BALL, LENGTH_ONE, 1, false, 30, 0, 0, 0, 0, 0,
         "T05:ボールエンドミル:ARBOR未定義（算出不能） \n"},
        {1, 1, 0, 0, TOOL_BALL, LENGTH_ONE, 1, true, 30, 0, 0, 0, 0, 0, "T05:Ball End mill:Length=  31.000\n"},
        // LENGTH2 with TYPE1: at least the taper (5) above the neck length (12).
        {1, 1, 0, 0, TOOL_BALL, LENGTH_TWO, 1, true, 10, 0, 0, 0, 12, 5,
         "T05:Ball End mill:Length=  18.000:Lu= 13.000 or Lt=  6.000\n"},
        {1, 1, 0, 0, TOOL_BALL, LENGTH_TWO, 2, true, 10, 0, 0, 0, 12, -1,
         "T05:Ball End mill:Length=  11.000:Lu= 13.000 or Lt= NG\n"},
        {1, 1, 0, 0, TOOL_BALL, LENGTH_TWO, 4, true, 10, 0, 0, 0, 12, -1,
         "T05:Ball End mill:Length=  13.000:Lu= 13.000 or Lt= NG\n"},
        {0, 1, 0, 0, TOOL_BALL, LENGTH_TWO, 4, true, 10, 0, 0, 0, 12, 5,
         "T05:ボールエンドミル:突出=  13.000以上:首下= 13.000 or Lt=  6.000以上\n"},
        {1, 0, 0, 1, TOOL_VERTICAL, LENGTH_ONE, 1, true, 0, 0, 1.25, 0, 0, 0, "T05:Vertical Mill:TipW=   1.250\n"},
        {1, 0, 0, 1, TOOL_RADIUS, LENGTH_ONE, 1, true, 0, 0, 0, 2.5, 0, 0, "T05:Radius Mill:CenterH=   2.500\n"},
        {1, 0, 0, 1, TOOL_FLAT, LENGTH_ONE, 1, true, 0, 0, 0, 0, 0, 0, "T05:Flat End mill:NOT VERTICAL \n"},
        {0, 0, 0, 1, TOOL_FLAT, LENGTH_ONE, 1, true, 0, 0, 0, 0, 0, 0, "T05:フラットエンドミル:NOT VERTICAL（算出不能）\n"},
        {1, 0, 1, 1, TOOL_VERTICAL, LENGTH_ONE, 1, true, 0, 3, 1, 0, 0, 0,
         "T05:Vertical Mill:Height=   4.000:TipW=   1.000\n"},
    };
    for (const Row& r : rows) {
        g_englishUi = r.english;
        Checks(r.arbor, r.height, r.chip);
        Tool(r.kind, r.form, r.holder);
        g_lengthType = r.lengthType;
        needs_ = MeasuredNeeds{r.stickOut, r.flute, r.tip, r.centre, r.lu, r.lt, 0.0};
        EXPECT_EQ(Line(), r.line);
    }
}

TEST_F(RequirementListTest, WhyALineEndsEarly) {
    Checks(0, 1, 0);
    Tool(TOOL_FLAT);
    needs_.fluteLength = 1.0;
    struct Row {
        int english, aborted, alarm;
        const char* tail;
    };
    // The operator's stop is tested with no alarm. Among the alarms, 7 is the overload, 101 and
    // 103 give the NC error text, and 1 and 3 the interference text. The measured 1.0 prints as
    // 2.000 throughout, so only the tail differs.
    const Row rows[] = {{1, 0, 0, ""},
                        {1, 1, 0, " *Warning*STOP(Operation)"},
                        {1, 0, 7, " *Warning*STOP(Over Load)"},
                        {1, 0, 103, " *Warning*STOP(NC Error)"},
                        {1, 0, 1, " *Warning*STOP(Interference etc)"},
                        {0, 1, 0, " *警告*中断(操作)"},
                        {0, 0, 7, " *警告*中断(過負荷)"},
                        {0, 0, 101, " *警告*中断(NCエラー)"},
                        {0, 0, 3, " *警告*中断(干渉など)"}};
    for (const Row& r : rows) {
        g_englishUi = r.english;
        const std::string head = r.english ? "T05:Flat End mill:Height=   2.000" : "T05:フラットエンドミル:刃長=   2.000以上";
        EXPECT_EQ(Line(r.aborted, r.alarm), head + r.tail + "\n") << r.alarm;
    }
}

TEST_F(RequirementListTest, NamesByCheckFixedAndBesideTheProgram) {
    struct Row {
        int english, naming, arbor, height, chip;
        const char* nc;
        std::string path;
    };
    const std::string d = dir_.path();
    // With naming 0 the first active check names the file, in the order arbor, height, chip, and
    // the language picks the name. Naming 1 is length.txt in both languages. Naming 2 replaces the
    // program's extension with _length.txt; in /w/a.b/part the dot belongs to the folder, so
    // nothing is cut.
    const Row rows[] = {
        {1, 0, 1, 1, 1, "/w/p.nc", d + "length.txt"},     {1, 0, 0, 1, 1, "/w/p.nc", d + "height.txt"},
        {1, 0, 0, 0, 1, "/w/p.nc", d + "chip-w.txt"},     {0, 0, 1, 0, 0, "/w/p.nc", d + "突出し長.txt"},
        {0, 0, 0, 1, 0, "/w/p.nc", d + "有効刃長.txt"},   {0, 0, 0, 0, 1, "/w/p.nc", d + "チップ幅.txt"},
        {0, 1, 0, 1, 0, "/w/p.nc", d + "length.txt"},     {1, 2, 0, 1, 0, "C:\\nc\\part1.nc", "C:\\nc\\part1_length.txt"},
        {1, 2, 0, 1, 0, "C:\\nc\\part1", "C:\\nc\\part1_length.txt"},
        {1, 2, 0, 1, 0, "/w/a.b/part", "/w/a.b/part_length.txt"},
    };
    for (const Row& r : rows) {
        g_englishUi = r.english;
        g_lengthNaming = r.naming;
        Checks(r.arbor, r.height, r.chip);
        g_ncPath = r.nc;
        EXPECT_EQ(MakeNeededLengthPath(), r.path) << r.nc;
    }
}

TEST_F(RequirementListTest, AppendKeepsEarlierSectionsAndAToolThatNeverMovedWritesNothing) {
    Checks(0, 1, 0);
    Tool(TOOL_FLAT);
    g_lengthAppend = 1;
    g_runMode = RUN_RESULT;
    // The second pass must add a new path line and tool line after the first section instead of
    // replacing it.
    for (int run = 0; run < 2; ++run) {
        OpenNeededLengthFile();
        g_needs.fluteLength = 4.0;
        // Set once for two writes: the first write uses the flag up, so the second finds no move
        // and adds nothing.
        g_runSession.moveHappened = 1;
        WriteToolRequirementLine(0, 0);
        WriteToolRequirementLine(0, 0);  // the next tool change, no move in between
        CloseNeededLengthFile(0);
    }
    EXPECT_EQ(ReadFileBytes(dir_.file("height.txt")),
              "/w/part.nc\nT05:Flat End mill:Height=   5.000\n/w/part.nc\nT05:Flat End mill:Height=   5.000\n");
}

// Through the run: two tools, one line each, the first at the change, the second at the end.
TEST_F(RequirementListTest, RunWritesALinePerToolUsed) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 4.0f);
    MakeFlatTool(2, 2.0f);
    g_machine.atcType = ATC_DIRECT;
    WriteProgram("T1 M06\nG00 Z5.\nX5. Y5.\nG01 Z-2. F100.\nX15.\nG00 Z5.\nT2 M06\nX5. Y2.\nG01 Z-1. F100.\n"
                 "X15.\nG00 Z5.\nM30\n");
    Checks(0, 1, 0);
    Run(IDM_RUN_RESULT);
    const std::string list = ReadFileBytes(dir_.file("height.txt"));
    // Position 0 means that the list starts with the program path and that tool 1 follows
    // directly.
    EXPECT_EQ(list.find(g_ncPath + "\nT01:Flat End mill:Height="), 0u) << list;
    EXPECT_NE(list.find("\nT02:Flat End mill:Height="), std::string::npos) << list;
    // Three newlines are the path and one line for each of the two tools, so neither tool was
    // written twice.
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 3) << list;
}

}  // namespace
}  // namespace kx
