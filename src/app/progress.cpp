/*
 * Shows how far a long job has come, as a popup box or, in no-display mode, as the owner's window
 * title and a line on the terminal. StartProgressFor fixes the total and the factor that turns a
 * count into per mille, UpdateProgressNow reads the shared counter and shows a value only when it
 * has grown, and EndProgressNow closes the box or ends the line. They share the one g_progress, so
 * there is one progress at a time. The run functions choose the kind of total and stay silent when
 * the reader plug-in offers none.
 */
#include "app/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "app/main_window.h"
#include "app/startup.h"
#include "definitions/define_settings.h"
#include "model/nc_services.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "nc/line_source.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/surface.h"

namespace kx {

using namespace platform;

ProgressState g_progress;

namespace {

// A run whose reader plug-in cannot tell its total shows no progress at all.
bool g_runProgressSilent = false;

std::uint32_t Counter() {
    return static_cast<std::uint32_t>(ProgressCount());
}

// Gives the total in the unit the counter has to use as well: a given count, blocks, lines or
// bytes. It is held between 1 and the 32-bit maximum, so 1000 / total cannot divide by zero; a
// missing file or a reader without totalBlock gives 1.
std::uint32_t TotalFor(int kind, int count, const char* path) {
    long long total = 0;
    switch (kind) {
        case PROGRESS_COUNT:
            total = count;
            break;
        case PROGRESS_READER_BLOCKS: {
            const ReaderPluginEntries* reader = ActiveReaderPlugin();
            int blocks = 0;
            if (reader != nullptr && reader->totalBlock != nullptr && path != nullptr)
                reader->totalBlock(path, &blocks);
            total = blocks;
            break;
        }
        case PROGRESS_MEMORY_LINES:
            total =
                static_cast<long long>(std::count(g_inFileSubs.text.begin(), g_inFileSubs.text.end(), '\0'));
            break;
        default:
            if (path != nullptr) total = static_cast<long long>(FileSize(path).value_or(0));
            break;
    }
    if (total < 1) total = 1;
    if (total > 0xFFFFFFFFLL) total = 0xFFFFFFFFLL;
    return static_cast<std::uint32_t>(total);
}

void SetTitleText(const std::string& text) {
    SetWindowText(g_progress.window, text);
    // The pause gives a shown window time to redraw its title; with nobody at the window the
    // title is only kept, never drawn.
    if (NobodyAtTheWindow()) return;
    for (int i = 0; i < 10; ++i) SleepMs(1);
}

// With the label "Run", 456 per mille gives "Run: 45.6%". A label that fills the 160 bytes pushes
// the percentage out.
std::string TitleProgress(int perMille) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%s:%5.1f%c", g_progress.label.c_str(), perMille * 0.1, '%');
    return buffer;
}

// A popup is placed in screen coordinates, so the view's corner is converted from the owner's
// client area. With composition on, it first moves inward by half the frame border.
Point BoxPosition(WindowId owner) {
    Point p{g_viewRect.left, g_viewRect.top};
    if (g_dwmComposition) {
        p.x += g_frameBorder / 2;
        p.y += g_frameBorder / 2;
    }
    return ClientToScreen(owner, p);
}

void EnsureBoxClass() {
    WindowClass cls;
    cls.name = kProgressClassName;
    cls.proc = ProgressDlgProc;
    RegisterWindowClass(cls);  // refused harmlessly when it exists already
}

// The box's picture: its label and percentage above a sunken bar filled in proportion to the bar's
// position in its range 0..1001. It goes straight into the window's image, because a run lets
// paint messages through only now and then; the back end shows the image while the run polls the
// keys, and a paint message (an uncovered box) draws the same again.
void DrawProgressBox(WindowId window) {
    Surface* image = GetWindowImage(window);
    if (image == nullptr || image->width() <= 0 || image->height() <= 0) return;
    Canvas c(image);
    const int w = image->width(), h = image->height();
    c.StatusPane({0, 0, w, h}, "", PaneLook::raised);
    const int barTop = h / 2;
    c.StatusPane({4, 2, w - 4, barTop}, g_progress.label + "\t\t" + g_progress.text, PaneLook::borderless);
    const PixelRect bar{6, barTop, w - 6, h - 6};
    c.StatusPane(bar, "", PaneLook::sunken);
    const PixelRect inside{bar.left + 1, bar.top + 1, bar.right - 1, bar.bottom - 1};
    c.FillRect(inside, kProgressTrough);
    // Multiplied before dividing to keep precision in whole numbers: a box 200 wide leaves 186
    // inside the bar, and position 500 of 1001 fills 92 of them.
    const int filled =
        inside.width() * std::clamp(g_progress.barPosition, 0, kProgressRange) / kProgressRange;
    if (filled > 0) c.FillRect({inside.left, inside.top, inside.left + filled, inside.bottom}, kProgressFill);
}

// Hooks of the core services.
void HookStart(int mode, int total, const char* path, const char* japanese, const char* english) {
    StartProgressFor(g_mainWindow, mode, total, path, japanese, english);
}
void HookUpdate(int) {
    UpdateProgressNow();
}
void HookEnd() {
    EndProgressNow();
}

}  // namespace

