/*
 * Holds one process-wide dispatcher pointer and calls it on request.
 */
#include "platform/message_pump.h"

#include <atomic>

namespace kx::platform {
namespace {
std::atomic<DispatchPendingMessageFn> g_dispatcher{nullptr};
}

void SetPendingMessageDispatcher(DispatchPendingMessageFn dispatcher) {
    g_dispatcher.store(dispatcher);
}

bool DispatchOnePendingMessage() {
    // Loaded once, so the pointer tested is the pointer called even if another thread replaces it
    // meanwhile.
    const DispatchPendingMessageFn fn = g_dispatcher.load();
    return fn != nullptr && fn();
}

}  // namespace kx::platform
