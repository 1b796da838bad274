/*
 * Tests the one-step undo of the work model, which keeps two sets of cell buffers. SaveWorkUndo
 * copies the shown set to the spare one, and SwapWorkUndo exchanges them together with the grid
 * size, origin, pitch and control point, so a second swap is a redo. The tests define a work,
 * save, change cells or geometry as a cut or crop would, and then swap back and forth. The last
 * one covers failed definitions, whose messages are caught by a hook.
 */
#include "model/undo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/common.h"
#include "model/services.h"
#include "model/work_define.h"
#include "model/work_grid.h"

namespace kx {
namespace {

// These stand outside the fixture because the hook lambdas capture nothing and so cannot reach its
// members.
std::vector<std::string> g_boxes;
int g_latticeCalls = 0;

// The hooks are set after ResetServices, which would otherwise put the defaults back over them.
class UndoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetServices();
        ResetWorkGridSettings();
        ResetWorkGrid();
        ResetUndo();
        ResetCommon();
        g_boxes.clear();
        g_latticeCalls = 0;
        // The tests compare message texts, so the language has to be fixed.
        g_englishUi = 1;
        g_serviceHooks.messageBox = [](const char* text, const char* caption, int) {
            g_boxes.push_back(std::string(caption) + ": " + text);
            return 1;
        };
        // A call with a flag other than 1 adds 100, so a total of 1 or 2 proves both the number of
        // calls and their flag.
        g_serviceHooks.setLatticeStep = [](int flag) { g_latticeCalls += flag == 1 ? 1 : 100; };
    }
    void TearDown() override {
        ResetWorkGrid();
        ResetWorkGridSettings();
        ResetUndo();
        ResetServices();
    }

    // The box always starts at Z 0 and its cells start at top. Both borders carry cells: 0 to 4 at
    // pitch 1 gives 5 columns. The result is 1 on success and 0 on failure.
    static int Define(double x0, double y0, double x1, double y1, double top, double pitch) {
        const double mn[3] = {x0, y0, 0.0};
        const double mx[3] = {x1, y1, top};
        return DefineWorkFromBox(mn, mx, pitch);
    }
    static float Z(int i, int j) { return g_workZ[i + j * g_gridNx]; }
};

TEST_F(UndoTest, CutSaveCutUndoRedo) {
    ASSERT_EQ(Define(0, 0, 9, 9, 10, 1.0), 1);
    g_workZ[5] = 8.0f;  // first cut
    g_cellAttr[5] = PenCodeTable[2] | CELL_DIR_UP;
    g_controlPoint[0] = 1.0;
    g_modelKind = MODEL_GRID;
    // From here both sets hold the first cut; the second cut goes into the shown set alone.
    SaveWorkUndo();
    g_workZ[6] = 7.0f;  // second cut
    g_controlPoint[0] = 2.0;

    SwapWorkUndo();  // undo: the first cut only
    EXPECT_EQ(g_workZ[5], 8.0f);
    // Cell 6 is back at 10, the top of the box, as it was when saved.
    EXPECT_EQ(g_workZ[6], 10.0f);
    EXPECT_EQ(g_cellAttr[5], PenCodeTable[2] | CELL_DIR_UP);
    EXPECT_DOUBLE_EQ(g_controlPoint[0], 1.0);
    EXPECT_EQ(g_latticeCalls, 0);  // same size

    SwapWorkUndo();  // redo: both cuts
    EXPECT_EQ(g_workZ[5], 8.0f);
    EXPECT_EQ(g_workZ[6], 7.0f);
    EXPECT_DOUBLE_EQ(g_controlPoint[0], 2.0);
}

TEST_F(UndoTest, SaveCopiesFromWhicheverBufferIsShown) {
    ASSERT_EQ(Define(0, 0, 4, 4, 10, 1.0), 1);
    // Swapping before any save works because the definition already left a usable spare set.
    // Heights and attributes must change buffers together.
    SwapWorkUndo();
    ASSERT_EQ(g_workZ, g_workZUndo);
    ASSERT_EQ(g_cellAttr, g_cellAttrUndo);
    g_workZ[3] = 1.0f;
    g_cellAttr[3] = CELL_MARK;
    SaveWorkUndo();  // second to first: the first buffer (shared in share mode) shows it now
    EXPECT_EQ(g_workZBuffer[3], 1.0f);
    EXPECT_EQ(g_cellAttrBuffer[3], CELL_MARK);
    // A save makes the two sets equal, so nothing counts as removed, whichever buffer is shown.
    ASSERT_EQ(ComputeRemovedVolume(), 1);
    EXPECT_DOUBLE_EQ(g_removedVolume, 0.0);  // right after a save
}

