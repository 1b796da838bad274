/*
 * Hands each dialog request to the installed back-end runner and falls back to the scripted
 * headless dialog while none is installed.
 */
#include "platform/file_dialog.h"

#include "platform/headless/headless_file_dialog.h"

namespace kx::platform {

namespace {
FileDialogRunner g_runner = nullptr;
}

void SetFileDialogRunner(FileDialogRunner runner) {
    g_runner = runner;
}

bool RunFileDialog(const FileDialogRequest& request, FileDialogAnswer& answer) {
    if (g_runner != nullptr) return g_runner(request, answer);
    return RunScriptedFileDialog(request, answer);
}

}  // namespace kx::platform
