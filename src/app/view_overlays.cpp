/*
 * Draws the tool image, the axis icon, the marker lines and the move path over the view, and
 * connects these drawings to the rest of the program. The commands draw on g_windowDc, so copying
 * the back buffer to the window removes their work; DrawOverlaysIntoBackBuffer is the exception
 * and draws into g_backDc. InstallViewOverlays stores the functions in the hook tables and has to
 * run before those hooks are needed. The tool's position comes from the run session's control
 * point.
 */
#include "app/view_overlays.h"

#include "app/app_services.h"
#include "app/main_window.h"
#include "run/run_observer.h"
#include "run/run_state.h"
#include "definitions/current_tool.h"
#include "definitions/define_settings.h"
#include "definitions/tool_settings.h"
#include "display/colours.h"
#include "display/path_overlays.h"
#include "display/tool_outline.h"
#include "display/view_surfaces.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "model/work_grid.h"

namespace kx {

using namespace platform;

namespace {

bool ToolImageShown() {
    return g_toolDisplayOn && g_workGrid.modelKind != MODEL_NONE;
}

// The run's path pens by what the path shows: the cut path, the tool tip, the command point.
void DrawMovePathHook(int penKind) {
    // Turns penKind into an index of g_pathPens: 0 takes pens 2, 1 takes pens 0 and 2 takes pens
    // 1.
    static constexpr int kPathSlot[3] = {2, 0, 1};  // CUT-PATH, TOP-PATH, CONTROL-PATH
    // A kind outside 0 to 2 is treated as 0, which keeps both array accesses in bounds.
    const int kind = penKind >= 0 && penKind < 3 ? penKind : 0;
    display::MovePathStyle style;
    style.pens = display::g_pathPens[static_cast<std::size_t>(kPathSlot[kind])];
    style.hideRapids = g_runSession.shiftAtStart != 0;
    style.commandPoint = g_runSession.core.runMode == RUN_COMMAND_PATH;
    display::DrawMovePath(display::g_windowDc, style);
}

void DrawAxisTriadOnWindow() {
    display::DrawAxisTriad(display::g_windowDc);
}

void FreeToolOutlineService() {
    display::FreeToolOutline();
}

}  // namespace

void RefreshToolImage(WindowId window) {
    (void)window;
    // The tool window is repainted even when the tool image in the view is off. UpdateWindow makes
    // the repaint happen at once instead of with the next paint message.
    if (g_toolDialogVisible && g_toolDialog != NO_WINDOW) {
        InvalidateRect(g_toolDialog, nullptr, false);
        UpdateWindow(g_toolDialog);
    }
    if (!ToolImageShown()) return;
    display::MoveToolImageOnWindow(g_runSession.core.controlPoint);
    // Drawn after the tool image has moved, so that the icon ends up on top.
    display::DrawAxisTriad(display::g_windowDc);
}

// Hiding relies on the back buffer holding the view without the lines. The copy covers the whole
// view rectangle, so other drawings made only on the window there vanish with them.
void DrawMarkerLinesCommand(WindowId, bool show) {
    if (show)
        display::DrawMarkerLines(display::g_windowDc);
    else
        display::CopyBackBufferToWindow(g_viewRect);
}

void DrawToolOutlineAtControlPoint(WindowId) {
    display::DrawToolImageAtControlPoint();
}

void DrawAxisTriad(WindowId) {
    display::DrawAxisTriad(display::g_windowDc);
}

void DrawOverlaysIntoBackBuffer(WindowId) {
    if (ToolImageShown()) {
        // The outline must be projected for the present control point before it is drawn.
        display::ProjectToolOutline(g_runSession.core.controlPoint);
        display::DrawToolOutline(display::g_backDc);
    }
    display::DrawAxisTriad(display::g_backDc);
}

void InstallViewOverlays() {
    g_serviceHooks.allocToolOutline = display::AllocToolOutline;
    g_appServices.freeToolOutline = FreeToolOutlineService;
    g_currentToolHooks.buildToolOutline = display::BuildToolOutline;
    display::g_paintHooks.drawToolImage = display::DrawToolImageAtControlPoint;
    display::g_paintHooks.drawAxisTriad = DrawAxisTriadOnWindow;
    g_runObserver.moveToolImage = display::MoveToolImageOnWindow;
    g_runObserver.drawToolOutlineAt = display::DrawToolOutlineAt;
    g_runObserver.drawMovePath = DrawMovePathHook;
}

}  // namespace kx
