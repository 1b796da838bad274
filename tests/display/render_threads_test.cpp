// The shaded picture drawn with several threads ("threadnc": strips of screen rows on the render
// workers) is the one-thread picture byte for byte: over a table of views (plan, side, oblique
// from every side, zoomed in so that quads cross the strips' borders and the model leaves the
// view), a tiny window and windows narrower than a strip, at the default lattice step and at full
// resolution, on a grid of steep walls, spikes and pen colours.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "display/render_workers.h"
#include "display_fixture.h"
#include "model/view_settings.h"

namespace kx::display {
namespace {

class ThreadedRenderTest : public DisplayTest {
  protected:
    // A 40 x 30 x 20 block at pitch 0.25: a pocket 15 deep with vertical walls cut by pen 1, a
    // row of one-cell spikes and pits (walls steeper than any quad), a ridge falling both ways
    // with up-cut directions, and a painted patch.
    void MakeSteepGrid() {
        MakeBlock(0, 0, 0, 40, 30, 20, 0.25);
        for (int c = 20; c <= 70; ++c)
            for (int r = 20; r <= 60; ++r) {
                SetZ(c, r, 5.0f);
                SetAttr(c, r, 1 << 1);
            }
        for (int c = 80; c <= 150; c += 3) SetZ(c, 30 + c % 7, (c / 3) % 2 ? 20.0f : 1.0f);
        for (int c = 90; c <= 150; ++c)
            for (int r = 70; r <= 110; ++r) {
                SetZ(c, r, static_cast<float>(20.0 - 0.6 * std::abs(r - 90)));
                SetAttr(c, r, (2 << 1) | 0x10);
            }
        for (int c = 5; c <= 12; ++c)
            for (int r = 90; r <= 100; ++r) SetAttr(c, r, 1);
        g_paintState = PAINT_SOME;
    }

    std::vector<std::uint32_t> Render(int threads) {
        g_cutBandCount = threads;
        RenderFullPicture();
        const auto p = g_backBuffer.pixels();
        return std::vector<std::uint32_t>(p.begin(), p.end());
    }
};

struct View {
    const char* name;
    float azimuth, elevation;
    double zoom;  // times the fitted scale
    int width, height;
};

TEST_F(ThreadedRenderTest, EveryThreadCountDrawsTheOneThreadPicture) {
    const View views[] = {
        {"plan", 0.0f, 0.0f, 1.0, 240, 180},          {"side", 30.0f, 90.0f, 1.0, 240, 180},
        {"iso", 315.0f, 45.0f, 1.0, 240, 180},        {"front right", 30.0f, 35.0f, 1.0, 240, 180},
        {"columns outer", 60.0f, 30.0f, 1.0, 240, 180}, {"behind", 120.0f, 60.0f, 1.0, 240, 180},
        {"rows, far side", 200.0f, 25.0f, 1.0, 240, 180}, {"along an axis", 270.0f, 40.0f, 1.0, 240, 180},
        {"zoomed in", 315.0f, 45.0f, 5.0, 240, 180},  {"zoomed, turned", 150.0f, 20.0f, 8.0, 240, 180},
        {"tiny window", 315.0f, 45.0f, 1.0, 37, 23},
        // Windows narrower than a strip, zoomed in so that the model overfills them.
        {"three rows", 315.0f, 45.0f, 60.0, 300, 3}, {"one row", 200.0f, 30.0f, 150.0, 300, 1},
        {"two columns", 315.0f, 45.0f, 80.0, 2, 150},
    };
    for (const int perspective : {1, 0}) {
        for (const View& v : views) {
            for (const int optimise : {1, 0}) {
                ResetAll();
                InstallDisplayServices();
                g_perspective = perspective;
                MakeSteepGrid();
                MakeView(v.width, v.height);
                SetAngles(v.azimuth, v.elevation);
                CentreViewOnModel();
                FitViewToModel();
                g_viewScale *= v.zoom;
                SetLatticeStep(optimise);
                const std::string what = std::string(v.name) + (optimise ? "" : ", full resolution") +
                                         (perspective ? "" : ", no perspective");
                const std::vector<std::uint32_t> one = Render(0);
                // Not an empty picture: the model shows in more than one shade.
                std::set<std::uint32_t> shades(one.begin(), one.end());
                EXPECT_GE(shades.size(), v.width > 2 && v.height > 3 ? 3u : 2u) << what;
                for (const int threads : {1, 2, 3, 4, 8}) {
                    EXPECT_TRUE(Render(threads) == one) << what << " on " << threads << " threads";
                    if (threads > 1) {
                        EXPECT_EQ(RenderWorkerThreads(), threads - 1) << what;
                    }
                }
            }
        }
    }
}

// A later thread count starts the workers anew; a reset ends them.
TEST_F(ThreadedRenderTest, TheWorkersFollowTheThreadCountAndEndWithAReset) {
    MakeSteepGrid();
    MakeView(120, 90);
    ShowModel();
    EXPECT_EQ(RenderWorkerThreads(), 0);
    const std::vector<std::uint32_t> one = Render(0);
    EXPECT_EQ(RenderWorkerThreads(), 0);
    EXPECT_TRUE(Render(4) == one);
    EXPECT_EQ(RenderWorkerThreads(), 3);
    EXPECT_TRUE(Render(2) == one);
    EXPECT_EQ(RenderWorkerThreads(), 1);
    ResetDisplay();
    EXPECT_EQ(RenderWorkerThreads(), 0);
}

}  // namespace
}  // namespace kx::display
