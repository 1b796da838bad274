#pragma once
// Our own non-antialiased rasteriser with the pixel rules of the Windows drawing calls the
// program was designed around:
// - filled polygons sample pixel centres, even-odd rule, with the top-left rule on edges
//   (a centre exactly on a left edge is inside, on a right edge outside; vertices are integer,
//   so centres never lie on a horizontal edge), so polygons that share edges tile the plane
//   with no gap and no pixel drawn twice;
// - lines step with Bresenham from the first point and leave the last pixel out, so a
//   polyline draws every joint once.
// Everything is clipped to a rectangle. No allocation once the scratch buffers have grown.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/point.h"
#include "platform/surface.h"

namespace kx::platform {


enum class PenStyle : int {
    null,  // draws nothing
    solid,
    dot,      // short dashes
    dashDot,  // dash, gap, dot, gap
};

// Reused buffers of the polygon filler.
struct RasterScratch {
    struct Edge {
        int yStart = 0;           // first scanline whose centre the edge spans
        int yEnd = 0;             // one past the last
        std::int64_t floorX = 0;  // floor of the crossing numerator / den
        std::int64_t rem = 0;     // remainder in [0, den)
        std::int64_t den = 0;
        std::int64_t stepQ = 0;
        std::int64_t stepR = 0;
    };
    std::vector<Edge> edges;
    std::vector<int> active;
    std::vector<int> crossings;
};

// Largest coordinate the rasteriser takes; points beyond are clamped (they lie millions of
// pixels outside any surface, and the clamp keeps the exact edge arithmetic within 64 bits).
constexpr int kMaxRasterCoord = 1 << 24;

// Fills a polygon (closed implicitly) with one pixel value.
void FillPolygon(Surface& s, const PixelRect& clip, std::span<const Point> pts, std::uint32_t pixel,
                 RasterScratch& scratch);

// Fills a rectangle (right and bottom outside).
void FillRect(Surface& s, const PixelRect& clip, const PixelRect& r, std::uint32_t pixel);

// Line state carried along a polyline: the dash pattern runs on across joints.
struct LinePattern {
    PenStyle style = PenStyle::solid;
    int width = 1;
    int phase = 0;  // pixels of the pattern already used
};

// Draws from a to b leaving b out, advancing the pattern phase.
void DrawLine(Surface& s, const PixelRect& clip, Point a, Point b, std::uint32_t pixel, LinePattern& pattern);

}  // namespace kx::platform
