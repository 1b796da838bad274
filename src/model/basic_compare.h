#pragma once
// The work compared with the Basic Model: difference painting (cells where the work lies above,
// PLUS, or below, MINUS, the reference by more than a margin, measured vertically or along the
// reference's normal, marked with the paint bit or a pen), the growth of marks by a radius in 3-D,
// the difference lines drawn over the view, and the measurement at a picked cell.

#include <cstdint>

#include "model/work_grid.h"
#include "platform/canvas.h"

namespace kx {

extern CellAttribute g_diffPenCode;  // PenCodeTable[the pen in use]
extern int g_diffPenNumber;          // that pen's number

// Edit values of the marking commands.
extern int g_emphasisPen;       // 1-7 a pen, 99 the paint mark; 99
extern double g_emphasisWidth;  // growth radius; 3.0
extern int g_clearPenChoice;    // 1-7 the pen to peel, 8 every pen, 0 none

// Marks one cell: the mark bit, or in pen mode (g_diffUsePen) the pen code in bits 1-3 (bit 6
// cleared). Paint state PAINT_SOME, model kind MODEL_GRID.
void MarkCell(CellAttribute* cell);
// Takes the mark off: the mark bit, or in pen mode the pen when it is g_diffPenNumber.
void UnmarkCell(CellAttribute* cell);

// Difference painting over every cell with a reference value: marks (and lists in seeds, one int32
// per cell, 1 marked) the cells beyond g_diffMargin on the side g_diffArea, in g_diffDirection;
// with g_diffKeepColour 1 the other cells lose their mark. Returns 0.
int MarkByBasicModel(std::int32_t* seeds);

// Grows marks in 3-D by radius: pen 99 the mark bit, 1-7 that pen. The seeds are the cells marked
// before the growth (ByRadius) or the listed cells (FromList). Another pen does nothing.
void GrowMarksByRadius(int pen, double radius);
void GrowMarksFromList(int pen, double radius, const std::int32_t* seeds);

// Draws the difference lines at the visible lattice nodes from the reference height to the work
// height with the view's projection: side 1 only where the work is above (plus pen), -1 only
// below (minus pen), 0 both. Returns 0.
int DrawBasicModelDifference(platform::Canvas& dc, const platform::Pen& plusPen,
                             const platform::Pen& minusPen, int side);

// At the picked cell: difference = work - reference, distance = the signed distance to the nearest
// reference point, A the reference point under the cell and B the nearest one (grid coordinates).
// 0 measured, 1 no picked cell on the grid, 2 no reference value there.
int MeasureBasicModelAtCell(float& difference, float& distance, double pointA[3], double pointB[3]);
// The same from the Basic Model grid when one is loaded, else from the Basic Model DMF file:
// 1 no picked cell or the file cannot be read, 2, 3, 4 its origin, size or pitch differs from the work.
int MeasureBasicModelFileAtCell(float& difference, float& distance, double pointA[3], double pointB[3]);

void ResetBasicCompare();

}  // namespace kx
