// The whole window on a real X screen (Xvfb) with the translation file beside the job, taken with
// xwd once its picture stops changing, against a golden picture: the menu bar with its English
// titles, the status panel and the view of the block. The fonts are those scripts/setup installs
// (IPAGothic for every text, Qt's Fusion style for the bar), so the picture is the same on every
// machine set up by it. KX_UPDATE_GOLDEN=1 rewrites the golden from the screen.
//
// Also: a program named on the command line that is not there shows its box on the screen.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "../display/png_read.h"
#include "display/view_png.h"
#include "e2e_support.h"
#include "screen_support.h"

namespace kx {
namespace {

using test::Example;
using test::ViewableWindow;
using test::WithExampleDefinitions;

bool ScreenToolsThere() {
    return test::ProgramExists("/usr/bin/Xvfb") && test::ProgramExists("/usr/bin/xwd") &&
           test::ProgramExists("/usr/bin/xwininfo");
}

// Every half second the window find names, taken with xwd, until two pictures in a row agree.
bool SteadyPicture(const std::string& display, const test::TempDir& dir, int tries, platform::Surface& shot,
                   const std::function<std::string()>& find) {
    platform::Surface previous;
    for (int t = 0; t < tries; ++t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const std::string window = find();
        if (window.empty()) continue;
        test::RunCapture({"xwd", "-id", window, "-silent", "-out", dir.file("screen.xwd")},
                         {"DISPLAY=" + display}, dir.file("xwd.txt"));
        if (!test::ReadXwd(dir.file("screen.xwd"), shot)) continue;
        if (previous.width() == shot.width() && previous.height() == shot.height() &&
            std::equal(previous.pixels().begin(), previous.pixels().end(), shot.pixels().begin()))
            return true;
        previous = shot;
    }
    return false;
}

std::vector<std::string> kQtEnvironment(const std::string& display) {
    // The test's screen has no desktop session: no session bus for Qt to look for.
    return {"DISPLAY=" + display, "KIRVEX_BACKEND=qt", "DBUS_SESSION_BUS_ADDRESS=disabled:"};
}

TEST(WindowGoldenE2eTest, TheWholeWindowWithTheTranslationFileIsTheGoldenPicture) {
    if (!ScreenToolsThere()) GTEST_SKIP() << "Xvfb, xwd and xwininfo are installed by scripts/setup";
    test::TempDir dir;
    test::VirtualScreen screen(dir.path(), 1280, 1024);
    ASSERT_FALSE(screen.display().empty());
    Example(dir, "kirvex.mes");
    const pid_t kirvex =
        test::StartProgram(
            WithExampleDefinitions(dir, {KX_PROGRAM}, {"-D(120,80,0,0,0,-30)", "-(40,30,800,600)"}),
                           kQtEnvironment(screen.display()), dir.path(), dir.file("out.txt"));
    ASSERT_GT(kirvex, 0);
    platform::Surface shot;
    const bool settled = SteadyPicture(screen.display(), dir, 60, shot, [&] {
        return ViewableWindow(screen.display(), "(example,fanuc,vmc)", dir);
    });
    kill(kirvex, SIGTERM);
    EXPECT_EQ(test::WaitProgram(kirvex), 0) << test::ReadFileBytes(dir.file("out.txt"));
    ASSERT_TRUE(settled) << "the window did not show";
    ASSERT_EQ(shot.width(), 800);
    ASSERT_EQ(shot.height(), 600);

    const std::string golden = test::FixturePath("window_english.png");
    if (std::getenv("KX_UPDATE_GOLDEN") != nullptr) {
        ASSERT_EQ(SaveViewAsPng(golden, shot, 0, 0, 800, 600), 1);
    }
    const test::PngPixels want = test::ReadPngPixels(golden);
    ASSERT_TRUE(want.ok) << golden;
    ASSERT_EQ(want.width, 800);
    ASSERT_EQ(want.height, 600);
    int differ = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * 800 + x) * 3;
            differ +=
                shot.GetPixel(x, y) != platform::MakeColour(want.rgb[i], want.rgb[i + 1], want.rgb[i + 2]);
        }
    EXPECT_EQ(differ, 0) << "KX_UPDATE_GOLDEN=1 rewrites " << golden << " when the change is meant";
}

// A program named for the window that is not there: the box "The NC data does not exist." with
// the name as its title comes up over the window (English with the translation file).
TEST(WindowGoldenE2eTest, AMissingProgramShowsItsBoxOnTheScreen) {
    if (!ScreenToolsThere()) GTEST_SKIP() << "Xvfb, xwd and xwininfo are installed by scripts/setup";
    test::TempDir dir;
    test::VirtualScreen screen(dir.path(), 1280, 1024);
    ASSERT_FALSE(screen.display().empty());
    Example(dir, "kirvex.mes");
    const pid_t kirvex = test::StartProgram(
        WithExampleDefinitions(dir, {KX_PROGRAM}, {"nosuch.nc", "-(40,30,800,600)"}),
        kQtEnvironment(screen.display()), dir.path(), dir.file("out.txt"));
    ASSERT_GT(kirvex, 0);
    std::string box;
    for (int t = 0; t < 60 && box.empty(); ++t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        box = ViewableWindow(screen.display(), "\"nosuch.nc\"", dir);
    }
    // The box waits for its OK; the test needs nothing more of the program.
    kill(kirvex, SIGKILL);
    test::WaitProgram(kirvex);
    EXPECT_FALSE(box.empty()) << "no window titled nosuch.nc came up";
}

// Without a display and without a script the same start says what is wrong and ends.
TEST(WindowGoldenE2eTest, AMissingProgramWithoutADisplayIsNamedOnStandardError) {
    test::TempDir dir;
    EXPECT_EQ(test::RunKirvex(dir, {"nosuch.nc"}), 0);
    const std::string out = test::ReadFileBytes(dir.file("out.txt"));
    EXPECT_NE(
        out.find(
            "kirvex: nothing to do: the NC program nosuch.nc does not open (The NC data does not exist.)"),
        std::string::npos)
        << out;
    EXPECT_EQ(out.find("no NC program"), std::string::npos) << out;
}

}  // namespace
}  // namespace kx
