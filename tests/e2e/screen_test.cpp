// The program on a real X screen: a run with the window, awaited by the windows' titles, taken with
// xwd; the screen shows the program's window image unscaled, and its view is, pixel for pixel, what
// the headless back end renders for the same state at the same client size.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "../display/png_read.h"
#include "e2e_support.h"
#include "screen_support.h"

namespace kx {
namespace {

using test::Example;
using test::ViewableWindow;
using test::WithExampleDefinitions;

// The example job copied into the test's folder: closing the window writes its settings back,
// and that must not touch the example the repository keeps.

std::vector<std::string> RunArguments(const test::TempDir& dir, int width, int height) {
    return WithExampleDefinitions(dir, {},
                                  {"-D(120,80,0,0,0,-30)", Example(dir, "bracket.nc"), "-X4",
                                   "-(40,30," + std::to_string(width) + "," + std::to_string(height) + ")"});
}

// Every half second: the window find names (none yet while it answers empty) taken with xwd, until
// two pictures in a row are the same; false when that did not happen within tries.
bool SteadyPicture(const std::string& display, const test::TempDir& dir, int tries, std::string& window,
                   platform::Surface& shot, const std::function<std::string()>& find) {
    platform::Surface previous;
    for (int t = 0; t < tries; ++t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        window = find();
        if (window.empty()) continue;
        test::RunCapture({"xwd", "-id", window, "-silent", "-out", dir.file("screen.xwd")}, {"DISPLAY=" + display},
                         dir.file("xwd.txt"));
        if (!test::ReadXwd(dir.file("screen.xwd"), shot)) continue;
        if (previous.width() == shot.width() && previous.height() == shot.height() &&
            std::equal(previous.pixels().begin(), previous.pixels().end(), shot.pixels().begin()))
            return true;
        previous = shot;
    }
    return false;
}

TEST(ScreenE2eTest, ARunWithTheWindowShowsOnScreenWhatTheHeadlessRenderShows) {
    if (!test::ProgramExists("/usr/bin/Xvfb") || !test::ProgramExists("/usr/bin/xwd") ||
        !test::ProgramExists("/usr/bin/xwininfo"))
        GTEST_SKIP() << "Xvfb, xwd and xwininfo are installed by scripts/setup";
    test::TempDir dir;
    test::VirtualScreen screen(dir.path(), 1280, 1024);
    ASSERT_FALSE(screen.display().empty());

    constexpr int kWidth = 900, kHeight = 700;
    std::vector<std::string> args = RunArguments(dir, kWidth, kHeight);
    args.insert(args.begin(), KX_PROGRAM);
    // The test's screen has no desktop session: no session bus for Qt to look for.
    const pid_t kirvex = test::StartProgram(
        args,
        {"DISPLAY=" + screen.display(), "KIRVEX_BACKEND=qt", "KIRVEX_WINDOW_IMAGE=" + dir.file("qt.png"),
         "DBUS_SESSION_BUS_ADDRESS=disabled:"},
        dir.path(), dir.file("out.txt"));
    ASSERT_GT(kirvex, 0);

    // The run's end: the main window is shown, the progress box ("加工中") is gone, and two
    // pictures of the window a moment apart are the same.
    std::string window;
    platform::Surface shot;
    const bool settled = SteadyPicture(screen.display(), dir, 120, window, shot, [&] {
        const std::string main = ViewableWindow(screen.display(), "bracket.nc(example,fanuc,vmc)", dir);
        return ViewableWindow(screen.display(), "\"加工中\"", dir).empty() ? main : std::string();
    });
    ASSERT_TRUE(settled) << "the run did not end on screen";
    // A user closing the window (SIGTERM closes it the same way): the image is written.
    kill(kirvex, SIGTERM);
    EXPECT_EQ(test::WaitProgram(kirvex), 0)
        << test::RunCapture({"cat", dir.file("out.txt")}, {}, dir.file("cat.txt"));
    const test::PngPixels qt = test::ReadPngPixels(dir.file("qt.png"));
    ASSERT_TRUE(qt.ok);
    ASSERT_EQ(qt.width, kWidth);
    ASSERT_EQ(shot.width(), kWidth);
    ASSERT_EQ(shot.height(), kHeight);
    const int menuHeight = kHeight - qt.height;  // the client starts below the menu bar
    ASSERT_GT(menuHeight, 0);

    auto qtPixel = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * qt.width + x) * 3;
        return platform::MakeColour(qt.rgb[i], qt.rgb[i + 1], qt.rgb[i + 2]);
    };
    // The screen shows the whole window image, unscaled.
    int differing = 0;
    for (int y = 0; y < qt.height; ++y)
        for (int x = 0; x < qt.width; ++x) differing += shot.GetPixel(x, y + menuHeight) != qtPixel(x, y);
    EXPECT_EQ(differing, 0);

