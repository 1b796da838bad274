#include "platform/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kx::platform {
namespace {

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {  // b > 0
    std::int64_t q = a / b;
    if ((a % b) != 0 && a < 0) --q;
    return q;
}

int ClampCoord(int v) {
    return std::clamp(v, -kMaxRasterCoord, kMaxRasterCoord);
}

template <typename T>
void InsertionSort(T* a, std::size_t n) {
    for (std::size_t i = 1; i < n; ++i) {
        T v = a[i];
        std::size_t j = i;
        while (j > 0 && a[j - 1] > v) {
            a[j] = a[j - 1];
            --j;
        }
        a[j] = v;
    }
}

// The crossing state of one edge (see FillPolygon for the arithmetic).
struct EdgeStep {
    int yStart, yEnd;
    std::int64_t floorX, rem, den, stepQ, stepR;
};

inline bool MakeEdge(Point a, Point b, const PixelRect& clip, EdgeStep& e) {
    if (a.y == b.y) return false;
    if (a.y > b.y) std::swap(a, b);
    e.yStart = std::max(a.y, clip.top);
    e.yEnd = std::min(b.y, clip.bottom);
    if (e.yStart >= e.yEnd) return false;
    const std::int64_t dy = b.y - a.y;
    const std::int64_t dx = b.x - a.x;
    e.den = 2 * dy;
    const std::int64_t num = (2 * static_cast<std::int64_t>(a.x) - 1) * dy + (2 * (e.yStart - a.y) + 1) * dx;
    e.floorX = FloorDiv(num, e.den);
    e.rem = num - e.floorX * e.den;
    e.stepQ = FloorDiv(2 * dx, e.den);
    e.stepR = 2 * dx - e.stepQ * e.den;
    return true;
}

inline int TakeCrossing(EdgeStep& e, const PixelRect& clip) {
    std::int64_t sx = e.floorX + (e.rem != 0 ? 1 : 0);
    sx = std::clamp<std::int64_t>(sx, clip.left, clip.right);
    e.floorX += e.stepQ;
    e.rem += e.stepR;
    if (e.rem >= e.den) {
        e.rem -= e.den;
        ++e.floorX;
    }
    return static_cast<int>(sx);
}

// Triangles and quads, the bulk of every picture: the same rule as the general filler with
// the few edges kept on the stack.
void FillSmallPolygon(Surface& s, const PixelRect& clip, std::span<const Point> pts, std::uint32_t pixel) {
    EdgeStep edges[4];
    int count = 0;
    int yFirst = kMaxRasterCoord, yLast = -kMaxRasterCoord;
    const std::size_t n = pts.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Point a{ClampCoord(pts[i].x), ClampCoord(pts[i].y)};
        const Point b{ClampCoord(pts[(i + 1) % n].x), ClampCoord(pts[(i + 1) % n].y)};
        if (MakeEdge(a, b, clip, edges[count])) {
            yFirst = std::min(yFirst, edges[count].yStart);
            yLast = std::max(yLast, edges[count].yEnd);
            ++count;
        }
    }
    for (int y = yFirst; y < yLast; ++y) {
        int cross[4];
        int nc = 0;
        for (int k = 0; k < count; ++k) {
            if (y >= edges[k].yStart && y < edges[k].yEnd) cross[nc++] = TakeCrossing(edges[k], clip);
        }
        if (nc < 2) continue;
        InsertionSort(cross, static_cast<std::size_t>(nc));
        std::uint32_t* row = s.row(y);
        for (int i = 0; i + 1 < nc; i += 2) {
            for (int x = cross[i]; x < cross[i + 1]; ++x) row[x] = pixel;
        }
    }
}

