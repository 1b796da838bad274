#pragma once
// The plug-in libraries: found by fixed base names ("kxread.so" ...) only in trusted folders,
// accepted when they export the entries their kind needs, initialised with the main window and
// freed with it. Every answer a library gives is checked before the program uses it; a library
// that answers out of bounds is refused with a log line that names it, and the program runs on
// without it.

#include <array>
#include <string>
#include <vector>

#include "platform/host.h"
#include "ui/plugin_entries.h"

namespace kx {

enum PluginKind {
    PLUGIN_READER = 0,
    PLUGIN_SIM,
    PLUGIN_LOAD,
    PLUGIN_MOD,
    PLUGIN_SAVE,
    PLUGIN_NCCOM,
    PLUGIN_EDITOR,
    PLUGIN_SYNC,
    kPluginKinds
};
constexpr int kPluginSlotCount = 3;
constexpr int kPluginMaxEntries = 13;

// The libraries of one kind: count accepted (0-3), slots 0 to count - 1 in the order accepted. A
// slot its INIT entry disabled keeps its place with a null handle; a slot is usable exactly when
// its handle is not null.
struct PluginSet {
    int count = 0;
    std::array<void*, kPluginSlotCount> handles{};
    std::array<std::string, kPluginSlotCount> files;  // the library's path, for the messages
    // The entries of each slot in the order of the kind's table (null when not exported).
    std::array<std::array<void*, kPluginMaxEntries>, kPluginSlotCount> entries{};
};
extern std::array<PluginSet, kPluginKinds> g_pluginSets;

// The simulator and modifier slots: their menu texts (the checked answer of MENUITEM).
extern std::array<std::string, kPluginSlotCount> g_simMenuTexts;
extern std::array<std::string, kPluginSlotCount> g_modMenuTexts;

// The settings key naming one more absolute folder to look in ([Plugin] FOLDER of kirvex.ini).
constexpr const char* kPluginFolderSection = "Plugin";
constexpr const char* kPluginFolderKey = "FOLDER";

// The folders libraries come from, in order: the program's own folder, then the folder the
// settings key names, resolved. Never the current folder, a search path or the folder of the NC
// program (ncPath, as the command line gives it): a key naming such a folder, a folder others can
// write or a relative one is refused with a log line and not used.
std::vector<std::string> PluginFolders(const std::string& ncPath = {});

// Loads from the given folders (each with or without its trailing "/"); LoadPlugins uses
// PluginFolders(). A library whose real file or real folder others can write is skipped.
void LoadPluginsFrom(const std::vector<std::string>& folders);
// The start-up's load: the settings file and NC program of the command line decide the folders.
void LoadPlugins(const std::string& commandLine = {});
void InitPlugins(platform::WindowId window, platform::MenuId menu, int english);
void ReleasePlugins();
void UnloadPlugins();
// Unloads the editor link and reads EXEC_OPTION again, undoing its rewrite.
void DropEditorPlugin();

// The entry of a slot by its name in the kind's table; null when absent or the slot is unusable.
void* PluginEntry(PluginKind kind, int slot, const char* name);

// Installs the loader into the main window's seams.
void InstallPluginServices();
// Unloads everything and empties every table the loader fills (tests).
void ResetPlugins();

}  // namespace kx
