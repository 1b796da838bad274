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

// ---- mouse view operations: the timers of jog, turning and the wheel ----
void HandleJogTimer(WindowId window);
void HandleTurnTimer(WindowId window, bool light);
void HandleWheelSettleTimer(WindowId window);
void SetModeCursor(WindowId window);  // the cursor of the current mouse mode

// ---- tool image, paths, markers and axis icon on the view ----
void RefreshToolImage(WindowId window);  // the commands' "tool image refresh" step
void DrawMarkerLinesCommand(WindowId window, bool show);
void DrawToolOutlineAtControlPoint(WindowId window);
void DrawAxisTriad(WindowId window);


// ---- sounds from memory (asynchronous when sound is on) ----
void PlaySoundFromMemory(const char* name);
void StopSound();

// ---- NC-comment plug-in: the tools of the whole file ----
void QueryNcComToolsForFile();

}  // namespace kx
