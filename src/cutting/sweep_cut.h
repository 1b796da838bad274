#pragma once
// What the branches of the segment sweep share: the cell range of an interval, and the cut of one
// cell with the sweep's bookkeeping. Internal to the cutting engine.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "cutting/cell_reprojection.h"
#include "cutting/cut_results.h"
#include "model/services.h"

namespace kx::sweep {

// The cells of the interval [lo, hi] of grid coordinates along an axis of n cells at 1/k pitch:
// first = ceil(lo k), last = trunc(hi k), clamped to the grid. False when the interval misses the
// grid (or an end is not a number), true with first <= last or an empty range otherwise.
inline bool CellRange(double lo, double hi, double k, int n, int& first, int& last) {
    const double f = std::ceil(lo * k);
    const double l = std::trunc(hi * k);
    if (!(f < n) || !(l >= 0.0)) return false;
    first = static_cast<int>(std::max(f, 0.0));
    last = static_cast<int>(std::min(l, static_cast<double>(n - 1)));
    return true;
}

// One cut of the sweep: the grid, the values every cut cell takes and what the cuts found.
struct Cutter {
    float* z = nullptr;
    std::uint8_t* attr = nullptr;
    std::int32_t* lines = nullptr;
    int nx = 0;
    int lastCol = 0;
    int lastRow = 0;
    double pitch = 1.0;
    int reproject = 0;  // RUN_SKIP with a display: every cut cell is re-projected
    int display = 0;    // not no-display: the watched cell counts
    std::uint8_t pen = 0;
    int keepLines = 0;
    std::int32_t lineValue = 0;
    int radiusMark = 0;  // CHECK RADIUS OFFSET PENKI with a compensation alarm pending
    int rapidMark = 0;   // INTERFERENCE on and a rapid or too-fast move (not for arcs)
    int holderZones = 0; // the full rule: cells reached beyond the cutting radius are flagged
    int arborCheck = 0;
    double cuttingRadiusSq = 0.0;
    double neckRadiusSq = 0.0;
    double holderRadiusSq = 0.0;
    double tipZ = 0.0;  // the end tip's Z, for the contact extent
    std::int64_t watchedCell = -1;
    float watchedHeight = 0.0f;
    int cutPointFirstOnly = 0;
    // Found.
    int cut = 0;
    int hitTaper = 0;
    int hitArbor = 0;
    int watchedCut = 0;

    // The cell (col, row) gets the surface height h, reached at squared distance d2 from the
    // tool axis; nothing happens unless h lies below the cell.
    void Cell(int col, int row, float h, double d2) {
        const std::int64_t idx = static_cast<std::int64_t>(row) * nx + col;
        const float old = z[idx];
        if (!(h < old)) return;
        if (display && idx == watchedCell && (cutPointFirstOnly == 0 || watchedHeight == old)) watchedCut = 1;
        z[idx] = h;
        if (reproject) ReprojectCell(col, row, idx, h);
        attr[idx] = pen;
        if (keepLines) lines[idx] = lineValue;
        if (radiusMark) MarkInterferenceCells(attr, nx, lastCol, lastRow, idx, col, row);
        if (rapidMark) MarkInterferenceCells(attr, nx, lastCol, lastRow, idx, col, row);
        cut = 1;
        if (!holderZones || d2 <= cuttingRadiusSq) return;
        HolderZone(idx, col, row, h, d2);
    }

    // The neck or the holder reached the cell.
    void HolderZone(std::int64_t idx, int col, int row, float h, double d2);
};

}  // namespace kx::sweep

namespace kx {
struct SweepMove;
}

namespace kx::sweep {

// The frame of one sweep: start and end tips in the grid frame, the footprint radius, the grid
// and the model top.
struct Frame {
    double S[3] = {0, 0, 0};
    double E[3] = {0, 0, 0};
    double R = 0.0;   // footprint radius of a constant-Z move (0 otherwise)
    double R2 = 0.0;
    double zc = 0.0;  // corner-centre Z: S.z + the corner centre height
    double k = 1.0;   // 1 / pitch
    double pitch = 1.0;
    int nx = 0;
    int ny = 0;
    double top = 0.0;  // the model top Z
};

// A point of the machine frame in the grid frame (the axes of the controller's mapping, the work
// offset added, the grid origin and, on the tool axis, the SHIFT taken off).
void ToGridFrame(const double machine[3], double out[3]);

// The underside of the current tool at r squared (all zones, single precision).
float Underside(double tipZ, double cornerCentreZ, double r2);

// A straight move with a change of Z, ball tool.
int SweepBallRamp(Cutter& c, const Frame& f);
// An arc; the move's negative start radius is normalised first.
int SweepArc(Cutter& c, const Frame& f, SweepMove& m);

}  // namespace kx::sweep
