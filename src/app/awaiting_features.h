#pragma once
// Entries of the main window whose work belongs to features not built yet. The dispatch, the
// timers and the run already reach each one; until its feature lands an entry does nothing, so
// the command it serves changes nothing. Every entry here is on the program's one list of
// seams that wait for their feature, by subject (ui/wiring.cpp, kAwaitingSeams), next to the
// service seams no part installs yet.

#include "platform/host.h"

namespace kx {

using platform::LParam;
using platform::WindowId;


}  // namespace kx
