#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <limits>
#include <regex>
#include <sstream>

#include "run/block_loop.h"
#include "run/move_stepping.h"
#include "run/run_end.h"
#include "cutting/cut_grid.h"
#include "cutting/cut_workers.h"
#include "nc/nurbs_moves.h"
#include "app/run_fixture.h"

namespace kx {
namespace {

using namespace platform;
using test::RunTest;
using test::kSlot;

TEST_F(RunTest, SlotInResultModeGivesTheToolsHeights) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 4.0f);
    WriteProgram(kSlot);
    Run(IDM_RUN_RESULT);
    EXPECT_EQ(g_runMode, RUN_IDLE);
    EXPECT_EQ(g_runSession.alarmCode, 0);
    EXPECT_EQ(g_currentToolNo, 1);
    struct Cell {
        double x, y;
        float z;
    };
    // Inside 2 mm of the slot's centre line the floor is at -2, outside the top stays.
    const Cell cells[] = {{10, 5, -2},   {10, 6.5, -2}, {10, 3.5, -2}, {10, 7.5, 0},
                          {10, 2.5, 0},  {5, 5, -2},    {3.5, 5, -2},  {2.5, 5, 0},
                          {16.5, 5, -2}, {17.5, 5, 0},  {0, 0, 0},     {15, 5, -2}};
    for (const Cell& c : cells) EXPECT_FLOAT_EQ(Z(c.x, c.y), c.z) << c.x << "," << c.y;
    // The run leaves an undo snapshot of the block as it was.
    ASSERT_NE(g_workZUndo, nullptr);
}

TEST(RunRules, SubStepCounts) {
    struct Row {
        double length, pitch, minimum;
        bool scribe;
        double diameter;
        int n;
    };
    const Row rows[] = {
        {0.0003, 1.0, 0.0005, false, 0.0, 0},  // below the minimum move length: not stepped
        {0.0005, 1.0, 0.0005, false, 0.0, 1},  // at the minimum: one step
        {3.0, 1.0, 0.0005, false, 0.0, 3},     // n x pitch: n steps
        {3.0001, 1.0, 0.0005, false, 0.0, 4},  // a hair more: n + 1
        {2.5, 0.5, 0.0005, false, 0.0, 5},
        {10.0, 10.0, 0.0005, true, 1.0, 20},  // scribing tool of diameter 1: int(20 + 0.99)
        {10.0, 10.0, 0.0005, true, 30.0, 1},  // a wide one keeps the pitch's count
        {0.2, 1.0, 0.0005, false, 0.0, 1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(SubStepCount(r.length, r.pitch, r.minimum, r.scribe, r.diameter), r.n) << r.length;
}

TEST_F(RunTest, SubStepsOfARunEndExactlyOnTheMoveEnd) {
    DefineBlock(20.0, 10.0, 0.5);
    g_movePitch = 1.0;
    MakeFlatTool(1, 2.0f);
    WriteProgram(
        "T1 M06\n"
        "G00 Z5.\n"
        "X2. Y5.\n"         // above the model: one record of the air move
        "G01 Z-1. F100.\n"  // 6 mm down: 6 steps
        "X5.\n"             // 3 mm: 3 steps
        "X8.001\n"          // 3.001 mm: 4 steps
        "Z4.\n"             // straight up: not stepped
        "M30\n");
    Run(IDM_RUN_SKIP);
    ASSERT_EQ(g_runMode, RUN_IDLE);
    steps_.pop_back();  // the end of the run redraws the control-point cells once more
    std::vector<int> counts;
    for (const auto& r : steps_) {
        if (r.step == 1) counts.push_back(0);
        ++counts.back();
    }
    // G00 Z5 (axial up), X2 Y5 (above), Z-1 (6, of which the four with the tip above the top of
    // the block, Z4 to Z1, are passed over), X5 (3), X8.001 (4), Z4 (axial up).
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 3, 3, 4, 1}));
    EXPECT_EQ(steps_[3].step, 5);
    EXPECT_DOUBLE_EQ(steps_[3].point[2], 0.0);
    // Every last sub-step is the move's end itself.
    for (std::size_t i = 0; i + 1 < steps_.size(); ++i) {
        if (steps_[i + 1].step != 1) continue;
        for (int a = 0; a < 3; ++a) EXPECT_EQ(steps_[i].point[a], steps_[i].moveEnd[a]) << i;
    }
    EXPECT_EQ(steps_[11].point[0], steps_[11].moveEnd[0]);
    EXPECT_DOUBLE_EQ(steps_[11].point[0], 8.001);
    // The intermediate steps of the 3.001 mm move are a quarter of it apart.
    EXPECT_NEAR(steps_[8].point[0], 5.0 + 3.001 / 4, 1e-12);
    // The upward moves removed nothing above the floor of the cut.
    EXPECT_FLOAT_EQ(Z(5.0, 5.0), -1.0f);
}

TEST_F(RunTest, ScribingToolStepsByItsDiameter) {
    DefineBlock(20.0, 10.0, 0.5);
    g_movePitch = 10.0;
    MakeFlatTool(9, 1.0f, TOOL_KEGAKI);
    WriteProgram("T9 M06\nG00 X2. Y5. Z0.\nG01 X12. F100.\nM30\n");
    Run(IDM_RUN_SKIP);
    steps_.pop_back();
    int last = 0;
    for (const auto& r : steps_) last = r.step;
    EXPECT_EQ(last, 20);
}

// The tool of each cutting move (a cutting move of these programs has the two sub-steps 1 and 2;
// a retract passes over the sub-steps above the block and keeps its first and last).
std::vector<int> CuttingTools(const std::vector<test::StepRecord>& steps) {
    std::vector<std::vector<test::StepRecord>> moves;
    for (const auto& r : steps) {
        if (r.step == 1) moves.emplace_back();
        moves.back().push_back(r);
    }
    std::vector<int> tools;
    for (const auto& m : moves)
        if (m.size() == 2 && m[1].step == 2) tools.push_back(m[0].tool);
    return tools;
}

