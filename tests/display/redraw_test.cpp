#include "display/redraw.h"

#include <gtest/gtest.h>

#include "display_fixture.h"

namespace kx::display {
namespace {

using platform::MakeColour;

class RedrawTest : public DisplayTest {
  protected:
    void SetUp() override {
        DisplayTest::SetUp();
        MakeBlock(0, 0, 0, 40, 30, 20, 0.5);  // 81 x 61 cells
        MakeView(320, 240);
        SetAngles(315.0f, 45.0f);
        g_modelKind = MODEL_GRID;
        ShowModel();
        AttachWindowImage(&window_);
        window_.Resize(320, 240, MakeColour(1, 2, 3));
    }

    // Lowers the cells of a box to z as a cutting kernel would: the heights change, every
    // changed cell is re-projected, and the dirty rectangle grows by its old and new points.
    void CutBoxByHand(int c0, int c1, int r0, int r1, float z, int attr) {
        g_dirtyRect = DirtyRect{};
        for (int c = c0; c <= c1; ++c) {
            for (int r = r0; r <= r1; ++r) {
                SetZ(c, r, z);
                SetAttr(c, r, attr);
                // The kernel's way: the old point from the lattice planes, the new one projected
                // inline with the view terms the last lattice projection published.
                const int idx = c + r * g_gridNx;
                std::int16_t& sx = g_latticePoints[idx];
                std::int16_t& sy = g_latticePoints[idx + g_gridCells];
                GrowDirtyRect(sx, sy);
                ProjectWithView(g_viewProjection, c * g_pitch, r * g_pitch, z, sx, sy);
                GrowDirtyRect(sx, sy);
            }
        }
    }

    platform::Surface window_;
};

// The redraw over the old picture equals a fresh full render inside its clip and leaves every
// pixel outside the clip as it was.
TEST_F(RedrawTest, IncrementalRedrawMatchesAFullRender) {
    for (int step = 0; step < 4; ++step) {
        const platform::Surface before = g_backBuffer;
        // Cuts of growing depth inside the workpiece: a pocket and a groove across it.
        CutBoxByHand(20 + step * 5, 34 + step * 5, 15 + step * 3, 30 + step * 3, 15.0f - step * 2.5f,
                     (1 + step) << 1);
        RedrawDirtyRegion(g_backDc, 0);
        const platform::PixelRect clip = g_lastRedrawClip;
        ASSERT_FALSE(clip.empty());
        const platform::Surface incremental = g_backBuffer;
        RenderFullPicture();
        int inside = 0, insideDiffer = 0, outsideDiffer = 0, changed = 0;
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 320; ++x) {
                const bool in = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                if (in) {
                    ++inside;
                    insideDiffer += incremental.GetPixel(x, y) != g_backBuffer.GetPixel(x, y);
                    changed += incremental.GetPixel(x, y) != before.GetPixel(x, y);
                } else {
                    outsideDiffer += incremental.GetPixel(x, y) != before.GetPixel(x, y);
                }
            }
        }
        EXPECT_GT(inside, 1000) << step;
        EXPECT_GT(changed, 100) << step;
        EXPECT_EQ(insideDiffer, 0) << step;
        EXPECT_EQ(outsideDiffer, 0) << step;
        // What was repainted reached the window.
        int windowDiffer = 0;
        for (int y = clip.top; y < clip.bottom; ++y)
            for (int x = clip.left; x < clip.right; ++x)
                windowDiffer += window_.GetPixel(x, y) != incremental.GetPixel(x, y);
        EXPECT_EQ(windowDiffer, 0) << step;
        g_backBuffer = incremental;  // go on from the incremental picture
    }
}

TEST_F(RedrawTest, ReprojectCellEqualsTheLatticeProjection) {
    // A node re-projected on its own lands where a full projection of the lattice puts it.
    SetZ(40, 30, 3.25f);
    platform::Point before, after;
    ReprojectCell(40, 30, &before, &after);
    ProjectLattice();
    EXPECT_EQ(g_latticePoints[40 + 30 * g_gridNx], after.x);
    EXPECT_EQ(g_latticePoints[40 + 30 * g_gridNx + g_gridCells], after.y);
    EXPECT_NE(before.y, after.y);
}