    // The headless back end at the same client size renders the same view.
    // The same settings as the Qt run left them, as a user starting again would find them.
    const std::string settings = test::ReadFileBytes(dir.file("kirvex.ini"));
    std::vector<std::string> headless = RunArguments(dir, kWidth, qt.height);
    dir.write("kirvex.ini", settings);
    ASSERT_EQ(test::RunKirvex(dir, headless, "wait 4000\nclose\n",
                              {"KIRVEX_WINDOW_IMAGE=" + dir.file("headless.png")}),
              0);
    const test::PngPixels hl = test::ReadPngPixels(dir.file("headless.png"));
    ASSERT_TRUE(hl.ok);
    ASSERT_EQ(hl.width, qt.width);
    ASSERT_EQ(hl.height, qt.height);
    constexpr int kViewLeft = 140, kViewTop = 15;
    int viewDiffering = 0, part = 0;
    const platform::Colour background = qtPixel(qt.width - 1, qt.height - 1);
    for (int y = kViewTop; y < qt.height; ++y)
        for (int x = kViewLeft; x < qt.width; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * hl.width + x) * 3;
            const platform::Colour h = platform::MakeColour(hl.rgb[i], hl.rgb[i + 1], hl.rgb[i + 2]);
            viewDiffering += h != qtPixel(x, y);
            part += h != background;
        }
    EXPECT_EQ(viewDiffering, 0);
    EXPECT_GT(part, (qt.width - kViewLeft) * (qt.height - kViewTop) / 10);  // the machined part, not a blank
}

// A window's place on the screen from xwininfo: left, top, width, height.
struct ScreenRect {
    int left = 0, top = 0, width = 0, height = 0;
};
ScreenRect WindowGeometry(const std::string& display, const std::string& id, const test::TempDir& dir) {
    const std::string info = test::RunCapture({"xwininfo", "-id", id}, {"DISPLAY=" + display}, dir.file("info.txt"));
    auto field = [&](const char* name) {
        const std::size_t at = info.find(name);
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + std::strlen(name));
    };
    return {field("Absolute upper-left X:"), field("Absolute upper-left Y:"), field("Width:"), field("Height:")};
}

TEST(ScreenE2eTest, TheCommandMenuIsAWindowOfItsOwnInTheMainWindowsCornerWithItsButtonsDrawn) {
    if (!test::ProgramExists("/usr/bin/Xvfb") || !test::ProgramExists("/usr/bin/xwd") ||
        !test::ProgramExists("/usr/bin/xwininfo"))
        GTEST_SKIP() << "Xvfb, xwd and xwininfo are installed by scripts/setup";
    test::TempDir dir;
    test::VirtualScreen screen(dir.path(), 1280, 1024);
    ASSERT_FALSE(screen.display().empty());
    // The palette shown at start, no run.
    std::vector<std::string> args =
        WithExampleDefinitions(dir, {KX_PROGRAM}, {"-D(120,80,0,0,0,-30)", "-(40,30,900,700)"});
    std::string settings = test::ReadFileBytes(dir.file("kirvex.ini"));
    settings.replace(settings.find("VIEW_P=0"), 8, "VIEW_P=1");
    dir.write("kirvex.ini", settings);
    const pid_t kirvex = test::StartProgram(
        args, {"DISPLAY=" + screen.display(), "KIRVEX_BACKEND=qt", "DBUS_SESSION_BUS_ADDRESS=disabled:"}, dir.path(),
        dir.file("out.txt"));
    ASSERT_GT(kirvex, 0);

    // The palette beside the shown main window, once its picture stops changing.
    std::string palette, main;
    platform::Surface shot;
    const bool settled = SteadyPicture(screen.display(), dir, 60, palette, shot, [&] {
        main = ViewableWindow(screen.display(), "(example,fanuc,vmc)", dir);
        return main.empty() ? std::string() : ViewableWindow(screen.display(), "\"メニュー\"", dir);
    });
    ASSERT_TRUE(settled) << "the command menu did not show";
    const ScreenRect p = WindowGeometry(screen.display(), palette, dir);
    const ScreenRect m = WindowGeometry(screen.display(), main, dir);
    kill(kirvex, SIGTERM);
    EXPECT_EQ(test::WaitProgram(kirvex), 0);

    // A window of its own (not drawn into the main window), of two columns of ten buttons, inside
    // the main window's bottom-right corner.
    EXPECT_NE(palette, main);
    EXPECT_EQ(p.width, 160);
    EXPECT_EQ(p.height, 304);
    EXPECT_LE(p.left + p.width, m.left + m.width);
    EXPECT_LE(p.top + p.height, m.top + m.height);
    EXPECT_LT(m.left + m.width - (p.left + p.width), 16);
    EXPECT_LT(m.top + m.height - (p.top + p.height), 16);
    // Every button shows its text: dark strokes inside the button, none in the gaps between them.
    auto dark = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const platform::Colour c = shot.GetPixel(x, y);
                n += platform::ColourRed(c) + platform::ColourGreen(c) + platform::ColourBlue(c) < 200;
            }
        return n;
    };
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 2; ++column) {
            const int x = 4 + column * 78, y = 4 + row * 30;
            EXPECT_GT(dark(x + 6, y + 5, x + 68, y + 21), 20) << "button at row " << row << ", column " << column;
        }
    EXPECT_EQ(dark(79, 0, 81, 304), 0);
}

}  // namespace
}  // namespace kx
