#pragma once
// The Work menu's edit and marking commands: offset, XYZ cut, move, rotate/mirror, thinning,
// merge; paint, peel, peel a pen, emphasis, removed volume, the Basic Model, difference painting
// and the picture save; and the repair tools the mouse applies. Each asks its values in a dialog
// (through the dialog runner) or, from the command-line batch, takes them from the second message
// parameter, saves the undo copy where the edit needs one, edits and redraws.

#include "platform/host.h"

namespace kx {

// The WM_COMMAND handlers (the dispatch routes the ids here).
void WorkEditCommand(platform::WindowId window, unsigned id, platform::LParam lParam);
void MarkingCommand(platform::WindowId window, unsigned id, platform::LParam lParam);

// After the grid changed its size or pitch (thinning, the modifier plug-ins): the derived grid
// values, the tool footprint, the lattice, the model kind and top Z, and a full redraw.
void RefreshGridAfterResize(platform::WindowId window);

// The repair tool of kind (1 welding, 2 grinder, 3 paper) at the client point (x, y), with the
// tool sizes and pens of the settings; the mouse handling calls it on press and on every move.
void ApplyRepairTool(platform::WindowId window, int kind, float amount, float width, int x, int y);

// The view's paint draws the Basic Model differences through this (installed by the wiring).
void DrawBasicDifferenceOnPaint();
// The temporary display: the lines of mode 1-3 drawn once over the window's picture.
void DrawBasicDifferenceOnWindow(int mode);

}  // namespace kx
