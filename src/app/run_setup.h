#pragma once
// Run modes and the set-up of a normal run: the five run commands and the optimise command choose
// the mode, prepare every service the run needs and fall into the block loop; the same entry
// resumes a paused run where it stopped.

#include "platform/host.h"

namespace kx {

// Commands 32774-32778 and 32831.
void HandleRunCommand(platform::WindowId window, unsigned id, platform::LParam lParam);

}  // namespace kx
