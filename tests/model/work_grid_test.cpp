/*
 * Checks how a work grid comes into being: a pitch is chosen, the box is turned into cell counts,
 * storage is allocated and the model is reset to a flat block. The steps share global state, with
 * the box, pitch and counts of one step being the input of the next, so the tests either run the
 * whole chain through Define or set the globals by hand to reach one step alone. Further tests
 * cover memory estimates, reuse of blocks, clearing and clamping, and heights shared with another
 * process by name.
 */
#include "model/work_grid.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <string>

#include "model/services.h"

namespace kx {
namespace {

class WorkGridTest : public ::testing::Test {
  protected:
    // The grid lives in globals that outlast a test, so they are reset before and after each one;
    // a grid or setting left behind would change the next test's sizes and allocations.
    void SetUp() override {
        ResetServices();
        ResetWorkGridSettings();
        ResetWorkGrid();
    }
    void TearDown() override {
        ResetWorkGrid();
        ResetWorkGridSettings();
        ResetServices();
    }

    // A definition as the work commands make it, up to the undo snapshot.
    static int Define(double x0, double y0, double z0, double x1, double y1, double z1, double pitch) {
        g_workBoxMin[0] = x0;
        g_workBoxMin[1] = y0;
        g_workBoxMin[2] = z0;
        g_workBoxMax[0] = x1;
        g_workBoxMax[1] = y1;
        g_workBoxMax[2] = z1;
        g_requestedPitch = pitch;
        // The order matters: sizing divides the box by the chosen pitch, and allocation uses the
        // resulting counts. The first refusal ends the chain, so g_storageReady is not set here
        // for a grid that has no storage.
        if (!ChooseWorkPitch() || !SizeGridFromBox() || !AllocWorkStorage(1)) return 0;
        g_storageReady = 1;
        g_paintState = PAINT_NONE;
        // With no kind set, ResetWorkModel takes the block as new and fills it with the top
        // height. A kind of MODEL_GRID would make it keep the cells as they are.
        g_modelKind = MODEL_NONE;
        ResetWorkModel();
        ClearCellLineNumbers();
        ClearCellAttributes();
        return 1;
    }
};

TEST_F(WorkGridTest, SizingFromABox) {
    struct Case {
        double extentX, extentY, pitch;
        int nx, ny;
        double maxXOffset;
    };
    // The count is the extent over the pitch, rounded to the nearest whole number, plus one, and
    // at least 2. At pitch 1, 100.4 rounds to 100 and gives 101 cells, while 100.5 rounds up to
    // 101 and gives 102.
    const Case cases[] = {
        {100.0, 100.0, 1.0, 101, 101, 100.0},
        {100.4, 10.0, 1.0, 101, 11, 100.0},
        {100.5, 10.0, 1.0, 102, 11, 101.0},
        {0.0, 0.0, 1.0, 2, 2, 1.0},   // no extent still gives two cells a pitch apart
        {0.3, 0.49, 1.0, 2, 2, 1.0},  // below half a pitch likewise
        {10.0, 5.0, 0.5, 21, 11, 10.0},
    };
    for (const Case& c : cases) {
        g_pitch = c.pitch;
        g_workBoxMin[0] = -20.0;
        g_workBoxMin[1] = 7.0;
        g_workBoxMin[2] = -5.0;
        g_workBoxMax[0] = -20.0 + c.extentX;
        g_workBoxMax[1] = 7.0 + c.extentY;
        g_workBoxMax[2] = 3.0;
        ASSERT_EQ(SizeGridFromBox(), 1);
        EXPECT_EQ(g_gridNx, c.nx) << c.extentX;
        EXPECT_EQ(g_gridNy, c.ny) << c.extentY;
        EXPECT_EQ(g_gridCells, c.nx * c.ny);
        EXPECT_EQ(g_gridLastCol, c.nx - 1);
        EXPECT_EQ(g_gridLastRow, c.ny - 1);
        EXPECT_DOUBLE_EQ(g_modelMax[0], -20.0 + c.maxXOffset);
        // The box is moved to the grid, not just measured: 100.4 wide from -20, it ends at 80
        // instead of 80.4. Code that reads the box afterwards sees the edge of the last cell
        // position.
        EXPECT_DOUBLE_EQ(g_workBoxMax[0], g_modelMax[0]);
        EXPECT_DOUBLE_EQ(g_modelMax[1], 7.0 + (c.ny - 1) * c.pitch);
        EXPECT_DOUBLE_EQ(g_gridOrigin[0], -20.0);
        EXPECT_DOUBLE_EQ(g_gridOrigin[1], 7.0);
        EXPECT_DOUBLE_EQ(g_floorZ, -5.0);
        EXPECT_DOUBLE_EQ(g_modelMax[2], 3.0);
        EXPECT_DOUBLE_EQ(g_cellArea, c.pitch * c.pitch);
    }
}

TEST_F(WorkGridTest, PitchOfZeroOrBelowIsRefused) {
    g_pitch = 0.5;
    // NaN is in the list because it compares false with everything: a check for pitch <= 0 would
    // let it through, one for !(pitch > 0) does not. The 0.5 set above shows that a refusal keeps
    // the old pitch.
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        g_requestedPitch = bad;
        EXPECT_EQ(ChooseWorkPitch(), 0) << bad;
        EXPECT_DOUBLE_EQ(g_pitch, 0.5);
    }
    g_workBoxMax[0] = g_workBoxMax[1] = 10.0;
    for (double bad : {0.0, -2.0}) {
        // Sizing has its own check of the pitch, since it can be called without ChooseWorkPitch
        // before it; a zero here would become a division by zero.
        g_pitch = bad;
        EXPECT_EQ(SizeGridFromBox(), 0) << bad;
        EXPECT_EQ(g_gridNx, 0);
    }
    EXPECT_EQ(Define(0, 0, 0, 10, 10, 5, 0.0), 0);
    EXPECT_EQ(g_storageReady, 0);
}

TEST_F(WorkGridTest, GridsTooLargeAreRefusedNotAllocatedShort) {
    // 1,000,001 squared cells: far beyond the limit, and beyond 32 bits.
    EXPECT_EQ(Define(0, 0, 0, 1000.0, 1000.0, 1, 0.001), 0);
    EXPECT_EQ(g_gridNx, 0);

    // A size whose 32-bit product would wrap to an allocatable count.
    g_gridNx = 70000;
    g_gridNy = 70000;  // 4.9e9 cells; modulo 2^32 about 605 million
    // The counts are set by hand to pass by SizeGridFromBox, so this tests the allocator's own
    // limit. The product has to be formed in more than 32 bits before it is compared.
    EXPECT_EQ(AllocWorkStorage(1), 0);
    EXPECT_EQ(g_workZBuffer, nullptr);
    EXPECT_EQ(g_workZ, nullptr);
    EXPECT_EQ(g_storageReady, 0);
    EXPECT_EQ(g_modelKind, MODEL_NONE);

    g_gridNx = 0;
    g_gridNy = 5;
    EXPECT_EQ(AllocWorkStorage(1), 0);
}

TEST_F(WorkGridTest, AutomaticPitch) {
    g_autoWorkPitch = 1;
    // The lower corner is still at zero from the reset, so the extent is 100 on both axes.
    g_workBoxMax[0] = g_workBoxMax[1] = 100.0;

    // 0.5 gives 201 x 201 (too many for 20000), 1.0 gives 101 x 101.
    g_requestedPitch = 1.0;
    g_minWorkPitch = 0.001;
    // The finest pitch that fits the cell limit is taken: 101 x 101 is 10,201 cells, within
    // 20,000, while 201 x 201 is 40,401.
    ASSERT_EQ(ChooseWorkPitch(), 1);
    EXPECT_DOUBLE_EQ(g_pitch, 1.0);
    EXPECT_DOUBLE_EQ(g_requestedPitch, 1.0);

    // The lower bound wins over the cell limit: 1.0 would still fit, but it is finer than 2.0
    // allows.
    g_minWorkPitch = 2.0;
    ASSERT_EQ(ChooseWorkPitch(), 1);
    EXPECT_DOUBLE_EQ(g_pitch, 2.0);

    g_minWorkPitch = 0.0;          // no bound
    g_autoPitchCellLimit = 50000;  // 0.25 gives 401 x 401, 0.5 fits
    // 201 x 201 is 40,401 cells and now fits, while 401 x 401 is 160,801 and does not.
    ASSERT_EQ(ChooseWorkPitch(), 1);
    EXPECT_DOUBLE_EQ(g_pitch, 0.5);

    // Even 10.0 gives 10001 x 10001 cells: the requested pitch stays.
    g_autoPitchCellLimit = 20000;
    g_workBoxMax[0] = g_workBoxMax[1] = 100000.0;
    g_requestedPitch = 1.0;
    ASSERT_EQ(ChooseWorkPitch(), 1);
    EXPECT_DOUBLE_EQ(g_pitch, 1.0);
}

TEST_F(WorkGridTest, AutomaticMovePitchFollowsTheWorkPitch) {
    g_requestedPitch = 0.2;
    g_autoMovePitch = 1;
    g_movePitchRate = 0.5;
    g_movePitch = 7.0;
    ASSERT_EQ(ChooseWorkPitch(), 1);
    // The work pitch times the rate, 0.2 x 0.5; the 7.0 set before is overwritten.
    EXPECT_DOUBLE_EQ(g_movePitch, 0.1);
    g_autoMovePitch = 0;
    g_movePitch = 7.0;
    ASSERT_EQ(ChooseWorkPitch(), 1);
    EXPECT_DOUBLE_EQ(g_movePitch, 7.0);
}

TEST_F(WorkGridTest, SetWorkPitchKeepsCellAreaAndAutomaticMovePitchTogether) {
    struct Case {
        double pitch;
        int autoMove;
        double rate;
        double cellArea;   // pitch squared, by hand
        double movePitch;  // pitch times rate with AUTO and the rule follow, else the 7.0 set before
        MovePitchRule rule = MovePitchRule::follow;
    };
    const Case cases[] = {
        {0.5, 1, 1.0, 0.25, 0.5},
        {0.2, 1, 0.5, 0.04, 0.1},
        {2.0, 1, 3.0, 4.0, 6.0},
        {0.5, 0, 1.0, 0.25, 7.0},
        {3.0, 0, 0.1, 9.0, 7.0},
        {0.2, 1, 0.5, 0.04, 7.0, MovePitchRule::keep},
        {3.0, 0, 0.1, 9.0, 7.0, MovePitchRule::keep},
    };
    for (const Case& c : cases) {
        g_autoMovePitch = c.autoMove;
        g_movePitchRate = c.rate;
        // No case multiplies out to 7.0, so finding it afterwards proves that the move pitch was
        // left alone.
        g_movePitch = 7.0;
        SetWorkPitch(c.pitch, c.rule);
        // Compared exactly, as the pitch is stored as given; the two values below come from a
        // multiplication and get a tolerance.
        EXPECT_EQ(g_pitch, c.pitch);
        EXPECT_DOUBLE_EQ(g_cellArea, c.cellArea) << c.pitch;
        EXPECT_DOUBLE_EQ(g_movePitch, c.movePitch) << c.pitch << " auto " << c.autoMove;
        // The names the program reads the grid by are the record's own fields.
        EXPECT_EQ(&g_pitch, &g_workGrid.pitch);
        EXPECT_EQ(&g_cellArea, &g_workGrid.cellArea);
    }
}

TEST_F(WorkGridTest, ResetPutsBackAFreshRecord) {
    ASSERT_EQ(Define(5.0, 6.0, -10.0, 15.0, 26.0, 0.0, 0.5), 1);
    // Makes sure there is storage to release, or the null checks after the reset would prove
    // nothing.
    ASSERT_NE(g_workGrid.z, nullptr);
    ResetWorkGrid();
    const WorkGrid fresh;
    EXPECT_EQ(g_workGrid.nx, fresh.nx);
    EXPECT_EQ(g_workGrid.cells, fresh.cells);
    EXPECT_EQ(g_workGrid.pitch, fresh.pitch);
    EXPECT_EQ(g_workGrid.cellArea, fresh.cellArea);
    EXPECT_EQ(g_workGrid.origin[0], 0.0);
    EXPECT_EQ(g_workGrid.origin[1], 0.0);
    EXPECT_EQ(g_workGrid.floorZ, 0.0);
    EXPECT_EQ(g_workGrid.modelKind, MODEL_NONE);
    EXPECT_EQ(g_workGrid.storageReady, 0);
    EXPECT_EQ(g_workGrid.z, nullptr);
    EXPECT_EQ(g_workGrid.attr, nullptr);
    EXPECT_EQ(g_workGrid.line, nullptr);
    // The last size has to go together with the blocks. It decides whether a new grid fits the old
    // ones, so a stale 21 would let the 5 x 5 grid below pass as fitting blocks that are gone.
    EXPECT_EQ(g_workGrid.prevNx, 0);
    // A definition after the reset allocates again.
    ASSERT_EQ(Define(0.0, 0.0, -1.0, 4.0, 4.0, 0.0, 1.0), 1);
    EXPECT_EQ(g_gridNx, 5);
    EXPECT_NE(g_workZ, nullptr);
}

TEST_F(WorkGridTest, MovesAreSteppedNoFinerThanAHundredthOfACell) {
    struct Case {
        double pitch, movePitch, stepped;
    };
    const Case cases[] = {
        {1.0, 0.5, 0.5},              // the usual: the move pitch itself
        {1.0, 0.01, 0.01},            // exactly a hundredth: still the move pitch
        {1.0, 0.001, 0.01},           // finer: a hundredth of the cell
        {0.25, 0.0000001, 0.0025},    // -P(0.25,0.0000001): 40 mm are 16,000 steps, not 400 million
        {0.25, 7.0, 7.0},             // coarser than the cell is left alone
        {0.0, 0.0000001, 0.0000001},  // no grid yet: nothing to measure against
        {1.0, 0.0, 0.0},              // no move pitch: the counts take one step per move
    };
    for (const Case& c : cases) {
        g_pitch = c.pitch;
        g_movePitch = c.movePitch;
        // The result is the larger of the move pitch and a hundredth of the cell, but a zero in
        // either one passes the move pitch through unchanged.
        EXPECT_DOUBLE_EQ(CutStepPitch(), c.stepped) << c.pitch << " " << c.movePitch;
    }
}

TEST_F(WorkGridTest, MemoryEstimateAtEachDataLevel) {
    // 10 x 20 cells: 9 * 200 + 8 * 20 + 4 * 10 + (80 + 16) + (160 + 16) + 8 * 300 + 24 = 4696.
    struct Case {
        int level;
        std::uint64_t bytes;
        bool undo, lines;
    };
    // The undo copy costs 5 bytes a cell, a float height and a one-byte attribute: 1000 for 200
    // cells. Line numbers cost 4 bytes a cell: 800.
    const Case cases[] = {
        {1, 4696 + 1000 + 800, true, true},
        {2, 4696 + 1000, true, false},
        {3, 4696 + 800, false, true},
        {4, 4696, false, false},
    };
    for (const Case& c : cases) {
        // Drops the blocks of the level before; otherwise the estimate would not be zero here, and
        // the undo or line block could survive into a level that has none.
        ResetWorkGrid();
        SetDataLevel(c.level);
        EXPECT_EQ(DataLevel(), c.level);
        EXPECT_EQ(EstimateWorkMemory(), 0u) << "no model";
        ASSERT_EQ(Define(0, 0, 0, 9, 19, 1, 1.0), 1);
        EXPECT_EQ(EstimateWorkMemory(), c.bytes) << c.level;
        EXPECT_EQ(g_workZUndo != nullptr, c.undo);
        EXPECT_EQ(g_cellAttrUndo != nullptr, c.undo);
        EXPECT_EQ(g_cellLine != nullptr, c.lines);
    }
    ASSERT_EQ(AllocBasicModelGrid(), 1);
    // The loop ends at level 4, the bare 4696 bytes; the reference grid adds one float for each of
    // the 200 cells.
    EXPECT_EQ(EstimateWorkMemory(), 4696u + 800u);
    SetDataLevel(9);  // anything else keeps both
    EXPECT_EQ(DataLevel(), 1);
}

TEST_F(WorkGridTest, SmallerGridReusesTheBlocksLargerOneReallocates) {
    ASSERT_EQ(Define(0, 0, 0, 50, 50, 1, 1.0), 1);
    float* z = g_workZBuffer;
    float* undo = g_workZUndo;
    CellAttribute* attr = g_cellAttrBuffer;
    std::int16_t* lattice = g_latticePoints;
    EXPECT_EQ(WorkBufferCells(), 51 * 51);

    ASSERT_EQ(Define(0, 0, 0, 20, 20, 1, 1.0), 1);
    EXPECT_EQ(g_workZBuffer, z);
    EXPECT_EQ(g_workZUndo, undo);
    EXPECT_EQ(g_cellAttrBuffer, attr);
    EXPECT_EQ(g_latticePoints, lattice);
    // The remembered size is that of the latest grid, not of the blocks, which still hold 51 x 51
    // cells.
    EXPECT_EQ(g_prevNx, 21);
    EXPECT_EQ(g_prevNy, 21);
    EXPECT_EQ(WorkBufferCells(), 51 * 51);

    // Growing past the size last allocated for makes new blocks of the new size.
    ASSERT_EQ(Define(0, 0, 0, 30, 30, 1, 1.0), 1);
    EXPECT_EQ(WorkBufferCells(), 31 * 31);
    EXPECT_EQ(g_prevNx, 31);
    for (int i = 0; i < 31; ++i) EXPECT_DOUBLE_EQ(g_cellCoord[i], i * 1.0);
}

TEST_F(WorkGridTest, CellCoordinatesFollowThePitch) {
    ASSERT_EQ(Define(0, 0, 0, 2, 6, 1, 0.5), 1);
    // One coordinate table serves both axes, so its length follows the longer one: 13 rows here
    // against 5 columns.
    ASSERT_EQ(g_gridNy, 13);
    for (int i = 0; i < 13; ++i) EXPECT_DOUBLE_EQ(g_cellCoord[i], i * 0.5);
}

TEST_F(WorkGridTest, ResetWorkModelOnANewBlockAndOnALoadedGrid) {
    // Stands in for the view code with a centre that can be worked out by hand: 41 x 11 cells at
    // pitch 1 give 20.5 and 5.5, the figures in the eye distance below.
    g_serviceHooks.centreViewOnModel = [] {
        g_viewCentre[0] = g_gridNx * g_pitch * 0.5;
        g_viewCentre[1] = g_gridNy * g_pitch * 0.5;
    };
    ASSERT_EQ(Define(0, 0, -5, 40, 10, 10, 1.0), 1);
    EXPECT_EQ(g_modelKind, MODEL_UNIFORM);
    for (int i = 0; i < g_gridCells; ++i) ASSERT_EQ(g_workZ[i], 10.0f);
    EXPECT_DOUBLE_EQ(g_bottomZ, -5.0);
    // Lies beyond the last cell index, so it matches no cell of the grid.
    EXPECT_EQ(g_watchedCell, g_gridCells + 1);
    // max(10 * 15, 300, 20 * 20.5, 20 * 5.5) = 410.
    EXPECT_DOUBLE_EQ(g_eyeDistance, 410.0);
    EXPECT_FLOAT_EQ(g_shadeBandBottom, -5.0f);
    EXPECT_FLOAT_EQ(g_shadeBandTop, 5.0f);

    // A loader fills the cells and sets the kind itself: the cells stay.
    g_workZ[3] = 1.25f;
    g_modelKind = MODEL_GRID;
    g_discolorationMode = 1;
    // Like the 1.25 above, a value that a reset of a new block would replace, so finding both
    // afterwards shows that the loaded grid kept its heights and its shade band.
    g_shadeBandTop = 99.0f;
    ResetWorkModel();
    EXPECT_EQ(g_workZ[3], 1.25f);
    EXPECT_FLOAT_EQ(g_shadeBandTop, 99.0f);
}

TEST_F(WorkGridTest, ClampToFloorAndClears) {
    ASSERT_EQ(Define(0, 0, -2, 3, 3, 4, 1.0), 1);
    g_workZ[0] = -3.0f;
    // A plain "below the floor" comparison is false for NaN and would leave it in the grid; the
    // clamp must replace whatever is not at or above the floor.
    g_workZ[1] = std::numeric_limits<float>::quiet_NaN();
    g_workZ[2] = -2.0f;
    g_workZ[3] = 1.5f;
    ClampGridToFloor();
    EXPECT_EQ(g_workZ[0], -2.0f);
    EXPECT_EQ(g_workZ[1], -2.0f);
    EXPECT_EQ(g_workZ[2], -2.0f);
    EXPECT_EQ(g_workZ[3], 1.5f);

    g_cellAttrBuffer[5] = CELL_MARK;
    // Pen code and direction bit share one byte, and both must go. The undo copy is cleared along
    // with the live cells, so an undo can't bring back attributes of an earlier grid.
    g_cellAttrUndo[6] = PenCodeTable[3] | CELL_DIR_DOWN;
    g_cellLine[7] = 42;
    ClearCellAttributes();
    ClearCellLineNumbers();
    EXPECT_EQ(g_cellAttrBuffer[5], 0);
    EXPECT_EQ(g_cellAttrUndo[6], 0);
    EXPECT_EQ(g_cellLine[7], 0);
}

TEST_F(WorkGridTest, BasicModelGridKeptForTheSameCellCount) {
    ASSERT_EQ(Define(0, 0, 0, 9, 9, 1, 1.0), 1);
    ASSERT_EQ(AllocBasicModelGrid(), 1);
    float* basic = g_basicModelZ;
    EXPECT_EQ(g_basicModelCells, 100);
    // The same cell count keeps the block and its address.
    ASSERT_EQ(AllocBasicModelGrid(), 1);
    EXPECT_EQ(g_basicModelZ, basic);
    FreeWorkStorage();  // leaves the reference grid alone
    EXPECT_EQ(g_basicModelZ, basic);
    FreeBasicModelGrid();
    EXPECT_EQ(g_basicModelZ, nullptr);
    EXPECT_EQ(g_basicModelCells, 0);
}

// ---- share mode ----------------------------------------------------------------------------

std::string UniqueShareName() {
    // The process id keeps test runs at the same time apart. A forked child would get a different
    // name from this function, so the child below builds its names from g_shareName.
    return "KXTEST" + std::to_string(::getpid());
}

TEST_F(WorkGridTest, SecondProcessReadsTheSharedHeights) {
    g_shareMode = 1;
    SetShareName(UniqueShareName());
    ASSERT_EQ(Define(0, 0, 0, 9, 4, 7.5, 1.0), 1);  // 10 x 5 cells
    EXPECT_EQ(g_modelKind, MODEL_GRID);
    // The heights are worked on directly in the mapping, so writes to g_workZ reach other
    // processes without a copy step.
    EXPECT_EQ(g_workZBuffer, static_cast<float*>(g_workZMapping.data()));
    EXPECT_TRUE(g_cellAttrMapping.isOpen());
    EXPECT_TRUE(g_cellLineMapping.isOpen());
    // Index 12 is column 2 of row 1 in a grid 10 wide. The three blocks get different values so
    // that mixed-up names would show.
    g_workZ[12] = -1.5f;
    g_cellAttr[12] = CELL_MARK;
    g_cellLine[12] = 77;
    const int cells = g_gridCells;

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another process: it knows only the names and the size.
        platform::SharedMemoryRegion z, attr, line;
        // The child reports through its exit code, as a failed EXPECT in it would not reach the
        // parent: 1 to 3 name the region that did not open, 4 to 6 the one with wrong contents. It
        // leaves by _exit, so it does not run TearDown or the remaining tests.
        int code = 0;
        if (z.OpenExisting(g_shareName + "_TOP", cells * sizeof(float)) != platform::SharedMemoryStatus::ok)
            code = 1;
        if (code == 0 && attr.OpenExisting(g_shareName + "_TOPC", cells) != platform::SharedMemoryStatus::ok)
            code = 2;
        if (code == 0 &&
            line.OpenExisting(g_shareName + "_TOPN", cells * 4) != platform::SharedMemoryStatus::ok)
            code = 3;
        if (code == 0) {
            const auto* h = static_cast<const float*>(z.data());
            if (h[0] != 7.5f || h[12] != -1.5f || h[cells - 1] != 7.5f) code = 4;
            if (static_cast<const std::uint8_t*>(attr.data())[12] != CELL_MARK) code = 5;
            if (static_cast<const std::int32_t*>(line.data())[12] != 77) code = 6;
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code has a meaning just for a normal exit; a child killed by a signal stops the
    // test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // Freeing removes the names.
    FreeWorkStorage();
    platform::SharedMemoryRegion probe;
    // Asks for a mere 4 bytes, so a region left behind would open and the result can't be mistaken
    // for a size problem.
    EXPECT_EQ(probe.OpenExisting(UniqueShareName() + "_TOP", 4), platform::SharedMemoryStatus::missing);
}

TEST_F(WorkGridTest, ExistingSharedRegionTooSmallFailsTheAllocation) {
    g_shareMode = 1;
    SetShareName(UniqueShareName() + "s");
    platform::SharedMemoryRegion holder;  // as if another process held the name
    // 16 bytes hold 4 floats, while the 10 x 10 grid needs 400 bytes.
    ASSERT_EQ(holder.CreateOrOpen(g_shareName + "_TOP", 16), platform::SharedMemoryStatus::ok);
    EXPECT_EQ(Define(0, 0, 0, 9, 9, 1, 1.0), 0);
    // One region that fails undoes the whole allocation: no block, shared or private, may stay
    // behind half made.
    EXPECT_EQ(g_workZ, nullptr);
    EXPECT_EQ(g_cellAttrBuffer, nullptr);
    EXPECT_EQ(g_latticePoints, nullptr);
    EXPECT_EQ(g_cellCoord, nullptr);
    EXPECT_FALSE(g_cellAttrMapping.isOpen());
    EXPECT_EQ(g_storageReady, 0);
    EXPECT_EQ(g_modelKind, MODEL_NONE);

    // Big enough: opened and shared.
    holder.Close();
    // Exactly 100 floats. The small region had to be closed first, since opening an existing name
    // does not enlarge it.
    ASSERT_EQ(holder.CreateOrOpen(g_shareName + "_TOP", 400), platform::SharedMemoryStatus::ok);
    EXPECT_EQ(Define(0, 0, 0, 9, 9, 1, 1.0), 1);
    // Written through the other holder and read through the grid: cell 99 is the last one, so the
    // whole region is shared.
    static_cast<float*>(holder.data())[99] = 3.0f;
    EXPECT_EQ(g_workZ[99], 3.0f);
}

TEST_F(WorkGridTest, ShareNameWithAPathSeparatorIsRefused) {
    g_shareMode = 1;
    for (const char* name : {"../KIRVEX", "a\\b"}) {
        SetShareName(name);
        // The name is refused when storage is made, not when it is set. Both kinds of slash are
        // tried, since the name becomes part of a system-wide object name.
        EXPECT_EQ(Define(0, 0, 0, 9, 9, 1, 1.0), 0) << name;
        EXPECT_EQ(g_workZ, nullptr);
    }
    SetShareName(std::string(50, 'A'));
    // A long name is cut to 35 characters rather than refused, so two long names with the same
    // beginning end up as one.
    EXPECT_EQ(g_shareName.size(), 35u);
}

}  // namespace
}  // namespace kx
