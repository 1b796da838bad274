#pragma once
// The picture of the view as a PNG file: 8-bit RGB, no interlace, default compression and
// filters, no chunks beyond the image itself.

#include <cstdint>
#include <span>
#include <string>

#include "platform/surface.h"

namespace kx {

// Writes prepared rows (each width * 3 bytes, red, green, blue, left to right; top row first).
// The file is written under a temporary name and renamed into place only when complete, so a
// failure leaves any old file as it was and no partial file behind. Returns 1 when written,
// 0 when it could not be (bad size, cannot create, libpng error, disk full), -9 when memory ran out.
int WritePngFile(const std::string& path, std::span<const std::uint8_t* const> rows, int width, int height);

// Reads the rectangle (left, top, width, height) of a surface and writes it with WritePngFile.
// Pixels of the rectangle outside the surface are black. Same results as WritePngFile.
int SaveViewAsPng(const std::string& path, const platform::Surface& surface, int left, int top, int width,
                  int height);

}  // namespace kx
