#pragma once
// Cut at one tool position: removes material from the work grid for one interpolation sub-step
// of a move with the current tool, and leaves the position results (cut_results.h) for the run
// loop.

#include <cstdint>

namespace kx {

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
    double workOffset[3] = {0.0, 0.0, 0.0};  // work offset in effect
    int toolAxis = 2;         // the component the controller maps to the tool axis (0, 1 or 2)
};
extern CutMoveInputs g_cutMoveInputs;

// The check settings the engine reads that no lower subsystem holds yet.
extern int g_interferenceMode;  // INTERFERENCE: 0 off
extern int g_heightCheckMode;   // HEIGHT CHECK: 0 NO, 1 OUTPUT, 2 on, 3 STOP
extern int g_chipCheckMode;     // CHIP-W CHECK: same values
extern double g_rapidFeedrate;  // RAPID FEEDRATE
extern int g_torqueMode;        // V-VALUE TORQUE
extern int g_radiusCheckMark;   // CHECK RADIUS OFFSET PENKI

// Cuts at the tool position of the current sub-step (g_stepPoint, g_controlPoint and
// g_prevControlPoint placed by the caller). The grid arguments are the live work grid; pitch and
// cellArea its pitch and cell area; runMode the run mode; step the 1-based sub-step number (0
// in RUN_RESULT); dx, dy, dz the displacement of this sub-step.
void CutAtToolPosition(float* zArray, std::uint8_t* attrArray, std::int32_t* lineArray, int nx, int ny, int lastCol,
                       int lastRow, double pitch, double cellArea, int runMode, int step, double dx, double dy,
                       double dz);

// Puts the engine's state back to its start-up values (workers stopped, results reset).
void ResetCuttingEngine();

}  // namespace kx
