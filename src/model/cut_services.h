#pragma once
// Values the cutting kernels share with the run and the work grid: the cell the user watches
// (picked on the view, reset by ResetWorkModel, lowered by a kernel, read and cleared by the run
// loop) and the load correction for very short moves the run loop arms.

namespace kx {

// The cell picked by the user whose cut stops the run; g_gridCells + 1 means none.
extern int g_watchedCell;
// The cell's height when it was picked.
extern float g_watchedCellHeight;
// 1: only a cut of the cell at its picked height counts.
extern int g_cutPointFirstOnly;
// One-shot: a kernel lowered the watched cell; the run loop reads and clears it.
extern int g_watchedCellCut;

// The load correction for very short moves (PEAK FILTER ON): the run loop arms it for a move of
// one short sub-step and disarms it at the start of every other move.
struct ShortStepLoad {
    int armed = 0;
    double bandWidth = 0.0;       // the XY length of the move
    double depthThreshold = 0.0;  // 5 x the sub-step length
    double factor = 1.0;          // (XY length)^2 / cell area
};
extern ShortStepLoad g_shortStepLoad;

// Resets the values of this header (called by ResetServices).
void ResetCutServices();

}  // namespace kx
