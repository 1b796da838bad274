#include "display/shaded_render.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <new>
#include <vector>

#include "definitions/define_settings.h"
#include "definitions/tool_settings.h"
#include "display/colours.h"
#include "display/grid_access.h"
#include "display/lattice.h"
#include "display/render_workers.h"
#include "display/view_surfaces.h"
#include "display/view_transform.h"
#include "model/run_values.h"
#include "model/settings_values.h"
#include "model/view_settings.h"
#include "model/view_values.h"

namespace kx::display {

int g_flatShade = 0;
int g_latticeStepPainted = 1;
int g_meshModePainted = 0;
int g_viewChanged = 0;
int g_viewTurned = 0;
int g_zoomedOut = 0;
int g_skipPanelPaint = 0;
int g_forcePanelPaint = 0;
int g_firstPaintDone = 0;
PaintHooks g_paintHooks;

namespace {

constexpr int kStepInterference = 4;
using platform::Point;

int CornerCode(std::int8_t a) {
    if (g_colourMode == 0) return (a & 15) >> 1;
    if (a < 0) return 0;  // bit 7 set
    return (a >> 4) & 7;
}

int TriangleCode(int c1, int c2, int c3) {
    if (c1 != 0 && (c1 == c2 || c1 == c3)) return c1;
    if (c2 != 0 && c2 == c3) return c2;
    const int nonZero = (c1 != 0) + (c2 != 0) + (c3 != 0);
    if (nonZero == 1) return c1 + c2 + c3;
    return 0;
}

bool InBand(float z) {
    return z >= g_shadeBandBottom && z <= g_shadeBandTop;
}

// The brush offset of a triangle (corner attributes a1..a3, heights z1..z3) by the first rule
// that applies.
inline int TriangleOffset(std::int8_t a1, std::int8_t a2, std::int8_t a3, float z1, float z2, float z3) {
    if (g_stepState == kStepInterference) return 500;
    if ((a1 & 1) && (a2 & 1) && (a3 & 1)) return 450;
    const int code = TriangleCode(CornerCode(a1), CornerCode(a2), CornerCode(a3));
    if (code != 0) return 50 + 50 * code;
    if (g_discolorationMode && InBand(z1) && InBand(z2) && InBand(z3)) return 50;
    return 0;
}

float Facing(const float n[3]) {
    return n[0] * static_cast<float>(g_eyeVector[0]) + n[1] * static_cast<float>(g_eyeVector[1]) +
           n[2] * static_cast<float>(g_eyeVector[2]);
}

void Normalise(float n[3]) {
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len > 0.0f) {
        n[0] /= len;
        n[1] /= len;
        n[2] /= len;
    }
}

inline Point NodePoint(const std::int16_t* px, const std::int16_t* py, int col, int row) {
    const int idx = CellIndex(col, row);
    return Point{px[idx], py[idx]};
}

// Shade levels already worked out while one picture is drawn. A facet's level depends on its
// normal alone while the light and the eye stay where they are, and neighbouring facets often
// share their normal (every facet of a flat face has (0, 0, 1)), so the level of the flat normal
// and of the last normal met are kept. Keyed by the normal's bits: a hit answers exactly what
// ShadeLevel would.
class LevelMemo {
  public:
    int operator()(const float n[3]) {
        const std::uint32_t b[3] = {std::bit_cast<std::uint32_t>(n[0]), std::bit_cast<std::uint32_t>(n[1]),
                                    std::bit_cast<std::uint32_t>(n[2])};
        if (b[0] == 0 && b[1] == 0 && b[2] == kOne) {
            if (flatLevel_ < 0) flatLevel_ = ShadeLevel(n);
            return flatLevel_;
        }
        if (lastLevel_ >= 0 && b[0] == last_[0] && b[1] == last_[1] && b[2] == last_[2]) return lastLevel_;
        last_[0] = b[0];
        last_[1] = b[1];
        last_[2] = b[2];
        lastLevel_ = ShadeLevel(n);
        return lastLevel_;
    }

