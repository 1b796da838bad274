/*
 * Cuts, crops, turns, mirrors, moves and thins the work grid by rewriting the shared grid globals.
 * The edits do nothing unless EditableGrid holds. The crop, the turn and the move read heights
 * through SourceZ, while the Z cut and the thinning read g_workZ itself. CropWorkToBox ends in
 * CutZLevels when the Z levels matter for the kept cells. A quarter turn takes two calls:
 * RotateMirrorWork places the cells, and FinishQuarterTurn must follow to exchange the counts.
 */
#include "model/grid_edits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "model/command_line_request.h"
#include "model/edit_buffers.h"
#include "model/settings_values.h"
#include "model/view_values.h"
#include "model/work_grid.h"

namespace kx {

float g_cutLevels[2] = {0.0f, 0.0f};
double g_cutLimits[4] = {0.0, 0.0, 0.0, 0.0};
int g_xyzCutToBottom = 0;
int g_xyzCutBottomToMin = 0;
int g_rotateMirrorMode = ROTATE_90;
int g_moveMode = 1;

namespace {

// The buffers the edit reads: the undo copy just saved, or the grid itself when none is kept.
const float* SourceZ() {
    // Edits read here and write to g_workZ, so an undo copy must hold the same cells as the grid
    // when they start. Without one, source and target overlap and each edit has to allow for that.
    return UndoPairKept() ? OtherZBuffer() : g_workZ;
}
const CellAttribute* SourceAttr() {
    return UndoPairKept() ? OtherAttrBuffer() : g_cellAttr;
}

// -v without a negative zero: a turn and its inverse give back the very bytes of the extents.
double Negated(double v) {
    return 0.0 - v;
}

// Needs the new origin, pitch and last indices in place. The maximum is the position of the last
// column, not one past it: 3 columns at pitch 0.5 from 10 end at 11.
void SetMaxXYFromOrigin() {
    g_modelMax[0] = g_workBoxMax[0] = g_gridOrigin[0] + g_gridLastCol * g_pitch;
    g_modelMax[1] = g_workBoxMax[1] = g_gridOrigin[1] + g_gridLastRow * g_pitch;
}

}  // namespace

void CutZLevels() {
    if (!EditableGrid()) return;
    const float U = g_cutLevels[0], L = g_cutLevels[1];
    // Heights are floats, so the floor is narrowed too; against the double, floor cells would be
    // missed when g_floorZ has no exact float form, such as -0.1.
    const auto floor = static_cast<float>(g_floorZ);
    bool anyUnchanged = false;
    for (std::int32_t c = 0; c < g_gridCells; ++c) {
        const float z = g_workZ[c];
        float v = z;
        // Cells exactly at U count only when they drop to the floor; otherwise they already have
        // their final height.
        if (g_xyzCutToBottom ? z >= U : z > U)
            v = g_xyzCutToBottom ? floor : U;
        else if (g_xyzCutBottomToMin && z == floor)
            v = L;
        else if (z < L)
            v = L;
        // Compares bytes, so a NaN height, which fails every test above, counts as unchanged.
        if (std::memcmp(&v, &z, sizeof v) == 0) {
            anyUnchanged = true;
            continue;
        }
        g_workZ[c] = v;
        g_cellAttr[c] = 0;
        if (g_keepCellLines && g_cellLine != nullptr) g_cellLine[c] = 0;
        if (g_paintState == PAINT_ALL) g_paintState = PAINT_SOME;
    }
    // Changed cells lost their attribute above, so when none stayed as it was no painted cell is
    // left.
    if (!anyUnchanged) g_paintState = PAINT_NONE;
    g_modelMax[2] = U;
    g_floorZ = L;
    g_bottomZ = L;
}

namespace {

// The first and last kept column and row of a crop box; false when the box reaches beyond the
// work (it would read cells that do not exist) or keeps nothing.
bool CropRange(double minX, double minY, double maxX, double maxY, int& i0, int& i1, int& j0, int& j1) {
    if (!EditableGrid() || !(g_pitch > 0.0)) return false;
    const double q = 1.0 / g_pitch;
    // Rounded down, so that a corner before the first column counts as outside.
    const double fi0 = std::floor((minX - g_gridOrigin[0]) * q + 0.1);
    // The 0.1 lets a corner just short of a column count as that column: with origin 0 and pitch
    // 0.5, maxX 0.97 gives 2.04 and column 2, while 0.94 gives 1.98 and column 1.
    const double fi1 = std::floor((maxX - g_gridOrigin[0]) * q + 0.1);
    const double fj0 = std::floor((minY - g_gridOrigin[1]) * q + 0.1);
    const double fj1 = std::floor((maxY - g_gridOrigin[1]) * q + 0.1);
    // The negated comparisons also refuse NaN, and testing the doubles first keeps the casts to
    // int below in range.
    if (!(fi0 >= 0.0) || !(fj0 >= 0.0) || !(fi1 <= g_gridLastCol) || !(fj1 <= g_gridLastRow) || fi1 < fi0 ||
        fj1 < fj0)
        return false;
    i0 = static_cast<int>(fi0);
    i1 = static_cast<int>(fi1);
    j0 = static_cast<int>(fj0);
    j1 = static_cast<int>(fj1);
    return true;
}

}  // namespace

int CropBoxInsideWork(double minX, double minY, double maxX, double maxY) {
    int i0 = 0, i1 = 0, j0 = 0, j1 = 0;
    return CropRange(minX, minY, maxX, maxY, i0, i1, j0, j1) ? 1 : 0;
}

int CropWorkToBox(double minX, double minY, double maxX, double maxY) {
    int i0 = 0, i1 = 0, j0 = 0, j1 = 0;
    if (!CropRange(minX, minY, maxX, maxY, i0, i1, j0, j1)) return 0;
    const int oldNx = g_gridNx;
    const int nx = i1 - i0 + 1, ny = j1 - j0 + 1;

    // The picture stays where it was.
    if (i0 > 0) g_viewCentre[0] -= i0 * g_pitch;
    if (j0 > 0) g_viewCentre[1] -= j0 * g_pitch;

    const float* zSrc = SourceZ();
    const CellAttribute* aSrc = SourceAttr();
    // Without an undo copy the source is the grid itself: rows move towards lower indices only.
    for (int r = 0; r < ny; ++r) {
        const std::size_t from = static_cast<std::size_t>(j0 + r) * oldNx + i0;
        const std::size_t to = static_cast<std::size_t>(r) * nx;
        // A row can overlap its own old place: cutting column 0 from a width of 10 moves cells 1
        // to 9 onto 0 to 8, hence memmove.
        std::memmove(g_workZ + to, zSrc + from, static_cast<std::size_t>(nx) * sizeof(float));
        std::memmove(g_cellAttr + to, aSrc + from, static_cast<std::size_t>(nx));
        if (g_keepCellLines && g_cellLine != nullptr)
            std::memmove(g_cellLine + to, g_cellLine + from,
                         static_cast<std::size_t>(nx) * sizeof(std::int32_t));
    }
    g_gridOrigin[0] = g_workBoxMin[0] = g_gridOrigin[0] + i0 * g_pitch;
    g_gridOrigin[1] = g_workBoxMin[1] = g_gridOrigin[1] + j0 * g_pitch;
    g_gridNx = nx;
    g_gridNy = ny;
    g_gridLastCol = nx - 1;
    g_gridLastRow = ny - 1;
    g_gridCells = nx * ny;
    SetMaxXYFromOrigin();

    float top = -9999999.0f;
    for (std::int32_t c = 0; c < g_gridCells; ++c) top = std::max(top, g_workZ[c]);
    g_modelMax[2] = top;
    const float U = g_cutLevels[0];
    // The Z pass is skipped when no kept height lies above U, none at U would drop to the floor,
    // and the Z minimum equals the present bottom. g_modelMax[2] then keeps the measured top
    // instead of U.
    if (top <= U && !(g_xyzCutToBottom && U == top) && static_cast<double>(g_cutLevels[1]) == g_bottomZ)
        return 1;
    CutZLevels();
    return 1;
}

int RotateMirrorWork() {
    const int mode = g_rotateMirrorMode;
    if (mode < ROTATE_90 || mode > MIRROR_Y || !EditableGrid()) return 0;
    const auto cells = static_cast<std::size_t>(g_gridCells);
    std::vector<float> zCopy;
    std::vector<CellAttribute> aCopy;
    const float* zSrc = SourceZ();
    const CellAttribute* aSrc = SourceAttr();
    // Cells change places in both directions, so working in place would overwrite heights not yet
    // read. Both copies exist before the first write, which lets a lack of memory return with the
    // grid unchanged.
    if (zSrc == g_workZ) {
        try {
            zCopy.assign(g_workZ, g_workZ + cells);
            aCopy.assign(g_cellAttr, g_cellAttr + cells);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        zSrc = zCopy.data();
        aSrc = aCopy.data();
    }
    const int nx = g_gridNx, ny = g_gridNy, cL = nx - 1, rL = ny - 1;
    for (int r = 0; r < ny; ++r) {
        for (int q = 0; q < nx; ++q) {
            std::size_t t = 0;
            // Quarter turns already write rows of ny cells. In a grid 3 wide and 2 high, ROTATE_90
            // sends column 2 of row 0 to 2 * 2 + 1 = 5, the last cell of the new 2 by 3 grid.
            switch (mode) {
                case ROTATE_90:
                    t = static_cast<std::size_t>(q) * ny + (rL - r);
                    break;
                case ROTATE_180:
                    t = static_cast<std::size_t>(rL - r) * nx + (cL - q);
                    break;
                case ROTATE_MINUS_90:
                    t = static_cast<std::size_t>(cL - q) * ny + r;
                    break;
                case MIRROR_X:
                    t = static_cast<std::size_t>(r) * nx + (cL - q);
                    break;
                default:
                    t = static_cast<std::size_t>(rL - r) * nx + q;
                    break;
            }
            const std::size_t s = static_cast<std::size_t>(r) * nx + q;
            g_workZ[t] = zSrc[s];
            g_cellAttr[t] = aSrc[s];
        }
    }
    const double ox = g_gridOrigin[0], oy = g_gridOrigin[1];
    const double mx = g_modelMax[0], my = g_modelMax[1];
    // The new minimum is the old extreme that the turn carries there: X 0 to 2 and Y 0 to 1 give
    // (-1, 0) for ROTATE_90. A mirror sets one axis; the other is copied from g_workBoxMin below,
    // so that must already equal the origin.
    switch (mode) {
        case ROTATE_90:
            g_workBoxMin[0] = Negated(my);
            g_workBoxMin[1] = ox;
            break;
        case ROTATE_180:
            g_workBoxMin[0] = Negated(mx);
            g_workBoxMin[1] = Negated(my);
            break;
        case ROTATE_MINUS_90:
            g_workBoxMin[0] = oy;
            g_workBoxMin[1] = Negated(mx);
            break;
        case MIRROR_X:
            g_workBoxMin[0] = Negated(mx);
            break;
        default:
            g_workBoxMin[1] = Negated(my);
            break;
    }
    g_gridOrigin[0] = g_workBoxMin[0];
    g_gridOrigin[1] = g_workBoxMin[1];
    // After a quarter turn these maxima still rest on the old counts; FinishQuarterTurn sets them
    // again.
    SetMaxXYFromOrigin();
    ClearCellLineNumbers();
    return 1;
}

// The exchange is unconditional, so call this once after a quarter turn and not after ROTATE_180
// or a mirror.
int FinishQuarterTurn() {
    std::swap(g_gridNx, g_gridNy);
    g_gridLastCol = g_gridNx - 1;
    g_gridLastRow = g_gridNy - 1;
    g_gridCells = g_gridNx * g_gridNy;
    SetMaxXYFromOrigin();
    return AllocWorkStorage(0);
}

void MoveWork() {
    if (!EditableGrid()) return;
    const float* source = SourceZ();
    double dz = 0.0;
    if (g_moveMode == 1) {
        g_gridOrigin[0] = g_workBoxMin[0] = g_gridOrigin[0] + g_moveShift[0];
        g_gridOrigin[1] = g_workBoxMin[1] = g_gridOrigin[1] + g_moveShift[1];
        dz = g_moveShift[2];
        g_floorZ = g_workBoxMin[2] = g_floorZ + dz;
        g_modelMax[2] = g_workBoxMax[2] = g_modelMax[2] + dz;
        g_bottomZ += dz;
    } else {
        g_gridOrigin[0] = g_workBoxMin[0] = g_movePosition[0];
        g_gridOrigin[1] = g_workBoxMin[1] = g_movePosition[1];
        // Must be taken before g_bottomZ is overwritten: a bottom of -20 moved to 0 gives dz = 20,
        // which then lifts the top and the cells.
        dz = g_movePosition[2] - g_bottomZ;
        g_floorZ = g_workBoxMin[2] = g_movePosition[2];
        g_modelMax[2] = g_workBoxMax[2] = g_modelMax[2] + dz;
        g_bottomZ = g_movePosition[2];
    }
    for (std::int32_t c = 0; c < g_gridCells; ++c) g_workZ[c] = static_cast<float>(source[c] + dz);
    SetMaxXYFromOrigin();
}

int ThinWorkGrid() {
    const int k = g_thinCount;
    if (k < 2 || !EditableGrid()) return 0;
    const int cL = g_gridLastCol, rL = g_gridLastRow, oldNx = g_gridNx;
    // With last column 10 and k = 4, columns 0, 4 and 8 remain. g_thinXEdge adds a fourth, whose
    // index 12 is clamped to old column 10 in the copy.
    int nx = cL / k + 1, ny = rL / k + 1;
    if (g_thinXEdge && (cL / k) * k < cL) nx = cL / k + 2;
    if (g_thinYEdge && (rL / k) * k < rL) ny = rL / k + 2;
    g_pitch = k * g_pitch;
    // Every new cell lies at or before its old cell in row order, so the copy runs in place.
    const bool lines = g_keepCellLines && g_cellLine != nullptr;
    for (int r = 0; r < ny; ++r) {
        const int oldRow = std::min(r * k, rL);
        for (int q = 0; q < nx; ++q) {
            const std::size_t from = static_cast<std::size_t>(oldRow) * oldNx + std::min(q * k, cL);
            const std::size_t to = static_cast<std::size_t>(r) * nx + q;
            g_workZ[to] = g_workZ[from];
            g_cellAttr[to] = g_cellAttr[from];
            if (lines) g_cellLine[to] = g_cellLine[from];
        }
    }
    g_gridNx = nx;
    g_gridNy = ny;
    // SetMaxXYFromOrigin would be wrong here, because g_gridLastCol and g_gridLastRow still
    // describe the old grid.
    g_modelMax[0] = g_gridOrigin[0] + (nx - 1) * g_pitch;
    g_modelMax[1] = g_gridOrigin[1] + (ny - 1) * g_pitch;
    return 1;
}

// Repeats the initial values of the definitions above; change both together.
void ResetGridEdits() {
    g_cutLevels[0] = g_cutLevels[1] = 0.0f;
    for (double& v : g_cutLimits) v = 0.0;
    g_xyzCutToBottom = 0;
    g_xyzCutBottomToMin = 0;
    g_rotateMirrorMode = ROTATE_90;
    g_moveMode = 1;
}

}  // namespace kx
