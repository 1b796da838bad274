#include "nc/canned_cycles.h"

#include "nc/move_queues.h"
#include "nc/nc_move.h"
#include "nc/next_move.h"

namespace kx {

void ExpandCannedCycle() {
    g_cycleSeq = MoveListState{};
    AppendCycleSequence(g_move.motion, g_move.target);
}

}  // namespace kx
