#include "run/run_program.h"

#include "model/work_grid.h"
#include "resources/command_ids.h"
#include "run/fast_run.h"
#include "run/run_setup.h"

namespace kx {

void RunProgram(RunSession& session, const RunObserver& observer, platform::WindowId window, unsigned command,
                platform::LParam lParam) {
    if (&observer != &g_runObserver) g_runObserver = observer;
    const bool own = &session != &g_runSession;
    if (own) g_runSession = session;
    if (command >= IDM_FAST_SKIP && command <= IDM_FAST_RESULT) {
        if (g_modelKind > 0) StartFastRun(window, command, lParam);
    } else {
        HandleRunCommand(window, command, lParam);
    }
    if (own) session = g_runSession;
}

}  // namespace kx
