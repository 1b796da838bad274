/*
 * Finds plug-in libraries of eight kinds, loads them and hands their entry points to the rest of
 * the program through global tables. LoadPlugins chooses the folders, LoadPluginsFrom opens the
 * candidates and TryLibrary files each accepted one in g_pluginSets, after which suffix lists and
 * path colours are read and most kinds are published. InitPlugins later runs the INIT entries, and
 * only then are simulators and modifiers published and given menu items. A slot number means the
 * same library in g_pluginSets, the published tables and the menu command ids. The expected order
 * is LoadPlugins, InitPlugins, ReleasePlugins, UnloadPlugins, because a FREE entry can be reached
 * only while its handle is open.
 */
#include "ui/plugin_loader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/app_services.h"
#include "app/menus.h"
#include "app/controller_link.h"
#include "app/modifier_command.h"
#include "run/sim_plugin_run.h"
#include "app/nc_selection.h"
#include "app/work_define_save.h"
#include "app/work_load.h"
#include "definitions/settings.h"
#include "model/nc_services.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "platform/dynamic_library.h"
#include "platform/files.h"
#include "platform/menu.h"
#include "platform/process.h"
#include "resources/main_menu.h"
#include "platform/profile.h"
#include "resources/command_ids.h"
#include "ui/command_line.h"
#include "ui/file_dialogs.h"
#include "ui/plugin_checks.h"

