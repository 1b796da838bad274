// Pictures of small cut workpieces compared pixel for pixel with the PNGs in tests/fixtures
// (the rasteriser is ours, so the pixels are exact). KX_UPDATE_GOLDEN=1 rewrites the files.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "display/view_png.h"
#include "display_fixture.h"
#include "golden_compare.h"
#include "png_read.h"
#include "support/test_support.h"

namespace kx::display {
namespace {

class GoldenTest : public DisplayTest {
  protected:
    // A 60 x 40 x 20 block at pitch 0.5 with a pocket cut by pen 1, a ball dimple cut by pen 2
    // with up-cut directions, a slope and a painted patch.
    void MakeCutWorkpiece() {
        MakeBlock(0, 0, 0, 60, 40, 20, 0.5);
        for (int c = 20; c <= 60; ++c)
            for (int r = 16; r <= 50; ++r) {
                SetZ(c, r, 12.0f);
                SetAttr(c, r, 1 << 1);
            }
        for (int c = 70; c <= 110; ++c)
            for (int r = 10; r <= 50; ++r) {
                const double dx = (c - 90) * 0.5, dy = (r - 30) * 0.5, d2 = dx * dx + dy * dy;
                if (d2 < 100.0) {
                    SetZ(c, r, static_cast<float>(20.0 - std::sqrt(100.0 - d2) + 2.0));
                    SetAttr(c, r, (2 << 1) | 0x10);
                }
            }
        for (int c = 0; c <= 120; ++c)
            for (int r = 62; r <= 80; ++r) SetZ(c, r, static_cast<float>(20.0 - (r - 62) * 0.4));
        for (int c = 10; c <= 14; ++c)
            for (int r = 60; r <= 70; ++r) SetAttr(c, r, 1);
        g_paintState = PAINT_SOME;
    }

    // The picture against its golden, and again as drawn with 2, 3 and 8 threads.
    void CheckGolden(const std::string& name) {
        test::ExpectGoldenPicture(g_backBuffer, g_viewWidth, g_viewHeight, name);
        for (const int threads : {2, 3, 8}) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            g_cutBandCount = threads;
            RenderFullPicture();
            test::ExpectGoldenPicture(g_backBuffer, g_viewWidth, g_viewHeight, name);
        }
        g_cutBandCount = 0;
    }
};

TEST_F(GoldenTest, CutWorkpieceDefaultView) {
    MakeCutWorkpiece();
    MakeView(240, 180);
    SetAngles(315.0f, 45.0f);
    ShowModel();
    CheckGolden("display_cut_default.png");
}

TEST_F(GoldenTest, CutWorkpieceFromBehindInPerspectiveAndDirectionColours) {
    MakeCutWorkpiece();
    MakeView(240, 180);
    g_colourMode = 1;
    CreateCursorsAndPens();
    SetAngles(120.0f, 60.0f);
    ShowModel();
    CheckGolden("display_cut_behind.png");
}

TEST_F(GoldenTest, CutWorkpieceFullResolutionDiscoloured) {
    MakeCutWorkpiece();
    MakeView(240, 180);
    g_discolorationMode = 1;
    g_shadeBandBottom = 0.0f;
    g_shadeBandTop = 15.0f;
    SetAngles(200.0f, 30.0f);
    CentreViewOnModel();
    FitViewToModel();
    SetLatticeStep(0);
    RenderFullPicture();
    CheckGolden("display_cut_fullres.png");
}

}  // namespace
}  // namespace kx::display
