#pragma once
// Canned drilling cycles (G73, G74, G76, G81-G89): the expansion of a cycle block into its move
// sequence. The block interpreter keeps every cycle word (R, depth, Q, P, repeat, return level);
// the drilling moves themselves are not made yet.

namespace kx {

// Fills g_cycleSeq for the cycle block in g_move. Makes one entry, the block's own move to the
// hole position: the run visits each hole but does not drill, peck, dwell or retract there.
void ExpandCannedCycle();

}  // namespace kx
