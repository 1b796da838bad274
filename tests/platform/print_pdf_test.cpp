// Printing through Qt to a PDF file, answered by a script as the print dialog: one page per copy,
// the picture at the printer's scale, in its own colours.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/print.h"
#include "platform/surface.h"
#include "qt_shared.h"
#include "support/test_support.h"

namespace kx::platform {
namespace {

using test::ReadPpm;
using test::RunTool;

TEST(PrintPdf, OnePagePerCopyWithThePictureAtThePrintersScale) {
    if (access("/usr/bin/pdftoppm", X_OK) != 0) GTEST_SKIP() << "pdftoppm is installed by scripts/setup";
    QtBackend& qt = SharedQt();
    SetHostBackend(&qt);
    test::TempDir dir;
    // Red left, blue right, a green square near the top-left corner.
    Surface picture(200, 100, MakeColour(200, 0, 0));
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x) picture.SetPixel(x, y, MakeColour(0, 0, 200));
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 40; ++x) picture.SetPixel(x, y, MakeColour(0, 200, 0));

    PrintSetup setup;
    ScriptPrintAnswer({true, 2, dir.file("view.pdf")});
    ASSERT_TRUE(PrintDefaults(setup));  // a scripted answer prints to its file
    ASSERT_TRUE(PrintDialog(NO_WINDOW, setup));
    EXPECT_EQ(setup.copies, 2);
    setup.dpiX = setup.dpiY = 300;
    PrintJob job;
    job.documentName = "KIRVEX2000";
    job.picture = &picture;
    // The program's scale: 300 printer pixels an inch for 96 screen pixels.
    job.width = 200 * 300 / 96;
    job.height = 100 * 300 / 96;
    EXPECT_EQ(PrintPicture(setup, job), 2);
    SetHostBackend(nullptr);

    // At 96 pixels an inch the picture is its own size again, at the page's corner.
    ASSERT_EQ(RunTool({"pdftoppm", "-r", "96", dir.file("view.pdf"), dir.file("page")}), 0);
    Surface first, second, none;
    ASSERT_TRUE(ReadPpm(dir.file("page-1.ppm"), first));
    ASSERT_TRUE(ReadPpm(dir.file("page-2.ppm"), second));
    EXPECT_FALSE(FileExists(dir.file("page-3.ppm")));
    EXPECT_GT(first.width(), first.height());  // landscape
    struct Sample {
        int x, y;
        Colour colour;
    };
    const Sample samples[] = {
        {25, 25, MakeColour(0, 200, 0)},     {60, 70, MakeColour(200, 0, 0)},   {95, 50, MakeColour(200, 0, 0)},
        {105, 50, MakeColour(0, 0, 200)},    {190, 90, MakeColour(0, 0, 200)},  {215, 50, MakeColour(255, 255, 255)},
        {50, 110, MakeColour(255, 255, 255)},
    };
    for (const Surface* page : {&first, &second})
        for (const Sample& s : samples) {
            const Colour c = page->GetPixel(s.x, s.y);
            EXPECT_NEAR(ColourRed(c), ColourRed(s.colour), 3) << s.x << "," << s.y;
            EXPECT_NEAR(ColourGreen(c), ColourGreen(s.colour), 3) << s.x << "," << s.y;
            EXPECT_NEAR(ColourBlue(c), ColourBlue(s.colour), 3) << s.x << "," << s.y;
        }
}

}  // namespace
}  // namespace kx::platform
