// The picture a user sees after an unattended run with the window: the window image that the
// headless back end writes when the window closes is the machined part, and its view equals, pixel
// for pixel, what a fresh start of the program shows for the saved result (the status panel
// beside it shows each run's own state).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "../display/png_read.h"
#include "e2e_support.h"

namespace kx {
namespace {

std::string Example(const std::string& name) {
    return test::FixturePath("../../examples/" + name);
}

// The settings are a copy in the run's folder: a window the user closes writes them back. The
// tool image and the markers are off: they stand wherever each run left its control point, and
// the comparison is of the machined part.
std::vector<std::string> Definitions(const test::TempDir& dir) {
    std::string settings = test::ReadFileBytes(Example("kirvex.ini"));
    const std::size_t define = settings.find("[Define]\n");
    if (define == std::string::npos) return {};
    settings.insert(define + 9, "TOOL DISPLAY=OFF\nBASIC AXIS=OFF\n");
    const std::string ini = dir.write("kirvex.ini", settings);
    return {"-I", ini, "-T", Example("example.ttl"),
            "-C", Example("fanuc.ctl"),  "-M", Example("vmc.mtl")};
}

TEST(WindowImageE2eTest, ARunWithTheWindowShowsWhatAFreshRenderOfItsResultShows) {
    test::TempDir dir;
    std::vector<std::string> run = Definitions(dir);
    ASSERT_FALSE(run.empty()) << "the example settings have no [Define] section";
    for (const char* a : {"-D(120,80,0,0,0,-30)"}) run.emplace_back(a);
    run.push_back(Example("bracket.nc"));
    for (const char* a : {"-X5", "-O", "result.dmf"}) run.emplace_back(a);
    ASSERT_EQ(test::RunKirvex(dir, run, "", {"KIRVEX_WINDOW_IMAGE=" + dir.file("after_run.png")}), 0);

    // A new start that only loads the saved result and is closed by the user once it is drawn.
    std::vector<std::string> show = Definitions(dir);
    show.push_back("-D");
    show.push_back(dir.file("result.dmf"));
    ASSERT_EQ(
        test::RunKirvex(dir, show, "wait 1000\nclose\n", {"KIRVEX_WINDOW_IMAGE=" + dir.file("fresh.png")}),
        0);

    const test::PngPixels after = test::ReadPngPixels(dir.file("after_run.png"));
    const test::PngPixels fresh = test::ReadPngPixels(dir.file("fresh.png"));
    ASSERT_TRUE(after.ok);
    ASSERT_TRUE(fresh.ok);
    ASSERT_EQ(after.width, fresh.width);
    ASSERT_EQ(after.height, fresh.height);
    // The view: right of the panel's 140-pixel column and below the 15-pixel NC-data strip.
    constexpr int kViewLeft = 140, kViewTop = 15;
    int differing = 0;
    for (int y = kViewTop; y < after.height; ++y)
        for (int x = kViewLeft; x < after.width; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * after.width + x) * 3;
            differing += after.rgb[i] != fresh.rgb[i] || after.rgb[i + 1] != fresh.rgb[i + 1] ||
                         after.rgb[i + 2] != fresh.rgb[i + 2];
        }
    EXPECT_EQ(differing, 0);

    // Not an empty view: the bottom-right corner is background, and a good share of the view
    // shows the part in other colours (several shades of it: the faces and the cuts).
    auto pixel = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * after.width + x) * 3;
        return (std::uint32_t{after.rgb[i]} << 16) | (std::uint32_t{after.rgb[i + 1]} << 8) |
               after.rgb[i + 2];
    };
    const std::uint32_t background = pixel(after.width - 1, after.height - 1);
    int part = 0;
    std::vector<std::uint32_t> shades;
    for (int y = kViewTop; y < after.height; ++y) {
        for (int x = kViewLeft; x < after.width; ++x) {
            const std::uint32_t p = pixel(x, y);
            if (p == background || p == 0) continue;
            ++part;
            if (shades.size() < 64 && std::find(shades.begin(), shades.end(), p) == shades.end())
                shades.push_back(p);
        }
    }
    EXPECT_GT(part, (after.width - kViewLeft) * (after.height - kViewTop) / 10);
    EXPECT_GT(shades.size(), 8u);
}

TEST(WindowImageE2eTest, TheCommandMenusButtonsTurnTheViewAsTheirKeysDo) {
    // The same block three times: " XZ " and "Up" clicked on the palette, the keys 8 and U, and
    // nothing at all.
    auto view = [](const std::string& actions) {
        test::TempDir dir;
        std::vector<std::string> args = Definitions(dir);
        std::string settings = test::ReadFileBytes(dir.file("kirvex.ini"));
        settings.replace(settings.find("VIEW_P=0"), 8, "VIEW_P=1");
        dir.write("kirvex.ini", settings);
        args.emplace_back("-D(120,80,0,0,0,-30)");
        EXPECT_EQ(test::RunKirvex(dir, args, "wait 500\n" + actions + "wait 500\nclose\n",
                                  {"KIRVEX_WINDOW_IMAGE=" + dir.file("view.png")}),
                  0);
        return test::ReadPngPixels(dir.file("view.png"));
    };
    const test::PngPixels palette = view("click 226 216\nclick 226 182\n");
    const test::PngPixels keys = view("key 8\nkey U\n");
    const test::PngPixels untouched = view("");
    ASSERT_TRUE(palette.ok && keys.ok && untouched.ok);
    ASSERT_EQ(palette.width, keys.width);
    ASSERT_EQ(palette.height, keys.height);
    ASSERT_EQ(palette.width, untouched.width);
    ASSERT_EQ(palette.height, untouched.height);
    EXPECT_TRUE(palette.rgb == keys.rgb);
    EXPECT_FALSE(palette.rgb == untouched.rgb);
}

}  // namespace
}  // namespace kx
