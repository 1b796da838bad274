#pragma once
// Services that the display, the definition readers and the dialogs and integration give the main
// window and its start-up. The main window calls them by name; each is a replaceable entry whose
// absence means "nothing to do yet" (or a neutral answer). The owning subsystem installs the real
// one at start-up, before WinMain; tests install recording fakes.

#include <string>

#include "platform/host.h"

namespace kx {

struct AppServices {
    // ---- start-up and shutdown steps, in the order WinMain calls them ----
    void (*describeWindows)() = nullptr;  // operating system facts
    void (*loadPlugins)() = nullptr;      // plug-in libraries and entry points
    void (*parseCommandLine)(const std::string& text) = nullptr;
    int (*getProcessorCount)() = nullptr;  // neutral: the hardware's count
    void (*setMainThreadIdealProcessor)() = nullptr;
    // The definition readers and their free operations run themselves unless replaced here.
    void (*readToolFile)() = nullptr;
    void (*readControllerFile)() = nullptr;
    void (*readMachineFile)() = nullptr;
    void (*loadSounds)() = nullptr;
    void (*createCursorsAndPens)() = nullptr;
    void (*detectDesktopComposition)() = nullptr;
    void (*allocThreadBuffers)() = nullptr;
    void (*freeThreadBuffers)() = nullptr;
    void (*freeReplaceStrings)() = nullptr;
    void (*deleteGdiObjects)() = nullptr;
    void (*freeToolTables)() = nullptr;
    void (*freeThemeLibrary)() = nullptr;
    void (*freeSounds)() = nullptr;
    void (*freeCheckChar)() = nullptr;  // the controller's CHECK CHAR string
    void (*unloadPlugins)() = nullptr;

    // ---- main window life ----
    void (*initPlugins)(platform::WindowId window, platform::MenuId menu, int english) = nullptr;
    void (*releasePlugins)() = nullptr;
    void (*createBackBuffer)(int width, int height) = nullptr;
    void (*updateViewRotation)() = nullptr;
    void (*paintView)(platform::WindowId window) = nullptr;
    void (*fitViewToModel)() = nullptr;
    void (*projectLattice)() = nullptr;
    void (*setDragCursor)() = nullptr;
    void (*freeToolOutline)() = nullptr;
    void (*saveSettings)(platform::WindowId window) = nullptr;
    void (*reloadChangedDefinitions)(platform::WindowId window) = nullptr;
    void (*createCommandMenu)(platform::WindowId owner) = nullptr;  // answers into g_commandMenuDialog
    void (*createToolDisplay)(platform::WindowId owner) = nullptr;  // answers into g_toolDialog
    void (*closeEditor)(int editorKind) = nullptr;
    void (*runBatch)(platform::WindowId window) = nullptr;
    void (*handleDropFiles)(platform::WindowId window, platform::WParam drop) = nullptr;
    void (*handleKey)(platform::WindowId window, unsigned message, platform::WParam key,
                      platform::LParam) = nullptr;
    void (*handleMouse)(platform::WindowId window, unsigned message, platform::WParam,
                        platform::LParam) = nullptr;
    // Runs a dialog by its template number; answers its result (1 OK). Neutral: 0, as cancelled.
    int (*runDialog)(int dialogId, platform::WindowId owner) = nullptr;
    // Opens a file or an address with the program the system associates with it.
    void (*shellOpen)(const std::string& target) = nullptr;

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
};
extern AppServices g_appServices;

}  // namespace kx
