// The program on a real X screen: a run with the window, awaited by the windows' titles, taken with
// xwd; the screen shows the program's window image unscaled, and its view is, pixel for pixel, what
// the headless back end renders for the same state at the same client size.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "../display/png_read.h"
#include "e2e_support.h"
#include "screen_support.h"

namespace kx {
namespace {

std::string Example(const std::string& name) {
    return test::FixturePath("../../examples/" + name);
}

std::vector<std::string> RunArguments(int width, int height) {
    return {"-I",         Example("kirvex.ini"),
            "-T",         Example("example.ttl"),
            "-C",         Example("fanuc.ctl"),
            "-M",         Example("vmc.mtl"),
            "-D(120,80,0,0,0,-30)",
            Example("bracket.nc"),
            "-X4",
            "-(40,30," + std::to_string(width) + "," + std::to_string(height) + ")"};
}

// The id of the viewable window whose title holds text; empty while there is none.
std::string ViewableWindow(const std::string& display, const std::string& text, const test::TempDir& dir) {
    const std::string tree = test::RunCapture({"xwininfo", "-root", "-tree"}, {"DISPLAY=" + display}, dir.file("tree.txt"));
    std::size_t at = 0;
    while ((at = tree.find(text, at)) != std::string::npos) {
        const std::size_t lineStart = tree.rfind('\n', at) + 1;
        const std::size_t idStart = tree.find("0x", lineStart);
        const std::string id = tree.substr(idStart, tree.find(' ', idStart) - idStart);
        const std::string info = test::RunCapture({"xwininfo", "-id", id}, {"DISPLAY=" + display}, dir.file("info.txt"));
        if (info.find("IsViewable") != std::string::npos) return id;
        at += text.size();
    }
    return {};
}

TEST(ScreenE2eTest, ARunWithTheWindowShowsOnScreenWhatTheHeadlessRenderShows) {
    if (!test::ProgramExists("/usr/bin/Xvfb") || !test::ProgramExists("/usr/bin/xwd") ||
        !test::ProgramExists("/usr/bin/xwininfo"))
        GTEST_SKIP() << "Xvfb, xwd and xwininfo are installed by scripts/setup";
    test::TempDir dir;
    test::VirtualScreen screen(dir.path(), 1280, 1024);
    ASSERT_FALSE(screen.display().empty());

    constexpr int kWidth = 900, kHeight = 700;
    std::vector<std::string> args = RunArguments(kWidth, kHeight);
    args.insert(args.begin(), KX_PROGRAM);
    const pid_t kirvex = test::StartProgram(
        args, {"DISPLAY=" + screen.display(), "KIRVEX_BACKEND=qt", "KIRVEX_WINDOW_IMAGE=" + dir.file("qt.png")},
        dir.path(), dir.file("out.txt"));
    ASSERT_GT(kirvex, 0);

    // The run's end: the main window is shown, the progress box ("加工中") is gone, and two
    // pictures of the window a moment apart are the same.
    std::string window;
    platform::Surface shot, previous;
    bool settled = false;
    for (int tries = 0; tries < 120 && !settled; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        window = ViewableWindow(screen.display(), "bracket.nc(example,fanuc,vmc)", dir);
        if (window.empty() || !ViewableWindow(screen.display(), "\"加工中\"", dir).empty()) continue;
        test::RunCapture({"xwd", "-id", window, "-silent", "-out", dir.file("screen.xwd")},
                         {"DISPLAY=" + screen.display()}, dir.file("xwd.txt"));
        if (!test::ReadXwd(dir.file("screen.xwd"), shot)) continue;
        settled = previous.width() == shot.width() && previous.height() == shot.height() &&
                  std::equal(previous.pixels().begin(), previous.pixels().end(), shot.pixels().begin());
        previous = shot;
    }
    ASSERT_TRUE(settled) << "the run did not end on screen";
    // A user closing the window (SIGTERM closes it the same way): the image is written.
    kill(kirvex, SIGTERM);
    EXPECT_EQ(test::WaitProgram(kirvex), 0);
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
    const std::vector<std::string> headless = RunArguments(kWidth, qt.height);
    ASSERT_EQ(test::RunKirvex(dir, headless, "wait 4000\nclose\n", {"KIRVEX_WINDOW_IMAGE=" + dir.file("headless.png")}),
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

}  // namespace
}  // namespace kx
