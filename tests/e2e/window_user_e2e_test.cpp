// What a user at the window meets during and after a run, through the built program: the print
// of a script that names a file writes that PDF; on a real X screen the progress box of a run shows
// its bar and percentage, and closing the window in the middle of a long run ends the run and the
// program as the abort key and a close would.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "../display/png_read.h"
#include "e2e_support.h"
#include "platform/files.h"
#include "screen_support.h"

namespace kx {
namespace {

using test::ReadPpm;

using test::Example;
using test::ViewableWindow;
using test::WithExampleDefinitions;

bool Near(platform::Colour a, platform::Colour b) {
    return std::abs(platform::ColourRed(a) - platform::ColourRed(b)) <= 3 &&
           std::abs(platform::ColourGreen(a) - platform::ColourGreen(b)) <= 3 &&
           std::abs(platform::ColourBlue(a) - platform::ColourBlue(b)) <= 3;
}

TEST(WindowUserE2eTest, APrintToAFileWritesThePdfOfTheViewOnePagePerCopy) {
    if (!test::ProgramExists("/usr/bin/pdftoppm")) GTEST_SKIP() << "pdftoppm is installed by scripts/setup";
    test::TempDir dir;
    const std::vector<std::string> args =
        WithExampleDefinitions(dir, {}, {"-D(120,80,0,0,0,-30)", Example(dir, "bracket.nc"), "-X4",
                                         "-(40,30,800,600)"});
    const std::string pdf = dir.file("view.pdf");
    // The run starts just after the first paint; the print comes once it has machined the part.
    ASSERT_EQ(
        test::RunKirvex(dir, args, "wait 1000\nprint ok copies=2 file=" + pdf + "\ncommand 32815\nclose\n",
                        {"KIRVEX_WINDOW_IMAGE=" + dir.file("window.png")}),
        0)
        << test::ReadFileBytes(dir.file("out.txt"));
    ASSERT_TRUE(platform::FileExists(pdf));

    // At the screen's 96 pixels an inch the page holds the view at its own size, at the corner.
    ASSERT_EQ(test::RunCapture({"pdftoppm", "-r", "96", pdf, dir.file("page")}, {}, dir.file("pdftoppm.txt")),
              "");
    platform::Surface first, second;
    ASSERT_TRUE(ReadPpm(dir.file("page-1.ppm"), first));
    ASSERT_TRUE(ReadPpm(dir.file("page-2.ppm"), second));
    EXPECT_FALSE(platform::FileExists(dir.file("page-3.ppm")));
    EXPECT_GT(first.width(), first.height());  // landscape
    const test::PngPixels window = test::ReadPngPixels(dir.file("window.png"));
    ASSERT_TRUE(window.ok);
    // The view fills the client area right of the panel and below the control-point row.
    constexpr int kViewLeft = 140, kViewTop = 15;
    const int viewW = window.width - kViewLeft, viewH = window.height - kViewTop;
    ASSERT_LT(viewW, first.width());
    ASSERT_LT(viewH, first.height());
    auto windowPixel = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * window.width + x) * 3;
        return platform::MakeColour(window.rgb[i], window.rgb[i + 1], window.rgb[i + 2]);
    };
    for (const platform::Surface* page : {&first, &second}) {
        int same = 0, notBackground = 0;
        const platform::Colour background = windowPixel(window.width - 1, window.height - 1);
        for (int y = 2; y < viewH - 2; y += 3)
            for (int x = 2; x < viewW - 2; x += 3) {
                same += Near(page->GetPixel(x, y), windowPixel(x + kViewLeft, y + kViewTop));
                notBackground += windowPixel(x + kViewLeft, y + kViewTop) != background;
            }
        const int samples = ((viewH - 4 + 2) / 3) * ((viewW - 4 + 2) / 3);
        EXPECT_GT(same, samples * 97 / 100);
        EXPECT_GT(notBackground, samples / 20);  // the part is in the picture, not only the background
        // Beyond the picture the sheet is blank.
        EXPECT_TRUE(Near(page->GetPixel(viewW + 10, 10), platform::MakeColour(255, 255, 255)));
        EXPECT_TRUE(Near(page->GetPixel(10, viewH + 10), platform::MakeColour(255, 255, 255)));
    }
}