  private:
    static constexpr std::uint32_t kOne = std::bit_cast<std::uint32_t>(1.0f);
    int flatLevel_ = -1;
    int lastLevel_ = -1;
    std::uint32_t last_[3] = {0, 0, 0};
};

void ShadeQuad(int i, int i2, int ci, int j, int j2, int cj, int group[2], float& facing1, float& facing2,
               LevelMemo& level);

int WallBrush(float nx, float ny) {
    const float n[3] = {nx, ny, 0.0f};
    return ShadeLevel(n);
}

// Fills one quad (or its front triangles) with the brushes ShadeCell gives.
inline void FillQuad(platform::Canvas& dc, const Point& p00, const Point& p10, const Point& p01, const Point& p11,
                     const LatticeQuad& q, LevelMemo& level) {
    int group[2] = {0, 0};
    float f1 = 0.0f, f2 = 0.0f;
    ShadeQuad(q.i, q.i + q.ci, q.ci, q.j, q.j + q.cj, q.cj, group, f1, f2, level);
    if (f1 > 0.0f && f2 > 0.0f && group[0] == group[1]) {
        const Point quad[4] = {p00, p10, p11, p01};
        dc.FillPolygon(quad, g_shadeBrushes[static_cast<std::size_t>(group[0])]);
        return;
    }
    if (f1 > 0.0f) {
        const Point t1[3] = {p00, p10, p01};
        dc.FillPolygon(t1, g_shadeBrushes[static_cast<std::size_t>(group[0])]);
    }
    if (f2 > 0.0f) {
        const Point t2[3] = {p11, p01, p10};
        dc.FillPolygon(t2, g_shadeBrushes[static_cast<std::size_t>(group[1])]);
    }
}

// The side walls of the grid picture by the view sector, X wall first.
void DrawSideWalls(platform::Canvas& dc) {
    const int s = g_viewSector;
    if (s != 3 && s != 9) {
        const bool front = s == 0 || s == 1 || s == 2 || s == 10 || s == 11;
        const bool visible =
            front ? g_visibleCells[VIS_MIN_ROW] == 0 : g_visibleCells[VIS_MAX_ROW] == g_gridLastRow;
        if (visible) {
            FillWallOutline(dc, g_wallPointsX, g_latticeCounts.wallCountX,
                            g_shadeBrushes[static_cast<std::size_t>(WallBrush(0.0f, front ? -1.0f : 1.0f))]);
        }
    }
    if (s != 0 && s != 6) {
        const bool left = s >= 1 && s <= 5;
        const bool visible =
            left ? g_visibleCells[VIS_MIN_COL] == 0 : g_visibleCells[VIS_MAX_COL] == g_gridLastCol;
        if (visible) {
            FillWallOutline(dc, g_wallPointsY, g_latticeCounts.wallCountY,
                            g_shadeBrushes[static_cast<std::size_t>(WallBrush(left ? -1.0f : 1.0f, 0.0f))]);
        }
    }
}

void SelectViewClip(platform::Canvas& dc) {
    dc.SetClip(g_viewRect);
}

std::vector<Point> s_wallScratch;

}  // namespace

void FillWallOutline(platform::Canvas& dc, const ScreenPoint* pts, int count, platform::Colour c) {
    if (pts == nullptr || count < 3) return;
    s_wallScratch.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) s_wallScratch[static_cast<std::size_t>(i)] = Point{pts[i].x, pts[i].y};
    dc.FillPolygon(s_wallScratch, c);
}

