// The Basic Model and the Merge Model from the file of a loader plug-in (a recording fake here):
// straight onto the work when the file is on the work's grid, resampled otherwise, and every
// answer of the loader checked before the grid is used.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/basic_model.h"
#include "model/loader_plugins.h"
#include "work_edit_fixture.h"

namespace kx {
namespace {

// What the fake loader reports and how it fills the grid.
struct FakeLoader {
    double maximum[3] = {0, 0, 0}, minimum[3] = {0, 0, 0}, pitch = 0.0;
    int growNx = 0;        // added to the nx it answers
    double answerPitch = -1.0;  // the pitch it answers when not below 0
    long overrun = 0;      // cells written past nx x ny
    bool nan = false;
    // What it was given.
    int calls = 0, givenNx = 0, givenNy = 0;
    double givenPitch = 0.0;
    bool gotLines = false, gotAttributes = false;
};
FakeLoader s_fake;

// z(k, t) = k^2 + 3 t^2 over the loader's own grid.
void FakeLoadWork(const char*, double* pitch, int* nx, int* ny, float* heights, unsigned char* attributes,
                  int* lines) {
    FakeLoader& f = s_fake;
    ++f.calls;
    f.givenNx = *nx;
    f.givenNy = *ny;
    f.givenPitch = *pitch;
    f.gotLines = lines != nullptr;
    f.gotAttributes = attributes != nullptr;
    for (int t = 0; t < *ny; ++t)
        for (int k = 0; k < *nx; ++k) heights[t * *nx + k] = static_cast<float>(k * k + 3 * t * t);
    const long cells = static_cast<long>(*nx) * *ny;
    for (long c = cells; c < cells + f.overrun; ++c) heights[c] = 1.0f;
    if (f.nan) heights[cells - 1] = std::numeric_limits<float>::quiet_NaN();
    *nx += f.growNx;
    if (f.answerPitch >= 0.0) *pitch = f.answerPitch;
}

class LoaderModelTest : public test::WorkEditTest {
  protected:
    void SetUp() override {
        WorkEditTest::SetUp();
        ResetLoaderPlugins();
        s_fake = FakeLoader{};
        LoaderPluginEntries& p = g_loadPluginSet[1];
        p.loaded = true;
        p.library = "/plugins/kxload1.so";
        p.suffixes = ".grd";
        p.getWorkSize = [](const char*, double maximum[3], double minimum[3], double* pitch) {
            for (int i = 0; i < 3; ++i) {
                maximum[i] = s_fake.maximum[i];
                minimum[i] = s_fake.minimum[i];
            }
            *pitch = s_fake.pitch;
        };
        p.loadWork = FakeLoadWork;
    }
    void TearDown() override {
        ResetLoaderPlugins();
        FreeMergeModelGrid();
        g_mergeLoading = 0;
        WorkEditTest::TearDown();
    }
    // The file's box: nx x ny nodes at the pitch from (0, 0), top 50.
    static void FileBox(int nx, int ny, double pitch, double reportedPitch) {
        s_fake.minimum[0] = s_fake.minimum[1] = s_fake.minimum[2] = 0.0;
        s_fake.maximum[0] = (nx - 1) * pitch;
        s_fake.maximum[1] = (ny - 1) * pitch;
        s_fake.maximum[2] = 50.0;
        s_fake.pitch = reportedPitch;
    }
    static float Basic(int i, int j) { return g_basicModelZ[i + j * g_gridNx]; }
};

TEST_F(LoaderModelTest, AFileOnTheWorksGridIsReadAsItIs) {
    Block(6, 5, 1.0, 3.0);
    // Pitch 0 stands for the work's pitch.
    FileBox(6, 5, 1.0, 0.0);
    ASSERT_EQ(LoadModelFile("part.GRD"), MODEL_LOAD_OK);
    EXPECT_EQ(g_modelFileKind, 7);  // the second loader slot
    EXPECT_EQ(s_fake.calls, 1);
    EXPECT_EQ(s_fake.givenNx, 6);
    EXPECT_EQ(s_fake.givenNy, 5);
    EXPECT_DOUBLE_EQ(s_fake.givenPitch, 1.0);
    EXPECT_TRUE(s_fake.gotAttributes);
    EXPECT_FALSE(s_fake.gotLines);  // no line layer for a model
    ASSERT_NE(g_basicModelZ, nullptr);
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(Basic(i, j), static_cast<float>(i * i + 3 * j * j));
    // The work itself is not touched.
    for (int c = 0; c < g_gridCells; ++c) EXPECT_FLOAT_EQ(g_workZ[c], 3.0f);
}

TEST_F(LoaderModelTest, AFileOnAnotherPitchIsResampledOntoTheWorkAsAMergeModel) {
    // The loader's grid at pitch 2 over X 0..8, Y 0..6; the work at pitch 1 over X 0..9, Y 0..8.
    Block(10, 9, 1.0, 3.0);
    FileBox(5, 4, 2.0, 2.0);
    g_mergeLoading = 1;
    ASSERT_EQ(LoadModelFile("part.grd"), MODEL_LOAD_OK);
    EXPECT_EQ(s_fake.givenNx, 5);
    EXPECT_EQ(s_fake.givenNy, 4);
    EXPECT_DOUBLE_EQ(s_fake.givenPitch, 2.0);
    ASSERT_NE(g_mergeModelZ, nullptr);
    const auto m = [](int i, int j) { return g_mergeModelZ[i + j * g_gridNx]; };
    EXPECT_FLOAT_EQ(m(1, 0), 0.5f);   // halfway along the first edge
    EXPECT_FLOAT_EQ(m(1, 1), 2.0f);   // dx + dy = p: the lower-left triangle
    EXPECT_FLOAT_EQ(m(3, 1), 4.0f);   // 1 + (3 + 3) / 2
    EXPECT_FLOAT_EQ(m(8, 1), 17.5f);  // the last column uses the last pair: 19 - 3 / 2
    EXPECT_FLOAT_EQ(m(8, 6), 43.0f);
    EXPECT_EQ(m(9, 0), kNoDataHeight);
    EXPECT_EQ(m(0, 8), kNoDataHeight);
    EXPECT_EQ(g_basicModelZ, nullptr);
}

TEST_F(LoaderModelTest, ALyingAnswerIsRefusedNamingTheLibraryAndLoadsNothing) {
    struct Case {
        const char* what;
        void (*lie)();
        const char* fault;
    };
    const Case cases[] = {
        {"a corner not a number", [] { s_fake.maximum[1] = std::numeric_limits<double>::infinity(); },
         "KXLOADGETWORKSIZE gave a box corner that is not a number"},
        {"a pitch not a number", [] { s_fake.pitch = std::numeric_limits<double>::quiet_NaN(); },
         "KXLOADGETWORKSIZE gave a pitch that is not a number"},
        {"a box the wrong way", [] { s_fake.maximum[0] = -5.0; },
         "KXLOADGETWORKSIZE gave a box whose maximum lies below its minimum"},
        {"a box too large", [] { s_fake.maximum[0] = s_fake.maximum[1] = 1e9; },
         "KXLOADGETWORKSIZE gave a box of more cells than a grid can hold"},
        {"a wider grid", [] { s_fake.growNx = 3; }, "KXLOADLOADWORK gave a grid of 9 x 5 cells for buffers of 6 x 5"},
        {"a narrower grid", [] { s_fake.growNx = -1; },
         "KXLOADLOADWORK gave a grid of 5 x 5 cells for buffers of 6 x 5"},
        {"a pitch of 0", [] { s_fake.answerPitch = 0.0; }, "KXLOADLOADWORK gave a pitch that is not above 0"},
        {"another pitch", [] { s_fake.answerPitch = 0.5; },
         "KXLOADLOADWORK changed the pitch of the grid it was given"},
        {"a height not a number", [] { s_fake.nan = true; }, "KXLOADLOADWORK gave a height that is not a number"},
        {"a write past the buffer", [] { s_fake.overrun = 4; },
         "KXLOADLOADWORK wrote past the 6 x 5 cells of its buffers"},
    };
    for (const bool merge : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (merge ? " (merge)" : " (basic)"));
            Block(6, 5, 1.0, 3.0);
            s_fake = FakeLoader{};
            FileBox(6, 5, 1.0, 1.0);
            // The Basic Model that is there stays.
            ASSERT_EQ(LoadModelFile("part.grd"), MODEL_LOAD_OK);
            float* const kept = g_basicModelZ;
            boxes.clear();
            s_fake = FakeLoader{};
            FileBox(6, 5, 1.0, 1.0);
            c.lie();
            g_mergeLoading = merge ? 1 : 0;
            EXPECT_EQ(LoadModelFile("part.grd"), MODEL_LOAD_REFUSED);
            g_mergeLoading = 0;
            EXPECT_EQ(g_mergeModelZ, nullptr);
            ASSERT_EQ(g_basicModelZ, kept);
            EXPECT_FLOAT_EQ(Basic(5, 4), 25.0f + 48.0f);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], std::string(merge ? "Merge Model" : "Basic Model") + ": Plug-in /plugins/kxload1.so: " +
                                    c.fault + (merge ? "; the Merge Model is not loaded." : "; the Basic Model is not loaded."));
            for (int k = 0; k < g_gridCells; ++k) EXPECT_FLOAT_EQ(g_workZ[k], 3.0f);
        }
    }
}

TEST_F(LoaderModelTest, APitchBelowZeroCancelsWithoutAWordAndNoMatchingSlotLoadsNothing) {
    Block(6, 5, 1.0, 3.0);
    FileBox(6, 5, 1.0, -1.0);
    EXPECT_EQ(LoadModelFile("part.grd"), MODEL_LOAD_FAILED);
    EXPECT_EQ(s_fake.calls, 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(g_basicModelZ, nullptr);
    // A slot without a library claims no file.
    FileBox(6, 5, 1.0, 1.0);
    g_loadPluginSet[1].loaded = false;
    EXPECT_EQ(LoadModelFile("part.grd"), MODEL_LOAD_FAILED);
    EXPECT_EQ(s_fake.calls, 0);
}

}  // namespace
}  // namespace kx
