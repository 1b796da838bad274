#include "cutting/cell_reprojection.h"

#include "cutting/cut_grid.h"
#include "model/run_values.h"
#include "model/work_grid.h"

namespace kx {

void ReprojectCell(int col, int row, std::int64_t cell, float z, DirtyRect& dirty) {
    const CutGridContext& g = g_cutGrid;
    if (g_noDisplay || g.screenPoints == nullptr) return;
    ReprojectCellInto(g_viewProjection, g.screenPoints, g.cells, g_latticeStep, g.lastCol, g.lastRow, col,
                      row, cell, col * g_pitch, row * g_pitch, static_cast<double>(z), dirty);
}

void ReprojectCell(int col, int row, std::int64_t cell, float z) {
    ReprojectCell(col, row, cell, z, g_dirtyRect);
}

}  // namespace kx
