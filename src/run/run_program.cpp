#include "run/run_program.h"

#include "resources/command_ids.h"
#include "run/fast_run.h"
#include "run/run_setup.h"

namespace kx {

void RunProgram(RunSession& session, WorkGrid& grid, const RunSettings& settings, const RunObserver& observer,
                platform::WindowId window, unsigned command, platform::LParam lParam) {
    if (&observer != &g_runObserver) g_runObserver = observer;
    const bool own = &session != &g_runSession;
    if (own) g_runSession = session;
    // The run reads the grid and the settings through the program's records: another grid or
    // other settings stand in for them during the run, and the program's own come back after it.
    const bool ownGrid = &grid != &g_workGrid;
    const bool ownSettings = &settings != &g_runSettings;
    const WorkGrid programGrid = ownGrid ? g_workGrid : WorkGrid{};
    const RunSettings programSettings = ownSettings ? g_runSettings : RunSettings{};
    if (ownGrid) g_workGrid = grid;
    if (ownSettings) g_runSettings = settings;
    if (command >= IDM_FAST_SKIP && command <= IDM_FAST_RESULT) {
        if (g_modelKind > 0) StartFastRun(window, command, lParam);
    } else {
        HandleRunCommand(window, command, lParam);
    }
    if (ownSettings) g_runSettings = programSettings;
    if (ownGrid) {
        grid = g_workGrid;
        g_workGrid = programGrid;
    }
    if (own) session = g_runSession;
}

}  // namespace kx
