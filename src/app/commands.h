#pragma once
// The main window's command dispatch: every menu command, every item of the mouse-mode popup, the
// commands plug-ins add and the commands the program sends to its own window arrive here.

#include "platform/host.h"
#include "resources/command_ids.h"

namespace kx {


// The address command 32821 opens.
constexpr const char* kHomePageAddress = "https://kirvex.example.org/";

// 0 when the offset dialog edits the D table, 1 for the H table.
extern int g_offsetTableIsH;
// The control point as the control-point dialog edits it; taken over on OK.
extern double g_controlPointEdit[3];

// The WM_COMMAND branch of MainWndProc; answers 0 for the commands it knows and passes others on
// to the default handling.
platform::LResult HandleCommand(platform::WindowId window, platform::WParam wParam, platform::LParam lParam);

// The shared steps of the commands.
void RedrawView(platform::WindowId window);
void PlayConfirmationSound();

}  // namespace kx
