#pragma once
// The services of the display, the main window and the dialogs that the workpiece model, the
// definitions, the cutting engine and the NC interpreter call: one replaceable hook each, whose
// default does nothing (or answers "none"), and one forwarding function each that the core calls.
// The composition root (ui/wiring) installs the real services at start-up; a test may swap one for
// a recording fake.
//
// Keep per-cell work out of these hooks: a cutting kernel that re-projects cells reads the view
// values it needs instead of calling ProjectPoint per cell.

#include <cstdint>
#include "model/run_values.h"

namespace kx {

struct ServiceHooks {
    // Display.
    void (*projectPoint)(double x, double y, double z, std::int16_t* sx, std::int16_t* sy) = nullptr;
    void (*setLatticeStep)(int flag) = nullptr;
    void (*redrawDirtyRegion)(int flag) = nullptr;
    void (*centreViewOnModel)() = nullptr;
    // Main window and run control.
    void (*startProgress)(int mode, int total, const char* path, const char* japanese,
                          const char* english) = nullptr;
    void (*updateProgress)(int ignored) = nullptr;
    void (*endProgress)() = nullptr;
    void (*updateMainTitle)() = nullptr;
    void (*showAlarm)(int code) = nullptr;
    // A message box: returns the button pressed (1 OK/Yes, 0 No/Cancel). Default: answers 1.
    int (*messageBox)(const char* text, const char* caption, int flags) = nullptr;
    // Writes one line to kirvex.log.
    void (*logLine)(const char* text) = nullptr;

    // used by the tool file reader and the current-tool selection:
    // Allocates the tool picture buffers (the reader calls it only outside no-display mode).
    void (*allocToolOutline)() = nullptr;
    // The effective tool-top colour of the newly selected tool: when the tool-top pen exists and the
    // colour differs from colour slot 14, the display recreates the pen in it and stores it in slot 14.
    void (*setToolTopColour)(std::uint32_t colour) = nullptr;

    // used by the machine file reader:
    // The controller-link plug-in's KXSYNCGETNAME (machine name, out supported flag); null when absent.
    void (*syncGetName)(char* machineName, int* supported) = nullptr;

    // used by the DMF reader and the STL import, which change the pitch:
    // Selects the current tool again so that its footprint follows the new pitch (the tool
    // selection installs SelectCurrentTool with the current tool here).
    void (*reselectCurrentTool)() = nullptr;
    // used by the plug-in tool data of the interpreter: repaints the tool display when it is shown.
    void (*repaintToolDisplay)() = nullptr;

    // used by the STL outline drawing:
    // Draws a polyline of count points (x0, y0, x1, y1, ...) with the first mark pen into the main
    // window's drawing context, taken by the caller with BeginWindowDraw.
    void (*drawMarkPolyline)(const std::int16_t* points, int count) = nullptr;

    // used by the NC line source (external editor) and the reset of the NC interpreter
    // (interference log):
    void (*editorFollowLine)(int editorKind, int line) = nullptr;
    void (*editorJumpToLine)(int editorKind, int line, int position) = nullptr;
    void (*resetInterferenceLogState)() = nullptr;
};
extern ServiceHooks g_serviceHooks;

// The calls themselves; each forwards to its hook or does the neutral thing.
void ProjectPoint(double x, double y, double z, std::int16_t& sx, std::int16_t& sy);
void SetLatticeStep(int flag);
void RedrawDirtyRegion(int flag);
void CentreViewOnModel();
void StartProgress(int mode, int total, const char* path, const char* japanese, const char* english);
// Adds one to the progress counter; safe to call from several threads at once.
void StepProgress();
void AddProgress(int n);
void UpdateProgress(int ignored);
void EndProgress();
int ProgressCount();
void UpdateMainTitle();
void ShowAlarm(int code);
int ShowMessageBox(const char* text, const char* caption, int flags);
void WriteLogLine(const char* text);
// Selects the current tool again after the pitch changed (a DMF or STL load).
void ReselectCurrentTool();
// Repaints the tool display window when it is shown (a plug-in delivered the current tool).
void RepaintToolDisplayWindow();
// Draws a polyline of count points with the first mark pen on the main window (the STL outline).
void DrawMarkPolyline(const std::int16_t* points, int count);
void AllocToolOutline();
void SetToolTopColour(std::uint32_t colour);

// Puts every hook back to its neutral default and clears the progress counter (called by
// ResetServices).
void ResetServiceHooks();

// Message box flags the core passes (the main window maps them to its own boxes).
constexpr int MB_OK_ONLY = 0;
constexpr int MB_YES_NO = 4;
constexpr int MB_WARNING = 0x30;
constexpr int MB_ERROR = 0x10;

// Picks the English or the Japanese twin of a text by g_englishUi.
inline const char* Tr(const char* english, const char* japanese) {
    return g_englishUi ? english : japanese;
}

}  // namespace kx