class AtcRun : public RunTest {
  protected:
    std::vector<int> RunWith(int atc, const std::string& program) {
        DefineBlock(20.0, 10.0, 0.5);
        g_movePitch = 1.0;
        for (int n = 1; n <= 3; ++n) MakeFlatTool(n, 2.0f);
        g_machine.atcType = atc;
        WriteProgram(program);
        Run(IDM_RUN_SKIP);
        EXPECT_EQ(g_runMode, RUN_IDLE);
        return CuttingTools(steps_);
    }
    const std::string cut1 = "G00 X2. Y2. Z1.\nG01 Z-1. F100.\nG00 Z5.\n";
    const std::string cut2 = "G00 X6. Y2. Z1.\nG01 Z-1. F100.\nG00 Z5.\n";
    const std::string cut3 = "G00 X10. Y2. Z1.\nG01 Z-1. F100.\nG00 Z5.\n";
};

// DIRECT: a T word changes the tool at once.
TEST_F(AtcRun, DirectChangesAtTheTWord) {
    EXPECT_EQ(RunWith(ATC_DIRECT, "T1 M06\n" + cut1 + "T2\n" + cut2 + "M06\n" + cut3 + "M30\n"),
              (std::vector<int>{1, 2, 2}));
}

// WAIT: a T word only prepares (the tool display shows it); the change comes with M06.
TEST_F(AtcRun, WaitChangesAtM06) {
    EXPECT_EQ(RunWith(ATC_WAIT, "T1 M06\n" + cut1 + "T2\n" + cut2 + "M06\n" + cut3 + "M30\n"),
              (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(g_shownTool, 2);
}

// WAIT2: T2 with M06 after T1 changes to tool 1 and prepares tool 2; the next M06 takes 2.
TEST_F(AtcRun, Wait2ChangesToThePreparedTool) {
    EXPECT_EQ(RunWith(ATC_WAIT2, "T1\nT2 M06\n" + cut1 + "M06\n" + cut2 + "M30\n"), (std::vector<int>{1, 2}));
}

// Tools 7 and 8 are not in the tool file; the program names them three times between two cuts.
constexpr const char* kUndefinedTools =
    "T1 M06\n"
    "G00 X5. Y5. Z1.\n"
    "G01 Z-1. F100.\n"
    "G00 Z5.\n"
    "T7 M06\n"
    "T8 M06\n"
    "T7 M06\n"
    "G00 X15. Y5. Z1.\n"
    "G01 Z-1. F100.\n"
    "M30\n";

TEST_F(RunTest, UndefinedToolsAreOneLogLineAndNoBoxAndTheToolStays) {
    SetLocalTimeSource([] { return LocalTime{2026, 12, 19, 8, 0, 0}; });
    for (const unsigned command : {IDM_RUN_REAL, IDM_RUN_SKIP, IDM_RUN_RESULT}) {
        RemoveFile(dir_.file("kirvex.log"));
        DefineBlock(20.0, 10.0, 0.5);
        MakeFlatTool(1, 2.0f);
        WriteProgram(kUndefinedTools);
        Run(command);
        EXPECT_EQ(g_runMode, RUN_IDLE);
        EXPECT_TRUE(backend_.Boxes().empty()) << command;
        // The first unknown tool, where the program names it; the run goes on.
        EXPECT_EQ(test::ReadFileBytes(dir_.file("kirvex.log")),
                  "2026/12/19 08:00:00：" + g_ncPath + "(5) - Tool 7 is not defined in the tool file.\n")
            << command;
        EXPECT_EQ(g_runSession.alarmCode, 0);
        EXPECT_EQ(g_exitStatus, 0);
        // The second cut is the first tool's: an unknown tool is not taken for another.
        EXPECT_EQ(g_currentToolNo, 1);
        EXPECT_FLOAT_EQ(Z(15.0, 5.0), -1.0f);
        EXPECT_FLOAT_EQ(Z(16.5, 5.0), 0.0f);
    }
    SetLocalTimeSource(nullptr);
}

TEST_F(RunTest, UndefinedToolsOfAnUnattendedRunAreOnItsOneLine) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 2.0f);
    SetLocalTimeSource([] { return LocalTime{2026, 12, 19, 8, 0, 0}; });
    WriteProgram(kUndefinedTools);
    g_commandLineRun = 5;
    g_exitFailureOnAbort = 1;
    Run(IDM_RUN_RESULT);
    CloseLog();
    EXPECT_TRUE(backend_.Boxes().empty());
    EXPECT_EQ(test::ReadFileBytes(dir_.file("kirvex.log")),
              "2026/12/19 08:00:00：" + g_ncPath + "(5) - Tool 7 is not defined in the tool file.");
    // No failure of the job: the program ran through.
    EXPECT_EQ(g_exitStatus, 0);
    EXPECT_EQ(g_runFailedUnmachined, 0);
    EXPECT_FLOAT_EQ(Z(15.0, 5.0), -1.0f);
    SetLocalTimeSource(nullptr);
}

TEST_F(RunTest, MissingNcProgramEndsTheRunWithItsMessage) {
    DefineBlock(20.0, 10.0, 0.5);
    g_ncPath = dir_.file("none.nc");
    Run(IDM_RUN_REAL);
    EXPECT_EQ(g_runMode, RUN_IDLE);
    ASSERT_EQ(backend_.Boxes().size(), 1u);
    EXPECT_EQ(backend_.Boxes()[0].text, "The NC data does not exist.");
    EXPECT_EQ(backend_.Boxes()[0].caption, g_ncPath);
}

TEST_F(RunTest, MissingNcProgramFailsAnUnattendedRun) {
    DefineBlock(20.0, 10.0, 0.5);
    g_ncPath = dir_.file("none.nc");
    SetLocalTimeSource([] { return LocalTime{2026, 12, 18, 23, 0, 0}; });
    g_commandLineRun = 5;
    Run(IDM_RUN_RESULT);
    CloseLog();
    EXPECT_TRUE(backend_.Boxes().empty());
    EXPECT_EQ(g_exitStatus, -1);
    EXPECT_EQ(test::ReadFileBytes(dir_.file("kirvex.log")),
              "2026/12/18 23:00:00：" + g_ncPath + " - The NC data does not exist.");
    SetLocalTimeSource(nullptr);
}