TEST_F(RedrawTest, EmptyDirtyRectDrawsAndCopiesNothing) {
    const platform::Surface before = g_backBuffer;
    g_dirtyRect = DirtyRect{};
    RedrawDirtyRegion(g_backDc, 0);
    EXPECT_TRUE(g_lastRedrawClip.empty());
    for (auto p : window_.pixels()) ASSERT_EQ(platform::ColourOf(p), MakeColour(1, 2, 3));
    EXPECT_TRUE(std::equal(before.pixels().begin(), before.pixels().end(), g_backBuffer.pixels().begin()));
}

TEST_F(RedrawTest, ClipAndCopyStayInsideTheView) {
    // A dirty area reaching past the left and top of the view.
    g_dirtyRect = DirtyRect{10, 12, -50, -40};
    RedrawDirtyRegion(g_backDc, 0);
    const int m = static_cast<int>(0.5 * g_viewScale);  // pitch * scale
    ASSERT_GE(m, 1);
    EXPECT_EQ(g_lastRedrawClip.left, 0);
    EXPECT_EQ(g_lastRedrawClip.top, 0);
    EXPECT_EQ(g_lastRedrawClip.right, 10 + m + 1);
    EXPECT_EQ(g_lastRedrawClip.bottom, 12 + m + 1);
    const int n = static_cast<int>(0.5 * g_viewScale + 0.5);
    EXPECT_EQ(window_.GetPixel(10 + n, 12 + n), g_backBuffer.GetPixel(10 + n, 12 + n));
    EXPECT_EQ(window_.GetPixel(10 + n + 1, 5), MakeColour(1, 2, 3));
}

TEST_F(RedrawTest, DeferredCopyGrowsTheBlitRect) {
    CutBoxByHand(30, 40, 20, 30, 10.0f, 0);
    const DirtyRect d = g_dirtyRect;
    RedrawDirtyRegion(g_backDc, 1);
    for (auto p : window_.pixels()) ASSERT_EQ(platform::ColourOf(p), MakeColour(1, 2, 3));
    const int n = static_cast<int>(0.5 * g_viewScale + 0.5);
    EXPECT_EQ(g_blitRect.minX, d.minX - n);
    EXPECT_EQ(g_blitRect.minY, d.minY - n);
    EXPECT_EQ(g_blitRect.maxX, d.maxX + n + 1);
    EXPECT_EQ(g_blitRect.maxY, d.maxY + n + 1);
}

TEST_F(RedrawTest, SmallCellsStillGetAOnePixelMargin) {
    g_viewScale = 0.3;  // a cell of 0.15 pixels: margin 1 for the clip, 0 for the copy
    g_dirtyRect = DirtyRect{100, 100, 100, 100};
    RedrawDirtyRegion(g_backDc, 1);
    EXPECT_EQ(g_lastRedrawClip.left, 99);
    EXPECT_EQ(g_lastRedrawClip.right, 102);
    EXPECT_EQ(g_blitRect.minX, 100);
    EXPECT_EQ(g_blitRect.maxX, 101);  // the changed pixel itself is copied
}

TEST_F(RedrawTest, TheCoreCallsTheInstalledRedraw) {
    CutBoxByHand(30, 40, 20, 30, 10.0f, 0);
    kx::RedrawDirtyRegion(0);
    EXPECT_FALSE(g_lastRedrawClip.empty());
    std::int16_t x, y;
    kx::ProjectPoint(35 * 0.5, 25 * 0.5, 10.0, x, y);
    EXPECT_EQ(window_.GetPixel(x, y), g_backBuffer.GetPixel(x, y));
    EXPECT_NE(window_.GetPixel(x, y), MakeColour(1, 2, 3));
    g_noDisplay = 1;
    g_lastRedrawClip = platform::PixelRect{};
    kx::RedrawDirtyRegion(0);
    EXPECT_TRUE(g_lastRedrawClip.empty());
}

}  // namespace
}  // namespace kx::display
