// A run along a compensated path: the radius-offset check pauses, marks or lists an interference,
// and the look-ahead holds stops back while it still owns the line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_services.h"
#include "run/block_loop.h"
#include "run/run_end.h"
#include "app/title.h"
#include "nc/cutter_compensation.h"
#include "platform/files.h"
#include "app/run_fixture.h"

namespace kx {
namespace {

using namespace platform;

// An inside step of 2 under a cutter of radius 5 at Z-1: the offset line of X30. (y = 15) and
// that of the step (x = 25) meet outside the step, so the path takes a straight move from (30,15)
// to (25,10) and the interference is reported at line 7.
constexpr const char* kInsideStep =
    "T1 M06\n"
    "G00 Z5.\n"
    "X10. Y0.\n"
    "G01 Z-1. F100.\n"
    "G41 D1 Y10.\n"
    "X30.\n"
    "Y12.\n"
    "X40.\n"
    "G40 X50.\n"
    "M30\n";

class CompensationRun : public test::RunTest {
  protected:
    void SetUp() override {
        RunTest::SetUp();
        DefineBlock(60.0, 30.0, 0.5);
        MakeFlatTool(1, 10.0f);
        g_dRadius[1] = 5.0f;
        g_radiusCheckOn = 1;
        WriteProgram(kInsideStep);
    }
    static bool Marked(double x, double y) {
        const int c = static_cast<int>(std::lround(x / g_pitch));
        const int r = static_cast<int>(std::lround(y / g_pitch));
        return (g_cellAttr[c + r * g_gridNx] & 0x01) != 0;
    }
};

TEST_F(CompensationRun, StopAlonePausesAtTheNextBlockWithTheOffsetAlarmAndWritesNoFile) {
    g_radiusCheckStop = 1;
    Run(IDM_RUN_REAL);
    ASSERT_EQ(g_runPaused, 1);
    // The block after the one whose reading found the interference.
    EXPECT_EQ(g_runSession.ncCellText, "X40.");
    EXPECT_EQ(g_radiusOffsetAlarm, 1);
    HandleRunTimer(window_);
    ASSERT_EQ(g_pauseBlink, 1);
    const std::string title = GetWindowText(window_);
    EXPECT_NE(title.find(" --- OFFSET ALARM! (G or ESC)"), std::string::npos) << title;
    EXPECT_FALSE(FileExists(dir_.file("alarm.txt")));
    // GO clears the alarm; the same event does not stop the run a second time.
    ResumeFromGo(window_);
    PumpReadyMessages();
    EXPECT_EQ(g_runMode, RUN_IDLE);
    EXPECT_EQ(g_radiusOffsetAlarm, 0);
    EXPECT_FLOAT_EQ(Z(20, 15), -1.0f);
}

TEST_F(CompensationRun, PenkiMarksTheCellsCutWhileTheAlarmIsPending) {
    g_radiusCheckMark = 1;
    Run(IDM_RUN_REAL);
    EXPECT_EQ(g_runMode, RUN_IDLE);
    // The element before the step (at y = 15) and the straight move out of it are cut with the
    // alarm pending; the start-up up x = 10 and the element after the step are not.
    EXPECT_TRUE(Marked(20, 15));
    EXPECT_TRUE(Marked(27.5, 12.5));
    EXPECT_FALSE(Marked(10, 3));
    EXPECT_FALSE(Marked(36, 21));
    EXPECT_FALSE(FileExists(dir_.file("alarm.txt")));
}

TEST_F(CompensationRun, ListWritesAlarmTxtAndTheRunsEndClosesIt) {
    g_radiusCheckList = 1;
    for (const int preRead : {0, 1}) {
        g_preReadLines = preRead;
        Run(IDM_RUN_REAL);
        EXPECT_EQ(g_runMode, RUN_IDLE);
        EXPECT_EQ(g_alarmFile, nullptr);
        EXPECT_EQ(test::ReadFileBytes(dir_.file("alarm.txt")),
                  "<<< ALARM INFORMATION >>>\n--------------\nINTERFERENCE IN RADIUS(5.000) OFFSET\n7:Y12.\n")
            << preRead;
        EXPECT_FLOAT_EQ(Z(20, 15), -1.0f);
        EXPECT_FLOAT_EQ(Z(20, 8), 0.0f);  // the programmed line y = 10 is one radius off the path
    }
}

// OPEN: the run's end closes alarm.txt and shows it with its associated program.
TEST_F(CompensationRun, OpenShowsAlarmTxtAtTheRunsEnd) {
    static std::vector<std::string>* opened = nullptr;
    std::vector<std::string> seen;
    opened = &seen;
    g_appServices.shellOpen = [](const std::string& target) {
        opened->push_back(target);
        return true;
    };
    g_radiusCheckList = 2;
    Run(IDM_RUN_REAL);
    EXPECT_EQ(g_runMode, RUN_IDLE);
    EXPECT_EQ(seen, std::vector<std::string>{"alarm.txt"});
    EXPECT_NE(test::ReadFileBytes(dir_.file("alarm.txt")).find("7:Y12.\n"), std::string::npos);
    g_appServices.shellOpen = nullptr;
    opened = nullptr;
}

// Single block under PRE READ: no stop while compensation is being switched on (X30. is read
// without one), nor while the look-ahead still hands out moves of lines it has read: the corner
// moves staged when Y12. is read hold X40. back, and the cancel holds the stop until its element
// is out, so the next stop is at M30.
TEST_F(CompensationRun, SingleBlockUnderPreReadStopsWhereTheLookAheadAllows) {
    g_preReadLines = 1;
    g_stopMode = STOP_SINGLE;
    std::vector<std::string> shown;
    Run(IDM_RUN_REAL);
    for (int guard = 0; guard < 40 && g_runPaused; ++guard) {
        shown.push_back(g_runSession.ncCellText);
        Run(IDM_RUN_REAL);
    }
    EXPECT_EQ(g_runMode, RUN_IDLE);
    EXPECT_EQ(shown, (std::vector<std::string>{"T1 M06", "G00 Z5.", "X10. Y0.", "G01 Z-1. F100.",
                                               "G41 D1 Y10.", "Y12.", "M30"}));
    EXPECT_FLOAT_EQ(Z(20, 15), -1.0f);
}

}  // namespace
}  // namespace kx
