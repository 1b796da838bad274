/*
 * Projects the nodes of the work grid to screen points, thinned by a step, and finds the cell
 * under a screen point. SetLatticeStep fixes the step, the node counts and the draw order;
 * ProjectLattice then fills the point planes and the visible cell range, from which
 * UpdateDrawWindow derives the window of quads to draw. ScreenToCell searches that window, so it
 * depends on an up-to-date projection. These results are shared globals. For a grid whose counts
 * still match, ProjectLattice does not renew the draw order, so SetDrawOrder must run first when
 * the view angle changes.
 */
#include "display/lattice.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "definitions/define_settings.h"
#include "display/grid_access.h"
#include "display/render_workers.h"
#include "display/view_transform.h"

namespace kx::display {

LatticeCounts g_latticeCounts;
BottomCorners g_bottomCorners;
DrawOrder g_drawOrder;
int g_zoomedIn = 0;
int g_lastMouse[2] = {0, 0};
int g_prevMouse[2] = {0, 0};
int g_skipNextPick = 0;

// The counts must stem from a grid of the present size; otherwise node numbers could index past
// the planes.
bool LatticeReady() {
    const LatticeCounts& n = g_latticeCounts;
    return GridReady() && n.gridNx == g_gridNx && n.gridNy == g_gridNy && n.nodesX <= g_gridNx &&
           n.nodesY <= g_gridNy;
}

int NodeColumn(int a) {
    // The last node sits on the last column even when the step does not divide the width. With
    // last column 10 and step 4 the nodes are at 0, 4, 8 and 10, where a plain product would give
    // 12.
    return a >= g_latticeCounts.lastNodeX ? g_gridLastCol : a * g_latticeStep;
}
int NodeRow(int b) {
    return b >= g_latticeCounts.lastNodeY ? g_gridLastRow : b * g_latticeStep;
}

namespace {

// Node count and remainder along one axis for the step k (k >= 1).
void AxisCounts(int last, int k, int& nodes, int& rem) {
    if (last <= 0) {  // one cell along this axis: a single node and no quad
        nodes = 1;
        rem = k;
        return;
    }
    // The remainder is the width of the last quad, a full step when the division is exact. Last
    // index 10 with step 4 gives 4 nodes and remainder 2; last index 8 gives 3 nodes and remainder
    // 4.
    const int q = last / k;
    if (last - q * k == 0) {
        rem = k;
        nodes = q + 1;
    } else {
        rem = last - q * k;
        nodes = q + 2;
    }
}

}  // namespace

// A nonzero argument picks a step that makes a quad about the wanted number of dots wide; zero
// takes every grid line. With a cell value of 1.0 and 3 dots, 3 / 1.0 + 0.5 is cut to step 3.
void SetLatticeStep(int optimise) {
    const int lastCol = std::max(g_gridLastCol, 0);
    const int lastRow = std::max(g_gridLastRow, 0);
    LatticeCounts& n = g_latticeCounts;
    int k = 1;
    if (optimise != 0) {
        const double d = g_optimizeDrawing ? std::max(1.0, static_cast<double>(g_optimizeDots)) : 1.0;
        const double cell = g_pitch * g_viewScale * 1.1111111111111112;
        // A zero pitch or scale would divide by zero: such a cell is infinitely small on screen
        // and takes the largest step.
        const double raw = cell > 0.0 ? d / cell + 0.5 : HUGE_VAL;
        // Tested before the cast, because converting a double outside the range of int is
        // undefined.
        k = raw >= static_cast<double>(INT_MAX) || !std::isfinite(raw) ? INT_MAX : static_cast<int>(raw);
        k = std::max(k, 1);
        // The shorter side sets the limit, so that each axis longer than one cell keeps at least
        // one quad.
        k = std::min({k, lastCol, lastRow});
        k = std::max(k, 1);  // a grid one cell wide has no last column to cap with
        AxisCounts(lastCol, k, n.nodesX, n.remX);
        AxisCounts(lastRow, k, n.nodesY, n.remY);
    } else {
        k = 1;
        n.nodesX = std::max(g_gridNx, 0);
        n.nodesY = std::max(g_gridNy, 0);
        n.remX = n.remY = 1;
    }
    g_latticeStep = k;
    n.lastNodeX = n.nodesX - 1;
    n.lastNodeY = n.nodesY - 1;
    // An axis with n nodes has n - 1 quads. A single node gives -1 here, which ScreenToCell takes
    // as nothing to search and the draw order raises to 0.
    n.lastQuadX = n.nodesX - 2;
    n.lastQuadY = n.nodesY - 2;
    // Each wall outline needs two more points than the lattice has nodes, for its bottom corners.
    n.wallCountX = n.nodesX + 2;
    n.wallCountY = n.nodesY + 2;
    n.gridNx = g_gridNx;
    n.gridNy = g_gridNy;
    // Comes last because it reads the step and the quad counts set above.
    SetDrawOrder();
}

// Sets the walking direction of both axes from the first view angle so that the nearest row and
// column come last. At 45 degrees both axes run from their last index down to 0; at 200 degrees
// both run upwards from 0.
void SetDrawOrder() {
    if (g_noDisplay) return;
    DrawOrder& o = g_drawOrder;
    const LatticeCounts& n = g_latticeCounts;
    const int k = g_latticeStep;
    const double a = g_viewAngles[0];
    const int lastQuadX = std::max(n.lastQuadX, 0), lastQuadY = std::max(n.lastQuadY, 0);
    if (a > 180.0) {
        o.colStart = 0;
        o.colEnd = g_gridLastCol;
        o.quadColStart = 0;
        o.quadColEnd = lastQuadX;
        o.colDir = 1;
        o.colStep = k;
    } else {
        o.colStart = g_gridLastCol;
        o.colEnd = 0;
        o.quadColStart = lastQuadX;
        o.quadColEnd = 0;
        o.colDir = -1;
        o.colStep = -k;
    }
    if (a < 90.0 || a > 270.0) {
        o.rowStart = g_gridLastRow;
        o.rowEnd = 0;
        o.quadRowStart = lastQuadY;
        o.quadRowEnd = 0;
        o.rowDir = -1;
        o.rowStep = -k;
    } else {
        o.rowStart = 0;
        o.rowEnd = g_gridLastRow;
        o.quadRowStart = 0;
        o.quadRowEnd = lastQuadY;
        o.rowDir = 1;
        o.rowStep = k;
    }
    o.remX = n.remX;
    o.remY = n.remY;
}

void UpdateDrawWindow() {
    if (g_noDisplay) return;
    DrawOrder& o = g_drawOrder;
    const LatticeCounts& n = g_latticeCounts;
    const int k = g_latticeStep;
    const int lastQuadX = std::max(n.lastQuadX, 0), lastQuadY = std::max(n.lastQuadY, 0);
    // Picks the quads that touch the outermost visible nodes. At step 4, visible columns 8 to 12
    // give quads 1 to 3: quad 1 ends at column 8 and quad 3 starts at column 12. The clamps keep
    // both ends inside the lattice.
    auto window = [k](int minVis, int maxVis, int last, int lastQuad, int& lo, int& hi) {
        lo = minVis < 1 ? 0 : (minVis - k) / k;
        hi = maxVis == last ? lastQuad : maxVis / k;
        lo = std::clamp(lo, 0, lastQuad);
        hi = std::clamp(hi, 0, lastQuad);
    };
    int lo, hi;
    window(g_visibleCells[VIS_MIN_COL], g_visibleCells[VIS_MAX_COL], g_gridLastCol, lastQuadX, lo, hi);
    // A start of 0 means the axis is walked upwards; otherwise the two ends swap to match the draw
    // order. With a single quad both ends are 0, so either branch fits.
    if (o.quadColStart == 0) {
        o.winColStart = lo;
        o.winColEnd = hi;
    } else {
        o.winColStart = hi;
        o.winColEnd = lo;
    }
    window(g_visibleCells[VIS_MIN_ROW], g_visibleCells[VIS_MAX_ROW], g_gridLastRow, lastQuadY, lo, hi);
    if (o.quadRowStart == 0) {
        o.winRowStart = lo;
        o.winRowEnd = hi;
    } else {
        o.winRowStart = hi;
        o.winRowEnd = lo;
    }
}

namespace {

// Side-wall outlines along the nearest row and the nearest column.
void ProjectWallOutlines(const ViewProjection& p) {
    if (g_wallPointsX == nullptr || g_wallPointsY == nullptr) return;
    const LatticeCounts& n = g_latticeCounts;
    const double bottomZ = g_bottomZ;
    // The walk ends at the nearest row and column, so the draw order must be current before the
    // walls are projected.
    const int R = g_drawOrder.rowEnd, K = g_drawOrder.colEnd;
    auto project = [&](double x, double y, double z) {
        double fx, fy;
        ProjectViewRaw(p, x, y, z, fx, fy);
        return ScreenPoint{ScreenInt(fx), ScreenInt(fy)};
    };
    for (int a = 0; a < n.nodesX; ++a) {
        const int col = NodeColumn(a);
        g_wallPointsX[static_cast<std::size_t>(a)] = project(CellCoord(col), CellCoord(R), CellZ(col, R));
    }
    // The bottom corners follow in reverse direction, first below the last column and then below x
    // = 0, so the points run round the wall without crossing.
    g_wallPointsX[static_cast<std::size_t>(n.nodesX)] =
        project(CellCoord(g_gridLastCol), CellCoord(R), bottomZ);
    g_wallPointsX[static_cast<std::size_t>(n.nodesX + 1)] = project(0.0, CellCoord(R), bottomZ);
    for (int b = 0; b < n.nodesY; ++b) {
        const int row = NodeRow(b);
        g_wallPointsY[static_cast<std::size_t>(b)] = project(CellCoord(K), CellCoord(row), CellZ(K, row));
    }
    g_wallPointsY[static_cast<std::size_t>(n.nodesY)] =
        project(CellCoord(K), CellCoord(g_gridLastRow), bottomZ);
    g_wallPointsY[static_cast<std::size_t>(n.nodesY + 1)] = project(CellCoord(K), 0.0, bottomZ);
}

}  // namespace

namespace {

// Fewer nodes than this per band cost more in waking the threads than they save.
constexpr long kNodesPerBand = 16384;

// The nodes of lattice rows b0 .. b1 - 1 projected, and the visible range they widen.
struct NodeRows {
    ViewProjection p;
    bool restrict = false;
    int prevMinCol = 0, prevMaxCol = 0, prevMinRow = 0, prevMaxRow = 0;
    int bandRows = 1;
    struct Range {
        // The large minimum marks a range in which no node was visible; ProjectLattice turns it
        // into 0 after merging.
        int minCol = 3000000, minRow = 3000000, maxCol = 0, maxRow = 0;
    };
    std::vector<Range> bands;
};

void ProjectNodeRows(const NodeRows& w, int b0, int b1, NodeRows::Range& out) {
    // The range is kept here while the rows are walked: the bands' ranges lie side by side.
    NodeRows::Range r;
    const ViewProjection p = w.p;
    const LatticeCounts& n = g_latticeCounts;
    const platform::PixelRect& view = g_viewRect;
    std::int16_t* px = LatticeX();
    std::int16_t* py = LatticeY();
    const double bottomZ = g_bottomZ;
    for (int b = b0; b < b1; ++b) {
        const int row = NodeRow(b);
        // Rows and columns outside the earlier visible range are skipped and keep their previous
        // screen points.
        if (w.restrict && (row < w.prevMinRow || row > w.prevMaxRow)) continue;
        const double y = CellCoord(row);
        bool rowVisible = false;
        for (int a = 0; a < n.nodesX; ++a) {
            const int col = NodeColumn(a);
            if (w.restrict && (col < w.prevMinCol || col > w.prevMaxCol)) continue;
            const double x = CellCoord(col);
            const int idx = CellIndex(col, row);
            std::int16_t sx, sy;
            ProjectWithView(p, x, y, g_workZ[static_cast<std::size_t>(idx)], sx, sy);
            px[idx] = sx;
            py[idx] = sy;
            // A node only counts for the range it can still widen; the foot of one that cannot
            // is not projected.
            const bool widens = col < r.minCol || col > r.maxCol || (!rowVisible && (row < r.minRow || row > r.maxRow));
            if (widens && view.left < sx && sx < view.right && sy < view.bottom) {
                // The top edge of the view is tested against the foot of the node: a node above
                // the view still counts when the wall below it reaches in. In mode 0 the node's
                // own point serves as its foot.
                int footY = sy;
                if (p.mode != 0) {
                    std::int16_t bx, by;
                    ProjectWithView(p, x, y, bottomZ, bx, by);
                    footY = by;
                }
                if (view.top < footY) {
                    rowVisible = true;
                    r.minCol = std::min(r.minCol, col);
                    r.maxCol = std::max(r.maxCol, col);
                }
            }
        }
        // The row range waits until the row is finished. Once one node has made the row visible,
        // later nodes are tested only if they widen the column range.
        if (rowVisible) {
            r.minRow = std::min(r.minRow, row);
            r.maxRow = std::max(r.maxRow, row);
        }
    }
    out = r;
}

// One band of node rows on a render thread; each band widens its own range.
void ProjectNodeBand(void* context, int band) {
    NodeRows& w = *static_cast<NodeRows*>(context);
    const int b0 = band * w.bandRows;
    // The row count is rounded up per band, so the last band may be shorter and is cut at the last
    // node row.
    ProjectNodeRows(w, b0, std::min(g_latticeCounts.nodesY, b0 + w.bandRows),
                    w.bands[static_cast<std::size_t>(band)]);
}

}  // namespace

void ProjectLattice() {
    if (g_noDisplay || !GridReady()) return;
    if (!LatticeReady()) SetLatticeStep(1);  // counts of an earlier grid must not index this one
    const ViewProjection p = CurrentProjection();
    g_viewProjection = p;
    const LatticeCounts& n = g_latticeCounts;
    NodeRows w;
    w.p = p;
    w.restrict = g_zoomedIn != 0 && g_modelKind == MODEL_GRID;
    // The earlier range is copied because the globals are overwritten below, while the workers
    // need it during the projection.
    w.prevMinCol = g_visibleCells[VIS_MIN_COL];
    w.prevMaxCol = g_visibleCells[VIS_MAX_COL];
    w.prevMinRow = g_visibleCells[VIS_MIN_ROW];
    w.prevMaxRow = g_visibleCells[VIS_MAX_ROW];
    // The nodes are independent of each other and the range is a minimum and a maximum, so the
    // rows can be projected in bands on the render threads; small lattices are not worth it.
    const int threads = RenderThreadCount();
    const long nodes = static_cast<long>(n.nodesX) * n.nodesY;
    int bands = 1;
    if (threads > 1 && nodes >= kNodesPerBand * 2) {
        // A lattice of 400 by 400 nodes on 4 threads gives the smallest of 16, 400 and 160000 /
        // 16384, which is 9 bands: eight of 45 rows and one of 40.
        bands = static_cast<int>(std::min<long>({4L * threads, n.nodesY, nodes / kNodesPerBand}));
    }
    NodeRows::Range all;
    if (bands > 1) {
        try {
            w.bands.assign(static_cast<std::size_t>(bands), NodeRows::Range{});
        } catch (const std::bad_alloc&) {
            // Without memory for the band ranges the whole lattice is projected in the calling
            // thread instead.
            bands = 1;
        }
    }
    if (bands > 1) {
        w.bandRows = (n.nodesY + bands - 1) / bands;
        // Rounding up can leave fewer parts than bands: 10 rows in 7 bands make 5 parts of 2 rows.
        // The unused ranges keep their start values and do not affect the merge, which relies on
        // the parts being finished when this call returns.
        RunRenderParts((n.nodesY + w.bandRows - 1) / w.bandRows, ProjectNodeBand, &w);
        for (const NodeRows::Range& r : w.bands) {
            all.minCol = std::min(all.minCol, r.minCol);
            all.minRow = std::min(all.minRow, r.minRow);
            all.maxCol = std::max(all.maxCol, r.maxCol);
            all.maxRow = std::max(all.maxRow, r.maxRow);
        }
    } else {
        ProjectNodeRows(w, 0, n.nodesY, all);
    }
    int minCol = all.minCol, minRow = all.minRow, maxCol = all.maxCol, maxRow = all.maxRow;
    const double bottomZ = g_bottomZ;
    // With nothing visible the range collapses to cell 0, so the marker value does not reach the
    // draw window.
    if (minCol == 3000000) minCol = 0;
    if (minRow == 3000000) minRow = 0;
    g_visibleCells[VIS_MAX_COL] = maxCol;
    g_visibleCells[VIS_MAX_ROW] = maxRow;
    g_visibleCells[VIS_MIN_COL] = minCol;
    g_visibleCells[VIS_MIN_ROW] = minRow;
    // Reads the visible cells, so it must follow the four assignments above.
    UpdateDrawWindow();

    ProjectWallOutlines(p);

    const double mx = CellCoord(g_gridLastCol), my = CellCoord(g_gridLastRow);
    // Corner order: the origin, the far end in y, the far end in x, then both far ends.
    ProjectWithView(p, 0.0, 0.0, bottomZ, g_bottomCorners.x[0], g_bottomCorners.y[0]);
    ProjectWithView(p, 0.0, my, bottomZ, g_bottomCorners.x[1], g_bottomCorners.y[1]);
    ProjectWithView(p, mx, 0.0, bottomZ, g_bottomCorners.x[2], g_bottomCorners.y[2]);
    ProjectWithView(p, mx, my, bottomZ, g_bottomCorners.x[3], g_bottomCorners.y[3]);
    // The restriction holds for one projection; the next one covers the whole lattice again unless
    // the flag is set anew.
    g_zoomedIn = 0;
}

// Renews the screen point of one cell without projecting the lattice and hands out the point
// before and after. Either pointer may be null, and a cell outside the grid leaves both results
// untouched.
void ReprojectCell(int col, int row, platform::Point* oldPoint, platform::Point* newPoint) {
    if (!GridReady() || col < 0 || row < 0 || col > g_gridLastCol || row > g_gridLastRow) return;
    const int idx = CellIndex(col, row);
    std::int16_t* px = LatticeX();
    std::int16_t* py = LatticeY();
    if (oldPoint != nullptr) *oldPoint = platform::Point{px[idx], py[idx]};
    ProjectPoint(CellCoord(col), CellCoord(row), CellZ(col, row), px[idx], py[idx]);
    if (newPoint != nullptr) *newPoint = platform::Point{px[idx], py[idx]};
}

// Leaves col at -1 when the point is outside the view or hits no quad. The quads are tried from
// the nearest backwards, so the first hit is the one in front.
void ScreenToCell(int x, int y, int& col, int& row) {
    col = -1;
    row = 0;
    const platform::PixelRect& v = g_viewRect;
    if (!(v.left < x && x < v.right && v.top < y && y < v.bottom)) return;
    if (!LatticeReady() || g_latticeCounts.lastQuadX < 0 || g_latticeCounts.lastQuadY < 0) return;
    const DrawOrder& o = g_drawOrder;
    const int k = g_latticeStep;
    const std::int16_t* px = LatticeX();
    const std::int16_t* py = LatticeY();
    // Multiplying by the direction makes the count positive for either order: from 7 down to 2 is
    // (2 - 7) * -1 + 1 = 6 columns.
    const int nCols = (o.winColEnd - o.winColStart) * o.colDir + 1;
    const int nRows = (o.winRowEnd - o.winRowStart) * o.rowDir + 1;
    for (int r = 0, b = o.winRowEnd; r < nRows; ++r, b -= o.rowDir) {
        for (int c = 0, a = o.winColEnd; c < nCols; ++c, a -= o.colDir) {
            const LatticeQuad q = QuadAt(a, b, k);
            const int cols[4] = {q.i, q.i + q.ci, q.i, q.i + q.ci};
            const int rows[4] = {q.j, q.j, q.j + q.cj, q.j + q.cj};
            int idx[4], minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
            for (int m = 0; m < 4; ++m) {
                idx[m] = CellIndex(cols[m], rows[m]);
                minX = std::min<int>(minX, px[idx[m]]);
                maxX = std::max<int>(maxX, px[idx[m]]);
                minY = std::min<int>(minY, py[idx[m]]);
                maxY = std::max<int>(maxY, py[idx[m]]);
            }
            // Tests the box around the four corners, not the exact outline of the quad.
            if (x < minX || x > maxX || y < minY || y > maxY) continue;
            int best = 0, bestDist = INT_MAX;
            for (int m = 0; m < 4; ++m) {
                const int dist = std::abs(px[idx[m]] - x) + std::abs(py[idx[m]] - y);
                // On equal distances the corner tried first wins.
                if (dist < bestDist) {
                    bestDist = dist;
                    best = m;
                }
            }
            col = cols[best];
            row = rows[best];
            return;
        }
    }
}

// A screen point leaves the depth open, so the result lies in the plane through the view centre
// that the two screen axes span. With rotation values 1, 0, 1, 0 and scale 2, a pixel 10 right of
// and 4 below the middle gives the centre plus (5, -2, 0).
void ScreenPointToWorkPoint(int x, int y, double point[3]) {
    const double s = g_viewScale > 0.0 ? g_viewScale : 1.0;
    const double du = (x - (g_viewWidth / 2 + g_viewRect.left)) / s;
    // Negated because screen rows count downwards.
    const double dv = -(y - (g_viewHeight / 2 + g_viewRect.top)) / s;
    const double ca = g_viewRotation[0], sa = g_viewRotation[1];
    const double ce = g_viewRotation[2], se = -g_viewRotation[3];
    const double p = dv * ce;
    point[0] = g_viewCentre[0] + du * ca + p * sa;
    point[1] = g_viewCentre[1] - du * sa + p * ca;
    point[2] = g_viewCentre[2] + dv * se;
}

void PickCellUnderCursor(int x, int y, int& col, int& row) {
    // The flag suppresses one pick: the cell is reported as none, while the mouse positions and
    // the picked work point keep their values.
    if (g_skipNextPick) {
        col = -1;
        row = 0;
        g_pickedCell[0] = -1;
        g_pickedCell[1] = 0;
        g_skipNextPick = 0;
        return;
    }
    // Saved before the new position overwrites it.
    g_prevMouse[0] = g_lastMouse[0];
    g_prevMouse[1] = g_lastMouse[1];
    g_lastMouse[0] = x;
    g_lastMouse[1] = y;
    ScreenPointToWorkPoint(x, y, g_pickedPoint);
    ScreenToCell(x, y, col, row);
    g_pickedCell[0] = col;
    g_pickedCell[1] = row;
}

// Leaves the lattice step and the stored projection as they are.
void ResetLattice() {
    g_latticeCounts = LatticeCounts{};
    for (int& v : g_visibleCells) v = 0;
    g_bottomCorners = BottomCorners{};
    g_drawOrder = DrawOrder{};
    g_zoomedIn = 0;
    g_pickedCell[0] = -1;
    g_pickedCell[1] = 0;
    g_lastMouse[0] = g_lastMouse[1] = g_prevMouse[0] = g_prevMouse[1] = 0;
    g_skipNextPick = 0;
}

}  // namespace kx::display
