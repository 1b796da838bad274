// The fast run on the headless host: which moves it sweeps and which it steps, the cut at the
// start of a sweep, the tool kinds with kernels of their own, the alarm of its end, the resume,
// and the subprograms of the program's own file.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "run/fast_run.h"
#include "app/run_fixture.h"

namespace kx {
namespace {

class FastRunTest : public test::RunTest {
  protected:
    // Records the run drew for the move that ends at (x, z): one a move in the skip mode, and one
    // per sub-step of a stepped move.
    int RecordsOfMoveTo(double x, double z) const {
        int n = 0;
        for (const test::StepRecord& r : steps_)
            if (r.moveEnd[0] == x && r.moveEnd[2] == z) ++n;
        return n;
    }
    static void MakeBallTool(int n, float D) {
        MakeFlatTool(n, D, TOOL_BALL);
        g_toolRecords[static_cast<std::size_t>(n)].radius = D / 2;
    }
};

// The choice of the method per move, seen in the skip mode (pitch 0.5): a swept move draws its
// control point once, a stepped one once more per sub-step, trunc(length / pitch + 0.99). Lines
// with a change of Z and helices in the XY plane are swept for every tool whose zones rise with
// the distance from the axis; the rest is stepped.
TEST_F(FastRunTest, SweptOrSteppedByGeometryAndTool) {
    enum { FLAT, BALL, BULL, CONCAVE };
    struct Case {
        const char* name;
        int tool;
        const char* move;
        double endX, endZ;
        int records;
    };
    const double pi = 3.14159265358979;
    auto steps = [](double length) { return 1 + static_cast<int>(length / 0.5 + 0.99); };
    const Case cases[] = {
        {"level line, flat", FLAT, "G01 X8.", 8, -1, 1},
        {"inclined line, flat", FLAT, "G01 X8. Z-2.", 8, -2, 1},
        {"inclined line, ball", BALL, "G01 X8. Z-2.", 8, -2, 1},
        {"inclined line, bull nose", BULL, "G01 X8. Z-2.", 8, -2, 1},
        {"inclined line, concave corner", CONCAVE, "G01 X8. Z-2.", 8, -2, steps(std::sqrt(37.0))},
        {"G17 arc, flat", FLAT, "G17 G03 X8. Y5. I3. J0.", 8, -1, 1},
        {"G18 arc, flat", FLAT, "G18 G02 X8. Z-1. I3. K0.", 8, -1, steps(3 * pi)},
        {"G18 half circle, ball", BALL, "G18 G02 X8. Z-1. I3. K0.", 8, -1, 1},
        {"G17 helix, flat", FLAT, "G17 G03 X8. Y5. Z-2. I3. J0.", 8, -2, 1},
        {"G17 helix, ball", BALL, "G17 G03 X8. Y5. Z-2. I3. J0.", 8, -2, 1},
        {"G17 helix, bull nose", BULL, "G17 G03 X8. Y5. Z-2. I3. J0.", 8, -2, 1},
        {"G17 helix, concave corner", CONCAVE, "G17 G03 X8. Y5. Z-2. I3. J0.", 8, -2, steps(std::sqrt(9 * pi * pi + 1))},
        {"G18 helix, ball", BALL, "G18 G02 X8. Z-1. Y6. I3. K0.", 8, -1, steps(std::sqrt(9 * pi * pi + 1))},
    };
    for (const Case& c : cases) {
        steps_.clear();
        DefineBlock(20.0, 10.0, 0.5);
        if (c.tool == BALL) {
            MakeBallTool(1, 2.0f);
        } else if (c.tool == FLAT) {
            MakeFlatTool(1, 2.0f);
        } else {
            MakeFlatTool(1, 2.0f, TOOL_BULL);
            g_toolRecords[1].radius = (c.tool == BULL) ? 0.5f : -0.5f;
        }
        WriteProgram(std::string("T1 M06\nG00 X2. Y5. Z5.\nG01 Z-1. F100.\n") + c.move + "\nG00 Z5.\nM30\n");
        Run(IDM_FAST_SKIP);
        ASSERT_EQ(g_runMode, RUN_IDLE) << c.name;
        EXPECT_EQ(RecordsOfMoveTo(c.endX, c.endZ), c.records) << c.name;
        EXPECT_EQ(g_runSession.alarmCode, 0) << c.name;
        EXPECT_EQ(g_fastRun, 0);
    }
}

// A ball arc in the ZX plane that passes the rightmost point of its circle is declined by the
// sweep and stepped.
TEST_F(FastRunTest, BallArcAcrossAnExtremePointIsStepped) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeBallTool(1, 2.0f);
    // Three quarters from the left point over the top and the right point down to the bottom,
    // all of it inside the block (sub-steps above the work would be passed over and not drawn).
    WriteProgram("T1 M06\nG00 X2. Y5. Z5.\nG01 Z-5. F100.\nG18 G03 X5. Z-8. I3. K0.\nG00 Z5.\nM30\n");
    Run(IDM_FAST_SKIP);
    ASSERT_EQ(g_runMode, RUN_IDLE);
    const int swept = RecordsOfMoveTo(5, -8);
    EXPECT_EQ(swept, 1 + static_cast<int>(3 * 3.14159265358979 * 1.5 / 0.5 + 0.99));
    // The bottom of the circle was reached: the ball's lowest point at Z-8.
    EXPECT_FLOAT_EQ(Z(5, 5), -8.0f);
}

// A sweep cuts the disc at its start itself when the last cut did not end there with this tool:
// after a tool change in place the larger tool's disc behind the start is cut.
TEST_F(FastRunTest, SweepCutsItsStartDiscAfterAToolChangeInPlace) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 2.0f);
    MakeFlatTool(2, 6.0f);
    WriteProgram("T1 M06\nG00 X4. Y5. Z5.\nG01 Z-1. F100.\nT2 M06\nG01 X10.\nG00 Z5.\nM30\n");
    Run(IDM_FAST_RESULT);
    ASSERT_EQ(g_runMode, RUN_IDLE);
    EXPECT_FLOAT_EQ(Z(1.5, 5), -1.0f);  // 2.5 behind the start: only the new tool reaches it
    EXPECT_FLOAT_EQ(Z(4, 7.5), -1.0f);
    EXPECT_FLOAT_EQ(Z(0.5, 5), 0.0f);
}