namespace kx {

std::array<PluginSet, kPluginKinds> g_pluginSets;
std::array<std::string, kPluginSlotCount> g_simMenuTexts;
std::array<std::string, kPluginSlotCount> g_modMenuTexts;

namespace {

// The position of a name in entries is also its index in PluginSet::entries, so that list may hold
// at most kPluginMaxEntries names. Probes and required names must appear in entries too, or
// PluginEntry cannot find them.
struct KindTable {
    std::vector<const char*> bases;
    std::vector<const char*> probes;    // any one of them finds the library
    std::vector<const char*> required;  // besides a probe
    std::vector<const char*> entries;   // the probes and every other entry of the kind
};

// The base names, probes, required and further entries of each kind, in PluginKind order.
const std::array<KindTable, kPluginKinds>& KindTables() {
    // The rows are indexed by PluginKind, so a new kind needs its row at the matching place. The
    // first five kinds list four base names for three slots: the fourth is tried only when an
    // earlier one was absent or not accepted. The reader row already fills all 13 entry places, so
    // another reader entry needs a larger kPluginMaxEntries.
    static const std::array<KindTable, kPluginKinds> tables = {{
        {{"kxread", "kxread1", "kxread2", "kxread3"},
         {"KXREADSUFFIX"},
         {"KXREADKIND", "KXREADPATH"},
         {"KXREADINIT", "KXREADKIND", "KXREADPATHCOLOR", "KXREADTOTALBLOCK", "KXREADOPEN", "KXREADTOOL",
          "KXREADTOOLLEN", "KXREADARBOR", "KXREADSTARTPOINT", "KXREADPATH", "KXREADCLOSE", "KXREADFREE", "KXREADSUFFIX"}},
        {{"kxsim", "kxsim1", "kxsim2", "kxsim3"},
         {"KXSIMMENUITEM"},
         {"KXSIMGETWORK", "KXSIMCUTWORK"},
         {"KXSIMINIT", "KXSIMPARAMETER", "KXSIMPATHTYPE", "KXSIMGETWORK", "KXSIMSTART", "KXSIMGETTOOL",
          "KXSIMGETTOOLLEN", "KXSIMGETARBOR", "KXSIMCUTWORK", "KXSIMEND", "KXSIMFREE", "KXSIMMENUITEM"}},
        {{"kxload", "kxload1", "kxload2", "kxload3"},
         {"KXLOADSUFFIX"},
         {"KXLOADKIND", "KXLOADGETWORKSIZE", "KXLOADLOADWORK"},
         {"KXLOADINIT", "KXLOADKIND", "KXLOADPARAMETER", "KXLOADSTARTPOINT", "KXLOADGETWORKSIZE",
          "KXLOADLOADWORK", "KXLOADFREE", "KXLOADSUFFIX"}},
        {{"kxmod", "kxmod1", "kxmod2", "kxmod3"},
         {"KXMODMENUITEM"},
         {"KXMODMODWORK"},
         {"KXMODINIT", "KXMODPARAMETER", "KXMODGETBASICMODEL", "KXMODMODWORK", "KXMODFREE", "KXMODMENUITEM"}},
        {{"kxsave", "kxsave1", "kxsave2", "kxsave3"},
         {"KXSAVESUFFIX"},
         {"KXSAVEKIND", "KXSAVESAVEWORK"},
         {"KXSAVEINIT", "KXSAVEKIND", "KXSAVEPARAMETER", "KXSAVEGETBASICMODEL", "KXSAVEGETSAVELEVEL",
          "KXSAVESAVEWORK", "KXSAVEFREE", "KXSAVESUFFIX"}},
        {{"dedizor"},
         {"DEDIZORTOOL", "DEDIZORTOOLF"},
         {},
         {"DEDIZORINIT", "DEDIZORTOOL", "DEDIZORTOOLF", "DEDIZORTOOLLEN", "DEDIZORTOOLLENF", "DEDIZORARBOR",
          "DEDIZORARBORF", "DEDIZORFREE"}},
        {{"kxeditor"},
         {"KXEDITORFINDWINDOW"},
         {},
         {"KXEDITORFINDWINDOW", "KXEDITOREXECPROGRAM", "KXEDITOREXECOPTION", "KXEDITORTOP", "KXEDITORDOWN",
          "KXEDITORDOWN2", "KXEDITORJUMP", "KXEDITORJUMP2", "KXEDITOREXIT"}},
        {{"kxsync"},
         {"KXSYNCGET", "KXSYNCPUT"},
         {},
         {"KXSYNCINIT", "KXSYNCGETNAME", "KXSYNCGET", "KXSYNCPUT", "KXSYNCFREE"}},
    }};
    return tables;
}

// Gives -1 for a name the kind's table does not list, which PluginEntry turns into a null entry.
int EntryIndex(PluginKind kind, const char* name) {
    const auto& entries = KindTables()[static_cast<std::size_t>(kind)].entries;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (std::strcmp(entries[i], name) == 0) return static_cast<int>(i);
    return -1;
}

// An empty folder stays empty; adding a slash would turn it into the root folder.
std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// A library found by its base name, loaded (its code has not been asked anything yet).
struct FoundLibrary {
    // A null handle means that no library was found or that it could not be loaded.
    std::string path;
    void* handle = nullptr;
};

// The first file of that base name in the folders that may be loaded, loaded through the file
// that was checked; a file that may not be loaded is skipped with a log line naming it, before
// any of its code runs.
FoundLibrary FindLibrary(const std::vector<std::string>& folders, const std::string& base) {
    for (const std::string& f : folders) {
        const std::string path = WithSlash(f) + base + ".so";
        if (!platform::FileExists(path)) continue;
        std::string refusal, error;
        void* handle = platform::OpenTrustedLibrary(path, refusal, error);
        // A refused file does not end the search, so a file of the same base name in a later
        // folder can still be used.
        if (!refusal.empty()) {
            NotePluginRefused(path, "not loaded: " + refusal);
            continue;
        }
        // A file that passed the check but fails to load does end the search: later folders are
        // not tried for this base name.
        if (handle == nullptr) {
            NotePluginRefused(path, "cannot be loaded: " + error);
            return {};
        }
        return {path, handle};
    }
    return {};
}

// Looks a name up in the form the probe was found in.
void* Lookup(void* library, const std::string& prefix, const char* name) {
    return platform::FindLibrarySymbol(library, (prefix + name).c_str());
}

// Answers whether the loaded library is accepted into the next slot of its kind; a library that
// is not is unloaded again.
bool TryLibrary(PluginKind kind, const FoundLibrary& found) {
    // The caller must make sure that a slot is free, since count is used as an index here without
    // a test. LoadPluginsFrom does so by stopping at kPluginSlotCount.
    const KindTable& table = KindTables()[static_cast<std::size_t>(kind)];
    void* library = found.handle;
    const std::string& path = found.path;
    std::string prefix;
    bool probed = false;
    // The plain names are tried first, then those with a leading underscore. The first form in
    // which a probe is found becomes the prefix of every later lookup, so a library that exports
    // its probe plain and a required entry only with an underscore is refused.
    for (const char* form : {"", "_"}) {
        for (const char* probe : table.probes) probed = probed || Lookup(library, form, probe) != nullptr;
        if (probed) {
            prefix = form;
            break;
        }
    }
    std::string missing;
    // When a kind has several probes and none is found, the message names just the first one.
    if (!probed) missing = table.probes.front();
    // Only the first missing name is kept, and a failed probe skips these lookups altogether.
    for (const char* name : table.required)
        if (missing.empty() && Lookup(library, prefix, name) == nullptr) missing = name;
    if (!missing.empty()) {
        NotePluginRefused(path, "refused: it does not export " + missing);
        platform::CloseLibrary(library);
        return false;
    }
    PluginSet& set = g_pluginSets[static_cast<std::size_t>(kind)];
    const auto slot = static_cast<std::size_t>(set.count);
    set.handles[slot] = library;
    set.files[slot] = path;
    // Entries that are neither the found probe nor required may be stored as null here, so their
    // callers have to test them before use.
    for (std::size_t i = 0; i < table.entries.size(); ++i) set.entries[slot][i] = Lookup(library, prefix, table.entries[i]);
    ++set.count;
    return true;
}

// The cast is not checked in any way: Fn must be the type plugin_entries.h declares for that name.
// An absent entry or an unusable slot comes through as null.
template <typename Fn>
Fn* Entry(PluginKind kind, int slot, const char* name) {
    return reinterpret_cast<Fn*>(PluginEntry(kind, slot, name));
}

// Closes the library but leaves count and the file path alone, so the other slots keep their
// numbers. It can run twice on one slot, as when InitSlot drops it and InitFileSlots drops it
// again, so CloseLibrary must accept a null handle. Pointers already published elsewhere are not
// touched; the caller has to clear those.
void DropSlot(PluginKind kind, int slot) {
    PluginSet& set = g_pluginSets[static_cast<std::size_t>(kind)];
    const auto s = static_cast<std::size_t>(slot);
    platform::CloseLibrary(set.handles[s]);
    set.handles[s] = nullptr;
    set.entries[s].fill(nullptr);
}

// Reads the suffix list of a slot; a list that does not end within its buffer refuses the library.
bool ReadSuffixes(PluginKind kind, int slot, const char* entry, std::string& suffixes) {
    // Reader, loader and saver suffix entries share one signature, so KxSuffixFn serves all three
    // kinds.
    const PluginSet& set = g_pluginSets[static_cast<std::size_t>(kind)];
    auto* fn = Entry<KxSuffixFn>(kind, slot, entry);
    if (fn == nullptr) return false;
    GuardedText<10> list;
    fn(list.data());
    if (!list.Check(set.files[static_cast<std::size_t>(slot)], entry, suffixes)) return false;
    return true;
}

// Fills the tables the program's readers of programs and work files use from slot's entries.
void PublishReader(int slot) {
    ReaderPluginEntries& r = g_readerPluginSet[static_cast<std::size_t>(slot)];
    r = InstallCheckedReaderEntries(slot);
}

void PublishLoader(int slot, const std::string& suffixes) {
    LoaderPluginEntries& p = g_loadPluginSet[static_cast<std::size_t>(slot)];
    // parameter and startPoint can be null because those entries are optional, while getWorkSize
    // and loadWork are required by the kind's table and were found when the library was accepted.
    p.loaded = true;
    p.library = g_pluginSets[PLUGIN_LOAD].files[static_cast<std::size_t>(slot)];
    p.suffixes = suffixes;
    p.parameter = Entry<KxOkFn>(PLUGIN_LOAD, slot, "KXLOADPARAMETER");
    p.startPoint = Entry<KxLoadStartPointFn>(PLUGIN_LOAD, slot, "KXLOADSTARTPOINT");
    p.getWorkSize = Entry<KxLoadGetWorkSizeFn>(PLUGIN_LOAD, slot, "KXLOADGETWORKSIZE");
    p.loadWork = Entry<KxLoadLoadWorkFn>(PLUGIN_LOAD, slot, "KXLOADLOADWORK");
    // The file type table gets its own copy of the suffixes, so both tables must be kept in step.
    g_loaderFileTypes.loaded[static_cast<std::size_t>(slot)] = true;
    g_loaderFileTypes.suffixes[static_cast<std::size_t>(slot)] = suffixes;
}

void PublishSaver(int slot, const std::string& suffixes) {
    SaverPluginEntries& p = g_savePluginSet[static_cast<std::size_t>(slot)];
    // Only saveWork is certain to be present here; parameter, getBasicModel and getSaveLevel are
    // optional entries and may be null.
    p.loaded = true;
    p.suffixes = suffixes;
    p.parameter = Entry<KxOkFn>(PLUGIN_SAVE, slot, "KXSAVEPARAMETER");
    p.getBasicModel = Entry<KxBasicModelFn>(PLUGIN_SAVE, slot, "KXSAVEGETBASICMODEL");
    p.getSaveLevel = Entry<KxSaveLevelFn>(PLUGIN_SAVE, slot, "KXSAVEGETSAVELEVEL");
    p.saveWork = Entry<KxSaveWorkFn>(PLUGIN_SAVE, slot, "KXSAVESAVEWORK");
    g_saverFileTypes.loaded[static_cast<std::size_t>(slot)] = true;
    g_saverFileTypes.suffixes[static_cast<std::size_t>(slot)] = suffixes;
}

// Start-up answers of the accepted slots: suffix lists and path colours. A slot whose answer is
// out of bounds is refused; the slots after it move up so that slots stay filled in order.
void ReadStartupAnswers(PluginKind kind, const char* suffixEntry) {
    PluginSet& set = g_pluginSets[static_cast<std::size_t>(kind)];
    // The loop header does not advance slot, because after a refusal the same index holds the next
    // library. With three libraries and slot 1 refused, the library of slot 2 moves to slot 1,
    // count becomes 2 and slot 1 is examined again.
    for (int slot = 0; slot < set.count;) {
        std::string suffixes;
        bool ok = ReadSuffixes(kind, slot, suffixEntry, suffixes);
        if (ok && kind == PLUGIN_READER) ok = ReadPathColours(slot);
        if (!ok) {
            DropSlot(kind, slot);
            for (int s = slot; s + 1 < set.count; ++s) {
                const auto a = static_cast<std::size_t>(s);
                set.handles[a] = set.handles[a + 1];
                set.files[a] = set.files[a + 1];
                set.entries[a] = set.entries[a + 1];
            }
            --set.count;
            // The last slot still holds a copy of what was moved down, or the refused library's
            // path when nothing was moved. Clearing it leaves each handle in one slot only, so
            // that no library is closed twice through a stale copy.
            const auto last = static_cast<std::size_t>(set.count);
            set.handles[last] = nullptr;
            set.files[last].clear();
            set.entries[last].fill(nullptr);
            continue;
        }
        // Publishing waits until the slot has passed its checks and slots before it are settled. A
        // later refusal moves only higher slots, so the number used here stays valid.
        if (kind == PLUGIN_READER) {
            g_readerSuffixes[static_cast<std::size_t>(slot)] = suffixes;
            g_readerFileTypes.loaded[static_cast<std::size_t>(slot)] = true;
            g_readerFileTypes.suffixes[static_cast<std::size_t>(slot)] = suffixes;
            PublishReader(slot);
        } else if (kind == PLUGIN_LOAD) {
            PublishLoader(slot, suffixes);
        } else {
            PublishSaver(slot, suffixes);
        }
        ++slot;
    }
}

// INIT of a slot: an answer of 0 disables it (the slot stays counted without a handle).
bool InitSlot(PluginKind kind, int slot, const char* initEntry) {
    // Starting from 1 means that a library without an INIT entry, or one whose INIT writes
    // nothing, counts as initialised. Any value other than 0 is accepted.
    int ok = 1;
    if (auto* init = Entry<KxOkFn>(kind, slot, initEntry)) init(&ok);
    if (ok != 0) return true;
    DropSlot(kind, slot);
    return false;
}

// Asks a slot for a 50-byte text (kind name or menu text); false when the answer overran.
bool AskText50(PluginKind kind, int slot, const char* entry, int english, std::string& text) {
    auto* fn = Entry<KxKindFn>(kind, slot, entry);
    // A missing entry is no failure: text keeps what the caller put in it, which is empty for both
    // callers.
    if (fn == nullptr) return true;
    GuardedText<50> buffer;
    // The library receives a writable pointer, so it is given a copy and cannot change the
    // language setting for later slots.
    int e = english;
    fn(&e, buffer.data());
    return buffer.Check(g_pluginSets[static_cast<std::size_t>(kind)].files[static_cast<std::size_t>(slot)], entry,
                        text);
}

// Withdraws what was published for a slot, so that no table keeps pointers into a library that has
// been closed. In the file type tables only the loaded flag is reset; names and suffixes keep
// their old text and mean nothing while the flag is false. The three single-library kinds have no
// branch here, and UnloadPlugins resets their tables itself.
void ClearPublishedSlot(PluginKind kind, int slot) {
    const auto s = static_cast<std::size_t>(slot);
    if (kind == PLUGIN_READER) {
        g_readerPluginSet[s] = ReaderPluginEntries{};
        g_readerSuffixes[s].clear();
        g_readerFileTypes.loaded[s] = false;
    } else if (kind == PLUGIN_LOAD) {
        g_loadPluginSet[s] = LoaderPluginEntries{};
        g_loaderFileTypes.loaded[s] = false;
    } else if (kind == PLUGIN_SAVE) {
        g_savePluginSet[s] = SaverPluginEntries{};
        g_saverFileTypes.loaded[s] = false;
    } else if (kind == PLUGIN_MOD) {
        g_modPluginSet[s] = ModifierPluginEntries{};
    } else if (kind == PLUGIN_SIM) {
        g_simPluginSet[s] = SimPluginEntries{};
    }
}

// Unlike ReadStartupAnswers, this does not move later slots up after a failure, because they are
// already published under their numbers. A failed slot stays as a gap with a null handle, which is
// why handles are tested as well as count.
void InitFileSlots(PluginKind kind, const char* initEntry, const char* kindEntry, int english) {
    const PluginSet& set = g_pluginSets[static_cast<std::size_t>(kind)];
    for (int slot = 0; slot < set.count; ++slot) {
        if (set.handles[static_cast<std::size_t>(slot)] == nullptr) continue;
        std::string name;
        // A library whose INIT answered 0 has been closed by the time InitSlot returns, and the
        // short circuit keeps it from being asked for its name.
        if (!InitSlot(kind, slot, initEntry) || !AskText50(kind, slot, kindEntry, english, name)) {
            DropSlot(kind, slot);
            ClearPublishedSlot(kind, slot);
            continue;
        }
        const auto s = static_cast<std::size_t>(slot);
        if (kind == PLUGIN_READER) g_readerFileTypes.names[s] = name;
        if (kind == PLUGIN_LOAD) g_loaderFileTypes.names[s] = name;
        if (kind == PLUGIN_SAVE) g_saverFileTypes.names[s] = name;
    }
}

// Runs after INIT and the menu text have succeeded, so a disabled modifier never reaches this
// table. Only modWork is a required entry; parameter and getBasicModel may be null.
void PublishModifier(int slot) {
    ModifierPluginEntries& p = g_modPluginSet[static_cast<std::size_t>(slot)];
    p.loaded = true;
    p.library = g_pluginSets[PLUGIN_MOD].files[static_cast<std::size_t>(slot)];
    p.parameter = Entry<KxOkFn>(PLUGIN_MOD, slot, "KXMODPARAMETER");
    p.getBasicModel = Entry<KxBasicModelFn>(PLUGIN_MOD, slot, "KXMODGETBASICMODEL");
    p.modWork = Entry<KxGridFn>(PLUGIN_MOD, slot, "KXMODMODWORK");
}

void PublishSimulator(int slot) {
    SimPluginEntries& p = g_simPluginSet[static_cast<std::size_t>(slot)];
    p.loaded = true;
    p.parameter = Entry<KxOkFn>(PLUGIN_SIM, slot, "KXSIMPARAMETER");
    p.pathType = Entry<KxSimPathTypeFn>(PLUGIN_SIM, slot, "KXSIMPATHTYPE");
    p.getWork = Entry<KxGridFn>(PLUGIN_SIM, slot, "KXSIMGETWORK");
    p.start = Entry<KxOkFn>(PLUGIN_SIM, slot, "KXSIMSTART");
    p.cutWork = Entry<KxSimCutWorkFn>(PLUGIN_SIM, slot, "KXSIMCUTWORK");
    p.end = Entry<KxVoidFn>(PLUGIN_SIM, slot, "KXSIMEND");
    // The three tool entries are taken from InstallCheckedSimToolEntries instead of being looked
    // up directly as the entries above are.
    const CheckedSimToolEntries tool = InstallCheckedSimToolEntries(slot);
    p.getTool = tool.tool;
    p.getToolLength = tool.toolLength;
    p.getArbor = tool.arbor;
}

// Simulator and modifier slots: INIT, then the menu item, greyed until a model exists.
void InitMenuSlots(PluginKind kind, platform::MenuId menu, int english) {
    const bool sim = kind == PLUGIN_SIM;
    const PluginSet& set = g_pluginSets[static_cast<std::size_t>(kind)];
    auto& texts = sim ? g_simMenuTexts : g_modMenuTexts;
    for (int slot = 0; slot < set.count; ++slot) {
        if (set.handles[static_cast<std::size_t>(slot)] == nullptr) continue;
        std::string text;
        if (!InitSlot(kind, slot, sim ? "KXSIMINIT" : "KXMODINIT") ||
            !AskText50(kind, slot, sim ? "KXSIMMENUITEM" : "KXMODMENUITEM", english, text)) {
            // Nothing has to be withdrawn here, since simulators and modifiers are published only
            // further down, after both calls have succeeded.
            DropSlot(kind, slot);
            continue;
        }
        // Only the first two simulator slots have a function key, so a third one shows its text
        // unchanged. The key follows the slot number: if slot 0 is disabled, slot 1 still shows
        // F9.
        if (sim && slot == 0) text += english ? " or F8" : " or F8キー";
        if (sim && slot == 1) text += english ? " or F9" : " or F9キー";
        texts[static_cast<std::size_t>(slot)] = text;
        if (sim)
            PublishSimulator(slot);
        else
            PublishModifier(slot);
        const platform::MenuId popup = platform::GetSubMenu(menu, sim ? 2 : 1);
        // The command id carries the slot number, so it leads back to the right library even when
        // an earlier slot was disabled.
        const unsigned id = (sim ? IDM_SIMULATOR_FIRST : IDM_MODIFIER_FIRST) + static_cast<unsigned>(slot);
        // Menu positions are fixed numbers tied to the layout of the main menu: simulators start
        // at 6 in submenu 2 and modifiers at 13 in submenu 1, so modifier slot 1 goes to position
        // 14. Adding or removing items above these places means changing the numbers.
        const unsigned position = static_cast<unsigned>((sim ? 6 : 13) + slot);
        platform::InsertMenu(popup, position, platform::MF_BYPOSITION | platform::MF_STRING | platform::MF_GRAYED,
                             id, text);
        (sim ? g_insertedSimulatorItems : g_insertedModifierItems)++;
    }
}

// These kinds use slot 0 only. They are published before any INIT has run, so InitPlugins has to
// take the NC-comment and controller tables back when INIT answers 0.
void PublishSingleLibraries() {
    const PluginSet& nc = g_pluginSets[PLUGIN_NCCOM];
    if (nc.handles[0] != nullptr) InstallCheckedNcComEntries();
    if (g_pluginSets[PLUGIN_EDITOR].handles[0] != nullptr) InstallCheckedEditorEntries();
    if (g_pluginSets[PLUGIN_SYNC].handles[0] != nullptr) {
        g_controllerLink.library = g_pluginSets[PLUGIN_SYNC].files[0];
        g_controllerLink.get = Entry<KxSyncOffsetsFn>(PLUGIN_SYNC, 0, "KXSYNCGET");
        g_controllerLink.put = Entry<KxSyncOffsetsFn>(PLUGIN_SYNC, 0, "KXSYNCPUT");
    }
}

void LoadPluginsService(const std::string& commandLine) {
    LoadPlugins(commandLine);
}
void ReleasePluginsService() {
    ReleasePlugins();
}
void UnloadPluginsService() {
    UnloadPlugins();
}

}  // namespace

void* PluginEntry(PluginKind kind, int slot, const char* name) {
    // The range tests come before any indexing, so callers may pass a slot number that was never
    // filled and get null.
    if (kind < 0 || kind >= kPluginKinds || slot < 0 || slot >= kPluginSlotCount) return nullptr;
    const PluginSet& set = g_pluginSets[static_cast<std::size_t>(kind)];
    const auto s = static_cast<std::size_t>(slot);
    const int at = EntryIndex(kind, name);
    if (slot >= set.count || set.handles[s] == nullptr || at < 0) return nullptr;
    return set.entries[s][static_cast<std::size_t>(at)];
}

namespace {

// The folder as it really is (links and "." resolved), with its trailing "/"; "" when it does not
// exist.
std::string RealFolder(const std::string& folder) {
    // With a null second argument realpath allocates the result, which must be released with free.
    char* real = ::realpath(folder.c_str(), nullptr);
    if (real == nullptr) return {};
    std::string out = WithSlash(real);
    std::free(real);
    return out;
}

// Why the folder the settings name may not give the program code, or "" when it may. Wherever
// its name points, the folder it really is decides: never the current folder or the NC program's
// (where files of a job are unpacked), never one that others can change.
std::string SettingsFolderRefusal(const std::string& named, const std::string& real,
                                  const std::string& ncPath) {
    // front() needs a non-empty name; PluginFolders returns before this call when the key is
    // empty.
    if (named.front() != '/') return "it is not an absolute path";
    // This test has to precede the comparisons below: RealFolder also gives an empty string when
    // the current folder cannot be resolved, and two empty strings would compare as the same
    // folder.
    if (real.empty()) return "the folder does not exist";
    if (real == RealFolder(platform::CurrentFolder())) return "it is the current folder";
    if (!ncPath.empty()) {
        // The program's path may be relative, so it is joined to the current folder first:
        // job/a.nc given in /work rules out /work/job. Both sides are then resolved and end in a
        // slash, so a link or a differently written path still compares equal.
        const std::string ncFolder =
            platform::FolderPart(platform::JoinPaths(platform::CurrentFolder(), ncPath));
        if (real == RealFolder(ncFolder)) return "it is the folder of the NC program";
    }
    return platform::UntrustedFolderReason(real);
}

// The settings file the settings reader will read: the name in the current folder (or as given,
// with a folder), else in the program's folder; "" when there is none.
std::string PluginSettingsFile() {
    // g_iniFileArg must already hold the name from the command line, which LoadPlugins sets before
    // it asks for the folders.
    const std::string here = platform::JoinPaths(platform::CurrentFolder(), g_iniFileArg);
    if (platform::FileExists(here)) return here;
    const std::string own = platform::OwnExecutablePath();
    if (own.empty()) return {};
    // The part up to and including the last slash is the program's folder. Without any slash, npos
    // + 1 wraps to 0 and the folder is empty.
    const std::string there = platform::JoinPaths(own.substr(0, own.find_last_of('/') + 1), g_iniFileArg);
    return platform::FileExists(there) ? there : std::string();
}

}  // namespace

std::vector<std::string> PluginFolders(const std::string& ncPath) {
    std::vector<std::string> folders;
    const std::string own = platform::OwnExecutablePath();
    // The program's own folder comes first, so a library found there is used in preference to one
    // of the same base name in the settings folder.
    if (!own.empty()) folders.push_back(own.substr(0, own.find_last_of('/') + 1));
    // The settings are read after the plug-ins, so the loader looks the key up itself, in the
    // settings file the settings reader will read.
    platform::ProfileFile ini;
    const std::string settings = PluginSettingsFile();
    if (!settings.empty()) ini.Load(settings);
    const std::string named = ini.GetString(kPluginFolderSection, kPluginFolderKey, "");
    if (named.empty()) return folders;
    // A relative name is not resolved at all; the refusal test looks at the name first and reports
    // it as not absolute, not as missing.
    const std::string real = named.front() == '/' ? RealFolder(named) : std::string();
    const std::string refusal = SettingsFolderRefusal(named, real, ncPath);
    if (!refusal.empty()) {
        NotePluginRefused("folder " + named, "not used: " + refusal);
        return folders;
    }
    // The folder as checked, not a name that could be made to point elsewhere afterwards.
    folders.push_back(real);
    return folders;
}

void LoadPluginsFrom(const std::vector<std::string>& folders) {
    // The loop relies on the enum order, in which the kinds with several slots run from
    // PLUGIN_READER to PLUGIN_SAVE without a gap. The count test stops the search once three
    // libraries are accepted, before another file is opened.
    for (int k = PLUGIN_READER; k <= PLUGIN_SAVE; ++k) {
        const auto kind = static_cast<PluginKind>(k);
        PluginSet& set = g_pluginSets[static_cast<std::size_t>(k)];
        const auto& bases = KindTables()[static_cast<std::size_t>(k)].bases;
        for (std::size_t file = 0; file < bases.size() && set.count < kPluginSlotCount; ++file) {
            const FoundLibrary found = FindLibrary(folders, bases[file]);
            if (found.handle == nullptr || !TryLibrary(kind, found)) continue;
            // Records which slot each modifier file name received. If kxmod.so is absent and
            // kxmod1.so is the first accepted, entry 1 becomes 0. The mapping stays valid because
            // ReadStartupAnswers, which renumbers slots, is not run for modifiers.
            if (kind == PLUGIN_MOD) g_modifierFileSlots[file] = set.count - 1;
        }
    }
    for (int k = PLUGIN_NCCOM; k <= PLUGIN_SYNC; ++k) {
        const FoundLibrary found =
            FindLibrary(folders, KindTables()[static_cast<std::size_t>(k)].bases.front());
        if (found.handle != nullptr) TryLibrary(static_cast<PluginKind>(k), found);
    }
    // These answers are requested before any INIT entry has been called, so a library must be able
    // to give its suffix list uninitialised.
    ReadStartupAnswers(PLUGIN_READER, "KXREADSUFFIX");
    ReadStartupAnswers(PLUGIN_LOAD, "KXLOADSUFFIX");
    ReadStartupAnswers(PLUGIN_SAVE, "KXSAVESUFFIX");
    PublishSingleLibraries();
}

void LoadPlugins(const std::string& commandLine) {
    // The settings file a job runs with is the one its command line names: it is looked up before
    // the libraries load (the command line itself is applied later, when the libraries' file
    // kinds are known).
    const CommandLineRequest request = ScanCommandLine(commandLine, SystemCommandLineEnvironment());
    // PluginFolders reads this global to find the settings file, so it has to be set before the
    // call below.
    g_iniFileArg = request.iniFile;
    LoadPluginsFrom(PluginFolders(request.ncPath));
}

void InitPlugins(platform::WindowId window, platform::MenuId menu, int english) {
    platform::SetFocus(window);
    InitFileSlots(PLUGIN_READER, "KXREADINIT", "KXREADKIND", english);
    InitFileSlots(PLUGIN_LOAD, "KXLOADINIT", "KXLOADKIND", english);
    InitFileSlots(PLUGIN_SAVE, "KXSAVEINIT", "KXSAVEKIND", english);
    InitMenuSlots(PLUGIN_SIM, menu, english);
    InitMenuSlots(PLUGIN_MOD, menu, english);
    if (g_pluginSets[PLUGIN_NCCOM].handles[0] != nullptr) {
        if (!InitSlot(PLUGIN_NCCOM, 0, "DEDIZORINIT")) {
            // InitSlot has already closed the library, so the published entries are emptied to
            // keep the program from calling into it. The menu item is added only when INIT
            // succeeds.
            g_ncComPlugin = NcComPluginEntries{};
        } else {
            platform::InsertMenu(platform::GetSubMenu(menu, 3), 0, platform::MF_BYPOSITION | platform::MF_STRING,
                                 IDM_NCCOM_SWITCH, english ? resources::kNcComSwitchEnglish : resources::kNcComSwitchJapanese);
        }
    }
    if (g_pluginSets[PLUGIN_SYNC].handles[0] != nullptr && !InitSlot(PLUGIN_SYNC, 0, "KXSYNCINIT"))
        g_controllerLink = ControllerLinkEntries{};
}

void ReleasePlugins() {
    // The names stand in PluginKind order. The null belongs to the editor link, whose table lists
    // no FREE entry.
    static const char* const kFree[kPluginKinds] = {"KXREADFREE", "KXSIMFREE", "KXLOADFREE", "KXMODFREE",
                                                     "KXSAVEFREE", "DEDIZORFREE", nullptr, "KXSYNCFREE"};
    for (int k = 0; k < kPluginKinds; ++k) {
        if (kFree[k] == nullptr) continue;
        // Disabled slots need no test of their own: PluginEntry gives null for them, so a library
        // that was closed at INIT is not called.
        for (int slot = 0; slot < g_pluginSets[static_cast<std::size_t>(k)].count; ++slot)
            if (auto* fn = Entry<KxVoidFn>(static_cast<PluginKind>(k), slot, kFree[k])) fn();
    }
}

// Closes the libraries without calling their FREE entries, so ReleasePlugins must have run before
// it if they are to clean up. Counts and file paths remain afterwards; ResetPlugins is what
// returns the sets to their initial state.
void UnloadPlugins() {
    for (int k = 0; k < kPluginKinds; ++k)
        for (int slot = 0; slot < g_pluginSets[static_cast<std::size_t>(k)].count; ++slot) {
            DropSlot(static_cast<PluginKind>(k), slot);
            ClearPublishedSlot(static_cast<PluginKind>(k), slot);
        }
    // These single tables are not covered by ClearPublishedSlot and would otherwise keep pointers
    // into closed libraries.
    g_ncComPlugin = NcComPluginEntries{};
    g_editorPlugin = EditorPluginEntries{};
    g_controllerLink = ControllerLinkEntries{};
}

void DropEditorPlugin() {
    if (g_pluginSets[PLUGIN_EDITOR].count > 0) DropSlot(PLUGIN_EDITOR, 0);
    g_editorPlugin = EditorPluginEntries{};
    platform::ProfileFile ini;
    // Without a settings path nothing is loaded, and the option falls back to "%1".
    if (!g_settingsPath.empty()) ini.Load(g_settingsPath);
    g_editorOption = ini.GetString("ExecEditor", "EXEC_OPTION", "%1", kEditorTextSize);
}

// Only stores function pointers for the main window to call later; no library is searched for or
// loaded here.
void InstallPluginServices() {
    g_appServices.loadPlugins = LoadPluginsService;
    g_appServices.initPlugins = InitPlugins;
    g_appServices.releasePlugins = ReleasePluginsService;
    g_appServices.unloadPlugins = UnloadPluginsService;
    // The machine-file reader asks the controller link; without the library the answer is "no".
    InstallCheckedSyncEntries();
}

void ResetPlugins() {
    // Unloading has to come first: replacing the sets beforehand would lose the handles and leave
    // the libraries open.
    UnloadPlugins();
    for (PluginSet& set : g_pluginSets) set = PluginSet{};
    for (std::string& t : g_simMenuTexts) t.clear();
    for (std::string& t : g_modMenuTexts) t.clear();
    // -1 marks a modifier file name that received no slot.
    g_modifierFileSlots = {-1, -1, -1, -1};
    ResetPluginChecks();
}

}  // namespace kx
