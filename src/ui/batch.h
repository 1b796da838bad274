#pragma once
// The command-line batch: what the command line asked for, carried out by sending the main window
// the same WM_COMMAND ids its menus send, one after the other, each to its end (a whole run
// included) before the next. It runs once, from the main window's one-shot timer 7.
//
// Unattended jobs (an edit job, a run request of -X5, -X6 or -X7, a report-and-exit request -V5
// or -V6) never wait for a user: every message box becomes a line of kirvex.log and is answered
// with its default button. Such a job ends the program when it is done. Exit status: -1 (255 to a
// shell) when
//   - a run started by -X5, -X6 or -X7 ends aborted, ends on an NC error (a start code that never
//     came included: alarm 103), or finds nothing after its start code ("No block follows the
//     Start Code(%) !"); the run control records it and the run's line carries the alarm. When
//     such a run machined nothing, the workpiece of -O is not saved, or
//   - an unattended job cannot do what it was asked because an input is missing or unusable:
//     the work file or the NC program named does not exist, the NC program's pre-scan found an
//     error before the run, no workpiece exists to run on, or the run did not start. Each of
//     these leaves a line in kirvex.log ("<stamp>：<path> - The Work data does not exist.",
//     "... - The NC data does not exist.", "... - The run did not start.", or the alarm), or
//   - an edit job refused its input (an offset larger than the workpiece, a crop box outside it,
//     a model that cannot be laid on it, ...): its box is the log line and the workpiece of -O is
//     not saved, or
//   - the workpiece file of -O could not be written (its box, e.g. "Disk Over? - Write Error",
//     is the log line).
//   - a piece of the command line was not taken (a name too long for its buffer, a work box that
//     is not a box, -O without a name, an option not understood), or a definition or settings
//     file named there is missing or not a readable regular file: one line each, with the name
//     and the reason, and nothing is run.
// A box of the load or the save names its file first ("out.dmf - Disk Over? - Write Error").
// Everything else exits with 0; a command line that asks for nothing runnable (a run request
// without any NC program named) is no error and leaves no line.
//
// With nothing attached that could drive the window (no script, no screen: g_inputAttached 0),
// a batch that would leave the program open for its user closes the window instead.

#include "platform/host.h"
#include "resources/command_ids.h"

namespace kx {

// The command ids the batch sends.
constexpr unsigned IDM_BATCH_MODIFIER_BASE = IDM_MODIFIER_FIRST - 1;  // + g_jobModPlugin (slot + 1)
constexpr unsigned IDM_BATCH_SIMULATOR_BASE = IDM_SIMULATOR_FIRST - 1;  // + g_batchSimPlugin (slot + 1)

// Carries out the command-line request; clears each request field as it sends its command.
void RunBatch(platform::WindowId window);

// Sends the report command for the run request in force (2-5), unless an NC error is pending:
// lParam 1 (do not open the report) for 5 and above or with -X...n, else 0. Then clears the
// report request in every case.
void SendReportCommand(platform::WindowId window, int runRequest);

// Installs RunBatch as the main window's batch service (g_appServices.runBatch).
void InstallBatchService();

void ResetBatch();

}  // namespace kx
