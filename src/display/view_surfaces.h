#pragma once
// The two pictures of the view: the back buffer, into which the model is rendered, and the
// window image (held by the window back end), which shows the back buffer plus what is drawn on
// the window only (tool image, paths, axis icon, markers). Copying the back buffer to the
// window image erases those overlays.

#include "platform/canvas.h"
#include "platform/surface.h"

namespace kx::display {

extern platform::Surface g_backBuffer;    // as large as the desktop
extern platform::Canvas g_backDc;         // drawing state of the back buffer
extern platform::Surface* g_windowImage;  // null while no window shows the view
extern platform::Canvas g_windowDc;

// Sizes the back buffer (the desktop size), filled with the background. False when the memory
// cannot be had.
bool CreateBackBuffer(int width, int height);
// The window back end hands over its window image (or null when the window goes).
void AttachWindowImage(platform::Surface* image);
// Copies a rectangle of the back buffer to the window image at the same place.
void CopyBackBufferToWindow(const platform::PixelRect& r);

// Releases the back buffer at shutdown and lets go of the window image.
void DeleteGdiObjects();

void ResetViewSurfaces();

}  // namespace kx::display
