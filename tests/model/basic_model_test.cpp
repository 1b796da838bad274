/*
 * Checks how a reference height grid is laid over the work grid, merged into it, compared with it
 * and drawn against it. The state lives in globals: g_workZ and g_cellAttr for the work,
 * g_basicModelZ for the reference, and the g_diff settings that steer the marking. A test usually
 * shapes the work with Block and Z, writes it to a DMF file, reshapes the work and loads the file
 * back as the reference. That order matters, because the file holds the work as it stood when it
 * was written. Results are then read from the grids, from the returned codes and lists, or from
 * the pixels of a surface.
 */
#include "model/basic_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/basic_compare.h"
#include "model/dmf_file.h"
#include "support/test_support.h"
#include "work_edit_fixture.h"

namespace kx {
namespace {

using test::WorkEditTest;

class BasicModelTest : public WorkEditTest {
  protected:
    // Writes the work as it stands into a DMF file of the temporary folder.
    std::string Write(const std::string& name) {
        const std::string path = dir.file(name);
        EXPECT_EQ(WriteDmfFile(path), DMF_WRITE_OK);
        return path;
    }
    // Cells are stored row by row with the width of the current work grid, so an index is only
    // right for a reference laid on that grid.
    static float Basic(int i, int j) { return g_basicModelZ[i + j * g_gridNx]; }

