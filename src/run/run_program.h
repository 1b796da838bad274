#pragma once
// The one way into a run: the window's run commands, the benchmarks and the tests all start a run
// of the NC program of g_ncPath on the work through RunProgram.

#include "model/run_settings.h"
#include "model/work_grid.h"
#include "platform/host.h"
#include "run/run_observer.h"
#include "run/run_state.h"

namespace kx {

// Runs the program as the run command asks: IDM_RUN_REAL to IDM_RUN_COMMAND_PATH and
// IDM_RUN_OPTIMISE for the normal run, IDM_FAST_SKIP and IDM_FAST_RESULT for the fast run (which
// needs a model); a command of a paused run resumes it. The observer watches the run and stays
// installed for the rest of it, so that a paused run resumes under the same observer. The run works
// on the session: a session other than g_runSession is taken in before the run and handed back
// after it. It cuts the grid and reads the settings given: a grid other than g_workGrid is taken in
// for the run and handed back after it, settings other than g_runSettings stand in for them during
// the run; either way g_workGrid and g_runSettings are as they were once the call returns (a paused
// run is resumed with the same grid and settings). A grid of the caller's own holds its cells for
// its size; the picture buffers (lattice, polygon and wall points) it may share with g_workGrid
// when the size is the same. window is the window the run draws on and whose timers it uses.
void RunProgram(RunSession& session, WorkGrid& grid, const RunSettings& settings, const RunObserver& observer,
                platform::WindowId window, unsigned command, platform::LParam lParam = 0);

}  // namespace kx