TEST_F(RunTest, MissingStartCodeEndsWithAlarm103) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 2.0f);
    g_eorChar = '%';
    WriteProgram("T1 M06\nG00 X5. Y5. Z1.\nG01 Z-1. F100.\nM30\n");
    Run(IDM_RUN_SKIP);
    EXPECT_EQ(g_runSession.alarmCode, ALARM_START_CODE);
    ASSERT_EQ(backend_.Boxes().size(), 1u);
    EXPECT_EQ(backend_.Boxes()[0].caption, "Start Code(%) is not Fonud !");
    EXPECT_EQ(backend_.Boxes()[0].text, g_ncPath);
    EXPECT_FLOAT_EQ(Z(5.0, 5.0), 0.0f);  // nothing ran

    // With its only start code as its last line nothing of the program runs either, but that is no NC
    // error: the user gets no alarm and, with nobody to tell by the log, no log line either.
    backend_.ClearBoxes();
    DefineBlock(20.0, 10.0, 0.5);
    WriteProgram("T1 M06\nG00 X5. Y5. Z1.\nG01 Z-1. F100.\nM30\n%\n");
    Run(IDM_RUN_SKIP);
    EXPECT_EQ(g_runMode, RUN_IDLE);
    EXPECT_EQ(g_runSession.alarmCode, 0);
    EXPECT_TRUE(backend_.Boxes().empty());
    EXPECT_FALSE(FileExists(dir_.file("kirvex.log")));
    EXPECT_EQ(g_exitStatus, 0);
    EXPECT_FLOAT_EQ(Z(5.0, 5.0), 0.0f);
}

TEST_F(RunTest, UnattendedRunWritesItsAlarmOnTheLogLine) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 2.0f);
    g_interferenceMode = 1;
    SetLocalTimeSource([] { return LocalTime{2026, 12, 18, 23, 5, 9}; });
    WriteProgram("T1 M06\nG00 Z5.\nX5. Y5.\nG00 Z-2.\nM30\n");
    g_commandLineRun = 5;
    Run(IDM_RUN_RESULT);
    CloseLog();
    EXPECT_TRUE(backend_.Boxes().empty());
    EXPECT_EQ(g_runSession.alarmCode, ALARM_G00);
    EXPECT_EQ(test::ReadFileBytes(dir_.file("kirvex.log")),
              "2026/12/18 23:05:09：" + g_ncPath + "(5) - The tool was dameged. (G00 interference)");
    SetLocalTimeSource(nullptr);
}

TEST(RunRules, AlarmChoiceFollowsTheCatalogueOrder) {
    struct Row {
        AlarmInputs in;
        int alarm;
    };
    auto I = [](int state, int err, int taper, int beyond, int arbor, int length, int chip, int spindleCheck,
                int spindle, int cut, int motion, int overload) {
        AlarmInputs a;
        a.stepState = state;
        a.ncError = err;
        a.hitTaper = taper;
        a.hitBeyondHolder = beyond;
        a.hitArbor = arbor;
        a.hitLength = length;
        a.hitChip = chip;
        a.spindleCheck = spindleCheck;
        a.spindle = spindle;
        a.cutHappened = cut;
        a.lastMotion = motion;
        a.overload = overload;
        return a;
    };
    const int S = STEP_INTERFERENCE;
    const Row rows[] = {
        {I(STEP_CUTTING, 0, 1, 1, 1, 1, 1, 1, 0, 1, 0, 1), 0},  // no interference, no error: none
        {I(S, 0, 1, 0, 1, 0, 0, 0, 1, 1, 1, 0), 5},             // taper before arbor
        {I(S, 0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 0), 8},
        {I(S, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0), 2},
        {I(S, 0, 0, 0, 0, 1, 1, 0, 1, 1, 1, 0), 3},
        {I(S, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 0), 4},
        {I(S, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0), 9},             // spindle stands, material cut
        {I(S, 0, 0, 0, 0, 0, 0, 2, 0, 1, 1, 0), 6},             // SPINDLE CHECK STOP: not this alarm
        {I(STEP_RAPID, 3, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0), 103},  // start code never found
        {I(STEP_CUTTING, 6, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0), 106},
        {I(S, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1), 1},  // rapid before overload
        {I(S, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1), 7},
        {I(S, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0), 6},
    };
    for (const Row& r : rows) EXPECT_EQ(ChooseRunAlarm(r.in), r.alarm);
}

TEST_F(RunTest, LimitLogWritesEveryExceedingSubStep) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 4.0f);
    g_toolLimits[1].kind = LIMIT_VOLUME_LOG;
    g_toolLimits[1].limits = {1e-6f, 1e-6f, 1e-6f, 1e-6f};
    WriteProgram(kSlot);
    Run(IDM_RUN_RESULT);
    ASSERT_EQ(g_limitFile, nullptr);  // closed at the end
    std::istringstream log(test::ReadFileBytes(dir_.file("limitp.txt")));
    std::vector<std::string> lines;
    for (std::string l; std::getline(log, l);) lines.push_back(l);
    // "T01", then the plunge's four cutting steps (Z -0.5 .. -2, vertical) and the 20 steps of the
    // slot (both sides cut: general).
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[0], "T01");
    const std::regex line(R"((\d+):X(-?\d+\.\d{6})Y(-?\d+\.\d{6})Z(-?\d+\.\d{6}):(\d+\.\d{6})\((.)\))");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[1], m, line)) << lines[1];
    EXPECT_EQ(m[1].str(), "4");
    EXPECT_EQ(m[2].str() + m[3].str() + m[4].str(), "5.0000005.000000-0.500000");
    EXPECT_EQ(m[6].str(), "V");
    ASSERT_TRUE(std::regex_match(lines[4], m, line)) << lines[4];
    EXPECT_EQ(m[4].str(), "-2.000000");
    ASSERT_TRUE(std::regex_match(lines[24], m, line)) << lines[24];
    EXPECT_EQ(m[1].str(), "5");
    EXPECT_EQ(m[2].str() + m[3].str() + m[4].str(), "15.0000005.000000-2.000000");
    EXPECT_EQ(m[6].str(), "A");
    EXPECT_EQ(g_runSession.overloadFlag, 0);  // a logging limit is no overload
}

TEST_F(RunTest, LimitLogKindWithZeroLimitWritesOnlyTheTool) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 4.0f);
    g_toolLimits[1].kind = LIMIT_VOLUME_LOG;
    WriteProgram(kSlot);
    Run(IDM_RUN_RESULT);
    EXPECT_EQ(test::ReadFileBytes(dir_.file("limitp.txt")), "T01\n");
}

