/*
 * Shows the open, save and NC file dialogs and works out file kinds from names or chosen filters.
 * Each dialog function builds a request from built-in filters, plug-in types where they apply, a
 * stored filter index and the caller's folder, then hands it to Run, which writes path and folder
 * only after a choice. Filter indices are 1-based, so 0 can stand for a cancelled dialog. The
 * plug-in file types are shared globals that must be filled before a dialog is opened, or its list
 * holds just the built-in types.
 */
#include "ui/file_dialogs.h"

#include <filesystem>
#include <span>
#include <system_error>

#include "model/command_line_request.h"
#include "model/run_values.h"
#include "model/settings_values.h"
#include "model/text_helpers.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "resources/file_dialog_texts.h"

namespace kx {

int g_openFilterIndex[6] = {1, 1, 3, 1, 1, 3};
int g_saveFilterIndex[3] = {1, 1, 1};
// 0 is not a valid filter index; Run turns it into 1, so the first NC dialog opens on the user's
// own pattern if that filter is present.
int g_ncFilterIndex = 0;
PluginFileTypes g_loaderFileTypes;
PluginFileTypes g_saverFileTypes;
PluginFileTypes g_readerFileTypes;

void ResetFileDialogs() {
    // These repeat the initial values of g_openFilterIndex and must be kept equal to them, or a
    // reset would differ from a fresh start.
    static constexpr int openStart[6] = {1, 1, 3, 1, 1, 3};
    for (int i = 0; i < 6; ++i) g_openFilterIndex[i] = openStart[i];
    for (int& index : g_saveFilterIndex) index = 1;
    g_ncFilterIndex = 0;
    g_loaderFileTypes = PluginFileTypes{};
    g_saverFileTypes = PluginFileTypes{};
    g_readerFileTypes = PluginFileTypes{};
}

namespace {

using platform::FileDialogFilter;
using platform::FileDialogRequest;

const char* Text(const resources::TextPair& pair, bool english) {
    return english ? pair.english : pair.japanese;
}

std::vector<FileDialogFilter> Filters(std::span<const resources::FilterText> table, bool english) {
    std::vector<FileDialogFilter> filters;
    for (const resources::FilterText& f : table) filters.push_back({Text(f.description, english), f.pattern});
    return filters;
}

// A remembered type index that still names one of the offered types; the first otherwise.
int ValidIndex(int index, std::size_t count) {
    // The list can be shorter than when the index was stored, for example after a plug-in slot was
    // emptied: index 8 with 6 types gives 1. An empty list gives 1 too.
    return index >= 1 && static_cast<std::size_t>(index) <= count ? index : 1;
}

// Runs the dialog; on a choice fills path and folder and returns the chosen type index (0 when
// cancelled).
int Run(FileDialogRequest& request, std::string& folder, std::string& path) {
    request.filterIndex = ValidIndex(request.filterIndex, request.filters.size());
    platform::FileDialogAnswer answer;
    // An accepted dialog with an empty path counts as cancelled, and the caller's path and folder
    // stay as they were.
    if (!platform::RunFileDialog(request, answer) || answer.path.empty()) return 0;
    path = answer.path;
    folder = DirectoryPart(path);
    // The back end's index is checked as well, so a choice returns at least 1 and cannot be
    // mistaken for a cancel.
    return ValidIndex(answer.filterIndex, request.filters.size());
}

}  // namespace

std::string MakeFilterPattern(std::string_view suffixList) {
    std::string pattern;
    // With a semicolon, a star is put before each dot; without one, a single star goes in front of
    // the whole text, so an empty list gives "*".
    if (suffixList.find(';') != std::string_view::npos) {
        for (char c : suffixList) {
            if (c == '.')
                pattern += "*.";
            else
                pattern += c;
        }
        return pattern;
    }
    pattern.assign(1, '*');
    pattern.append(suffixList);
    return pattern;
}

// Each type costs its two texts and two NULs; the last NUL is taken off at the end. One type "A"
// with "*.b" gives 1 + 1 + 3 + 1 - 1 = 5, and an empty list gives 0.
std::size_t FilterBytes(const std::vector<FileDialogFilter>& filters) {
    std::size_t bytes = 0;
    for (const FileDialogFilter& f : filters)
        bytes += platform::Cp932ByteCount(f.description) + 1 + platform::Cp932ByteCount(f.pattern) + 1;
    return bytes == 0 ? 0 : bytes - 1;
}

// Entry i of slotOfType belongs to the i-th appended filter, not to slot i. Both lists must
// therefore grow together, and callers subtract the number of filters already present to get i.
void AppendPluginFilters(std::vector<FileDialogFilter>& filters, const PluginFileTypes& types,
                         std::size_t bufferSize, std::vector<int>& slotOfType) {
    slotOfType.clear();
    std::size_t used = FilterBytes(filters);
    for (int slot = 0; slot < 3; ++slot) {
        if (!types.loaded[slot]) continue;
        FileDialogFilter f{types.names[slot], MakeFilterPattern(types.suffixes[slot])};
        // NUL, name, NUL, pattern, and the two closing NULs must all fit.
        const std::size_t need =
            1 + platform::Cp932ByteCount(f.description) + 1 + platform::Cp932ByteCount(f.pattern);
        if (used + need + 2 > bufferSize) continue;
        used += need;
        filters.push_back(std::move(f));
        slotOfType.push_back(slot);
    }
}

// The built-in types come first, so their indices do not depend on which plug-ins are loaded.
std::vector<FileDialogFilter> ModelOpenFilters(bool english, std::vector<int>* loaderSlots) {
    std::vector<FileDialogFilter> filters = Filters(resources::kModelFileFilters, english);
    std::vector<int> slots;
    AppendPluginFilters(filters, g_loaderFileTypes, kFilterBufferSize, slots);
    if (loaderSlots != nullptr) *loaderSlots = slots;
    return filters;
}

int ShowOpenDialog(int type, std::string& folder, std::string& path) {
    // type indexes the title table and the filter memory below, so anything outside them is
    // refused here.
    if (type < 0 || type > 5) return 0;
    const bool english = g_englishUi != 0;
    FileDialogRequest request;
    request.kind = platform::FileDialogKind::open;
    request.title = Text(resources::kOpenTitles[type], english);
    switch (type) {
        case OPEN_TOOL_FILE:
            request.filters = Filters(resources::kToolFileFilters, english);
            break;
        case OPEN_CONTROLLER_FILE:
            request.filters = Filters(resources::kControllerFileFilters, english);
            break;
        case OPEN_OUTPUT_NC:
            request.filters = Filters(resources::kOutputNcFilters, english);
            break;
        case OPEN_MACHINE_FILE:
            request.filters = Filters(resources::kMachineFileFilters, english);
            break;
        default:
            request.filters = ModelOpenFilters(english);
            break;
    }
    request.filterIndex = g_openFilterIndex[type];
    request.initialFolder = folder;
    request.fileMustExist = true;
    // The special loads say on the OK button what will happen to the file.
    const resources::TextPair* ok = nullptr;
    // When several flags are set the first in this order gives the label. The flags are read for
    // all dialog types, not just for the models.
    if (g_rotaryLoad)
        ok = &resources::kRotaryLoadOk;
    else if (g_reverseLoad)
        ok = &resources::kReverseLoadOk;
    else if (g_choosingBasicModel)
        ok = &resources::kBasicModelOk;
    else if (g_mergeLoading)
        ok = &resources::kMergeLoadOk;
    if (ok != nullptr) {
        request.okLabel = Text(*ok, english);
        request.resizable = true;
    }
    const int chosen = Run(request, folder, path);
    if (chosen == 0) return 0;
    // Only the two model dialogs store the choice, both as file kind and as next start index. The
    // other types keep opening on their first filter.
    if (type == OPEN_WORK_MODEL) {
        g_workFileKind = chosen;
        g_openFilterIndex[type] = chosen;
    } else if (type == OPEN_BASIC_MODEL) {
        g_modelFileKind = chosen;
        g_openFilterIndex[type] = chosen;
    }
    return 1;
}

int ShowSaveDialog(int type, std::string& folder, std::string& path) {
    // Save types start at 1 while the title table and the filter memory start at 0, hence the type
    // - 1 below.
    if (type < SAVE_WORK_MODEL || type > SAVE_IMAGE) return 0;
    const bool english = g_englishUi != 0;
    FileDialogRequest request;
    request.kind = platform::FileDialogKind::save;
    request.title = Text(resources::kSaveTitles[type - 1], english);
    // Stays empty for NC and image saves, where no plug-in types are offered.
    std::vector<int> saverSlots;
    if (type == SAVE_WORK_MODEL) {
        request.filters = Filters(resources::kSaveWorkFilters, english);
        AppendPluginFilters(request.filters, g_saverFileTypes, kFilterBufferSize, saverSlots);
    } else if (type == SAVE_NC_DATA) {
        request.filters = Filters(resources::kSaveNcFilters, english);
    } else {
        request.filters = Filters(resources::kSaveImageFilters, english);
    }
    request.filterIndex = g_saveFilterIndex[type - 1];
    request.initialFolder = folder;
    request.fileName = path;
    request.overwritePrompt = true;
    const int chosen = Run(request, folder, path);
    if (chosen == 0) return 0;
    // Unlike the open dialog, the choice is stored for each save type. A cancel has returned
    // before this, so it leaves both index and format alone.
    g_saveFilterIndex[type - 1] = chosen;
    // Only the work-model save chooses a work format; an image or NC save leaves it alone.
    if (type == SAVE_WORK_MODEL) g_saveWorkKind = SaveWorkKindOfFilter(chosen, saverSlots);
    return 1;
}

int ShowOpenNcDialog(std::string& folder, std::string& patternOrPath) {
    const bool english = g_englishUi != 0;
    const std::string pattern = patternOrPath.empty() ? std::string("*.NC") : patternOrPath;
    FileDialogRequest request;
    request.kind = platform::FileDialogKind::open;
    request.title = Text(resources::kNcTitle, english);
    // The user's pattern goes first and is shown in its own description, as in "(*.NC)" after the
    // text.
    request.filters.push_back(
        {std::string(Text(resources::kNcUserFilter, english)) + "(" + pattern + ")", pattern});
    for (const FileDialogFilter& f : Filters(resources::kNcFilters, english)) request.filters.push_back(f);
    // A user pattern too long for the buffer leaves only the built-in types.
    if (FilterBytes(request.filters) + 2 > kNcFilterBufferSize)
        request.filters.erase(request.filters.begin());
    std::vector<int> readerSlots;
    // Plug-in types are added after the size check above, so they only get the space that the
    // user's pattern and the built-in types leave.
    AppendPluginFilters(request.filters, g_readerFileTypes, kNcFilterBufferSize, readerSlots);
    request.filterIndex = g_ncFilterIndex;
    request.initialFolder = folder;
    request.fileMustExist = true;
    std::string chosenPath;
    const int chosen = Run(request, folder, chosenPath);
    if (chosen == 0) return 0;
    // The pattern is overwritten by the file's path. A caller that keeps the same string has to
    // put a pattern back before the next call, or the old path would serve as the filter.
    patternOrPath = chosenPath;
    g_ncFilterIndex = chosen;
    return 1;
}

// The order of the tests sets the priority: a loader cannot take over ".DMF", but one that lists
// ".DME" wins over the built-in kind 101. Among loaders the lowest matching slot wins, so a match
// in the second slot gives 7.
int WorkFileKindByName(std::string_view name, const PluginFileTypes& loaders) {
    if (EndsWithNoCase(name, ".DMF")) return 1;
    for (int slot = 0; slot < 3; ++slot)
        if (MatchExtensionList(loaders.loaded[slot] ? 1 : 0, name, loaders.suffixes[slot])) return 6 + slot;
    if (EndsWithNoCase(name, ".DME")) return 101;
    return 2;
}

int OutputWorkKindByName(std::string& name, const PluginFileTypes& savers) {
    if (EndsWithNoCase(name, ".STL")) return 2;
    if (EndsWithNoCase(name, ".STL,b2")) {
        // Only the format mark is cut and the real extension stays: "part.STL,b2" becomes
        // "part.STL" with kind 4.
        name.resize(name.size() - 3);
        return 4;
    }
    if (EndsWithNoCase(name, ".STL,b")) {
        name.resize(name.size() - 2);
        return 3;
    }
    if (EndsWithNoCase(name, ".WRL")) return 5;
    if (EndsWithNoCase(name, ".WRL,z")) {
        name.resize(name.size() - 2);
        return 6;
    }
    // Savers are asked after the built-in endings, so they cannot claim those. The name is left as
    // written.
    for (int slot = 0; slot < 3; ++slot)
        if (MatchExtensionList(savers.loaded[slot] ? 1 : 0, name, savers.suffixes[slot])) return 7 + slot;
    static constexpr std::string_view kept[] = {".DMF", ".STL", ".WRL", ",b2", ",b", ",z"};
    for (std::string_view ending : kept)
        if (EndsWithNoCase(name, ending)) return 1;
    // Reached by names with no known ending: "part" becomes "part.DMF", and "part.txt" becomes
    // "part.txt.DMF".
    name += ".DMF";
    return 1;
}

int SaveWorkKindOfFilter(int filterIndex, const std::vector<int>& saverSlots) {
    constexpr int builtIn = static_cast<int>(std::size(resources::kSaveWorkFilters));
    // The index is returned as the kind, so the order of the built-in filter table must follow the
    // kind numbers used in OutputWorkKindByName.
    if (filterIndex >= 1 && filterIndex <= builtIn) return filterIndex;
    const int appended = filterIndex - builtIn - 1;
    // With 6 built-in types and saverSlots {0, 2}, index 8 gives appended = 1, slot 2 and kind 9.
    // Adding the position instead of the slot would pick the wrong plug-in when a slot is skipped.
    if (appended >= 0 && appended < static_cast<int>(saverSlots.size())) return 7 + saverSlots[appended];
    return 1;
}

std::string DirectoryPart(std::string_view path) {
    // Both separators count, so a path that mixes them is cut at whichever comes last.
    const std::size_t last = path.find_last_of("\\/");
    if (last == std::string_view::npos) return std::string();
    return std::string(path.substr(0, last));
}

int ResolveShortcut(std::string& path) {
    std::error_code ec;
    const std::filesystem::path link(platform::NormalizeSeparators(path));
    // symlink_status looks at the link itself; plain status would follow it and never report a
    // link.
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(link, ec)) || ec) return 0;
    std::filesystem::path target = std::filesystem::read_symlink(link, ec);
    if (ec) return 0;
    // A link "/a/b/x" to "../c.nc" gives "/a/b/../c.nc", which the normalising below turns into
    // "/a/c.nc". That step works on the text alone, so the target need not exist, and only one
    // link is followed.
    if (target.is_relative()) target = link.parent_path() / target;
    std::string resolved = target.lexically_normal().string();
    if (resolved.empty() || resolved.size() > kShortcutTargetMax) return 0;
    // path is assigned only after the checks have passed, which keeps it unchanged on each return
    // of 0.
    path = std::move(resolved);
    return 1;
}

}  // namespace kx