// Key X starts a second instance of the program; it must not read our standard input, where this
// session's script comes from. The session reads its script from a pipe that the test keeps open:
// once the session has ended, a second instance that had been given the pipe would still hold it,
// waiting for script lines (the default options name no program it could run).
TEST(WindowUserE2eTest, KeyXStartsTheSecondInstanceWithNothingOnItsStandardInput) {
    test::TempDir dir;
    const std::string fifo = dir.file("script.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const pid_t kirvex = test::StartKirvexIn(dir.path(), {}, fifo);
    ASSERT_GT(kirvex, 0);
    const int script = open(fifo.c_str(), O_WRONLY);  // meets the session's open of its end
    ASSERT_GE(script, 0);
    const std::string lines = "key X\nwait 1500\nclose\n";
    ASSERT_EQ(write(script, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    EXPECT_EQ(test::WaitKirvex(kirvex, 60000), 0) << test::ReadFileBytes(dir.file("out.txt"));
    // A pipe with no reader left reports an error to its writer.
    pollfd p{script, POLLOUT, 0};
    ASSERT_EQ(poll(&p, 1, 0), 1);
    EXPECT_NE(p.revents & POLLERR, 0) << "a started instance holds the session's standard input";
    close(script);  // an instance that held it reads the end of its script now, and ends
}

// ---- on a real X screen ----

// What a window manager sends when the user clicks a window's close button.
bool SendCloseRequest(const std::string& display, const std::string& windowId) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (c == nullptr || xcb_connection_has_error(c) != 0) {
        if (c != nullptr) xcb_disconnect(c);
        return false;
    }
    auto atom = [c](const char* name) {
        const xcb_intern_atom_cookie_t cookie =
            xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
        const xcb_atom_t a = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    };
    const xcb_window_t window = static_cast<xcb_window_t>(std::stoul(windowId, nullptr, 16));
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    // A round trip before the connection goes: the server drops the requests of a client whose
    // connection it finds closed before it has handled them, and a busy server (a run repaints the
    // window many times a second) often finds it so. A window manager keeps its connection.
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const bool ok = focus != nullptr;
    std::free(focus);
    xcb_disconnect(c);
    return ok;
}

// The program's exit status once it has ended within limitMs; kTimedOut while it runs on.
int EndedWithin(pid_t pid, int limitMs) {
    int status = 0;
    for (int waited = 0; waited <= limitMs; waited += 10) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
        if (done < 0 && errno != EINTR) return -1000;
        usleep(10000);
    }
    return test::kTimedOut;
}

// A program that a run with the window takes minutes over: many long cuts through the block.
std::string LongProgram() {
    std::string nc =
        "%\nO2000\nG21 G17 G40 G49 G80 G90\nG54\nT2 M06\nS8000 M03\nG00 X-10. Y0.\nG43 Z10. H2\n";
    for (int pass = 0; pass < 400; ++pass) {
        const double y = (pass % 80) + 0.5;
        nc += "G01 Z-" + std::to_string(1 + pass / 80) + ". F600\n";
        nc += "G01 X130. Y" + std::to_string(y) + " F600\n";
        nc += "G01 X-10.\n";
    }
    nc += "G00 Z50.\nM05\nM30\n%\n";
    return nc;
}

TEST(WindowUserE2eTest, OnScreenTheProgressBoxShowsItsBarAndAClosedWindowEndsTheRunningProgram) {
    if (!test::ProgramExists("/usr/bin/Xvfb") || !test::ProgramExists("/usr/bin/xwd") ||
        !test::ProgramExists("/usr/bin/xwininfo"))
        GTEST_SKIP() << "Xvfb, xwd and xwininfo are installed by scripts/setup";
    test::TempDir dir;
    test::VirtualScreen screen(dir.path(), 1280, 1024);
    ASSERT_FALSE(screen.display().empty());
    const std::string nc = dir.write("long.nc", LongProgram());
    const std::vector<std::string> args =
        WithExampleDefinitions(dir, {KX_PROGRAM}, {"-D(120,80,0,0,0,-30)", nc, "-X2", "-(40,30,900,700)"});
    const pid_t kirvex = test::StartProgram(
        args, {"DISPLAY=" + screen.display(), "KIRVEX_BACKEND=qt", "DBUS_SESSION_BUS_ADDRESS=disabled:"},
        dir.path(), dir.file("out.txt"));
    ASSERT_GT(kirvex, 0);

    // The box of the run ("加工中"), once it has shown some progress.
    std::string box, main;
    platform::Surface shot;
    int filled = 0;
    for (int t = 0; t < 240 && filled == 0; ++t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        box = ViewableWindow(screen.display(), "\"加工中\"", dir);
        if (box.empty()) continue;
        test::RunCapture({"xwd", "-id", box, "-silent", "-out", dir.file("box.xwd")},
                         {"DISPLAY=" + screen.display()}, dir.file("xwd.txt"));
        if (!test::ReadXwd(dir.file("box.xwd"), shot)) continue;
        filled = 0;
        for (int x = 0; x < shot.width(); ++x)
            filled += shot.GetPixel(x, 33) == platform::MakeColour(0, 120, 215);
    }
    main = ViewableWindow(screen.display(), "long.nc", dir);
    ASSERT_FALSE(box.empty()) << "no progress box";
    ASSERT_EQ(shot.width(), 200);
    ASSERT_EQ(shot.height(), 48);
    EXPECT_GT(filled, 0);
    EXPECT_LT(filled, 186);  // the run is far from its end
    // The percentage is written in the top row, right of the label.
    int dark = 0;
    for (int y = 2; y < 24; ++y)
        for (int x = 120; x < 196; ++x) {
            const platform::Colour c = shot.GetPixel(x, y);
            dark += platform::ColourRed(c) + platform::ColourGreen(c) + platform::ColourBlue(c) < 200;
        }
    EXPECT_GT(dark, 10);

    // The user closes the window once in the middle of the run: the run ends as aborted and the
    // program ends. The limit only guards against a program that would run on to the end of its NC
    // program, minutes later; it is killed then.
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(SendCloseRequest(screen.display(), main));
    int status = EndedWithin(kirvex, 20000);
    if (status == test::kTimedOut) status = test::WaitKirvex(kirvex, 0);  // killed: still kTimedOut
    EXPECT_EQ(status, 0) << test::ReadFileBytes(dir.file("out.txt"));
}

// The abort key in the middle of a run, pressed on the window through the X server: the progress
// box goes, and the screen shows the view under it again as the program drew it.
TEST(WindowUserE2eTest, OnScreenTheViewUnderTheProgressBoxIsBackAfterAnEarlyStop) {
    if (!test::ProgramExists("/usr/bin/Xvfb") || !test::ProgramExists("/usr/bin/xwd") ||
        !test::ProgramExists("/usr/bin/xwininfo") || !test::ProgramExists("/usr/bin/xdotool"))
        GTEST_SKIP() << "Xvfb, xwd, xwininfo and xdotool are installed by scripts/setup";
    test::TempDir dir;
    test::VirtualScreen screen(dir.path(), 1280, 1024);
    ASSERT_FALSE(screen.display().empty());
    const std::string nc = dir.write("long.nc", LongProgram());
    const std::vector<std::string> args =
        WithExampleDefinitions(dir, {KX_PROGRAM}, {"-D(120,80,0,0,0,-30)", nc, "-X2", "-(40,30,900,700)"});
    const pid_t kirvex = test::StartProgram(
        args,
        {"DISPLAY=" + screen.display(), "KIRVEX_BACKEND=qt", "DBUS_SESSION_BUS_ADDRESS=disabled:",
         "KIRVEX_WINDOW_IMAGE=" + dir.file("window.png")},
        dir.path(), dir.file("out.txt"));
    ASSERT_GT(kirvex, 0);
    std::string box;
    for (int t = 0; t < 240 && box.empty(); ++t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        box = ViewableWindow(screen.display(), "\"加工中\"", dir);
    }
    const std::string main = ViewableWindow(screen.display(), "long.nc", dir);
    ASSERT_FALSE(box.empty()) << "no progress box";
    ASSERT_FALSE(main.empty());
    const std::string geometry =
        test::RunCapture({"xwininfo", "-id", box}, {"DISPLAY=" + screen.display()}, dir.file("info.txt"));
    const std::string mainGeometry =
        test::RunCapture({"xwininfo", "-id", main}, {"DISPLAY=" + screen.display()}, dir.file("info.txt"));
    auto field = [](const std::string& info, const char* name) {
        const std::size_t at = info.find(name);
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + std::strlen(name));
    };
    const int boxX = field(geometry, "Absolute upper-left X:") - field(mainGeometry, "Absolute upper-left X:");
    const int boxY = field(geometry, "Absolute upper-left Y:") - field(mainGeometry, "Absolute upper-left Y:");
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    // The pointer on the view (the keyboard follows it on a screen without a window manager), and
    // the key as the keyboard gives it.
    // The run looks at the key now and then: the user holds it a moment.
    test::RunCapture({"xdotool", "mousemove", "600", "400", "keydown", "--window", main, "Escape", "sleep", "0.5",
                      "keyup", "--window", main, "Escape"},
                     {"DISPLAY=" + screen.display()}, dir.file("xdotool.txt"));
    bool gone = false;
    for (int t = 0; t < 120 && !gone; ++t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        gone = ViewableWindow(screen.display(), "\"加工中\"", dir).empty();
    }
    EXPECT_TRUE(gone) << "the abort key left the progress box";
    const std::vector<platform::Surface> shots = test::WindowShots(screen.display(), main, dir, 8);
    kill(kirvex, SIGTERM);
    EXPECT_EQ(test::WaitKirvex(kirvex, 60000), 0) << test::ReadFileBytes(dir.file("out.txt"));

    const test::PngPixels window = test::ReadPngPixels(dir.file("window.png"));
    ASSERT_TRUE(window.ok);
    ASSERT_FALSE(shots.empty());
    int fewest = -1;
    for (const platform::Surface& shot : shots) {
        const int top = shot.height() - window.height;  // the menu bar
        ASSERT_GE(top, 0);
        ASSERT_EQ(shot.width(), window.width);
        ASSERT_GE(boxY, top);
        int differ = 0;
        for (int y = boxY; y < boxY + 48 && y < shot.height(); ++y)
            for (int x = boxX; x < boxX + 200 && x < window.width; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y - top) * window.width + x) * 3;
                differ += shot.GetPixel(x, y) !=
                          platform::MakeColour(window.rgb[i], window.rgb[i + 1], window.rgb[i + 2]);
            }
        fewest = fewest < 0 ? differ : std::min(fewest, differ);
    }
    EXPECT_EQ(fewest, 0) << "the place of the progress box is not the view the program drew";
}

