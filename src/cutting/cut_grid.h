#pragma once
// What every cutting kernel shares: the cells of the grid a position cuts as the bands read them,
// the parameters of the tool position being cut, and the conversion of a footprint radius into a
// range of cells.

#include <cstdint>

#include "model/work_grid.h"

namespace kx {

// The cells of the grid one position cuts, read from its WorkGrid once for the position so that
// the bands' per-cell loops read them from their own compact record. Borrowed, owns nothing.
struct BandGrid {
    double cellArea = 0.0;
    float* zArray = nullptr;            // heights, index column + row * nx
    std::uint8_t* attrArray = nullptr;  // attribute bytes
    std::int32_t* lineArray = nullptr;  // NC line words (used while the model keeps them)
    int nx = 0;
    int ny = 0;
    int lastCol = -1;
    int lastRow = -1;
    // The display's projected screen points of every cell (x plane, then y plane); null when the
    // grid has none.
    std::int16_t* screenPoints = nullptr;
    std::int64_t cells = 0;
};

// The band view of a work grid.
BandGrid BandGridOf(const WorkGrid& grid);

// Which part of the square footprint a step needs (feed steps along one axis at constant Z only
// reach new material in front of the tool).
enum HalfCode : int {
    HALF_NONE = 0,
    HALF_PLUS_X = 1,
    HALF_MINUS_X = -1,
    HALF_PLUS_Y = 2,
    HALF_MINUS_Y = -2,
};

// The tool position being cut; written before any band starts and read-only while bands run.
struct CutPositionParams {
    double tipPoint[3] = {0, 0, 0};  // tool tip in grid coordinates (X, Y from the grid origin)
    double cornerCentreZ = 0.0;      // tip Z + the corner centre height
    float heightLimit = 0.0f;        // tip Z + cutting length with HEIGHT CHECK on, else 0
    int halfCode = HALF_NONE;
    int displayMode = 0;  // the run mode; RUN_RESULT re-projects nothing
    int scanLeft = 0;
    int scanRight = 0;
    int firstCol = 0;
    int lastCol = -1;
    int axisCol = 0;       // left half-rows run from here down to firstCol
    int axisColRight = 0;  // right half-rows run from here up to lastCol
    int exhaustive = 0;    // exhaustive scan: clearance-grown tool, contact recording
    double pitch = 1.0;    // grid pitch, for the cell coordinates
};
extern CutPositionParams g_cutPos;

void SetCutPositionParams(int displayMode, int scanLeft, int scanRight, int firstCol, int lastCol, int axisCol,
                          int axisColRight, int exhaustive, const double tipPoint[3], double cornerCentreZ,
                          int halfCode, float heightLimit);

// Cell index range of a footprint of radius J around the tip (a square of half side J, trimmed
// by the half code to begin at the previous axis position dx, dy behind the tip). Cells whose
// centre lies on the edge are inside. Answers 0 when the range misses the grid on any side (the
// outputs written so far are then not meaningful), else 1; the outputs are not clamped.
int FindFootprintCells(const double tipPoint[3], double J, double pitch, int nx, int ny, int halfCode, double dx,
                       double dy, int& firstCol, int& lastCol, int& firstRow, int& lastRow);

// The column of the tool axis: the column at or left of tip X (floor, so that a tip left of the
// grid origin gives a negative column).
int AxisColumn(double tipX, double pitch);

void ResetCutGrid();

}  // namespace kx
