/*
 * Turns the main window's mouse messages into view and light drags, jogging of the control point,
 * band zoom, repair strokes and cell picking. A left press chooses the action and sets its flag,
 * moves follow that flag, and the release clears it. Work that outlasts a message runs on timers:
 * the jog repeat, the turn that goes on after a quick release, and the rendering once the wheel
 * has settled. The handlers share g_mouseMode, the drag flags and the zoom and turn flags of the
 * display code; paint flags have to be set before UpdateWindow, which paints at once.
 * PickMeasurePoint leaves the line number that ShowPickedLine then blinks.
 */
#include "app/mouse.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/app_services.h"
#include "app/keyboard.h"
#include "app/main_window.h"
#include "app/progress.h"
#include "app/sounds.h"
#include "app/status_panel.h"
#include "app/title.h"
#include "definitions/controller_file.h"
#include "definitions/define_settings.h"
#include "definitions/settings.h"
#include "definitions/tool_settings.h"
#include "display/colours.h"
#include "display/cursors.h"
#include "display/lattice.h"
#include "display/measure.h"
#include "display/path_overlays.h"
#include "display/tool_outline.h"
#include "display/view_mouse.h"
#include "display/view_surfaces.h"
#include "display/view_transform.h"
#include "model/cut_services.h"
#include "model/nc_services.h"
#include "model/picked_points.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "model/view_settings.h"
#include "model/work_grid.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "run/run_observer.h"
#include "run/run_state.h"

