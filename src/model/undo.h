#pragma once
// One level of undo for the workpiece. Before every edit (and after every definition or load)
// the grid in use and the values that describe it are copied into the spare set; the undo
// command exchanges the two sets, so a second undo redoes the edit. The spare set is the other
// member of each buffer pair of the work grid (g_workZBuffer/g_workZUndo and
// g_cellAttrBuffer/g_cellAttrUndo); it also serves as "the state before this run or edit" for
// the offset, the scribing kernel and the removed volume. Without the undo pair (DATA_LEVEL 3
// or 4) both operations do nothing. GUI thread only, outside runs.

#include <cstdint>

namespace kx {

// The scalars of the spare set.
struct WorkUndoSnapshot {
    double modelMax[3] = {0.0, 0.0, 0.0};
    double gridOrigin[2] = {0.0, 0.0};
    double floorZ = 0.0;
    double controlPoint[3] = {0.0, 0.0, 0.0};
    double workOffset[3] = {0.0, 0.0, 0.0};
    double pitch = 0.0;
    std::int32_t nx = 0;
    std::int32_t ny = 0;
    std::int32_t paintState = 0;
    std::int32_t modelKind = 0;
};
extern WorkUndoSnapshot g_undoSnapshot;

// Copies the describing values into g_undoSnapshot and every cell of the Z and attribute buffers
// in use into the other buffer of each pair (the NC line words are not part of it).
void SaveWorkUndo();

// Exchanges the live set with the spare one: the scalars, then the buffers in use (no cell is
// copied). Afterwards the cell count, last column and row and g_cellCoord fit the restored size,
// the line words are all 0 (they do not describe the restored grid), and when the size changed
// the lattice step is set again and the view centre moved by the change of the origin so that
// the picture stays in place. A spare set that is empty or larger than the buffers is refused
// (nothing changes).
void SwapWorkUndo();

void ResetUndo();

}  // namespace kx
