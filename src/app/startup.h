#pragma once
// The program's start-up and shutdown on the GUI thread: everything that must exist before the
// main window (system facts, plug-ins, the command line, settings and definition files, sounds,
// cursors and pens, work buffers, the synchronisation area), the window class and the main window,
// the message loop with the accelerators, and the fixed order of release with the exit code.

#include <cstdint>
#include <string>

#include "platform/host.h"
#include "platform/shared_memory.h"
#include "run/run_context.h"

namespace kx {

constexpr int MAP_FILE_RECORD_SIZE = 120;
constexpr std::size_t kPathPointBytes = 120000;
constexpr std::size_t kPathPenFlagBytes = 10000;

extern std::string g_className;
extern int g_buildBits;
// 1 when something outside can drive the window once the command line's work is done (a user at
// a screen, or a script); 0 when nothing can: the program then ends as soon as that work is done,
// and at once when the command line asks for nothing.
extern int g_inputAttached;
// No display and nothing attached: no window is shown and nobody can look at one, so a wait that
// only gives a window time to show something is left out.
bool NobodyAtTheWindow();
// 1 when the process ends as WinMain returns (the program's entry sets it): the shutdown may then
// leave the grid's memory to the system instead of giving it back buffer by buffer.
extern int g_processEndsWithWinMain;
// The synchronisation area of SYNC mode (9 bytes) and the map-file record of MAPFILE mode.
extern platform::SharedMemoryRegion g_mapFileRegion;

// The start-up, the message loop and the shutdown; answers the process exit code.
int WinMain(const std::string& commandLine, int showCommand);
void RegisterMainClass();
// Creates, shows and paints the main window; 1, or 0 when it cannot be created.
int CreateMainWindow(int showCommand);
// Creates the area of g_syncMode. SYNC: the 9-byte area of that exact size, cleared as every
// starting instance clears it; MAPFILE: the 120-byte record, left as it is. An existing area of
// another size is not touched and not used. Answers 1, or 0 when no area could be used.
int CreateSyncArea();
void CloseSyncArea();
// The shutdown after the message loop.
void ReleaseAtShutdown();
// The exit code by the rule: -1 when an unattended run that asked for it ended aborted, else the
// quit code.
int ProcessExitCode();
// Called at the end of every run: an aborted run under -X5, -X6 or -X7 makes the exit code -1.
void NoteRunEnd(int runAborted);

// The little of the command line start-up needs until the full parser is installed: -X5, -X6,
// -X7 and -V6 (no-display mode and the exit rule) and -I (the settings file).
void ParseMinimalCommandLine(const std::string& text);

// Installs the run-control services the core calls (progress, title, boxes, log, alarms) and the
// message pump of long jobs.
void InstallRunControlServices();

// The line of a start that has nothing to do, on standard error.
void NoteNothingToDo();

void ResetStartup();

}  // namespace kx
