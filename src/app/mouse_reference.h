#pragma once
// The Basic Model behind the inspection mode of the mouse: loaded from its path on the first pick
// that needs it, and measured at the picked cell (from the loaded grid, or straight from the DMF
// file when the grid could not be loaded).

#include "platform/host.h"

namespace kx {

// Loads the Basic Model from g_basicModelPath; a load that succeeds enables difference painting.
// The loader reports its own failures (memory, a model beside the work).
void LoadBasicModelForPick(platform::WindowId window);

// The Basic Model at the cell (col, row): the vertical difference a and the signed distance b to
// the nearest reference point, with the reference point under the cell (p1) and the nearest one
// (p2), both work-local as the view projects them (X and Y from the grid origin). 0 measured, 1 no
// cell or no readable file, 2 no reference value there (or the file's origin differs), 3 and 4 the
// file's size or pitch differs from the work.
int MeasureBasicModelAtPick(int col, int row, float* a, float* b, double p1[3], double p2[3]);

}  // namespace kx