int ShadeLevel(const float n[3]) {
    // The level indexes a ramp of 50 brushes, so it stays within 0..49 whatever the normal: a
    // height that is not a number (a damaged file) must not pick a brush outside the table.
    const double bz = n[2] * 49.0 * 0.5;
    if (!(bz >= 0.0)) return 0;
    const int base = static_cast<int>(std::min(bz, 49.0));
    const double r[3] = {2.0 * n[0] - g_lightVector[0], 2.0 * n[1] - g_lightVector[1],
                         2.0 * n[2] - g_lightVector[2]};
    const double t = g_eyeVector[0] * r[0] + g_eyeVector[1] * r[1] + g_eyeVector[2] * r[2];
    if (!(t > 0.0)) return base;
    const double q = t / std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    const double q2 = q * q, q4 = q2 * q2;
    const double level = base + (49 - base) * (q4 * q4);
    if (!(level < 49.0)) return 49;
    return static_cast<int>(level);
}

void ShadeCell(int i, int i2, int ci, int j, int j2, int cj, int group[2], float& facing1, float& facing2) {
    LevelMemo level;
    ShadeQuad(i, i2, ci, j, j2, cj, group, facing1, facing2, level);
}

namespace {

void ShadeQuad(int i, int i2, int ci, int j, int j2, int cj, int group[2], float& facing1, float& facing2,
               LevelMemo& level) {
    const float z00 = CellZ(i, j), z10 = CellZ(i2, j), z01 = CellZ(i, j2), z11 = CellZ(i2, j2);
    const std::int8_t a00 = CellAttr(i, j), a10 = CellAttr(i2, j), a01 = CellAttr(i, j2),
                      a11 = CellAttr(i2, j2);
    const int offset1 = TriangleOffset(a00, a10, a01, z00, z10, z01);
    if (z00 == z10 && z01 == z11 && z10 == z11 && offset1 != 0) {
        group[0] = group[1] = g_flatShade + offset1;
        facing1 = facing2 = static_cast<float>(g_viewRotation[2]);
        return;
    }
    // Each height step is taken over the real spacing of its nodes, ci cells along X and cj
    // along Y, not over the lattice step: the last quad column and row can be narrower than the
    // step, each by its own amount. Scaled by ci * pitch this is the true normal of the facet,
    // so a narrow edge quad shades like its neighbours on the same surface.
    const float ratio = ci != cj ? static_cast<float>(ci) / static_cast<float>(cj) : 1.0f;
    const float side = static_cast<float>(ci * g_pitch);
    float n1[3] = {z00 - z10, (z00 - z01) * ratio, side};
    float n2[3] = {z01 - z11, (z10 - z11) * ratio, side};
    // The two triangles of a plane quad (every quad of a flat face) have the very same normal.
    const bool onePlane = std::bit_cast<std::uint32_t>(n1[0]) == std::bit_cast<std::uint32_t>(n2[0]) &&
                          std::bit_cast<std::uint32_t>(n1[1]) == std::bit_cast<std::uint32_t>(n2[1]);
    Normalise(n1);
    facing1 = Facing(n1);
    if (facing1 > 0.0f) group[0] = level(n1) + offset1;
    if (onePlane) {
        n2[0] = n1[0];
        n2[1] = n1[1];
        n2[2] = n1[2];
        facing2 = facing1;
    } else {
        Normalise(n2);
        facing2 = Facing(n2);
    }
    if (facing2 > 0.0f) {
        group[1] = level(n2) + TriangleOffset(a11, a10, a01, z11, z10, z01);
    }
}

}  // namespace

void DrawCellQuad(platform::Canvas& dc, int i, int i2, int ci, int j, int j2, int cj) {
    if (g_noDisplay) return;
    const std::int16_t* px = LatticeX();
    const std::int16_t* py = LatticeY();
    LevelMemo level;
    FillQuad(dc, NodePoint(px, py, i, j), NodePoint(px, py, i2, j), NodePoint(px, py, i, j2),
             NodePoint(px, py, i2, j2), LatticeQuad{i, ci, j, cj}, level);
}

// Clears the back buffer to the background and clips to the view; answers false when the mesh
// mode has drawn the whole model instead.
static bool StartModelPicture(platform::Canvas& dc) {
    dc.ClearClip();
    dc.FillRect(g_backBuffer.bounds(), g_backgroundBrush);
    SelectViewClip(dc);
    if (!g_meshMode) return true;
    DrawMeshModel();
    dc.ClearClip();
    return false;
}

