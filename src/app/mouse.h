#pragma once
// The main window's mouse: the mouse mode chosen from the popup of pictures; the left button on
// the status panel (cells, jog) and on the view (turn, zoom, move, light, measuring, repair
// tools, watched cells, inspection of a point); the right button (mode popup, origin popup,
// switching a drag between turning and moving); the wheel (zoom with a settle delay); the
// rubber-band zoom armed by the Z key; and the timers that keep the view or the light turning
// after a quick release, repeat the jog and redraw after the wheel.

#include <cstdint>
#include <string>

#include "platform/host.h"

namespace kx {

// Drag state.
extern int g_viewDragActive;   // modes 11 to 13
extern int g_lightDragActive;  // 14
extern int g_measureDragActive;
extern int g_weldingActive;
extern int g_grinderActive;
extern int g_paperActive;
extern int g_brushActive;
extern int g_heraActive;
extern int g_cutPointPickState;  // 1 or 2 while the left button is held in mode 8 or 9
extern int g_rightButtonDown;
extern int g_originPopupOpen;
extern platform::WindowId g_originPopup;
extern std::int64_t g_buttonUpTick;
// Wheel.
extern int g_wheelSettling;
extern std::int64_t g_wheelTick;
extern std::int64_t g_timerTick;
// Jog: 0 none yet, 1 X-, 2 X+, 3 Y-, 4 Y+, 5 Z-, 6 Z+, -1 the pointer left the pressed button.
extern int g_jogButton;
extern double g_jogSpeed;
// The last point of a view or light drag: small moves add up against it until a step acts. (The
// main window's g_lastMouse is where the pointer is now, as the keys and the jog repeat read it.)
extern platform::Point g_dragLast;
// Rubber band (armed by the Z key, g_bandMode).
extern int g_bandAnchored;
extern platform::Point g_bandStart;
extern platform::Point g_bandEnd;

constexpr unsigned JOG_FIRST_REPEAT_MS = 500;
constexpr int QUICK_RELEASE_MS = 75;

// What the mouse hands to features that other parts build: the repair tools of the workpiece
// edits, the point path's picked points, the origin popup (dialog 225), the Basic Model's load
// and measurement, and sounds. Each is called through its forwarder below, which does nothing
// (answers "none") while it is not installed.
struct MouseSeams {
    void (*applyRepairTool)(int kind, float height, float width) = nullptr;  // 1 weld, 2 grind, 3 paper
    void (*endRepairStroke)() = nullptr;  // the repair tools' last height forgotten
    void (*addPickedPathPoint)(float width) = nullptr;
    platform::WindowId (*openOriginPopup)(platform::WindowId owner, platform::Point screen) = nullptr;
    void (*loadBasicModel)(platform::WindowId window) = nullptr;
    // The Basic Model at a cell: 0 with a vertical difference a, a nearest distance b and the two
    // reference points (work-local: X and Y from the grid origin, as the view projects them); 1 or
    // 2 for the panel's other kinds; anything else: nothing to show.
    int (*measureBasicModelAtCell)(int col, int row, float* a, float* b, double p1[3], double p2[3]) = nullptr;
    void (*playSound)(const char* name, int loop) = nullptr;
    void (*stopSound)() = nullptr;
};
extern MouseSeams g_mouseSeams;

namespace mouse {
inline void ApplyRepairTool(int kind, float height, float width) {
    if (g_mouseSeams.applyRepairTool != nullptr) g_mouseSeams.applyRepairTool(kind, height, width);
}
inline void EndRepairStroke() {
    if (g_mouseSeams.endRepairStroke != nullptr) g_mouseSeams.endRepairStroke();
}
inline void AddPickedPathPoint(float width) {
    if (g_mouseSeams.addPickedPathPoint != nullptr) g_mouseSeams.addPickedPathPoint(width);
}
inline platform::WindowId OpenOriginPopup(platform::WindowId owner, platform::Point screen) {
    return g_mouseSeams.openOriginPopup != nullptr ? g_mouseSeams.openOriginPopup(owner, screen)
                                                   : platform::NO_WINDOW;
}
inline void LoadBasicModel(platform::WindowId window) {
    if (g_mouseSeams.loadBasicModel != nullptr) g_mouseSeams.loadBasicModel(window);
}
inline int MeasureBasicModelAtCell(int col, int row, float* a, float* b, double p1[3], double p2[3]) {
    return g_mouseSeams.measureBasicModelAtCell != nullptr
               ? g_mouseSeams.measureBasicModelAtCell(col, row, a, b, p1, p2)
               : -1;
}
inline void PlaySound(const char* name, int loop = 0) {
    if (g_mouseSeams.playSound != nullptr) g_mouseSeams.playSound(name, loop);
}
inline void StopSound() {
    if (g_mouseSeams.stopSound != nullptr) g_mouseSeams.stopSound();
}
}  // namespace mouse

// Every mouse message of the main window (installed as the mouse service).
void HandleMouse(platform::WindowId window, unsigned message, platform::WParam wParam, platform::LParam lParam);
// Timers 1 (jog repeat), 2 and 3 (the view or the light keeps turning), 4 (wheel settle).
void HandleJogTimer(platform::WindowId window);
void HandleTurnTimer(platform::WindowId window, bool light);
void HandleWheelSettleTimer(platform::WindowId window);
// The cursor of the current mouse mode.
void SetModeCursor(platform::WindowId window);
// Picks the surface point at a client point and measures by the mouse mode.
void PickMeasurePoint(platform::WindowId window, platform::Point pointer);
// Shows the NC line that cut the picked cell in the NC-data strip (inspection, mode 5).
void ShowPickedLine(platform::WindowId window);
// The NC-data text of a line: without its line end (LF or CRLF); false past the file's end.
bool ReadProgramLine(const std::string& path, int line, std::string& text);

void InstallMouse();
void ResetMouse();

}  // namespace kx
