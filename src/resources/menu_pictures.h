#pragma once
// The pictures of the mouse-mode popup: one small picture of our own per bitmap resource, a frame
// with a sign of the mode and its short name, drawn with the program's rasteriser and bitmap font.

#include "platform/surface.h"

namespace kx::resources {

constexpr int kMenuPictureWidth = 64;
constexpr int kMenuPictureHeight = 24;

// Draws the picture of a bitmap resource; false for a number that has none.
bool DrawMenuPicture(int bitmap, platform::Surface& picture);

}  // namespace kx::resources
