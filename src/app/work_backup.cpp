/*
 * Keeps a single copy of the work model in memory so that it can be brought back later.
 * TakeWorkBackup copies the grid's scalars, the live cells and the spare undo set into s_backup;
 * RestoreWorkBackup writes them back into g_workGrid and the related globals and then uses the
 * backup up. A state without a model can be backed up too, and restoring it frees the work
 * storage. A new backup replaces the earlier one.
 */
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

// Holds its own copies of the cell arrays, so it stays valid when the grid's storage is freed or
// reallocated. The vectors stay empty when hadModel is false, and the spare ones also when there
// is no separate spare set.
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
    // A missing source array becomes an empty vector, which RestoreWorkBackup recognises by its
    // size.
    if (from == nullptr) {
        to.clear();
        return;
    }
    to.assign(from, from + n);
}

}  // namespace

int TakeWorkBackup() {
    const WorkGrid& grid = g_workGrid;
    // The old copy goes first, so two backups never take up memory together. If this call fails,
    // the earlier backup is lost as well.
    DropWorkBackup();
    WorkBackup& b = s_backup;
    // Counts as a model only when the storage is ready and the buffers hold at least grid.cells
    // cells; otherwise the copies below could read past their end.
    b.hadModel = grid.modelKind > 0 && grid.storageReady && grid.z != nullptr && grid.cells > 0 &&
                 WorkBufferCells() >= grid.cells;
    b.nx = grid.nx;
    b.ny = grid.ny;
    b.pitch = grid.pitch;
    b.requestedPitch = grid.requestedPitch;
    b.cellArea = grid.cellArea;
    b.movePitch = g_movePitch;
    b.origin[0] = grid.origin[0];
    b.origin[1] = grid.origin[1];
    b.floorZ = grid.floorZ;
    b.bottomZ = grid.bottomZ;
    for (int i = 0; i < 3; ++i) {
        b.modelMax[i] = grid.modelMax[i];
        b.boxMin[i] = grid.workBoxMin[i];
        b.boxMax[i] = grid.workBoxMax[i];
    }
    b.modelKind = grid.modelKind;
    b.paintState = grid.paintState;
    b.undo = g_undoSnapshot;
    if (b.hadModel) {
        const std::size_t n = static_cast<std::size_t>(grid.cells);
        // The spare set may describe a larger grid than the current one (an undo of a crop).
        const std::size_t spare = static_cast<std::size_t>(std::max<std::int64_t>(
            0, std::min<std::int64_t>(static_cast<std::int64_t>(b.undo.nx) * b.undo.ny, WorkBufferCells())));
        // The live set may lie in either pair of buffers, so the spare set is whichever pair
        // grid.z and grid.attr do not point to.
        const float* otherZ = grid.z == grid.zBuffer ? grid.zUndo : grid.zBuffer;
        const CellAttribute* otherA = grid.attr == grid.attrBuffer ? grid.attrUndo : grid.attrBuffer;
        try {
            CopyOut(grid.z, n, b.z);
            CopyOut(grid.attr, n, b.attr);
            CopyOut(grid.line, n, b.lines);
            // Copied only when both spare arrays are distinct from the live ones, so that heights
            // and attributes stay a pair.
            if (otherZ != grid.z && otherA != grid.attr) {
                CopyOut(otherZ, spare, b.spareZ);
                CopyOut(otherA, spare, b.spareAttr);
            }
        } catch (const std::bad_alloc&) {
            // A half-filled backup is thrown away; the grid itself has not been changed.
            DropWorkBackup();
            return 0;
        }
    }
    // Set last, so that only a complete backup can ever be restored.
    b.taken = true;
    return 1;
}

int RestoreWorkBackup() {
    WorkGrid& grid = g_workGrid;
    WorkBackup& b = s_backup;
    if (!b.taken) return 0;
    grid.pitch = b.pitch;
    grid.requestedPitch = b.requestedPitch;
    grid.cellArea = b.cellArea;
    g_movePitch = b.movePitch;
    grid.origin[0] = b.origin[0];
    grid.origin[1] = b.origin[1];
    grid.floorZ = b.floorZ;
    grid.bottomZ = b.bottomZ;
    for (int i = 0; i < 3; ++i) {
        grid.modelMax[i] = b.modelMax[i];
        grid.workBoxMin[i] = b.boxMin[i];
        grid.workBoxMax[i] = b.boxMax[i];
    }
    g_undoSnapshot = b.undo;
    // Selected again only after grid.pitch has its old value back, because the pitch is passed
    // along with the tool.
    if (IsToolNumber(g_currentToolNo)) SelectCurrentTool(g_currentToolNo, 0, grid.pitch);
    if (!b.hadModel) {
        FreeWorkStorage();
        DropWorkBackup();
        return 1;
    }
    grid.nx = b.nx;
    grid.ny = b.ny;
    // Derived again from nx and ny: a grid of 200 by 150 gives 30000 cells, last column 199 and
    // last row 149.
    grid.cells = b.nx * b.ny;
    grid.lastCol = b.nx - 1;
    grid.lastRow = b.ny - 1;
    // A failure here also returns 0, but by now the scalars and dimensions have been replaced and
    // the backup is gone, so the call cannot be repeated.
    if (AllocWorkStorage(1) == 0) {
        DropWorkBackup();
        return 0;
    }
    // The restored model is the live set in the first buffers; its spare set goes to the others.
    grid.z = grid.zBuffer;
    grid.attr = grid.attrBuffer;
    std::copy(b.z.begin(), b.z.end(), grid.z);
    std::copy(b.attr.begin(), b.attr.end(), grid.attr);
    if (grid.line != nullptr) {
        // Line numbers are copied only when there is one for each height. A backup taken without a
        // line array gives zeros instead of leftovers.
        if (b.lines.size() == b.z.size())
            std::copy(b.lines.begin(), b.lines.end(), grid.line);
        else
            std::fill(grid.line, grid.line + grid.cells, 0);
    }
    const auto spareRoom = static_cast<std::size_t>(WorkBufferCells());
    // The spare set is put back only when both buffers exist and have room for it, since its size
    // can differ from the live grid's.
    if (grid.zUndo != nullptr && grid.attrUndo != nullptr && b.spareZ.size() <= spareRoom &&
        b.spareAttr.size() <= spareRoom) {
        std::copy(b.spareZ.begin(), b.spareZ.end(), grid.zUndo);
        std::copy(b.spareAttr.begin(), b.spareAttr.end(), grid.attrUndo);
    }
    grid.modelKind = b.modelKind;
    grid.paintState = b.paintState;
    grid.storageReady = 1;
    DropWorkBackup();
    return 1;
}

void DropWorkBackup() {
    // Assigning a fresh object releases the memory of the vectors, which clearing them would keep
    // reserved.
    s_backup = WorkBackup{};
}

// Also true for a backup of a state that had no model.
bool HasWorkBackup() {
    return s_backup.taken;
}

}  // namespace kx