TEST_F(UndoTest, CropAndBack) {
    ASSERT_EQ(Define(0, 0, 20, 10, 10, 1.0), 1);  // 21 x 11
    // i + 100 * j is different in each cell, as i stays below 100, so a cell restored to the wrong
    // place is noticed.
    for (int j = 0; j < 11; ++j)
        for (int i = 0; i < 21; ++i) g_workZ[i + j * 21] = static_cast<float>(i + 100 * j);
    g_viewCentre[0] = 10.5;
    g_viewCentre[1] = 5.5;
    SaveWorkUndo();

    // A crop to columns 5..15 and rows 2..7, written from the copy just saved.
    const float* before = g_workZ == g_workZBuffer ? g_workZUndo : g_workZBuffer;
    // These globals describe one grid and have to change together: 11 x 6 gives 66 cells, and the
    // last column and row are one less than the counts.
    g_gridNx = 11;
    g_gridNy = 6;
    g_gridCells = 66;
    g_gridLastCol = 10;
    g_gridLastRow = 5;
    g_gridOrigin[0] = 5.0;
    g_gridOrigin[1] = 2.0;
    g_modelMax[0] = 15.0;
    g_modelMax[1] = 7.0;
    // Cell (0, 0) of the crop takes old column 5 of row 2, index 5 + 2 * 21 = 47, which holds 205.
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 11; ++i) g_workZ[i + j * 11] = before[(i + 5) + (j + 2) * 21];
    // The view centre is measured from the grid origin. As the origin moves by (5, 2), the centre
    // moves the other way and keeps looking at the same point.
    g_viewCentre[0] -= 5.0;
    g_viewCentre[1] -= 2.0;
    // Marks the line numbers so that the check after the undo can see them cleared.
    for (int k = 0; k < 66; ++k) g_cellLine[k] = 12;

    SwapWorkUndo();  // undo the crop
    EXPECT_EQ(g_gridNx, 21);
    EXPECT_EQ(g_gridNy, 11);
    EXPECT_EQ(g_gridCells, 231);
    EXPECT_EQ(g_gridLastCol, 20);
    EXPECT_EQ(g_gridLastRow, 10);
    EXPECT_DOUBLE_EQ(g_gridOrigin[0], 0.0);
    EXPECT_DOUBLE_EQ(g_gridOrigin[1], 0.0);
    EXPECT_DOUBLE_EQ(g_modelMax[0], 20.0);
    EXPECT_DOUBLE_EQ(g_viewCentre[0], 10.5);  // the same absolute point stays in the middle
    EXPECT_DOUBLE_EQ(g_viewCentre[1], 5.5);
    // The lattice step is asked for anew because the grid size changed; the swap between equal
    // sizes in the first test does not do so.
    EXPECT_EQ(g_latticeCalls, 1);
    // Gathers the result in one flag, so a wrong grid gives one failure and not up to 231.
    bool whole = true;
    for (int j = 0; j < 11; ++j)
        for (int i = 0; i < 21; ++i) whole = whole && Z(i, j) == static_cast<float>(i + 100 * j);
    EXPECT_TRUE(whole);
    for (int k = 0; k < 231; ++k) ASSERT_EQ(g_cellLine[k], 0);
    // The coordinate table must cover the 21 columns again, not just the 11 of the crop.
    for (int i = 0; i < 21; ++i) ASSERT_DOUBLE_EQ(g_cellCoord[i], i * 1.0);

    SwapWorkUndo();  // and redo it
    EXPECT_EQ(g_gridNx, 11);
    EXPECT_EQ(g_gridCells, 66);
    EXPECT_DOUBLE_EQ(g_gridOrigin[0], 5.0);
    // 10.5 from origin 0 becomes 5.5 from origin 5, and likewise 5.5 - 2 = 3.5 in Y.
    EXPECT_DOUBLE_EQ(g_viewCentre[0], 5.5);
    EXPECT_DOUBLE_EQ(g_viewCentre[1], 3.5);
    EXPECT_EQ(Z(0, 0), static_cast<float>(5 + 200));
    EXPECT_EQ(g_latticeCalls, 2);
}

