/*
 * Puts the parts of the interpreter back to their start state by calling the reset that each part
 * provides; the run variant is the narrower one and does not call the block interpreter, next-move
 * or pre-scan resets.
 */
#include "nc/interpreter_reset.h"

#include "nc/arc_geometry.h"
#include "nc/block_interpreter.h"
#include "nc/canned_cycles.h"
#include "nc/compensation_lookahead.h"
#include "nc/cutter_compensation.h"
#include "nc/nc_warnings.h"
#include "nc/next_move.h"
#include "nc/prescan.h"
#include "nc/rapid_path.h"

namespace kx {

void ResetInterpreterRun() {
    ResetNcWarnings();
    ResetArcGeometry();
    ResetCannedCycles();
    ResetRapidPath();
    ResetCutterCompensation();
    ResetCompensationLookAhead();
    g_lastLengthOffset = 0.0;
    g_skipMove = 0;
}

void ResetInterpreterParts() {
    ResetBlockInterpreter();
    ResetArcGeometry();
    ResetNextMove();
    ResetCannedCycles();
    ResetRapidPath();
    ResetPreScan();
    ResetNcWarnings();
    ResetCutterCompensation();
    ResetCompensationLookAhead();
}

}  // namespace kx
