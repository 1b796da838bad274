#pragma once
// The main window a benchmark sends its run commands to, on the headless host, and the settings
// of a quiet run: no display, no progress, sounds or tool image, no holder or spindle checks, so
// that only the work measured is timed.

#include "app/commands.h"
#include "app/main_window.h"
#include "definitions/define_settings.h"
#include "definitions/tool_settings.h"
#include "definitions/tool_tables.h"
#include "model/run_values.h"
#include "model/settings_values.h"
#include "model/stl_import.h"
#include "platform/headless/headless_backend.h"
#include "platform/host.h"

namespace kx::bench {

inline platform::LResult MainWindowProc(platform::WindowId w, unsigned message, platform::WParam wParam,
                                        platform::LParam lParam) {
    if (message == platform::WM_COMMAND) return HandleCommand(w, wParam, lParam);
    return platform::DefWindowProc(w, message, wParam, lParam);
}

// Puts the backend in place, makes the main window of the class name and answers it.
inline platform::WindowId CreateMainWindow(platform::HeadlessBackend& backend, const char* className) {
    platform::SetHostBackend(&backend);
    AllocToolTables();
    platform::WindowClass wc;
    wc.name = className;
    wc.proc = &MainWindowProc;
    platform::RegisterWindowClass(wc);
    platform::CreateParams p;
    p.className = className;
    g_mainWindow = platform::CreateWindow(p);
    return g_mainWindow;
}

inline void QuietRunSettings() {
    g_noDisplay = 1;
    g_arborCheckMode = g_heightCheckMode = g_chipCheckMode = 0;
    g_interferenceMode = g_spindleCheckMode = 0;
    g_progressBarOn = 0;
    g_soundsOn = 0;
    g_toolDisplayOn = 0;
}

}  // namespace kx::bench
