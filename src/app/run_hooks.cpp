/*
 * Keeps the single hook table; a reset replaces it whole, so new entries need no extra line there.
 */
#include "app/run_hooks.h"

#include "model/work_grid.h"

namespace kx {

RunHooks g_runHooks;

void ResetRunHooks() {
    g_runHooks = RunHooks{};
}

namespace run {
// Without a hook the answer is g_modelMax[2], whatever the move.
float ProbeMoveContactHeight(const double from[3], const double to[3]) {
    return g_runHooks.probeMoveContactHeight != nullptr ? g_runHooks.probeMoveContactHeight(from, to)
                                                        : static_cast<float>(g_modelMax[2]);
}
}  // namespace run

}  // namespace kx
