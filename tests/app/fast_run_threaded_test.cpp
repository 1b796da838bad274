// The fast run on several worker threads: the moves that wait to be cut together are cut on
// interleaved rows by the workers, and everything the run leaves behind is what one thread
// leaves: the grid's heights, attribute bytes and line words, the alarm, the observer's calls,
// the interference log and the run log, for threadnc 0, 1, 2, 4 and 8.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cutting/segment_sweep.h"
#include "app/output_files.h"
#include "app/run_outputs.h"
#include "run/run_program.h"
#include "run_fixture.h"

namespace kx::test {
namespace {

std::vector<std::string>* g_calls = nullptr;

void Note(const std::string& call) {
    if (g_calls != nullptr) g_calls->push_back(call);
}

RunObserver RecordingObserver() {
    RunObserver o = g_runObserver;
    o.noteRunEnd = [](int aborted) { Note("end " + std::to_string(aborted)); };
    o.showAlarm = [](platform::WindowId, int, const std::string&, int code) {
        Note("alarm " + std::to_string(code));
    };
    o.showAlarmText = [](platform::WindowId, int, const std::string&, const std::string& english,
                         const std::string&) { Note("alarm " + english); };
    o.showBox = [](platform::WindowId, const std::string& text, const std::string&, unsigned) {
        Note("box " + text);
        return 1;
    };
    return o;
}

double Surface(double x, double y) {
    return -1.0 - 0.6 * std::sin(0.31 * x) * std::cos(0.23 * y) - 0.02 * x;
}

// A finishing program of many short moves with a ball D2 (rows along X, along Y and at a slant,
// Z following a surface, retracts and plunges between them, a few level moves), then a flat D8
// with long level moves across the block, an inclined move, an arc and, when asked, a rapid
// through the material.
std::string MakeProgram(bool rapidThroughMaterial) {
    std::string text = "T1 M06\nG90 G17\nG00 X0. Y0. Z5.\nG01 F800.\n";
    char line[128];
    auto move = [&](const char* g, double x, double y, double z) {
        std::snprintf(line, sizeof line, "%s X%.4f Y%.4f Z%.4f\n", g, x, y, z);
        text += line;
    };
    auto pass = [&](double x0, double y0, double dx, double dy, int n) {
        move("G00", x0, y0, 5.0);
        move("G01", x0, y0, Surface(x0, y0));
        for (int k = 1; k <= n; ++k) {
            const double x = x0 + dx * k, y = y0 + dy * k;
            move("G01", x, y, Surface(x, y));
        }
        move("G00", x0 + dx * n, y0 + dy * n, 5.0);
    };
    for (int r = 0; r < 12; ++r) pass(2.0, 2.0 + 1.3 * r, 0.35, 0.0, 100);
    for (int c = 0; c < 10; ++c) pass(3.0 + 3.1 * c, 2.5, 0.0, 0.3, 80);
    for (int d = 0; d < 8; ++d) pass(4.0 + 2.0 * d, 3.0, 0.25, 0.21, 60);
    // Level moves of the ball along X, Y and a slant.
    text += "G00 X5. Y24. Z5.\nG01 Z-0.8\nX30.\nY27.\nX8. Y25.5\nG00 Z5.\n";
    // The flat tool: long level moves (a large footprint), an inclined move (stepped), an arc.
    text += "T2 M06\nG00 X-3. Y10. Z5.\nG01 Z-2.5 F500.\nX43.\nY14.\nX-3. Y18.\nX20. Y29.\n";
    text += "X35. Y20. Z-3.2\nG02 X25. Y20. I-5. J0.\nG00 Z5.\n";
    if (rapidThroughMaterial) text += "G00 X10. Y6. Z5.\nG01 Z-3. F500.\nG00 X30.\nG00 Z5.\nG01 X12. Y8. Z-3.5\nX28.\nG00 Z5.\n";
    text += "M30\n";
    return text;
}

// A relief cut the way CAM output has it: passes of short ramps whose tip follows the surface,
// each pass entered by a plunge and left by a retract. A flat D2.5 (tool 3) runs along X over
// the lower half of the block and a bull nose D3 r0.5 (tool 4) along Y over the upper half, so
// that no pass reaches the cells of another's centre line. The tips of the passes, for the
// checks of the heights there.
struct Relief {
    std::string text;
    int ramps = 0;
    std::vector<std::vector<std::array<double, 3>>> passes;  // per pass, its tip at every point
};

Relief MakeRelief() {
    Relief r;
    r.text = "G90 G17\nG01 F1200.\n";
    char line[128];
    auto move = [&](const char* g, double x, double y, double z) {
        std::snprintf(line, sizeof line, "%s X%.4f Y%.4f Z%.4f\n", g, x, y, z);
        r.text += line;
    };
    auto pass = [&](double x0, double y0, double dx, double dy, int n) {
        std::vector<std::array<double, 3>> tips;
        move("G00", x0, y0, 5.0);
        for (int k = 0; k <= n; ++k) {
            // The tip as the text gives it.
            const double x = std::round((x0 + dx * k) * 1e4) / 1e4, y = std::round((y0 + dy * k) * 1e4) / 1e4;
            const double z = std::round(Surface(x, y) * 1e4) / 1e4;
            move("G01", x, y, z);
            tips.push_back({x, y, z});
        }
        r.ramps += n;
        move("G00", x0 + dx * n, y0 + dy * n, 5.0);
        r.passes.push_back(tips);
    };
    r.text += "T3 M06\nG00 X0. Y0. Z5.\n";
    for (int p = 0; p < 6; ++p) pass(p % 2 ? 31.0 : 3.0, 2.0 + 1.5 * p, p % 2 ? -0.2 : 0.2, 0.0, 140);
    r.text += "T4 M06\nG00 X0. Y0. Z5.\n";
    for (int p = 0; p < 10; ++p) pass(4.0 + 3.0 * p, p % 2 ? 27.0 : 17.0, 0.0, p % 2 ? -0.2 : 0.2, 50);
    r.text += "G00 Z5.\nM30\n";
    return r;
}

struct Outcome {
    std::vector<float> z;
    std::vector<std::uint8_t> attr;
    std::vector<std::int32_t> lines;
    std::vector<std::string> calls;
    int alarm = 0;
    int aborted = 0;
    std::string interferenceLog;
    std::string runLog;
};

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The run log's lines without their time stamps (the date and the time of day differ from run
// to run).
std::string WithoutTimes(const std::string& log) {
    std::string out;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) out += (line.size() > 19 ? line.substr(19) : line) + "\n";
    return out;
}

class FastRunThreaded : public RunTest {
  protected:
    void SetUp() override {
        RunTest::SetUp();
        // The interference log and its verdicts, as the program's wiring installs them.
        InstallRunOutputServices();
        g_calls = &calls_;
    }
    void TearDown() override {
        g_calls = nullptr;
        ResetRunOutputs();
        RunTest::TearDown();
    }

