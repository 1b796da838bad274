#pragma once
// The run's hooks are entries of its observer now; these names stay for the code that still
// uses them.

#include "run/run_observer.h"

namespace kx {

using RunHooks = RunObserver;
inline RunObserver& g_runHooks = g_runObserver;

inline void ResetRunHooks() {
    ResetRunObserver();
}

}  // namespace kx
