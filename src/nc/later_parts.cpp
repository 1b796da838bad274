/*
 * Lets moves through unchanged where compensation, rapid planning, canned cycles and NURBS reading
 * are called for.
 */
#include "nc/later_parts.h"

#include "nc/modal_state.h"
#include "nc/nc_move.h"
#include "nc/next_move.h"

namespace kx {

void NextMoveLookAhead() { NextMoveDirect(); }

int StartCutterCompensation() { return 0; }

bool CutterCompensationAvailable() { return false; }

int PlanRapidPath() { return 0; }

void NextAsyncRapidPiece(int /*count*/, int /*index*/, double /*target*/[3]) {}

void ExpandCannedCycle() {
    // Emptied first, so that entries of an earlier expansion do not stay in front of the block's
    // own move.
    g_cycleSeq = MoveListState{};
    AppendCycleSequence(g_move.motion, g_move.target);
}

void ReadNurbsBlocks(int* column, std::string_view line, char /*knotLetter*/) {
    *column = static_cast<int>(line.size());
}

double NurbsTotalLength() { return 0.0; }

void AddNurbsMoveToScan() {}

void FreeNurbsBuffers() {}

}  // namespace kx