    static void MakeBall(int n, float D) {
        MakeFlatTool(n, D, TOOL_BALL);
        g_toolRecords[static_cast<std::size_t>(n)].radius = D / 2;
    }
    static void MakeBull(int n, float D, float r) {
        MakeFlatTool(n, D, TOOL_BULL);
        ToolRecord& t = g_toolRecords[static_cast<std::size_t>(n)];
        t.radius = r;
        t.valueE = D / 2 - r;
        t.valueF = r;
    }

    // One unattended result run of the program with the given thread setting. With arbor
    // checking the flat tool has a neck of diameter 12 from 1.5 above its tip, which reaches the
    // material beside the cutter.
    Outcome RunWith(int threadnc, bool interference, bool display, int arborCheck = 0) {
        calls_.clear();
        std::remove((dir_.path() + "/interference.txt").c_str());
        std::remove((dir_.path() + "/kirvex.log").c_str());
        DefineBlock(40.0, 30.0, 0.1);
        MakeBall(1, 2.0f);
        MakeFlatTool(2, 8.0f);
        MakeFlatTool(3, 2.5f);
        MakeBull(4, 3.0f, 0.5f);
        if (arborCheck > 0) {
            ToolLengthRecord& l = g_toolLengths[2];
            l.form = LENGTH_TWO;
            l.neckStart = 1.5f;
            l.neckRise = 2.0f;
            l.shankDiameter = 12.0f;
        }
        g_arborCheckMode = arborCheck;
        g_keepCellLines = 1;
        g_cutBandCount = threadnc;
        g_noDisplay = display ? 0 : 1;
        g_commandLineRun = 6;
        g_interferenceMode = interference ? 1 : 0;
        g_rapidFeedrate = 5000.0;
        g_queuedSweepsCut = 0;
        RunProgram(g_runSession, g_workGrid, g_runSettings, RecordingObserver(), window_, IDM_FAST_RESULT);
        const RunSession& session = g_runSession;
        // The batch job that asked for the run completes its log line.
        CloseLog();
        Outcome o;
        o.z.assign(g_workZ, g_workZ + g_gridCells);
        o.attr.assign(g_cellAttr, g_cellAttr + g_gridCells);
        if (g_cellLine != nullptr) o.lines.assign(g_cellLine, g_cellLine + g_gridCells);
        o.calls = calls_;
        o.alarm = session.alarmCode;
        o.aborted = session.runAborted;
        o.interferenceLog = ReadText(dir_.path() + "/interference.txt");
        o.runLog = WithoutTimes(ReadText(dir_.path() + "/kirvex.log"));
        return o;
    }

