#pragma once
// SIGINT, SIGTERM and SIGHUP as an event: the handlers set the stop request (platform/stop_request.h) that
// a run polls, and write a byte into a pipe whose reading end a back end watches while idle; it
// then closes its target window as a user closing it would.

namespace kx::platform {

// Installs the handlers once and answers the pipe's reading end (non-blocking), -1 when it could
// not be made.
int CloseSignalDescriptor();
// Empties the pipe after a signal.
void DrainCloseSignals();

}  // namespace kx::platform
