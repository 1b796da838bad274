/*
 * Checks that ResetServices brings shared program state back to its start-up values. The state
 * lives in globals, so the fixture runs the reset on both sides of a test, and no test depends on
 * what ran before it. The first test walks a table of changes, each paired with a check that must
 * hold, fail after the change and hold again after the reset. The other two cover function hooks
 * and an open file, which need more than a compared value.
 */
#include "model/services.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace kx {
namespace {

// The reset before a test clears what other suites in the same process left behind; the one after
// it keeps changed values and test hooks from reaching them.
class ResetServicesTest : public ::testing::Test {
protected:
    void SetUp() override { ResetServices(); }
    void TearDown() override { ResetServices(); }
};

// One value of every topic, changed away from its start-up value; the whole reset must bring each
// back. The start-up values are the ones the headers document.
TEST_F(ResetServicesTest, PutsAValueOfEveryTopicBackToItsStartUpValue) {
    // A row works only if its change makes isStartUp false. The same check serves before the
    // change, after it and after the reset, so the expected value is written once.
    struct Case {
        const char* name;
        std::function<void()> change;
        std::function<bool()> isStartUp;
    };
    // Some checks look at more than their change touches: the short-step row alters factor but
    // also wants armed at 0, and the plug-in row also wants no active reader.
    const std::vector<Case> cases = {
        {"run mode", [] { g_runMode = RUN_REAL; }, [] { return g_runMode == RUN_IDLE; }},
        {"stop mode", [] { g_stopMode = STOP_SINGLE; }, [] { return g_stopMode == STOP_NONE; }},
        {"processor count", [] { g_processorCount = 8; }, [] { return g_processorCount == 1; }},
        {"work offset", [] { g_workOffset[2] = 4.0; }, [] { return g_workOffset[2] == 0.0; }},
        {"dirty rectangle", [] { g_dirtyRect.minX = 3; }, [] { return g_dirtyRect.minX == 999999; }},
        {"lattice step", [] { g_latticeStep = 4; }, [] { return g_latticeStep == 1; }},
        {"view centre", [] { g_viewCentre[1] = 7.0; }, [] { return g_viewCentre[1] == 0.0; }},
        {"picked cell", [] { g_pickedCell[0] = 12; }, [] { return g_pickedCell[0] == -1; }},
        {"view projection", [] { g_viewProjection.mode = 3; }, [] { return g_viewProjection.mode == 0; }},
        {"watched cell", [] { g_watchedCell = 40; }, [] { return g_watchedCell == 1; }},
        {"short-step load", [] { g_shortStepLoad.factor = 0.25; },
         [] { return g_shortStepLoad.factor == 1.0 && g_shortStepLoad.armed == 0; }},
        {"light", [] { g_lightVector[2] = 0.5; }, [] { return g_lightVector[2] == 1.0; }},
        {"view angles", [] { g_viewAzimuth = g_homeAngles[0] = 10.0f; },
         [] { return g_viewAzimuth == 315.0f && g_homeAngles[0] == 315.0f; }},
        {"colours", [] { g_colours[COLOUR_BACKGROUND] = MakeColour(1, 2, 3); },
         [] { return g_colours[COLOUR_BACKGROUND] == MakeColour(255, 255, 255); }},
        {"NC cell", [] { g_ncCellState = 2; }, [] { return g_ncCellState == 0; }},
        {"shown tool", [] { g_shownTool = 9; }, [] { return g_shownTool == 1; }},
        {"settings file", [] { g_iniFileArg = "other.ini"; }, [] { return g_iniFileArg == "kirvex.ini"; }},
        {"editor", [] { g_editorMacroName = "X.MAC"; }, [] { return g_editorMacroName == "KIRVEXJUMP.MAC"; }},
        {"block skip", [] { g_blockSkipSwitches[3] = 1; }, [] { return g_blockSkipSwitches[3] == 0; }},
        {"load rotation", [] {
             // The angle goes through SetRotaryAngle and not straight into the global, because the
             // check also covers the sine and cosine, which must return to 0 and 1.
             g_rotaryLoad = 1;
             SetRotaryAngle(90.0);
         },
         [] { return g_rotaryLoad == 0 && g_rotaryAngle == 0.0 && g_rotarySin == 0.0 && g_rotaryCos == 1.0; }},
        {"output work file", [] { g_outputWorkPath = "out.dmf"; }, [] { return g_outputWorkPath.empty(); }},
        {"run request", [] { g_commandLineRun = 3; }, [] { return g_commandLineRun == 0; }},
        {"processor of the window", [] { g_idealProcessor = 2; }, [] { return g_idealProcessor == -1; }},
        {"save kind", [] { g_saveWorkKind = 5; }, [] { return g_saveWorkKind == 1; }},
        {"merge load", [] { g_mergeLoading = 1; }, [] { return g_mergeLoading == 0; }},
        {"NC path", [] { g_ncPath = "/tmp/a.nc"; }, [] { return g_ncPath.empty(); }},
        {"reader plug-in", [] { g_readerPlugin = 1; },
         [] { return g_readerPlugin == -1 && ActiveReaderPlugin() == nullptr; }},
        {"NC comments", [] { g_ncComEnabled = 0; }, [] { return g_ncComEnabled == 1; }},
        {"picked points", [] { g_pathPointCount = 5; }, [] { return g_pathPointCount == 0; }},
        {"progress", [] { AddProgress(4); }, [] { return ProgressCount() == 0; }},
    };
    // The reset inside the loop also prepares the next row, so rows can be added in any order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fails when the expected value in the row is wrong, or when an earlier row changed
        // something that its reset did not bring back.
        ASSERT_TRUE(c.isStartUp()) << "not at its start-up value before the change";
        c.change();
        // Without this step a change that has no effect would let the row pass without testing the
        // reset.
        ASSERT_FALSE(c.isStartUp()) << "the change did not change it";
        ResetServices();
        EXPECT_TRUE(c.isStartUp());
    }
}