// Rounds to the nearest per mille: with a total of 3000, a count of 1000 gives 333 and a count of
// 1 gives 0. A counter beyond the total gives more than 1000.
int ProgressPerMille(std::uint32_t counter, double factor) {
    return static_cast<int>(static_cast<double>(counter) * factor + 0.5);
}

std::string FormatPercent(int perMille) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%5.1f%c", perMille * 0.1, '%');
    return buffer;
}

void StartProgressFor(WindowId owner, int kind, int count, const char* path, const char* japanese,
                      const char* english) {
    // A box still open is closed first, since its window handle is about to be overwritten.
    if (g_progress.active && !g_noDisplay) EndProgressNow();
    // The total has to be set before the window is created, because WM_CREATE computes the factor
    // from it.
    g_progress.total = TotalFor(kind, count, path);
    g_progress.zeroShown = 0;
    g_progress.owner = owner;
    g_progress.factor = 1000.0 / static_cast<double>(g_progress.total);
    g_progress.perMille = 0;
    g_progress.lastShown = 0;
    g_progress.active = true;
    const char* label = g_englishUi ? english : japanese;
    if (g_noDisplay) {
        // No box exists in this mode; the owner takes its place, so later updates write the
        // percentage into the owner's title.
        g_progress.window = owner;
        g_progress.label = !g_progressName.empty() ? g_progressName : std::string(label ? label : "");
        SetTitleText(g_progress.label);
        g_progress.interval = 1;
        g_progress.ticks = 0;
        g_progress.lastClock = NowMs();
        return;
    }
    EnsureBoxClass();
    g_progress.label = label ? label : "";
    g_progress.text.clear();
    g_progress.position = BoxPosition(owner);
    CreateParams p;
    p.className = kProgressClassName;
    p.title = g_progress.label;
    p.style = WS_POPUP;
    p.parent = owner;
    p.x = g_progress.position.x;
    p.y = g_progress.position.y;
    p.width = 200;
    p.height = 48;
    g_progress.window = CreateWindow(p);
    if (g_progress.window != NO_WINDOW) {
        // SW_SHOWNA shows the box without activating it, so the keyboard stays with the window in
        // use.
        ShowWindow(g_progress.window, SW_SHOWNA);
        DrawProgressBox(g_progress.window);
    }
}

