// A whole run started through the run's one entry with an observer of the test's own: no window
// message, no window services, only what the observer is given.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/run_program.h"
#include "app/run_fixture.h"

namespace kx::test {
namespace {

std::vector<std::string>* g_calls = nullptr;

void Note(const std::string& call) {
    if (g_calls != nullptr) g_calls->push_back(call);
}

// Records the calls that tell how the run went; every other entry keeps its neutral answer.
RunObserver RecordingObserver() {
    RunObserver o;
    o.noteRunEnd = [](int aborted) { Note("end " + std::to_string(aborted)); };
    o.showAlarm = [](platform::WindowId, int, const std::string&, int code) {
        Note("alarm " + std::to_string(code));
    };
    o.showAlarmText = [](platform::WindowId, int, const std::string&, const std::string& english,
                         const std::string&) { Note("alarm " + english); };
    o.showNcMissing = [](platform::WindowId, int, const std::string&) { Note("missing"); };
    o.showBox = [](platform::WindowId, const std::string& text, const std::string&, unsigned) {
        Note("box " + text);
        return 1;
    };
    return o;
}

class RunProgramTest : public RunTest {
  protected:
    void SetUp() override {
        RunTest::SetUp();
        g_calls = &calls_;
    }
    void TearDown() override {
        g_calls = nullptr;
        RunTest::TearDown();
    }
    std::vector<std::string> calls_;
};

TEST_F(RunProgramTest, ASlotRunThroughTheEntryCutsItsCellsAndTellsTheObserverOfItsEnd) {
    for (unsigned command : {IDM_RUN_RESULT, IDM_FAST_RESULT}) {
        SCOPED_TRACE(command);
        calls_.clear();
        DefineBlock(20.0, 10.0, 0.5);
        MakeFlatTool(1, 4.0f);
        WriteProgram(kSlot);
        RunSession session;
        RunProgram(session, RecordingObserver(), window_, command);
        EXPECT_EQ(g_runMode, RUN_IDLE);
        // A flat end mill of diameter 4 at Z-2 along (5, 5) - (15, 5): the floor at -2 up to 2 mm
        // from that segment, the top at 0 beyond.
        struct Cell {
            double x, y;
            float z;
        };
        const Cell cells[] = {{10, 5, -2},  {10, 6.5, -2}, {10, 3.5, -2}, {10, 7.5, 0}, {10, 2.5, 0},
                              {3.5, 5, -2}, {2.5, 5, 0},   {16.5, 5, -2}, {17.5, 5, 0}, {0, 0, 0}};
        for (const Cell& c : cells) EXPECT_FLOAT_EQ(Z(c.x, c.y), c.z) << c.x << "," << c.y;
        // The result mode hands its alarm to the window over the final picture, here none (0, which
        // the window shows as nothing); then the run ends once, not aborted. No box.
        const std::vector<std::string> expected{"alarm 0", "end 0"};
        EXPECT_EQ(calls_, expected);
        // The session came back with the run's outcome: no alarm, not aborted.
        EXPECT_EQ(session.alarmCode, 0);
        EXPECT_EQ(session.runAborted, 0);
    }
}

TEST_F(RunProgramTest, AProgramThatIsNotThereIsTheObserversMissingProgramAndCutsNothing) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 4.0f);
    g_ncPath = dir_.path() + "/absent.nc";
    RunSession session;
    RunProgram(session, RecordingObserver(), window_, IDM_RUN_REAL);
    EXPECT_EQ(g_runMode, RUN_IDLE);
    for (int i = 0; i < g_gridNx * g_gridNy; ++i) ASSERT_FLOAT_EQ(g_workZ[i], 0.0f) << i;
    // The run says the program is missing and ends at once, as an aborted run.
    const std::vector<std::string> expected{"missing", "end 1"};
    EXPECT_EQ(calls_, expected);
}

}  // namespace
}  // namespace kx::test
