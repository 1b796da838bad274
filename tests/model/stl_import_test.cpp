#include "model/stl_import.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/dmf_file.h"
#include "model/model_export.h"
#include "model/services.h"
#include "model/work_grid.h"
#include "support/test_support.h"

namespace kx {
namespace {

class StlImportTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    static void ResetAll() {
        ResetServices();
        ResetWorkGridSettings();
        ResetWorkGrid();
        g_requestedPitch = 1.0;
        ResetDmfFile();
        ResetStlImport();
        g_requestedPitch = 1.0;
    }

    static void Define(double x0, double y0, double z0, double x1, double y1, double z1) {
        g_workBoxMin[0] = x0;
        g_workBoxMin[1] = y0;
        g_workBoxMin[2] = z0;
        g_workBoxMax[0] = x1;
        g_workBoxMax[1] = y1;
        g_workBoxMax[2] = z1;
        ASSERT_EQ(ChooseWorkPitch(), 1);
        ASSERT_EQ(SizeGridFromBox(), 1);
        ASSERT_EQ(AllocWorkStorage(1), 1);
        g_storageReady = 1;
        g_modelKind = MODEL_NONE;
        ResetWorkModel();
    }

    static float Z(int i, int j) { return g_workZ[i + j * g_gridNx]; }

    // An ASCII file of facets given as nine numbers each (normal from the vertices).
    std::string Ascii(const std::vector<std::vector<double>>& facets, const char* normal = "0 0 0") {
        std::string s = "solid t\n";
        for (const auto& f : facets) {
            s += std::string("facet normal ") + normal + "\n outer loop\n";
            for (int p = 0; p < 3; ++p) {
                char line[128];
                std::snprintf(line, sizeof line, "  vertex %.9g %.9g %.9g\n", f[3 * p], f[3 * p + 1], f[3 * p + 2]);
                s += line;
            }
            s += " endloop\nendfacet\n";
        }
        return dir_.write("t.stl", s + "endsolid t\n");
    }

