// The picture that grows during a real-machining run: after the run the window shows exactly what
// a fresh full render of the resulting workpiece shows.

#include <gtest/gtest.h>

#include "display/colours.h"
#include "display/lattice.h"
#include "display/redraw.h"
#include "display/shaded_render.h"
#include "display/view_surfaces.h"
#include "display/view_transform.h"
#include "run_fixture.h"

namespace kx {
namespace {

using namespace platform;
using test::RunTest;

class RunPictureTest : public RunTest {
  protected:
    void MakeView(int w, int h) {
        ShowOnScreen(w, h);
        window_image_.Resize(w, h, platform::MakeColour(1, 2, 3));
        display::AttachWindowImage(&window_image_);
        // The window shows the picture as a paint would before the run.
        display::CopyBackBufferToWindow(display::g_viewRect);
    }
    Surface window_image_;
};

TEST_F(RunPictureTest, WindowAfterARealRunEqualsAFullRender) {
    DefineBlock(30.0, 20.0, 0.25);
    MakeView(320, 240);
    MakeFlatTool(1, 4.0f);
    MakeFlatTool(2, 6.0f);

    WriteProgram(
        "T1 M06\n"
        "G00 Z5.\n"
        "X4. Y4.\n"
        "G01 Z-2. F100.\n"
        "X26.\n"
        "G03 X26. Y16. I0. J6.\n"
        "G01 X4. Z-4.\n"
        "G00 Z5.\n"
        "T2 M06\n"
        "G00 X15. Y10.\n"
        "G01 Z-6.\n"
        "G02 X15. Y10. I4. J0.\n"
        "G00 Z5.\n"
        "M30\n");
    Run(IDM_RUN_REAL);
    ASSERT_EQ(g_runMode, RUN_IDLE);
    ASSERT_EQ(g_runSession.alarmCode, 0);
    ASSERT_LT(Z(15, 10), -5.0f);  // the program cut
    const Surface grown = window_image_;
    display::RenderFullPicture();
    int differ = 0, changed = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            differ += grown.GetPixel(x, y) != display::g_backBuffer.GetPixel(x, y);
        }
    }
    // The cut is visible: the picture differs from the uncut block's in many pixels.
    SwapWorkUndo();
    display::RenderFullPicture();
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) changed += grown.GetPixel(x, y) != display::g_backBuffer.GetPixel(x, y);
    SwapWorkUndo();
    EXPECT_EQ(differ, 0);
    EXPECT_GT(changed, 500);
}

}  // namespace
}  // namespace kx
