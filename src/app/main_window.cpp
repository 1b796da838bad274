/*
 * Takes the main window's messages, keeps the view geometry the display draws by, and passes
 * commands, keys and mouse input on to their handlers. Creation builds the menu, the view
 * rectangle and the back buffer in that order, since later steps use what earlier ones set. A size
 * change only moves the view's origin at once; the costly projection waits in a timer until the
 * size has been quiet for a while. Work asked for on the command line is held as a flag that the
 * first suitable paint or size message turns into a one-shot timer. Destruction saves the
 * settings, then releases the plug-ins, the window image and the popup before the message loop
 * ends.
 */
#include "app/main_window.h"

#include "app/app_services.h"
#include "app/commands.h"
#include "app/menus.h"
#include "app/model_state.h"
#include "app/mouse.h"
#include "app/output_files.h"
#include "app/progress.h"
#include "app/startup.h"
#include "app/status_panel.h"
#include "app/title.h"
#include "definitions/define_settings.h"
#include "definitions/settings.h"
#include "display/colours.h"
#include "display/cursors.h"
#include "display/lattice.h"
#include "display/mouse_mode.h"
#include "display/view_surfaces.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "model/view_settings.h"
#include "platform/clock.h"
#include "resources/main_menu.h"
#include "run/run_state.h"
#include "run/run_stops.h"

