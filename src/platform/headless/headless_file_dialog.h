#pragma once
// The headless file dialog: answered from a script that a test (or a no-display run) queues in
// advance, one answer per dialog in order. Every dialog asked is recorded. A dialog with no answer
// left is cancelled, so nothing ever waits.

#include <vector>

#include "platform/file_dialog.h"

namespace kx::platform {

// Queues the answer of the next dialog: choose path with the 1-based type index.
void ScriptFileDialogChoice(const std::string& path, int filterIndex = 1);
// Queues a cancel for the next dialog.
void ScriptFileDialogCancel();
// Whether an answer waits for the next dialog.
bool ScriptedFileDialogPending();
// The dialogs asked since the last reset, oldest first.
const std::vector<FileDialogRequest>& AskedFileDialogs();
// Drops the queued answers and the record.
void ResetScriptedFileDialogs();

// The headless dialog itself. An open dialog that needs an existing file refuses a scripted name
// that does not exist, as the real dialog would: the dialog is then cancelled.
bool RunScriptedFileDialog(const FileDialogRequest& request, FileDialogAnswer& answer);

}  // namespace kx::platform
