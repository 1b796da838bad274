/*
 * Renews the stored screen point of one grid cell from its height, passing the current view and
 * the grid's dimensions to ReprojectCellInto.
 */
#include "cutting/cell_reprojection.h"

#include "cutting/cut_grid.h"
#include "model/run_values.h"
#include "model/work_grid.h"

namespace kx {

void ReprojectCell(const WorkGrid& grid, int col, int row, std::int64_t cell, float z, DirtyRect& dirty) {
    // The screen points exist exactly when the grid's heights do.
    if (g_noDisplay || grid.z == nullptr || grid.latticePoints == nullptr) return;
    // Y points start nx * ny entries after the X points: on a 100 by 50 grid, cell 7 uses entries
    // 7 and 5007.
    const std::int64_t cells = static_cast<std::int64_t>(grid.nx) * static_cast<std::int64_t>(grid.ny);
    ReprojectCellInto(g_viewProjection, grid.latticePoints, cells, g_latticeStep, grid.lastCol, grid.lastRow, col,
                      row, cell, col * grid.pitch, row * grid.pitch, static_cast<double>(z), dirty);
}

void ReprojectCell(const WorkGrid& grid, int col, int row, std::int64_t cell, float z) {
    // This grows the one global rectangle, so concurrent callers need the other overload with a
    // rectangle each.
    ReprojectCell(grid, col, row, cell, z, g_dirtyRect);
}

}  // namespace kx
