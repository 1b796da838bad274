#pragma once
// Canned drilling cycles (G73, G74, G76, G81-G89; the HEIDENHAIN cycles started by M99): one
// positioning block becomes the move sequence of a hole: positioning in the plane, rapid to the
// R level, the drilling, pecking or boring moves to the bottom, and the return. Only the path is
// made: dwells, spindle reversal and oriented stops are not moves.
//
// Holes repeated in incremental mode (K or L above 1) are built one at a time: the next hole's
// moves go into the sequence when the last one's have been handed out, so a large repeat count
// never overflows the sequence.

namespace kx {

// The levels of a cycle on the plane's normal axis.
struct CycleLevels {
    double r = 0.0;       // the R level
    double bottom = 0.0;  // the bottom of the hole
    double ret = 0.0;     // where the hole ends
};

// Holes of an incremental repeat that are still to be made, with the start and hole point of the
// next one, and the step between two holes as the program gave it (before scaling): the
// programmed point moves on by it with every hole, so the block after the cycle goes on from the
// last hole.
struct CycleHoleState {
    int holesLeft = 0;
    double start[3] = {0, 0, 0};
    double hole[3] = {0, 0, 0};
    double programmedStep[3] = {0, 0, 0};
};
extern CycleHoleState g_cycleHoles;

// The levels of the cycle that is modal now (dialect, distance mode, return mode, repeat count).
CycleLevels CannedCycleLevels();

// Fills g_cycleSeq (from count 0) with the first hole of the cycle block in g_move: start and
// hole point from g_move, the cycle words from g_cycle.
void ExpandCannedCycle();
// When holes of an incremental repeat are left, fills g_cycleSeq with the next one and answers
// true. The move generator calls it when the sequence has been handed out.
bool ExpandNextCycleHole();

void ResetCannedCycles();

}  // namespace kx