TEST_F(RunTest, OverloadLimitEndsWithAlarm7AndTheCutDirection) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 4.0f);
    g_toolLimits[1].kind = LIMIT_VOLUME;
    g_toolLimits[1].limits = {0.0f, 1e-6f, 0.0f, 0.0f};  // only plunging is limited
    WriteProgram("T1 M06\nG00 Z5.\nX5. Y5.\nG01 Z-2. F100.\nM30\n");
    Run(IDM_RUN_SKIP);
    EXPECT_EQ(g_runSession.overloadFlag, 1);
    EXPECT_EQ(g_runSession.alarmCode, ALARM_OVERLOAD);
    ASSERT_EQ(backend_.Boxes().size(), 1u);
    EXPECT_EQ(backend_.Boxes()[0].caption, "Too heavy Cutting. Tool was dameged.(Vertical-Cut)");
}

// ---- stops and pauses ---------------------------------------------------------------------

TEST_F(RunTest, SingleBlockPausesBeforeEveryBlock) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 4.0f);
    WriteProgram(kSlot);
    g_stopMode = STOP_SINGLE;
    std::vector<std::string> shown;
    Run(IDM_RUN_RESULT);
    for (int guard = 0; guard < 20 && g_runPaused; ++guard) {
        shown.push_back(g_runSession.ncCellText);
        EXPECT_NE(g_runTimer, 0u);
        EXPECT_EQ(TimerInterval(window_, TIMER_RUN), 500u);
        Run(IDM_RUN_RESULT);
    }
    EXPECT_EQ(g_runMode, RUN_IDLE);
    EXPECT_EQ(shown, (std::vector<std::string>{"T1 M06", "G00 Z5.", "X5. Y5.", "G01 Z-2. F100.", "X15.",
                                               "G00 Z5.", "M30"}));
    EXPECT_FLOAT_EQ(Z(10, 5), -2.0f);
}

TEST_F(RunTest, M01PausesBeforeItsBlockAndResumesThere) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 4.0f);
    WriteProgram("T1 M06\nG00 Z5.\nX5. Y5.\nG01 Z-2. F100.\nM01\nX15.\nG00 Z5.\nM30\n");
    g_stopMode = STOP_M01;
    Run(IDM_RUN_REAL);
    ASSERT_EQ(g_runPaused, 1);
    EXPECT_EQ(g_runSession.ncCellText, "M01");
    EXPECT_FLOAT_EQ(Z(5, 5), -2.0f);
    EXPECT_FLOAT_EQ(Z(10, 5), 0.0f);  // the slot waits behind the stop
    // GO resumes it through the posted run command.
    ResumeFromGo(window_);
    PumpReadyMessages();
    EXPECT_EQ(g_runMode, RUN_IDLE);
    EXPECT_FLOAT_EQ(Z(10, 5), -2.0f);
}

// A paused run shows its line in the open editor again when it resumes, through the one editor
// seam the NC line source uses as well: the editor kind, the line of the NC-data cell and the
// progress counter, here the bytes of the five lines read up to the M01 (7 + 8 + 8 + 15 + 4).
TEST_F(RunTest, AResumedRunJumpsTheEditorToItsLineAtTheProgressCounter) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 4.0f);
    WriteProgram("T1 M06\nG00 Z5.\nX5. Y5.\nG01 Z-2. F100.\nM01\nX15.\nG00 Z5.\nM30\n");
    g_stopMode = STOP_M01;
    g_progressBarOn = 1;
    g_editorKind = 3;
    g_editorWindowOpen = 1;
    static std::vector<std::array<int, 3>> jumps;
    jumps.clear();
    g_serviceHooks.editorJumpToLine = [](int kind, int line, int position) {
        jumps.push_back({kind, line, position});
    };
    Run(IDM_RUN_REAL);
    ASSERT_EQ(g_runPaused, 1);
    EXPECT_TRUE(jumps.empty());
    Run(IDM_RUN_REAL);
    EXPECT_EQ(g_runMode, RUN_IDLE);
    EXPECT_EQ(jumps, (std::vector<std::array<int, 3>>{{3, 5, 42}}));
}

TEST_F(RunTest, StopStringPausesBeforeTheLineThatHoldsIt) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 4.0f);
    WriteProgram("T1 M06\nG00 Z5.\nX5. Y5.\nG01 Z-2. F100.\nX15. (STOP)\nG00 Z5.\nM30\n");
    g_stopStrings[0] = "(STOP)";
    g_stopStringCount = 1;
    g_stopMode = STOP_DEFINED;
    Run(IDM_RUN_RESULT);
    ASSERT_EQ(g_runPaused, 1);
    EXPECT_EQ(g_runSession.ncCellText, "X15. (STOP)");
    EXPECT_FLOAT_EQ(Z(10, 5), 0.0f);
    // Resumed in another mode: the command chosen sets the mode of the rest.
    Run(IDM_RUN_SKIP);
    EXPECT_EQ(g_runMode, RUN_IDLE);
    EXPECT_FLOAT_EQ(Z(10, 5), -2.0f);
}

TEST_F(RunTest, AbortOfAPausedRunLeavesItIdle) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 4.0f);
    WriteProgram(kSlot);
    g_stopMode = STOP_SINGLE;
    Run(IDM_RUN_RESULT);
    ASSERT_EQ(g_runPaused, 1);
    AbortPausedRun(window_, false);
    EXPECT_EQ(g_runPaused, 0);
    EXPECT_EQ(g_runMode, RUN_IDLE);
    EXPECT_EQ(g_runTimer, 0u);
    EXPECT_EQ(g_ncFile, nullptr);
    EXPECT_TRUE(backend_.Boxes().empty());
}

