/*
 * Starts the user's editor on the current NC program and, through entries of an editor plug-in,
 * moves that editor to a line. OpenInEditor settles the kind and option from the program's name,
 * builds the argument list and launches through OpenWithProgram, which starts only what
 * ResolveProgram finds. Plug-in entries are looked up by name at each use, and a missing one leads
 * to a fallback or to nothing being done. InstallEditorServices has to run before callers can
 * reach these functions through the hooks it fills.
 */
#include "ui/external_editor.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "app/app_services.h"
#include "app/progress.h"
#include "run/run_observer.h"
#include "app/status_panel.h"
#include "model/nc_services.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "nc/line_source.h"
#include "platform/process.h"
#include "ui/plugin_entries.h"
#include "ui/plugin_loader.h"

namespace kx {

int g_editorIsMiw = 0;
std::string g_editorNcPath;
std::vector<std::string> g_editorArguments;

namespace {

// The cast is unchecked, so Fn must match the real signature of the named entry. Callers test the
// result for null before calling it.
template <typename Fn>
Fn* EditorEntry(const char* name) {
    return reinterpret_cast<Fn*>(PluginEntry(PLUGIN_EDITOR, 0, name));
}

std::string Lower(std::string text) {
    // The lambda takes unsigned char because tolower is undefined for negative char values, which
    // bytes above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The name ends in word, or in word and a four-character extension such as ".exe".
bool NameEndsIn(const std::string& program, const std::string& word) {
    const std::string name = Lower(program);
    const std::string w = Lower(word);
    if (name.ends_with(w)) return true;
    // The size test comes first so that the unsigned subtractions cannot wrap. "notepad.exe" has
    // 11 characters: 11 - 4 - 7 = 0, so "notepad" is compared at 0 and the dot is expected at 7.
    return name.size() >= w.size() + 4 && name.compare(name.size() - 4 - w.size(), w.size(), w) == 0 &&
           name[name.size() - 4] == '.';
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a path that itself holds "%1" is not
    // expanded again and the loop ends. from must not be empty.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

void RunOpenWithProgram(const char* program, const char* path) {
    // A null program becomes an empty name, which ResolveProgram rejects, so nothing is started. A
    // null path still goes along as one empty argument.
    OpenWithProgram(program != nullptr ? program : "", {path != nullptr ? path : ""});
}
void OpenInEditorService(platform::WindowId window) {
    OpenInEditor(window);
}

}  // namespace

std::string ResolveProgram(const std::string& program) {
    if (program.empty()) return {};
    if (program.front() == '/') return ::access(program.c_str(), X_OK) == 0 ? program : std::string();
    // A name with a folder in it but not absolute would depend on the current folder.
    if (program.find('/') != std::string::npos) return {};
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        // The last folder has no colon after it; find then gives npos and min cuts it to the
        // length. For "/usr/bin:/bin" the pieces are 0 to 8 and 9 to 13, and start = 14 ends the
        // loop.
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = folders.substr(start, end - start);
        // Only absolute folders: an empty or relative entry of PATH means the current folder.
        if (!folder.empty() && folder.front() == '/') {
            const std::string candidate = folder + "/" + program;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        start = end + 1;
    }
    return {};
}

bool OpenWithProgram(const std::string& program, const std::vector<std::string>& arguments) {
    const std::string resolved = ResolveProgram(program);
    if (resolved.empty()) return false;
    return platform::SpawnProgram(resolved, arguments, "");
}

int EditorKindOfProgram(const std::string& program) {
    if (NameEndsIn(program, "maruo") || NameEndsIn(program, "hidemaru")) return EDITOR_HIDEMARU;
    if (NameEndsIn(program, "terapad")) return EDITOR_TERAPAD;
    if (NameEndsIn(program, "K2editor")) return EDITOR_K2;
    if (NameEndsIn(program, "notepad")) return EDITOR_OTHER;
    return -1;
}

std::vector<std::string> EditorArguments(const std::string& option, const std::string& ncPath, int line) {
    std::vector<std::string> words = platform::SplitArguments(option);
    const std::string lineText = std::to_string(std::max(line, 1));
    for (std::string& w : words) {
        // The line first: the path may itself hold "%2".
        ReplaceAll(w, "%2", lineText);
        ReplaceAll(w, "%1", ncPath);
    }
    return words;
}

int EditorCanJump(int kind) {
    // A loaded jump entry decides for whatever kind is set; only without it do the three built-in
    // kinds count.
    if (EditorEntry<KxEditorIntFn>("KXEDITORJUMP") != nullptr) return 1;
    return kind >= 1 && kind <= 3 ? 1 : 0;
}

void OpenInEditor(platform::WindowId) {
    const int named = EditorKindOfProgram(g_editorProgram);
    if (NameEndsIn(g_editorProgram, "MIW")) g_editorIsMiw = 1;
    if (named >= 0) {
        g_editorKind = named;
        // A known editor is driven by the program itself, not by the link.
        DropEditorPlugin();
    }
    // Only the length of the option is tested, so one of exactly two characters gives way to the
    // editor's line option. The global itself changes, and later launches use the longer form.
    if (g_editorOption.size() == 2 && (g_editorKind == EDITOR_HIDEMARU || g_editorKind == EDITOR_K2))
        g_editorOption = "/j%2 %1";
    else if (g_editorOption.size() == 2 && g_editorKind == EDITOR_TERAPAD)
        g_editorOption = "/j=%2 %1";
    // A picked line may be stored negative, so its sign is dropped; 0 means none is picked and the
    // current line is used.
    const int line = g_pickedLineNo != 0 ? std::abs(g_pickedLineNo) : g_lineNo;
    g_editorArguments = EditorArguments(g_editorOption, g_ncPath, line);
    OpenWithProgram(g_editorProgram, g_editorArguments);
    // Cleared before the plug-in is asked, so the flag stays 0 when there is no entry to find the
    // window.
    g_editorWindowOpen = 0;
    g_editorCanJump = EditorCanJump(g_editorKind);
    if (auto* find = EditorEntry<KxEditorFindWindowFn>("KXEDITORFINDWINDOW")) {
        int linked = 0;
        find(g_ncPath.c_str(), &linked);
        g_editorWindowOpen = linked != 0 ? 1 : 0;
        if (g_editorWindowOpen) g_editorNcPath = g_ncPath;
    }
}

void EditorJumpToLineService(int, int line, int position) {
    // The two entries take different values: the first gets the position, the older-style fallback
    // gets the line. Both receive a pointer to a parameter, valid only during the call.
    if (auto* jump2 = EditorEntry<KxEditorIntFn>("KXEDITORJUMP2")) {
        jump2(&position);
    } else if (auto* jump = EditorEntry<KxEditorIntFn>("KXEDITORJUMP")) {
        jump(&line);
    }
}

void EditorFollowLineService(int, int line) {
    // The entry is not called here; its presence is the condition for following at all.
    if (PluginEntry(PLUGIN_EDITOR, 0, "KXEDITORFINDWINDOW") == nullptr) return;
    if (line == 1) {
        if (auto* top = EditorEntry<KxVoidFn>("KXEDITORTOP")) {
            top();
            return;
        }
    }
    if (auto* down2 = EditorEntry<KxEditorIntFn>("KXEDITORDOWN2")) {
        int position = static_cast<int>(g_progress.ticks);
        down2(&position);
    } else if (auto* down = EditorEntry<KxEditorIntFn>("KXEDITORDOWN")) {
        down(&line);
    }
}

void EditorCommand(int command) {
    if (auto* exit = EditorEntry<KxEditorExitFn>("KXEDITOREXIT")) exit(command);
}

void InstallEditorServices() {
    g_appServices.openInEditor = OpenInEditorService;
    g_appServices.closeEditor = EditorCommand;
    g_serviceHooks.editorJumpToLine = EditorJumpToLineService;
    g_serviceHooks.editorFollowLine = EditorFollowLineService;
    g_runObserver.openWithProgram = RunOpenWithProgram;
}

void ResetExternalEditor() {
    // Only the variables defined here are reset; the editor's kind, option and jump flag keep
    // their values.
    g_editorIsMiw = 0;
    g_editorNcPath.clear();
    g_editorArguments.clear();
}

}  // namespace kx
