#pragma once
// Cut at one tool position: removes material from the work grid for one interpolation sub-step
// of a move with the current tool, and leaves the position results (cut_results.h) for the run
// loop.

#include <cstdint>

namespace kx {

struct CutBandContext;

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
// thread; the arguments are CutAtToolPosition's without dz, the half-footprint code before the
// step's displacement.
void CutRadiusMillPosition(float* zArray, std::uint8_t* attrArray, std::int32_t* lineArray, int nx, int ny,
                           int lastCol, int lastRow, double pitch, double cellArea, int runMode, int step,
                           int halfCode, double dx, double dy);

// The scribing-tool kernel (tool kind 99): every cell of the tool's disc is lowered to a fixed
// depth below the undo copy of the surface, so that repeated passes do not deepen the line. Does
// nothing for a rapid or a feed at or above RAPID FEEDRATE. Without the undo copy (a DATA LEVEL
// that keeps none) nothing is scribed and the user is told once per run.
void CutScribingPosition(float* z, std::uint8_t* attr, std::int32_t* lines, int runMode, int step);
// Forgets that the missing undo copy was reported (the run set-up calls it through
// SetCutGridContext).
void ResetScribingKernel();

// Cuts at the tool position of the current sub-step (g_stepPoint, g_controlPoint and
// g_prevControlPoint placed by the caller). The grid arguments are the live work grid; pitch and
// cellArea its pitch and cell area; runMode the run mode; step the 1-based sub-step number (0
// in RUN_RESULT); dx, dy, dz the displacement of this sub-step.
void CutAtToolPosition(float* zArray, std::uint8_t* attrArray, std::int32_t* lineArray, int nx, int ny, int lastCol,
                       int lastRow, double pitch, double cellArea, int runMode, int step, double dx, double dy,
                       double dz);

// The cut of a position once its footprint radius J is known, for a context whose tool, check and
// run values are filled (FinishBandContext done): the cells of the footprint (trimmed by the half
// code), the half-rows around the axis column, the position's grid and parameters put into the
// context, and the bands. Answers 0 when the footprint misses the grid (nothing cut), else 1.
int CutFootprint(CutBandContext& k, const double tip[3], double J, int halfCode, double dx, double dy, double pitch,
                 int runMode, int exhaustive, float heightLimit, int bandCount);

// Puts the engine's state back to its start-up values (workers stopped, results reset).
void ResetCuttingEngine();

}  // namespace kx
