#pragma once
// The command menu: a modeless palette beside the main window (dialog 226) whose twenty buttons send
// the main window's view keys, so that the view can be driven with the mouse alone. The palette
// never keeps the keyboard: after each button the main window has it again.

#include "platform/host.h"

namespace kx {

platform::LResult CommandMenuDlgProc(platform::WindowId dialog, unsigned message, platform::WParam wParam,
                                     platform::LParam lParam);
// The main window's service: makes the palette into g_commandMenuDialog, or brings the one that
// exists to the front.
void CreateCommandMenu(platform::WindowId owner);

void InstallCommandMenu();

}  // namespace kx
