#pragma once
// Run modes and the set-up of a normal run: the five run commands and the optimise command choose
// the mode, prepare every service the run needs and fall into the block loop; the same entry
// resumes a paused run where it stopped.

#include "platform/host.h"

namespace kx {

// Commands 32774-32778 and 32831.
void HandleRunCommand(platform::WindowId window, unsigned id, platform::LParam lParam);

// The NC source of a run: the reader plug-in's program or the NC file. Answers 0 when the
// program cannot be read.
int OpenRunNcSource();
// A paused run resumed by a run command: the editor to the stopped line, the pause timer ended,
// the mode of the command, and on from the stopped block.
void ResumePausedRun(platform::WindowId window, int mode);
// The part of a fresh run's set-up that every run kind shares: the Shift key, the mouse drag
// ended, the log of an unattended run opened, and the run's state of the last run cleared.
void BeginFreshRun(platform::WindowId window);
// The part of the set-up that a resumed run takes too: the window to the front, the end of a
// program already read through, and the block loop.
void ResumeEntry(platform::WindowId window);

}  // namespace kx
