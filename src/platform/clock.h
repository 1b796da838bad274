#pragma once
// Time: a monotonic millisecond clock counted from program start, and sleeps. Tests replace the
// clock with a virtual one so that anything timed runs without waiting.

#include <cstdint>
#include <functional>

namespace kx::platform {

// Milliseconds since the program started (or since the virtual clock was installed).
std::int64_t NowMs();
// Sleeps on the real clock; on a virtual clock it advances the clock instead of waiting.
void SleepMs(std::int64_t ms);

// Replaces the clock for a test: after this NowMs answers the virtual time, which only
// SleepMs and AdvanceVirtualClock move. UseRealClock puts the real one back.
void UseVirtualClock(std::int64_t startMs = 0);
void AdvanceVirtualClock(std::int64_t ms);
void UseRealClock();
bool IsVirtualClock();

// Local calendar time, for log stamps.
struct LocalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
LocalTime NowLocal();
// Tests may fix the calendar time.
void SetLocalTimeSource(std::function<LocalTime()> source);

}  // namespace kx::platform
