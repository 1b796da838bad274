#pragma once
// The main window: its handles and geometry, its window procedure with the handling of its own
// life (creation, size, move, paint, activation, destruction), the old wheel driver's message and
// the seven timers. Menu commands are in commands.h.

#include <array>
#include <cstdint>
#include <string>

#include "display/shaded_render.h"
#include "display/view_transform.h"
#include "platform/host.h"
#include "run/run_context.h"

namespace kx {

// Timer ids of the main window.
constexpr std::uintptr_t TIMER_JOG = 1;
constexpr std::uintptr_t TIMER_TURN_VIEW = 2;
constexpr std::uintptr_t TIMER_TURN_LIGHT = 3;
constexpr std::uintptr_t TIMER_WHEEL = 4;
constexpr std::uintptr_t TIMER_RESIZE = 6;
constexpr std::uintptr_t TIMER_BATCH = 7;

constexpr unsigned RESIZE_TIMER_MS = 50;
constexpr int RESIZE_SETTLE_MS = 350;
constexpr unsigned BATCH_DELAY_MS = 10;
constexpr unsigned BATCH_DELAY_NO_DISPLAY_MS = 100;

// MainWindowContext.
extern void* g_windowDc;  // the window's image while taken (BeginWindowDraw)
// The view rectangle, its size and the repaint flags are the display's: the window sets them and
// the display draws by them, so there is one view state.
using display::g_forcePanelPaint;
using display::g_skipPanelPaint;
using display::g_viewChanged;
using display::g_viewHeight;
using display::g_viewRect;
using display::g_viewWidth;
extern int g_viewMidX, g_viewMidY;
extern int g_uiFontHeight;
extern platform::MenuId g_modePopup;
extern int g_commandMenuSize[2];  // width, height
extern int g_toolDialogSize[2];
extern int g_frameBorder;
extern int g_frameOffsetY, g_frameOffsetX;
extern std::array<std::uint32_t, 16> g_customColours;
extern std::string g_defaultOutputName;
extern int g_minimisedViewSize[2];
extern std::int64_t g_resizeTick;
extern int g_resizePending;
extern int g_fileDropped;
extern int g_dwmComposition;  // desktop composition is on (the frame corrections apply)

// Timers that are running (0 when not).
extern std::uintptr_t g_jogTimer, g_resizeTimer, g_batchTimer;  // the run's own are in run/run_context.h
// The command line asked for work; consumed once by the batch timer.
extern int g_batchRequested;
// Font height given on the command line (0: the default).
extern int g_fontHeightArg;

// The main window's state that several commands and the title read.
extern int g_ncSelected;            // an NC program has been chosen
extern std::string g_workFilePath;  // workpiece file, empty when the workpiece was defined
extern int g_mouseMode;             // 11 turn the view (default), see the mouse handling
extern int g_popupClickPending;
extern platform::Point g_lastMouse;

// Wheel support: 0 none, 1 an old driver's registered roll message, 2 the system wheel.
extern int g_wheelSupport;
extern unsigned g_wheelMessage;

platform::LResult MainWndProc(platform::WindowId window, unsigned message, platform::WParam wParam,
                              platform::LParam lParam);
void HandleTimer(platform::WindowId window, std::uintptr_t id);
// The view rectangle from the client area and the status panel (its size is taken by the callers).
void ComputeViewRect(platform::WindowId window);
// Moves the command menu and the tool display window into the main window's bottom-right corner.
void PlaceCompanionWindows(platform::WindowId window);
// The cursor of the current drag state: the arrow without a drag, else the drag cursor of the mode.
void SetDragCursor();
// Takes and releases the main window's image for drawing outside WM_PAINT.
void BeginWindowDraw(platform::WindowId window);
void EndWindowDraw(platform::WindowId window);

// Puts every value of this file back to its start-up default.
void ResetMainWindow();

}  // namespace kx
