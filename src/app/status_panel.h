#pragma once
// The status panel: the 140-pixel column at the left of the main window and the NC-data strip
// along the top of the view. Every cell is a status pane (raised for buttons and labels, sunken
// for values and pressed buttons) drawn straight onto the window's image, never into the back
// buffer; each group of cells is redrawn on its own when its data change, and every drawing call
// returns at once in no-display mode. Clicks on the cells are served here too.

#include <string>

#include "model/repair_tools.h"
#include "platform/canvas.h"
#include "platform/host.h"

namespace kx {

// What the NC-data cells show.
constexpr int NC_CELL_NONE = 0;
constexpr int NC_CELL_FILE = 1;
constexpr int NC_CELL_BLOCK = 2;
constexpr int NC_CELL_NOT_CUT = 3;
constexpr int NC_CELL_UNCUT = 4;
constexpr int NC_CELL_BLANK = 5;
constexpr int NC_CELL_PICKED_LINE = 6;

// Shown and toggled by the panel.
extern int g_pickedLineNo;            // NC line word of the last picked cell
extern int g_controlPointInProgram;   // control point in program (1) or machine coordinates (0)
extern int g_measuredPointInWork;     // measured point in work (1) or machine coordinates (0)
extern platform::Rect g_clientRect;   // the main window's client rectangle

// The results of picking and measuring that the panel shows (filled by the mouse's measuring and
// the repair tools).
struct MeasureResult {
    double delta[3] = {0, 0, 0};
    double distance = 0.0;
    double radiusX = 0.0;
    double radiusY = 0.0;
    double radius3 = 0.0;
};
extern MeasureResult g_measure;
// g_lastEditPoint, the last picked or edited point, belongs to the repair tools (model/repair_tools.h).

// What a cell shows now, as drawn last: its text and look (tests and the screen agree on it).
struct PaneShown {
    std::string text;
    platform::PaneLook look = platform::PaneLook::raised;
    bool drawn = false;
};
const PaneShown& PanelCellShown(int cell);

// The whole panel.
void DrawInfoPanel(platform::WindowId window);
// The groups of cells.
void DrawStopModeButtons(platform::WindowId window);  // cells 5-8 and GO, ESC
void DrawGoEscCells(platform::WindowId window);
void DrawControlPointLabels(platform::WindowId window);
// all 1: the three axes; 0: only the axes whose start and end differ in the current move.
void DrawControlPointCells(platform::WindowId window, int all);
void DrawMeasuredPointLabels(platform::WindowId window);
void DrawEditPointCells(platform::WindowId window);
// The Basic Model measurement: kind 0 shows a and b, 1 "-", 2 "none".
void DrawMeasurePairCells(platform::WindowId window, int kind, float a, float b);
void DrawMeasuredDataCells(platform::WindowId window);
void DrawWorkExtentCells(platform::WindowId window);
void DrawNcDataCell(platform::WindowId window);
// A button cell (4, 11-15, 56, 64) raised again after its action.
void RedrawButtonCell(platform::WindowId window, int cell);
void RedrawPitchCell(platform::WindowId window);

// The cell under a client point of the panel, -1 when none is there (cells that are not drawn
// never answer).
int PanelCellAt(int x, int y);
// A left-button press on a cell: its action. Answers whether the press hit a cell with an action
// (the view and the jog buttons are the mouse handling's).
bool HandlePanelClick(platform::WindowId window, int cell);

// The length format of the controller's least increment, with its two leading tabs.
std::string FormatPanelLength(double value);

// Installs the panel into the paint and run seams.
void InstallStatusPanel();
void ResetStatusPanel();

}  // namespace kx
