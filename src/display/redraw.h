#pragma once
// Incremental redraw: after a cut only the screen area it changed is repainted. The cutting
// engine re-projects every lattice node it changes and grows g_dirtyRect around the old and new
// screen points; the redraw repaints the quads touching that area (grown by one cell on screen)
// into the back buffer, clipped to it, and copies the area to the window or leaves it for the
// tool image to copy with its own box.

#include "platform/canvas.h"

namespace kx::display {

// The window area still to be copied from the back buffer: max X, max Y, min X, min Y.
struct BlitRect {
    int maxX = -999999;
    int maxY = -999999;
    int minX = 999999;
    int minY = 999999;
};
extern BlitRect g_blitRect;

// The clip rectangle of the last redraw (for tests and the tool image), right and bottom outside.
extern platform::PixelRect g_lastRedrawClip;

// Repaints the dirty area into dc (the back buffer) and, unless defer is set, copies it to the
// window; with defer the area is added to g_blitRect. The dirty rectangle is left as it is.
void RedrawDirtyRegion(platform::Canvas& dc, int defer);
// Grows the dirty rectangle by one screen point.
void GrowDirtyRect(int x, int y);

void ResetRedraw();

}  // namespace kx::display
