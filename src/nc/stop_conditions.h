#pragma once
// Whether a run stops before the block that runs next: a one-shot stop request, or the stop mode
// (none, M00, M00 and M01, single block, or the controller's stop strings).

#include <span>
#include <string>
#include <string_view>

namespace kx {

// 1 when the run stops before this line, else 0. A pending stop request is cleared.
int CheckLineStopWith(std::string_view line, std::span<const std::string> stopStrings);
int CheckLineStop(std::string_view line);
// CheckLineStop on the queued look-ahead line at the read index when PRE READ is on and lines are
// queued, otherwise on g_ncLine.
int CheckBlockStop();

}  // namespace kx
