// A whole run started through the run's one entry with an observer of the test's own: no window
// message, no window services, only what the observer is given.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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
        RunProgram(session, g_workGrid, g_runSettings, RecordingObserver(), window_, command);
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

TEST_F(RunProgramTest, ARunOnAGridAndSettingsOfItsOwnCutsThemAndLeavesTheProgramsAsTheyWere) {
    DefineBlock(20.0, 10.0, 0.5);  // the program's move pitch: 0.5
    MakeFlatTool(1, 4.0f);
    // A half circle of radius 3 clockwise around (10, 5) at Z-2: from (7, 5) over (10, 8) to (13, 5),
    // 9.42 mm long.
    WriteProgram("T1 M06\nG00 Z5.\nX7. Y5.\nG01 Z-2. F100.\nG02 X13. Y5. I3. J0.\nG00 Z5.\nM30\n");
    // A grid of the same size with cells of its own (the picture buffers are the program's).
    const auto cells = static_cast<std::size_t>(g_gridCells);
    std::vector<float> z(cells, 0.0f), zUndo(cells, 0.0f);
    std::vector<CellAttribute> attr(cells, 0), attrUndo(cells, 0);
    std::vector<std::int32_t> line(cells, 0);
    WorkGrid grid = g_workGrid;
    grid.z = grid.zBuffer = z.data();
    grid.zUndo = zUndo.data();
    grid.attr = grid.attrBuffer = attr.data();
    grid.attrUndo = attrUndo.data();
    grid.line = line.data();
    RunSettings settings = g_runSettings;
    settings.movePitch = 20.0;
    const WorkGrid programGrid = g_workGrid;
    const RunSettings programSettings = g_runSettings;

    RunSession session;
    RunProgram(session, grid, settings, RecordingObserver(), window_, IDM_RUN_RESULT);
    EXPECT_EQ(g_runMode, RUN_IDLE);
    auto at = [&](const std::vector<float>& cellsOf, double x, double y) {
        return cellsOf[static_cast<std::size_t>(std::lround(x / 0.5) + std::lround(y / 0.5) * g_gridNx)];
    };
    // At a move pitch of 20 the arc is one sub-step: an arc step cuts the tool's disc where it
    // stands, so the tool of radius 2 cuts around (7, 5), where it plunged, and (13, 5) only; the
    // top of the arc at (10, 8) is 4.24 from both and keeps its top.
    struct Cell {
        double x, y;
        float z;
    };
    const Cell stepped[] = {{7, 5, -2}, {8.5, 5, -2}, {7, 6.5, -2}, {13, 5, -2}, {11.5, 5, -2},
                            {10, 8, 0}, {10, 9, 0},   {10, 5, 0},   {9.5, 7.5, 0}};
    for (const Cell& c : stepped) EXPECT_FLOAT_EQ(at(z, c.x, c.y), c.z) << c.x << "," << c.y;
    // The grid came back cut; the program's grid and settings are as they were.
    EXPECT_EQ(grid.modelKind, MODEL_GRID);
    EXPECT_EQ(g_workGrid.z, programGrid.z);
    EXPECT_EQ(g_workGrid.modelKind, programGrid.modelKind);
    for (std::size_t i = 0; i < cells; ++i) ASSERT_FLOAT_EQ(g_workZ[i], 0.0f) << i;
    EXPECT_EQ(g_runSettings.movePitch, programSettings.movePitch);
    EXPECT_EQ(g_runSettings.interferenceMode, programSettings.interferenceMode);

    // The same run on the program's own records steps the arc by 0.5: the tool passes over
    // (10, 8), and 1.5 inside and outside of it is cut too.
    RunSession again;
    RunProgram(again, g_workGrid, g_runSettings, RecordingObserver(), window_, IDM_RUN_RESULT);
    for (const Cell& c : {Cell{10, 8, -2}, Cell{10, 9.5, -2}, Cell{10, 6.5, -2}, Cell{7, 5, -2}, Cell{13, 5, -2}})
        EXPECT_FLOAT_EQ(Z(c.x, c.y), c.z) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(at(z, 10, 8), 0.0f);  // the other grid is not the program's
}

TEST_F(RunProgramTest, AProgramThatIsNotThereIsTheObserversMissingProgramAndCutsNothing) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 4.0f);
    g_ncPath = dir_.path() + "/absent.nc";
    RunSession session;
    RunProgram(session, g_workGrid, g_runSettings, RecordingObserver(), window_, IDM_RUN_REAL);
    EXPECT_EQ(g_runMode, RUN_IDLE);
    for (int i = 0; i < g_gridNx * g_gridNy; ++i) ASSERT_FLOAT_EQ(g_workZ[i], 0.0f) << i;
    // The run says the program is missing and ends at once, as an aborted run.
    const std::vector<std::string> expected{"missing", "end 1"};
    EXPECT_EQ(calls_, expected);
}

}  // namespace
}  // namespace kx::test
