#include "cutting/cut_position.h"

#include <algorithm>

#include "cutting/band_kernel.h"
#include "cutting/cut_grid.h"
#include "cutting/cut_results.h"
#include "cutting/cut_workers.h"

namespace kx {

CutMoveInputs g_cutMoveInputs;

int CutFootprint(const double tip[3], double J, int halfCode, double dx, double dy, double pitch, int runMode,
                 int exhaustive, float heightLimit, int bandCount) {
    const CutGridContext& g = g_cutGrid;
    int firstCol = 0;
    int lastCol = 0;
    int firstRow = 0;
    int lastRow = 0;
    if (!FindFootprintCells(tip, J, pitch, g.nx, g.ny, halfCode, dx, dy, firstCol, lastCol, firstRow, lastRow)) {
        return 0;
    }
    firstCol = std::max(firstCol, 0);
    if (lastCol >= g.nx) lastCol = g.lastCol;
    firstRow = std::max(firstRow, 0);
    if (lastRow >= g.ny) lastRow = g.lastRow;
    const int a = AxisColumn(tip[0], pitch);
    const int scanLeft = (a >= 0) ? 1 : 0;
    const int axisCol = scanLeft ? std::min(a, lastCol) : 0;
    const int scanRight = (a < lastCol) ? 1 : 0;
    const int axisColRight = std::max(a + 1, 0);
    SetCutPositionParams(runMode, scanLeft, scanRight, firstCol, lastCol, axisCol, axisColRight, exhaustive, tip,
                         tip[2] + g_cutSetup.profile.cornerCentreHeight, halfCode, heightLimit);
    g_cutPos.pitch = pitch;
    CutPositionRows(firstRow, lastRow, bandCount);
    return 1;
}

void ResetCuttingEngine() {
    ResetCutWorkers();
    ResetCutGrid();
    ResetCutResults();
    g_cutSetup = CutKernelSetup{};
    g_cutMoveInputs = CutMoveInputs{};
}

}  // namespace kx
