// The full-resolution picture a user saves (Save Image, which redraws the view cell by cell
// first) and the window that shows it are the same pixels whether the program draws them on one
// thread ("threadnc" NO) or on several: the built program on the headless back end, a cut
// workpiece loaded from the command line, the command given by script.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../display/png_read.h"
#include "e2e_support.h"
#include "model/dmf_file.h"
#include "model/services.h"
#include "model/work_define.h"
#include "model/work_grid.h"

namespace kx {
namespace {

std::string Example(const std::string& name) {
    return test::FixturePath("../../examples/" + name);
}

// The example's settings with the thread count, the tool image and the markers off (they would
// stand over the part in every picture alike).
std::vector<std::string> Definitions(const test::TempDir& dir, const std::string& threads) {
    std::string settings = test::ReadFileBytes(Example("kirvex.ini"));
    const std::size_t define = settings.find("[Define]\n");
    if (define == std::string::npos) return {};
    settings.insert(define + 9, "TOOL DISPLAY=OFF\nBASIC AXIS=OFF\nthreadnc=" + threads + "\n");
    const std::string ini = dir.write("kirvex.ini", settings);
    return {"-I", ini, "-T", Example("example.ttl"), "-C", Example("fanuc.ctl"), "-M", Example("vmc.mtl")};
}

// A 60 x 40 x 20 block at pitch 0.1 with a pocket of vertical walls, a ramp and a field of
// grooves: its cells are about a pixel wide in the view, so the picture the program shows at
// first skips cells and the full-resolution one does not.
void WriteCutPart(const std::string& path) {
    ResetServices();
    ResetWorkGrid();
    const double mn[3] = {0.0, 0.0, 0.0}, mx[3] = {60.0, 40.0, 20.0};
    ASSERT_EQ(DefineWorkFromBox(mn, mx, 0.1), 1);
    for (int j = 0; j < g_gridNy; ++j)
        for (int i = 0; i < g_gridNx; ++i) {
            float& z = g_workZ[i + j * g_gridNx];
            if (i > 50 && i < 250 && j > 50 && j < 200) z = 6.0f;
            if (i > 300 && i < 560 && j > 40 && j < 160) z = static_cast<float>(20.0 - (i - 300) * 0.05);
            if (i > 300 && i < 560 && j > 220 && j < 360) z = static_cast<float>(17.0 + ((j / 7) % 2) * 2.5);
        }
    g_modelKind = MODEL_GRID;
    ASSERT_EQ(WriteDmfFile(path), DMF_WRITE_OK);
    ResetWorkGrid();
    ResetServices();
}

struct Shown {
    test::PngPixels saved;   // the picture Save Image wrote
    test::PngPixels window;  // the window as it was closed
};

Shown SaveFullResolution(const test::TempDir& dir, const std::string& threads, bool save) {
    std::vector<std::string> args = Definitions(dir, threads);
    for (const char* a : {"-D", "part.dmf"}) args.emplace_back(a);
    const std::string picture = dir.file("saved_" + threads + ".png");
    const std::string script = save ? "wait 500\nfile " + picture + "\ncommand 32889\nwait 200\nclose\n"
                                    : "wait 500\nclose\n";
    const std::string window = dir.file("window_" + threads + (save ? "" : "_first") + ".png");
    EXPECT_EQ(test::RunKirvex(dir, args, script, {"KIRVEX_WINDOW_IMAGE=" + window}), 0) << threads;
    Shown s;
    if (save) s.saved = test::ReadPngPixels(picture);
    s.window = test::ReadPngPixels(window);
    return s;
}

TEST(FullResolutionThreadsE2eTest, SaveImageDrawsTheSamePictureOnEveryThreadCount) {
    test::TempDir dir;
    WriteCutPart(dir.file("part.dmf"));
    const Shown one = SaveFullResolution(dir, "NO", true);
    ASSERT_TRUE(one.saved.ok && one.window.ok);
    for (const char* threads : {"2", "3", "8"}) {
        const Shown many = SaveFullResolution(dir, threads, true);
        ASSERT_TRUE(many.saved.ok && many.window.ok) << threads;
        EXPECT_EQ(many.saved.width, one.saved.width);
        EXPECT_EQ(many.saved.height, one.saved.height);
        EXPECT_TRUE(many.saved.rgb == one.saved.rgb) << threads << " threads";
        EXPECT_TRUE(many.window.rgb == one.window.rgb) << threads << " threads";
    }

    // The saved picture is the view at full resolution, not the first picture: that one skipped
    // cells, so the view of a window closed before Save Image shows other pixels.
    const Shown first = SaveFullResolution(dir, "NO", false);
    ASSERT_TRUE(first.window.ok);
    ASSERT_EQ(first.window.width, one.window.width);
    constexpr int kViewLeft = 140, kViewTop = 15;  // the view: right of the panel, below the NC strip
    ASSERT_EQ(one.saved.width, first.window.width - kViewLeft);
    int differing = 0, part = 0;
    const std::uint8_t* back = &one.saved.rgb[one.saved.rgb.size() - 3];  // the bottom-right corner
    for (int y = 0; y < one.saved.height; ++y)
        for (int x = 0; x < one.saved.width; ++x) {
            const std::uint8_t* s = &one.saved.rgb[(static_cast<std::size_t>(y) * one.saved.width + x) * 3];
            const std::uint8_t* w =
                &first.window.rgb[(static_cast<std::size_t>(y + kViewTop) * first.window.width + x + kViewLeft) * 3];
            differing += s[0] != w[0] || s[1] != w[1] || s[2] != w[2];
            part += s[0] != back[0] || s[1] != back[1] || s[2] != back[2];
        }
    EXPECT_GT(differing, 100);
    EXPECT_GT(part, one.saved.width * one.saved.height / 10);
}

}  // namespace
}  // namespace kx