TEST_F(RunTest, SignalFileWaitResumesWithin100msOfDeletion) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 4.0f);
    g_stopSignals[0].mCode = 50;
    g_stopSignals[0].fileName = "waitfile";
    g_stopSignalCount = 1;
    WriteProgram("T1 M06\nG00 Z5.\nX5. Y5.\nG01 Z-2. F100.\nM50\nX15.\nG00 Z5.\nM30\n");
    Run(IDM_RUN_RESULT);
    ASSERT_EQ(g_runPaused, 1);
    EXPECT_EQ(g_handshakeWaiting, 1);
    EXPECT_TRUE(FileExists(dir_.file("waitfile")));
    EXPECT_EQ(TimerInterval(window_, TIMER_RUN), 100u);
    // The abort key does nothing while the outside program is awaited.
    AbortPausedRun(window_, false);
    EXPECT_EQ(g_runPaused, 1);
    // Waiting goes on while the file stands.
    PumpUntilIdle(1000);
    EXPECT_EQ(g_runPaused, 1);
    EXPECT_FLOAT_EQ(Z(10, 5), 0.0f);
    ASSERT_TRUE(RemoveFile(dir_.file("waitfile")));
    const std::int64_t took = PumpUntilIdle(1000);
    EXPECT_EQ(g_runMode, RUN_IDLE);
    EXPECT_LE(took, 100);
    EXPECT_FLOAT_EQ(Z(10, 5), -2.0f);
}

TEST_F(RunTest, SignalFileNameMustBeAPlainName) {
    for (const char* bad : {"../escape", "a/b", "a\\b", "..", ".", "", "c:file"})
        EXPECT_FALSE(IsPlainSignalFileName(bad)) << bad;
    EXPECT_TRUE(IsPlainSignalFileName("waitfile"));
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 4.0f);
    g_stopSignals[0].mCode = 50;
    g_stopSignals[0].fileName = "../escape";
    g_stopSignalCount = 1;
    WriteProgram("T1 M06\nG00 X5. Y5. Z1.\nM50\nG01 Z-2. F100.\nM30\n");
    Run(IDM_RUN_RESULT);
    // Reported, nothing created outside the run folder, and the run stays paused for the user.
    ASSERT_EQ(backend_.Boxes().size(), 1u);
    EXPECT_EQ(backend_.Boxes()[0].caption, "The stop signal file cannot be created.");
    EXPECT_FALSE(FileExists(dir_.file("../escape")));
    EXPECT_EQ(g_runPaused, 1);
    EXPECT_EQ(g_handshakeWaiting, 0);
    PumpUntilIdle(2000);
    EXPECT_EQ(g_runPaused, 1);
    Run(IDM_RUN_RESULT);
    EXPECT_EQ(g_runMode, RUN_IDLE);
}

TEST_F(RunTest, ASignalNamedAfterTheRunsOwnProgramIsNotMadeAndTheProgramKeepsItsBytes) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 4.0f);
    const std::string program = "T1 M06\nG00 X5. Y5. Z1.\nM50\nG01 Z-2. F100.\nM30\n";
    WriteProgram(program);
    g_stopSignals[0].mCode = 50;
    g_stopSignals[0].fileName = "part.nc";
    g_stopSignalCount = 1;
    test::ScopedCurrentDir here(dir_.path());
    Run(IDM_RUN_RESULT);
    // Emptying the program to signal the stop would lose it: reported as a name that cannot be
    // made, and the run waits for the user instead.
    ASSERT_EQ(backend_.Boxes().size(), 1u);
    EXPECT_EQ(backend_.Boxes()[0].caption, "The stop signal file cannot be created.");
    EXPECT_EQ(test::ReadFileBytes(g_ncPath), program);
    EXPECT_EQ(g_runPaused, 1);
    EXPECT_EQ(g_handshakeWaiting, 0);
    Run(IDM_RUN_RESULT);
    EXPECT_EQ(g_runMode, RUN_IDLE);
}

TEST_F(RunTest, SignalFileLinkIsNotFollowed) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 4.0f);
    const std::string target = dir_.write("precious.txt", "keep me");
    ASSERT_EQ(::symlink(target.c_str(), dir_.file("waitfile").c_str()), 0);
    g_stopSignals[0].mCode = 50;
    g_stopSignals[0].fileName = "waitfile";
    g_stopSignalCount = 1;
    WriteProgram("T1 M06\nG00 X5. Y5. Z1.\nM50\nG01 Z-2. F100.\nM30\n");
    Run(IDM_RUN_RESULT);
    EXPECT_EQ(test::ReadFileBytes(target), "keep me");
    ASSERT_EQ(backend_.Boxes().size(), 1u);
    EXPECT_EQ(g_runPaused, 1);
    EXPECT_EQ(g_handshakeWaiting, 0);
    AbortPausedRun(window_, true);
    EXPECT_EQ(g_runMode, RUN_IDLE);
}

TEST_F(RunTest, OnlyNoSuchFileCountsAsDeleted) {
    EXPECT_EQ(SignalFileDeleted(dir_.file("absent")), 1);
    dir_.write("present", "");
    EXPECT_EQ(SignalFileDeleted(dir_.file("present")), 0);
    // A file in a folder that cannot be searched is not known to be gone.
    if (::geteuid() != 0) {
        MakeDirectory(dir_.file("locked"));
        dir_.write("locked/f", "");
        ::chmod(dir_.file("locked").c_str(), 0);
        EXPECT_EQ(SignalFileDeleted(dir_.file("locked/f")), 0);
        ::chmod(dir_.file("locked").c_str(), 0755);
    }
}

TEST_F(RunTest, PauseKeyPausesOnlyWhileTheWindowIsInFront) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 4.0f);
    WriteProgram(kSlot);
    backend_.SetKeyDown(g_stopKey, true);
    CreateParams other;
    other.className = "KXRUNTEST";
    const WindowId front = CreateWindow(other);
    ShowWindow(front, SW_SHOW);
    SetForegroundWindow(front);
    EXPECT_FALSE(RunKeyDown(window_, g_stopKey));
    EXPECT_TRUE(RunKeyDown(front, g_stopKey));
    // The run brings its window to the front, where the key counts.
    Run(IDM_RUN_RESULT);
    EXPECT_EQ(g_runPaused, 1);
    backend_.SetKeyDown(g_stopKey, false);
    Run(IDM_RUN_RESULT);
    EXPECT_EQ(g_runMode, RUN_IDLE);
}

