#pragma once
// Re-reading the tool, arbor, controller and machine files when they changed on disk while the
// program runs. The main window asks on activation, on a change of its position and after a
// repaint; each changed file is announced, re-read, and what depends on it refreshed. A file that
// has gone is reported once; a damaged one (not readable whole, or holding NUL bytes) is refused
// and the definitions read before stay. Nothing is re-read during a run, paused or not: a new
// controller file would reset the offsets and the subprogram state the run resumes from, so the
// check waits for the run's end.

#include "platform/host.h"

namespace kx {

// The four files in the order they are checked.
enum DefinitionFileKind : int {
    DEF_FILE_TTL = 0,
    DEF_FILE_ATL = 1,
    DEF_FILE_CTL = 2,
    DEF_FILE_MTL = 3,
};

// What a re-read refreshes above the definitions: the title, the sound, the tool display window,
// the tool image and the main window's picture, per file (the program's start-up installs it).
struct DefinitionReloadHooks {
    void (*refreshDependants)(platform::WindowId window, int file) = nullptr;
};
extern DefinitionReloadHooks g_definitionReloadHooks;

// A check was asked for while a run was going on; the run's end asks again.
extern int g_reloadDeferred;

// Checks the four files and re-reads the changed ones (see above). Only while the current folder
// is the start-up folder.
void ReloadChangedDefinitions(platform::WindowId window);

// Puts the hooks and the deferred flag back to their start-up state.
void ResetDefinitionReload();

}  // namespace kx
