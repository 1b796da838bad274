#pragma once
// The fast run: the fast forms of skip machining (32881, mode 2) and of machining with the result
// shown (32882, mode 3). Each straight move at constant Z, ball move with a change of Z and
// planar arc is cut in one call to the lower envelope of the tool along it (the segment sweep);
// the rest is stepped. It drops what needs values per step: load limits, the optimised NC and
// cutting data, the requirement lists, the limit-point log, the second interference log.

#include "platform/host.h"

namespace kx {

// Commands 32881 and 32882: starts a fast run, or resumes a paused run as one.
void StartFastRun(platform::WindowId window, unsigned id, platform::LParam lParam);

// Cuts the current move of a fast run (the block loop's move above the work excluded): swept
// when its geometry allows it, else stepped. Answers MOVE_DONE or MOVE_END_RUN.
int CutFastMove(platform::WindowId window);

// Cuts the moves a fast run has queued to cut together and gives each its step state, in their
// order. Whatever reads the grid or the step state, or changes the run's course, calls it first.
void FlushFastCuts();

// Forgets where the last cut of the fast run ended and the queued moves (a new run).
void ResetFastRunCuts();

}  // namespace kx
