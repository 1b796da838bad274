/*
 * Answers the time from one of two sources, chosen by a flag: the steady clock less the start
 * time, or a counter that moves only when told to. SleepMs follows the same flag, so code that
 * waits and then reads NowMs sees consistent time in either mode. Calendar time is separate and
 * does not follow the virtual clock.
 */
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace kx::platform {
namespace {

const std::chrono::steady_clock::time_point g_startTime = std::chrono::steady_clock::now();
std::atomic<bool> g_virtual{false};
std::atomic<std::int64_t> g_virtualNow{0};
std::function<LocalTime()> g_localSource;

}  // namespace

std::int64_t NowMs() {
    if (g_virtual.load(std::memory_order_relaxed)) return g_virtualNow.load(std::memory_order_relaxed);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_startTime)
        .count();
}

void SleepMs(std::int64_t ms) {
    if (g_virtual.load(std::memory_order_relaxed)) {
        // A negative sleep leaves the counter alone, whereas AdvanceVirtualClock adds whatever it
        // is given.
        if (ms > 0) g_virtualNow.fetch_add(ms, std::memory_order_relaxed);
        return;
    }
    if (ms <= 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void UseVirtualClock(std::int64_t startMs) {
    g_virtualNow.store(startMs);
    g_virtual.store(true);
}

void AdvanceVirtualClock(std::int64_t ms) { g_virtualNow.fetch_add(ms); }

void UseRealClock() { g_virtual.store(false); }

bool IsVirtualClock() { return g_virtual.load(); }

LocalTime NowLocal() {
    if (g_localSource) return g_localSource();
    const std::time_t t = std::time(nullptr);
    std::tm tm {};
    localtime_r(&t, &tm);
    // The C library counts years from 1900 and months from 0.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void SetLocalTimeSource(std::function<LocalTime()> source) { g_localSource = std::move(source); }

}  // namespace kx::platform