TEST_F(UndoTest, PitchComesBackWithItsCoordinates) {
    ASSERT_EQ(Define(0, 0, 10, 10, 5, 1.0), 1);
    g_pitch = 2.0;  // as a thinning would leave it
    g_cellArea = 4.0;
    // Six cells at pitch 2 span the same 0 to 10 as eleven at pitch 1.
    g_gridNx = g_gridNy = 6;
    g_gridCells = 36;
    SwapWorkUndo();
    EXPECT_DOUBLE_EQ(g_pitch, 1.0);
    EXPECT_DOUBLE_EQ(g_cellArea, 1.0);
    // The table follows the pitch: 10 * 1.0 here, and 5 * 2.0 after the redo.
    EXPECT_DOUBLE_EQ(g_cellCoord[10], 10.0);
    SwapWorkUndo();
    EXPECT_DOUBLE_EQ(g_pitch, 2.0);
    EXPECT_DOUBLE_EQ(g_cellCoord[5], 10.0);
}

TEST_F(UndoTest, SecondSaveMakesBothSetsEqual) {
    ASSERT_EQ(Define(0, 0, 4, 4, 10, 1.0), 1);
    g_workZ[7] = 3.0f;
    SaveWorkUndo();
    // The second save overwrites the only spare set, so the uncut height of 10 is gone and the
    // swap shows 3 again.
    SaveWorkUndo();
    SwapWorkUndo();
    EXPECT_EQ(g_workZ[7], 3.0f);
    EXPECT_EQ(g_gridNx, 5);
}

TEST_F(UndoTest, NothingHappensWithoutTheUndoPair) {
    for (int level : {3, 4}) {
        ResetWorkGrid();
        ResetUndo();
        // The level is set after the resets and before the definition, which allocates the
        // buffers.
        SetDataLevel(level);
        ASSERT_EQ(Define(0, 0, 4, 4, 10, 1.0), 1);
        g_workZ[2] = 1.0f;
        SaveWorkUndo();
        g_workZ[2] = 2.0f;
        SwapWorkUndo();
        EXPECT_EQ(g_workZ, g_workZBuffer);
        // A working save and swap would show 1 here, the value at the time of the save.
        EXPECT_EQ(g_workZ[2], 2.0f);
        EXPECT_EQ(g_undoSnapshot.nx, 0);
    }
}

TEST_F(UndoTest, SpareSetThatDoesNotFitIsRefused) {
    ASSERT_EQ(Define(0, 0, 4, 4, 10, 1.0), 1);
    g_undoSnapshot.nx = 1000;  // larger than any buffer
    // The refusal must come before anything is exchanged: neither the size nor the buffer pointer
    // may move.
    SwapWorkUndo();
    EXPECT_EQ(g_gridNx, 5);
    EXPECT_EQ(g_workZ, g_workZBuffer);
}

TEST_F(UndoTest, DefinitionFailuresShowTheirMessages) {
    ASSERT_EQ(Define(0, 0, 4, 4, 10, 1.0), 1);
    // A bad pitch is turned down before the current work is touched, and so is the oversized grid
    // below.
    EXPECT_EQ(Define(0, 0, 4, 4, 10, 0.0), 0);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "Work Size: The work pitch must be greater than 0!");
    EXPECT_EQ(g_gridNx, 5);  // the current model is untouched
    EXPECT_DOUBLE_EQ(g_pitch, 1.0);
    EXPECT_NE(g_workZ, nullptr);

    EXPECT_EQ(Define(0, 0, 1e6, 1e6, 10, 0.01), 0);  // 1e16 cells
    ASSERT_EQ(g_boxes.size(), 2u);
    EXPECT_EQ(g_boxes[1], "Work Size: Memory over! Try again!");
    EXPECT_EQ(g_gridNx, 5);

    g_shareMode = 1;
    SetShareName("bad/name");  // the storage cannot be made: everything is freed
    EXPECT_EQ(Define(0, 0, 40, 40, 10, 1.0), 0);
    ASSERT_EQ(g_boxes.size(), 3u);
    EXPECT_EQ(g_boxes[2], "Work Size: Memory over! Try again!");
    // Unlike the two refusals above, this failure costs the old work. The model kind and the ready
    // flag must drop with the pointer, or they would announce a grid that no longer exists.
    EXPECT_EQ(g_workZ, nullptr);
    EXPECT_EQ(g_modelKind, MODEL_NONE);
    EXPECT_EQ(g_storageReady, 0);

    // Repeats the bad pitch, now negative, to check that caption and text both follow the language
    // switch.
    g_englishUi = 0;
    EXPECT_EQ(Define(0, 0, 4, 4, 10, -1.0), 0);
    EXPECT_EQ(g_boxes.back(), std::string(kWorkSizeCaptionJa) + ": " + kBadPitchJa);
}

}  // namespace
}  // namespace kx
