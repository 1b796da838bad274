/*
 * Keeps the run's entry table; a reset nulls every entry.
 */
#include "run/run_observer.h"

namespace kx {

RunObserver g_runObserver;

void ResetRunObserver() {
    g_runObserver = RunObserver{};
}

}  // namespace kx