LResult ProgressDlgProc(WindowId window, unsigned message, WParam wParam, LParam lParam) {
    switch (message) {
        case WM_CREATE:
            g_progress.barPosition = 0;
            g_progress.factor = 1000.0 / static_cast<double>(g_progress.total);
            g_progress.lastShown = 0;
            return 0;
        case WM_COMMAND:
            if (LoWord(wParam) == PROGRESS_UPDATE_COMMAND) {
                g_progress.perMille = ProgressPerMille(Counter(), g_progress.factor);
                // Zero is drawn once; after that only a higher value is. Repeated updates within
                // one per mille cost no drawing, and the bar does not move back when the counter
                // drops.
                if (g_progress.perMille == 0 && !g_progress.zeroShown) {
                    g_progress.text = FormatPercent(0);
                    g_progress.barPosition = 10;  // moving the bar forth and back repaints it
                    g_progress.barPosition = 0;
                    g_progress.zeroShown = 1;
                    DrawProgressBox(window);
                } else if (g_progress.perMille > g_progress.lastShown) {
                    g_progress.barPosition = std::min(g_progress.perMille, kProgressRange);
                    g_progress.text = FormatPercent(g_progress.perMille);
                    g_progress.lastShown = g_progress.perMille;
                    DrawProgressBox(window);
                }
            } else if (LoWord(wParam) == PROGRESS_ESCAPE_COMMAND) {
                DestroyWindow(window);
            }
            return 0;
        case WM_PAINT: {
            const PaintInfo info = BeginPaint(window);
            DrawProgressBox(window);
            EndPaint(window, info);
            return 0;
        }
        case WM_DESTROY:
            // Compared first so that the end of an older box does not clear the handle of a newer
            // one.
            if (g_progress.window == window) g_progress.window = NO_WINDOW;
            return 0;
        default:
            return DefWindowProc(window, message, wParam, lParam);
    }
}

// ---- the terminal line of no-display mode ----

int g_progressTerminal = -1;
// Null means standard error. The terminal check looks at standard error in either case, unless
// g_progressTerminal was set beforehand.
std::FILE* g_progressTerminalStream = nullptr;

namespace {

constexpr std::int64_t kTerminalIntervalMs = 250;
std::int64_t s_terminalShownAt = -1;  // -1: nothing written for this progress yet
bool s_terminalLineOpen = false;

bool ProgressOnTerminal() {
    if (g_progressTerminal < 0) g_progressTerminal = isatty(STDERR_FILENO) ? 1 : 0;
    return g_progressTerminal == 1;
}

// One line rewritten in place, at most four times a second; the end always shows.
void ShowProgressOnTerminal(int perMille) {
    if (!ProgressOnTerminal()) return;
    const std::int64_t now = NowMs();
    if (s_terminalShownAt >= 0 && perMille < 1000 && now - s_terminalShownAt < kTerminalIntervalMs) return;
    s_terminalShownAt = now;
    std::FILE* out = g_progressTerminalStream != nullptr ? g_progressTerminalStream : stderr;
    // The carriage return goes back to the start of the line and \033[K erases what is left of a
    // longer text. Without a line end, the flush is needed to bring the text out at once.
    std::fprintf(out, "\r%s\033[K", TitleProgress(perMille).c_str());
    std::fflush(out);
    s_terminalLineOpen = true;
}

// Ends the open line so that later output starts on its own, and resets the time so that the next
// progress shows without waiting.
void EndProgressOnTerminal() {
    s_terminalShownAt = -1;
    if (!s_terminalLineOpen) return;
    s_terminalLineOpen = false;
    std::FILE* out = g_progressTerminalStream != nullptr ? g_progressTerminalStream : stderr;
    std::fputc('\n', out);
    std::fflush(out);
}

}  // namespace

