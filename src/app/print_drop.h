#pragma once
// Two ways in and out of the main window without a dialog of their own: the view sent to a
// printer at the printer's resolution, and files dropped on the window, sorted by their kind and
// handed to the commands the menus offer.

#include <string>

#include "platform/host.h"
#include "platform/print.h"

namespace kx {

// The printer set-up kept from the first print to the end of the program: later prints start
// from the printer and orientation chosen before.
extern platform::PrintSetup g_printSetup;
extern int g_printReady;  // the defaults were taken (first print)

// Pixels per inch of the back buffer: the screen's.
constexpr int kScreenDpi = 96;

// The print command.
void PrintView(platform::WindowId window);

// A path of a dropped file holds at most this many bytes with its terminator.
constexpr std::size_t kDropPathSize = 256;
// WM_DROPFILES: the machine, controller and tool files, a colour file, a work file and an NC
// program, in that order, the first of each kind; the drop is released afterwards.
void HandleDropFiles(platform::WindowId window, platform::WParam drop);

// Installs the drop handling; resolveShortcut replaces a shortcut's name by its target (1 done).
void InstallPrintAndDrop(int (*resolveShortcut)(std::string& path));
void ResetPrintAndDrop();

}  // namespace kx