TEST_F(RunTest, AReaderPluginsStartPointThatIsNotANumberIsNotTaken) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 4.0f);
    WriteProgram(kSlot);
    g_readerPlugin = 0;
    g_readerPluginSet[0].startPoint = [](double start[3]) {
        start[0] = std::numeric_limits<double>::quiet_NaN();
        start[1] = 5.0;
    };
    g_readerPluginSet[0].path = [](int*, int*, double*, double*, double*, int*, double*, unsigned char*, int*,
                                   int* more) { *more = 0; };
    Run(IDM_RUN_REAL);
    PumpUntilIdle(1000);
    // The run's own start stays: no part of the plug-in's point is taken.
    for (int a = 0; a < 3; ++a) EXPECT_EQ(g_startPoint[a], 0.0) << a;
    g_readerPlugin = -1;
}

TEST_F(RunTest, AbortKeyEndsTheRunAndPutsTheControlPointBack) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 4.0f);
    WriteProgram(kSlot);
    SetForegroundWindow(window_);
    backend_.SetKeyDown(g_escapeKey, true);
    g_exitFailureOnAbort = 1;
    Run(IDM_RUN_REAL);
    backend_.SetKeyDown(g_escapeKey, false);
    EXPECT_EQ(g_runMode, RUN_IDLE);
    EXPECT_EQ(g_exitStatus, -1);
    EXPECT_TRUE(backend_.Boxes().empty());  // an abort shows no alarm
    for (int a = 0; a < 3; ++a) EXPECT_EQ(g_controlPoint[a], g_startPoint[a]);
    EXPECT_FLOAT_EQ(Z(10, 5), 0.0f);

    // Unattended in result mode the key is read before each block: broken off before its first
    // move, the run has machined nothing, and the batch is told so.
    g_exitStatus = 0;
    backend_.SetKeyDown(g_escapeKey, true);
    g_commandLineRun = 5;
    Run(IDM_RUN_RESULT);
    backend_.SetKeyDown(g_escapeKey, false);
    CloseLog();
    EXPECT_EQ(g_exitStatus, -1);
    EXPECT_EQ(g_runFailedUnmachined, 1);
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

using test::RunTest;

struct ProgressCall {
    std::string japanese, english;
};
std::vector<ProgressCall>* g_progressCalls = nullptr;
std::vector<int>* g_pathPens = nullptr;

class PathRun : public RunTest {
  protected:
    void SetUp() override {
        RunTest::SetUp();
        g_progressCalls = &progress_;
        g_pathPens = &pens_;
        g_progressBarOn = 1;
        g_serviceHooks.startProgress = [](int, int, const char*, const char* japanese, const char* english) {
            g_progressCalls->push_back({japanese, english});
        };
        g_runObserver.drawMovePath = [](int pen) { g_pathPens->push_back(pen); };
    }
    void TearDown() override {
        g_progressCalls = nullptr;
        g_pathPens = nullptr;
        RunTest::TearDown();
    }
    std::vector<ProgressCall> progress_;
    std::vector<int> pens_;
};

TEST_F(PathRun, PathModesDrawTheirPathAndCutNothing) {
    struct Case {
        unsigned command;
        const char* japanese;
        int pen;
    };
    const Case cases[] = {{IDM_RUN_TIP_PATH, "工具先端パス表示", 1},
                          {IDM_RUN_COMMAND_PATH, "指令点パス表示", 2}};
    for (const Case& c : cases) {
        progress_.clear();
        pens_.clear();
        DefineBlock(20.0, 10.0, 0.5);
        MakeFlatTool(1, 4.0f);
        WriteProgram(kSlot);
        Run(c.command);
        EXPECT_EQ(g_runMode, RUN_IDLE);
        ASSERT_EQ(progress_.size(), 1u);
        EXPECT_EQ(progress_[0].japanese, c.japanese);
        EXPECT_EQ(progress_[0].english, "Drawing Path");
        // One path per real move, with the mode's pens (the second run starts where the first
        // ended, so its first move is no move).
        EXPECT_EQ(pens_, (std::vector<int>(c.pen == 1 ? 5 : 4, c.pen)));
        EXPECT_FLOAT_EQ(Z(10, 5), 0.0f);
        EXPECT_EQ(g_workZUndo == nullptr || g_workZUndo[0] == 0.0f, true);
    }
}

TEST_F(PathRun, OptimiseCommandWithoutDisplayRunsWithoutItsDialog) {
    static int dialogs = 0;
    dialogs = 0;
    g_runObserver.optimiseDialog = [](WindowId) {
        ++dialogs;
        return 0;
    };
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 4.0f);
    WriteProgram(kSlot);
    // With the display the cancelled dialog ends the command with nothing done.
    Run(IDM_RUN_OPTIMISE);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(progress_.empty());
    EXPECT_FLOAT_EQ(Z(10, 5), 0.0f);
    g_noDisplay = 1;
    Run(IDM_RUN_OPTIMISE);
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(progress_.size(), 1u);
    EXPECT_EQ(progress_[0].english, "Optimizing");
    EXPECT_EQ(progress_[0].japanese, "最適化中");
    EXPECT_FLOAT_EQ(Z(10, 5), -2.0f);
    EXPECT_EQ(g_optimiseRun, 1);
}

TEST_F(RunTest, OptimiseRunNeverPausesEvenInSingleBlock) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 4.0f);
    WriteProgram(kSlot);
    g_stopMode = STOP_SINGLE;
    g_noDisplay = 1;
    Run(IDM_RUN_OPTIMISE);
    EXPECT_EQ(g_runMode, RUN_IDLE);
    EXPECT_EQ(g_runPaused, 0);
    EXPECT_FLOAT_EQ(Z(10, 5), -2.0f);
}