// The radius mill and the scribing tool are stepped through their own kernels: the fast result
// has the heights of the normal run.
TEST_F(FastRunTest, RadiusMillAndScribingToolCutAsInTheNormalRun) {
    const char* program = "T1 M06\nG00 X10. Y10. Z5.\nG01 Z-3. F100.\nX14.\nG00 Z5.\nM30\n";
    for (int kind : {TOOL_RADIUS, TOOL_KEGAKI}) {
        std::vector<float> normal;
        for (unsigned command : {IDM_RUN_RESULT, IDM_FAST_RESULT}) {
            DefineBlock(30.0, 20.0, 0.5);
            MakeFlatTool(1, kind == TOOL_RADIUS ? 20.0f : 2.0f, kind);
            ToolRecord& t = g_toolRecords[1];
            if (kind == TOOL_RADIUS) {
                t.radius = 4.0f;
                t.valueF = 2.0f;
                t.valueE = static_cast<float>(6.0 - std::sqrt(12.0));
                t.cuttingLength = 4.0f;
            } else {
                t.cuttingLength = 0.5f;  // the scribing depth
                g_toolLengths[1].form = LENGTH_NONE;
            }
            WriteProgram(program);
            Run(command);
            ASSERT_EQ(g_runMode, RUN_IDLE);
            if (command == IDM_RUN_RESULT) {
                normal.assign(g_workZ, g_workZ + g_gridCells);
            } else {
                EXPECT_EQ(std::vector<float>(g_workZ, g_workZ + g_gridCells), normal) << kind;
            }
        }
        if (kind == TOOL_RADIUS) {
            EXPECT_FLOAT_EQ(Z(10, 10), -1.0f);  // the island of the recess
            EXPECT_FLOAT_EQ(Z(10, 16), -3.0f);  // the groove on the tube circle
        } else {
            EXPECT_FLOAT_EQ(Z(12, 10), -0.5f);
            EXPECT_EQ(g_cellAttr[24 + 20 * g_gridNx], g_cutPenCode);  // the fast run's attribute byte
        }
    }
}

