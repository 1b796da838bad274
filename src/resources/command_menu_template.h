#pragma once
// Dialog 226: the command menu, a narrow palette of twenty buttons beside the main window. The
// caption and the button texts come from the palette's labels when it opens, so the template holds
// the Japanese texts of the start only.

#include "platform/dialog.h"

namespace kx::resources {

constexpr int IDD_COMMAND_MENU = 226;

// Two columns of ten buttons, in the order of PaletteButtons().
const platform::DialogTemplate& CommandMenuTemplate();

}  // namespace kx::resources
