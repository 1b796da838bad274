/*
 * Small height grids are exported to files in a temporary folder and checked through their raw
 * bytes, their facet counts or the facets read back. Grid holds the heights together with the view
 * handed to the exporters, and Collect gathers what ReadStlFile delivers. Flat surfaces are
 * expected to merge into large faces, so exact sizes and counts can be worked out by hand. The
 * last test works on global workpiece state instead of a Grid, so it resets that state before and
 * after.
 */
#include "model/model_export.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "model/services.h"
#include "model/stl_reader.h"
#include "model/work_define.h"
#include "model/work_grid.h"
#include "support/test_support.h"

namespace kx {
namespace {

// The view points into the vector beside it. A copied Grid would still have view.z aimed at the
// source's heights, and resizing z could leave the pointer dangling, so use a Grid where it was
// built.
struct Grid {
    std::vector<float> z;
    ExportGridView view;
    Grid(int nx, int ny, float height, double floorZ = 0.0, double ox = 0.0, double oy = 0.0, double pitch = 1.0)
        : z(static_cast<std::size_t>(nx) * ny, height) {
        view.nx = nx;
        view.ny = ny;
        view.originX = ox;
        view.originY = oy;
        view.pitch = pitch;
        view.floorZ = floorZ;
        // The far edge is the last grid point, not one pitch past it: 4 points at pitch 1 from
        // origin 0 end at x = 3.
        view.maxX = ox + (nx - 1) * pitch;
        view.maxY = oy + (ny - 1) * pitch;
        view.z = z.data();
    }
    // Heights are stored row by row with x running fastest, so in a grid 5 wide the point (2, 1)
    // is element 7. The indices are not checked.
    float& at(int i, int j) { return z[static_cast<std::size_t>(j) * view.nx + i]; }
};

// The facet count is the four bytes after the 80-byte header, so the string must hold at least 84
// bytes. It is read in the machine's own byte order, which makes a swapped file's count come out
// reversed.
std::uint32_t CountAt80(const std::string& bytes) {
    std::uint32_t c = 0;
    std::memcpy(&c, bytes.data() + 80, 4);
    return c;
}

int CountOccurrences(const std::string& text, const std::string& word) {
    int n = 0;
    for (std::size_t p = text.find(word); p != std::string::npos; p = text.find(word, p + 1)) ++n;
    return n;
}

// Keeps a copy of each facet in the order delivered, so a test can compare two files facet by
// facet.
struct Collect : StlVisitor {
    std::vector<StlFacet> facets;
    void OnFacet(const StlFacet& f) override { facets.push_back(f); }
};

TEST(ModelExportTest, UniformBlockIsTwelveFacets) {
    test::TempDir dir;
    Grid g(4, 3, 10.0f);
    ASSERT_EQ(ExportGridModel(STL_BINARY, g.view, dir.file("b.stl"), "b"), EXPORT_OK);
    const std::string bin = test::ReadFileBytes(dir.file("b.stl"));
    // 80 header bytes, 4 count bytes and 12 facets of 50 bytes make 684. Twelve facets means two
    // per side of the block: the 3 x 2 cells of the top are merged into one rectangle.
    ASSERT_EQ(bin.size(), 684u);
    EXPECT_EQ(CountAt80(bin), 12u);
    EXPECT_EQ(bin.substr(0, 2), "b ");
    EXPECT_EQ(bin.substr(1, 79), std::string(79, ' '));

    ASSERT_EQ(ExportGridModel(STL_ASCII, g.view, dir.file("a.stl"), "a"), EXPORT_OK);
    const std::string text = test::ReadFileBytes(dir.file("a.stl"));
    EXPECT_EQ(text.substr(0, 6), "solid\n");
    EXPECT_EQ(text.substr(text.size() - 9), "endsolid\n");
    EXPECT_EQ(CountOccurrences(text, "facet normal"), 12);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // This triangle reaches from corner (0, 0) to x = 3 and y = 2, the full extent of the grid,
    // which shows that the top was not split by cells.
    EXPECT_NE(text.find("  facet normal 0.000000 0.000000 1.000000\n    outer loop\n"
                        "      vertex 0.000000 0.000000 10.000000\n      vertex 3.000000 0.000000 10.000000\n"
                        "      vertex 0.000000 2.000000 10.000000\n    endloop\n  endfacet\n"),
              std::string::npos);
}

TEST(ModelExportTest, NormalsPointOutOfTheSolid) {
    test::TempDir dir;
    Grid g(3, 3, 5.0f, 1.0, 10.0, 20.0);
    ASSERT_EQ(ExportGridModel(STL_BINARY, g.view, dir.file("b.stl"), "b"), EXPORT_OK);
    Collect c;
    ASSERT_EQ(ReadStlFile(STL_BINARY, dir.file("b.stl"), c), 1);
    ASSERT_EQ(c.facets.size(), 12u);
    // The block spans 10 to 12 in x, 20 to 22 in y and 1 to 5 in z, so this is its middle. The
    // shifted origin keeps the test from passing only for blocks that start at zero.
    const double centre[3] = {11.0, 21.0, 3.0};
    for (const StlFacet& f : c.facets) {
        double toFacet = 0;
        // The dot product is the distance from the centre to the facet's plane along its normal.
        // One corner is enough because all three lie in that plane. For the top it is (5 - 3) * 1
        // = 2; an inward normal would make it negative.
        for (int k = 0; k < 3; ++k) toFacet += (f.v[0][k] - centre[k]) * f.normal[k];
        EXPECT_GT(toFacet, 0.0);
    }
}

TEST(ModelExportTest, SwappedFileReadsBackEqual) {
    test::TempDir dir;
    Grid g(5, 4, 3.0f);
    // Uneven heights give the two files varied coordinates, so a byte order mistake cannot hide
    // behind equal or zero values.
    g.at(2, 1) = 1.5f;
    g.at(3, 2) = 0.25f;
    g.at(0, 3) = 0.0f;
    ASSERT_EQ(ExportGridModel(STL_BINARY, g.view, dir.file("l.stl"), "l"), EXPORT_OK);
    ASSERT_EQ(ExportGridModel(STL_BINARY_SWAPPED, g.view, dir.file("s.stl"), "s"), EXPORT_OK);
    const std::string little = test::ReadFileBytes(dir.file("l.stl"));
    const std::string swapped = test::ReadFileBytes(dir.file("s.stl"));
    ASSERT_EQ(little.size(), swapped.size());
    // Both counts were read in host order, so one has to be reversed before they can match: 12
    // stored the other way round reads as 0x0C000000.
    EXPECT_EQ(CountAt80(little), __builtin_bswap32(CountAt80(swapped)));
    EXPECT_EQ(DetectStlKind(dir.file("s.stl")), STL_BINARY_SWAPPED);
    Collect a, b;
    ASSERT_EQ(ReadStlFile(STL_BINARY, dir.file("l.stl"), a), 1);
    ASSERT_EQ(ReadStlFile(STL_BINARY_SWAPPED, dir.file("s.stl"), b), 1);
    ASSERT_EQ(a.facets.size(), b.facets.size());
    // Exact equality is right here because swapping only reorders bytes and rounds nothing. k
    // walks three corners of three coordinates, so k = 5 is corner 1, z.
    for (std::size_t f = 0; f < a.facets.size(); ++f)
        for (int k = 0; k < 9; ++k) EXPECT_EQ(a.facets[f].v[k / 3][k % 3], b.facets[f].v[k / 3][k % 3]);
}

TEST(ModelExportTest, SlopedAlongXGivesOneQuadPerColumnStrip) {
    test::TempDir dir;
    // The floor lies at -1 because the slope starts at height 0; the wall at x = 0 thus still has
    // some height.
    Grid g(4, 5, 0.0f, -1.0);
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 4; ++i) g.at(i, j) = static_cast<float>(i);
    ASSERT_EQ(ExportGridModel(VRML_FACES, g.view, dir.file("f.wrl"), "f"), EXPORT_OK);
    const std::string text = test::ReadFileBytes(dir.file("f.wrl"));
    // Three strips from row 0 to row 4 (point indices q * 4 + p).
    EXPECT_NE(text.find("    coordIndex [\n  0 1 17 16 -1,\n  1 2 18 17 -1,\n  2 3 19 18 -1,\n3,\n"),
              std::string::npos);
}

TEST(ModelExportTest, SingleWarpedCellIsTwoTriangles) {
    test::TempDir dir;
    // The corner heights set below are not coplanar, since 1 + 5 differs from 2 + 3, so the cell
    // cannot be written as one quad.
    Grid g(2, 2, 0.0f, -1.0);
    g.at(0, 0) = 1;
    g.at(1, 0) = 2;
    g.at(0, 1) = 3;
    g.at(1, 1) = 5;
    g.view.workColour = 0x00FF8000;  // blue 255, green 128, red 0
    ASSERT_EQ(ExportGridModel(VRML_FACES, g.view, dir.file("f.wrl"), "f"), EXPORT_OK);
    // Points 0 to 3 are the top and 4 to 7 the floor points below them, so a floor index is its
    // top index plus 4. The two top triangles share the diagonal 1-2. Each wall lists its top
    // points first and then two floor points, and the bottom runs 4 6 7 5 so that it faces down.
    // Green is 128 / 255 = 0.501961.
    const std::string expected =
        "#VRML V2.0 utf8\nShape {\n appearance Appearance {\n  material Material {\n"
        "   diffuseColor 0.000000 0.501961 1.000000\n  }\n }\n  geometry IndexedFaceSet {\n"
        "    coord Coordinate {\n      point [\n"
        "        0.000000 0.000000 1.000000,\n        1.000000 0.000000 2.000000,\n"
        "        0.000000 1.000000 3.000000,\n        1.000000 1.000000 5.000000,\n"
        "        0.000000 0.000000 -1.000000,\n        1.000000 0.000000 -1.000000,\n"
        "        0.000000 1.000000 -1.000000,\n        1.000000 1.000000 -1.000000\n"
        "      ]\n    }\n    coordIndex [\n"
        "  0 1 2 -1,\n  3 2 1 -1,\n"
        "1,\n0,\n4 5 -1,\n"
        "3,\n1,\n5 7 -1,\n"
        "2,\n3,\n7 6 -1,\n"
        "0,\n2,\n6 4 -1,\n"
        "4 6 7 5 -1\n    ]\n  }\n}\n";
    EXPECT_EQ(test::ReadFileBytes(dir.file("f.wrl")), expected);

    ASSERT_EQ(ExportGridModel(STL_ASCII, g.view, dir.file("a.stl"), "a"), EXPORT_OK);
    const std::string stl = test::ReadFileBytes(dir.file("a.stl"));
    // 2 top, 2 per wall, 2 bottom.
    EXPECT_EQ(CountOccurrences(stl, "facet normal"), 12);
}

TEST(ModelExportTest, WallsAtTheFloorAreLeftOut) {
    test::TempDir dir;
    Grid g(4, 4, 0.0f, 0.0);
    // Only the four inner points rise, so the whole rim stays at floor height and its walls would
    // have no area.
    g.at(1, 1) = g.at(2, 1) = g.at(1, 2) = g.at(2, 2) = 2.0f;
    ASSERT_EQ(ExportGridModel(STL_BINARY, g.view, dir.file("b.stl"), "b"), EXPORT_OK);
    Collect c;
    ASSERT_EQ(ReadStlFile(STL_BINARY, dir.file("b.stl"), c), 1);
    for (const StlFacet& f : c.facets) {
        // A facet lies on a side wall when its three corners share x = 0 or 3, or y = 0 or 3. Top
        // and bottom facets may touch the border with an edge, but not with all three corners.
        const bool onWall = (f.v[0][0] == f.v[1][0] && f.v[1][0] == f.v[2][0] &&
                             (f.v[0][0] == 0.0 || f.v[0][0] == 3.0)) ||
                            (f.v[0][1] == f.v[1][1] && f.v[1][1] == f.v[2][1] &&
                             (f.v[0][1] == 0.0 || f.v[0][1] == 3.0));
        EXPECT_FALSE(onWall);
    }
    EXPECT_EQ(CountAt80(test::ReadFileBytes(dir.file("b.stl"))), c.facets.size());
}

TEST(ModelExportTest, ElevationGridOfThreeByTwo) {
    test::TempDir dir;
    Grid g(3, 2, 0.0f, 0.0, 50.0, 60.0, 0.5);
    const float heights[6] = {1, 2, 3, 4, 5, 6};
    for (int k = 0; k < 6; ++k) g.z[k] = heights[k];
    g.view.workColour = 0x000000FF;
    ASSERT_EQ(ExportGridElevation(g.view, dir.file("z.wrl")), EXPORT_OK);
    // Rows are written from the last to the first, so 4, 5, 6 come before 1, 2, 3. The last height
    // has no comma, lines end in CR LF, and the origin (50, 60) does not appear.
    const std::string expected =
        "#VRML V2.0 utf8\r\nShape {\r\n appearance Appearance {\r\n  material Material {\r\n"
        "   diffuseColor 1.000000 0.000000 0.000000\r\n  }\r\n }\r\n geometry ElevationGrid {\r\n"
        "  xDimension 3\r\n  zDimension 2\r\n  xSpacing 0.500000\r\n  zSpacing 0.500000\r\n  height[\r\n"
        "  4.000000,\r\n  5.000000,\r\n  6.000000,\r\n  1.000000,\r\n  2.000000,\r\n  3.000000\r\n"
        "  ]\r\n }\r\n}\r\n";
    EXPECT_EQ(test::ReadFileBytes(dir.file("z.wrl")), expected);
}

TEST(ModelExportTest, BinaryHeaderTitleIsBounded) {
    char header[80];
    FillStlBinaryHeader(std::string(200, 'x'), header);
    // The header is filled to its last byte with no terminator, so the length has to be given when
    // making a string from it.
    EXPECT_EQ(std::string(header, 80), std::string(80, 'x'));
    // A two-byte character that would straddle the end is left out whole.
    const std::string title = std::string(79, 'a') + "\xC3\xA9";
    // The buffer still holds 80 x characters from the first call, so the final space shows that
    // the unused byte was overwritten.
    FillStlBinaryHeader(title, header);
    EXPECT_EQ(std::string(header, 80), std::string(79, 'a') + " ");
}

// Puts a file-size limit on the process so that writes beyond it fail (EFBIG).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // The default action of this signal ends the process. Ignored, it lets the write return an
        // error that the exporter can report.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lim = old_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without privileges.
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

private:
    rlimit old_{};
};

