#pragma once
// Cut at one tool position: removes material from the work grid for one interpolation sub-step
// of a move with the current tool, and leaves the position results (cut_results.h) for the run
// loop.

#include <cstdint>

namespace kx {

struct CutBandContext;
struct WorkGrid;

// One interpolation sub-step of a move as the run cuts it.
struct CutStep {
    int runMode = 0;  // the run mode
    int step = 0;     // the 1-based sub-step number (0 in RUN_RESULT)
    double dx = 0.0;  // the displacement of this sub-step
    double dy = 0.0;
    double dz = 0.0;
};

// What the engine reads of the current move and of the interpreter. The NC interpreter lives
// beside the engine, not below it, so the run loop copies these from the current move before
// it cuts the move's sub-steps.
struct CutMoveInputs {
    int motionMode = 1;       // 0 rapid, 1 straight feed, 2/3 arcs, ...
    int plane = 17;           // 17, 18, 19 (either sign)
    double feed = 0.0;        // the move's feed rate
    int moveLineNo = 0;       // line of the block that produced the move
    int mainLineNo = 0;       // current line of the main program
    int inSubprogram = 0;     // a subprogram is active
    int generated = 0;        // the interpreter generated the move
    int offsetAlarmPending = 0;  // a compensation interference is pending for the move
};
extern CutMoveInputs g_cutMoveInputs;

// The radius-mill kernel (tool kind 9): one position with the ring profile, on the calling
// thread; the arguments are CutAtToolPosition's and the half-footprint code of the step.
void CutRadiusMillPosition(const WorkGrid& grid, const CutStep& step, int halfCode);

// The scribing-tool kernel (tool kind 99): every cell of the tool's disc is lowered to a fixed
// depth below the undo copy of the surface, so that repeated passes do not deepen the line. Does
// nothing for a rapid or a feed at or above RAPID FEEDRATE. Without the undo copy (a DATA LEVEL
// that keeps none) nothing is scribed and the user is told once per run.
void CutScribingPosition(const WorkGrid& grid, int runMode, int step);
// Forgets that the missing undo copy was reported (the set-up of every run calls it).
void ResetScribingKernel();

// Cuts the grid (the live work grid, g_workGrid, in a run) at the tool position of the current
// sub-step (g_stepPoint, g_controlPoint and g_prevControlPoint placed by the caller). Every kind
// of tool cuts the grid given, at its pitch and cell area.
void CutAtToolPosition(const WorkGrid& grid, const CutStep& step);

// The cut of a position of the grid once its footprint radius J is known, for a context whose
// tool, check and run values are filled (FinishBandContext done): the cells of the footprint
// (trimmed by the half code), the half-rows around the axis column, the position's grid and
// parameters put into the context, and the bands. Answers 0 when the footprint misses the grid
// (nothing cut), else 1.
int CutFootprint(const WorkGrid& grid, CutBandContext& k, const double tip[3], double J, int halfCode, double dx,
                 double dy, double pitch, int runMode, int exhaustive, float heightLimit, int bandCount);

// Puts the engine's state back to its start-up values (workers stopped, results reset).
void ResetCuttingEngine();

}  // namespace kx