// The box of a polygon's corners, clamped as the filler clamps them.
template <std::size_t E>
PixelRect CornerBox(std::span<const Point, E> pts) {
    int minX = kMaxRasterCoord, maxX = -kMaxRasterCoord, minY = kMaxRasterCoord, maxY = -kMaxRasterCoord;
    for (const Point& p : pts) {
        const int x = ClampCoord(p.x), y = ClampCoord(p.y);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    return PixelRect{minX, minY, maxX, maxY};
}

// A tiny polygon (at most four corners spanning at most two pixels each way) is the bulk of a
// picture whose cells are smaller than a pixel, and is filled without the edge walk. The walk
// fills pixel (x, y) when an odd number of the edges that span row y cross it at or left of x
// (the crossings come in pairs and each pair fills from the first to before the second), and an
// edge from its upper end a to b crosses row y at ceil(N / den) with
// N = (2 ax - 1) dy + (2 (y - ay) + 1) dx and den = 2 dy, which is at or left of x exactly when
// N <= x den. Both sides move alike when the polygon moves by whole pixels, so each edge can be
// taken relative to the box of the corners: with corners at 0..2, the pixels of the box whose
// count an edge adds to are a table entry, and the pixels of the polygon are the exclusive or of
// its edges' entries. The walk fills nothing outside the box.
constexpr std::uint8_t EdgePixels(int ax, int ay, int bx, int by) {
    if (ay == by) return 0;
    if (ay > by) {
        const int tx = ax, ty = ay;
        ax = bx;
        ay = by;
        bx = tx;
        by = ty;
    }
    const int dy = by - ay, dx = bx - ax;
    std::uint8_t bits = 0;
    for (int y = ay; y < by && y < 2; ++y) {
        const int num = (2 * ax - 1) * dy + (2 * (y - ay) + 1) * dx;
        for (int x = 0; x < 2; ++x) {
            if (num <= x * 2 * dy) bits = static_cast<std::uint8_t>(bits | (1 << (y * 2 + x)));
        }
    }
    return bits;
}

struct EdgePixelTable {
    std::uint8_t bits[81] = {};
    constexpr EdgePixelTable() {
        for (int i = 0; i < 81; ++i) bits[i] = EdgePixels(i / 27, (i / 9) % 3, (i / 3) % 3, i % 3);
    }
};
constexpr EdgePixelTable kEdgePixels;

// Bit y * 2 + x stands for pixel (box.left + x, box.top + y); the corners are clamped.
template <std::size_t N>
inline int TinyPixels(const PixelRect& clip, std::span<const Point, N> pts, const PixelRect& box) {
    int local[2 * N];
    const std::size_t n = pts.size();
    for (std::size_t i = 0; i < n; ++i) {  // the corners come clamped
        local[2 * i] = pts[i].x - box.left;
        local[2 * i + 1] = pts[i].y - box.top;
    }
    int bits = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = i + 1 < n ? i + 1 : 0;
        bits ^= kEdgePixels.bits[((local[2 * i] * 3 + local[2 * i + 1]) * 3 + local[2 * j]) * 3 + local[2 * j + 1]];
    }
    // Only the pixels of the box that lie inside the clip.
    const PixelRect area = Intersect(clip, box);
    if (area.empty()) return 0;
    int keep = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) keep |= 1 << ((y - box.top) * 2 + (x - box.left));
    }
    return bits & keep;
}

template <std::size_t N>
void FillTinyPolygon(Surface& s, const PixelRect& clip, std::span<const Point, N> pts, const PixelRect& box,
                     std::uint32_t pixel) {
    const int bits = TinyPixels(clip, pts, box);
    if (bits & 1) s.row(box.top)[box.left] = pixel;
    if (bits & 2) s.row(box.top)[box.left + 1] = pixel;
    if (bits & 4) s.row(box.top + 1)[box.left] = pixel;
    if (bits & 8) s.row(box.top + 1)[box.left + 1] = pixel;
}

// Triangles and quadrilaterals, with the corner count known to the compiler.
template <std::size_t N>
void FillFewCorners(Surface& s, const PixelRect& clip, const Point* pts, std::uint32_t pixel) {
    // Clamped once here; clamping again further on changes nothing.
    Point c[N];
    PixelRect box{kMaxRasterCoord, kMaxRasterCoord, -kMaxRasterCoord, -kMaxRasterCoord};
    for (std::size_t i = 0; i < N; ++i) {
        c[i] = Point{ClampCoord(pts[i].x), ClampCoord(pts[i].y)};
        box.left = std::min(box.left, c[i].x);
        box.right = std::max(box.right, c[i].x);
        box.top = std::min(box.top, c[i].y);
        box.bottom = std::max(box.bottom, c[i].y);
    }
    const std::span<const Point, N> corners(c, N);
    // A pixel is inside only when its centre is, so the box of centres is [min, max).
    if (box.right <= clip.left || box.left >= clip.right || box.bottom <= clip.top || box.top >= clip.bottom)
        return;
    if (box.right - box.left <= 2 && box.bottom - box.top <= 2) {
        FillTinyPolygon(s, clip, corners, box, pixel);
    } else {
        FillSmallPolygon(s, clip, corners, pixel);
    }
}

}  // namespace