TEST(ModelExportTest, FailedWriteKeepsTheOldFile) {
    test::TempDir dir;
    const std::string path = dir.write("keep.stl", "old contents");
    Grid g(300, 300, 1.0f);
    // Ragged heights keep the cells from merging. A flat grid would shrink to 12 facets, 684 bytes
    // in binary, and fit under the limit.
    for (int k = 0; k < 300 * 300; k += 7) g.z[k] = static_cast<float>(k % 13);
    {
        // The limit applies to the whole process, so it lives in its own block and is lifted
        // before the file is read back.
        FileSizeLimit limit(4096);
        EXPECT_EQ(ExportGridModel(STL_ASCII, g.view, path, "keep"), EXPORT_FAILED);
        EXPECT_EQ(ExportGridModel(STL_BINARY, g.view, path, "keep"), EXPORT_FAILED);
        EXPECT_EQ(ExportGridElevation(g.view, path), EXPORT_FAILED);
    }
    // The old text survives three failed exports, so the target must not be truncated before the
    // new data is written in full.
    EXPECT_EQ(test::ReadFileBytes(path), "old contents");
    EXPECT_EQ(ExportGridModel(STL_ASCII, g.view, dir.file("nofolder/x.stl"), "x"), EXPORT_FAILED);
}

TEST(ModelExportWorkTest, WorkModelGoesToTheOutputPath) {
    ResetServices();
    ResetWorkGridSettings();
    ResetWorkGrid();
    test::TempDir dir;
    EXPECT_EQ(ExportWorkModel(STL_BINARY), EXPORT_FAILED);  // no model yet
    const double lo[3] = {0, 0, 0}, hi[3] = {100, 100, 30};
    // 100 units at pitch 1 give 101 points per side. The top is flat, so the export is again 12
    // facets and 684 bytes.
    ASSERT_EQ(DefineWorkFromBox(lo, hi, 1.0), 1);
    g_colours[COLOUR_WORK] = MakeColour(255, 0, 0);
    g_outputWorkPath = dir.file("block.stl");
    ASSERT_EQ(ExportWorkModel(STL_BINARY), EXPORT_OK);
    const std::string bin = test::ReadFileBytes(g_outputWorkPath);
    ASSERT_EQ(bin.size(), 684u);
    EXPECT_EQ(CountAt80(bin), 12u);
    // The header title is the file name of the output path without its folder.
    EXPECT_EQ(bin.substr(0, 10), "block.stl ");
    g_outputWorkPath = dir.file("block.wrl");
    ASSERT_EQ(WriteVrmlElevationGrid(), EXPORT_OK);
    const std::string text = test::ReadFileBytes(g_outputWorkPath);
    EXPECT_NE(text.find("   diffuseColor 1.000000 0.000000 0.000000\r\n"), std::string::npos);
    EXPECT_NE(text.find("  xDimension 101\r\n  zDimension 101\r\n"), std::string::npos);
    // Every point is at height 30, but the last one is written without a comma and does not match,
    // hence the minus one.
    EXPECT_EQ(CountOccurrences(text, "  30.000000,\r\n"), 101 * 101 - 1);
    ResetWorkGrid();
    ResetServices();
}

}  // namespace
}  // namespace kx
