#pragma once
// What the main window and the run draw over the view on the window only: the tool image at the
// control point, the axis icon with the marker lines, the path of the current move; and the
// same drawn into the back buffer for the commands that save or print the picture. Installs the
// display's drawings into the seams of the paint, the run, the tool file reader and the tool
// selection.

#include "platform/host.h"

namespace kx {

// The commands' tool image refresh: the tool display window repaints; with a model and the tool
// image on, the image moves to the control point and the axis icon is drawn again.
void RefreshToolImage(platform::WindowId window);
// The marker lines shown (drawn on the window) or removed (the view copied from the back buffer).
void DrawMarkerLinesCommand(platform::WindowId window, bool show);
// The tool image at the control point, on the window.
void DrawToolOutlineAtControlPoint(platform::WindowId window);
// The axis icon and the marker lines, on the window.
void DrawAxisTriad(platform::WindowId window);
// The tool image (when on, with a model) and the axis icon into the back buffer, where a saved or
// printed picture takes them from.
void DrawOverlaysIntoBackBuffer(platform::WindowId window);

void InstallViewOverlays();

}  // namespace kx
