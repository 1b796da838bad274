/*
 * Checks how a list of pen points becomes an NC program and how picks in the window fill that
 * list. The fixture lends two vectors to the global point and pen-flag pointers, and list and code
 * meet only through those pointers and the count. Writer tests append points by hand and compare
 * the file byte for byte. Picking tests need a block on screen first, because they look up a
 * cell's window point in the lattice and hand it to the picking code.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/mouse.h"
#include "app/point_path.h"
#include "app/run_outputs.h"
#include "run_fixture.h"

namespace kx {
namespace {

using namespace platform;
using test::ReadFileBytes;
using test::RunTest;

class PointPathTest : public RunTest {
  protected:
    void SetUp() override {
        RunTest::SetUp();
        InstallRunOutputServices();
        // Sized for the full capacity at once: a vector that grew later would move its storage and
        // leave the global pointers dangling.
        flags_.assign(kPathPointCapacity, 0);
        points_.assign(3 * kPathPointCapacity, 0.0f);
        g_pathPenFlags = flags_.data();
        g_pathPoints = points_.data();
        g_pathPointCount = 0;
        g_unitDivisor = 1000;
        g_eorChar = '%';
    }
    void TearDown() override {
        g_pathPenFlags = nullptr;
        g_pathPoints = nullptr;
        RunTest::TearDown();
    }
    // Does no bounds check, so the count must be below kPathPointCapacity. Point n takes the
    // floats 3n to 3n + 2.
    void Add(float x, float y, float z, int pen) {
        float* p = g_pathPoints + 3 * g_pathPointCount;
        p[0] = x;
        p[1] = y;
        p[2] = z;
        g_pathPenFlags[g_pathPointCount++] = static_cast<std::uint8_t>(pen);
    }
    // A block on screen, as the user sees it, so that a point on the window picks a cell.
    void MakeView() {
        DefineBlock(20.0, 10.0, 0.5);
        ShowOnScreen(320, 240);
    }
    // The window point of a cell.
    static void ScreenOf(int col, int row, int& x, int& y) {
        // The lattice holds the x values of the cells first and their y values g_gridCells further
        // on.
        const std::size_t cell = static_cast<std::size_t>(col) + static_cast<std::size_t>(row) * g_gridNx;
        x = g_latticePoints[cell];
        y = g_latticePoints[cell + g_gridCells];
    }
    std::vector<std::uint8_t> flags_;
    std::vector<float> points_;
};

TEST_F(PointPathTest, ThreePointsOfOneStroke) {
    // At 1000 counts a unit this height is Z50000, both in the G92 and in the last retract. The
    // approach stops 5 above the first point (Z5000) before it feeds down.
    g_controlPoint[2] = 50.0;
    Add(1, 2, 0, 1);
    Add(3, 4, 0, 1);
    Add(5, 6, 0, 1);
    ASSERT_EQ(WritePointPathNc(dir_.file("path.nc")), 1);
    EXPECT_EQ(ReadFileBytes(dir_.file("path.nc")),
              "%\nG92X0Y0Z50000\n"
              "G00X1000Y2000\nZ5000\nG01X1000Y2000Z0\n"
              "X3000Y4000Z0\n"
              "X5000Y6000Z0\n"
              "G00Z50000\nX0Y0\n%\n");
}

TEST_F(PointPathTest, ALiftedPenStartsANewApproach) {
    g_eorChar = ' ';
    g_controlPoint[2] = 10.0;
    // A flag says whether the pen stays down to the next point: the 0 here forces a retract and a
    // new approach to the second point, the 1 there joins the third. The approach heights are -1.5
    // + 5 = 3.5 and -2 + 5 = 3.
    Add(1, 0, -1.5f, 0);
    Add(2, 0, -2, 1);
    Add(2.5f, 0, -2, 0);
    ASSERT_EQ(WritePointPathNc(dir_.file("path.nc")), 1);
    EXPECT_EQ(ReadFileBytes(dir_.file("path.nc")),
              "G92X0Y0Z10000\n"
              "G00X1000Y0\nZ3500\nG01X1000Y0Z-1500\n"
              "G00Z10000\nX2000Y0\nZ3000\nG01X2000Y0Z-2000\n"
              "X2500Y0Z-2000\n"
              "G00Z10000\nX0Y0\n");
}

TEST_F(PointPathTest, EmptyListWritesNothingAndAFailedWriteKeepsTheOldFile) {
    const std::string old = dir_.write("path.nc", "old program\n");
    // An empty list counts as success (1), yet the file already there must not be replaced by an
    // empty program.
    EXPECT_EQ(WritePointPathNc(old), 1);
    EXPECT_EQ(ReadFileBytes(old), "old program\n");
    Add(1, 2, 0, 1);
    EXPECT_EQ(WritePointPathNc(dir_.file("missing/path.nc")), 0);
}

TEST_F(PointPathTest, BrushStrokeStoresPointsAndPaintsTheWay) {
    MakeView();
    g_mouseMode = 6;
    g_brushActive = 1;
    int x = 0, y = 0;
    ScreenOf(10, 10, x, y);
    AddPickedPathPoint(window_, 1.0f, x, y);
    ScreenOf(16, 10, x, y);
    AddPickedPathPoint(window_, 1.0f, x, y);
    ASSERT_EQ(g_pathPointCount, 2);
    // Program coordinates of the cell centres at the top of the block.
    EXPECT_FLOAT_EQ(g_pathPoints[0], 5.0f);
    // Cell index times pitch: 10 x 0.5 = 5.0 for the first pick, 16 x 0.5 = 8.0 for the second.
    EXPECT_FLOAT_EQ(g_pathPoints[1], 5.0f);
    EXPECT_FLOAT_EQ(g_pathPoints[3], 8.0f);
    EXPECT_EQ(g_pathPenFlags[1], 1);
    // The brush of radius int(0.5 / 0.5) = 1 cell painted the way between the two cells.
    for (int col = 9; col <= 17; ++col)
        EXPECT_EQ(g_cellAttr[static_cast<std::size_t>(col + 10 * g_gridNx)] & 1, 1) << col;
    // The stroke from 10 to 16 widened by one cell covers 9 to 17, so 8 is the first column
    // outside it.
    EXPECT_EQ(g_cellAttr[static_cast<std::size_t>(8 + 10 * g_gridNx)] & 1, 0);
    EXPECT_EQ(g_paintState, PAINT_SOME);
    // Off the model the stroke's last point lifts the pen.
    AddPickedPathPoint(window_, 1.0f, -50, -50);
    EXPECT_EQ(g_pathPenFlags[1], 0);
    EXPECT_EQ(g_pathPointCount, 2);
}

TEST_F(PointPathTest, OffTheModelWithAnEmptyListTouchesNothing) {
    MakeView();
    g_mouseMode = 6;
    g_brushActive = 1;
    // There is no last point whose pen could be lifted: the flag at count - 1 would lie before the
    // array.
    AddPickedPathPoint(window_, 1.0f, -50, -50);
    EXPECT_EQ(g_pathPointCount, 0);
}

TEST_F(PointPathTest, SpatulaPressStoresNoPointAndAFullListRestarts) {
    MakeView();
    int x = 0, y = 0;
    ScreenOf(4, 4, x, y);
    g_mouseMode = 7;
    g_heraActive = 0;
    AddPickedPathPoint(window_, 1.0f, x, y);
    EXPECT_EQ(g_pathPointCount, 0);
    EXPECT_EQ(g_lastPickCell[0], 4);

    g_mouseMode = 6;
    g_brushActive = 1;
    for (int i = 0; i < kPathPointCapacity; ++i) Add(0, 0, 0, 0);
    AddPickedPathPoint(window_, 1.0f, x, y);  // the 10,001st point empties the list
    EXPECT_EQ(g_pathPointCount, 0);
    ScreenOf(6, 4, x, y);
    AddPickedPathPoint(window_, 1.0f, x, y);  // and the next one is its first
    ASSERT_EQ(g_pathPointCount, 1);
    EXPECT_FLOAT_EQ(g_pathPoints[0], 3.0f);
    EXPECT_FLOAT_EQ(g_pathPoints[1], 2.0f);
}

}  // namespace
}  // namespace kx
