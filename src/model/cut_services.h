#pragma once
// Values the cutting kernels share with the run and the work grid: the cell the user watches
// (picked on the view, reset by ResetWorkModel, lowered by a kernel, read and cleared by the run
// loop).

#include "model/run_values.h"

namespace kx {

// The cell picked by the user whose cut stops the run; g_gridCells + 1 means none.
extern int g_watchedCell;
// The cell's height when it was picked.
extern float g_watchedCellHeight;
// 1: only a cut of the cell at its picked height counts.
extern int g_cutPointFirstOnly;
// One-shot: a kernel lowered the watched cell; the run loop reads and clears it.
extern int g_watchedCellCut;

// The short-step load correction is the run's (RunCore::shortStepLoad); the kernels' name for it.
inline ShortStepLoad& g_shortStepLoad = g_runCore.shortStepLoad;

// Resets the values of this header (called by ResetServices).
void ResetCutServices();

}  // namespace kx
