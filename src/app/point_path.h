#pragma once
// The point path: the picked points of brush and spatula strokes (and of the measuring and repair
// tools) with their pen-up marks, and the small NC program that traces them (command 32793):
// a rapid to the first point of each stroke, down to 5 mm above it, then feed moves through the
// stroke's points at their picked heights.

#include <string>

#include "platform/host.h"

namespace kx {

// The last picked or edited point, g_lastEditPoint, belongs to the repair tools (model/repair_tools.h).
// Column and row of the last cell of the last stroke step; (-1, -1) when the list restarts.
extern int g_lastPickCell[2];
// g_brushActive and g_heraActive, set while a brush or spatula drag goes on, belong to the mouse
// handling (app/mouse.h).

// One step of a brush or spatula stroke at the client point (x, y) with the tool width in mm:
// the point is stored with pen flag 1 and the cells along the way from the last point are
// painted (brush) or cleared (spatula). Off the model the stroke's last point lifts the pen.
void AddPickedPathPoint(platform::WindowId window, float width, int x, int y);
// Writes the list as an NC program to path; nothing with an empty list. Answers 1 when written
// (or nothing to write), 0 when the file could not be created, -1 when it could not be written
// whole (the old file stays as it was in both cases).
int WritePointPathNc(const std::string& path);
// Command 32793: the NC save dialog, then the point path into the chosen file.
void PointPathOutput(platform::WindowId window);

void ResetPointPath();

}  // namespace kx
