#pragma once
// What the main window and its start-up ask of the parts above them (dialogs and integration) and
// of the parts whose work is still to come. The main window calls each through its function in
// namespace services, which supplies the neutral answer while nothing is installed; the program's
// start-up (ui/wiring.h) installs the real ones. Downward work (the display, the definition
// readers) is called directly, never through here.

#include <string>

#include "platform/host.h"

namespace kx {

struct AppServices {
    // ---- system information and optional features ----
    void (*describeWindows)() = nullptr;   // operating-system facts
    int (*getProcessorCount)() = nullptr;  // neutral: the hardware's count
    void (*setMainThreadIdealProcessor)() = nullptr;
    void (*detectDesktopComposition)() = nullptr;
    void (*allocThreadBuffers)() = nullptr;
    void (*freeThreadBuffers)() = nullptr;
    void (*freeThemeLibrary)() = nullptr;
    // ---- plug-in libraries ----
    void (*loadPlugins)(const std::string& commandLine) = nullptr;
    void (*initPlugins)(platform::WindowId window, platform::MenuId menu, int english) = nullptr;
    void (*releasePlugins)() = nullptr;
    void (*unloadPlugins)() = nullptr;
    // ---- command line and batch ----
    void (*parseCommandLine)(const std::string& text) = nullptr;
    void (*runBatch)(platform::WindowId window) = nullptr;
    // ---- sounds ----
    void (*loadSounds)() = nullptr;
    void (*freeSounds)() = nullptr;
    // ---- dialogs ----
    // Runs a dialog by its template number; answers its result (1 OK). Neutral: 0, as cancelled.
    int (*runDialog)(int dialogId, platform::WindowId owner) = nullptr;
    void (*createCommandMenu)(platform::WindowId owner) = nullptr;  // answers into g_commandMenuDialog
    // ---- file dialogs: used by the NC selection and the work load and save commands ----
    // Each answers 1 when a file was chosen (path, and folder := the file's folder), 0 when
    // cancelled (nothing changed). Neutral: 0, as cancelled.
    // Open dialog of a file type (0 TTL, 1 CTL, 2 work model, 3 output NC, 4 MTL, 5 Basic Model).
    int (*showOpenDialog)(platform::WindowId owner, int type, std::string& folder,
                          std::string& path) = nullptr;
    // Save dialog of a file type (1 work model, 2 NC data, 3 image); path holds the proposed name.
    // The work model save sets g_saveWorkKind from the chosen filter.
    int (*showSaveDialog)(platform::WindowId owner, int type, std::string& folder,
                          std::string& path) = nullptr;
    // Open dialog of NC programs; patternOrPath is the user pattern on entry, the chosen file after.
    int (*showOpenNcDialog)(platform::WindowId owner, std::string& folder,
                            std::string& patternOrPath) = nullptr;
    // ---- external editors and the shell ----
    void (*openInEditor)(platform::WindowId window) = nullptr;  // 32813: the NC program in the editor
    void (*closeEditor)(int editorKind) = nullptr;
    // Opens a file or an address with the program the system associates with it; false when
    // there is no such program to start.
    bool (*shellOpen)(const std::string& target) = nullptr;
    // ---- settings written back and definition files re-read ----
    void (*saveSettings)(platform::WindowId window) = nullptr;
    void (*reloadChangedDefinitions)(platform::WindowId window) = nullptr;
    // ---- the tool display and the tool image ----
    void (*createToolDisplay)(platform::WindowId owner) = nullptr;  // answers into g_toolDialog
    void (*freeToolOutline)() = nullptr;
    // ---- keyboard, mouse and dropped files of the main window ----
    void (*handleDropFiles)(platform::WindowId window, platform::WParam drop) = nullptr;
    void (*handleKey)(platform::WindowId window, unsigned message, platform::WParam key,
                      platform::LParam) = nullptr;
    void (*handleMouse)(platform::WindowId window, unsigned message, platform::WParam,
                        platform::LParam) = nullptr;
};
extern AppServices g_appServices;

// The calls of the services, each with its neutral answer.
namespace services {

inline void DescribeWindows() {
    if (g_appServices.describeWindows) g_appServices.describeWindows();
}
int GetProcessorCount();  // the hardware's count when no service answers
inline void SetMainThreadIdealProcessor() {
    if (g_appServices.setMainThreadIdealProcessor) g_appServices.setMainThreadIdealProcessor();
}
inline void DetectDesktopComposition() {
    if (g_appServices.detectDesktopComposition) g_appServices.detectDesktopComposition();
}
inline void AllocThreadBuffers() {
    if (g_appServices.allocThreadBuffers) g_appServices.allocThreadBuffers();
}
inline void FreeThreadBuffers() {
    if (g_appServices.freeThreadBuffers) g_appServices.freeThreadBuffers();
}
inline void FreeThemeLibrary() {
    if (g_appServices.freeThemeLibrary) g_appServices.freeThemeLibrary();
}
inline void LoadPlugins(const std::string& commandLine) {
    if (g_appServices.loadPlugins) g_appServices.loadPlugins(commandLine);
}
inline void InitPlugins(platform::WindowId window, platform::MenuId menu, int english) {
    if (g_appServices.initPlugins) g_appServices.initPlugins(window, menu, english);
}
inline void ReleasePlugins() {
    if (g_appServices.releasePlugins) g_appServices.releasePlugins();
}
inline void UnloadPlugins() {
    if (g_appServices.unloadPlugins) g_appServices.unloadPlugins();
}
// Without the command-line service only the little the start-up needs is read.
void ParseCommandLine(const std::string& text);
inline void RunBatch(platform::WindowId window) {
    if (g_appServices.runBatch) g_appServices.runBatch(window);
}
inline void LoadSounds() {
    if (g_appServices.loadSounds) g_appServices.loadSounds();
}
inline void FreeSounds() {
    if (g_appServices.freeSounds) g_appServices.freeSounds();
}
inline int RunDialog(int dialogId, platform::WindowId owner) {
    return g_appServices.runDialog ? g_appServices.runDialog(dialogId, owner) : 0;
}
inline void CreateCommandMenu(platform::WindowId owner) {
    if (g_appServices.createCommandMenu) g_appServices.createCommandMenu(owner);
}
inline int ShowOpenDialog(platform::WindowId owner, int type, std::string& folder, std::string& path) {
    return g_appServices.showOpenDialog ? g_appServices.showOpenDialog(owner, type, folder, path) : 0;
}
inline int ShowSaveDialog(platform::WindowId owner, int type, std::string& folder, std::string& path) {
    return g_appServices.showSaveDialog ? g_appServices.showSaveDialog(owner, type, folder, path) : 0;
}
inline int ShowOpenNcDialog(platform::WindowId owner, std::string& folder, std::string& patternOrPath) {
    return g_appServices.showOpenNcDialog ? g_appServices.showOpenNcDialog(owner, folder, patternOrPath) : 0;
}
inline void OpenInEditor(platform::WindowId window) {
    if (g_appServices.openInEditor) g_appServices.openInEditor(window);
}
inline void CloseEditor(int editorKind) {
    if (g_appServices.closeEditor) g_appServices.closeEditor(editorKind);
}
inline bool ShellOpen(const std::string& target) {
    return g_appServices.shellOpen != nullptr && g_appServices.shellOpen(target);
}
inline void SaveSettings(platform::WindowId window) {
    if (g_appServices.saveSettings) g_appServices.saveSettings(window);
}
inline void ReloadChangedDefinitions(platform::WindowId window) {
    if (g_appServices.reloadChangedDefinitions) g_appServices.reloadChangedDefinitions(window);
}
inline void CreateToolDisplay(platform::WindowId owner) {
    if (g_appServices.createToolDisplay) g_appServices.createToolDisplay(owner);
}
inline void FreeToolOutline() {
    if (g_appServices.freeToolOutline) g_appServices.freeToolOutline();
}
inline void HandleDropFiles(platform::WindowId window, platform::WParam drop) {
    if (g_appServices.handleDropFiles) g_appServices.handleDropFiles(window, drop);
}
inline void HandleKey(platform::WindowId window, unsigned message, platform::WParam key, platform::LParam l) {
    if (g_appServices.handleKey) g_appServices.handleKey(window, message, key, l);
}
inline void HandleMouse(platform::WindowId window, unsigned message, platform::WParam w, platform::LParam l) {
    if (g_appServices.handleMouse) g_appServices.handleMouse(window, message, w, l);
}

}  // namespace services

}  // namespace kx
