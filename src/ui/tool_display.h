#pragma once
// The tool display window: a modeless companion of the main window (dialog 214) showing the
// magazine chain, the current tool's picture and its parameters; browsing the magazine with
// clicks, the arrow buttons and the wheel, making the ready tool current, editing the tool file
// and loading another one.

#include <cstdint>

#include "platform/host.h"

namespace kx {

constexpr std::uintptr_t TIMER_TOOL_REPEAT = 5;

// The arrow buttons' state: the held direction (-1 back, 0 none, 1 forward) and the repeat ticks.
struct ToolArrowState {
    int direction = 0;
    int ticks = 0;
};
extern ToolArrowState g_toolArrows;

platform::LResult ToolDisplayDlgProc(platform::WindowId dialog, unsigned message, platform::WParam wParam,
                                     platform::LParam lParam);
// The main window's service: makes the window (hidden until shown) into g_toolDialog.
void CreateToolDisplay(platform::WindowId owner);

void InstallToolDisplay();
void ResetToolDisplay();

}  // namespace kx
