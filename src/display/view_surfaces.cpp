/*
 * Holds the back buffer and the window image, each with a canvas for drawing on it. The back
 * buffer is owned here, while the window image is only pointed to and may be null.
 */
#include "display/view_surfaces.h"

#include "display/colours.h"

namespace kx::display {

platform::Surface g_backBuffer;
platform::Canvas g_backDc(&g_backBuffer);
platform::Surface* g_windowImage = nullptr;
platform::Canvas g_windowDc;

bool CreateBackBuffer(int width, int height) {
    const bool ok = g_backBuffer.Resize(width, height, g_backgroundBrush);
    // The canvas is attached again even when Resize failed, so it refers to the buffer in either
    // case.
    g_backDc.Attach(&g_backBuffer);
    return ok;
}

void AttachWindowImage(platform::Surface* image) {
    g_windowImage = image;
    g_windowDc.Attach(image);
}

void CopyBackBufferToWindow(const platform::PixelRect& r) {
    if (g_windowImage == nullptr || r.empty()) return;
    // A clip left by earlier drawing must not cut the copy.
    g_windowDc.ClearClip();
    g_windowDc.BlitFrom(g_backBuffer, r.left, r.top, r.left, r.top, r.width(), r.height());
}

void DeleteGdiObjects() {
    // Pens and brushes are plain values; the back buffer is the memory worth giving back.
    g_backBuffer = platform::Surface{};
    g_backDc.Attach(&g_backBuffer);
    AttachWindowImage(nullptr);
}

void ResetViewSurfaces() {
    g_backBuffer = platform::Surface{};
    g_backDc = platform::Canvas(&g_backBuffer);
    g_windowImage = nullptr;
    g_windowDc = platform::Canvas{};
}

}  // namespace kx::display
