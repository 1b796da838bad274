/*
 * Checks how the display turns its colour table into pens, a background brush and ramps of 50
 * shade brushes, and how cursor slots map to cursor resources. Pens and ramps are built from the
 * live colours by CreateCursorsAndPens. Edits go into a separate copy, and ApplyColourChanges
 * moves them to the live table and renews what depends on them. All of this lives in globals,
 * which the fixture resets around each test.
 */
#include "display/colours.h"

#include <gtest/gtest.h>

#include "display/cursors.h"
#include "display_fixture.h"

namespace kx::display {
namespace {

using platform::MakeColour;

// Entry i below 25 is the colour times 0.4 + 0.024 * i; from 25 on, each channel c becomes c +
// (255 - c) * (i - 25) / 24. Fractions are cut off, not rounded, so 248.9 gives 248.
TEST_F(DisplayTest, ShadeRamps) {
    CreateShadeRamp(0, MakeColour(255, 255, 255));
    EXPECT_EQ(g_shadeBrushes[0], MakeColour(102, 102, 102));   // 0.4 * 255
    EXPECT_EQ(g_shadeBrushes[1], MakeColour(108, 108, 108));   // 0.424 * 255 = 108.1
    EXPECT_EQ(g_shadeBrushes[24], MakeColour(248, 248, 248));  // 0.976 * 255 = 248.9
    for (int i = 25; i < 50; ++i) EXPECT_EQ(g_shadeBrushes[i], MakeColour(255, 255, 255)) << i;

    // The first argument is the ramp's first slot, so ramp n starts at n * 50. Scaling black
    // leaves it black, so the lower half stays flat up to entry 25.
    CreateShadeRamp(50, MakeColour(0, 0, 0));
    for (int i = 0; i <= 25; ++i) EXPECT_EQ(g_shadeBrushes[50 + i], MakeColour(0, 0, 0)) << i;
    EXPECT_EQ(g_shadeBrushes[50 + 26], MakeColour(10, 10, 10));     // 255 / 24 = 10.6
    EXPECT_EQ(g_shadeBrushes[50 + 37], MakeColour(127, 127, 127));  // 255 * 12 / 24
    EXPECT_EQ(g_shadeBrushes[50 + 49], MakeColour(255, 255, 255));

    // WORK COLOR (127, 127, 255): the dark end 0.4, the colour itself at 25, white at 49.
    CreateShadeRamp(100, MakeColour(127, 127, 255));
    EXPECT_EQ(g_shadeBrushes[100], MakeColour(50, 50, 102));
    EXPECT_EQ(g_shadeBrushes[124], MakeColour(123, 123, 248));  // 127 * 0.976 = 123.95
    EXPECT_EQ(g_shadeBrushes[125], MakeColour(127, 127, 255));
    EXPECT_EQ(g_shadeBrushes[137], MakeColour(191, 191, 255));  // 127 + 128 * 12 / 24
    EXPECT_EQ(g_shadeBrushes[149], MakeColour(255, 255, 255));
}

TEST_F(DisplayTest, PensAndRampsFromTheTable) {
    CreateCursorsAndPens();
    EXPECT_EQ(g_nullPen.style, platform::PenStyle::null);
    EXPECT_EQ(g_markPens[2].style, platform::PenStyle::dot);
    EXPECT_EQ(g_markPens[2].width, 2);
    EXPECT_EQ(g_markPens[4].colour, MakeColour(191, 191, 191));
    EXPECT_EQ(g_workPen.colour, MakeColour(127, 127, 255));
    EXPECT_EQ(g_pathPens[1][2].style, platform::PenStyle::dashDot);
    EXPECT_EQ(g_pathPens[1][2].colour, MakeColour(255, 128, 0));  // CONTROL-PATH
    EXPECT_EQ(g_toolTopPen.colour, MakeColour(255, 0, 128));
    EXPECT_EQ(g_backgroundBrush, MakeColour(255, 255, 255));
    // Entry 25 of a ramp is the unshaded colour, which makes it the one to compare with the table.
    EXPECT_EQ(g_shadeBrushes[3 * 50 + 25], MakeColour(255, 255, 0));  // PEN2 in pen mode
    EXPECT_EQ(g_shadeBrushes[10 * 50 + 25], MakeColour(255, 0, 0));   // interference red
    EXPECT_EQ(g_shadeBrushes[9 * 50 + 25], MakeColour(255, 127, 0));  // PENKI
    g_colourMode = 1;
    RebuildColourModeRamps();
    EXPECT_EQ(g_shadeBrushes[3 * 50 + 25], MakeColour(0, 127, 255));  // DOWN-CUT
    EXPECT_EQ(g_shadeBrushes[4 * 50 + 25], MakeColour(127, 0, 255));  // VERTICAL-CUT
}

TEST_F(DisplayTest, ApplyColourChangesRecreatesOnlyWhatChanged) {
    CreateCursorsAndPens();
    CopyColoursToEdit();
    // The edit copy still equals the live colours, so nothing is recreated.
    EXPECT_EQ(ApplyColourChanges(), 0);

    // PEN2 COLOR in direction mode: the live entry changes, no ramp is built from it.
    g_colourMode = 1;
    RebuildColourModeRamps();
    // Taken after the rebuild, so this is the direction colour that the PEN2 edit must leave
    // alone.
    const platform::Colour before = g_shadeBrushes[3 * 50 + 25];
    g_editColours[2] = MakeColour(10, 20, 30);
    EXPECT_EQ(ApplyColourChanges(), 0);
    EXPECT_EQ(g_colours[2], MakeColour(10, 20, 30));
    EXPECT_EQ(g_shadeBrushes[3 * 50 + 25], before);
    g_colourMode = 0;  // switching to pen mode shows it
    RebuildColourModeRamps();
    EXPECT_EQ(g_shadeBrushes[3 * 50 + 25], MakeColour(10, 20, 30));

    // BACKGROUND (edit 23) and WORK COLOR (edit 0): brush, pen and ramp.
    g_editColours[23] = MakeColour(0, 0, 0);
    g_editColours[0] = MakeColour(200, 100, 50);
    // The result counts recreated objects: one brush for the background, plus a pen and a ramp for
    // WORK COLOR.
    EXPECT_EQ(ApplyColourChanges(), 3);
    EXPECT_EQ(g_backgroundBrush, MakeColour(0, 0, 0));
    EXPECT_EQ(g_workPen.colour, MakeColour(200, 100, 50));
    EXPECT_EQ(g_shadeBrushes[25], MakeColour(200, 100, 50));
    // CUT-PATH (edit 19): its three pens.
    g_editColours[19] = MakeColour(1, 1, 1);
    // The earlier edits are already live and no longer differ, so only the three pens count.
    EXPECT_EQ(ApplyColourChanges(), 3);
    EXPECT_EQ(g_pathPens[2][1].colour, MakeColour(1, 1, 1));
    // The tool selection's tool-top colour reaches slot 14 and the pen through the hook.
    g_serviceHooks.setToolTopColour(MakeColour(0, 255, 0));
    EXPECT_EQ(g_colours[COLOUR_TOOL_TOP_EFFECTIVE], MakeColour(0, 255, 0));
    EXPECT_EQ(g_toolTopPen.colour, MakeColour(0, 255, 0));
}

TEST_F(DisplayTest, CursorSlots) {
    static int shown = 0;
    // The lambda captures nothing; it can write shown because that variable is static.
    g_showCursorHook = [](int resource) { shown = resource; };
    SetCursorHandle(15);  // mouse mode 11
    EXPECT_EQ(shown, 247);
    SetCursorHandle(3);
    EXPECT_EQ(shown, kSystemHourglass);
    SetCursorHandle(99);  // outside the table: the arrow
    EXPECT_EQ(g_cursorSlot, 0);
    EXPECT_EQ(shown, kSystemArrow);
    // A first argument of 0 gives the arrow's slot even for 11, which otherwise gives slot 1.
    EXPECT_EQ(DragCursorSlot(0, 11), 0);
    EXPECT_EQ(DragCursorSlot(1, 11), 1);
    EXPECT_EQ(DragCursorSlot(1, 12), 2);
}

}  // namespace
}  // namespace kx::display
