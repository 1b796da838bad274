#pragma once
// What the run shares with the window around it: the handles of the windows it draws on and
// invalidates, the run and animation timers it starts and stops, the run's marks in the title,
// the process outcome of an unattended run, the shared areas of the partner instances and the
// alarm codes it raises. The window sets the handles and reads the marks; the run owns them, so
// that it needs nothing of the window's own headers.

#include <cstdint>

#include "platform/host.h"
#include "platform/shared_memory.h"

namespace kx {

constexpr std::uintptr_t TIMER_RUN = 5;  // the main window's timer that starts a queued run

constexpr int SYNC_BLOCK_SIZE = 9;

enum AlarmCode : int {
    ALARM_NONE = 0,
    ALARM_G00 = 1,
    ALARM_ARBOR = 2,
    ALARM_TOOL_LENGTH = 3,
    ALARM_BOTTOM = 4,
    ALARM_TAPER = 5,
    ALARM_RAPID_FEED = 6,
    ALARM_OVERLOAD = 7,
    ALARM_ATTACHMENT = 8,
    ALARM_SPINDLE_STOP = 9,
    ALARM_IJK = 101,
    ALARM_ZERO_FEED = 102,
    ALARM_START_CODE = 103,
    ALARM_BAD_CHAR = 104,
    ALARM_DOUBLE_POINT = 105,
    ALARM_REVERSE_ARC = 106,
    ALARM_OVER_OFFSET = 107,
};

extern platform::WindowId g_mainWindow;
extern platform::MenuId g_mainMenu;
extern platform::WindowId g_commandMenuDialog;
extern platform::WindowId g_toolDialog;

extern std::uintptr_t g_animationTimer, g_wheelTimer, g_runTimer;
extern int g_dragActive;

extern int g_pauseBlink;         // blink phase of a paused run
extern int g_handshakeWaiting;   // a stop-signal handshake is awaited
extern int g_handshakeMCode;     // the M code of the awaited stop entry
extern int g_radiusOffsetAlarm;  // a radius-offset alarm is pending

extern int g_exitFailureOnAbort;  // -X5, -X6, -X7: an aborted run fails the process
extern int g_exitStatus;          // -1 once such a run ended aborted

extern platform::SharedMemoryRegion g_syncRegion;
extern std::uint8_t* g_syncShared;
extern std::uint8_t* g_mapFileShared;

extern int g_pluginOk;  // the answer word of the simulator and modifier plug-ins

}  // namespace kx
