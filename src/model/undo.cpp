#include "model/undo.h"

#include <cstring>
#include <utility>

#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/view_values.h"
#include "model/work_grid.h"

namespace kx {

WorkUndoSnapshot g_undoSnapshot;

namespace {

bool UndoPairExists() {
    return g_keepUndo && g_workZ != nullptr && g_workZBuffer != nullptr && g_workZUndo != nullptr &&
           g_cellAttrBuffer != nullptr && g_cellAttrUndo != nullptr;
}

}  // namespace

void SaveWorkUndo() {
    if (!UndoPairExists()) return;
    const std::int64_t cells = static_cast<std::int64_t>(g_gridNx) * g_gridNy;
    if (g_gridNx < 1 || g_gridNy < 1 || cells > WorkBufferCells()) return;

    WorkUndoSnapshot& s = g_undoSnapshot;
    for (int i = 0; i < 3; ++i) {
        s.modelMax[i] = g_modelMax[i];
        s.controlPoint[i] = g_controlPoint[i];
        s.workOffset[i] = g_workOffset[i];
    }
    s.gridOrigin[0] = g_gridOrigin[0];
    s.gridOrigin[1] = g_gridOrigin[1];
    s.floorZ = g_floorZ;
    s.pitch = g_pitch;
    s.nx = g_gridNx;
    s.ny = g_gridNy;
    s.paintState = g_paintState;
    s.modelKind = g_modelKind;

    // Which pair is in use is decided by g_workZ alone.
    const bool firstInUse = g_workZ == g_workZBuffer;
    float* zFrom = firstInUse ? g_workZBuffer : g_workZUndo;
    float* zTo = firstInUse ? g_workZUndo : g_workZBuffer;
    CellAttribute* aFrom = firstInUse ? g_cellAttrBuffer : g_cellAttrUndo;
    CellAttribute* aTo = firstInUse ? g_cellAttrUndo : g_cellAttrBuffer;
    std::memcpy(zTo, zFrom, static_cast<std::size_t>(cells) * sizeof(float));
    std::memcpy(aTo, aFrom, static_cast<std::size_t>(cells));
}

void SwapWorkUndo() {
    if (!UndoPairExists()) return;
    WorkUndoSnapshot& s = g_undoSnapshot;
    const std::int64_t spareCells = static_cast<std::int64_t>(s.nx) * s.ny;
    if (s.nx < 1 || s.ny < 1 || spareCells > WorkBufferCells()) return;

    const std::int32_t oldNx = g_gridNx, oldNy = g_gridNy;
    const double oldOriginX = g_gridOrigin[0], oldOriginY = g_gridOrigin[1];
    for (int i = 0; i < 3; ++i) {
        std::swap(s.controlPoint[i], g_controlPoint[i]);
        std::swap(s.workOffset[i], g_workOffset[i]);
        std::swap(s.modelMax[i], g_modelMax[i]);
    }
    std::swap(s.pitch, g_pitch);
    std::swap(s.gridOrigin[0], g_gridOrigin[0]);
    std::swap(s.gridOrigin[1], g_gridOrigin[1]);
    std::swap(s.floorZ, g_floorZ);
    std::swap(s.paintState, g_paintState);
    std::swap(s.modelKind, g_modelKind);
    std::swap(s.nx, g_gridNx);
    std::swap(s.ny, g_gridNy);
    g_bottomZ = g_floorZ;

    g_gridCells = g_gridNx * g_gridNy;
    g_gridLastCol = g_gridNx - 1;
    g_gridLastRow = g_gridNy - 1;
    // The caller refreshes the move pitch with the rest of what follows the swapped grid.
    SetWorkPitch(g_pitch, MovePitchRule::keep);

    if (g_gridNx != oldNx || g_gridNy != oldNy) {
        SetLatticeStep(1);
        // The view centre is kept relative to the grid origin.
        if (g_gridOrigin[0] != oldOriginX) g_viewCentre[0] -= g_gridOrigin[0] - oldOriginX;
        if (g_gridOrigin[1] != oldOriginY) g_viewCentre[1] -= g_gridOrigin[1] - oldOriginY;
    }

    if (g_workZ == g_workZBuffer) {
        g_workZ = g_workZUndo;
        g_cellAttr = g_cellAttrUndo;
    } else {
        g_workZ = g_workZBuffer;
        g_cellAttr = g_cellAttrBuffer;
    }

    ClearCellLineNumbers();
    RefillCellCoordinates();
}

void ResetUndo() {
    g_undoSnapshot = WorkUndoSnapshot{};
}

}  // namespace kx
