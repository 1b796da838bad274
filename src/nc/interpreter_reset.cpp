#include "nc/interpreter_reset.h"

#include "nc/block_interpreter.h"
#include "nc/nc_warnings.h"
#include "nc/next_move.h"
#include "nc/prescan.h"

namespace kx {

void ResetInterpreterRun() {
    ResetNcWarnings();
    g_lastLengthOffset = 0.0;
    g_skipMove = 0;
}

void ResetInterpreterParts() {
    ResetBlockInterpreter();
    ResetNextMove();
    ResetPreScan();
    ResetNcWarnings();
}

}  // namespace kx
