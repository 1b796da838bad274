#pragma once
// The one thing long jobs on the GUI thread need of the window system: let it handle one
// pending message now and then. The main window installs the real dispatcher; until it does
// (and in tests that install none) nothing is ever pending.

namespace kx::platform {

// Removes the first pending message of the GUI thread's windows that is not a timer message,
// translates and dispatches it; answers true when one was dispatched, false when none was
// pending. Timer messages stay queued: a timer that fires inside a long job would re-enter it.
using DispatchPendingMessageFn = bool (*)();

// Installs the dispatcher (nullptr puts the "nothing pending" default back).
void SetPendingMessageDispatcher(DispatchPendingMessageFn dispatcher);

// Dispatches one pending message through the installed dispatcher.
bool DispatchOnePendingMessage();

}  // namespace kx::platform
