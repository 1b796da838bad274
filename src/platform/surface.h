#pragma once
// A surface: an RGB32 pixel buffer (one 32-bit word per pixel, 0xFFRRGGBB, rows top to bottom),
// the memory behind a back buffer or a window image. Both back ends draw into surfaces through
// the canvas, so a picture is the same pixels headless and on screen.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/point.h"

namespace kx::platform {

// A colour value as the program stores it: red in the low byte, then green, then blue.
using Colour = std::uint32_t;

constexpr Colour MakeColour(int r, int g, int b) {
    return static_cast<Colour>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int ColourRed(Colour c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int ColourGreen(Colour c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int ColourBlue(Colour c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

// The pixel word of a colour and back.
constexpr std::uint32_t PixelOf(Colour c) {
    return 0xFF000000u | (static_cast<std::uint32_t>(ColourRed(c)) << 16) |
           (static_cast<std::uint32_t>(ColourGreen(c)) << 8) | static_cast<std::uint32_t>(ColourBlue(c));
}
constexpr Colour ColourOf(std::uint32_t pixel) {
    return MakeColour(static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                      static_cast<int>(pixel & 0xFF));
}

// A rectangle of pixels: left and top inside, right and bottom outside.
using PixelRect = Rect;

// Inline: every polygon of a picture clips with it.
inline PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
    const PixelRect r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
                      a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    if (r.empty()) return PixelRect{};
    return r;
}

class Surface {
  public:
    Surface() = default;
    Surface(int width, int height, Colour fill = MakeColour(0, 0, 0)) { Resize(width, height, fill); }

    // New size; every pixel takes the fill colour. Negative sizes count as 0. False when the
    // memory cannot be had (the surface is then empty).
    bool Resize(int width, int height, Colour fill = MakeColour(0, 0, 0));

    int width() const { return width_; }
    int height() const { return height_; }
    PixelRect bounds() const { return PixelRect{0, 0, width_, height_}; }

    std::uint32_t* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    const std::uint32_t* row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    std::span<std::uint32_t> pixels() { return pixels_; }
    std::span<const std::uint32_t> pixels() const { return pixels_; }

    // The colour at a pixel; black outside the surface.
    Colour GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Colour c);
    void Fill(Colour c);

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

// Copies a w x h block from src at (sx, sy) to dst at (dx, dy), clipped to both surfaces and to
// the destination clip rectangle. Source and destination may be the same surface when the
// blocks do not overlap.
void Blit(Surface& dst, int dx, int dy, const Surface& src, int sx, int sy, int w, int h,
          const PixelRect& dstClip);
void Blit(Surface& dst, int dx, int dy, const Surface& src, int sx, int sy, int w, int h);

}  // namespace kx::platform