namespace {

// What every quad of one full picture is drawn with, and the painter's walk over them: lines of
// quads (lattice rows when the view looks mostly along Y, else lattice columns), the far line
// first, and in each line the far quad first.
struct QuadPicture {
    const std::int16_t* px = nullptr;
    const std::int16_t* py = nullptr;
    platform::PixelRect view;
    bool allInside = false;
    int nx = 0;  // cells per grid row
    int k = 1;
    int lastQuadX = 0, lastQuadY = 0, remX = 1, remY = 1;
    bool rowsOuter = true;
    int nOuter = 0, nInner = 0;  // lines, and quads per line
    int outerStart = 0, outerDir = 1, innerStart = 0, innerDir = 1;
};

// False when the window holds no quad.
bool StartQuadPicture(QuadPicture& d) {
    d.px = LatticeX();
    d.py = LatticeY();
    d.view = g_viewRect;
    const platform::PixelRect& v = g_viewRect;
    auto strictlyInside = [&](int col, int row) {
        const int idx = CellIndex(col, row);
        return v.left < d.px[idx] && d.px[idx] < v.right && v.top < d.py[idx] && d.py[idx] < v.bottom;
    };
    d.allInside = strictlyInside(0, 0) && strictlyInside(g_gridLastCol, 0) && strictlyInside(0, g_gridLastRow) &&
                  strictlyInside(g_gridLastCol, g_gridLastRow);
    d.nx = g_gridNx;
    d.k = g_latticeStep;
    const LatticeCounts& n = g_latticeCounts;
    if (n.lastQuadX < 0 || n.lastQuadY < 0) return false;
    d.lastQuadX = n.lastQuadX;
    d.lastQuadY = n.lastQuadY;
    d.remX = n.remX;
    d.remY = n.remY;
    const DrawOrder& o = g_drawOrder;
    const int nCols = (o.winColEnd - o.winColStart) * o.colDir + 1;
    const int nRows = (o.winRowEnd - o.winRowStart) * o.rowDir + 1;
    if (nCols <= 0 || nRows <= 0) return false;
    d.rowsOuter = RowsOuter(g_viewSector);
    d.nOuter = d.rowsOuter ? nRows : nCols;
    d.nInner = d.rowsOuter ? nCols : nRows;
    d.outerStart = d.rowsOuter ? o.winRowStart : o.winColStart;
    d.outerDir = d.rowsOuter ? o.rowDir : o.colDir;
    d.innerStart = d.rowsOuter ? o.winColStart : o.winRowStart;
    d.innerDir = d.rowsOuter ? o.colDir : o.rowDir;
    return true;
}

// The quad at position (o, i) of the walk: line o, step i along it.
inline void WalkQuad(const QuadPicture& d, int o, int i, int& a, int& b) {
    const int outer = d.outerStart + o * d.outerDir, inner = d.innerStart + i * d.innerDir;
    a = d.rowsOuter ? inner : outer;
    b = d.rowsOuter ? outer : inner;
}

inline Point PictureNode(const QuadPicture& d, int col, int row) {
    const int idx = col + row * d.nx;
    return Point{d.px[idx], d.py[idx]};
}

// One quad of the walk: skipped when it has no area on screen or lies wholly outside the view,
// or, in a strip of the picture (rows y0 .. y1 - 1), when none of its rows is in the strip;
// drawn otherwise. A polygon only fills pixels whose centres lie inside it, so a quad whose
// corners span the rows minY .. maxY fills nothing outside the rows minY .. maxY - 1.
template <bool kStrip>
inline void DrawPictureQuad(platform::Canvas& dc, const QuadPicture& d, LevelMemo& level, const LatticeQuad& q,
                            int y0, int y1) {
    const int i2 = q.i + q.ci, j2 = q.j + q.cj;
    const Point p00 = PictureNode(d, q.i, q.j), p10 = PictureNode(d, i2, q.j);
    const Point p01 = PictureNode(d, q.i, j2), p11 = PictureNode(d, i2, j2);
    if (p00.x == p10.x && p00.x == p01.x && p00.x == p11.x) return;
    if (p00.y == p10.y && p00.y == p01.y && p00.y == p11.y) return;
    const int minY = std::min({p00.y, p10.y, p01.y, p11.y}), maxY = std::max({p00.y, p10.y, p01.y, p11.y});
    if (!d.allInside) {
        const platform::PixelRect& v = d.view;
        const int minX = std::min({p00.x, p10.x, p01.x, p11.x}), maxX = std::max({p00.x, p10.x, p01.x, p11.x});
        if (maxX < v.left || minX > v.right || maxY < v.top || minY > v.bottom) return;
    }
    if constexpr (kStrip) {
        if (maxY <= y0 || minY >= y1) return;
    }
    FillQuad(dc, p00, p10, p01, p11, q, level);
}

// Quads iBegin .. iEnd - 1 of line o of the walk.
template <bool kStrip>
void DrawQuadRun(platform::Canvas& dc, const QuadPicture& d, LevelMemo& level, int o, int iBegin, int iEnd, int y0,
                 int y1) {
    const int outer = d.outerStart + o * d.outerDir;
    LatticeQuad q;
    if (d.rowsOuter) {
        q.j = outer * d.k;
        q.cj = outer == d.lastQuadY ? d.remY : d.k;
        for (int i = iBegin; i < iEnd; ++i) {
            const int a = d.innerStart + i * d.innerDir;
            q.i = a * d.k;
            q.ci = a == d.lastQuadX ? d.remX : d.k;
            DrawPictureQuad<kStrip>(dc, d, level, q, y0, y1);
        }
    } else {
        q.i = outer * d.k;
        q.ci = outer == d.lastQuadX ? d.remX : d.k;
        for (int i = iBegin; i < iEnd; ++i) {
            const int b = d.innerStart + i * d.innerDir;
            q.j = b * d.k;
            q.cj = b == d.lastQuadY ? d.remY : d.k;
            DrawPictureQuad<kStrip>(dc, d, level, q, y0, y1);
        }
    }
}

// The picture drawn by strips of screen rows, one strip at a time on whichever thread is free.
// Each strip walks the quads in the painter's order and draws every quad that reaches it,
// clipped to its rows: a pixel is written by the same quads in the same order as in a picture
// drawn whole, so the last one to write it is the same and so is the pixel, whichever thread
// drew the strip. The walk goes by blocks of kBlock x kBlock quads, and a strip passes over a
// block whose nodes all lie above or below it.
constexpr int kBlock = 16;

struct StripPicture {
    QuadPicture d;
    platform::Surface* surface = nullptr;  // the back buffer
    int blocksOuter = 0, blocksInner = 0;
    int stripTop = 0, stripBottom = 0, stripRows = 1, strips = 0;
    std::vector<int>* blockRows = nullptr;  // smallest and largest Y of each block's nodes
};

std::vector<int> s_blockRows;

// Smallest and largest screen Y of the nodes of the blocks of block line g.
void MeasureBlockLine(void* context, int g) {
    const StripPicture& s = *static_cast<const StripPicture*>(context);
    const QuadPicture& d = s.d;
    const LatticeCounts& n = g_latticeCounts;
    const int o0 = g * kBlock, o1 = std::min(d.nOuter, o0 + kBlock);
    int* out = s.blockRows->data() + 2 * static_cast<std::size_t>(g) * static_cast<std::size_t>(s.blocksInner);
    for (int h = 0; h < s.blocksInner; ++h) {
        const int i0 = h * kBlock, i1 = std::min(d.nInner, i0 + kBlock);
        // The block's quads span a run of quad columns and rows; their nodes are those columns
        // and rows and the one after the last.
        int a0, b0, a1, b1;
        WalkQuad(d, o0, i0, a0, b0);
        WalkQuad(d, o1 - 1, i1 - 1, a1, b1);
        const int aLo = std::min(a0, a1), aHi = std::max(a0, a1) + 1;
        const int bLo = std::min(b0, b1), bHi = std::max(b0, b1) + 1;
        int minY = INT_MAX, maxY = INT_MIN;
        for (int nb = bLo; nb <= bHi; ++nb) {
            const int row = nb >= n.lastNodeY ? g_gridLastRow : nb * d.k;
            const std::int16_t* py = d.py + static_cast<std::size_t>(row) * static_cast<std::size_t>(d.nx);
            for (int na = aLo; na <= aHi; ++na) {
                const int y = py[na >= n.lastNodeX ? g_gridLastCol : na * d.k];
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
        out[2 * h] = minY;
        out[2 * h + 1] = maxY;
    }
}

void DrawStrip(void* context, int strip) {
    const StripPicture& s = *static_cast<const StripPicture*>(context);
    const QuadPicture& d = s.d;
    const int y0 = s.stripTop + strip * s.stripRows;
    const int y1 = std::min(s.stripBottom, y0 + s.stripRows);
    platform::Canvas dc(s.surface);
    dc.SetClip(platform::PixelRect{d.view.left, y0, d.view.right, y1});
    LevelMemo level;
    thread_local std::vector<int> reached;
    reached.clear();
    reached.reserve(static_cast<std::size_t>(s.blocksInner));
    for (int g = 0; g < s.blocksOuter; ++g) {
        const int* rows = s.blockRows->data() + 2 * static_cast<std::size_t>(g) * static_cast<std::size_t>(s.blocksInner);
        reached.clear();
        for (int h = 0; h < s.blocksInner; ++h) {
            if (rows[2 * h + 1] > y0 && rows[2 * h] < y1) reached.push_back(h);
        }
        if (reached.empty()) continue;
        const int o1 = std::min(d.nOuter, (g + 1) * kBlock);
        for (int o = g * kBlock; o < o1; ++o) {
            for (const int h : reached) {
                DrawQuadRun<true>(dc, d, level, o, h * kBlock, std::min(d.nInner, (h + 1) * kBlock), y0, y1);
            }
        }
    }
}

// Draws the quads of the picture by strips on the render threads; false when there is one
// thread only (or no room for the blocks), and nothing was drawn.
bool DrawQuadsByStrips(const QuadPicture& d) {
    const int threads = RenderThreadCount();
    if (threads <= 1) return false;
    platform::Surface* surface = g_backDc.surface();
    if (surface == nullptr) return true;
    const platform::PixelRect view = platform::Intersect(d.view, surface->bounds());
    if (view.empty()) return true;
    StripPicture s;
    s.d = d;
    s.surface = surface;
    s.blocksOuter = (d.nOuter + kBlock - 1) / kBlock;
    s.blocksInner = (d.nInner + kBlock - 1) / kBlock;
    try {
        s_blockRows.resize(2 * static_cast<std::size_t>(s.blocksOuter) * static_cast<std::size_t>(s.blocksInner));
    } catch (const std::bad_alloc&) {
        return false;
    }
    s.blockRows = &s_blockRows;
    // Several strips per thread, so that a thread whose strips hold little of the model takes
    // more of them.
    s.stripTop = view.top;
    s.stripBottom = view.bottom;
    s.stripRows = std::max(4, (view.height() + 4 * threads - 1) / (4 * threads));
    s.strips = (view.height() + s.stripRows - 1) / s.stripRows;
    RunRenderParts(s.blocksOuter, MeasureBlockLine, &s);
    RunRenderParts(s.strips, DrawStrip, &s);
    return true;
}

}  // namespace

void DrawShadedModel() {
    if (g_noDisplay || !LatticeReady()) return;
    platform::Canvas& dc = g_backDc;
    if (!StartModelPicture(dc)) return;
    QuadPicture d;
    if (StartQuadPicture(d) && !DrawQuadsByStrips(d)) {
        LevelMemo level;
        for (int o = 0; o < d.nOuter; ++o) DrawQuadRun<false>(dc, d, level, o, 0, d.nInner, 0, 0);
    }
    DrawSideWalls(dc);
    dc.ClearClip();
}

void DrawMeshModel() {
    if (g_noDisplay || !LatticeReady()) return;
    platform::Canvas& dc = g_backDc;
    dc.SelectPen(g_workPen);
    const std::int16_t* px = LatticeX();
    const std::int16_t* py = LatticeY();
    const LatticeCounts& n = g_latticeCounts;
    const int minCol = g_visibleCells[VIS_MIN_COL], maxCol = g_visibleCells[VIS_MAX_COL];
    const int minRow = g_visibleCells[VIS_MIN_ROW], maxRow = g_visibleCells[VIS_MAX_ROW];
    std::vector<Point> line;
    line.reserve(static_cast<std::size_t>(std::max(n.nodesX, n.nodesY)));
    for (int b = 0; b < n.nodesY; ++b) {
        const int row = NodeRow(b);
        if (row < minRow || row > maxRow) continue;
        line.clear();
        for (int a = 0; a < n.nodesX; ++a) {
            const int col = NodeColumn(a);
            if (col >= minCol && col <= maxCol) line.push_back(NodePoint(px, py, col, row));
        }
        if (line.size() >= 2) dc.Polyline(line);
    }
    for (int a = 0; a < n.nodesX; ++a) {
        const int col = NodeColumn(a);
        if (col < minCol || col > maxCol) continue;
        line.clear();
        for (int b = 0; b < n.nodesY; ++b) {
            const int row = NodeRow(b);
            if (row >= minRow && row <= maxRow) line.push_back(NodePoint(px, py, col, row));
        }
        if (line.size() >= 2) dc.Polyline(line);
    }
    const BottomCorners& c = g_bottomCorners;
    const Point outline[5] = {
        {c.x[0], c.y[0]}, {c.x[2], c.y[2]}, {c.x[3], c.y[3]}, {c.x[1], c.y[1]}, {c.x[0], c.y[0]}};
    dc.Polyline(outline);
    auto edge = [&](int col, int row, int corner) {
        const Point e[2] = {NodePoint(px, py, col, row), Point{c.x[corner], c.y[corner]}};
        dc.Polyline(e);
    };
    const bool minC = minCol == 0, maxC = maxCol == g_gridLastCol, minR = minRow == 0,
               maxR = maxRow == g_gridLastRow;
    if (minC && minR) edge(0, 0, 0);
    if (maxC && minR) edge(g_gridLastCol, 0, 2);
    if (minC && maxR) edge(0, g_gridLastRow, 1);
    if (maxC && maxR) edge(g_gridLastCol, g_gridLastRow, 3);
}

void DrawModelBox() {
    if (g_noDisplay || !LatticeReady()) return;
    platform::Canvas& dc = g_backDc;
    if (!StartModelPicture(dc)) return;
    const std::int16_t* px = LatticeX();
    const std::int16_t* py = LatticeY();
    const int lc = g_gridLastCol, lr = g_gridLastRow;
    const Point t00 = NodePoint(px, py, 0, 0), t10 = NodePoint(px, py, lc, 0);
    const Point t01 = NodePoint(px, py, 0, lr), t11 = NodePoint(px, py, lc, lr);
    const BottomCorners& c = g_bottomCorners;
    const Point b00{c.x[0], c.y[0]}, b01{c.x[1], c.y[1]}, b10{c.x[2], c.y[2]}, b11{c.x[3], c.y[3]};

    const float up[3] = {0.0f, 0.0f, 1.0f};
    int top = ShadeLevel(up);
    if (static_cast<std::uint8_t>(CellAttr(0, 0)) == 1)
        top += 450;
    else if (g_discolorationMode && InBand(CellZ(0, 0)))
        top += 50;
    const Point topFace[4] = {t00, t10, t11, t01};
    dc.FillPolygon(topFace, g_shadeBrushes[static_cast<std::size_t>(top)]);

    const int s = g_viewSector;
    if (s != 3 && s != 9) {
        if (s <= 2 || s >= 10) {
            const Point face[4] = {t00, t10, b10, b00};
            dc.FillPolygon(face, g_shadeBrushes[static_cast<std::size_t>(WallBrush(0.0f, -1.0f))]);
        } else {
            const Point face[4] = {t01, t11, b11, b01};
            dc.FillPolygon(face, g_shadeBrushes[static_cast<std::size_t>(WallBrush(0.0f, 1.0f))]);
        }
    }
    if (s != 0 && s != 6) {
        if (s >= 1 && s <= 5) {
            const Point face[4] = {t00, t01, b01, b00};
            dc.FillPolygon(face, g_shadeBrushes[static_cast<std::size_t>(WallBrush(-1.0f, 0.0f))]);
        } else {
            const Point face[4] = {t10, t11, b11, b10};
            dc.FillPolygon(face, g_shadeBrushes[static_cast<std::size_t>(WallBrush(1.0f, 0.0f))]);
        }
    }
    dc.ClearClip();
}

namespace {

void RenderModelIntoBackBuffer() {
    const float up[3] = {0.0f, 0.0f, 1.0f};
    g_backDc.SelectPen(g_nullPen);
    g_flatShade = ShadeLevel(up);
    g_latticeStepPainted = g_latticeStep;
    g_meshModePainted = g_meshMode;
    if (g_modelKind == MODEL_GRID || g_paintState == PAINT_SOME) {
        DrawShadedModel();
    } else if (g_modelKind == MODEL_UNIFORM) {
        DrawModelBox();
    }
}

}  // namespace

void RenderFullPicture() {
    if (g_noDisplay) return;
    ProjectLattice();
    RenderModelIntoBackBuffer();
}

void PaintView() {
    if (!g_noDisplay) {
        if (!g_skipPanelPaint || g_forcePanelPaint) {
            paint::DrawInfoPanel();
        }
        g_skipPanelPaint = 0;
        g_forcePanelPaint = 0;
        const bool hasModel = g_modelKind != MODEL_NONE;
        if ((g_runMode == RUN_IDLE || g_runPaused) && g_viewChanged != 1) {
            if (!hasModel) {
                g_windowDc.ClearClip();
                g_windowDc.FillRect(g_viewRect, g_backgroundBrush);
            } else {
                CopyBackBufferToWindow(g_viewRect);
            }
        } else {
            if (hasModel) {
                RenderModelIntoBackBuffer();
                // The hook draws the lines only while the permanent display is on.
                paint::DrawBasicDifference();
                CopyBackBufferToWindow(g_viewRect);
            } else {
                g_windowDc.ClearClip();
                g_windowDc.FillRect(g_viewRect, g_backgroundBrush);
            }
            g_viewTurned = 0;
            g_zoomedOut = 0;
            g_viewChanged = 0;
        }
        if (g_toolDisplayOn && hasModel) paint::DrawToolImage();
        paint::DrawAxisTriad();
    }
    if (!g_firstPaintDone) {
        g_firstPaintDone = 1;
        if (g_soundsOn) paint::FirstPaintSound();
    }
}

void ResetShadedRender() {
    StopRenderWorkers();
    s_blockRows = std::vector<int>{};
    g_flatShade = 0;
    g_latticeStepPainted = 1;
    g_meshModePainted = 0;
    g_viewChanged = 0;
    g_viewTurned = 0;
    g_zoomedOut = 0;
    g_skipPanelPaint = 0;
    g_forcePanelPaint = 0;
    g_firstPaintDone = 0;
    g_paintHooks = PaintHooks{};
}

}  // namespace kx::display