void FillRect(Surface& s, const PixelRect& clip, const PixelRect& r, std::uint32_t pixel) {
    PixelRect c = Intersect(Intersect(clip, s.bounds()), r);
    if (c.empty()) return;
    for (int y = c.top; y < c.bottom; ++y) std::fill_n(s.row(y) + c.left, c.width(), pixel);
}

void FillPolygon(Surface& s, const PixelRect& clipIn, std::span<const Point> pts, std::uint32_t pixel,
                 RasterScratch& scratch) {
    const std::size_t n = pts.size();
    if (n < 3) return;
    const PixelRect clip = Intersect(clipIn, s.bounds());
    if (clip.empty()) return;

    if (n == 3) return FillFewCorners<3>(s, clip, pts.data(), pixel);
    if (n == 4) return FillFewCorners<4>(s, clip, pts.data(), pixel);

    const PixelRect box = CornerBox(pts);
    // A pixel is inside only when its centre is, so the box of centres is [min, max).
    if (box.right <= clip.left || box.left >= clip.right || box.bottom <= clip.top || box.top >= clip.bottom)
        return;
    auto& edges = scratch.edges;
    edges.clear();
    for (std::size_t i = 0; i < n; ++i) {
        Point a{ClampCoord(pts[i].x), ClampCoord(pts[i].y)};
        Point b{ClampCoord(pts[(i + 1) % n].x), ClampCoord(pts[(i + 1) % n].y)};
        if (a.y == b.y) continue;  // never crossed by a pixel centre
        if (a.y > b.y) std::swap(a, b);
        const int yStart = std::max(a.y, clip.top);
        const int yEnd = std::min(b.y, clip.bottom);
        if (yStart >= yEnd) continue;
        // The crossing at the centre of scanline y, less half a pixel, is N / den with
        // N = (2 ax - 1) dy + (2 (y - ay) + 1) dx and den = 2 dy. The edge is always taken from
        // its upper end, so two polygons sharing it compute the very same crossings.
        const std::int64_t dy = b.y - a.y;
        const std::int64_t dx = b.x - a.x;
        const std::int64_t den = 2 * dy;
        const std::int64_t num =
            (2 * static_cast<std::int64_t>(a.x) - 1) * dy + (2 * (yStart - a.y) + 1) * dx;
        RasterScratch::Edge e;
        e.yStart = yStart;
        e.yEnd = yEnd;
        e.den = den;
        e.floorX = FloorDiv(num, den);
        e.rem = num - e.floorX * den;
        e.stepQ = FloorDiv(2 * dx, den);
        e.stepR = 2 * dx - e.stepQ * den;
        edges.push_back(e);
    }
    if (edges.empty()) return;
    if (edges.size() <= 8) {
        for (std::size_t i = 1; i < edges.size(); ++i) {
            auto v = edges[i];
            std::size_t j = i;
            while (j > 0 && edges[j - 1].yStart > v.yStart) {
                edges[j] = edges[j - 1];
                --j;
            }
            edges[j] = v;
        }
    } else {
        std::sort(edges.begin(), edges.end(),
                  [](const auto& l, const auto& r) { return l.yStart < r.yStart; });
    }
    int yLast = 0;
    for (const auto& e : edges) yLast = std::max(yLast, e.yEnd);

    auto& active = scratch.active;
    auto& cross = scratch.crossings;
    active.clear();
    std::size_t next = 0;
    for (int y = edges[0].yStart; y < yLast; ++y) {
        while (next < edges.size() && edges[next].yStart <= y) active.push_back(static_cast<int>(next++));
        cross.clear();
        std::size_t keep = 0;
        for (std::size_t k = 0; k < active.size(); ++k) {
            auto& e = edges[static_cast<std::size_t>(active[k])];
            if (e.yEnd <= y) continue;
            active[keep++] = active[k];
            std::int64_t sx = e.floorX + (e.rem != 0 ? 1 : 0);
            sx = std::clamp<std::int64_t>(sx, clip.left, clip.right);
            cross.push_back(static_cast<int>(sx));
            e.floorX += e.stepQ;
            e.rem += e.stepR;
            if (e.rem >= e.den) {
                e.rem -= e.den;
                ++e.floorX;
            }
        }
        active.resize(keep);
        if (cross.size() < 2) continue;
        InsertionSort(cross.data(), cross.size());
        std::uint32_t* row = s.row(y);
        for (std::size_t i = 0; i + 1 < cross.size(); i += 2) {
            const int x0 = cross[i], x1 = cross[i + 1];
            if (x1 > x0) std::fill(row + x0, row + x1, pixel);
        }
    }
}

