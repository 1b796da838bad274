/*
 * Repaints only the part of the shaded picture that a cut changed. Points widen the shared dirty
 * rectangle one by one; a redraw then clears that area, draws the quads over it from far to near
 * and the side walls last, and passes the area on to the window or to a shared box. The screen
 * points are read from the lattice as they stand, so changed nodes must be projected before the
 * redraw.
 */
#include "display/redraw.h"

#include <algorithm>

#include "display/colours.h"
#include "display/grid_access.h"
#include "display/lattice.h"
#include "display/shaded_render.h"
#include "display/view_surfaces.h"
#include "display/view_transform.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/view_values.h"

namespace kx::display {

// Starts inverted, so the first area added sets all four sides.
BlitRect g_blitRect;
platform::PixelRect g_lastRedrawClip;

void GrowDirtyRect(int x, int y) {
    DirtyRect& d = g_dirtyRect;
    d.maxX = std::max(d.maxX, x);
    d.maxY = std::max(d.maxY, y);
    d.minX = std::min(d.minX, x);
    d.minY = std::min(d.minY, y);
}

void RedrawDirtyRegion(platform::Canvas& dc, int defer) {
    const DirtyRect d = g_dirtyRect;
    if (g_noDisplay || d.minX > d.maxX || d.minY > d.maxY) return;
    if (!LatticeReady() || g_modelKind == MODEL_NONE) return;
    const platform::PixelRect& view = g_viewRect;
    // One cell in whole pixels, rounded down but at least 1: a cell of 3.5 pixels gives 3, one of
    // 0.4 gives 1.
    const int m = std::max(1, static_cast<int>(g_pitch * g_viewScale));
    // The right and bottom edges are outside the clip, so they are taken one beyond the grown
    // rectangle: the changed point at max X is always repainted.
    const platform::PixelRect clip{std::max(view.left, d.minX - m), std::max(view.top, d.minY - m),
                                   std::min(view.right, d.maxX + m + 1),
                                   std::min(view.bottom, d.maxY + m + 1)};
    // Stored before the empty test, so an area off the view leaves an empty clip here, while the
    // early returns above keep the previous one.
    g_lastRedrawClip = clip;
    if (!clip.empty()) {
        dc.SetClip(clip);
        dc.FillRect(clip, g_backgroundBrush);
        dc.SelectPen(g_nullPen);
        std::int16_t* px = LatticeX();
        std::int16_t* py = LatticeY();
        const int k = g_latticeStep;
        const int s = g_viewSector;
        const DrawOrder& o = g_drawOrder;
        const LatticeCounts& n = g_latticeCounts;
        // The same sectors as in DrawSideWalls: the Y wall is left out at 0 and 6, the X wall at 3
        // and 9.
        const bool wallY = s != 0 && s != 6 && g_wallPointsY != nullptr;
        const bool wallX = s != 3 && s != 9 && g_wallPointsX != nullptr;
        ForEachQuadFarToNear(s, [&](int a, int b) {
            const LatticeQuad q = QuadAt(a, b, k);
            const int i2 = q.i + q.ci, j2 = q.j + q.cj;
            // The wall tops follow the re-projected nodes of the nearest column and row.
            if (wallY && a == o.quadColEnd) {
                const int idx = CellIndex(o.colEnd, q.j);
                g_wallPointsY[static_cast<std::size_t>(b)] = ScreenPoint{px[idx], py[idx]};
                // Each quad stores just its first node, so the last one also stores the closing
                // point: with lastQuadY 9, points 9 and 10. This runs before the skip test below,
                // so quads outside the clip refresh their wall points too.
                if (b == n.lastQuadY) {
                    const int idx2 = CellIndex(o.colEnd, j2);
                    g_wallPointsY[static_cast<std::size_t>(b + 1)] = ScreenPoint{px[idx2], py[idx2]};
                }
            }
            if (wallX && b == o.quadRowEnd) {
                const int idx = CellIndex(q.i, o.rowEnd);
                g_wallPointsX[static_cast<std::size_t>(a)] = ScreenPoint{px[idx], py[idx]};
                if (a == n.lastQuadX) {
                    const int idx2 = CellIndex(i2, o.rowEnd);
                    g_wallPointsX[static_cast<std::size_t>(a + 1)] = ScreenPoint{px[idx2], py[idx2]};
                }
            }
            const int c[4] = {CellIndex(q.i, q.j), CellIndex(i2, q.j), CellIndex(q.i, j2), CellIndex(i2, j2)};
            const int minX = std::min({px[c[0]], px[c[1]], px[c[2]], px[c[3]]});
            const int maxX = std::max({px[c[0]], px[c[1]], px[c[2]], px[c[3]]});
            const int minY = std::min({py[c[0]], py[c[1]], py[c[2]], py[c[3]]});
            const int maxY = std::max({py[c[0]], py[c[1]], py[c[2]], py[c[3]]});
            // Leaves this quad only, not the walk. With clip.right 200, a quad starting at x 200
            // is skipped and one starting at 199 is drawn.
            if (maxX < clip.left || minX >= clip.right || maxY < clip.top || minY >= clip.bottom) return;
            DrawCellQuad(dc, q.i, i2, q.ci, q.j, j2, q.cj);
        });
        // The walls as the full picture draws them (same order and the same visibility rule),
        // so the repainted area equals a full repaint.
        if (wallX) {
            // The walk ends at the nearest row, so an end at row 0 means the wall facing -Y is in
            // view. It is drawn only if that grid edge is among the visible cells.
            const bool front = o.rowEnd == 0;
            const bool visible =
                front ? g_visibleCells[VIS_MIN_ROW] == 0 : g_visibleCells[VIS_MAX_ROW] == g_gridLastRow;
            const float nrm[3] = {0.0f, front ? -1.0f : 1.0f, 0.0f};
            if (visible) {
                // A wall normal has no Z part, so ShadeLevel starts from 0 and only the highlight
                // brightens it: q = 0.9 gives 49 * 0.9^8, level 21.
                FillWallOutline(dc, g_wallPointsX, n.wallCountX,
                                g_shadeBrushes[static_cast<std::size_t>(ShadeLevel(nrm))]);
            }
        }
        if (wallY) {
            const bool left = o.colEnd == 0;
            const bool visible =
                left ? g_visibleCells[VIS_MIN_COL] == 0 : g_visibleCells[VIS_MAX_COL] == g_gridLastCol;
            const float nrm[3] = {left ? -1.0f : 1.0f, 0.0f, 0.0f};
            if (visible) {
                FillWallOutline(dc, g_wallPointsY, n.wallCountY,
                                g_shadeBrushes[static_cast<std::size_t>(ShadeLevel(nrm))]);
            }
        }
        dc.ClearClip();
    }

    // Copy to the window.
    if (dc.surface() == g_windowDc.surface() && g_windowDc.surface() != nullptr) return;
    // Tested with the ungrown rectangle, so a change wholly beside the view is neither copied nor
    // added to the box.
    if (!(d.maxX > view.left && d.minX < view.right && d.maxY > view.top && d.minY < view.bottom)) return;
    const int nPix = static_cast<int>(g_pitch * g_viewScale + 0.5);
    const int left = d.minX - nPix, top = d.minY - nPix, right = d.maxX + nPix + 1,
              bottom = d.maxY + nPix + 1;
    if (defer != 0) {
        BlitRect& b = g_blitRect;
        // The box only widens here and is not cut to the view, unlike the direct copy below.
        b.minX = std::min(b.minX, left);
        b.minY = std::min(b.minY, top);
        b.maxX = std::max(b.maxX, right);
        b.maxY = std::max(b.maxY, bottom);
        return;
    }
    const platform::PixelRect area = platform::Intersect(platform::PixelRect{left, top, right, bottom}, view);
    if (!area.empty()) CopyBackBufferToWindow(area);
}

// Leaves g_dirtyRect alone; only the box and the recorded clip become empty.
void ResetRedraw() {
    g_blitRect = BlitRect{};
    g_lastRedrawClip = platform::PixelRect{};
}

}  // namespace kx::display
