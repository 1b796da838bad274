/*
 * Defines the globals the run shares with its window, starting with no handles, timers or alarms.
 */
#include "run/run_context.h"

namespace kx {

using namespace platform;

WindowId g_mainWindow = NO_WINDOW;
MenuId g_mainMenu = NO_MENU;
WindowId g_commandMenuDialog = NO_WINDOW;
WindowId g_toolDialog = NO_WINDOW;

std::uintptr_t g_animationTimer = 0, g_wheelTimer = 0, g_runTimer = 0;
int g_dragActive = 0;

int g_pauseBlink = 0;
int g_handshakeWaiting = 0;
int g_handshakeMCode = 0;
int g_radiusOffsetAlarm = 0;

int g_exitFailureOnAbort = 0;
// In automatic runs FinishRun sets -1 on an NC error too, whatever g_exitFailureOnAbort holds.
int g_exitStatus = 0;

SharedMemoryRegion g_syncRegion;
std::uint8_t* g_syncShared = nullptr;
std::uint8_t* g_mapFileShared = nullptr;

int g_pluginOk = 0;

}  // namespace kx
