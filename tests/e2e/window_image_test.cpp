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
#include "model/dmf_file.h"
#include "model/services.h"
#include "model/work_define.h"
#include "model/work_grid.h"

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

// The Basic Model difference lines a user asks for with L, + and -: over a 40 x 30 block at pitch 1
// with a slot 5 deep along rows 12..18, compared with the uncut block, every difference lies below
// the reference. In the temporary display they appear over the window at once; in the permanent
// display (its menu item) the same lines are part of the picture, and the key turns them off again.
TEST(WindowImageE2eTest, TheDifferenceLinesShowWhereTheUserLooks) {
    test::TempDir dir;
    ResetServices();
    ResetWorkGrid();
    const double mn[3] = {0.0, 0.0, 0.0}, mx[3] = {40.0, 30.0, 20.0};
    ASSERT_EQ(DefineWorkFromBox(mn, mx, 1.0), 1);
    ASSERT_EQ(WriteDmfFile(dir.file("basic.dmf")), DMF_WRITE_OK);
    for (int j = 12; j <= 18; ++j)
        for (int i = 0; i < g_gridNx; ++i) g_workZ[i + j * g_gridNx] = 15.0f;
    g_modelKind = MODEL_GRID;
    ASSERT_EQ(WriteDmfFile(dir.file("work.dmf")), DMF_WRITE_OK);
    ResetWorkGrid();
    ResetServices();

    auto view = [&](const std::string& actions) {
        std::vector<std::string> args = Definitions(dir);
        for (const char* a : {"-D", "work.dmf", "-K", "basic.dmf"}) args.emplace_back(a);
        EXPECT_EQ(test::RunKirvex(dir, args, "wait 500\n" + actions + "wait 200\nclose\n",
                                  {"KIRVEX_WINDOW_IMAGE=" + dir.file("view.png")}),
                  0)
            << actions;
        return test::ReadPngPixels(dir.file("view.png"));
    };
    const test::PngPixels none = view("");
    const test::PngPixels all = view("key L\n");
    const test::PngPixels minus = view("key 109\n");  // the keypad's minus
    const test::PngPixels plus = view("key 107\n");   // the keypad's plus
    const test::PngPixels always = view("command 32892\nkey L\n");
    const test::PngPixels alwaysOff = view("command 32892\nkey L\nkey L\n");
    const test::PngPixels backToTemporary = view("command 32892\ncommand 32891\nkey L\n");
    for (const test::PngPixels* p : {&none, &all, &minus, &plus, &always, &alwaysOff, &backToTemporary}) {
        ASSERT_TRUE(p->ok);
        ASSERT_EQ(p->width, none.width);
        ASSERT_EQ(p->height, none.height);
    }
    // The view: right of the panel's 140-pixel column and below the 15-pixel NC-data strip.
    constexpr int kViewLeft = 140, kViewTop = 15;
    auto pixel = [](const test::PngPixels& p, int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * p.width + x) * 3;
        return (std::uint32_t{p.rgb[i]} << 16) | (std::uint32_t{p.rgb[i + 1]} << 8) | p.rgb[i + 2];
    };
    // The pixels of the view where a picture differs from the one without lines, and their colours.
    auto lines = [&](const test::PngPixels& p, std::vector<std::uint32_t>& colours) {
        int count = 0;
        for (int y = kViewTop; y < p.height; ++y)
            for (int x = kViewLeft; x < p.width; ++x) {
                const std::uint32_t c = pixel(p, x, y);
                if (c == pixel(none, x, y)) continue;
                ++count;
                if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
            }
        return count;
    };
    auto sameView = [&](const test::PngPixels& a, const test::PngPixels& b) {
        for (int y = kViewTop; y < a.height; ++y)
            for (int x = kViewLeft; x < a.width; ++x)
                if (pixel(a, x, y) != pixel(b, x, y)) return false;
        return true;
    };
    std::vector<std::uint32_t> colours;
    // 41 lattice columns across the 7 slot rows, each a line 5 mm long: well over a hundred pixels,
    // all in the one pen of the minus side.
    EXPECT_GT(lines(all, colours), 100);
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_NE(colours[0], pixel(none, none.width - 1, none.height - 1));
    EXPECT_TRUE(sameView(minus, all));
    EXPECT_TRUE(sameView(plus, none));  // nothing lies above the reference
    EXPECT_TRUE(sameView(always, all));
    EXPECT_TRUE(sameView(alwaysOff, none));
    EXPECT_TRUE(sameView(backToTemporary, all));
}

}  // namespace
}  // namespace kx
