#pragma once
// The main window's title and the small window helpers: the title names the machine, the NC
// program, the workpiece file and the definition files, the colour mode and the coarsening, and,
// blinking, why a paused run waits.

#include <optional>
#include <string>

#include "platform/host.h"

namespace kx {

struct TitleInputs {
    std::string machineName;
    std::string ncPath;
    int ncSelected = 0;
    std::string workFilePath;
    std::string ttlPath, ctlPath, mtlPath;
    bool modelExists = false;
    int colourByDirection = 0;
    int latticeStep = 1;
    int runPaused = 0;
    int pauseBlink = 0;
    int radiusOffsetAlarm = 0;
    int interferenceState = 0;
    int handshakeWaiting = 0;
    int handshakeMCode = 0;
    int syncMode = 0;
    int english = 0;
};

// The title for these inputs; nothing while a handshake is awaited in a sync mode (the title is
// then left as it is).
std::optional<std::string> BuildMainTitle(const TitleInputs& in);
// The inputs as the program holds them now.
TitleInputs CurrentTitleInputs();
// Builds and sets the title of the window.
void UpdateMainTitle(platform::WindowId window);

// 1 when g_lastMouse lies in [left, right) x [top, bottom).
int PointInRect(int left, int top, int right, int bottom);
// Ends a mouse drag: the class cursor goes back to the arrow, the timer stops.
void EndMouseDrag(platform::WindowId window, std::uintptr_t timerId);
// The file name of a path (after the last "\" or "/"), with or without its extension.
std::string GetFileNamePart(const std::string& path, bool withExtension);
// Offsets that make up for the invisible frame of newer systems when the companion windows are
// placed against the main window's edges.
void GetFrameOffsets(int osVersionCode, int frameBorder, int& vertical, int& horizontal);

// Installs UpdateMainTitle as the core's title service.
void InstallTitleService();

}  // namespace kx