// A cut at or above RAPID FEEDRATE that raised no hit flag ends the run in alarm 6: the fast run
// has no overload row, whatever an earlier run left in the overload flag.
TEST_F(FastRunTest, TooFastCutGivesAlarmSixAndNoOverload) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 2.0f);
    g_interferenceMode = 1;
    g_rapidFeedrate = 500.0;
    g_runSession.overloadFlag = 1;
    WriteProgram("T1 M06\nG00 X2. Y5. Z5.\nG01 Z-1. F100.\nG01 X8. F600.\nM30\n");
    Run(IDM_FAST_RESULT);
    ASSERT_EQ(g_runMode, RUN_IDLE);
    EXPECT_EQ(g_runSession.alarmCode, 6);
    EXPECT_FLOAT_EQ(Z(6, 5), -1.0f);
}

// A paused fast run is resumed by the fast commands; the command chosen sets the mode of the
// rest: the skip mode draws the control point of every move, the result mode none.
TEST_F(FastRunTest, ResumedFastRunTakesTheModeOfItsCommand) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 2.0f);
    WriteProgram("T1 M06\nG00 X2. Y5. Z5.\nG01 Z-1. F100.\nM00\nG01 X8.\nX12.\nG00 Z5.\nM30\n");
    g_stopMode = STOP_M00;
    Run(IDM_FAST_SKIP);
    ASSERT_EQ(g_runPaused, 1);
    EXPECT_EQ(g_fastRun, 1);
    EXPECT_EQ(ResumeCommandOfMode(g_runMode, true), IDM_FAST_SKIP);
    const std::size_t before = steps_.size();
    g_stopMode = STOP_NONE;
    Run(IDM_FAST_RESULT);
    ASSERT_EQ(g_runMode, RUN_IDLE);
    EXPECT_EQ(g_runPaused, 0);
    EXPECT_EQ(g_fastRun, 0);
    EXPECT_FLOAT_EQ(Z(12, 5), -1.0f);
    // Only the end of the run draws the control point once more.
    EXPECT_EQ(steps_.size(), before + 1);
}

// With subprograms in the program's own file the fast run loads the program first, so M98 P
// calls it as the normal run does.
TEST_F(FastRunTest, InFileSubprogramsAreCalled) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 2.0f);
    g_inFileSubMode = 1;
    WriteProgram("T1 M06\nG00 X2. Y5. Z5.\nG01 Z-1. F100.\nM98 P10\nG00 Z5.\nM30\nO10\nG01 X8.\nM99\n");
    Run(IDM_FAST_RESULT);
    ASSERT_EQ(g_runMode, RUN_IDLE);
    EXPECT_EQ(g_runSession.alarmCode, 0);
    EXPECT_FLOAT_EQ(Z(6, 5), -1.0f);
}

// Without a workpiece the fast commands do nothing.
TEST_F(FastRunTest, NothingWithoutAModel) {
    MakeFlatTool(1, 2.0f);
    WriteProgram("T1 M06\nG01 X8. F100.\nM30\n");
    Run(IDM_FAST_RESULT);
    EXPECT_EQ(g_fastRun, 0);
    EXPECT_EQ(g_runMode, RUN_IDLE);
}

}  // namespace
}  // namespace kx
