#pragma once
// What a stop from outside the program (SIGINT, SIGTERM, SIGHUP) leaves in kirvex.log: the line
// of the job it stopped ends " - Stopped by SIGTERM." (the signal by its name), and an unattended
// job fails with it.

#include <string>

namespace kx {

// " - Stopped by SIGTERM." for the signal that asked (no line end).
std::string SignalStopNote();
// A line of its own: "<stamp>：<subject> - Stopped by ...".
// An unattended job fails (exit status -1).
void LogSignalStop(const std::string& subject);

}  // namespace kx