// The cutting engine runs out of memory at the first position that reaches the block (the plunge
// of line 4 at Z 0): the run ends there with "Memory over! Try again!", a box when someone
// watches, a line of the log and a failed exit otherwise.
TEST_F(RunTest, MemoryOverInTheCutEndsTheRunWithItsMessage) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 4.0f);
    WriteProgram(kSlot);
    g_cutAllocFailureForTest.band = 0;
    Run(IDM_RUN_REAL);
    EXPECT_EQ(g_runMode, RUN_IDLE);
    ASSERT_EQ(backend_.Boxes().size(), 1u);
    EXPECT_EQ(backend_.Boxes()[0].caption, "Memory over! Try again!");
    EXPECT_EQ(backend_.Boxes()[0].text, g_ncPath);
    EXPECT_EQ(g_lineNo, 4);
    EXPECT_FLOAT_EQ(Z(10, 5), 0.0f);  // the slot was never cut

    DefineBlock(20.0, 10.0, 0.5);
    backend_.ClearBoxes();
    SetLocalTimeSource([] { return LocalTime{2026, 12, 18, 23, 40, 0}; });
    g_commandLineRun = 5;
    Run(IDM_RUN_RESULT);
    CloseLog();
    EXPECT_TRUE(backend_.Boxes().empty());
    EXPECT_EQ(g_exitStatus, -1);
    EXPECT_EQ(test::ReadFileBytes(dir_.file("kirvex.log")),
              "2026/12/18 23:40:00：" + g_ncPath + "(4) - Memory over! Try again!");
    SetLocalTimeSource(nullptr);
}

TEST_F(RunTest, RunCommandWithoutAModelDoesNothing) {
    WriteProgram(kSlot);
    Run(IDM_RUN_REAL);
    EXPECT_EQ(g_runMode, RUN_IDLE);
    EXPECT_TRUE(backend_.Boxes().empty());
    EXPECT_EQ(g_ncFile, nullptr);
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// The run starts the cutting workers at its set-up and stops them at its end; the bands cut the
// same workpiece as the calling thread alone.
class RunThreaded : public test::RunTest {};

TEST_F(RunThreaded, WorkersOfARunCutTheSameSlotAndStopAtTheEnd) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 4.0f);
    WriteProgram(kSlot);
    Run(IDM_RUN_RESULT);
    const std::vector<float> alone(g_workZ, g_workZ + g_gridCells);
    DefineBlock(20.0, 10.0, 0.5);
    g_cutBandCount = 4;
    g_cutMinCellsPerBand = 1;
    Run(IDM_RUN_RESULT);
    EXPECT_EQ(CutWorkerThreads(), 0);
    EXPECT_EQ(std::vector<float>(g_workZ, g_workZ + g_gridCells), alone);
    g_cutMinCellsPerBand = kMinCellsPerBand;
}

TEST_F(RunThreaded, MemoryOverOnAWorkerEndsTheRunAndItsWorkers) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 4.0f);
    WriteProgram(kSlot);
    g_cutBandCount = 4;
    g_cutMinCellsPerBand = 1;
    g_cutAllocFailureForTest.band = 0;  // band 0 belongs to a worker
    Run(IDM_RUN_RESULT);
    EXPECT_EQ(g_runMode, RUN_IDLE);
    EXPECT_EQ(CutWorkerThreads(), 0);
    ASSERT_EQ(backend_.Boxes().size(), 1u);
    EXPECT_EQ(backend_.Boxes()[0].caption, "Memory over! Try again!");
    g_cutMinCellsPerBand = kMinCellsPerBand;
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

using test::RunTest;

TEST_F(RunTest, UnattendedRunNeverPauses) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 4.0f);
    WriteProgram(kSlot);
    g_stopMode = STOP_SINGLE;
    g_commandLineRun = 5;
    Run(IDM_RUN_SKIP);
    CloseLog();
    EXPECT_EQ(g_runMode, RUN_IDLE);
    EXPECT_EQ(g_runPaused, 0);
    EXPECT_FLOAT_EQ(Z(10, 5), -2.0f);
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

TEST_F(RunTest, UndefinedToolOfAnUnattendedRunIsOnItsLogLine) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 2.0f);
    SetLocalTimeSource([] { return LocalTime{2026, 12, 18, 23, 30, 0}; });
    WriteProgram("T1 M06\nT7 M06\nG00 X5. Y5. Z1.\nG01 Z-1. F100.\nM30\n");
    g_commandLineRun = 5;
    Run(IDM_RUN_RESULT);
    CloseLog();
    EXPECT_TRUE(backend_.Boxes().empty());
    EXPECT_EQ(test::ReadFileBytes(dir_.file("kirvex.log")),
              "2026/12/18 23:30:00：" + g_ncPath + "(2) - Tool 7 is not defined in the tool file.");
    SetLocalTimeSource(nullptr);
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

TEST_F(RunTest, NurbsPiecesStartWhereTheToolStands) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 2.0f);
    Select(1);
    g_movePitch = 1.0;
    ResetScribingKernel();
    // The interpreter's curve: order 3 over four points at weight 1.
    AllocNurbsBuffers();
    g_nurbs.order = 3;
    g_nurbs.pointCount = 4;
    g_nurbs.knotCount = 7;
    g_nurbs.knots = {0, 0, 0, 1, 2, 2, 2};
    g_nurbs.x = {2, 6, 10, 14};
    g_nurbs.y = {2, 2, 6, 6};
    g_nurbs.z = {-1, -1, -1, -1};
    g_nurbs.weights = {1, 1, 1, 1};
    struct Piece {
        int step;
        double from[3], to[3];
    };
    static std::vector<Piece> pieces;
    pieces.clear();
    g_runObserver.drawControlPointCells = [](WindowId, int step) {
        pieces.push_back({step,
                          {g_prevControlPoint[0], g_prevControlPoint[1], g_prevControlPoint[2]},
                          {g_controlPoint[0], g_controlPoint[1], g_controlPoint[2]}});
    };
    g_runMode = RUN_SKIP;
    g_move.motion = MOVE_NURBS;
    g_move.feed = 100.0;
    g_move.spindle = 1;
    const double start[3] = {2, 2, -1};
    for (int a = 0; a < 3; ++a) g_move.startM[a] = g_move.endM[a] = start[a];
    EXPECT_EQ(RunNurbsSteps(window_), MOVE_DONE);
    ASSERT_GT(pieces.size(), 8u);
    for (int a = 0; a < 3; ++a) EXPECT_EQ(pieces[0].from[a], start[a]);
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i].step, pieces[i - 1].step + 1);
        // Not one piece behind: each piece starts at the end of the one before.
        for (int a = 0; a < 3; ++a) EXPECT_EQ(pieces[i].from[a], pieces[i - 1].to[a]) << i;
    }
    EXPECT_DOUBLE_EQ(pieces.back().to[0], 14.0);
    EXPECT_DOUBLE_EQ(pieces.back().to[1], 6.0);
    EXPECT_EQ(g_move.motion, MOVE_RAPID);  // recorded as a rapid afterwards
    EXPECT_FLOAT_EQ(Z(14, 6), -1.0f);
    EXPECT_FLOAT_EQ(Z(8, 4), -1.0f);  // the middle of the curve, by symmetry
    g_runMode = RUN_IDLE;
    FreeNurbsBuffers();
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