// The hooks go back to their neutral defaults: a message box answers 1, a projection lands on 0, 0.
TEST_F(ResetServicesTest, PutsEveryHookBackToItsNeutralDefault) {
    // Answers 0 because the default answers 1; with equal answers the check after the reset could
    // not tell the two hooks apart.
    g_serviceHooks.messageBox = [](const char*, const char*, int) { return 0; };
    g_serviceHooks.projectPoint = [](double, double, double, std::int16_t* sx, std::int16_t* sy) {
        *sx = 11;
        *sy = 22;
    };
    std::int16_t sx = -1, sy = -1;
    ProjectPoint(1, 2, 3, sx, sy);
    ASSERT_EQ(sx, 11);
    ASSERT_EQ(ShowMessageBox("t", "c", MB_YES_NO), 0);

    ResetServices();
    EXPECT_EQ(ShowMessageBox("t", "c", MB_YES_NO), 1);
    // sx and sy still hold 11 and 22 here, so the zeros show that the default hook writes its
    // outputs and does not just leave them alone.
    ProjectPoint(1, 2, 3, sx, sy);
    EXPECT_EQ(sx, 0);
    EXPECT_EQ(sy, 0);
    // These two hooks go back to null, unlike the two above, which keep a callable default.
    EXPECT_EQ(g_serviceHooks.logLine, nullptr);
    EXPECT_EQ(g_serviceHooks.editorJumpToLine, nullptr);
}

// A run that stopped without closing its load-limit file leaves it to the reset, which closes it.
TEST_F(ResetServicesTest, ClosesALoadLimitFileLeftOpen) {
    // A real stream is needed, since the reset closes it. The file from tmpfile disappears when it
    // is closed, so nothing stays on disk.
    g_limitFile = std::tmpfile();
    ASSERT_NE(g_limitFile, nullptr);
    g_limitFileMode = 2;
    g_limitFileLines = 7;
    ResetServices();
    // The pointer must become null along with the close: TearDown runs the reset once more and
    // would otherwise meet a closed stream.
    EXPECT_EQ(g_limitFile, nullptr);
    EXPECT_EQ(g_limitFileMode, 0);
    EXPECT_EQ(g_limitFileLines, 0);
}

}  // namespace
}  // namespace kx
