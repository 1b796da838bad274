#pragma once
// The re-projection of a cut cell to the screen: the cell's projected point in the display
// lattice is renewed and the changed screen area grown over it. One rule for every kernel, so
// that a cut drawn incrementally equals a full repaint.

#include <algorithm>
#include <cstdint>

#include "model/view_values.h"

namespace kx {

// A node of the display lattice: its row is the first, the last or a multiple of the lattice
// step, and so is its column (or it is the last column).
inline bool IsLatticeNode(int col, int row, int step, int lastCol, int lastRow) {
    const bool rowNode = row == 0 || row == lastRow || row % step == 0;
    return rowNode && (col % step == 0 || col == lastCol);
}

inline void GrowDirtyRect(DirtyRect& d, int x, int y) {
    d.maxX = std::max(d.maxX, x);
    d.maxY = std::max(d.maxY, y);
    d.minX = std::min(d.minX, x);
    d.minY = std::min(d.minY, y);
}

// Projects the cell (x, y, z) into its screen point (points[idx] for X, points[idx + plane] for
// Y) and grows d over the new point, and over the old one for a lattice node (the quads drawn
// from a node reach its old position).
inline void ReprojectCellInto(const ViewProjection& p, std::int16_t* points, std::int64_t plane, int step,
                              int lastCol, int lastRow, int col, int row, std::int64_t idx, double x,
                              double y, double z, DirtyRect& d) {
    std::int16_t* px = points + idx;
    std::int16_t* py = px + plane;
    if (IsLatticeNode(col, row, std::max(1, step), lastCol, lastRow)) GrowDirtyRect(d, *px, *py);
    std::int16_t sx = 0;
    std::int16_t sy = 0;
    ProjectWithView(p, x, y, z, sx, sy);
    GrowDirtyRect(d, sx, sy);
    *px = sx;
    *py = sy;
}

struct WorkGrid;

// The same for a cell of the grid with the current view: nothing in no-display mode or while the
// grid has no screen points.
void ReprojectCell(const WorkGrid& grid, int col, int row, std::int64_t cell, float z);
// The same into a changed area of the caller's (a band's own).
void ReprojectCell(const WorkGrid& grid, int col, int row, std::int64_t cell, float z, DirtyRect& dirty);

}  // namespace kx
