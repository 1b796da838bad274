/*
 * Edits the work grid around a target cell and keeps the cells' screen points, the dirty area and
 * the picked-point list in step with it. ApplyRepairToolAtCell turns one cursor cell into one or
 * more steps; a step changes a patch of cells, hands each changed cell to Reproject and then asks
 * for a redraw. The last cell and the pen flag of the last picked point carry over between calls
 * and decide whether a grinder call continues a stroke, while the grinder level carries the height
 * it grinds to.
 */
#include "model/repair_tools.h"

#include <algorithm>
#include <cmath>

#include "model/picked_points.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/view_values.h"
#include "model/work_grid.h"

namespace kx {

float g_grinderLevel = kGrinderLevelUnset;
double g_lastEditPoint[3] = {0.0, 0.0, 0.0};
int g_lastPickedCell[2] = {-1, -1};

namespace {

void GrowDirty(int x, int y) {
    g_dirtyRect.maxX = std::max(g_dirtyRect.maxX, x);
    g_dirtyRect.maxY = std::max(g_dirtyRect.maxY, y);
    g_dirtyRect.minX = std::min(g_dirtyRect.minX, x);
    g_dirtyRect.minY = std::min(g_dirtyRect.minY, y);
}

// Pen flag 1 on the last point means the stroke goes on. Clearing it makes the next grinder call
// start at its own cell instead of filling a line across the gap.
void EndStroke() {
    if (g_pathPointCount > 0 && g_pathPenFlags != nullptr) g_pathPenFlags[g_pathPointCount - 1] = 0;
}

// One cell changed: its screen point follows, and the dirty area covers the old and the new point
// of a lattice node (a cell between nodes is drawn only as part of a node's quad).
void Reproject(int col, int row, float z) {
    if (EnsureLatticePoints() == nullptr) return;
    const std::size_t c = static_cast<std::size_t>(row) * g_gridNx + col;
    const auto cells = static_cast<std::size_t>(g_gridCells);
    const int step = std::max(1, g_latticeStep);
    // The last column and row count as nodes even off the step: with step 4 and last column 10,
    // the node columns are 0, 4, 8 and 10.
    const bool node = (col % step == 0 || col == g_gridLastCol) && (row % step == 0 || row == g_gridLastRow);
    // The old point has to be taken in before it is overwritten below, or the place the surface
    // has left would not be redrawn.
    if (node) GrowDirty(g_latticePoints[c], g_latticePoints[c + cells]);
    std::int16_t sx, sy;
    ProjectWithView(g_viewProjection, col * g_pitch, row * g_pitch, z, sx, sy);
    g_latticePoints[c] = sx;
    g_latticePoints[c + cells] = sy;
    GrowDirty(sx, sy);
}

}  // namespace

RepairResult ApplyRepairToolAtCell(int kind, float amount, float width, int pen, int col, int row) {
    RepairResult result;
    if (g_modelKind == MODEL_NONE || amount == 0.0f || g_workZ == nullptr || g_cellAttr == nullptr)
        return result;
    if (kind < REPAIR_WELDING || kind > REPAIR_PAPER || !(g_pitch > 0.0)) return result;
    if (col < 0 || row < 0 || col >= g_gridNx || row >= g_gridNy) {
        EndStroke();
        return result;
    }
    // A cursor resting on one cell must not add the amount again with every mouse message.
    if (g_pathPointCount > 0 && col == g_lastPickedCell[0] && row == g_lastPickedCell[1]) return result;
    const CellAttribute penByte = PenCodeTable[static_cast<std::size_t>(std::clamp(pen, 0, 8))];
    const bool listFull = g_pathPointCount >= kPathPointCapacity;

    // A grinder stroke in progress is filled in from the last cell, so a fast mouse leaves no gap.
    int startCol = col, startRow = row;
    if (kind == REPAIR_GRINDER && g_pathPointCount > 0 && g_pathPenFlags != nullptr &&
        g_pathPenFlags[g_pathPointCount - 1] == 1 && g_lastPickedCell[0] >= 0) {
        startCol = g_lastPickedCell[0];
        startRow = g_lastPickedCell[1];
    }
    const int dc = col - startCol, dr = row - startRow;
    // The rounded distance in cells gives the number of steps: from (10, 10) to (13, 14) it is 5,
    // at (10, 10), (11, 11), (11, 12), (12, 13) and the target. With no stroke to continue the
    // distance is 0, and max makes it one step at the target.
    const int n =
        std::max(1, static_cast<int>(std::trunc(0.5 + std::sqrt(static_cast<double>(dc * dc + dr * dr)))));
    const float inverse = 1.0f / static_cast<float>(n);
    g_stepState = 0;

    // The reach is cut to whole cells: width 5 at pitch 1 gives 2, a patch of 5 x 5 cells. A width
    // below two pitches gives 0 and touches the centre cell alone.
    const int R = static_cast<int>(std::trunc(static_cast<double>(width) * 0.5 / g_pitch));
    const double spot2 = static_cast<double>(width) * width * 0.25;
    for (int s = 1; s <= n; ++s) {
        int tc = col, tr = row;
        if (s < n) {
            tc =
                static_cast<int>(std::trunc(static_cast<float>(startCol) +
                                            static_cast<float>(dc) * static_cast<float>(s) * inverse + 0.1f));
            tr =
                static_cast<int>(std::trunc(static_cast<float>(startRow) +
                                            static_cast<float>(dr) * static_cast<float>(s) * inverse + 0.1f));
            tc = std::clamp(tc, 0, g_gridLastCol);
            tr = std::clamp(tr, 0, g_gridLastRow);
        }
        const float z = g_workZ[static_cast<std::size_t>(tr) * g_gridNx + tc];
        if (kind == REPAIR_WELDING) g_stepState = 4;
        // Once a level is set, a step runs only if its centre lies above it by no more than the
        // depth. With level 10 and amount -0.5, a centre at 10.3 is ground, while one at 10.8 or
        // at 10 skips the step.
        if (kind == REPAIR_GRINDER && g_grinderLevel != kGrinderLevelUnset &&
            !(z > g_grinderLevel && z + amount <= g_grinderLevel))
            continue;
        if (kind == REPAIR_GRINDER) result.grinderWorked = 1;
        ++result.stepsApplied;

        // The edit point, in program coordinates.
        g_lastEditPoint[0] = g_gridOrigin[0] + tc * g_pitch - g_workOffset[0];
        g_lastEditPoint[1] = g_gridOrigin[1] + tr * g_pitch - g_workOffset[1];
        g_lastEditPoint[2] = (kind == REPAIR_GRINDER && g_grinderLevel != kGrinderLevelUnset)
                                 ? g_grinderLevel - g_workOffset[2]
                                 : z + amount - g_workOffset[2];
        // Each step of a call writes the same slot, because the count moves on once after the
        // loop; the point of the last applied step is the one that stays.
        if (!listFull && g_pathPoints != nullptr && g_pathPenFlags != nullptr) {
            float* p = g_pathPoints + static_cast<std::size_t>(g_pathPointCount) * 3;
            for (int a = 0; a < 3; ++a) p[a] = static_cast<float>(g_lastEditPoint[a]);
            g_pathPenFlags[g_pathPointCount] = 1;
        }

        g_modelKind = MODEL_GRID;
        // Starts inside out, so that the first point grown into it sets all four sides.
        g_dirtyRect = DirtyRect{-9999, -9999, 9999, 9999};
        for (int c = std::max(0, tc - R); c <= std::min(g_gridLastCol, tc + R); ++c) {
            for (int r = std::max(0, tr - R); r <= std::min(g_gridLastRow, tr + R); ++r) {
                // Only welding trims the square to a disc: with width 5 and cell area 1 the limit
                // is 6.25, so offset (2, 1) at 5 stays and corner (2, 2) at 8 drops out.
                if (kind == REPAIR_WELDING &&
                    static_cast<double>((tr - r) * (tr - r) + (tc - c) * (tc - c)) * g_cellArea > spot2)
                    continue;
                const std::size_t cell = static_cast<std::size_t>(r) * g_gridNx + c;
                float& zc = g_workZ[cell];
                if (kind == REPAIR_GRINDER && g_grinderLevel != kGrinderLevelUnset) {
                    // Each cell passes the same test as the centre, so a tall wall beside the bump
                    // keeps its height.
                    if (!(zc + amount <= g_grinderLevel && g_grinderLevel < zc)) continue;
                    zc = g_grinderLevel;
                } else {
                    zc += amount;
                    // The first cell visited, at the lowest column and row of the patch, fixes the
                    // level; the rest of this patch is already measured against it.
                    if (kind == REPAIR_GRINDER) g_grinderLevel = zc;
                }
                g_cellAttr[cell] = penByte;
                if (g_keepCellLines && g_cellLine != nullptr) g_cellLine[cell] = 0;
                // The status panel's top Z never lies below the welded surface.
                if (kind == REPAIR_WELDING && zc > g_modelMax[2]) g_modelMax[2] = zc;
                Reproject(c, r, zc);
            }
        }
        RedrawDirtyRegion(0);
    }

    if (!listFull) {
        if (result.stepsApplied > 0) ++g_pathPointCount;
        // Remembered even when no step was applied, so the next fill-in starts from here.
        g_lastPickedCell[0] = col;
        g_lastPickedCell[1] = row;
    } else {
        // The edit has been made although its point found no room; the list then starts again from
        // empty.
        g_pathPointCount = 0;
        g_lastPickedCell[0] = g_lastPickedCell[1] = -1;
    }
    g_stepState = 0;
    return result;
}

void ResetRepairTools() {
    g_grinderLevel = kGrinderLevelUnset;
    g_lastEditPoint[0] = g_lastEditPoint[1] = g_lastEditPoint[2] = 0.0;
    g_lastPickedCell[0] = g_lastPickedCell[1] = -1;
}

}  // namespace kx