// With a box, ProgressDlgProc does the work. The rest is the no-display path, which keeps the same
// rule: zero once, then only higher values.
void UpdateProgressNow() {
    if (!g_progress.active) return;
    if (!g_noDisplay) {
        if (g_progress.window != NO_WINDOW)
            SendMessage(g_progress.window, WM_COMMAND, PROGRESS_UPDATE_COMMAND, 0);
        return;
    }
    ProgressState& p = g_progress;
    p.perMille = ProgressPerMille(Counter(), p.factor);
    if (p.perMille == 0 && !p.zeroShown) {
        SetWindowText(p.window, TitleProgress(0));
        ShowProgressOnTerminal(0);
        p.zeroShown = 1;
        return;
    }
    if (p.perMille <= p.lastShown) return;
    ShowProgressOnTerminal(p.perMille);
    if (g_osVersionCode < 0) {
        SetWindowText(p.window, TitleProgress(p.perMille));
    } else {
        ++p.ticks;
        // The title is rewritten after interval updates, after a jump of more than 20 % since the
        // last update, or at the end. lastShown moves with each accepted update, not with each
        // title.
        if (p.ticks >= p.interval || p.perMille - p.lastShown > 200 || p.perMille >= 1000) {
            SetTitleText(TitleProgress(p.perMille));
            p.ticks = 0;
            const std::int64_t now = NowMs();
            const std::int64_t elapsed = std::max<std::int64_t>(1, now - p.lastClock);
            // Aims at about 700 ms between titles: an interval of 10 that took 200 ms becomes 35,
            // one that took 1400 ms becomes 5. Both lower limits of 1 matter: elapsed must not be
            // zero as a divisor, and the interval must not shrink to nothing.
            p.interval = static_cast<int>(std::max<std::int64_t>(1, p.interval * 700LL / elapsed));
            p.lastClock = now;
        }
    }
    p.lastShown = p.perMille;
}

void EndProgressNow() {
    if (!g_progress.active) return;
    g_progress.active = false;
    if (g_noDisplay) {
        EndProgressOnTerminal();
        return;  // the title keeps the last text
    }
    if (g_progress.window != NO_WINDOW) DestroyWindow(g_progress.window);
    g_progress.window = NO_WINDOW;
}

// Puts the box back at the view's corner with its size unchanged; without a box there is nothing
// to do.
void ReshowProgress(WindowId owner) {
    if (g_noDisplay || g_progress.window == NO_WINDOW || !IsWindow(g_progress.window)) return;
    g_progress.position = BoxPosition(owner);
    const Rect r = GetWindowRect(g_progress.window);
    MoveWindow(g_progress.window, g_progress.position.x, g_progress.position.y, r.width(), r.height(), false);
    ShowWindow(g_progress.window, SW_SHOWNA);
}

void StartRunProgress(WindowId, const char* ncPath, const char* japanese, const char* english) {
    g_runProgressSilent = false;
    const ReaderPluginEntries* reader = ActiveReaderPlugin();
    if (reader != nullptr) {
        if (reader->totalBlock != nullptr) {
            StartProgress(PROGRESS_READER_BLOCKS, 0, ncPath, japanese, english);
        } else {
            // The flag makes UpdateRunProgress do nothing for this run, since no percentage can be
            // worked out without a block total.
            g_runProgressSilent = true;
            if (g_noDisplay) StartProgress(PROGRESS_FILE_SIZE, 0, ncPath, japanese, english);
        }
        return;
    }
    // A program held in memory is measured in lines, otherwise the size of its file in bytes is
    // the total.
    const bool inMemory = g_inFileSubs.loaded && g_inFileSubs.count > 0;
    StartProgress(inMemory ? PROGRESS_MEMORY_LINES : PROGRESS_FILE_SIZE, 0, ncPath, japanese, english);
}

void UpdateRunProgress(int) {
    if (!g_runProgressSilent) UpdateProgressNow();
}

void EndRunProgress() {
    if (!g_runProgressSilent) EndProgressNow();
}

void InstallProgressServices() {
    g_serviceHooks.startProgress = HookStart;
    g_serviceHooks.updateProgress = HookUpdate;
    g_serviceHooks.endProgress = HookEnd;
}

// Only the state is cleared and no window is destroyed, so an open box has to be ended with
// EndProgressNow first.
void ResetProgress() {
    g_progress = ProgressState{};
    g_runProgressSilent = false;
    g_progressTerminal = -1;
    g_progressTerminalStream = nullptr;
    s_terminalShownAt = -1;
    s_terminalLineOpen = false;
}

}  // namespace kx
