// The command menu on the Qt back end (offscreen): a window of its own where the program places it,
// whose button, clicked by the user, sends its key while the palette is the foreground window and
// then hands the keyboard back to the main window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QWidget>

#include <vector>

#include "../platform/qt_shared.h"
#include "app/main_window.h"
#include "app/menus.h"
#include "display/lattice.h"
#include "model/services.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "ui/command_menu.h"

namespace kx {
namespace {

using namespace platform;

struct KeySeen {
    int key = 0;
    WindowId foreground = NO_WINDOW;
    int skip = 0;
};
std::vector<KeySeen> g_keys;

LResult KeysOnly(WindowId w, unsigned m, WParam wp, LParam lp) {
    if (m == WM_KEYDOWN) {
        g_keys.push_back({static_cast<int>(wp), GetForegroundWindow(), display::g_skipNextPick});
        return 0;
    }
    return DefWindowProc(w, m, wp, lp);
}

QPushButton* ButtonWithText(QWidget* dialog, const QString& text) {
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// Lets the toolkit and the host answer what happened, as the message loop does between messages.
void Settle(QtBackend& backend) {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        backend.WaitForEvents(NowMs());
        PumpReadyMessages();
    }
}

TEST(CommandMenuOnQt, AClickedButtonSendsItsKeyFromThePaletteAndTheKeyboardGoesBackToTheMainWindow) {
    QtBackend& backend = SharedQt();
    ResetHost();
    SetHostBackend(&backend);
    ResetServices();
    ResetMainWindow();
    ResetMenuTexts();
    UseVirtualClock(1000);
    g_keys.clear();
    RegisterWindowClass({"KEYS", KeysOnly});
    CreateParams p;
    p.className = "KEYS";
    p.x = 0;
    p.y = 0;
    p.width = 800;
    p.height = 600;
    const WindowId main = CreateWindow(p);
    ShowWindow(main, SW_SHOW);
    g_mainWindow = main;
    CreateCommandMenu(main);
    ASSERT_NE(g_commandMenuDialog, NO_WINDOW);
    QWidget* palette = backend.WidgetOf(g_commandMenuDialog);
    ASSERT_NE(palette, nullptr);
    EXPECT_NE(palette, backend.WidgetOf(main));
    EXPECT_TRUE(palette->isWindow());

    // The program places it; the toolkit's window follows.
    const Rect outer = GetWindowRect(g_commandMenuDialog);
    MoveWindow(g_commandMenuDialog, 600, 280, outer.width(), outer.height(), false);
    Settle(backend);
    EXPECT_TRUE(palette->isVisible());
    EXPECT_EQ(palette->pos(), QPoint(600, 280));

    // The user clicks "拡大(&W)": the click activates the palette, then presses the button.
    QPushButton* wide = ButtonWithText(palette, QString::fromUtf8("拡大(&W)"));
    ASSERT_NE(wide, nullptr);
    palette->activateWindow();
    QCoreApplication::processEvents();
    wide->click();
    Settle(backend);
    ASSERT_EQ(g_keys.size(), 1u);
    EXPECT_EQ(g_keys[0].key, 'W');
    EXPECT_EQ(g_keys[0].foreground, g_commandMenuDialog);  // not the front window: the palette is
    EXPECT_EQ(g_keys[0].skip, 1);
    EXPECT_EQ(GetForegroundWindow(), main);
    EXPECT_EQ(GetFocus(), main);
    EXPECT_EQ(QApplication::activeWindow(), backend.WidgetOf(main));

    // The close box closes it: the program forgets it and the toolkit's window goes.
    palette->close();
    Settle(backend);
    EXPECT_EQ(g_commandMenuDialog, NO_WINDOW);
    EXPECT_EQ(g_keys.size(), 1u);

    ResetHost();
    SetHostBackend(nullptr);
    UseRealClock();
    ResetServices();
}

}  // namespace
}  // namespace kx
