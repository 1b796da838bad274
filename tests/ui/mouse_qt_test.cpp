// One drag through both back ends: the presses, moves and releases a user makes on the Qt window
// (synthesised Qt events, offscreen) turn the view exactly as the same sequence of headless input
// does, and a right click over the view opens the mode popup on either.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include "../platform/qt_shared.h"
#include "app/main_window.h"
#include "app/mouse.h"
#include "definitions/settings.h"
#include "display/display_services.h"
#include "display/lattice.h"
#include "display/view_transform.h"
#include "model/services.h"
#include "model/work_grid.h"
#include "platform/clock.h"
#include "platform/headless/headless_backend.h"
#include "resources/menu_pictures.h"

namespace kx {
namespace {

using namespace platform;

// Window procedure that passes only the five mouse messages used here to the mouse code and leaves
// the rest to the default. The pointer position is stored first, read as signed halves of lp so
// that coordinates left of or above the window stay negative.
LResult MouseOnly(WindowId w, unsigned m, WParam wp, LParam lp) {
    if (m == WM_LBUTTONDOWN || m == WM_MOUSEMOVE || m == WM_LBUTTONUP || m == WM_RBUTTONDOWN || m == WM_RBUTTONUP) {
        g_lastMouse = {LoSigned(lp), HiSigned(lp)};
        HandleMouse(w, m, wp, lp);
        return 0;
    }
    return DefWindowProc(w, m, wp, lp);
}

struct Turned {
    float azimuth = 0, elevation = 0;
};

// A 20 x 20 block in a view whose centre pixel is (582, 391), as in the program's window.
WindowId MakeWindow(HostBackend& backend) {
    ResetHost();
    SetHostBackend(&backend);
    ResetServices();
    display::ResetDisplay();
    ResetMainWindow();
    ResetWorkGrid();
    LayOutPanel();
    // Time moves only when a test advances it, so the delay between a move and a release is exact
    // on both back ends.
    UseVirtualClock(1000);
    g_workBoxMin[0] = g_workBoxMin[1] = 0.0;
    g_workBoxMin[2] = -10.0;
    g_workBoxMax[0] = g_workBoxMax[1] = 20.0;
    g_workBoxMax[2] = 0.0;
    g_pitch = 1.0;
    // The grid is sized from the box and pitch set above, and storage is allocated after that.
    // EXPECT is used because ASSERT cannot return from a function with a result.
    EXPECT_EQ(SizeGridFromBox(), 1);
    EXPECT_EQ(AllocWorkStorage(1), 1);
    g_storageReady = 1;
    ResetWorkModel();
    g_modelKind = MODEL_GRID;
    RegisterWindowClass({"MOUSE", MouseOnly});
    CreateParams p;
    p.className = "MOUSE";
    p.x = 0;
    p.y = 0;
    p.width = 1024;
    p.height = 768;
    const WindowId w = CreateWindow(p);
    ShowWindow(w, SW_SHOW);
    g_mainWindow = w;
    display::g_viewRect = PixelRect{140, 15, 1024, 768};
    // Middle of the view rectangle: (140 + 1024) / 2 = 582 and (15 + 768) / 2 = 391, the half
    // dropped.
    g_viewMidX = 582;
    g_viewMidY = 391;
    g_viewAzimuth = 315.0f;
    g_viewElevation = 45.0f;
    // The rotation follows from the two angles just set and has to be current before the lattice
    // is projected with it.
    display::UpdateViewRotation();
    display::SetLatticeStep(1);
    display::ProjectLattice();
    return w;
}

void Done() {
    ResetHost();
    SetHostBackend(nullptr);
    UseRealClock();
    ResetWorkGrid();
    ResetServices();
}

// Here button is the one that changed and held is the state after the event: a press names the
// left button in both, a move has no changed button, a release has none held. sendEvent delivers
// at once; the pump then handles whatever the event posted.
void QtMouse(QWidget* widget, QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons held) {
    const QPointF local(x, y);
    QMouseEvent e(type, local, widget->mapToGlobal(local), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &e);
    PumpReadyMessages();
}

TEST(MouseOnBothBackEnds, ASynthesisedQtDragTurnsTheViewAsTheHeadlessOneDoes) {
    // Across by 40 (five steps), a slow release, then up by 200 (18 steps, stopped at 90).
    Turned headless, qt;
    {
        HeadlessBackend backend;
        const WindowId w = MakeWindow(backend);
        backend.InjectMouse(w, WM_LBUTTONDOWN, 600, 300, MK_LBUTTON);
        backend.InjectMouse(w, WM_MOUSEMOVE, 640, 300, MK_LBUTTON);
        PumpReadyMessages();
        // The pause makes this a slow release. Let go right after a step, the view would keep
        // turning on a timer and the final angle would depend on time.
        AdvanceVirtualClock(100);
        backend.InjectMouse(w, WM_LBUTTONUP, 640, 300, 0);
        backend.InjectMouse(w, WM_LBUTTONDOWN, 600, 300, MK_LBUTTON);
        backend.InjectMouse(w, WM_MOUSEMOVE, 600, 100, MK_LBUTTON);
        PumpReadyMessages();
        AdvanceVirtualClock(100);
        backend.InjectMouse(w, WM_LBUTTONUP, 600, 100, 0);
        PumpReadyMessages();
        // The angles are copied out before the clean-up, and the second block starts again from
        // the same 315 and 45 degrees.
        headless = {g_viewAzimuth, g_viewElevation};
        Done();
    }
    {
        QtBackend& backend = SharedQt();
        const WindowId w = MakeWindow(backend);
        QWidget* widget = backend.WidgetOf(w);
        ASSERT_NE(widget, nullptr);
        QtMouse(widget, QEvent::MouseButtonPress, 600, 300, Qt::LeftButton, Qt::LeftButton);
        QtMouse(widget, QEvent::MouseMove, 640, 300, Qt::NoButton, Qt::LeftButton);
        AdvanceVirtualClock(100);
        QtMouse(widget, QEvent::MouseButtonRelease, 640, 300, Qt::LeftButton, Qt::NoButton);
        QtMouse(widget, QEvent::MouseButtonPress, 600, 300, Qt::LeftButton, Qt::LeftButton);
        QtMouse(widget, QEvent::MouseMove, 600, 100, Qt::NoButton, Qt::LeftButton);
        AdvanceVirtualClock(100);
        QtMouse(widget, QEvent::MouseButtonRelease, 600, 100, Qt::LeftButton, Qt::NoButton);
        qt = {g_viewAzimuth, g_viewElevation};
        Done();
    }
    // Steps are 2.5 degrees. Across: 72 * 40 / 582 + 0.5 = 5.4, five steps, 315 + 12.5 = 327.5.
    // Up: 36 * 200 / 391 + 0.5 = 18.9, 18 steps, 45 + 45 = 90. Such multiples are exact in a
    // float, so plain equality holds.
    EXPECT_EQ(headless.azimuth, 327.5f);
    EXPECT_EQ(headless.elevation, 90.0f);
    EXPECT_EQ(qt.azimuth, headless.azimuth);
    EXPECT_EQ(qt.elevation, headless.elevation);
}

TEST(MouseOnBothBackEnds, TheQtModePopupShowsPicturesInTwoColumnsAndPostsTheChoice) {
    QtBackend& backend = SharedQt();
    backend.SetMenuPictures(resources::DrawMenuPicture);
    const WindowId w = MakeWindow(backend);
    const MenuId menu = CreatePopupMenu();
    AppendMenu(menu, MF_BITMAP, 257, "", 228);
    AppendMenu(menu, MF_SEPARATOR, 0, "");
    AppendMenu(menu, MF_BITMAP, 250, "", 154);
    AppendMenu(menu, MF_SEPARATOR, 0, "");
    // The bar break starts a new column, which puts 261 at row 0, column 1, beside the other two
    // entries.
    AppendMenu(menu, MF_BITMAP | MF_MENUBARBREAK, 261, "", 260);
    // Both stay 0 if the timer's callback finds no popup or no grid, so the expectations below
    // fail. The callback is queued beforehand because TrackPopupMenu does not return until the
    // popup is gone; it runs in the popup's own event loop.
    int columns = 0, pictures = 0;
    // While the popup is up, look at its buttons and press the one of the second column.
    QTimer::singleShot(0, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (popup == nullptr) return;
        auto* layout = popup->findChild<QGridLayout*>();
        if (layout == nullptr) return;
        columns = layout->columnCount();
        // Only buttons with a real icon count, so an entry whose picture was not drawn lowers the
        // total below three.
        for (QToolButton* b : popup->findChildren<QToolButton*>()) pictures += b->icon().isNull() ? 0 : 1;
        if (QLayoutItem* item = layout->itemAtPosition(0, 1)) qobject_cast<QToolButton*>(item->widget())->click();
    });
    // The choice arrives twice: as the return value here and as a WM_COMMAND in the queue, checked
    // below.
    EXPECT_EQ(TrackPopupMenu(menu, w, {100, 100}), 261u);
    EXPECT_EQ(columns, 2);
    EXPECT_EQ(pictures, 3);
    Message msg;
    bool posted = false;
    // Reads the queue until it is empty, since other messages may stand before the command; once
    // seen, it stays noted.
    while (PeekMessage(msg))
        posted = posted || (msg.message == WM_COMMAND && msg.wParam == 261);
    EXPECT_TRUE(posted);
    Done();
}

}  // namespace
}  // namespace kx
