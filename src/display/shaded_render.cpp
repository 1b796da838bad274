#include "display/shaded_render.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "definitions/define_settings.h"
#include "definitions/tool_settings.h"
#include "display/colours.h"
#include "display/grid_access.h"
#include "display/lattice.h"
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

// The brush offset of a triangle by the first rule that applies.
int TriangleOffset(std::int8_t a1, std::int8_t a2, std::int8_t a3, bool inBand) {
    if (g_stepState == kStepInterference) return 500;
    if ((a1 & 1) && (a2 & 1) && (a3 & 1)) return 450;
    const int code = TriangleCode(CornerCode(a1), CornerCode(a2), CornerCode(a3));
    if (code != 0) return 50 + 50 * code;
    if (g_discolorationMode && inBand) return 50;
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

int WallBrush(float nx, float ny) {
    const float n[3] = {nx, ny, 0.0f};
    return ShadeLevel(n);
}

// Fills one quad (or its front triangles) with the brushes ShadeCell gives.
inline void FillQuad(platform::Canvas& dc, const Point& p00, const Point& p10, const Point& p01,
                     const Point& p11, const LatticeQuad& q) {
    int group[2] = {0, 0};
    float f1 = 0.0f, f2 = 0.0f;
    ShadeCell(q.i, q.i + q.ci, q.ci, q.j, q.j + q.cj, q.cj, group, f1, f2);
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
    const float z00 = CellZ(i, j), z10 = CellZ(i2, j), z01 = CellZ(i, j2), z11 = CellZ(i2, j2);
    const std::int8_t a00 = CellAttr(i, j), a10 = CellAttr(i2, j), a01 = CellAttr(i, j2),
                      a11 = CellAttr(i2, j2);
    const bool band1 = InBand(z00) && InBand(z10) && InBand(z01);
    const int offset1 = TriangleOffset(a00, a10, a01, band1);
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
    Normalise(n1);
    facing1 = Facing(n1);
    if (facing1 > 0.0f) group[0] = ShadeLevel(n1) + offset1;
    float n2[3] = {z01 - z11, (z10 - z11) * ratio, side};
    Normalise(n2);
    facing2 = Facing(n2);
    if (facing2 > 0.0f) {
        const bool band2 = InBand(z11) && InBand(z10) && InBand(z01);
        group[1] = ShadeLevel(n2) + TriangleOffset(a11, a10, a01, band2);
    }
}

void DrawCellQuad(platform::Canvas& dc, int i, int i2, int ci, int j, int j2, int cj) {
    if (g_noDisplay) return;
    const std::int16_t* px = LatticeX();
    const std::int16_t* py = LatticeY();
    FillQuad(dc, NodePoint(px, py, i, j), NodePoint(px, py, i2, j), NodePoint(px, py, i, j2),
             NodePoint(px, py, i2, j2), LatticeQuad{i, ci, j, cj});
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

void DrawShadedModel() {
    if (g_noDisplay || !LatticeReady()) return;
    platform::Canvas& dc = g_backDc;
    if (!StartModelPicture(dc)) return;
    const std::int16_t* px = LatticeX();
    const std::int16_t* py = LatticeY();
    const platform::PixelRect& v = g_viewRect;
    auto strictlyInside = [&](int col, int row) {
        const int idx = CellIndex(col, row);
        return v.left < px[idx] && px[idx] < v.right && v.top < py[idx] && py[idx] < v.bottom;
    };
    const bool allInside = strictlyInside(0, 0) && strictlyInside(g_gridLastCol, 0) &&
                           strictlyInside(0, g_gridLastRow) && strictlyInside(g_gridLastCol, g_gridLastRow);
    const int k = g_latticeStep;
    ForEachQuadFarToNear(g_viewSector, [&](int a, int b) {
        const LatticeQuad q = QuadAt(a, b, k);
        const int i2 = q.i + q.ci, j2 = q.j + q.cj;
        const Point p00 = NodePoint(px, py, q.i, q.j), p10 = NodePoint(px, py, i2, q.j);
        const Point p01 = NodePoint(px, py, q.i, j2), p11 = NodePoint(px, py, i2, j2);
        if (p00.x == p10.x && p00.x == p01.x && p00.x == p11.x) return;
        if (p00.y == p10.y && p00.y == p01.y && p00.y == p11.y) return;
        if (!allInside) {
            const int minX = std::min({p00.x, p10.x, p01.x, p11.x}),
                      maxX = std::max({p00.x, p10.x, p01.x, p11.x});
            const int minY = std::min({p00.y, p10.y, p01.y, p11.y}),
                      maxY = std::max({p00.y, p10.y, p01.y, p11.y});
            if (maxX < v.left || minX > v.right || maxY < v.top || minY > v.bottom) return;
        }
        FillQuad(dc, p00, p10, p01, p11, q);
    });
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
