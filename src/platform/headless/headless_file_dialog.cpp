/*
 * Plays back queued file dialog answers, one for each request, and records every request whether
 * or not it succeeds.
 */
#include "platform/headless/headless_file_dialog.h"

#include <deque>
#include <optional>

#include "platform/files.h"

namespace kx::platform {

namespace {
// An empty optional stands for a queued cancel, which uses up a turn like a choice does.
std::deque<std::optional<FileDialogAnswer>> g_script;
std::vector<FileDialogRequest> g_asked;
}  // namespace

void ScriptFileDialogChoice(const std::string& path, int filterIndex) {
    g_script.push_back(FileDialogAnswer{path, filterIndex});
}

void ScriptFileDialogCancel() {
    g_script.push_back(std::nullopt);
}

bool ScriptedFileDialogPending() {
    return !g_script.empty();
}

const std::vector<FileDialogRequest>& AskedFileDialogs() {
    return g_asked;
}

void ResetScriptedFileDialogs() {
    g_script.clear();
    g_asked.clear();
}

bool RunScriptedFileDialog(const FileDialogRequest& request, FileDialogAnswer& answer) {
    g_asked.push_back(request);
    if (g_script.empty()) return false;
    const std::optional<FileDialogAnswer> next = g_script.front();
    g_script.pop_front();
    if (!next || next->path.empty()) return false;
    // The entry is already off the queue here, so a refused path is not offered to the next
    // dialog, and answer keeps its old contents.
    if (request.fileMustExist && (!FileExists(next->path) || IsDirectory(next->path))) return false;
    answer = *next;
    return true;
}

}  // namespace kx::platform