    // Holds the model files, which have to outlive the later Block calls that replace the work
    // they were written from.
    test::TempDir dir;
};

TEST_F(BasicModelTest, AModelOnAnotherPitchIsResampledOnTheTriangles) {
    // Source at pitch 2 over X 0..8, Y 0..6: z(k, t) = k^2 + 3 t^2.
    Block(5, 4, 2.0, 0.0);
    for (int t = 0; t < 4; ++t)
        for (int k = 0; k < 5; ++k) Z(k, t) = static_cast<float>(k * k + 3 * t * t);
    const std::string path = Write("coarse.dmf");

    // From here the source exists only in the file; this new work grid is the target that the load
    // resamples onto.
    Block(10, 9, 1.0, 0.0);  // X 0..9 reaches one column beyond the source, Y 0..8 two rows
    ASSERT_EQ(LoadModelFile(path), MODEL_LOAD_OK);
    ASSERT_NE(g_basicModelZ, nullptr);
    EXPECT_FLOAT_EQ(Basic(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(Basic(1, 0), 0.5f);   // halfway along the first edge
    EXPECT_FLOAT_EQ(Basic(1, 1), 2.0f);   // dx + dy = p: the lower-left triangle
    EXPECT_FLOAT_EQ(Basic(3, 1), 4.0f);   // 1 + (3 + 3) / 2
    EXPECT_FLOAT_EQ(Basic(8, 1), 17.5f);  // the last column uses the last pair: upper-right, 19 - 3 / 2
    EXPECT_FLOAT_EQ(Basic(8, 6), 43.0f);  // the source's last node
    EXPECT_EQ(Basic(9, 0), kNoDataHeight);
    EXPECT_EQ(Basic(0, 7), kNoDataHeight);
    EXPECT_EQ(Basic(0, 8), kNoDataHeight);
}

// A source needs two nodes each way and a pitch above zero to form a triangle. One row, one column
// and a zero pitch each return 0, and the sentinel 7 shows that the output was not written.
TEST_F(BasicModelTest, ResamplingRefusesADegenerateSource) {
    const float one[2] = {1.0f, 2.0f};
    float out[4] = {7, 7, 7, 7};
    const double o[2] = {0.0, 0.0};
    EXPECT_EQ(ResampleGrid(2, 1, o, 1.0, one, 2, 2, o, 1.0, out), 0);
    EXPECT_EQ(ResampleGrid(1, 2, o, 1.0, one, 2, 2, o, 1.0, out), 0);
    EXPECT_EQ(ResampleGrid(2, 2, o, 0.0, out, 2, 2, o, 1.0, out), 0);
    EXPECT_FLOAT_EQ(out[0], 7.0f);
}

TEST_F(BasicModelTest, AFailedLoadKeepsTheBasicModelThatWasThere) {
    Block(6, 5, 1.0, 3.0);
    const std::string onWork = Write("work.dmf");
    Block(6, 5, 1.0, 3.0, 500.0, 500.0);
    const std::string farAway = Write("far.dmf");
    // Brings the work back to its first place, so that the file written at 500, 500 is the one
    // that misses it.
    Block(6, 5, 1.0, 3.0);
    ASSERT_EQ(LoadModelFile(onWork), MODEL_LOAD_OK);
    float* const kept = g_basicModelZ;
    EXPECT_EQ(LoadModelFile(dir.file("missing.dmf")), MODEL_LOAD_FAILED);
    EXPECT_EQ(LoadModelFile(farAway), MODEL_LOAD_NOT_ON_WORK);
    EXPECT_EQ(LoadModelFile(dir.write("text.dmf", "not a model")), MODEL_LOAD_FAILED);
    // The same pointer and the same heights show that a failed load does not give up the old grid
    // first. The three failures together bring up a single message box.
    ASSERT_EQ(g_basicModelZ, kept);
    for (int c = 0; c < g_gridCells; ++c) EXPECT_FLOAT_EQ(g_basicModelZ[c], 3.0f);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Basic Model: The model cannot be laid on the work.");
}

// The work is 3 throughout and the file 4, except for -1 at (0, 0) and 2 at (1, 0). The higher
// merge therefore raises (2, 0) to 4 and leaves (1, 0), while the lower merge takes the 2 at (1,
// 0) and leaves (2, 0). The top of the model has to follow, to 4 or 3.
TEST_F(BasicModelTest, MergeKeepsTheHigherOrTheLowerSurface) {
    Block(5, 4, 1.0, 4.0);
    Z(0, 0) = -1.0f;  // below the floor: never taken by a "lower" merge
    Z(1, 0) = 2.0f;
    const std::string path = Write("merge.dmf");
    struct Case {
        int higher;
        float cell00, cell10, cell20;
        double top;
    };
    for (const Case c : {Case{1, 3.0f, 3.0f, 4.0f, 4.0}, Case{-1, 3.0f, 2.0f, 3.0f, 3.0}}) {
        Block(5, 4, 1.0, 3.0);
        for (int k = 0; k < g_gridCells; ++k) g_cellAttr[k] = CELL_MARK;
        // While this flag is set, the load fills g_mergeModelZ; it is cleared again so that later
        // loads are ordinary ones.
        g_mergeLoading = 1;
        ASSERT_EQ(LoadModelFile(path), MODEL_LOAD_OK);
        g_mergeLoading = 0;
        ASSERT_NE(g_mergeModelZ, nullptr);
        CombineMergeModel(c.higher);
        FreeMergeModelGrid();
        EXPECT_FLOAT_EQ(Z(0, 0), c.cell00) << c.higher;
        EXPECT_FLOAT_EQ(Z(1, 0), c.cell10) << c.higher;
        EXPECT_FLOAT_EQ(Z(2, 0), c.cell20) << c.higher;
        EXPECT_DOUBLE_EQ(g_modelMax[2], c.top) << c.higher;
        // A cell that takes its height from the merged model loses its mark, and a cell that keeps
        // its own height keeps the mark.
        EXPECT_EQ(A(2, 0), c.higher > 0 ? 0 : CELL_MARK);
        EXPECT_EQ(A(1, 0), c.higher > 0 ? CELL_MARK : 0);
    }
}

// The part: a 10 x 10 block at 5, a 2 x 2 pocket at 4 (MINUS), two cells 0.011 above (PLUS) and
// one 0.009 above (within the margin).
class DifferencePaintTest : public BasicModelTest {
  protected:
    // The block is written and loaded while still flat, so the reference stays at 5 everywhere and
    // the edits that follow exist in the work alone.
    void SetUp() override {
        BasicModelTest::SetUp();
        Block(10, 10, 1.0, 5.0);
        const std::string path = Write("basic.dmf");
        ASSERT_EQ(LoadModelFile(path), MODEL_LOAD_OK);
        for (int j = 2; j <= 3; ++j)
            for (int i = 2; i <= 3; ++i) Z(i, j) = 4.0f;
        Z(7, 7) = Z(8, 7) = 5.011f;
        Z(7, 1) = 5.009f;
        A(7, 1) = CELL_MARK;  // an earlier mark inside the margin
        g_diffMargin = 0.01;
        g_diffKeepColour = 1;
    }
    // Lists the cells whose bits under the mask equal the value, in ascending index order, so the
    // result compares directly with a hand-written list. An index is column + row * width: (7, 7)
    // on the ten-wide grid is 77.
    static std::vector<int> Marked(CellAttribute mask, CellAttribute value) {
        std::vector<int> cells;
        for (int c = 0; c < g_gridCells; ++c)
            if ((g_cellAttr[c] & mask) == value) cells.push_back(c);
        return cells;
    }
};

TEST_F(DifferencePaintTest, MarksEqualTheHandMadeMask) {
    const std::vector<int> pocket = {22, 23, 32, 33};
    const std::vector<int> bumps = {77, 78};
    // The corners 11, 14, 41 and 44 are left out because the height counts in the distance. From
    // the pocket floor a side neighbour is sqrt(1 + 1) = 1.41 away, within 1.5, but a corner is
    // sqrt(1 + 1 + 1) = 1.73 away.
    const std::vector<int> grownPocket = {12, 13, 21, 22, 23, 24, 31, 32, 33, 34, 42, 43};
    struct Case {
        int area, direction, usePen;
        double width;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {1, 0, 0, 0.0, bumps},        {-1, 0, 0, 0.0, pocket}, {1, 1, 0, 0.0, bumps},
        {-1, 1, 0, 0.0, pocket},      {-1, 0, 1, 0.0, pocket}, {-1, 0, 0, 1.5, grownPocket},
        {-1, 1, 1, 1.5, grownPocket},
    };
    for (const Case& c : cases) {
        for (int k = 0; k < g_gridCells; ++k) g_cellAttr[k] = 0;
        A(7, 1) = CELL_MARK;
        g_diffArea = c.area;
        g_diffDirection = c.direction;
        g_diffUsePen = c.usePen;
        g_diffPen = 3;
        // The fill of 7 exposes any entry that the marking leaves unwritten, since the sum below
        // must come to exactly one per marked cell.
        std::vector<std::int32_t> seeds(static_cast<std::size_t>(g_gridCells), 7);
        EXPECT_EQ(MarkByBasicModel(seeds.data()), 0);
        // The number 99 in place of a pen selects the paint bit CELL_MARK.
        if (c.width > 0.0) GrowMarksFromList(c.usePen ? 3 : 99, c.width, seeds.data());
        if (c.usePen) {
            // Pen 3 is stored in the attribute as 6 under the pen mask, so the comparison is with
            // the code and not with the pen number.
            EXPECT_EQ(Marked(CELL_PEN_MASK, 6), c.expected) << c.area << c.direction;
            EXPECT_EQ(A(7, 1), CELL_MARK);  // pen mode leaves the paint bit alone
        } else {
            EXPECT_EQ(Marked(CELL_MARK, CELL_MARK), c.expected) << c.area << c.direction << c.width;
        }
        int listed = 0;
        for (std::int32_t s : seeds) listed += s;
        // Growing does not add to the list: in the cases with a width it still holds the 4 pocket
        // cells, although 12 are marked.
        EXPECT_EQ(listed, c.width > 0.0 ? 4 : static_cast<int>(c.expected.size()));
        EXPECT_EQ(g_paintState, PAINT_SOME);
    }
}

// With the setting at 0 the mark at (7, 1) survives, although its height of 5.009 lies within the
// margin; with 1, as in the table of cases above, painting clears it.
TEST_F(DifferencePaintTest, KeepSameColourLeavesEarlierMarks) {
    g_diffKeepColour = 0;
    g_diffArea = 1;
    g_diffDirection = 0;
    g_diffUsePen = 0;
    std::vector<std::int32_t> seeds(static_cast<std::size_t>(g_gridCells));
    MarkByBasicModel(seeds.data());
    EXPECT_EQ(A(7, 1), CELL_MARK);
    EXPECT_EQ(seeds[71], 0);
}

TEST_F(DifferencePaintTest, GrowingByRadiusFollowsTheSurface) {
    // Radius 1 at pitch 0.5 reaches two cells along the row on flat ground (column 2), but not
    // column 6 one step down by 1 mm; the rows beside take the cells within h^2 = 0.5.
    Block(9, 3, 0.5, 5.0);
    for (int i = 6; i < 9; ++i) Z(i, 1) = 4.0f;
    A(4, 1) = CELL_MARK;
    GrowMarksByRadius(99, 1.0);
    // The row is nine wide, so the seed (4, 1) is cell 13. Column 2 lies exactly 1.0 away and is
    // taken, so the limit is inclusive; column 6 is sqrt(1 + 1) = 1.41 away across the step.
    EXPECT_EQ(Marked(CELL_MARK, CELL_MARK), (std::vector<int>{3, 4, 5, 11, 12, 13, 14, 21, 22, 23}));
    // A pen grows only from cells of that pen.
    for (int k = 0; k < g_gridCells; ++k) g_cellAttr[k] = 0;
    A(0, 0) = PenCodeTable[5];
    A(8, 2) = PenCodeTable[4];
    GrowMarksByRadius(5, 0.5);
    // Cells 1 and 9 are one pitch of 0.5 from the corner, and the diagonal cell 10 at 0.71 is too
    // far. The other pen's cell adds nothing.
    EXPECT_EQ(Marked(CELL_PEN_MASK, PenCodeTable[5]), (std::vector<int>{0, 1, 9}));
}

// The difference is the height of the work above the reference in the same cell, and the distance
// goes to the nearest reference point b. With work at 8 and the right neighbour at 7.5, that is
// sqrt(1 + 0.25). A neighbour at 9 rises past the work point, so b lies on its side at height 8
// and the distance is 1.
TEST_F(DifferencePaintTest, MeasurementAtThePickedCell) {
    struct Case {
        float work;
        float basicRight, basicUp;  // reference at (6, 5) and (5, 6)
        float difference, distance;
        double b[3];
    };
    const Case cases[] = {
        {5.5f, 5.0f, 5.0f, 0.5f, 0.5f, {5, 5, 5}},
        {8.0f, 5.0f, 5.0f, 3.0f, 3.0f, {5, 5, 5}},
        {8.0f, 7.5f, 5.0f, 3.0f, static_cast<float>(std::sqrt(1.25)), {6, 5, 7.5}},
        {8.0f, 7.5f, 9.0f, 3.0f, 1.0f, {5, 6, 8}},
    };
    for (const Case& c : cases) {
        for (int k = 0; k < g_gridCells; ++k) g_workZ[k] = g_basicModelZ[k] = 5.0f;
        Z(5, 5) = c.work;
        g_basicModelZ[6 + 5 * 10] = c.basicRight;
        g_basicModelZ[5 + 6 * 10] = c.basicUp;
        g_modelKind = MODEL_GRID;
        g_pickedCell[0] = 5;
        g_pickedCell[1] = 5;
        float difference = 0, distance = 0;
        double a[3], b[3];
        ASSERT_EQ(MeasureBasicModelAtCell(difference, distance, a, b), 0);
        EXPECT_FLOAT_EQ(difference, c.difference);
        EXPECT_FLOAT_EQ(distance, c.distance);
        EXPECT_DOUBLE_EQ(a[2], 5.0);
        for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(b[k], c.b[k]) << k;
    }
    // Column 10 is just past the last column, 9, and gives 1; a picked cell without reference data
    // gives 2.
    g_pickedCell[0] = 10;
    float d1 = 0, d2 = 0;
    double a[3], b[3];
    EXPECT_EQ(MeasureBasicModelAtCell(d1, d2, a, b), 1);
    g_pickedCell[0] = 1;
    g_basicModelZ[1 + 5 * 10] = kNoDataHeight;
    EXPECT_EQ(MeasureBasicModelAtCell(d1, d2, a, b), 2);
}

TEST_F(DifferencePaintTest, MeasurementFromTheFileWhenNoGridIsLoaded) {
    g_basicModelPath = dir.file("basic.dmf");
    // With the grid gone, the reference height of 5 can only come from the file. The picked cell
    // is in the pocket at 4, so both results are -1: the distance carries the sign too.
    FreeBasicModelGrid();
    g_pickedCell[0] = 2;
    g_pickedCell[1] = 2;
    float difference = 0, distance = 0;
    double a[3], b[3];
    ASSERT_EQ(MeasureBasicModelFileAtCell(difference, distance, a, b), 0);
    EXPECT_FLOAT_EQ(difference, -1.0f);
    EXPECT_FLOAT_EQ(distance, -1.0f);
    g_basicModelPath = dir.file("nothing.dmf");
    EXPECT_EQ(MeasureBasicModelFileAtCell(difference, distance, a, b), 1);
}

TEST_F(BasicModelTest, DifferenceLinesOnTheSideAskedFor) {
    // Three cells seen from the side: the work 2 above the reference at X 0, on it at X 10, 2 below
    // it at X 20. One pixel per millimetre, Z 5 at screen row 50.
    Block(3, 2, 10.0, 5.0);
    ASSERT_EQ(AllocBasicModelGrid(), 1);
    for (int c = 0; c < g_gridCells; ++c) g_basicModelZ[c] = 5.0f;
    Z(0, 0) = 7.0f;
    Z(2, 0) = 3.0f;
    g_latticeStep = 1;
    g_visibleCells[VIS_MIN_COL] = g_visibleCells[VIS_MIN_ROW] = 0;
    g_visibleCells[VIS_MAX_COL] = 2;
    g_visibleCells[VIS_MAX_ROW] = 0;
    g_viewProjection = ViewProjection{};
    // In this view a point lands at column 5 + X and row 55 - Z. The work at Z 7 is on row 48, so
    // its line from row 50 covers 50 and 49; the work at Z 3 is on row 52 and covers 50 and 51 in
    // column 25.
    g_viewProjection.mode = 1;
    g_viewProjection.ox = 5.0;
    g_viewProjection.oy = 55.0;
    const platform::Colour plus = platform::MakeColour(255, 0, 0), minus = platform::MakeColour(0, 0, 255);
    const platform::Pen plusPen{platform::PenStyle::solid, 1, plus};
    const platform::Pen minusPen{platform::PenStyle::solid, 1, minus};
    struct Case {
        int side;
        int plusPixels, minusPixels;  // a line leaves out its last pixel: 2 each
    };
    // Side 0 draws both kinds of line, 1 only those where the work is above the reference, and -1
    // only those where it is below. The middle cell has no difference and adds no pixel.
    for (const Case c : {Case{0, 2, 2}, Case{1, 2, 0}, Case{-1, 0, 2}}) {
        platform::Surface surface(40, 80);
        platform::Canvas dc;
        dc.Attach(&surface);
        EXPECT_EQ(DrawBasicModelDifference(dc, plusPen, minusPen, c.side), 0);
        int plusCount = 0, minusCount = 0;
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 40; ++x) {
                plusCount += surface.GetPixel(x, y) == plus ? 1 : 0;
                minusCount += surface.GetPixel(x, y) == minus ? 1 : 0;
            }
        }
        EXPECT_EQ(plusCount, c.plusPixels) << c.side;
        EXPECT_EQ(minusCount, c.minusPixels) << c.side;
        EXPECT_EQ(surface.GetPixel(5, 50), c.plusPixels ? plus : 0u) << c.side;  // from Z 5 up at X 0
        EXPECT_EQ(surface.GetPixel(25, 50), c.minusPixels ? minus : 0u) << c.side;
    }
}

}  // namespace
}  // namespace kx
