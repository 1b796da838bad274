// The picture of the progress box: its label and percentage above a bar that fills in proportion,
// drawn as soon as the progress is shown (a run lets no paint through for a while) and again when
// the box is uncovered.
#include <gtest/gtest.h>

#include <string>

#include "app_test_support.h"
#include "platform/canvas.h"
#include "platform/surface.h"

namespace kx {
namespace {

using namespace platform;

class ProgressBoxTest : public test::AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(RegisterWindowClass({"KIRVEX", MainWndProc}));
        ASSERT_EQ(CreateMainWindow(SW_SHOWDEFAULT), 1);
        g_englishUi = 1;
    }
    const Surface& Box() {
        const Surface* image = GetWindowImage(g_progress.window);
        EXPECT_NE(image, nullptr);
        static const Surface none;
        return image != nullptr ? *image : none;
    }
    // Pixels of a colour in a rectangle of the box.
    int Count(int x0, int y0, int x1, int y1, Colour c) {
        const Surface& s = Box();
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += s.GetPixel(x, y) == c;
        return n;
    }
    int Dark(int x0, int y0, int x1, int y1) {
        const Surface& s = Box();
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Colour c = s.GetPixel(x, y);
                n += platform::ColourRed(c) + platform::ColourGreen(c) + platform::ColourBlue(c) < 200;
            }
        return n;
    }
};

// The box is 200 x 48: the bar runs from x 6 to 194 with a one-pixel sunken edge, so 186 pixels
// inside, of which counter / total of the range 1001 are filled.
TEST_F(ProgressBoxTest, TheBarFillsInProportionAndThePercentageAndLabelAreDrawn) {
    StartProgress(PROGRESS_COUNT, 1000, nullptr, "加工中", "Cutting");
    ASSERT_NE(g_progress.window, NO_WINDOW);
    ASSERT_EQ(Box().width(), 200);
    ASSERT_EQ(Box().height(), 48);
    const int barRow = 33;
    // Shown at once, before any paint message: face, frame and an empty bar, the label at left.
    EXPECT_EQ(Count(7, barRow, 193, barRow + 1, kProgressFill), 0);
    EXPECT_EQ(Count(7, barRow, 193, barRow + 1, kProgressTrough), 186);
    EXPECT_GT(Dark(4, 2, 80, 24), 10);    // "Cutting"
    EXPECT_EQ(Dark(120, 2, 196, 24), 0);  // no percentage yet

    struct Step {
        int add;
        int filled;  // 186 x per mille / 1001, truncated
    };
    const Step steps[] = {{0, 0}, {250, 46}, {250, 92}, {499, 185}, {1, 185}};
    for (const Step& s : steps) {
        AddProgress(s.add);
        UpdateProgress(0);
        EXPECT_EQ(Count(7, barRow, 193, barRow + 1, kProgressFill), s.filled) << g_progress.text;
        EXPECT_EQ(Count(7, barRow, 7 + s.filled, barRow + 1, kProgressFill), s.filled);  // from the left
        EXPECT_GT(Dark(120, 2, 196, 24), 10) << "the percentage " << g_progress.text;
    }
    EXPECT_EQ(g_progress.text, "100.0%");

    // Uncovered: the paint message draws the same picture again.
    const Surface before = Box();
    Surface* image = GetWindowImage(g_progress.window);
    image->Fill(platform::MakeColour(0, 0, 0));
    InvalidateRect(g_progress.window, nullptr, true);
    UpdateWindow(g_progress.window);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 200; ++x) ASSERT_EQ(Box().GetPixel(x, y), before.GetPixel(x, y)) << x << "," << y;
    EndProgress();
}

TEST_F(ProgressBoxTest, ANewProgressStartsFromAnEmptyBarWithItsOwnLabel) {
    StartProgress(PROGRESS_COUNT, 10, nullptr, "加工中", "Cutting");
    AddProgress(10);
    UpdateProgress(0);
    EndProgress();
    StartProgress(PROGRESS_COUNT, 10, nullptr, "データチェック", "Check Data");
    ASSERT_NE(g_progress.window, NO_WINDOW);
    EXPECT_EQ(Count(7, 33, 193, 34, kProgressFill), 0);
    EXPECT_EQ(Dark(120, 2, 196, 24), 0);  // the last percentage is gone
    EXPECT_GT(Dark(4, 2, 100, 24), 10);
    EndProgress();
}

}  // namespace
}  // namespace kx
