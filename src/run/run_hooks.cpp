/*
 * Defines the hook table and a reset that nulls its entries.
 */
#include "run/run_hooks.h"

namespace kx {

RunHooks g_runHooks;

void ResetRunHooks() {
    g_runHooks = RunHooks{};
}

}  // namespace kx