// NC Data > Select, clicked and typed as a user would (xdotool through the X server): Qt's file
// dialog opens, and the program typed into it is the one the window then holds.
TEST(WindowUserE2eTest, NcDataSelectOpensTheFileDialogAndTheChosenProgramIsLoaded) {
    if (!test::ProgramExists("/usr/bin/Xvfb") || !test::ProgramExists("/usr/bin/xwininfo") ||
        !test::ProgramExists("/usr/bin/xdotool"))
        GTEST_SKIP() << "Xvfb, xwininfo and xdotool are installed by scripts/setup";
    test::TempDir dir;
    test::VirtualScreen screen(dir.path(), 1280, 1024);
    ASSERT_FALSE(screen.display().empty());
    const std::string nc = Example(dir, "bracket.nc");
    const std::vector<std::string> args =
        WithExampleDefinitions(dir, {KX_PROGRAM}, {"-D(120,80,0,0,0,-30)", "-(40,30,900,700)"});
    const std::vector<std::string> env = {"DISPLAY=" + screen.display(), "KIRVEX_BACKEND=qt",
                                          "DBUS_SESSION_BUS_ADDRESS=disabled:",
                                          "KIRVEX_WINDOW_IMAGE=" + dir.file("window.png")};
    const pid_t kirvex = test::StartProgram(args, env, dir.path(), dir.file("out.txt"));
    ASSERT_GT(kirvex, 0);
    auto waitFor = [&](const std::string& title) {
        for (int t = 0; t < 120; ++t) {
            const std::string id = ViewableWindow(screen.display(), title, dir);
            if (!id.empty()) return id;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return std::string();
    };
    auto xdotool = [&](const std::vector<std::string>& words) {
        std::vector<std::string> command = {"xdotool"};
        command.insert(command.end(), words.begin(), words.end());
        test::RunCapture(command, {"DISPLAY=" + screen.display()}, dir.file("xdotool.txt"));
    };
    ASSERT_FALSE(waitFor("(example,fanuc,vmc)").empty()) << "the window did not show";
    // The menu bar's first title at the window's top-left corner, then its item "選択(&S)".
    std::string dialog;
    for (int attempt = 0; attempt < 3 && dialog.empty(); ++attempt) {
        xdotool({"mousemove", "60", "37", "click", "1"});
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        xdotool({"key", "s"});
        for (int t = 0; t < 20 && dialog.empty(); ++t) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            dialog = ViewableWindow(screen.display(), "\"NCデータファイル\"", dir);
        }
    }
    ASSERT_FALSE(dialog.empty()) << "no file dialog";
    xdotool({"type", "--delay", "20", nc});
    xdotool({"key", "Return"});
    const std::string main = waitFor("bracket.nc(example,fanuc,vmc)");
    EXPECT_FALSE(main.empty()) << "the chosen program is not in the title";
    EXPECT_TRUE(ViewableWindow(screen.display(), "\"NCデータファイル\"", dir).empty());
    // The screen's picture of the window, taken a few times while the toolkit may still be painting.
    const std::vector<platform::Surface> shots =
        !main.empty() ? test::WindowShots(screen.display(), main, dir, 8) : std::vector<platform::Surface>{};
    kill(kirvex, SIGTERM);
    EXPECT_EQ(test::WaitKirvex(kirvex, 60000), 0) << test::ReadFileBytes(dir.file("out.txt"));

    // The panel's top row (the NC cell holds the chosen program) on the screen is the row of the
    // window's own picture at its close: the program drew it when the dialog ended, and the screen
    // showed it then, not only at the next message.
    const test::PngPixels window = test::ReadPngPixels(dir.file("window.png"));
    ASSERT_TRUE(window.ok);
    ASSERT_FALSE(shots.empty());
    constexpr int kPanelRow = 15;
    int fewest = -1;
    for (const platform::Surface& shot : shots) {
        const int top = shot.height() - window.height;  // the menu bar
        ASSERT_GE(top, 0);
        ASSERT_EQ(shot.width(), window.width);
        int differ = 0;
        for (int y = 0; y < kPanelRow; ++y)
            for (int x = 0; x < window.width; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * window.width + x) * 3;
                differ += shot.GetPixel(x, y + top) !=
                          platform::MakeColour(window.rgb[i], window.rgb[i + 1], window.rgb[i + 2]);
            }
        fewest = fewest < 0 ? differ : std::min(fewest, differ);
    }
    EXPECT_EQ(fewest, 0) << "the NC cell on the screen is not the one the program drew";
}

}  // namespace
}  // namespace kx
