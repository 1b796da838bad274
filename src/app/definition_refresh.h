#pragma once
// What the main window refreshes after a definition file changed on disk and was read again.

#include "platform/host.h"

namespace kx {

// After the re-read of a file (DefinitionFileKind): the title, the tool-change or work-set sound,
// the tool display window, the tool image with the axis triad, and for the controller file the
// whole picture.
void RefreshAfterDefinitionReload(platform::WindowId window, int file);

// A definition check asked for during the run that just ended runs now.
void RunDeferredDefinitionCheck(platform::WindowId window);

}  // namespace kx
