/*
 * Owns the pixel memory and copies blocks between surfaces. Colours turn into pixel words on the
 * way in and back on the way out. Single-pixel access checks its bounds, while row() does not, so
 * Blit clips everything before it touches a row.
 */
#include "platform/surface.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kx::platform {

bool Surface::Resize(int width, int height, Colour fill) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    try {
        // Both factors are widened first, since 50000 x 50000 would overflow an int.
        pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), PixelOf(fill));
    } catch (const std::bad_alloc&) {
        pixels_.clear();
        pixels_.shrink_to_fit();
        width_ = height_ = 0;
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

Colour Surface::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return MakeColour(0, 0, 0);
    return ColourOf(row(y)[x]);
}

void Surface::SetPixel(int x, int y, Colour c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    row(y)[x] = PixelOf(c);
}

void Surface::Fill(Colour c) {
    std::fill(pixels_.begin(), pixels_.end(), PixelOf(c));
}

void Blit(Surface& dst, int dx, int dy, const Surface& src, int sx, int sy, int w, int h,
          const PixelRect& dstClip) {
    if (w <= 0 || h <= 0) return;
    // Clip the destination block, then shift the source by what was cut away.
    PixelRect want{dx, dy, dx + w, dy + h};
    // This is the whole source in destination coordinates. With dx 10, sx 4 and a source 8 wide it
    // spans 6 to 14, so a block 10 wide is cut to 10 to 14 and reads source columns 4 to 7.
    PixelRect srcInDst{dx - sx, dy - sy, dx - sx + src.width(), dy - sy + src.height()};
    PixelRect r = Intersect(Intersect(Intersect(want, dst.bounds()), dstClip), srcInDst);
    if (r.empty()) return;
    const int ox = sx - dx;
    const int oy = sy - dy;
    const std::size_t n = static_cast<std::size_t>(r.width());
    for (int y = r.top; y < r.bottom; ++y) {
        std::memmove(dst.row(y) + r.left, src.row(y + oy) + r.left + ox, n * sizeof(std::uint32_t));
    }
}

void Blit(Surface& dst, int dx, int dy, const Surface& src, int sx, int sy, int w, int h) {
    Blit(dst, dx, dy, src, sx, sy, w, h, dst.bounds());
}

}  // namespace kx::platform
