/*
 * Checks that a colour file changes the edit slots first, and that the colours in use follow only
 * when CopyColoursFromEdit is called.
 */
#include "definitions/colour_file.h"

#include <gtest/gtest.h>

#include "model/services.h"
#include "support/test_support.h"

namespace kx {
namespace {

class ColourFileTest : public ::testing::Test {
protected:
    void SetUp() override { ResetServices(); }
    void TearDown() override { ResetServices(); }
    test::TempDir dir_;
};

TEST_F(ColourFileTest, LinesSetTheirEditSlots) {
    // Components are clamped to 0..255 and lose their fraction, so (300,-20,7.9) becomes
    // (255,0,7). Keywords match in either case.
    const std::string path = dir_.write(
        "a.ctc", "PEN3 COLOR (300,-20,7.9)\r\nwork color2 (1,2,3)\nBACKGROUND WHITE\nBACKGROUND COLOR black\nnoise\n");
    ASSERT_EQ(ReadColourFile(path), 1);
    EXPECT_EQ(g_editColours[3], MakeColour(255, 0, 7));
    EXPECT_EQ(g_editColours[8], MakeColour(1, 2, 3));
    EXPECT_EQ(g_editColours[0], kDefaultColours[COLOUR_WORK]);  // not WORK COLOR
    EXPECT_EQ(g_editColours[23], 0u);
    CopyColoursFromEdit();
    EXPECT_EQ(g_colours[COLOUR_WORK2], MakeColour(1, 2, 3));
    EXPECT_EQ(g_colours[COLOUR_BACKGROUND], 0u);
}

TEST_F(ColourFileTest, EmptyAndMissingFiles) {
    g_colours[5] = MakeColour(1, 1, 1);
    // An empty file still counts as read: slot 5 takes the colour in use, whereas a missing file
    // leaves the slots alone.
    ASSERT_EQ(ReadColourFile(dir_.write("e.ctc", "")), 1);
    EXPECT_EQ(g_editColours[5], MakeColour(1, 1, 1));
    g_editColours[5] = 77;
    EXPECT_EQ(ReadColourFile(dir_.file("none.ctc")), 0);
    EXPECT_EQ(g_editColours[5], 77u);
}

}  // namespace
}  // namespace kx