namespace kx {

using namespace platform;

int g_viewDragActive = 0;
int g_lightDragActive = 0;
int g_measureDragActive = 0;
int g_weldingActive = 0;
int g_grinderActive = 0;
int g_paperActive = 0;
int g_brushActive = 0;
int g_heraActive = 0;
// 0 while no watch press is held, 1 for the first cut only, 2 for every cut; RightDown swaps 1 and
// 2, and LeftUp returns it to 0.
int g_cutPointPickState = 0;
int g_rightButtonDown = 0;
int g_originPopupOpen = 0;
WindowId g_originPopup = NO_WINDOW;
std::int64_t g_buttonUpTick = 0;
// 1 from the first wheel notch until HandleWheelSettleTimer finishes. Meanwhile the drag releases
// leave the full rendering to that timer, and plain moves do not shift the keyboard focus.
int g_wheelSettling = 0;
std::int64_t g_wheelTick = 0;
std::int64_t g_timerTick = 0;
// 0 for none, 1 to 6 for the button being held, -1 once the pointer has left that button with the
// mouse button still down.
int g_jogButton = 0;
double g_jogSpeed = 1.0;
int g_bandAnchored = 0;
Point g_bandStart;
Point g_bandEnd;
MouseSeams g_mouseSeams;
// Handed to DragView and DragLight beside the current position; LeftDown sets it to the press
// point so that the first step starts there.
Point g_dragLast;

namespace {

using enum display::MouseMode;

// Marks a pick that hit no cell. It must differ from 0 and from real line numbers of either sign,
// because ShowPickedLine treats those differently.
constexpr int kNoCellLine = -99999999;
constexpr unsigned kTurnTimerMs = 10;
constexpr unsigned kWheelTimerMs = 100;

bool HasModel() {
    return g_workGrid.modelKind != MODEL_NONE;
}

bool SwitchOnPress() {
    // With 1 the mode follows the buttons held at each move: pan while the right one is down,
    // rotate afterwards. With other values a right press during a drag toggles between pan and
    // rotate, and the choice stays when the button comes up.
    return g_rightDragSwitch == 1;  // MOVE SWITCH RBUTTONDOWN
}

// Shows a cursor of the program by its number (or a system one).
void ShowCursor(int resource) {
    for (int slot = 0; slot < display::kCursorSlots; ++slot) {
        if (display::kCursorResources[static_cast<std::size_t>(slot)] == resource) {
            display::SetCursorHandle(slot);
            return;
        }
    }
    // A number that is not in the table falls back to slot 0.
    display::SetCursorHandle(0);
}

// The default also covers the watch, brush and hera modes, whose own cursors StartViewDrag sets
// directly.
int ModeCursor(int mode) {
    switch (mode) {
        case MOUSE_ROTATE:
            return 247;
        case MOUSE_ZOOM:
            return 243;
        case MOUSE_PAN:
            return 245;
        case MOUSE_MEASURE:
            return 248;
        case MOUSE_WELDING:
            return 249;
        case MOUSE_GRINDER:
            return 241;
        case MOUSE_PAPER:
            return 246;
        case MOUSE_LIGHT:
            return 257;
        default:
            return 240;
    }
}

// Keeps mode and cursor in step; code that assigns g_mouseMode directly leaves the cursor as it
// is.
void SetMode(int mode) {
    g_mouseMode = mode;
    ShowCursor(ModeCursor(mode));
}

const PanelRect& Cell(int i) {
    return g_panelRects[static_cast<std::size_t>(i)];
}

// The view lies right of cell 2 and below cell 0. Both comparisons are strict, so the edge pixels
// themselves do not count as view.
bool OverView(Point p) {
    return p.x > Cell(2).right && p.y > Cell(0).bottom;
}

// The jog button under a client point: 2, 4, 6 for the "+" column of X, Y, Z, 1, 3, 5 for "-";
// 0 for none.
int JogButtonAt(Point p) {
    if (p.x < Cell(16).left || p.x >= Cell(20).right) return 0;
    // Everything from the right edge of the "+" column to the right edge of cell 20 counts as "-".
    // In the Y row (axis 1) that gives 2 * 1 + 1 = 3, and the "+" side gives 4.
    const bool minus = p.x >= Cell(16).right;
    for (int axis = 0; axis < 3; ++axis) {
        const PanelRect& r = Cell(16 + axis);
        if (p.y > r.top && p.y < r.bottom) return 2 * axis + (minus ? 1 : 2);
    }
    return 0;
}

// The way back from a button to its panel cell: button 4 is axis 1 and even, so cell 17; button 3
// is axis 1 and odd, so cell 21.
int JogCell(int button) {
    const int axis = (button - 1) / 2;
    return (button % 2 == 0 ? 16 : 20) + axis;
}

// Moves the control point's axis of a jog button by a number of least increments, on the grid.
void JogControlPoint(int button, int increments) {
    const int axis = (button - 1) / 2;
    const int sign = button % 2 == 0 ? 1 : -1;
    double& v = g_runSession.core.controlPoint[axis];
    v += static_cast<double>(sign * increments) / g_unitDivisor;
    // Rounding back to whole increments after each step keeps the small errors of repeated
    // additions from piling up over a long jog.
    v = static_cast<double>(display::RoundToIncrements(v)) / g_unitDivisor;
}

// The tool image at the control point and the axis icon over what the window shows.
void DrawOverlays() {
    // The tool image needs a model and its switch; the axis icon is drawn in either case.
    if (g_toolDisplayOn && HasModel()) display::DrawToolImageAtControlPoint();
    display::DrawAxisTriad(display::g_windowDc);
}

// The window shows the back buffer again, with the tool image and the axis icon.
void RefreshView() {
    display::CopyBackBufferToWindow(g_viewRect);
    DrawOverlays();
}

// The picture rendered anew at once, without the status panel.
void Rerender(WindowId window) {
    // Both flags and the new projection must be in place before UpdateWindow, because the painting
    // happens inside that call.
    g_skipPanelPaint = 1;
    g_viewChanged = 1;
    display::ProjectLattice();
    const Rect view{g_viewRect.left, g_viewRect.top, g_viewRect.right, g_viewRect.bottom};
    InvalidateRect(window, &view, true);
    UpdateWindow(window);
}

void BoxPreview() {
    display::DrawWorkBoxPreview(display::g_windowDc);
}

void GuideLine(bool bold) {
    display::DrawGuideLine(display::g_windowDc, bold);
}

// After a zoom out or a turn the next lattice projection must cover the whole model again.
void SettlePaintFlags() {
    // Either flag also cancels g_zoomedIn; after a zoom in alone nothing is changed here.
    if (display::g_zoomedOut) {
        display::g_zoomedOut = 0;
        display::g_zoomedIn = 0;
    }
    if (display::g_viewTurned) {
        display::g_viewTurned = 0;
        display::g_zoomedIn = 0;
    }
}

display::DragStep StepAt(Point p) {
    // The middle values are raised to at least 1, so an empty view never hands 0 to the drag
    // calculations.
    return display::DragStep{p, std::max(1, g_viewMidX), std::max(1, g_viewMidY)};
}

void ClearToolDrags() {
    g_measureDragActive = g_weldingActive = g_grinderActive = g_paperActive = g_brushActive = g_heraActive =
        0;
}

void CloseOriginPopup() {
    // May be called with no popup open. The handle is forgotten afterwards, so a second call
    // destroys nothing.
    if (g_originPopup != NO_WINDOW) DestroyWindow(g_originPopup);
    g_originPopup = NO_WINDOW;
    g_originPopupOpen = 0;
}

// The band's corner follows the pointer inside the view only (a cursor cannot be held inside it
// on every desktop).
Point ClampToView(Point p) {
    // std::clamp needs its lower bound not above its upper one. With an empty view, left 200 and
    // right 200, right - 1 would be 199; std::max lifts it to 200.
    return {std::clamp(p.x, g_viewRect.left, std::max(g_viewRect.left, g_viewRect.right - 1)),
            std::clamp(p.y, g_viewRect.top, std::max(g_viewRect.top, g_viewRect.bottom - 1))};
}

// ---- left button ---------------------------------------------------------------------------

void StartJog(WindowId window, int button) {
    // The first increment is made on the press itself. The timer then waits JOG_FIRST_REPEAT_MS,
    // so a short click moves the axis by exactly one step.
    JogControlPoint(button, 1);
    g_jogButton = button;
    DrawJogButtons(window, JogCell(button));
    DrawControlPointCells(window, 1);
    g_jogTimer = SetTimer(window, TIMER_JOG, JOG_FIRST_REPEAT_MS);
}

void StartViewDrag(WindowId window, WParam keys) {
    // Only the view modes are chosen anew from the keys, and the range test relies on rotate, zoom
    // and pan being neighbours in the enum. Measuring, light and repair modes stay as they were
    // set.
    if (g_mouseMode >= MOUSE_ROTATE && g_mouseMode <= MOUSE_PAN) {
        // Both the message's key state and g_rightButtonDown must agree, so a right button whose
        // press RightDown did not record does not start a pan.
        if ((keys & MK_RBUTTON) && g_rightButtonDown) {
            if (SwitchOnPress()) g_mouseMode = MOUSE_PAN;
        } else if ((keys & MK_CONTROL) && g_ctrlDown) {
            g_mouseMode = MOUSE_ZOOM;
        } else if (SwitchOnPress()) {
            g_mouseMode = MOUSE_ROTATE;
        }
    }
    const float* sizes = g_repairToolSizes;
    switch (g_mouseMode) {
        case MOUSE_ROTATE:
        case MOUSE_ZOOM:
        case MOUSE_PAN:
            // The mode may just have been assigned directly, so this call brings the cursor into
            // line with it.
            SetMode(g_mouseMode);
            if (g_boundaryBoxOn) BoxPreview();
            g_viewDragActive = 1;
            break;
        case MOUSE_LIGHT:
            ShowCursor(257);
            GuideLine(true);
            g_lightDragActive = 1;
            break;
        case MOUSE_MEASURE:
            ShowCursor(248);
            // Set before the pick, because PickMeasurePoint plays its measuring sound only while
            // this flag is on.
            g_measureDragActive = 1;
            PickMeasurePoint(window, g_lastMouse);
            break;
        case MOUSE_WATCH_FIRST:
        case MOUSE_WATCH_EVERY:
            ShowCursor(g_mouseMode == MOUSE_WATCH_FIRST ? 265 : 266);
            // No drag flag is set for the watch modes, so a cell is picked on the press only and
            // later moves do not pick again.
            g_cutPointPickState = g_mouseMode == MOUSE_WATCH_FIRST ? 1 : 2;
            PickMeasurePoint(window, g_lastMouse);
            break;
        case MOUSE_WELDING:
            ShowCursor(249);
            // The first dab is applied on the press and further ones by MouseMove. Welding passes
            // a positive height, grinder and paper a negative depth.
            mouse::ApplyRepairTool(1, sizes[REPAIR_WELDING_HEIGHT], sizes[REPAIR_WELDING_WIDTH]);
            g_weldingActive = 1;
            break;
        case MOUSE_GRINDER:
            ShowCursor(241);
            if (g_soundsOn) mouse::PlaySound("grinder1.wav", 1);
            mouse::ApplyRepairTool(2, -sizes[REPAIR_GRINDER_DEPTH], sizes[REPAIR_GRINDER_WIDTH]);
            if (g_soundsOn) mouse::PlaySound("grinder1.wav", 1);
            g_grinderActive = 1;
            break;
        case MOUSE_PAPER:
            ShowCursor(246);
            // Unlike welding and grinding, paper does nothing on the press; its work starts with
            // the first move.
            g_paperActive = 1;
            break;
        case MOUSE_BRUSH:
            ShowCursor(255);
            g_brushActive = 1;
            mouse::AddPickedPathPoint(sizes[REPAIR_BRUSH_WIDTH]);
            break;
        case MOUSE_HERA:
            ShowCursor(244);
            mouse::AddPickedPathPoint(sizes[REPAIR_HERA_WIDTH]);
            g_heraActive = 1;
            break;
        case MOUSE_INSPECT:
            ShowCursor(240);
            // The basic model is loaded on the first inspection if a path is known, before the
            // pick below measures against it.
            if (g_workGrid.basicModelZ == nullptr && !g_basicModelPath.empty()) mouse::LoadBasicModel(window);
            PickMeasurePoint(window, g_lastMouse);
            // Must follow the pick, which sets the g_pickedLineNo that is shown here.
            if (g_ncSelected > 0) ShowPickedLine(window);
            break;
        default:
            break;
    }
}

// The press goes to the first taker and stops there: an open origin popup, a pending popup click,
// the band, a panel cell, a jog button and last the view.
void LeftDown(WindowId window, WParam keys, Point p) {
    if (g_originPopupOpen) {
        CloseOriginPopup();
        return;
    }
    // RightDown sets this when it opens the mode popup; the next left press is swallowed instead
    // of starting a drag.
    if (g_popupClickPending) {
        g_popupClickPending = 0;
        return;
    }
    if (g_bandMode) {
        // A release on too small a band keeps the anchor, so the next press must not move the
        // starting corner.
        if (!g_bandAnchored) {
            g_bandStart = g_bandEnd = ClampToView(p);
            ShowCursor(250);
            g_bandAnchored = 1;
        }
        return;
    }
    g_jogSpeed = 1.0;
    g_jogButton = 0;
    g_lastMouse = p;
    g_dragLast = p;
    if (!g_noDisplay && HandlePanelClick(window, PanelCellAt(p.x, p.y))) return;
    if (const int button = JogButtonAt(p); button != 0) {
        StartJog(window, button);
        return;
    }
    if (!OverView(p)) return;
    // A press in the view stops a turn still running from a quick release, even when there is no
    // model to drag.
    EndMouseDrag(window, g_animationTimer);
    g_animationTimer = 0;
    if (!HasModel()) return;
    StartViewDrag(window, keys);
}

// ---- mouse moves -----------------------------------------------------------------------------

void MoveBand(Point p) {
    if (!g_bandAnchored) {
        ShowCursor(250);
        return;
    }
    // The old band's box, a little larger than the band's own pixels, comes back from the buffer.
    const int left = std::min(g_bandStart.x, g_bandEnd.x) - 1, top = std::min(g_bandStart.y, g_bandEnd.y) - 1;
    // The box starts one pixel before the band and ends beyond it: with x from 100 to 140, left is
    // 99 and width 43, so it reaches 142.
    const int width = std::abs(g_bandEnd.x - g_bandStart.x) + 3,
              height = std::abs(g_bandEnd.y - g_bandStart.y) + 3;
    display::CopyBackBufferToWindow(PixelRect{left, top, left + width, top + height});
    g_bandEnd = ClampToView(p);
    const Point s = g_bandStart, e = g_bandEnd;
    // The first corner is repeated as the fifth point to close the rectangle.
    const Point band[5] = {s, {e.x, s.y}, e, {s.x, e.y}, s};
    display::g_windowDc.SetClip(g_viewRect);
    display::g_windowDc.SelectPen(display::g_markPens[2]);
    display::g_windowDc.Polyline(band);
    display::g_windowDc.ClearClip();
    DrawOverlays();
    // The cursor shows which way the band was drawn from its anchor; y grows downwards, so e.y >=
    // s.y means down.
    const bool right = e.x >= s.x, down = e.y >= s.y;
    ShowCursor(right ? (down ? 252 : 253) : (down ? 254 : 251));
}

void MoveViewDrag(WindowId window, WParam keys, Point p) {
    // A move without the left button held turns nothing; it only puts mode and cursor back to
    // rotate.
    if (!(keys & MK_LBUTTON)) {
        SetMode(MOUSE_ROTATE);
        return;
    }
    // The right button is looked at before the control key. Without SwitchOnPress a pan survives
    // both later branches: control turns only rotate into zoom, and letting it go turns only zoom
    // back into rotate.
    if ((keys & MK_RBUTTON) && g_rightButtonDown) {
        if (SwitchOnPress()) SetMode(MOUSE_PAN);
    } else if (keys & MK_CONTROL) {
        if (SwitchOnPress() || g_mouseMode == MOUSE_ROTATE) SetMode(MOUSE_ZOOM);
    } else if (SwitchOnPress() || g_mouseMode == MOUSE_ZOOM) {
        SetMode(MOUSE_ROTATE);
    }
    display::DragView(g_mouseMode, StepAt(p), g_dragLast);
    // Without the box every move projects and paints the whole picture. With it the old picture is
    // copied back and just the box drawn over it, and the full rendering waits for the release.
    if (!g_boundaryBoxOn) {
        display::ProjectLattice();
        const Rect view{g_viewRect.left, g_viewRect.top, g_viewRect.right, g_viewRect.bottom};
        InvalidateRect(window, &view, true);
        UpdateWindow(window);
    } else {
        RefreshView();
        BoxPreview();
    }
    ShowCursor(ModeCursor(g_mouseMode));
}

void MouseMove(WindowId window, WParam keys, Point p) {
    const float* sizes = g_repairToolSizes;
    // At most one branch runs for a move, and the band mode comes before any drag flag. The last
    // branch is for a plain move with nothing under way.
    if (g_bandMode) {
        MoveBand(p);
    } else if (g_viewDragActive) {
        MoveViewDrag(window, keys, p);
    } else if (g_lightDragActive) {
        display::DragLight(StepAt(p), g_dragLast);
        RefreshView();
        GuideLine(true);
    } else if (g_measureDragActive) {
        ShowCursor(248);
        PickMeasurePoint(window, p);
    } else if (g_weldingActive) {
        ShowCursor(249);
        mouse::ApplyRepairTool(1, sizes[REPAIR_WELDING_HEIGHT], sizes[REPAIR_WELDING_WIDTH]);
    } else if (g_grinderActive) {
        mouse::ApplyRepairTool(2, -sizes[REPAIR_GRINDER_DEPTH], sizes[REPAIR_GRINDER_WIDTH]);
        if (g_soundsOn) mouse::PlaySound("grinder1.wav", 1);
        ShowCursor(241);
    } else if (g_paperActive) {
        ShowCursor(246);
        mouse::ApplyRepairTool(3, -sizes[REPAIR_PAPER_DEPTH], sizes[REPAIR_PAPER_WIDTH]);
    } else if (g_brushActive || g_heraActive) {
        ShowCursor(g_brushActive ? 255 : 244);
        mouse::AddPickedPathPoint(g_brushActive ? sizes[REPAIR_BRUSH_WIDTH] : sizes[REPAIR_HERA_WIDTH]);
        if (g_soundsOn) mouse::StopSound();
    } else if (!g_wheelSettling && !g_viewDragActive) {
        // The window under the pointer takes the keyboard, so that the wheel reaches it.
        const Point screen = ClientToScreen(window, p);
        // The dialog's rectangle is in screen coordinates, which is why the pointer was converted
        // first.
        const Rect tool =
            g_toolDialogVisible && g_toolDialog != NO_WINDOW ? GetWindowRect(g_toolDialog) : Rect{};
        if (g_toolDialogVisible && g_toolDialog != NO_WINDOW && screen.x > tool.left &&
            screen.x < tool.right && screen.y > tool.top && screen.y < tool.bottom)
            SetFocus(g_toolDialog);
        else
            SetFocus(window);
    }
}

// ---- left button up --------------------------------------------------------------------------

void ReleaseBand(WindowId window, Point p) {
    SetCursor(IDC_WAIT);
    g_bandEnd = ClampToView(p);
    const int dx = std::abs(g_bandEnd.x - g_bandStart.x), dy = std::abs(g_bandEnd.y - g_bandStart.y);
    // Below 5 pixels either way the band mode and its anchor stay. A plain click therefore sets
    // one corner, the band follows the pointer, and the next release sets the other. It also keeps
    // the divisions below away from 0.
    if (dx < 5 || dy < 5) return;
    const Point m{(g_bandStart.x + g_bandEnd.x) / 2, (g_bandStart.y + g_bandEnd.y) / 2};
    g_lastMouse = m;
    g_dragLast = m;
    int col = -1, row = 0;
    // The cell at the band's middle is picked before the scale changes, while the picture and the
    // lattice still match the pointer. col stays -1 when no cell is hit.
    display::PickCellUnderCursor(m.x, m.y, col, row);
    // Example: a view of 800 x 600 and a band of 100 x 200 give 8 across and 3 down, so the height
    // decides and the factor is 3.0.
    const double factor = g_viewWidth / dx < g_viewHeight / dy ? static_cast<double>(g_viewWidth) / dx
                                                               : static_cast<double>(g_viewHeight) / dy;
    display::g_viewScale *= factor;
    display::SetLatticeStep(1);
    g_bandMode = 0;
    g_bandAnchored = 0;
    g_skipPanelPaint = 1;
    g_viewChanged = 1;
    // Centring comes after the new scale is set, and the projection further down needs both.
    if (col != -1)
        display::CentreViewOnCell(col, row);
    else
        display::CentreViewOnPickedPoint();
    display::g_zoomedIn = 1;
    display::ProjectLattice();
    const Rect view{g_viewRect.left, g_viewRect.top, g_viewRect.right, g_viewRect.bottom};
    InvalidateRect(window, &view, true);
    UpdateWindow(window);
    // SW_SHOWNA shows the palettes without activating them, and the main window then takes the
    // keyboard.
    if (g_commandMenuShown && g_commandMenuDialog != NO_WINDOW) ShowWindow(g_commandMenuDialog, SW_SHOWNA);
    if (g_toolDialogVisible && g_toolDialog != NO_WINDOW) ShowWindow(g_toolDialog, SW_SHOWNA);
    SetFocus(window);
}

bool QuickRelease() {
    // True when the drag had a turning step and the button came up within QUICK_RELEASE_MS of
    // g_dragTick. Callers must set g_buttonUpTick first.
    return display::g_rotateSteps != 0 && g_buttonUpTick - display::g_dragTick < QUICK_RELEASE_MS;
}

void ReleaseViewDrag(WindowId window) {
    g_buttonUpTick = NowMs();
    // With the box shown the moves never rendered the picture, so it is done here. While the wheel
    // is still settling, its timer does it instead, which saves rendering twice.
    if (g_boundaryBoxOn) {
        if (g_skipPanelPaint && !g_wheelSettling) {
            SetCursor(IDC_WAIT);
            SettlePaintFlags();
            display::ProjectLattice();
            InvalidateRect(window, nullptr, true);
            UpdateWindow(window);
        } else if (!g_skipPanelPaint) {
            RefreshView();
        }
    }
    g_viewDragActive = 0;
    // Zoom and pan last for one drag; the next one starts from rotate again.
    g_mouseMode = MOUSE_ROTATE;
    SetDragCursor();
    // A quick release lets the view go on turning: HandleTurnTimer repeats the last step every 10
    // ms until the next press in the view.
    if (QuickRelease()) {
        SetClassCursor(window, 238);
        g_dragActive = 1;
        g_animationTimer = SetTimer(window, TIMER_TURN_VIEW, kTurnTimerMs);
    }
}

void ReleaseLightDrag(WindowId window) {
    g_buttonUpTick = NowMs();
    // The moves showed only the old picture with the guide line, so the new light is rendered now,
    // unless a settling wheel will do so anyway.
    if (g_skipPanelPaint) {
        if (!g_wheelSettling) {
            SetCursor(IDC_WAIT);
            Rerender(window);
        }
    } else {
        RefreshView();
    }
    g_lightDragActive = 0;
    // Unlike a view drag, the light mode stays on, so the next press moves the light again.
    g_mouseMode = MOUSE_LIGHT;
    if (QuickRelease()) {
        GuideLine(false);
        SetClassCursor(window, 258);
        g_dragActive = 1;
        g_animationTimer = SetTimer(window, TIMER_TURN_LIGHT, kTurnTimerMs);
    } else {
        SetDragCursor();
    }
}

void ReleaseToolDrag() {
    // The last stored point gets flag 0 when the button comes up. The count is tested first
    // because with no points the index would be -1.
    if (g_pathPointCount > 0 && g_pathPenFlags != nullptr) g_pathPenFlags[g_pathPointCount - 1] = 0;
    if (g_soundsOn) {
        mouse::StopSound();
        // The sound depends on which tool flag is still set, so this must come before
        // ClearToolDrags. Measuring has no release sound and gives null.
        const char* release = g_weldingActive   ? "weldoku.wav"
                              : g_grinderActive ? "grindoff.wav"
                              : g_paperActive   ? "paperoku.wav"
                              : g_brushActive   ? "kanoku.wav"
                              : g_heraActive    ? "heraoku.wav"
                                                : nullptr;
        if (release != nullptr) mouse::PlaySound(release);
        SleepMs(0);
    }
    mouse::EndRepairStroke();
    ClearToolDrags();
    SetDragCursor();
}

void LeftUp(WindowId window, Point p) {
    // Cleared at every left release, so the right button can swap the watch mode only while the
    // left one is held.
    g_cutPointPickState = 0;
    if (g_bandMode) {
        ReleaseBand(window, p);
    } else if (g_viewDragActive) {
        ReleaseViewDrag(window);
    } else if (g_lightDragActive) {
        // The test is for not 0, so a jog whose pointer has left the button (-1) is ended here too
        // and its timer stopped.
        ReleaseLightDrag(window);
    } else if (g_jogButton != 0) {
        KillTimer(window, TIMER_JOG);
        g_jogTimer = 0;
        DrawJogButtons(window, -1);
        if (HasModel()) RefreshView();
        g_jogButton = 0;
    } else {
        // Also reached when no drag was under way; the tool flags are then simply cleared again.
        ReleaseToolDrag();
    }
}

// ---- right button ----------------------------------------------------------------------------

void RightDown(WindowId window, Point p) {
    // During a watch press a right click only swaps between first cut and every cut. It returns
    // before g_rightButtonDown is set, so it never counts as the start of a pan.
    if (g_cutPointPickState > 0) {
        if (g_cutPointPickState == 1) {
            g_cutPointPickState = 2;
            g_cutPointFirstOnly = 0;
            ShowCursor(266);
        } else {
            g_cutPointPickState = 1;
            g_cutPointFirstOnly = 1;
            ShowCursor(265);
        }
        return;
    }
    g_rightButtonDown = 1;
    if (SwitchOnPress()) {
        if (g_mouseMode >= MOUSE_ROTATE && g_viewDragActive) {
            SetMode(MOUSE_PAN);
            return;
        }
    } else {
        if (g_viewDragActive) {
            // From rotate the press goes to pan, from pan or zoom back to rotate, and RightUp
            // leaves that choice alone.
            SetMode(g_mouseMode == MOUSE_ROTATE ? MOUSE_PAN : MOUSE_ROTATE);
            return;
        }
        if (g_lightDragActive) return;
    }
    if (g_originPopupOpen) CloseOriginPopup();
    g_lastMouse = p;
    const Point origin = display::g_markerPoints.work[0];
    const Point screen = ClientToScreen(window, p);
    // The distance is the sum of both offsets: 12 and 7 make 19 and open the origin popup, 12 and
    // 8 make 20 and do not.
    if (std::abs(p.x - origin.x) + std::abs(p.y - origin.y) < 20) {
        if (!HasModel()) return;
        g_originPopup = mouse::OpenOriginPopup(window, screen);
        if (g_originPopup != NO_WINDOW) {
            ShowWindow(g_originPopup, SW_SHOW);
            g_originPopupOpen = 1;
        }
    } else if (OverView(p)) {
        ClearToolDrags();
        // Set before the menu opens, so that LeftDown swallows the next left press.
        g_popupClickPending = 1;
        TrackPopupMenu(g_modePopup, window, screen);
    }
}

void RightUp() {
    g_rightButtonDown = 0;
    // The origin popup lives only as long as the right button is held.
    if (g_originPopupOpen) {
        CloseOriginPopup();
        return;
    }
    if (g_viewDragActive) {
        if (g_ctrlDown)
            SetMode(MOUSE_ZOOM);
        else if (SwitchOnPress())
            SetMode(MOUSE_ROTATE);
    } else if (SwitchOnPress() && g_mouseMode >= MOUSE_ROTATE && g_mouseMode <= MOUSE_PAN) {
        // Outside a drag only the mode goes back to rotate; the cursor is not touched.
        g_mouseMode = MOUSE_ROTATE;
    }
}

// ---- wheel -----------------------------------------------------------------------------------

void StartWheelTimer(WindowId window) {
    g_wheelSettling = 1;
    g_wheelTimer = SetTimer(window, TIMER_WHEEL, kWheelTimerMs);
}

void Wheel(WindowId window, WParam wParam) {
    const int delta = static_cast<std::int16_t>(HiWord(wParam));
    // Large deltas count whole notches, smaller ones a single notch by sign: 240 gives 2, -360
    // gives -3, 120 and 30 both give 1.
    int notches = std::abs(delta) > 120 ? delta / 120 : (delta > 0 ? 1 : -1);
    if (g_wheelReverse) notches = -notches;
    if (!HasModel()) return;
    display::WheelZoom(notches);
    const bool running = HasTimer(window, TIMER_WHEEL);
    // With the box every notch restarts the waiting time, so the rendering follows the last notch.
    // Without it only the notch that starts the timer sets g_wheelTick, so a long scroll is
    // rendered again and again on the way.
    if (g_boundaryBoxOn) {
        RefreshView();
        BoxPreview();
        g_wheelTick = NowMs();
        if (!running) StartWheelTimer(window);
    } else if (!running) {
        g_wheelTick = NowMs();
        StartWheelTimer(window);
    }
}

}  // namespace

// ---- the mouse service and the timers --------------------------------------------------------

void HandleMouse(WindowId window, unsigned message, WParam wParam, LParam lParam) {
    // The halves are read as signed numbers, because a pointer left of or above the client area
    // has negative coordinates.
    const Point p{LoSigned(static_cast<std::intptr_t>(lParam)), HiSigned(static_cast<std::intptr_t>(lParam))};
    switch (message) {
        case WM_LBUTTONDOWN:
            LeftDown(window, wParam, p);
            break;
        case WM_MOUSEMOVE:
            MouseMove(window, wParam, p);
            break;
        case WM_LBUTTONUP:
            LeftUp(window, p);
            break;
        case WM_RBUTTONDOWN:
            RightDown(window, p);
            break;
        case WM_RBUTTONUP:
            RightUp();
            break;
        case WM_MOUSEWHEEL:
            // The position is not passed on: for this message it is in screen coordinates, and the
            // zoom does not use it.
            Wheel(window, wParam);
            break;
        default:
            break;
    }
}

void HandleJogTimer(WindowId window) {
    // Setting the same timer again replaces the long first wait with a period of 1 ms.
    g_jogTimer = SetTimer(window, TIMER_JOG, 1);
    const int under = JogButtonAt(g_lastMouse);
    if (g_jogButton > 0 && under == g_jogButton) {
        // The speed grows by half an increment per tick and is cut to a whole number: 1.5 moves 1,
        // 2.0 and 2.5 move 2, up to 1000 increments per tick.
        if (g_jogSpeed < 1000.0) g_jogSpeed += 0.5;
        JogControlPoint(g_jogButton, static_cast<int>(g_jogSpeed));
        DrawControlPointCells(window, 1);
    } else if (g_jogButton != -1) {
        g_jogButton = -1;
        DrawJogButtons(window, -1);
    }
}

void HandleTurnTimer(WindowId window, bool light) {
    // A reference, so that changing the sign below reverses the direction for the following ticks
    // as well.
    int& steps = display::g_rotateSteps;
    if (!light) {
        if (display::g_rotateAxis == 1) {
            g_viewAzimuth = display::TurnAzimuth(g_viewAzimuth, steps);
        } else {
            // Each step is 2.5 degrees, held between 0 and 90. From 88 with steps 1 the sum 90.5
            // becomes 90, steps turns to -1, and the next tick gives 87.5.
            const float e = std::clamp(static_cast<float>(g_viewElevation + 2.5 * steps), 0.0f, 90.0f);
            g_viewElevation = e;
            // The view rocks between the plan and the side view.
            if ((steps >= 0 && e == 90.0f) || (steps < 0 && e == 0.0f)) steps = -steps;
        }
        display::g_zoomedIn = 0;
        g_skipPanelPaint = 1;
        g_viewChanged = 1;
        display::UpdateViewRotation();
        display::ProjectLattice();
        InvalidateRect(window, nullptr, true);
        UpdateWindow(window);
        return;
    }
    if (display::g_rotateAxis == 1) {
        g_lightAngles[0] = display::TurnAzimuth(g_lightAngles[0], steps);
    } else {
        // The light rocks in the same way, but over the wider range from -90 to 90 degrees.
        const double tilt = std::clamp(display::g_lightDrag.tau + 2.5 * steps, -90.0, 90.0);
        display::g_lightDrag.tau = tilt;
        if ((steps >= 0 && tilt == 90.0) || (steps < 0 && tilt == -90.0)) steps = -steps;
    }
    g_skipPanelPaint = 1;
    g_viewChanged = 1;
    // Turning the light moves no lattice point, so a new projection is needed only when a zoom has
    // left one of its flags set.
    if (display::g_zoomedIn || display::g_zoomedOut) {
        display::ProjectLattice();
        display::g_zoomedIn = 0;
        display::g_zoomedOut = 0;
    }
    display::SetLightDirection(display::g_rotateAxis);
    InvalidateRect(window, nullptr, true);
    UpdateWindow(window);
    // Drawn after the painting, which would otherwise cover the line.
    GuideLine(false);
}

void HandleWheelSettleTimer(WindowId window) {
    g_timerTick = NowMs();
    if (!g_boundaryBoxOn) {
        // The timer ticks every 100 ms but acts only after more than 200 ms without the box, or
        // 500 ms with it. Earlier ticks return and leave it running.
        if (g_timerTick - g_wheelTick <= 200) return;
        KillTimer(window, TIMER_WHEEL);
        g_wheelTimer = 0;
        // The flags must be settled before Rerender, which projects the lattice.
        SettlePaintFlags();
        g_wheelTick = 0;
        g_wheelSettling = 0;
        Rerender(window);
        return;
    }
    if (g_timerTick - g_wheelTick <= 500) return;
    KillTimer(window, TIMER_WHEEL);
    g_wheelTimer = 0;
    g_wheelTick = 0;
    g_wheelSettling = 0;
    // During a drag the rendering is left to the release, which does it because g_wheelSettling is
    // already 0.
    if (g_viewDragActive || g_lightDragActive) return;
    SetCursor(IDC_WAIT);
    SettlePaintFlags();
    Rerender(window);
    SetDragCursor();
}

void SetModeCursor(WindowId) {
    ShowCursor(ModeCursor(g_mouseMode));
}

// ---- picking and measuring -------------------------------------------------------------------

void PickMeasurePoint(WindowId window, Point pointer) {
    const WorkGrid& grid = g_workGrid;
    if (!HasModel() || !display::LatticeReady()) return;
    const int mode = g_mouseMode;
    const bool watching = mode == MOUSE_WATCH_FIRST || mode == MOUSE_WATCH_EVERY;
    int col = -1, row = 0;
    display::PickCellUnderCursor(pointer.x, pointer.y, col, row);
    if (col < 0 || col >= grid.nx || row < 0 || row >= grid.ny) {
        g_pickedLineNo = kNoCellLine;
        // Cells are numbered from 0 to cells - 1, so cells + 1 matches none and nothing is
        // watched.
        if (watching) g_watchedCell = grid.cells + 1;
        return;
    }
    // Cells lie row by row: with nx 100, column 5 of row 2 is cell 205.
    const int index = col + row * grid.nx;
    if (grid.line != nullptr) g_pickedLineNo = grid.line[index];
    if (mode == MOUSE_INSPECT && g_soundsOn) mouse::PlaySound("touch.wav");
    double point[3];
    display::CellPoint(col, row, point);
    for (int k = 0; k < 3; ++k) g_lastEditPoint[k] = point[k];
    const int n = g_pathPointCount;
    if (n > 0 && g_pathPoints != nullptr) {
        const float* last = g_pathPoints + 3 * static_cast<std::ptrdiff_t>(n - 1);
        // A pointer resting on one cell must not store the same point again. Stored points are
        // floats, so the new doubles are narrowed first; compared as doubles, a value such as 0.1
        // would never match.
        if (last[0] == static_cast<float>(point[0]) && last[1] == static_cast<float>(point[1]) &&
            last[2] == static_cast<float>(point[2]))
            return;
    }
    if (g_measureDragActive && g_soundsOn) mouse::PlaySound("workset.wav");
    if (mode == MOUSE_MEASURE) {
        display::CurvatureAt(col, row, g_measure.radiusX, g_measure.radiusY);
        // The circle needs three points: the last two stored and this one. It is therefore worked
        // out before StorePickedPoint adds the new point.
        g_measure.radius3 =
            n >= 2 && g_pathPoints != nullptr
                ? display::CircleRadius3Points(g_pathPoints + 3 * static_cast<std::ptrdiff_t>(n - 2),
                                               g_pathPoints + 3 * static_cast<std::ptrdiff_t>(n - 1), point)
                : 0.0;
    }
    const display::PickStore stored = display::StorePickedPoint(mode, point, col, row);
    // When the store has restarted there is no earlier point to measure from, and the previous
    // distance and deltas stay.
    if (!stored.restarted) {
        for (int k = 0; k < 3; ++k) g_measure.delta[k] = stored.delta[k];
        g_measure.distance = stored.distance;
    }
    DrawEditPointCells(window);
    if (mode == MOUSE_MEASURE) DrawMeasuredDataCells(window);
    // latticePoints holds the x values of all cells first and then all y values, hence the offset
    // of grid.cells.
    const Point c{grid.latticePoints[index], grid.latticePoints[index + grid.cells]};
    platform::Canvas& dc = display::g_windowDc;
    dc.SetClip(g_viewRect);
    dc.SelectPen(display::g_markPens[0]);
    const Point h[2] = {{c.x - 2, c.y}, {c.x + 3, c.y}}, v[2] = {{c.x, c.y - 2}, {c.x, c.y + 3}};
    dc.Polyline(h);
    dc.Polyline(v);
    if (mode == MOUSE_INSPECT) {
        float a = 0.0f, b = 0.0f;
        double p1[3] = {0, 0, 0}, p2[3] = {0, 0, 0};
        const int result = mouse::MeasureBasicModelAtCell(col, row, &a, &b, p1, p2);
        if (result == 0) {
            DrawMeasurePairCells(window, 0, a, b);
            // The reference points are work-local already, as the lattice's own points are.
            auto project = [](const double q[3]) {
                std::int16_t sx = 0, sy = 0;
                display::ProjectPoint(q[0], q[1], q[2], sx, sy);
                return Point{sx, sy};
            };
            // The sign of a chooses the pen for both lines. The second line is drawn only when a
            // and b are both other than 0.
            if (a != 0.0f) {
                dc.SelectPen(display::g_extraPens[a > 0.0f ? 1 : 2]);
                const Point line[2] = {c, project(p1)};
                dc.Polyline(line);
                if (b != 0.0f) {
                    const Point line2[2] = {c, project(p2)};
                    dc.Polyline(line2);
                }
            }
        } else if (result == 1 || result == 2) {
            DrawMeasurePairCells(window, result, 0.0f, 0.0f);
        }
    }
    // The window's canvas is shared with other drawing code, so the clip set above has to come off
    // again.
    dc.ClearClip();
}

// Reads from the start of the file to the given line, counted from 1. On failure text is left
// unchanged.
bool ReadProgramLine(const std::string& path, int line, std::string& text) {
    if (line <= 0) return false;
    std::FILE* in = platform::OpenForRead(path);
    if (in == nullptr) return false;
    std::string current;
    bool found = true;
    for (int i = 1; i <= line && found; ++i) {
        current.clear();
        int c = std::fgetc(in);
        // A line exists if at least one character, even just its line end, can be read. A last
        // line without a line end counts; the empty rest after a final line end does not.
        found = c != EOF;
        for (; c != EOF && c != '\n'; c = std::fgetc(in)) current.push_back(static_cast<char>(c));
    }
    std::fclose(in);
    if (!found) return false;
    // The file may have CRLF line ends, and the loop above stops only at the LF.
    if (!current.empty() && current.back() == '\r') current.pop_back();
    // The strip shows at most the 255 characters the line buffer holds.
    if (current.size() > 255) current.resize(255);
    text = current;
    return true;
}

void ShowPickedLine(WindowId window) {
    auto show = [&](int state) {
        g_ncCellState = state;
        DrawNcDataCell(window);
    };
    if (!g_workGrid.storageReady || g_pickedLineNo == 0) {
        show(NC_CELL_NOT_CUT);
        return;
    }
    if (g_pickedLineNo == kNoCellLine) {
        show(NC_CELL_UNCUT);
        return;
    }
    const int line = std::abs(g_pickedLineNo);
    // The program is read through a handle of its own, so a paused run's stream keeps its place.
    std::string text;
    if (!ReadProgramLine(g_ncPath, line, text)) {
        show(NC_CELL_NOT_CUT);
        return;
    }
    // The text has to be stored before the first show, because that call draws the cell at once.
    g_runSession.ncCellText = text;
    // With the sounds off a wait of 100 ms takes the beep's place, so the blank cell stays visible
    // long enough to be seen as a blink.
    auto beep = [] {
        if (g_soundsOn)
            mouse::PlaySound("pi.wav");
        else
            SleepMs(100);
    };
    if (g_soundsOn) mouse::PlaySound("pi.wav");
    if (g_editorWindowOpen) EditorJumpToLine(g_editorKind, line, static_cast<int>(g_progress.ticks));
    show(NC_CELL_PICKED_LINE);
    // The sign shows in the rhythm: a negative line number waits 200 ms and blinks once, a
    // positive one waits 100 ms and blinks twice.
    SleepMs(g_pickedLineNo < 0 ? 200 : 100);
    show(NC_CELL_BLANK);
    beep();
    show(NC_CELL_PICKED_LINE);
    if (g_pickedLineNo > 0) {
        SleepMs(100);
        show(NC_CELL_BLANK);
        beep();
        show(NC_CELL_PICKED_LINE);
    }
}

void InstallMouse() {
    // Only the mouse messages go through this hook; the timer handlers are not registered here.
    g_appServices.handleMouse = HandleMouse;
}

// Puts back the values alone: it destroys no popup and stops no timer.
void ResetMouse() {
    g_viewDragActive = g_lightDragActive = 0;
    ClearToolDrags();
    g_cutPointPickState = g_rightButtonDown = 0;
    g_originPopupOpen = 0;
    g_originPopup = NO_WINDOW;
    g_buttonUpTick = g_wheelTick = g_timerTick = 0;
    g_wheelSettling = 0;
    g_jogButton = 0;
    g_jogSpeed = 1.0;
    g_bandAnchored = 0;
    g_bandStart = g_bandEnd = Point{};
    g_dragLast = Point{};
    g_mouseSeams = MouseSeams{};
}

}  // namespace kx
