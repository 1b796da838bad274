#pragma once
// How the display reads the work grid: heights, attributes, cell coordinates and the lattice
// point planes, in one place.

#include <cstdint>

#include "model/work_grid.h"

namespace kx::display {

inline bool GridReady() {
    return g_storageReady && g_gridNx > 0 && g_gridNy > 0 && g_gridCells == g_gridNx * g_gridNy &&
           g_workZ != nullptr && g_cellAttr != nullptr && EnsureLatticePoints() != nullptr &&
           g_cellCoord != nullptr;
}
inline int CellIndex(int col, int row) {
    return col + row * g_gridNx;
}
inline float CellZ(int col, int row) {
    return g_workZ[CellIndex(col, row)];
}
inline std::int8_t CellAttr(int col, int row) {
    return static_cast<std::int8_t>(g_cellAttr[CellIndex(col, row)]);
}
inline double CellCoord(int i) {
    return g_cellCoord[i];
}
inline std::int16_t* LatticeX() {
    return g_latticePoints;
}
inline std::int16_t* LatticeY() {
    return g_latticePoints + g_gridCells;
}

}  // namespace kx::display
