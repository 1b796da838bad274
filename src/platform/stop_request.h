#pragma once
// A request from outside the program to stop what it is doing (SIGINT, SIGTERM, SIGHUP). The signal
// handler only sets a flag; the run polls it where it polls the abort key, so a long run ends as
// an aborted run does (its end, its log line, its exit status), and the idle program closes its
// window as a user closing it would.

namespace kx::platform {

// Async-signal-safe: lock-free stores. signal is the number of the signal that asked (0: none).
void RequestStop(int signal = 0);
// The signal of the request, 0 when none gave it.
int StopSignal();
// True once a stop was requested (it stays requested for the life of the process).
bool StopRequested();
// How many requests have come so far: work that must go on after an earlier request (the save of
// what a stopped run cut) stops only for one that comes while it runs.
int StopRequestCount();
// Tests only.
void ClearStopRequest();

}  // namespace kx::platform
