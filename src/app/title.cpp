/*
 * Composes the main window's title and holds a few small window helpers. CurrentTitleInputs copies
 * the program's globals into a TitleInputs, BuildMainTitle turns that into text without reading a
 * global itself, and UpdateMainTitle sets the result on a window unless there is none. Once
 * InstallTitleService has run, the same path can be reached through g_serviceHooks by way of
 * TitleHook. The mouse, drag and frame helpers stand apart from the title.
 */
#include "app/title.h"

#include <cstdio>

#include "app/main_window.h"
#include "app/model_state.h"
#include "definitions/def_syntax.h"
#include "definitions/define_settings.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"
#include "model/nc_services.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/view_values.h"
#include "run/run_state.h"

namespace kx {

using namespace platform;

namespace {

const char* Pick(int english, const char* en, const char* ja) {
    return english ? en : ja;
}

}  // namespace

// The folders are cut off before the extension is looked for, so a dot in a folder name never
// counts: "C:\nc.d\part" gives "part" either way. A colon separates too, so "C:part.nc" gives
// "part.nc". Only the last extension goes ("a.b.nc" gives "a.b"), and a path ending in a separator
// gives an empty name.
std::string GetFileNamePart(const std::string& path, bool withExtension) {
    const std::size_t slash = path.find_last_of("/\\:");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!withExtension) {
        const std::size_t dot = name.find_last_of('.');
        if (dot != std::string::npos) name.erase(dot);
    }
    return name;
}

std::optional<std::string> BuildMainTitle(const TitleInputs& in) {
    if (in.handshakeWaiting && in.syncMode != SYNC_MODE_NO) return std::nullopt;
    std::string title = in.machineName;
    // During a handshake the title is the machine name alone, with the M code added while the
    // blink is on: "MC1" alternates with "MC1 - M20".
    if (in.runPaused && in.handshakeWaiting) {
        if (in.pauseBlink) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, " - M%d", in.handshakeMCode);
            title += buffer;
        }
        return title;
    }
    title += " - ";
    title +=
        in.ncSelected ? GetFileNamePart(in.ncPath, true) : Pick(in.english, "Not Selected", "NCデータ未選択");
    // Appended piece by piece: a literal put in front of a temporary string makes GCC warn of
    // overlapping copies (-Wrestrict) that cannot happen.
    if (!in.workFilePath.empty()) {
        title += '/';
        title += GetFileNamePart(in.workFilePath, true);
    }
    title += '(';
    title += GetFileNamePart(in.ttlPath, false);
    title += ',';
    title += GetFileNamePart(in.ctlPath, false);
    title += ',';
    title += GetFileNamePart(in.mtlPath, false);
    title += ')';
    if (in.modelExists) {
        title += in.colourByDirection ? Pick(in.english, " Cut Color", " 方向色")
                                      : Pick(in.english, " Pen Color", " ペン色");
        // The number shown is one less than the step: a latticeStep of 3 gives "/Skip:2", and a
        // step of 1 adds nothing.
        if (in.latticeStep > 1) {
            title += Pick(in.english, "/Skip:", "/粗さ:");
            title += std::to_string(in.latticeStep - 1);
        }
        // The reason shows only while the blink is on. An offset alarm outranks an interference,
        // and a plain stop is what remains when neither is set.
        if (in.runPaused && in.pauseBlink) {
            title += " --- ";
            if (in.radiusOffsetAlarm)
                title += "OFFSET ALARM";
            else if (in.interferenceState)
                title += Pick(in.english, "INTERFERENCE", "干渉");
            else
                title += Pick(in.english, "STOP", "停止中");
            title += "! (G or ESC)";
        }
    }
    return title;
}

TitleInputs CurrentTitleInputs() {
    TitleInputs in;
    in.machineName = g_machine.machineName;
    in.ncPath = g_ncPath;
    in.ncSelected = g_ncSelected;
    in.workFilePath = g_workFilePath;
    in.ttlPath = g_defFiles.ttlPath;
    in.ctlPath = g_defFiles.ctlPath;
    in.mtlPath = g_defFiles.mtlPath;
    in.modelExists = ModelExists();
    in.colourByDirection = g_colourMode;
    in.latticeStep = g_latticeStep;
    in.runPaused = g_runSession.core.runPaused;
    in.pauseBlink = g_pauseBlink;
    in.radiusOffsetAlarm = g_radiusOffsetAlarm;
    in.interferenceState = g_interferenceState;
    in.handshakeWaiting = g_handshakeWaiting;
    in.handshakeMCode = g_handshakeMCode;
    in.syncMode = g_syncMode;
    in.english = g_englishUi;
    return in;
}

void UpdateMainTitle(WindowId window) {
    const std::optional<std::string> title = BuildMainTitle(CurrentTitleInputs());
    // No value means the present title has to stay, which is not the same as setting an empty one.
    if (title) SetWindowText(window, *title);
}

// The right and bottom edges lie outside: with left 0 and right 10, x from 0 to 9 hits, so
// rectangles that touch share no point.
int PointInRect(int left, int top, int right, int bottom) {
    return (g_lastMouse.x >= left && g_lastMouse.x < right && g_lastMouse.y >= top && g_lastMouse.y < bottom)
               ? 1
               : 0;
}

void EndMouseDrag(WindowId window, std::uintptr_t timerId) {
    SetClassCursor(window, IDC_ARROW);
    // A timerId of 0 stands for a drag that has no timer to stop.
    if (timerId != 0) KillTimer(window, timerId);
    g_dragActive = 0;
}

// The range of v picks the rule and b then shifts the result: v 61 with b 5 gives -2 and -6, while
// v 10 with b 1 gives 3 and 9. In the first range b plays no part.
void GetFrameOffsets(int v, int b, int& vertical, int& horizontal) {
    if ((v >= 70 && v < 100) || (v >= 170 && v < 200) || (v >= 270 && v < 300)) {
        vertical = 2;
        horizontal = 7;
    } else if ((v >= 60 && v < 70) || (v >= 160 && v < 170) || (v >= 260 && v < 270)) {
        if (b > 4) {
            vertical = 3 - b;
            horizontal = 9 - 3 * b;
        } else {
            vertical = horizontal = 0;
        }
    } else {
        vertical = 4 - b;
        horizontal = 12 - 3 * b;
    }
}

namespace {
void TitleHook() {
    // The service may be called while there is no main window; the update is then skipped.
    if (g_mainWindow != NO_WINDOW) UpdateMainTitle(g_mainWindow);
}
}  // namespace

void InstallTitleService() {
    g_serviceHooks.updateMainTitle = TitleHook;
}

}  // namespace kx