namespace {

// Dash patterns in pixels (on, off, on, off ...); width-2 pens scale the geometric pattern.
struct Dashes {
    int count = 0;
    int len[4] = {0, 0, 0, 0};
    int total = 0;
};

Dashes DashesFor(PenStyle style, int width) {
    Dashes d;
    if (style == PenStyle::dot) {
        d.count = 2;
        if (width <= 1) {
            d.len[0] = 3;
            d.len[1] = 3;
        } else {
            d.len[0] = width;
            d.len[1] = width;
        }
    } else if (style == PenStyle::dashDot) {
        d.count = 4;
        if (width <= 1) {
            d.len[0] = 9;
            d.len[1] = 6;
            d.len[2] = 3;
            d.len[3] = 6;
        } else {
            d.len[0] = 3 * width;
            d.len[1] = width;
            d.len[2] = width;
            d.len[3] = width;
        }
    }
    for (int i = 0; i < d.count; ++i) d.total += d.len[i];
    return d;
}

bool PatternOn(const Dashes& d, int phase) {
    if (d.count == 0) return true;
    int p = phase % d.total;
    for (int i = 0; i < d.count; ++i) {
        if (p < d.len[i]) return (i % 2) == 0;
        p -= d.len[i];
    }
    return true;
}

inline void Plot(Surface& s, const PixelRect& c, int x, int y, std::uint32_t pixel) {
    if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) s.row(y)[x] = pixel;
}

// Cuts a very long segment down to the part near the clip rectangle (in doubles), so that a
// point projected far off screen costs no more than a line across the view.
bool ClipLongSegment(Point& a, Point& b, const PixelRect& c, int& skipped) {
    const double x0 = a.x, y0 = a.y, dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    double t0 = 0.0, t1 = 1.0;
    const double lo[2] = {double(c.left) - 4.0, double(c.top) - 4.0};
    const double hi[2] = {double(c.right) + 4.0, double(c.bottom) + 4.0};
    const double p0[2] = {x0, y0}, d[2] = {dx, dy};
    for (int k = 0; k < 2; ++k) {
        if (d[k] == 0.0) {
            if (p0[k] < lo[k] || p0[k] > hi[k]) return false;
            continue;
        }
        double ta = (lo[k] - p0[k]) / d[k], tb = (hi[k] - p0[k]) / d[k];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    const double major = std::max(std::fabs(dx), std::fabs(dy));
    skipped = static_cast<int>(std::fmod(t0 * major, 1 << 20));
    Point na{static_cast<int>(std::lround(x0 + t0 * dx)), static_cast<int>(std::lround(y0 + t0 * dy))};
    Point nb{static_cast<int>(std::lround(x0 + t1 * dx)), static_cast<int>(std::lround(y0 + t1 * dy))};
    a = na;
    b = nb;
    return true;
}

}  // namespace

void DrawLine(Surface& s, const PixelRect& clipIn, Point a, Point b, std::uint32_t pixel,
              LinePattern& pattern) {
    if (pattern.style == PenStyle::null) return;
    const PixelRect clip = Intersect(clipIn, s.bounds());
    a = Point{ClampCoord(a.x), ClampCoord(a.y)};
    b = Point{ClampCoord(b.x), ClampCoord(b.y)};
    const int fullLen = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
    const int startPhase = pattern.phase;
    pattern.phase = static_cast<int>((static_cast<std::int64_t>(pattern.phase) + fullLen) % (1 << 20));
    if (clip.empty() || fullLen == 0) return;
    int phase = startPhase;
    if (fullLen > (1 << 16)) {
        int skipped = 0;
        if (!ClipLongSegment(a, b, clip, skipped)) return;
        phase += skipped;
    }
    const Dashes dashes = DashesFor(pattern.style, pattern.width);
    const int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    const bool xMajor = dx >= dy;
    const bool wide = pattern.width >= 2;
    int err = dx - dy;
    int x = a.x, y = a.y;
    while (x != b.x || y != b.y) {
        if (PatternOn(dashes, phase)) {
            Plot(s, clip, x, y, pixel);
            if (wide) {
                if (xMajor)
                    Plot(s, clip, x, y - 1, pixel);
                else
                    Plot(s, clip, x - 1, y, pixel);
            }
        }
        ++phase;
        const int e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 < dx) {
            err += dx;
            y += sy;
        }
    }
}

}  // namespace kx::platform
