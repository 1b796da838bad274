/*
 * Holds the values the NC interpreter shares with its plug-ins, and forwards editor, machine-name
 * and log-reset calls through the pointers in g_serviceHooks, where a null hook makes the call do
 * nothing.
 */
#include "model/nc_services.h"

#include "model/service_hooks.h"

namespace kx {

std::string g_ncPath;
int g_interferenceState = 0;
int g_ncComEnabled = 1;
NcComPluginEntries g_ncComPlugin;
int g_readerPlugin = -1;
std::array<ReaderPluginEntries, kReaderPluginSlots> g_readerPluginSet{};
PluginPathRecord g_readerRecord;
int g_readerLineNo = 0;
int g_pluginPathColour = 0;
std::array<unsigned char, kPluginMoveDataSize> g_pluginMoveData{};

// Both separators count and the last one is kept: "C:\nc\a.nc" gives "C:\nc\", while a bare "a.nc"
// gives an empty folder.
void GetFolderPart(const std::string& path, std::string& folder) {
    const auto pos = path.find_last_of("/\\");
    folder = pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

void EditorFollowLine(int editorKind, int line) {
    if (g_serviceHooks.editorFollowLine != nullptr) g_serviceHooks.editorFollowLine(editorKind, line);
}

// Without a hook *supported is not written, so the caller must set it beforehand.
void SyncGetName(char* machineName, int* supported) {
    if (g_serviceHooks.syncGetName != nullptr) g_serviceHooks.syncGetName(machineName, supported);
}

void EditorJumpToLine(int editorKind, int line, int position) {
    if (g_serviceHooks.editorJumpToLine != nullptr)
        g_serviceHooks.editorJumpToLine(editorKind, line, position);
}

void ResetInterferenceLogState() {
    if (g_serviceHooks.resetInterferenceLogState != nullptr) g_serviceHooks.resetInterferenceLogState();
}

const ReaderPluginEntries* ActiveReaderPlugin() {
    // -1 and 3 both give null. A returned slot can still hold null entries, so each entry needs
    // its own test before a call.
    if (g_readerPlugin < 0 || g_readerPlugin >= kReaderPluginSlots) return nullptr;
    return &g_readerPluginSet[static_cast<std::size_t>(g_readerPlugin)];
}

void ResetNcServices() {
    g_ncPath.clear();
    g_interferenceState = 0;
    g_ncComEnabled = 1;
    g_ncComPlugin = NcComPluginEntries{};
    g_readerPlugin = -1;
    g_readerPluginSet = {};
    g_readerRecord = PluginPathRecord{};
    g_readerLineNo = 0;
    g_pluginPathColour = 0;
    g_pluginMoveData.fill(0);
}

}  // namespace kx
