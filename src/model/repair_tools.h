#pragma once
// The hand repair tools the mouse drives: welding builds material up in a round spot, the grinder
// grinds bumps down flat to a level fixed by the first cell of a stroke, paper sands a square spot
// down by a small depth. Each application changes the cells around the target, marks them with the
// tool's pen, re-projects them for the redraw and appends an edit point to the picked-point list.

#include <cstdint>

namespace kx {

enum RepairToolKind : int { REPAIR_WELDING = 1, REPAIR_GRINDER = 2, REPAIR_PAPER = 3 };

constexpr float kGrinderLevelUnset = 999999.0f;
extern float g_grinderLevel;       // the level of the grinder's stroke; kGrinderLevelUnset between strokes
extern double g_lastEditPoint[3];  // the last edited or measured point (program coordinates)
extern int g_lastPickedCell[2];    // column and row of the last applied cell; -1 none

// What one application did, for the caller's sounds, cursor and menus.
struct RepairResult {
    int stepsApplied = 0;   // steps that changed the surface
    int grinderWorked = 0;  // the grinder applied at least one step
};

// Applies the tool of kind with amount (+height for welding, -depth for the grinder and paper)
// and width at the cell (col, row); col < 0 means the cursor is not over the workpiece (the stroke
// ends). pen is the tool's pen number (clamped to 0-8). The cells' screen points are re-projected
// with the view's projection and the dirty rectangle grown; the caller redraws it.
RepairResult ApplyRepairToolAtCell(int kind, float amount, float width, int pen, int col, int row);

void ResetRepairTools();

}  // namespace kx
