/*
 * Keeps a stop request in lock-free atomics that a signal handler can write and a run can poll,
 * all with relaxed ordering, so seeing one value change does not promise that the others are
 * visible yet.
 */
#include "platform/stop_request.h"

#include <atomic>

namespace kx::platform {
namespace {

std::atomic<int> s_stopRequested{0};
std::atomic<int> s_stopSignal{0};
std::atomic<int> s_stopCount{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler stores into this flag");

}  // namespace

void RequestStop(int signal) {
    s_stopSignal.store(signal, std::memory_order_relaxed);
    s_stopRequested.store(1, std::memory_order_relaxed);
    // A repeated request leaves the flag at 1 but takes the count from 1 to 2.
    s_stopCount.fetch_add(1, std::memory_order_relaxed);
}

int StopRequestCount() {
    return s_stopCount.load(std::memory_order_relaxed);
}

int StopSignal() {
    return s_stopSignal.load(std::memory_order_relaxed);
}

bool StopRequested() {
    return s_stopRequested.load(std::memory_order_relaxed) != 0;
}

void ClearStopRequest() {
    s_stopRequested.store(0, std::memory_order_relaxed);
    s_stopSignal.store(0, std::memory_order_relaxed);
    s_stopCount.store(0, std::memory_order_relaxed);
}

}  // namespace kx::platform
