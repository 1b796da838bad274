#pragma once
// The display lattice: the grid sampled every k-th cell (k from the cell size on screen), each
// node projected once per view change into g_latticePoints, the visible range, the window of
// lattice quads to draw, the side-wall outlines, the painter's order (far to near) and picking.
// A node stands on column a * k (the last node on the last column); quad a spans from node a
// to node a + 1, k cells wide, or the remainder for the last quad. The same along Y.

#include <cstdint>
#include <vector>

#include "platform/raster.h"

namespace kx::display {

struct LatticeCounts {
    int nodesX = 0, nodesY = 0;
    int lastNodeX = -1, lastNodeY = -1;
    int lastQuadX = -1, lastQuadY = -1;  // -1: no quad along that axis (a grid one cell wide)
    int wallCountX = 0, wallCountY = 0;  // node count + 2
    int remX = 1, remY = 1;              // width in cells of the last quad
    int gridNx = 0, gridNy = 0;          // the grid size the counts were made for
};
extern LatticeCounts g_latticeCounts;

// The visible range g_visibleCells and the picked cell g_pickedCell live in model/services.h,
// where the difference lines and the picked-cell measurements of the model read them.

// The outlines of the side walls along the nearest row and column live with the grid buffers
// (g_wallPointsX, g_wallPointsY of model/work_grid.h): the top nodes, then the two bottom
// corners, wall point count X (Y) points.

// Screen points of the bottom corners at the bottom Z: 0 (0,0), 1 (0,max Y), 2 (max X,0),
// 3 (max X,max Y).
struct BottomCorners {
    std::int16_t x[4] = {0, 0, 0, 0};
    std::int16_t y[4] = {0, 0, 0, 0};
};
extern BottomCorners g_bottomCorners;

struct DrawOrder {
    int colStart = 0, colEnd = 0;
    int rowStart = 0, rowEnd = 0;
    int quadColStart = 0, quadColEnd = 0;
    int quadRowStart = 0, quadRowEnd = 0;
    int winColStart = 0, winColEnd = 0;
    int winRowStart = 0, winRowEnd = 0;
    int colDir = 1, rowDir = 1;
    int colStep = 1, rowStep = 1;
    int remX = 1, remY = 1;
};
extern DrawOrder g_drawOrder;
extern int g_zoomedIn;

extern int g_lastMouse[2];
extern int g_prevMouse[2];
extern int g_skipNextPick;

// True when the grid buffers exist and the lattice counts were made for the present grid size
// (a reallocated grid needs SetLatticeStep before anything reads the lattice).
bool LatticeReady();

// The cell column of lattice node a along X, and the row of node b along Y.
int NodeColumn(int a);
int NodeRow(int b);

void SetLatticeStep(int optimise);
void SetDrawOrder();
void ProjectLattice();
void UpdateDrawWindow();
// Reprojects one cell into g_latticePoints with the current view (what a kernel does for every
// node it changes), returning its old and new screen points.
void ReprojectCell(int col, int row, platform::Point* oldPoint, platform::Point* newPoint);

void ScreenToCell(int x, int y, int& col, int& row);
void ScreenPointToWorkPoint(int x, int y, double point[3]);
// Picks at a client point: g_pickedPoint and g_pickedCell. (The main window reads the cursor.)
void PickCellUnderCursor(int x, int y, int& col, int& row);

// One lattice quad: first column and row, width and height in cells.
struct LatticeQuad {
    int i = 0, ci = 1, j = 0, cj = 1;
};
inline LatticeQuad QuadAt(int a, int b, int k) {
    const LatticeCounts& n = g_latticeCounts;
    return LatticeQuad{a * k, a == n.lastQuadX ? n.remX : k, b * k, b == n.lastQuadY ? n.remY : k};
}
// True when the view sector draws rows outside and columns inside.
inline bool RowsOuter(int sector) {
    return sector == 0 || sector == 1 || sector == 5 || sector == 6 || sector == 7 || sector == 11;
}

// Calls f(a, b) for every quad of the drawing window in the painter's order.
template <typename F>
void ForEachQuadFarToNear(int sector, F&& f) {
    const DrawOrder& o = g_drawOrder;
    if (g_latticeCounts.lastQuadX < 0 || g_latticeCounts.lastQuadY < 0) return;
    const int nCols = (o.winColEnd - o.winColStart) * o.colDir + 1;
    const int nRows = (o.winRowEnd - o.winRowStart) * o.rowDir + 1;
    if (nCols <= 0 || nRows <= 0) return;
    if (RowsOuter(sector)) {
        for (int r = 0, b = o.winRowStart; r < nRows; ++r, b += o.rowDir)
            for (int c = 0, a = o.winColStart; c < nCols; ++c, a += o.colDir) f(a, b);
    } else {
        for (int c = 0, a = o.winColStart; c < nCols; ++c, a += o.colDir)
            for (int r = 0, b = o.winRowStart; r < nRows; ++r, b += o.rowDir) f(a, b);
    }
}

void ResetLattice();

}  // namespace kx::display
