#pragma once
// The program's own cursor pictures, by cursor resource number: a turning arrow for dragging the
// view, a four-way arrow for moving it, a cross-hair for picking and measuring, a ring for the
// repair tools and a magnifier for zooming.

#include <span>

#include "platform/cursor_picture.h"

namespace kx::resources {

std::span<const platform::CursorPicture> CursorPictures();

}  // namespace kx::resources
