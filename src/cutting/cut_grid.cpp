#include "cutting/cut_grid.h"

#include <cmath>

namespace kx {

CutPositionParams g_cutPos;

BandGrid BandGridOf(const WorkGrid& grid) {
    BandGrid g;
    g.zArray = grid.z;
    g.attrArray = grid.attr;
    g.lineArray = grid.line;
    g.nx = grid.nx;
    g.ny = grid.ny;
    g.lastCol = grid.lastCol;
    g.lastRow = grid.lastRow;
    g.cellArea = grid.cellArea;
    g.cells = static_cast<std::int64_t>(grid.nx) * static_cast<std::int64_t>(grid.ny);
    // The screen points belong to the same grid; they exist exactly when its heights do.
    g.screenPoints = (grid.z != nullptr) ? grid.latticePoints : nullptr;
    return g;
}

void SetCutPositionParams(int displayMode, int scanLeft, int scanRight, int firstCol, int lastCol, int axisCol,
                          int axisColRight, int exhaustive, const double tipPoint[3], double cornerCentreZ,
                          int halfCode, float heightLimit) {
    g_cutPos.displayMode = displayMode;
    g_cutPos.scanLeft = scanLeft;
    g_cutPos.scanRight = scanRight;
    g_cutPos.firstCol = firstCol;
    g_cutPos.lastCol = lastCol;
    g_cutPos.axisCol = axisCol;
    g_cutPos.axisColRight = axisColRight;
    g_cutPos.exhaustive = exhaustive;
    for (int i = 0; i < 3; ++i) g_cutPos.tipPoint[i] = tipPoint[i];
    g_cutPos.cornerCentreZ = cornerCentreZ;
    g_cutPos.halfCode = halfCode;
    g_cutPos.heightLimit = heightLimit;
}

namespace {

// Index of the first cell at or above v (v in cells), and of the last at or below it. Cell
// counts of real grids are far inside int; values beyond are clamped so that the range tests
// below still answer correctly.
int FirstCellAtOrAbove(double v) {
    const double c = std::ceil(v);
    if (!(c > -2.0e9)) return -2000000000;
    if (c > 2.0e9) return 2000000000;
    return static_cast<int>(c);
}

int LastCellAtOrBelow(double v) {
    // Floor, not truncation: a bound between -1 and 0 lies left of cell 0 and must not make
    // cell 0 part of the range.
    const double f = std::floor(v);
    if (!(f > -2.0e9)) return -2000000000;
    if (f > 2.0e9) return 2000000000;
    return static_cast<int>(f);
}

}  // namespace

int FindFootprintCells(const double tipPoint[3], double J, double pitch, int nx, int ny, int halfCode, double dx,
                       double dy, int& firstCol, int& lastCol, int& firstRow, int& lastRow) {
    const double inv = 1.0 / pitch;
    const double x = tipPoint[0];
    const double y = tipPoint[1];
    firstCol = FirstCellAtOrAbove(((halfCode == HALF_PLUS_X) ? x - dx : x - J) * inv);
    if (firstCol >= nx) return 0;
    lastCol = LastCellAtOrBelow(((halfCode == HALF_MINUS_X) ? x - dx : x + J) * inv);
    if (lastCol < 0) return 0;
    firstRow = FirstCellAtOrAbove(((halfCode == HALF_PLUS_Y) ? y - dy : y - J) * inv);
    if (firstRow >= ny) return 0;
    lastRow = LastCellAtOrBelow(((halfCode == HALF_MINUS_Y) ? y - dy : y + J) * inv);
    if (lastRow < 0) return 0;
    return 1;
}

int AxisColumn(double tipX, double pitch) {
    const double f = std::floor(tipX / pitch);
    if (!(f > -2.0e9)) return -2000000000;
    if (f > 2.0e9) return 2000000000;
    return static_cast<int>(f);
}

void ResetCutGrid() {
    g_cutPos = CutPositionParams{};
}

}  // namespace kx
