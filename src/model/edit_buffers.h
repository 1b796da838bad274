#pragma once
// What the whole-workpiece edits check before they touch the grid, and where they read from.

#include <cstdint>

#include "model/work_grid.h"

namespace kx {

// The undo pair exists (DATA_LEVEL 1 or 2): the other buffers hold the copy just saved.
inline bool UndoPairKept() {
    return g_keepUndo && g_workZBuffer != nullptr && g_workZUndo != nullptr && g_cellAttrBuffer != nullptr &&
           g_cellAttrUndo != nullptr;
}

// A grid whose buffers hold every cell of its size.
inline bool EditableGrid() {
    return g_storageReady && g_workZ != nullptr && g_cellAttr != nullptr && g_gridNx >= 1 && g_gridNy >= 1 &&
           static_cast<std::int64_t>(g_gridNx) * g_gridNy == g_gridCells && WorkBufferCells() >= g_gridCells;
}

// The buffers of the pair that g_workZ and g_cellAttr do not point to.
inline const float* OtherZBuffer() {
    return g_workZ == g_workZBuffer ? g_workZUndo : g_workZBuffer;
}
inline const CellAttribute* OtherAttrBuffer() {
    return g_cellAttr == g_cellAttrBuffer ? g_cellAttrUndo : g_cellAttrBuffer;
}

}  // namespace kx