    static void ExpectSame(const Outcome& many, const Outcome& one) {
        EXPECT_TRUE(many.z == one.z);
        EXPECT_TRUE(many.attr == one.attr);
        EXPECT_TRUE(many.lines == one.lines);
        EXPECT_EQ(many.calls, one.calls);
        EXPECT_EQ(many.alarm, one.alarm);
        EXPECT_EQ(many.aborted, one.aborted);
        EXPECT_EQ(many.interferenceLog, one.interferenceLog);
        EXPECT_EQ(many.runLog, one.runLog);
    }

    std::vector<std::string> calls_;
};

TEST_F(FastRunThreaded, EveryThreadCountLeavesTheSameGridAndTheSameRunResults) {
    struct Case {
        const char* name;
        bool interference;
        int arborCheck;
    };
    const Case cases[] = {{"plain", false, 0},
                          {"a rapid through the material under INTERFERENCE", true, 0},
                          {"the neck cuts, ARBOR CHECK CUT: marked cells", false, ARBOR_CHECK_CUT},
                          {"the neck touches, ARBOR CHECK YES: a hit", false, ARBOR_CHECK_YES}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool interference = c.interference;
        WriteProgram(MakeProgram(interference));
        const Outcome one = RunWith(0, interference, false, c.arborCheck);
        EXPECT_EQ(g_queuedSweepsCut, 0);
        ASSERT_EQ(g_runMode, RUN_IDLE);
        // The program cut: the ball's rows reach the surface, the flat tool's floor is there
        // unless the run ended before it.
        EXPECT_LT(Z(2.0 + 0.35 * 50, 2.0), Surface(2.0 + 0.35 * 50, 2.0) + 1e-3);
        if (c.arborCheck != ARBOR_CHECK_YES) {
            EXPECT_FLOAT_EQ(Z(20.0, 13.0), -2.5f);
        }
        if (interference) {
            // The rapid through the material ends the run in an alarm; what follows is not cut.
            EXPECT_NE(one.alarm, 0);
            EXPECT_FLOAT_EQ(Z(20.0, 6.0), -3.0f);
        } else if (c.arborCheck == ARBOR_CHECK_YES) {
            // The neck's first touch is an interference that ends the run.
            EXPECT_NE(one.alarm, 0);
        } else {
            EXPECT_EQ(one.alarm, 0);
            EXPECT_FLOAT_EQ(Z(20.0, 6.0), -2.5f);
        }
        if (c.arborCheck == ARBOR_CHECK_CUT) {
            // Cells the neck lowered carry the mark bit.
            int marked = 0;
            for (std::uint8_t a : one.attr) marked += (a & 1) ? 1 : 0;
            EXPECT_GT(marked, 100);
        }
        EXPECT_NE(one.runLog, "");
        for (int threads : {1, 2, 4, 8}) {
            SCOPED_TRACE(threads);
            const Outcome many = RunWith(threads, interference, false, c.arborCheck);
            // Two or more threads cut most of the ball's moves together (one thread never does);
            // the flat tool's moves that its neck may touch are cut one by one.
            if (threads >= 2) {
                EXPECT_GT(g_queuedSweepsCut, 2000);
            } else {
                EXPECT_EQ(g_queuedSweepsCut, 0);
            }
            ExpectSame(many, one);
        }
    }
}

// The relief's ramps of the flat and the bull-nose tool wait in the queue and are cut on the
// workers' strips (every one of them: the plunges and retracts between the passes are stepped),
// and leave what one thread leaves.
TEST_F(FastRunThreaded, QueuedReliefRampsOfAFlatAndABullNoseToolLeaveTheSameGrid) {
    const Relief relief = MakeRelief();
    WriteProgram(relief.text);
    const Outcome one = RunWith(0, false, false);
    EXPECT_EQ(g_queuedSweepsCut, 0);
    ASSERT_EQ(g_runMode, RUN_IDLE);
    EXPECT_EQ(one.alarm, 0);
    // Over a pass's centre line only that pass reaches: no cell lies above the tip that passed
    // over it, none below the lowest tip of the moves that reach it.
    for (const auto& tips : relief.passes) {
        for (std::size_t k = 5; k + 5 < tips.size(); k += 7) {
            double lowest = tips[k][2];
            for (std::size_t j = 0; j < tips.size(); ++j)
                if (std::hypot(tips[j][0] - tips[k][0], tips[j][1] - tips[k][1]) <= 1.5 + 0.2 + 1e-9)
                    lowest = std::min(lowest, tips[j][2]);
            const float z = Z(tips[k][0], tips[k][1]);
            EXPECT_LE(z, tips[k][2] + 1e-4) << tips[k][0] << " " << tips[k][1];
            EXPECT_GE(z, lowest - 1e-4) << tips[k][0] << " " << tips[k][1];
        }
    }
    for (int threads : {1, 2, 4, 8}) {
        SCOPED_TRACE(threads);
        const Outcome many = RunWith(threads, false, false);
        EXPECT_EQ(g_queuedSweepsCut, threads >= 2 ? relief.ramps : 0);
        ExpectSame(many, one);
    }
}

// A queue longer than the queue's room, cut while the run goes on reading the program, and a tool
// change straight after it with no retract between: a flat D2.5 cuts rows along X at Z -1 in
// steps of 0.05 mm, joined by short moves along Y (5,767 level moves without a move in the air,
// so the queue fills up and is cut more than once), then the bull nose D3 r0.5 takes over where
// the flat left off and ramps down to -1.5 beside the rows. Every thread count leaves what one
// thread leaves, and the floors are where the tools' tips were.
TEST_F(FastRunThreaded, AQueueLongerThanItsRoomAndAToolChangeAfterItLeaveTheSameGrid) {
    std::string text = "G90 G17\nT3 M06\nG00 X2. Y2. Z5.\nG01 Z-1. F1200.\n";
    char line[96];
    const int steps = 720;
    int level = 0;
    for (int r = 0; r < 8; ++r) {
        if (r > 0) {
            std::snprintf(line, sizeof line, "Y%.4f\n", 2.0 + r);
            text += line;
            ++level;
        }
        for (int k = 1; k <= steps; ++k) {
            const double x = (r % 2 == 0) ? 2.0 + 0.05 * k : 38.0 - 0.05 * k;
            std::snprintf(line, sizeof line, "X%.4f\n", x);
            text += line;
            ++level;
        }
    }
    text += "T4 M06\nG01 X2. Y12. Z-1.5\nX30.\nG00 Z5.\nM30\n";
    WriteProgram(text);
    const Outcome one = RunWith(0, false, false);
    ASSERT_EQ(g_runMode, RUN_IDLE);
    EXPECT_EQ(one.alarm, 0);
    EXPECT_FLOAT_EQ(Z(20.0, 5.0), -1.0f);
    EXPECT_FLOAT_EQ(Z(30.0, 9.0), -1.0f);
    EXPECT_FLOAT_EQ(Z(20.0, 12.0), -1.5f);
    for (int threads : {1, 2, 4, 8}) {
        SCOPED_TRACE(threads);
        const Outcome many = RunWith(threads, false, false);
        if (threads >= 2) {
            EXPECT_GE(g_queuedSweepsCut, level);
        } else {
            EXPECT_EQ(g_queuedSweepsCut, 0);
        }
        ExpectSame(many, one);
    }
}

// Arcs in the XY plane wait in the queue with the straight moves: a flat D2.5 cuts seven full
// circles about (20, 15), 1 mm apart and joined by short moves along X, at Z -1, and a helix; a
// bull nose D3 r0.5 cuts a rounded outline at Z -1.5 with corners given by I and J, by R, and
// one of 270 degrees by a negative R, then a helix. Every thread count leaves what one thread
// leaves, every arc goes through the queue, and the rings' floor reaches the outer ring's cutter
// edge, 7 + 1.25 mm from the centre.
TEST_F(FastRunThreaded, ArcsAndHelicesWaitInTheQueueAndLeaveTheSameGrid) {
    std::string text = "G90 G17\nT3 M06\nG00 X21. Y15. Z5.\nG01 Z-1. F900.\n";
    char line[96];
    int arcs = 0;
    // The level moves along X between the rings and the outline's four sides (the plunges follow
    // a rapid or a tool change and are cut alone).
    const int levelLines = 6 + 4;
    for (int r = 1; r <= 7; ++r) {
        if (r > 1) {
            std::snprintf(line, sizeof line, "G01 X%d.\n", 20 + r);
            text += line;
        }
        std::snprintf(line, sizeof line, "G02 X%d. Y15. I-%d. J0.\n", 20 + r, r);
        text += line;
        ++arcs;
    }
    // A full turn of a helix from Z -0.5 down to -1.5 about (34, 24).
    text += "G00 Z5.\nX36.5 Y24.\nG01 Z-0.5\nG03 X36.5 Y24. Z-1.5 I-2.5 J0.\n";
    int helices = 1;
    text += "G00 Z5.\nT4 M06\nG00 X4. Y3. Z5.\nG01 Z-1.5 F900.\n";
    text += "X7.\nG03 X9. Y5. I0. J2.\nG01 Y22.\nG03 X7. Y24. R2.\nG01 X4.\n";
    text += "G02 X2. Y22. R-2.\nG01 Y5.\nG03 X4. Y3. I2. J0.\n";
    arcs += 4;
    text += "G03 X6. Y3. Z-2. I1. J0.\nG00 Z5.\nM30\n";
    ++helices;
    WriteProgram(text);
    const Outcome one = RunWith(0, false, false);
    ASSERT_EQ(g_runMode, RUN_IDLE);
    EXPECT_EQ(one.alarm, 0);
    EXPECT_EQ(g_queuedSweepsCut, 0);
    // The rings: the floor from the centre out to 8.25 mm, the block top beyond.
    for (double a = 0.0; a < 6.2; a += 0.7) {
        for (double d : {0.0, 2.0, 4.5, 7.0, 8.1}) {
            EXPECT_FLOAT_EQ(Z(20.0 + d * std::cos(a), 15.0 + d * std::sin(a)), -1.0f) << a << " " << d;
        }
        EXPECT_FLOAT_EQ(Z(20.0 + 8.4 * std::cos(a), 15.0 + 8.4 * std::sin(a)), 0.0f) << a;
    }
    // The outline's straight sides and its corners are at the bull nose's flat bottom.
    EXPECT_FLOAT_EQ(Z(9.0, 14.0), -1.5f);
    EXPECT_FLOAT_EQ(Z(2.0, 14.0), -1.5f);
    EXPECT_FLOAT_EQ(Z(7.0 + 2.0 * std::cos(0.8), 22.0 + 2.0 * std::sin(0.8)), -1.5f);
    EXPECT_FLOAT_EQ(Z(5.5, 14.0), 0.0f);
    // The helix: at its end the tip's depth; a quarter turn on, the cell the flat bottom covers
    // while the axis is within 1.25 of it, up to 2 asin(1.25 / 5) past the quarter: lowest there.
    EXPECT_NEAR(Z(36.5, 24.0), -1.5, 1e-4);
    EXPECT_NEAR(Z(34.0, 26.5), -0.5 - (0.25 + 2.0 * std::asin(0.25) / (2.0 * std::acos(-1.0))), 1e-4);
    EXPECT_FLOAT_EQ(Z(34.0, 24.0), 0.0f);
    for (int threads : {1, 2, 4, 8}) {
        SCOPED_TRACE(threads);
        const Outcome many = RunWith(threads, false, false);
        if (threads >= 2) {
            EXPECT_EQ(g_queuedSweepsCut, arcs + helices + levelLines);
        } else {
            EXPECT_EQ(g_queuedSweepsCut, 0);
        }
        ExpectSame(many, one);
    }
}

// A run that a display watches cuts its moves one by one, whatever the thread setting, and
// comes out as the unattended one.
TEST_F(FastRunThreaded, ARunWithADisplayCutsMoveByMoveAndEndsTheSame) {
    WriteProgram(MakeProgram(false));
    const Outcome unattended = RunWith(8, false, false);
    const Outcome shown = RunWith(8, false, true);
    EXPECT_EQ(g_queuedSweepsCut, 0);
    EXPECT_TRUE(shown.z == unattended.z);
    EXPECT_TRUE(shown.attr == unattended.attr);
    EXPECT_TRUE(shown.lines == unattended.lines);
    EXPECT_EQ(shown.alarm, unattended.alarm);
}

}  // namespace
}  // namespace kx::test
