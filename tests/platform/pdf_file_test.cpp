// The PDF of a printed picture, as a PDF reader (pdftoppm) shows it: one A4 page per copy, the
// picture at its printed size at the top-left corner, in its own colours; unusable layouts are
// refused and leave an old file as it was.

#include "platform/pdf_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/test_support.h"

namespace kx::platform {
namespace {

using test::ReadPpm;
using test::RunTool;

void ExpectColour(const Surface& page, int x, int y, Colour want) {
    const Colour c = page.GetPixel(x, y);
    EXPECT_NEAR(ColourRed(c), ColourRed(want), 3) << x << "," << y;
    EXPECT_NEAR(ColourGreen(c), ColourGreen(want), 3) << x << "," << y;
    EXPECT_NEAR(ColourBlue(c), ColourBlue(want), 3) << x << "," << y;
}

TEST(PdfFile, PagesOfThePictureAtItsPrintedSize) {
    if (access("/usr/bin/pdftoppm", X_OK) != 0) GTEST_SKIP() << "pdftoppm is installed by scripts/setup";
    test::TempDir dir;
    // Red left half, blue right half, a green square at the top-left corner.
    Surface picture(100, 50, MakeColour(200, 0, 0));
    for (int y = 0; y < 50; ++y)
        for (int x = 50; x < 100; ++x) picture.SetPixel(x, y, MakeColour(0, 0, 200));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) picture.SetPixel(x, y, MakeColour(0, 200, 0));

    struct Case {
        bool landscape;
        int copies;
        int width, height, dpi;  // printer pixels
        int shownW, shownH;      // at 72 pixels an inch: one pixel a point
        int pageW, pageH;        // A4 in points
    };
    const Case cases[] = {
        {true, 2, 300, 150, 150, 144, 72, 842, 595},  // 2 x 1 inches
        {false, 1, 100, 50, 72, 100, 50, 595, 842},   // the picture's own size in points
    };
    for (const Case& c : cases) {
        PdfPages layout;
        layout.title = "KIRVEX2000";
        layout.pages = c.copies;
        layout.landscape = c.landscape;
        layout.width = c.width;
        layout.height = c.height;
        layout.dpiX = layout.dpiY = c.dpi;
        const std::string pdf = dir.file("print.pdf");
        ASSERT_TRUE(WritePicturePdf(pdf, picture, layout));
        for (int p = 1; p <= 3; ++p) RemoveFile(dir.file("page-" + std::to_string(p) + ".ppm"));
        ASSERT_EQ(RunTool({"pdftoppm", "-r", "72", pdf, dir.file("page")}), 0);
        for (int p = 1; p <= c.copies; ++p) {
            Surface page;
            ASSERT_TRUE(ReadPpm(dir.file("page-" + std::to_string(p) + ".ppm"), page)) << p;
            EXPECT_EQ(page.width(), c.pageW);
            EXPECT_EQ(page.height(), c.pageH);
            ExpectColour(page, c.shownW / 20, c.shownH / 10, MakeColour(0, 200, 0));
            ExpectColour(page, c.shownW / 4, c.shownH * 3 / 4, MakeColour(200, 0, 0));
            ExpectColour(page, c.shownW * 3 / 4, c.shownH / 2, MakeColour(0, 0, 200));
            ExpectColour(page, c.shownW - 2, c.shownH - 2, MakeColour(0, 0, 200));
            ExpectColour(page, c.shownW + 2, c.shownH / 2, MakeColour(255, 255, 255));
            ExpectColour(page, c.shownW / 2, c.shownH + 2, MakeColour(255, 255, 255));
        }
        EXPECT_FALSE(FileExists(dir.file("page-" + std::to_string(c.copies + 1) + ".ppm")));
    }
}

TEST(PdfFile, AnUnusableLayoutWritesNothingAndKeepsTheOldFile) {
    test::TempDir dir;
    const std::string path = dir.write("old.pdf", "old");
    const Surface picture(4, 4, MakeColour(1, 2, 3));
    PdfPages good;
    good.width = good.height = 4;
    struct Case {
        const char* what;
        PdfPages layout;
        const Surface* picture;
    };
    PdfPages noPages = good, tooMany = good, noWidth = good, noDpi = good;
    noPages.pages = 0;
    tooMany.pages = 1000;
    noWidth.width = 0;
    noDpi.dpiY = 0;
    const Surface empty;
    const Case cases[] = {{"no pages", noPages, &picture},
                          {"a thousand pages", tooMany, &picture},
                          {"no width", noWidth, &picture},
                          {"no resolution", noDpi, &picture},
                          {"no picture", good, &empty}};
    for (const Case& c : cases) {
        EXPECT_TRUE(MakePicturePdf(*c.picture, c.layout).empty()) << c.what;
        EXPECT_FALSE(WritePicturePdf(path, *c.picture, c.layout)) << c.what;
        EXPECT_EQ(test::ReadFileBytes(path), "old") << c.what;
    }
    EXPECT_FALSE(MakePicturePdf(picture, good).empty());
}

}  // namespace
}  // namespace kx::platform
