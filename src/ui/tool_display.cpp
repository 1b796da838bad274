/*
 * Runs the window that shows the tool magazine as a turning chain. Clicks, wheel turns and a
 * repeat timer reach ToolDisplayDlgProc, whose helpers move g_shownTool, set g_nextTool to match
 * and paint straight into the window's image, so that intermediate positions are drawn while a
 * helper is still looping. A held arrow lives in g_toolArrows between messages. A click on the
 * ready cell makes the shown tool the current one. InstallToolDisplay has to run before the window
 * can be created through g_appServices.
 */
#include "ui/tool_display.h"

#include <cstdlib>

#include "app/app_services.h"
#include "app/main_window.h"
#include "app/menus.h"
#include "app/mouse.h"
#include "run/run_observer.h"
#include "run/run_state.h"
#include "app/sounds.h"
#include "app/title.h"
#include "app/view_overlays.h"
#include "definitions/current_tool.h"
#include "definitions/def_syntax.h"
#include "definitions/settings.h"
#include "definitions/tool_settings.h"
#include "definitions/tool_tables.h"
#include "display/tool_magazine.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "model/work_grid.h"
#include "nc/modal_state.h"
#include "platform/clock.h"
#include "platform/dialog.h"
#include "resources/tool_display_template.h"

namespace kx {

using namespace platform;

ToolArrowState g_toolArrows;

namespace {

bool TemporaryTool() {
    return g_pluginToolActive != 0;
}

// Right and bottom edges are outside, so a point on the border of two adjoining rectangles belongs
// to one of them.
bool Inside(const PixelRect& r, Point p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Paints into the window's image as a paint of the given mode would; the title follows the list.
void Paint(WindowId dialog, int mode) {
    Surface* image = GetWindowImage(dialog);
    if (image == nullptr || g_noDisplay) return;
    Canvas dc(image);
    const std::string title = display::PaintToolMagazine(dc, mode);
    if (!title.empty()) SetWindowText(dialog, title);
}

void DrawArrowButtons(WindowId dialog) {
    Surface* image = GetWindowImage(dialog);
    if (image == nullptr || g_noDisplay) return;
    Canvas dc(image);
    const display::ToolDisplayLayout& l = display::g_toolDialogLayout;
    dc.StatusPane(l.forward, "\t>>\t", g_toolArrows.direction == 1 ? PaneLook::sunken : PaneLook::raised);
    dc.StatusPane(l.back, "\t<<\t", g_toolArrows.direction == -1 ? PaneLook::sunken : PaneLook::raised);
}

// The chain moves by one tool; the ready tool becomes the programmed next one.
void Step(WindowId dialog, int direction) {
    // At least 1, so the wrap below also works with no magazine. With last 12, a step forward from
    // 12 gives 13 and so 1; a step back from 1 gives 0 and so 12.
    const int last = std::max(1, g_lastMagazine);
    g_shownTool += direction;
    if (g_shownTool < 1) g_shownTool = last;
    if (g_shownTool > last) g_shownTool = 1;
    g_nextTool = g_shownTool;
    Paint(dialog, 2);
}

void StepTimes(WindowId dialog, int direction, int times, int waitMs) {
    for (int i = 0; i < times; ++i) {
        Step(dialog, direction);
        SleepMs(waitMs);
    }
}

void RedrawViewTool() {
    if (g_workGrid.modelKind != MODEL_NONE && g_toolDisplayOn) {
        RefreshToolImage(g_mainWindow);
        DrawAxisTriad(g_mainWindow);
    }
}

// "1-st": the chain turns to tool 1 the shorter way, a tool every 50 ms.
void TurnToFirst(WindowId dialog) {
    if (TemporaryTool() || g_shownTool == 1) return;
    const int last = std::max(1, g_lastMagazine);
    // Limits the turn to last + 1 steps, so the loop ends even if the count does not reach 1.
    int guard = 0;
    while (g_shownTool != 1 && guard++ <= last) {
        // With last 12, tool 5 has 7 ahead, not fewer than 5, and goes down in 4 steps; tool 9 has
        // 3 ahead and goes up through 12 to 1, also in 4.
        if (last - g_shownTool >= g_shownTool)
            --g_shownTool;
        else
            g_shownTool = g_shownTool >= last ? 1 : g_shownTool + 1;
        Paint(dialog, 2);
        SleepMs(50);
    }
    g_nextTool = 1;
}

void OpenEditors() {
    if (TemporaryTool()) return;
    if (g_defFiles.atlLoaded == 1)
        run::OpenWithProgram(g_ttlEditorProgram.c_str(), g_defFiles.atlPath.c_str());
    run::OpenWithProgram(g_ttlEditorProgram.c_str(), g_defFiles.ttlPath.c_str());
}

void ChangeToolFile(WindowId dialog) {
    // A copy goes to the dialog, so that the settings change only after a file was chosen.
    std::string folder = g_settings.ttlFolder, chosen;
    if (services::ShowOpenDialog(dialog, 0, folder, chosen) != 1) return;
    g_settings.ttlFolder = folder;
    g_defFiles.ttlPath = chosen;
    ReadToolFile();
    UpdateMainTitle(g_mainWindow);
    if (g_soundsOn) PlaySoundFromMemory("toolchg.wav");
    // 0 asks WM_PAINT for the full paint with the arrow buttons; UpdateWindow makes it happen now,
    // before the view is redrawn.
    g_runSession.toolDialogPaint = 0;
    InvalidateRect(dialog, nullptr, false);
    UpdateWindow(dialog);
    RedrawViewTool();
}

void MakeReadyToolCurrent(WindowId dialog) {
    const int n = g_shownTool;
    // Nothing happens while runPaused is set, for the tool already in use, or for a number without
    // a used record.
    if (g_runSession.core.runPaused || n == g_currentToolNo || n < 0 ||
        n >= static_cast<int>(g_toolRecords.size()) || !g_toolRecords[static_cast<std::size_t>(n)].used)
        return;
    g_currentToolNo = n;
    SelectCurrentTool(n, 1, 0.0);
    SelectCurrentTool(n, 0, g_workGrid.pitch);
    if (g_soundsOn) run::PlayToEnd("toolchg.wav");
    Paint(dialog, 1);
    RedrawViewTool();
}

void StopArrows(WindowId dialog) {
    KillTimer(dialog, TIMER_TOOL_REPEAT);
    g_toolArrows = ToolArrowState{};
    DrawArrowButtons(dialog);
}

void LeftDown(WindowId dialog, Point p) {
    if (TemporaryTool()) return;
    const display::ToolDisplayLayout& l = display::g_toolDialogLayout;
    if (Inside(l.panel, p)) {
        g_toolView = (g_toolView + 1) % 3;
        Paint(dialog, 1);
        return;
    }
    if (Inside(l.cells[5], p)) {
        MakeReadyToolCurrent(dialog);
        return;
    }
    // The column under the pointer: 1 for cell 4's, up to 5 for cell 0's.
    int steps = 0;
    // Outside the five columns steps stays 0 and StepTimes does nothing. Above the bottom of cell
    // 0 the chain goes back, from the top of cell 6 down it goes forward; the arrows are tested
    // only between the two bands.
    for (int c = 0; c <= 4; ++c)
        if (p.x >= l.cells[static_cast<std::size_t>(c)].left &&
            p.x < l.cells[static_cast<std::size_t>(c)].right)
            steps = 5 - c;
    if (p.y < l.cells[0].bottom) {
        StepTimes(dialog, -1, steps, 100);
        return;
    }
    if (p.y >= l.cells[6].top) {
        StepTimes(dialog, 1, steps, 100);
        return;
    }
    const int direction = Inside(l.forward, p) ? 1 : Inside(l.back, p) ? -1 : 0;
    if (direction == 0) return;
    g_toolArrows.direction = direction;
    g_toolArrows.ticks = 0;
    DrawArrowButtons(dialog);
    Step(dialog, direction);
    SetTimer(dialog, TIMER_TOOL_REPEAT, 10);
}

void RepeatTick(WindowId dialog) {
    ToolArrowState& a = g_toolArrows;
    if (a.direction == 0) return;
    ++a.ticks;
    // Five ticks of 10 ms pass without a step, then the timer is set again at 50 ms and steps
    // begin with tick 6, nominally 100 ms after the press. A short click thus moves one tool.
    if (a.ticks == 5) SetTimer(dialog, TIMER_TOOL_REPEAT, 50);
    if (a.ticks >= 6) Step(dialog, a.direction);
    // Keeps the counter bounded; 200 is above 6, so the stepping goes on and the timer is not set
    // again.
    if (a.ticks > 1000) a.ticks = 200;
}

void MouseMove(WindowId dialog, Point p) {
    const display::ToolDisplayLayout& l = display::g_toolDialogLayout;
    if (g_toolArrows.direction != 0) {
        const PixelRect& held = g_toolArrows.direction == 1 ? l.forward : l.back;
        // Leaving the held arrow ends the repeat for good: coming back does not restart it, since
        // direction is 0 by then.
        if (!Inside(held, p)) StopArrows(dialog);
        return;
    }
    if (g_viewDragActive || g_wheelSettling) return;
    if (GetForegroundWindow() != dialog && GetFocus() != dialog) SetFocus(dialog);
}

void Wheel(WindowId dialog, WParam wParam) {
    if (TemporaryTool() || g_viewDragActive || g_wheelSettling) return;
    // The high word is signed: 0xFF88 is -120, one notch backwards.
    const int delta = static_cast<std::int16_t>(HiWord(wParam));
    // 240 makes two steps, -300 also two, backwards, as the division drops the remainder. A delta
    // of one notch or less still makes one step.
    if (std::abs(delta) > WHEEL_DELTA) {
        const int notches = delta / WHEEL_DELTA;
        StepTimes(dialog, notches > 0 ? 1 : -1, std::abs(notches), 0);
    } else {
        Step(dialog, delta > 0 ? 1 : -1);
    }
}

}  // namespace

LResult ToolDisplayDlgProc(WindowId dialog, unsigned message, WParam wParam, LParam lParam) {
    const Point p{LoSigned(static_cast<std::intptr_t>(lParam)), HiSigned(static_cast<std::intptr_t>(lParam))};
    switch (message) {
        case WM_INITDIALOG: {
            g_toolView = 0;
            g_toolArrows = ToolArrowState{};
            const Rect client = GetClientRect(dialog);
            display::g_toolDialogLayout = display::ComputeToolDisplayLayout(client.width(), client.height());
            if (g_englishUi) {
                SetDlgItemText(dialog, resources::IDC_TOOL_FIRST, "1-st");
                SetDlgItemText(dialog, resources::IDC_TOOL_EDITOR, "Editor");
                SetDlgItemText(dialog, resources::IDC_TOOL_CHANGE, "Change");
            }
            return 1;
        }
        case WM_PAINT: {
            // Without this the area would stay invalid and WM_PAINT would come again and again.
            ValidateRect(dialog, nullptr);
            // While an arrow is held, Step does the painting. toolDialogPaint is not cleared here,
            // so the request remains for a later paint.
            if (g_toolArrows.direction != 0) return 1;
            const int kind = g_runSession.toolDialogPaint;
            g_runSession.toolDialogPaint = 0;
            Paint(dialog, kind == 0 ? 3 : kind);
            if (kind == 0) DrawArrowButtons(dialog);
            return 1;
        }
        case WM_COMMAND:
            switch (LoWord(wParam)) {
                case resources::IDC_TOOL_FIRST:
                    TurnToFirst(dialog);
                    return 1;
                case resources::IDC_TOOL_EDITOR:
                    OpenEditors();
                    return 1;
                case resources::IDC_TOOL_CHANGE:
                    ChangeToolFile(dialog);
                    return 1;
                default:
                    return 0;
            }
        case WM_LBUTTONDOWN:
            LeftDown(dialog, p);
            return 1;
        case WM_LBUTTONUP:
            if (g_toolArrows.direction != 0) StopArrows(dialog);
            return 1;
        case WM_MOUSEMOVE:
            MouseMove(dialog, p);
            return 1;
        case WM_TIMER:
            if (wParam == TIMER_TOOL_REPEAT) RepeatTick(dialog);
            return 1;
        case WM_MOUSEWHEEL:
            Wheel(dialog, wParam);
            return 1;
        case WM_CLOSE:
            g_toolDialogVisible = 0;
            UpdateMenuChecks(g_mainMenu);
            ShowWindow(dialog, SW_HIDE);
            return 1;
        default:
            return 0;
    }
}

void CreateToolDisplay(WindowId owner) {
    g_toolDialog = CreateDialog(resources::kToolDisplayTemplate, owner, ToolDisplayDlgProc);
}

void InstallToolDisplay() {
    g_appServices.createToolDisplay = CreateToolDisplay;
}

void ResetToolDisplay() {
    // A timer that is still running then has no effect, as RepeatTick returns at once when
    // direction is 0.
    g_toolArrows = ToolArrowState{};
}

}  // namespace kx
