#pragma once
// Stops, pauses and resumption of a normal run. A run stops before a block executes: by the stop
// mode (M00, M01, single block, the controller's stop strings) or by a request raised while it
// runs (pause key, interference, watched cell, radius-offset alarm, stop-signal file, partner
// instance, map-file handshake). A paused run keeps its state, greys the menus and returns to the
// message loop; timer 5 blinks the pause and watches for an automatic resume.

#include <string>
#include <string_view>

#include "platform/host.h"

namespace kx {

// Stop decision on the line just read: 1 the run paused (the caller returns to the message
// loop), 0 the line was interpreted and the block goes on.
int PauseRun(platform::WindowId window);

// A stop-signal file name from the controller is taken only as a plain file name: not empty, no
// folder separator, not "." or "..", no drive colon.
bool IsPlainSignalFileName(std::string_view name);
// Creates the signal file of stop-position entry i in the run folder (the current folder) and
// requests the pause that waits for an outside program to delete it. A name that is refused or a
// file that cannot be created is reported; the run then pauses without waiting for the file and
// is resumed by the user.
void WriteStopSignalFile(platform::WindowId window, int i);
// 1 when the awaited signal file is gone (only "no such file" counts as deleted).
int SignalFileDeleted(const std::string& name);

// Timer 5 of a paused run.
void HandleRunTimer(platform::WindowId window);
// The GO cell and the G key.
void ResumeFromGo(platform::WindowId window);
// The abort key of a paused run (ignored while an outside party is awaited) and the ESC cell
// (always abandons the paused run).
void AbortPausedRun(platform::WindowId window, bool fromEscCell);

// The NC-data cell shows a block: state 2, its line number and its text without the line end.
void ShowBlockInNcCell(platform::WindowId window);

}  // namespace kx
