#pragma once
// The workpiece offset: the surface grown or shrunk by a distance r, along the surface normal (the
// envelope of balls of radius r on the old surface), horizontally (every cell takes the highest,
// inwards the lowest, cell within a flat disc of radius r) or along Z (every cell moved by r); for
// the whole grid or only the painted cells. The normal and horizontal offsets of the whole grid run
// one slice of rows per worker while the GUI thread polls every 100 ms (progress, message pump,
// ESC). Every offset reads the undo copy the command has just saved and writes the grid in use.

#include <cstdint>
#include <vector>

namespace kx {

enum OffsetDirection : int {
    OFFSET_NORMAL = 1,   // "Normal(&N)"
    OFFSET_Z_AXIS = 2,   // "Z-Axis(&Z)"
    OFFSET_HORIZON = 3,  // "Horizon(&H)"
};

// Set by the offset dialog and the command line (the value also by the settings file, in
// model/settings_values.h as g_offsetValue).
extern int g_offsetDirection;        // OffsetDirection; OFFSET_NORMAL
extern int g_offsetPaintOnly;        // only the painted cells move; 0
extern int g_offsetObscureBoundary;  // with g_offsetPaintOnly: painted cells also move unpainted ones; 0

// threadno / MULTI THREAD of the settings: 0 = the offset runs on the calling thread.
extern int g_offsetThreadCount;
extern int g_offsetWorkerCount;  // that number minus 1, at least 0 (the cutting bands' count)

// One slice of rows of an offset job.
struct OffsetSlice {
    std::int32_t firstRow = 0;
    std::int32_t endRow = 0;  // exclusive
    std::int32_t threaded = 0;
};

// The slices of ny rows for n threads: slice i = rows ny * i / n up to (ny + ny * i) / n. One
// slice of every row when n is 0.
std::vector<OffsetSlice> MakeOffsetSlices(int ny, int n);

// Why an offset was refused (nothing changed then).
enum OffsetRefusal : int {
    OFFSET_OK = 1,
    OFFSET_NO_GRID = 0,           // no grid, or output and input are not two grids of its size
    OFFSET_TOO_LARGE = -1,        // the disc reaches beyond the grid: trunc(|r| / pitch) > max(nx, ny)
    OFFSET_NO_MEMORY = -2,        // the job tables or a copy could not be allocated
    OFFSET_NEEDS_UNDO_COPY = -3,  // normal and horizontal offsets read the undo copy, which is not kept
};

// The English and Japanese text of a refusal (empty for OFFSET_OK).
const char* OffsetRefusalText(int refusal);

// Whether an offset of value r along the normal or horizontally can run on the grid as it is:
// OFFSET_OK or the refusal. The command asks before it saves its undo copy.
int CheckGridOffset(float r);

// The engine of the normal (ball) and horizontal (flat disc) offsets: output[cell] = the highest
// (r < 0: the lowest) input + cap over the disc, or the plain maximum (minimum) for the flat disc.
// A cell whose input is at or below the no-data height is left as it is in the output and never
// wins over a neighbour. Which of the two is taken from g_offsetDirection. Output and input are
// different grids of the current geometry. Answers OFFSET_OK, OFFSET_TOO_LARGE or
// OFFSET_NO_MEMORY (output untouched then). ESC (outside no-display mode) stops the job: the rows
// done so far keep their offset values.
int OffsetGrid(float* output, const float* input, float r);
// The same with the form given: ball != 0 the normal offset, 0 the flat disc.
int OffsetGridForm(float* output, const float* input, float r, bool ball);
// Offsets the rows of one slice of the running job (a worker's body, or a plain call on the GUI
// thread, which then also steps the progress, pumps and reads ESC).
void OffsetSliceWorker(const OffsetSlice& slice);

// The whole work grid from the undo copy: then top Z = the highest cell, for r < 0 floor and
// bottom lowered to the lowest cell, no paint, every attribute byte and line word 0. Answers as
// CheckGridOffset; the grid is untouched unless OFFSET_OK.
int OffsetWholeModel(float r);
// grid offset along the normal by r in place, through a copy (the reference comparison).
int OffsetGridInPlace(float* grid, float r);

// Only the painted cells (the Outside form also moves unpainted cells within reach of a painted
// one), by g_offsetValue and g_offsetDirection, from the undo copy, on the GUI thread. Answers as
// CheckGridOffset.
int OffsetPaintedCells();
int OffsetPaintedCellsOutside();

// The Z-axis offsets: every cell, or every painted cell, moved by g_offsetValue. They read the
// undo copy when it exists and work in place otherwise.
void ShiftAllCellsZ();
void ShiftPaintedCellsZ();

void ResetOffset();

}  // namespace kx
