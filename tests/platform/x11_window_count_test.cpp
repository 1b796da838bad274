// The other windows on an X screen: the window manager's client list on the root window
// (_NET_CLIENT_LIST) where there is one, the program's own top-level windows where there is none
// (a server without a window manager). Qt starts once per process, so the part on the X screen
// runs in a child process of this test program on a server of its own.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "../e2e/screen_support.h"
#include "platform/host.h"
#include "platform/qt/qt_backend.h"
#include "support/test_support.h"

namespace kx::platform {
namespace {

constexpr const char* kChildMark = "KX_X11_WINDOW_COUNT_CHILD";

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t atom = XCB_ATOM_NONE;
    if (r != nullptr) atom = r->atom;
    std::free(r);
    return atom;
}

// Waits until the server has done everything sent before.
void RoundTrip(xcb_connection_t* c) {
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

TEST(X11WindowCount, OnTheScreenOfTheParentTest) {
    if (std::getenv(kChildMark) == nullptr) GTEST_SKIP() << "runs inside the test below";
    static int argc = 1;
    static char name[] = "test_platform";
    static char* argv[] = {name, nullptr};
    {
        QtBackend qt(argc, argv);
        SetHostBackend(&qt);
        RegisterWindowClass({"KXX11", [](WindowId w, unsigned m, WParam wp, LParam lp) {
                                 return DefWindowProc(w, m, wp, lp);
                             }});
        CreateParams p;
        p.className = "KXX11";
        p.width = 200;
        p.height = 100;
        const WindowId own = CreateWindow(p);
        const WindowId other = CreateWindow(p);
        ShowWindow(own, SW_SHOW);
        ShowWindow(other, SW_SHOW);
        qt.ShowDrawing();
        // No window manager: the program's own windows.
        EXPECT_EQ(CountOtherTopLevelWindows(own), 1);

        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        ASSERT_NE(x11, nullptr);
        xcb_connection_t* c = x11->connection();
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const xcb_atom_t list = Atom(c, "_NET_CLIENT_LIST");
        const auto ownX = static_cast<std::uint32_t>(qt.WidgetOf(own)->winId());
        // A window manager's list: the own window and three others (of other programs).
        const std::uint32_t clients[] = {0x00a00001u, ownX, 0x00a00002u, 0x00c00007u};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, list, XCB_ATOM_WINDOW, 32, 4, clients);
        RoundTrip(c);
        EXPECT_EQ(CountOtherTopLevelWindows(own), 3);
        // An empty list: nothing else on the desktop.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, list, XCB_ATOM_WINDOW, 32, 0, clients);
        RoundTrip(c);
        EXPECT_EQ(CountOtherTopLevelWindows(own), 0);
        // A list of the wrong format is no list.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, list, XCB_ATOM_CARDINAL, 8, 3, "abc");
        RoundTrip(c);
        EXPECT_EQ(CountOtherTopLevelWindows(own), 1);
        xcb_delete_property(c, root, list);
        RoundTrip(c);
        EXPECT_EQ(CountOtherTopLevelWindows(own), 1);
        ResetHost();
        SetHostBackend(nullptr);
    }
}

TEST(X11WindowCount, TheWindowManagersListCountsAndWithoutItTheProgramsOwnWindows) {
    if (std::getenv(kChildMark) != nullptr) GTEST_SKIP() << "the child runs only the test above";
    if (!test::ProgramExists("/usr/bin/Xvfb")) GTEST_SKIP() << "Xvfb is installed by scripts/setup";
    test::TempDir dir;
    test::VirtualScreen screen(dir.path(), 640, 480);
    ASSERT_FALSE(screen.display().empty());
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const pid_t child = test::StartProgram(
        {self, "--gtest_filter=X11WindowCount.OnTheScreenOfTheParentTest"},
        {"DISPLAY=" + screen.display(), "QT_QPA_PLATFORM=xcb", std::string(kChildMark) + "=1",
         "DBUS_SESSION_BUS_ADDRESS=disabled:"},
        dir.path(), dir.file("child.txt"));
    ASSERT_GT(child, 0);
    const int code = test::WaitProgram(child);
    const std::string out = test::ReadFileBytes(dir.file("child.txt"));
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test."), std::string::npos) << out;
    EXPECT_EQ(out.find("SKIPPED"), std::string::npos) << out;
}

}  // namespace
}  // namespace kx::platform