TEST_F(RunTest, RunCommandDuringARunIsIgnored) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 4.0f);
    WriteProgram(kSlot);
    static int nested = 0;
    nested = 0;
    g_runObserver.drawControlPointCells = [](WindowId w, int) {
        if (nested++ == 3) SendMessage(w, WM_COMMAND, IDM_RUN_REAL, 0);
    };
    Run(IDM_RUN_SKIP);
    EXPECT_EQ(g_runMode, RUN_IDLE);
    EXPECT_FLOAT_EQ(Z(10, 5), -2.0f);
    // One run: two air moves, 6 plunge steps (of 14: the eight with the tip above the block's
    // top, Z4.5 to Z1, are passed over), 20 slot steps, the retract and the end of the run.
    EXPECT_EQ(nested, 30);
}

// A program that uses a variable is run as far as it can be, and the user is told that it was
// not simulated faithfully: a box after the run, or the run's log line when unattended.
TEST_F(RunTest, UnsimulatedWordsAreReportedAfterTheRun) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 2.0f);
    WriteProgram("T1 M06\nG00 X5. Y5. Z1.\n#1=2.\nG01 Z-1. F100.\nM30\n");
    Run(IDM_RUN_RESULT);
    ASSERT_EQ(backend_.Boxes().size(), 1u);
    EXPECT_EQ(backend_.Boxes()[0].text, g_ncPath);
    EXPECT_EQ(backend_.Boxes()[0].caption, "Not Simulated: variable # (3Line)");
    EXPECT_FLOAT_EQ(Z(5.0, 5.0), -1.0f);  // the rest of the program still cut
}

TEST_F(RunTest, UnsimulatedWordsOfAnUnattendedRunAreOnItsLogLine) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 2.0f);
    SetLocalTimeSource([] { return LocalTime{2026, 12, 18, 23, 30, 0}; });
    WriteProgram("T1 M06\nG00 X5. Y5. Z1.\n#1=2.\nG01 Z-1. F100.\nM30\n");
    g_commandLineRun = 5;
    Run(IDM_RUN_RESULT);
    CloseLog();
    EXPECT_TRUE(backend_.Boxes().empty());
    EXPECT_EQ(test::ReadFileBytes(dir_.file("kirvex.log")),
              "2026/12/18 23:30:00：" + g_ncPath + "(3) - Not Simulated: variable # (3Line)");
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// How an unattended run that could not run its program through ends: the alarm or the reason on
// its log line, the exit status, and whether it machined anything (the batch saves nothing when
// it did not).
TEST_F(RunTest, UnattendedRunThatCannotRunItsProgramFails) {
    struct Case {
        const char* name;
        const char* program;
        const char* logTail;  // after "<stamp>：<path>"
        int exitStatus;
        int unmachined;
        float zAtCut;  // the height at (5, 5) after the run
    };
    const Case cases[] = {
        {"no start code at all", "T1 M06\nG00 X5. Y5. Z1.\nG01 Z-1. F100.\nM30\n",
         "(4) - Start Code(%) is Not Found !", -1, 1, 0.0f},
        {"the only start code last", "T1 M06\nG00 X5. Y5. Z1.\nG01 Z-1. F100.\nM30\n%\n",
         "(5) - No block follows the Start Code(%) !", -1, 1, 0.0f},
        {"blank lines after it are nothing", "G00 X5. Y5. Z1.\nG01 Z-1. F100.\n%\n\n  \n",
         "(5) - No block follows the Start Code(%) !", -1, 1, 0.0f},
        // An arc whose end is off its circle: the run ends on it, after the cut or before any.
        {"NC error after a cut", "%\nT1 M06\nG00 X5. Y5. Z1.\nG01 Z-1. F100.\nG02 X9. Y5. I1. J0.\nM30\n%\n",
         "(5) - G02/G03 IJK Error - Invalid IJK Value.", -1, 0, -1.0f},
        {"NC error before the first move", "%\nT1 M06\nG02 X9. Y5. I1. J0.\nG01 X5. Y5. Z-1. F100.\nM30\n%\n",
         "(3) - G02/G03 IJK Error - Invalid IJK Value.", -1, 1, 0.0f},
        // A start code in the middle: what lies before it is skipped, what follows is machined.
        {"start code in the middle", "G00 X15. Y5. Z1.\n%\nT1 M06\nG00 X5. Y5. Z1.\nG01 Z-1. F100.\nM30\n",
         "", 0, 0, -1.0f},
        // A delimited program with nothing in it ran through: no failure.
        {"start and end code only", "%\n%\n", "", 0, 0, 0.0f},
    };
    SetLocalTimeSource([] { return LocalTime{2026, 12, 19, 9, 0, 0}; });
    for (const Case& c : cases) {
        RemoveFile(dir_.file("kirvex.log"));
        g_exitStatus = 0;
        DefineBlock(20.0, 10.0, 0.5);
        MakeFlatTool(1, 2.0f);
        g_eorChar = '%';
        g_rTolerance = 0.01f;
        WriteProgram(c.program);
        g_commandLineRun = 5;
        g_exitFailureOnAbort = 1;
        Run(IDM_RUN_RESULT);
        CloseLog();
        EXPECT_EQ(g_runMode, RUN_IDLE) << c.name;
        EXPECT_TRUE(backend_.Boxes().empty()) << c.name;
        EXPECT_EQ(test::ReadFileBytes(dir_.file("kirvex.log")),
                  "2026/12/19 09:00:00：" + g_ncPath + c.logTail)
            << c.name;
        EXPECT_EQ(g_exitStatus, c.exitStatus) << c.name;
        EXPECT_EQ(g_runFailedUnmachined, c.unmachined) << c.name;
        EXPECT_FLOAT_EQ(Z(5.0, 5.0), c.zAtCut) << c.name;
    }
    SetLocalTimeSource(nullptr);
}

}  // namespace
}  // namespace kx