    test::TempDir dir_;
};

TEST_F(StlImportTest, PyramidInBothByteOrders) {
    for (const char* name : {"stl/pyramid.stl", "stl/pyramid_be.stl"}) {
        SCOPED_TRACE(name);
        ResetWorkGrid();
        g_requestedPitch = 1.0;
        int kind = 0;
        ASSERT_EQ(LoadStlWork(test::FixturePath(name), kind), LOAD_OK);
        EXPECT_EQ(kind, std::string(name).find("_be") != std::string::npos ? STL_BINARY_SWAPPED : STL_BINARY);
        ASSERT_EQ(g_gridNx, 5);
        ASSERT_EQ(g_gridNy, 5);
        EXPECT_EQ(g_modelKind, MODEL_GRID);
        EXPECT_EQ(g_floorZ, 0.0);
        EXPECT_EQ(g_bottomZ, 0.0);
        EXPECT_EQ(g_modelMax[2], 3.0);
        // The apex, the cells on the edges between the faces and inside them, and the rim.
        const float expected[5][5] = {{0, 0, 0, 0, 0},
                                      {0, 1.5f, 1.5f, 1.5f, 0},
                                      {0, 1.5f, 3, 1.5f, 0},
                                      {0, 1.5f, 1.5f, 1.5f, 0},
                                      {0, 0, 0, 0, 0}};
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(Z(i, j), expected[j][i]) << i << "," << j;
    }
}

TEST_F(StlImportTest, AsciiInCapitalsIsReadLikeLowerCase) {
    int kind = 0;
    ASSERT_EQ(LoadStlWork(test::FixturePath("stl/capitals.stl"), kind), LOAD_OK);
    EXPECT_EQ(kind, STL_ASCII);
    EXPECT_EQ(g_gridNx, 11);
    EXPECT_EQ(g_gridNy, 11);
    EXPECT_EQ(g_modelMax[0], 10.0);
    EXPECT_EQ(g_floorZ, 2.0);
}

TEST_F(StlImportTest, FileWithoutFacetsIsRefusedWithTheWorkIntact) {
    Define(0, 0, 0, 5, 5, 7);
    const float* before = g_workZ;
    int kind = 0;
    EXPECT_EQ(LoadStlWork(test::FixturePath("stl/empty_solid.stl"), kind), LOAD_DAMAGED);
    std::string binary(80, ' ');
    binary.append(4, '\0');
    EXPECT_EQ(LoadStlWork(dir_.write("none.stl", binary), kind), LOAD_DAMAGED);
    EXPECT_EQ(LoadStlWork(dir_.write("text.stl", "just some text"), kind), LOAD_DAMAGED);
    EXPECT_EQ(kind, STL_NONE);
    EXPECT_EQ(g_gridNx, 6);
    EXPECT_EQ(g_workBoxMax[2], 7.0);
    EXPECT_EQ(g_workZ, before);
    EXPECT_EQ(Z(3, 3), 7.0f);
}

TEST_F(StlImportTest, OverlappingFacetsKeepTheHigherPlane) {
    // A base square at 0, then the same triangle at 3 and at 1 (the lower one last).
    const std::string path = Ascii({{0, 0, 0, 4, 0, 0, 0, 4, 0},
                                    {4, 0, 0, 4, 4, 0, 0, 4, 0},
                                    {0, 0, 3, 4, 0, 3, 0, 4, 3},
                                    {0, 0, 1, 4, 0, 1, 0, 4, 1}});
    int kind = 0;
    ASSERT_EQ(LoadStlWork(path, kind), LOAD_OK);
    EXPECT_EQ(Z(1, 1), 3.0f);
    EXPECT_EQ(Z(0, 4), 3.0f);  // on the triangle's vertex
    EXPECT_EQ(Z(3, 3), 0.0f);  // only under the base
}

TEST_F(StlImportTest, CellNearAVertexIsRaised) {
    // A triangle whose corner lies 0.005 beside the cell (1, 1), which is outside it.
    const std::string path = Ascii({{0, 0, 0, 4, 0, 0, 0, 4, 0},
                                    {4, 0, 0, 4, 4, 0, 0, 4, 0},
                                    {1.005, 1, 5, 3, 1, 5, 1.005, 3, 5}});
    int kind = 0;
    ASSERT_EQ(LoadStlWork(path, kind), LOAD_OK);
    EXPECT_EQ(Z(1, 1), 5.0f);
    EXPECT_EQ(Z(1, 2), 0.0f);  // 0.005 beside the edge x = 1.005: not on it, not inside
    EXPECT_EQ(Z(2, 2), 5.0f);
}

TEST_F(StlImportTest, NormalsFromVerticesAndSkippedFacets) {
    // A horizontal facet with a zero normal is rasterised; one standing in X is skipped; a
    // facet written with a wrong flat normal gets its normal from its vertices.
    const std::string path = Ascii({{0, 0, 0, 4, 0, 0, 0, 4, 0},
                                    {4, 0, 0, 4, 4, 0, 0, 4, 0},
                                    {0, 0, 2, 2, 0, 2, 0, 2, 2},
                                    {3, 0, 0, 3, 4, 0, 3, 0, 4},
                                    {2, 2, 0, 4, 2, 2, 2, 4, 0}},
                                   "0 0 1");
    int kind = 0;
    ASSERT_EQ(LoadStlWork(path, kind), LOAD_OK);
    EXPECT_EQ(Z(0, 0), 2.0f);
    EXPECT_EQ(Z(1, 1), 2.0f);
    EXPECT_EQ(Z(3, 0), 0.0f);
    EXPECT_FLOAT_EQ(Z(3, 2), 1.0f);  // z = x - 2 on the sloped facet
    EXPECT_FLOAT_EQ(Z(3, 3), 1.0f);  // on its edge x + y = 6
}

TEST_F(StlImportTest, SteepFacetFarAboveItsVerticesLeavesTheFloor) {
    // Nearly vertical: z = 3 - 6000 (x - 2.009). The cells of column 2 lie within 0.01 of a vertex,
    // where the plane stands 57 high, far above the facet's own top: they keep the floor.
    const std::string path = Ascii({{0, 0, 0, 4, 0, 0, 0, 4, 0},
                                    {4, 0, 0, 4, 4, 0, 0, 4, 0},
                                    {2.009, 1, 3, 2.009, 3, 3, 2.0095, 2, 0}});
    int kind = 0;
    ASSERT_EQ(LoadStlWork(path, kind), LOAD_OK);
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(Z(2, j), 0.0f) << j;
}

TEST_F(StlImportTest, DropoutFilter) {
    Define(0, 0, 0, 6, 3, 0);
    g_modelKind = MODEL_GRID;
    std::fill(g_workZ, g_workZ + g_gridCells, 0.0f);
    auto row = [](int j, std::vector<float> v) {
        for (std::size_t i = 0; i < v.size(); ++i) g_workZ[i + j * g_gridNx] = v[i];
    };
    row(0, {0, 2, 0, 4, 0, 0, 5});  // a single gap is filled, an edge cell and a double gap are not
    row(1, {1, 1, 0, 0, 1, 1, 1});
    row(2, {3, 0, 3, 0, 0, 0, 0});
    FilterGridDropouts();
    EXPECT_EQ(Z(0, 0), 0.0f);
    EXPECT_EQ(Z(2, 0), 3.0f);
    EXPECT_EQ(Z(4, 0), 0.0f);
    EXPECT_EQ(Z(5, 0), 0.0f);
    EXPECT_EQ(Z(3, 1), 0.0f);
    EXPECT_EQ(Z(1, 2), 3.0f);
    // (2, 1) is half of a double gap in its row, but the column pass finds it between (2, 0),
    // filled in the row pass, and (2, 2).
    EXPECT_EQ(Z(2, 1), 3.0f);
    EXPECT_EQ(Z(1, 1), 1.0f);
    EXPECT_EQ(Z(4, 1), 1.0f);
}

TEST_F(StlImportTest, QuarterTurnAboutZSwapsTheExtents) {
    const std::string path = Ascii({{0, 0, 1, 10, 0, 1, 0, 4, 1}, {10, 0, 1, 10, 4, 1, 0, 4, 1}});
    g_rotaryLoad = 1;
    g_rotaryAxis = 2;
    SetRotaryAngle(90.0);
    int kind = 0;
    ASSERT_EQ(LoadStlWork(path, kind), LOAD_OK);
    EXPECT_EQ(g_workBoxMax[0] - g_workBoxMin[0], 4.0);
    EXPECT_EQ(g_workBoxMax[1] - g_workBoxMin[1], 10.0);
    EXPECT_EQ(g_gridNx, 5);
    EXPECT_EQ(g_gridNy, 11);
    EXPECT_EQ(Z(2, 5), 1.0f);
}

TEST_F(StlImportTest, ModelGridsOnTheWorkGeometry) {
    Define(0, 0, -1, 10, 10, 5);
    const std::string path = Ascii({{2, 2, 5, 4, 2, 5, 2, 4, 5}, {4, 2, 5, 4, 4, 5, 2, 4, 5}});
    std::vector<float> basic(g_gridCells), merge(g_gridCells);
    ASSERT_EQ(LoadStlIntoModelGrid(basic.data(), STL_ASCII, path, false), 1);
    ASSERT_EQ(LoadStlIntoModelGrid(merge.data(), STL_ASCII, path, true), 1);
    EXPECT_EQ(basic[3 + 3 * 11], 5.0f);
    EXPECT_EQ(basic[0], -100000.0f);
    EXPECT_EQ(merge[3 + 3 * 11], 5.0f);
    EXPECT_EQ(merge[0], -1.0f);
    EXPECT_EQ(g_gridNx, 11);  // the geometry stays
}

TEST_F(StlImportTest, ExportThenImportReproducesTheHeights) {
    Define(-5, 10, -2, 5, 16, 8);
    g_modelKind = MODEL_GRID;
    for (int j = 0; j < g_gridNy; ++j)
        for (int i = 0; i < g_gridNx; ++i)
            g_workZ[i + j * g_gridNx] = static_cast<float>((i * 7 + j * 3) % 5) + (i == 4 ? 0.5f : 0.0f);
    g_workZ[0] = -2.0f;  // one cell down at the floor
    const int nx = g_gridNx, ny = g_gridNy;
    const std::vector<float> z(g_workZ, g_workZ + g_gridCells);
    for (int kind : {STL_ASCII, STL_BINARY, STL_BINARY_SWAPPED}) {
        SCOPED_TRACE(kind);
        g_outputWorkPath = dir_.file("out.stl");
        ASSERT_EQ(ExportWorkModel(kind), 1);
        ResetWorkGrid();
        g_requestedPitch = 1.0;
        int found = 0;
        ASSERT_EQ(LoadStlWork(g_outputWorkPath, found), LOAD_OK);
        EXPECT_EQ(found, kind);
        ASSERT_EQ(g_gridNx, nx);
        ASSERT_EQ(g_gridNy, ny);
        EXPECT_EQ(g_gridOrigin[0], -5.0);
        EXPECT_EQ(g_floorZ, -2.0);
        // The import takes each facet's plane from its stored normal (float32, or six decimals in
        // ASCII), so a sloped plane is a few millionths off at the vertices away from its first.
        for (int c = 0; c < g_gridCells; ++c) EXPECT_NEAR(g_workZ[c], z[c], 2e-5) << c;
    }
}

std::vector<std::vector<std::int16_t>> g_polylines;
void RecordPolyline(const std::int16_t* points, int count) {
    g_polylines.emplace_back(points, points + 2 * count);
}
void ProjectFlat(double x, double y, double, std::int16_t* sx, std::int16_t* sy) {
    *sx = static_cast<std::int16_t>(x * 10);
    *sy = static_cast<std::int16_t>(y * 10);
}

TEST_F(StlImportTest, OutlineDrawsEveryFacetClosed) {
    g_polylines.clear();
    g_gridOrigin[0] = 1.0;
    g_gridOrigin[1] = 0.0;
    g_serviceHooks.drawMarkPolyline = RecordPolyline;
    g_serviceHooks.projectPoint = ProjectFlat;
    DrawStlOutline(STL_BINARY, test::FixturePath("stl/pyramid.stl"));
    ASSERT_EQ(g_polylines.size(), 4u);
    EXPECT_EQ(g_polylines[0], (std::vector<std::int16_t>{-10, 0, 30, 0, 10, 20, -10, 0}));
}

TEST(StlGeometryTest, PointInTriangleCodes) {
    const double t[3][3] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};
    EXPECT_EQ(PointInTriangleXY(t, 1, 1), 3);
    EXPECT_EQ(PointInTriangleXY(t, 2, 0), 2);
    EXPECT_EQ(PointInTriangleXY(t, 2, 2), 2);
    EXPECT_EQ(PointInTriangleXY(t, 0.005, 0.005), 1);
    EXPECT_EQ(PointInTriangleXY(t, 3, 3), 0);
    EXPECT_EQ(PointInTriangleXY(t, -1, 1), 0);
}

TEST(StlGeometryTest, LoadRotationAboutEachAxis) {
    ResetServices();
    SetRotaryAngle(90.0);
    g_rotaryCentre[0] = 1.0;
    const struct {
        int axis;
        double out[3];
    } cases[] = {{0, {2, -3, 2}}, {1, {4, 2, -1}}, {2, {-1, 1, 3}}};
    for (const auto& c : cases) {
        g_rotaryAxis = c.axis;
        double p[3] = {2, 2, 3};
        TransformWorkPoint(p);
        for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(p[k], c.out[k]) << c.axis << " " << k;
    }
    ResetServices();
}

}  // namespace
}  // namespace kx