namespace kx {

using namespace platform;

void* g_windowDc = nullptr;
int g_viewMidX = 0, g_viewMidY = 0;
int g_uiFontHeight = 13;
MenuId g_modePopup = NO_MENU;
int g_commandMenuSize[2] = {0, 0};
int g_toolDialogSize[2] = {0, 0};
int g_frameBorder = 0;
int g_frameOffsetY = 0, g_frameOffsetX = 0;
std::array<std::uint32_t, 16> g_customColours{};
std::string g_defaultOutputName;
// View size when the window was minimised. OnSize compares the restored size with it and then
// zeroes it, so 0,0 means no minimising is being tracked.
int g_minimisedViewSize[2] = {0, 0};
// Time of the last size change in milliseconds. Each further change moves it on, which pushes back
// the moment when SettleResize does its work.
std::int64_t g_resizeTick = 0;
// Set from the first size change until SettleResize has projected the new view. Meanwhile no
// second timer is started and OnPaint leaves the title alone.
int g_resizePending = 0;
// While non-zero, ReloadCheck does not look for changed definitions on activation or window moves.
int g_fileDropped = 0;
int g_dwmComposition = 0;
std::uintptr_t g_jogTimer = 0, g_resizeTimer = 0, g_batchTimer = 0;
int g_batchRequested = 0;
int g_fontHeightArg = 0;
int g_ncSelected = 0;
std::string g_workFilePath;
int g_mouseMode = display::MOUSE_ROTATE;
int g_popupClickPending = 0;
Point g_lastMouse;
int g_wheelSupport = 0;
unsigned g_wheelMessage = static_cast<unsigned>(-1);

namespace {

// Nesting depth of BeginWindowDraw. The image is taken at the step from 0 to 1 and let go at the
// step back to 0, so inner pairs leave it in place.
int g_windowDrawDepth = 0;

// The mouse-mode popup: command and bitmap of each item; 261 starts the second column.
struct ModeItem {
    unsigned command;
    int bitmap;
};
constexpr ModeItem kModeItems[] = {{257, 228}, {250, 154}, {248, 264}, {251, 155}, {252, 150}, {261, 260},
                                   {254, 149}, {249, 270}, {255, 151}, {256, 152}, {253, 153}};

void BuildModePopup() {
    g_modePopup = CreatePopupMenu();
    const int count = static_cast<int>(std::size(kModeItems));
    for (int i = 0; i < count; ++i) {
        const ModeItem& item = kModeItems[i];
        // The break flag goes on the item itself, so the column starts at that item wherever it
        // stands in the list.
        const unsigned breakFlag = item.command == 261 ? MF_MENUBARBREAK : 0u;
        AppendMenu(g_modePopup, MF_BITMAP | breakFlag, item.command, "", item.bitmap);
        // Separators go between items only; eleven items therefore give ten separators and 21
        // entries, which matters to code that counts by position.
        if (i + 1 < count) AppendMenu(g_modePopup, MF_SEPARATOR, 0, "");
    }
}

void MeasureFrame(WindowId window) {
    const Rect outer = GetWindowRect(window);
    const Rect client = GetClientRect(window);
    // Width of one side border: an outer width of 1016 and a client width of 1000 give 8. Caption
    // and menu height do not enter, since only widths are compared.
    g_frameBorder = (outer.width() - client.width()) / 2;
    if (g_dwmComposition) GetFrameOffsets(g_osVersionCode, g_frameBorder, g_frameOffsetY, g_frameOffsetX);
}

void ReloadCheck(WindowId window) {
    // OnCreate sets the state to 1 as its last step, when the view and the menus are ready for a
    // reload.
    if (g_reloadCheckState == 1 && g_fileDropped == 0) services::ReloadChangedDefinitions(window);
}

// The view's centre as pixels, and the same centre plus a half as the projection's origin.
void CentreScreenOrigin() {
    // Whole-number division drops a half: edges 200 and 1001 give 600, and the projection's origin
    // becomes 600.5, the middle of that pixel instead of its edge.
    g_viewMidX = (g_viewRect.left + g_viewRect.right) / 2;
    g_viewMidY = (g_viewRect.top + g_viewRect.bottom) / 2;
    display::g_screenOrigin[0] = g_viewMidX + 0.5;
    display::g_screenOrigin[1] = g_viewMidY + 0.5;
}

// Runs inside the window's creation, so the global handles are set first for the services called
// further down. Later steps rely on earlier ones: translation before plug-ins, the view rectangle
// before its size and centre.
void OnCreate(WindowId window) {
    g_mainWindow = window;
    g_mainMenu = GetMenu(window);
    // Must come before the plug-ins: the translation gives file lines to menu entries in order, so
    // inserted items would shift every text after them. It also sets g_englishUi, which
    // InitPlugins is given.
    LoadMessageFile(g_mainMenu);
    services::InitPlugins(window, g_mainMenu, g_englishUi);
    // After the plug-ins, because one of the check marks belongs to an item that exists only when
    // its plug-in is loaded.
    UpdateMenuChecks(g_mainMenu);
    // The bar was shown with the resource's texts when the window was made: it shows the
    // translated titles and the plug-in items from the start.
    DrawMenuBar(window);

    // The status panel font: height 13 unless the command line gave one.
    g_uiFontHeight = g_fontHeightArg > 0 ? g_fontHeightArg : 13;

    ComputeViewRect(window);
    g_viewWidth = g_viewRect.width();
    g_viewHeight = g_viewRect.height();
    CentreScreenOrigin();
    // The window shows its own image; the display renders into the desktop-sized back buffer and
    // copies the view rectangle across.
    display::AttachWindowImage(GetWindowImage(window));
    // With the desktop's size, the buffer covers a view enlarged later, and OnSize has no need to
    // make a new one. If it cannot be made, the box is shown and creation goes on.
    const Rect desktop = DesktopRect();
    // Nothing is rendered for nobody: without a display the picture is never drawn, and with
    // nothing attached no command can ask for it.
    if (!NobodyAtTheWindow() && !display::CreateBackBuffer(desktop.width(), desktop.height()))
        ShowBox(window, "Memory over! Try again!", resources::kClassName, MB_OK | MB_ICONHAND);
    display::UpdateViewRotation();
    g_defaultOutputName = "kirvex";
    g_customColours.fill(0x00FFFFFFu);

    if (!g_noDisplay) {
        g_pumpDuringRun = g_osVersionCode >= 24 ? 1 : 0;
        BuildModePopup();
        MeasureFrame(window);
        services::CreateCommandMenu(window);
        // The size is measured even when the menu stays hidden, because the tool window is placed
        // to the left of the room the menu takes.
        if (g_commandMenuDialog != NO_WINDOW) {
            if (!g_commandMenuShown) ShowWindow(g_commandMenuDialog, SW_HIDE);
            const Rect r = GetWindowRect(g_commandMenuDialog);
            g_commandMenuSize[0] = r.width();
            g_commandMenuSize[1] = r.height();
        }
        if (g_toolDialogVisible) {
            services::CreateToolDisplay(window);
            if (g_toolDialog != NO_WINDOW) {
                const Rect r = GetWindowRect(g_toolDialog);
                g_toolDialogSize[0] = r.width();
                g_toolDialogSize[1] = r.height();
            }
        }
    }
    g_reloadCheckState = 1;
}

// Minimising only stores the old view size. Otherwise the new size is taken over and the origin
// recentred, unless it equals the stored size, as when a window minimised at 800 by 600 comes back
// at 800 by 600.
void OnSize(WindowId window, WParam kind) {
    if (!g_noDisplay) {
        MeasureFrame(window);
        ComputeViewRect(window);
        bool settled = false;
        if (kind == SIZE_MINIMIZED) {
            g_minimisedViewSize[0] = g_viewWidth;
            g_minimisedViewSize[1] = g_viewHeight;
            settled = true;
        }
        if (!settled) {
            g_viewWidth = g_viewRect.width();
            g_viewHeight = g_viewRect.height();
            if (g_viewWidth == g_minimisedViewSize[0] && g_viewHeight == g_minimisedViewSize[1]) {
                // Restored to the size it had: only the panel needs painting again.
                g_forcePanelPaint = 1;
            } else {
                CentreScreenOrigin();
                // Without a model there is no lattice to project, so no timer is needed.
                if (ModelExists()) {
                    if (g_autoResizeWork) display::FitViewToModel();
                    // The tick is renewed by each size message but the timer is started once.
                    // Dragging the frame therefore keeps postponing the projection instead of
                    // repeating it at each step.
                    g_resizeTick = NowMs();
                    if (!g_resizePending) {
                        g_resizePending = 1;
                        g_resizeTimer = SetTimer(window, TIMER_RESIZE, RESIZE_TIMER_MS);
                    }
                }
            }
            // Cleared so that a later ordinary size change cannot match a stale stored size and
            // skip the recentring.
            g_minimisedViewSize[0] = g_minimisedViewSize[1] = 0;
            if (!IsIconic(window)) PlaceCompanionWindows(window);
            if (g_progressBarOn) ReshowProgress(window);
        }
    }
    if (g_noDisplay && g_batchRequested) {
        // Cleared before the timer is armed, so that further size messages do not arm it again.
        g_batchRequested = 0;
        // The delay lets the hidden window settle before the work; with nobody at it there is
        // nothing to wait for.
        g_batchTimer = SetTimer(window, TIMER_BATCH, NobodyAtTheWindow() ? 0 : BATCH_DELAY_NO_DISPLAY_MS);
    }
}

void OnPaint(WindowId window) {
    if (IsIconic(window)) {
        // There is no view to draw in an icon, but the empty pair still answers the paint request;
        // left unanswered, it would come again and again.
        const PaintInfo info = BeginPaint(window);
        EndPaint(window, info);
    } else {
        display::PaintView();
        // The picture is drawn by the display; whatever it did, the request is answered.
        ValidateRect(window, nullptr);
        // While a resize is pending the title is left alone. SettleResize clears the flag before
        // its own repaint, and that paint brings the title up to date.
        if (!g_resizePending) UpdateMainTitle(window);
    }
    if (g_reloadCheckState == 1) services::ReloadChangedDefinitions(window);
    // With a display the work waits for a paint, so the window has been drawn once before the
    // batch starts. The flag makes this happen once, not at each paint.
    if (g_batchRequested && !g_noDisplay) {
        g_batchRequested = 0;
        g_batchTimer = SetTimer(window, TIMER_BATCH, BATCH_DELAY_MS);
    }
}

void OnDestroy(WindowId) {
    // No-display runs leave the settings file as it was.
    if (!g_noDisplay) {
        services::SaveSettings(g_mainWindow);
        services::FreeToolOutline();
    }
    if (g_editorCloseEnd && g_editorWindowOpen) services::CloseEditor(g_editorKind);
    services::ReleasePlugins();
    // The display must let go of the image before the window that owns it is gone.
    display::AttachWindowImage(nullptr);
    // The popup hangs in no menu bar, so destroying the window does not free it; it has to be
    // destroyed by hand.
    if (g_modePopup != NO_MENU) {
        DestroyMenu(g_modePopup);
        g_modePopup = NO_MENU;
    }
    PostQuitMessage(0);
}

void ForwardOldWheel(WindowId window, WParam wParam, LParam lParam) {
    WParam keys = 0;
    if (IsKeyDown(VK_CONTROL)) keys |= MK_CONTROL;
    if (IsKeyDown(VK_SHIFT)) keys |= MK_SHIFT;
    // Builds the system wheel's form: the roll in the high word, the held keys in the low word. A
    // roll of 120 gives 0x00780000 plus the key bits; the mask keeps a negative roll within its 16
    // bits. Posted, it comes back through the window procedure like any wheel message.
    PostMessage(window, WM_MOUSEWHEEL, ((wParam & 0xFFFF) << 16) | keys, lParam);
    SetFocus(window);
}

void SettleResize(WindowId window) {
    // Called every 50 ms while the timer runs. With the last change at 1000, a tick at 1350 still
    // returns and one at 1400 goes on, as more than 350 ms must have passed.
    if (NowMs() - g_resizeTick <= RESIZE_SETTLE_MS) return;
    SetCursor(IDC_WAIT);
    KillTimer(window, TIMER_RESIZE);
    g_resizeTimer = 0;
    g_resizeTick = NowMs();
    g_viewChanged = 1;
    display::ProjectLattice();
    // Must precede UpdateWindow, which paints at once: OnPaint refreshes the title only when no
    // resize is pending.
    g_resizePending = 0;
    g_forcePanelPaint = 1;
    InvalidateRect(window, nullptr, true);
    UpdateWindow(window);
    SetDragCursor();
}

}  // namespace

void ComputeViewRect(WindowId window) {
    const Rect client = GetClientRect(window);
    // The view takes what the panel leaves: it starts at the right edge of panel rectangle 2 and
    // the bottom of rectangle 0. The checks below keep sizes from going negative: with a panel
    // edge at 200 and a client width of 150, right becomes 200 and the width 0.
    g_viewRect = {g_panelRects[2].right, g_panelRects[0].bottom, client.right, client.bottom};
    if (g_viewRect.right < g_viewRect.left) g_viewRect.right = g_viewRect.left;
    if (g_viewRect.bottom < g_viewRect.top) g_viewRect.bottom = g_viewRect.top;
}

void PlaceCompanionWindows(WindowId window) {
    const Rect r = GetWindowRect(window);
    auto place = [](WindowId companion, int x, int y) {
        const Rect own = GetWindowRect(companion);
        // Hidden during the move so that no trail is left, then shown without activation, which
        // leaves the keyboard focus where it was.
        ShowWindow(companion, SW_HIDE);
        MoveWindow(companion, x, y, own.width(), own.height(), false);
        ShowWindow(companion, SW_SHOWNA);
        InvalidateRect(companion, nullptr, false);
        UpdateWindow(companion);
    };
    if (g_commandMenuShown && g_commandMenuDialog != NO_WINDOW)
        place(g_commandMenuDialog, r.right - g_commandMenuSize[0] + (g_frameOffsetY - g_frameBorder),
              r.bottom - g_commandMenuSize[1] + (g_frameOffsetY - g_frameBorder));
    // The command menu's width is subtracted even when that menu is hidden, so the tool window
    // keeps its place when the menu comes and goes. With a right edge of 1200, widths 100 and 300,
    // offset 0 and border 8, x is 792.
    if (g_toolDialogVisible && g_toolDialog != NO_WINDOW)
        place(g_toolDialog,
              r.right - g_commandMenuSize[0] - g_toolDialogSize[0] + (g_frameOffsetX - g_frameBorder),
              r.bottom - g_toolDialogSize[1] + (g_frameOffsetY - g_frameBorder));
}

void SetDragCursor() {
    const int slot = display::DragCursorSlot(g_dragActive, g_mouseMode);
    SetCursor(IDC_ARROW);
    display::SetCursorHandle(slot);
}

void BeginWindowDraw(WindowId window) {
    if (g_windowDrawDepth++ == 0) g_windowDc = GetWindowImage(window);
    // Refreshed on nested calls too, so that the panel's right edge follows a client area that
    // changed since the outer call.
    g_clientRect = GetClientRect(window);
    g_panelRects[1].right = g_clientRect.right;
}

void EndWindowDraw(WindowId) {
    // A call without a matching BeginWindowDraw does nothing, so the depth never drops below 0.
    if (g_windowDrawDepth > 0 && --g_windowDrawDepth == 0) g_windowDc = nullptr;
}

void HandleTimer(WindowId window, std::uintptr_t id) {
    switch (id) {
        case TIMER_JOG:
            HandleJogTimer(window);
            break;
        case TIMER_TURN_VIEW:
            HandleTurnTimer(window, false);
            break;
        case TIMER_TURN_LIGHT:
            HandleTurnTimer(window, true);
            break;
        case TIMER_WHEEL:
            HandleWheelSettleTimer(window);
            break;
        case TIMER_RUN:
            HandleRunTimer(window);
            break;
        case TIMER_RESIZE:
            SettleResize(window);
            break;
        case TIMER_BATCH:
            // A timer message still waiting after the timer was stopped finds 0 here and is
            // ignored. Timer and id are cleared before the batch runs, so the work cannot be
            // started a second time by its own timer.
            if (g_batchTimer != 0) {
                KillTimer(window, TIMER_BATCH);
                g_batchTimer = 0;
                services::RunBatch(window);
                // The command line's work is done (or runs no more): the user's turn.
                NoteProgramReady();
            }
            break;
        default:
            break;
    }
}

LResult MainWndProc(WindowId window, unsigned message, WParam wParam, LParam lParam) {
    switch (message) {
        case WM_MENUSELECT:
            // An opening menu takes the mouse over, and the button's release may never reach this
            // window, so the drag is ended here.
            EndMouseDrag(window, g_animationTimer);
            return 0;
        case WM_WINDOWPOSCHANGED:
            ReloadCheck(window);
            // Must go on to the default handling, which is what produces WM_SIZE and WM_MOVE;
            // without it the view would not follow the window.
            return DefWindowProc(window, message, wParam, lParam);
        case WM_ACTIVATE:
            // Coming back from another program is when definition files may have been edited, so
            // the check is made on activation and not on deactivation.
            if (LoWord(wParam) == WA_ACTIVE || LoWord(wParam) == WA_CLICKACTIVE) ReloadCheck(window);
            return 0;
        case WM_CREATE:
            OnCreate(window);
            return 0;
        case WM_DROPFILES:
            services::HandleDropFiles(window, wParam);
            return 0;
        case WM_PAINT:
            OnPaint(window);
            return 0;
        case WM_SIZE:
            OnSize(window, wParam);
            return 0;
        case WM_MOVE:
            if (!IsIconic(window)) PlaceCompanionWindows(window);
            return 0;
        case WM_COMMAND:
            return HandleCommand(window, wParam, lParam);
        case WM_KEYUP:
        case WM_KEYDOWN:
            services::HandleKey(window, message, wParam, lParam);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_MOUSEWHEEL:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            // The wheel message is left out because its position is in screen coordinates, while
            // the others give client coordinates.
            if (message != WM_MOUSEWHEEL) g_lastMouse = {LoSigned(lParam), HiSigned(lParam)};
            services::HandleMouse(window, message, wParam, lParam);
            return 0;
        case WM_TIMER:
            HandleTimer(window, wParam);
            return 0;
        case WM_CLOSE:
            // A paused run ends as the abort key ends it (its logs closed, its workers stopped)
            // before the window goes.
            if (g_runSession.core.runPaused) AbortPausedRun(window, true);
            DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            OnDestroy(window);
            return 0;
        default:
            // The old driver's message number is known only at run time, so it cannot be a case
            // label and is tested here.
            if (g_wheelSupport == 1 && message == g_wheelMessage) {
                ForwardOldWheel(window, wParam, lParam);
                return 0;
            }
            return DefWindowProc(window, message, wParam, lParam);
    }
}

// Only forgets values: it stops no timer and destroys no menu or window, so these must be gone
// before the call. It also resets shared run and drag values that are declared elsewhere.
void ResetMainWindow() {
    g_mainWindow = NO_WINDOW;
    g_mainMenu = NO_MENU;
    g_windowDc = nullptr;
    g_windowDrawDepth = 0;
    g_viewMidX = g_viewMidY = 0;
    g_uiFontHeight = 13;
    g_modePopup = NO_MENU;
    g_commandMenuDialog = g_toolDialog = NO_WINDOW;
    g_commandMenuSize[0] = g_commandMenuSize[1] = g_toolDialogSize[0] = g_toolDialogSize[1] = 0;
    g_frameBorder = g_frameOffsetX = g_frameOffsetY = 0;
    g_customColours.fill(0);
    g_defaultOutputName.clear();
    g_minimisedViewSize[0] = g_minimisedViewSize[1] = 0;
    g_resizeTick = 0;
    g_resizePending = g_fileDropped = 0;
    g_dwmComposition = 0;
    g_jogTimer = g_animationTimer = g_wheelTimer = g_runTimer = g_resizeTimer = g_batchTimer = 0;
    g_batchRequested = 0;
    g_fontHeightArg = 0;
    g_ncSelected = 0;
    g_workFilePath.clear();
    g_mouseMode = display::MOUSE_ROTATE;
    g_popupClickPending = g_dragActive = 0;
    g_lastMouse = {};
    g_pauseBlink = g_handshakeWaiting = g_handshakeMCode = g_radiusOffsetAlarm = 0;
    g_wheelSupport = 0;
    g_wheelMessage = static_cast<unsigned>(-1);
    ResetMouse();
}

}  // namespace kx
