#pragma once
// The main window's command dispatch: every menu command, every item of the mouse-mode popup, the
// commands plug-ins add and the commands the program sends to its own window arrive here.

#include "platform/host.h"

namespace kx {

// Command ids of the plug-in items: modifier and simulator slots 0-2, and the NC-comment switch.
constexpr unsigned IDM_MODIFIER_FIRST = 32911;
constexpr unsigned IDM_NCCOM_SWITCH = 32931;
constexpr unsigned IDM_SIMULATOR_FIRST = 32941;
constexpr int kPluginSlots = 3;
constexpr unsigned IDM_EXIT = 105;
constexpr unsigned IDM_VERSION = 104;

// The address command 32821 opens.
constexpr const char* kHomePageAddress = "https://kirvex.example.org/";

// 0 when the offset dialog edits the D table, 1 for the H table.
extern int g_offsetTableIsH;

// The WM_COMMAND branch of MainWndProc; answers 0 for the commands it knows and passes others on
// to the default handling.
platform::LResult HandleCommand(platform::WindowId window, platform::WParam wParam, platform::LParam lParam);

// The shared steps of the commands.
void RedrawView(platform::WindowId window);
void PlayConfirmationSound();

}  // namespace kx
