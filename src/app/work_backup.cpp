#include "app/work_backup.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "definitions/current_tool.h"
#include "definitions/tool_tables.h"
#include "model/run_values.h"
#include "model/undo.h"
#include "model/work_grid.h"

namespace kx {

namespace {

struct WorkBackup {
    bool taken = false;
    bool hadModel = false;
    std::int32_t nx = 0, ny = 0;
    double pitch = 0.0, requestedPitch = 0.0, cellArea = 0.0, movePitch = 0.0;
    double origin[2] = {0, 0};
    double floorZ = 0.0, bottomZ = 0.0;
    double modelMax[3] = {0, 0, 0};
    double boxMin[3] = {0, 0, 0}, boxMax[3] = {0, 0, 0};
    int modelKind = 0, paintState = 0;
    std::vector<float> z, spareZ;
    std::vector<CellAttribute> attr, spareAttr;
    std::vector<std::int32_t> lines;
    WorkUndoSnapshot undo;
};
WorkBackup s_backup;

template <typename T>
void CopyOut(const T* from, std::size_t n, std::vector<T>& to) {
    if (from == nullptr) {
        to.clear();
        return;
    }
    to.assign(from, from + n);
}

}  // namespace

int TakeWorkBackup() {
    DropWorkBackup();
    WorkBackup& b = s_backup;
    b.hadModel = g_modelKind > 0 && g_storageReady && g_workZ != nullptr && g_gridCells > 0 &&
                 WorkBufferCells() >= g_gridCells;
    b.nx = g_gridNx;
    b.ny = g_gridNy;
    b.pitch = g_pitch;
    b.requestedPitch = g_requestedPitch;
    b.cellArea = g_cellArea;
    b.movePitch = g_movePitch;
    b.origin[0] = g_gridOrigin[0];
    b.origin[1] = g_gridOrigin[1];
    b.floorZ = g_floorZ;
    b.bottomZ = g_bottomZ;
    for (int i = 0; i < 3; ++i) {
        b.modelMax[i] = g_modelMax[i];
        b.boxMin[i] = g_workBoxMin[i];
        b.boxMax[i] = g_workBoxMax[i];
    }
    b.modelKind = g_modelKind;
    b.paintState = g_paintState;
    b.undo = g_undoSnapshot;
    if (b.hadModel) {
        const std::size_t n = static_cast<std::size_t>(g_gridCells);
        // The spare set may describe a larger grid than the current one (an undo of a crop).
        const std::size_t spare = static_cast<std::size_t>(std::max<std::int64_t>(
            0, std::min<std::int64_t>(static_cast<std::int64_t>(b.undo.nx) * b.undo.ny, WorkBufferCells())));
        const float* otherZ = g_workZ == g_workZBuffer ? g_workZUndo : g_workZBuffer;
        const CellAttribute* otherA = g_cellAttr == g_cellAttrBuffer ? g_cellAttrUndo : g_cellAttrBuffer;
        try {
            CopyOut(g_workZ, n, b.z);
            CopyOut(g_cellAttr, n, b.attr);
            CopyOut(g_cellLine, n, b.lines);
            if (otherZ != g_workZ && otherA != g_cellAttr) {
                CopyOut(otherZ, spare, b.spareZ);
                CopyOut(otherA, spare, b.spareAttr);
            }
        } catch (const std::bad_alloc&) {
            DropWorkBackup();
            return 0;
        }
    }
    b.taken = true;
    return 1;
}

int RestoreWorkBackup() {
    WorkBackup& b = s_backup;
    if (!b.taken) return 0;
    g_pitch = b.pitch;
    g_requestedPitch = b.requestedPitch;
    g_cellArea = b.cellArea;
    g_movePitch = b.movePitch;
    g_gridOrigin[0] = b.origin[0];
    g_gridOrigin[1] = b.origin[1];
    g_floorZ = b.floorZ;
    g_bottomZ = b.bottomZ;
    for (int i = 0; i < 3; ++i) {
        g_modelMax[i] = b.modelMax[i];
        g_workBoxMin[i] = b.boxMin[i];
        g_workBoxMax[i] = b.boxMax[i];
    }
    g_undoSnapshot = b.undo;
    if (IsToolNumber(g_currentToolNo)) SelectCurrentTool(g_currentToolNo, 0, g_pitch);
    if (!b.hadModel) {
        FreeWorkStorage();
        DropWorkBackup();
        return 1;
    }
    g_gridNx = b.nx;
    g_gridNy = b.ny;
    g_gridCells = b.nx * b.ny;
    g_gridLastCol = b.nx - 1;
    g_gridLastRow = b.ny - 1;
    if (AllocWorkStorage(1) == 0) {
        DropWorkBackup();
        return 0;
    }
    // The restored model is the live set in the first buffers; its spare set goes to the others.
    g_workZ = g_workZBuffer;
    g_cellAttr = g_cellAttrBuffer;
    std::copy(b.z.begin(), b.z.end(), g_workZ);
    std::copy(b.attr.begin(), b.attr.end(), g_cellAttr);
    if (g_cellLine != nullptr) {
        if (b.lines.size() == b.z.size())
            std::copy(b.lines.begin(), b.lines.end(), g_cellLine);
        else
            std::fill(g_cellLine, g_cellLine + g_gridCells, 0);
    }
    const auto spareRoom = static_cast<std::size_t>(WorkBufferCells());
    if (g_workZUndo != nullptr && g_cellAttrUndo != nullptr && b.spareZ.size() <= spareRoom &&
        b.spareAttr.size() <= spareRoom) {
        std::copy(b.spareZ.begin(), b.spareZ.end(), g_workZUndo);
        std::copy(b.spareAttr.begin(), b.spareAttr.end(), g_cellAttrUndo);
    }
    g_modelKind = b.modelKind;
    g_paintState = b.paintState;
    g_storageReady = 1;
    DropWorkBackup();
    return 1;
}

void DropWorkBackup() {
    s_backup = WorkBackup{};
}

bool HasWorkBackup() {
    return s_backup.taken;
}

}  // namespace kx
