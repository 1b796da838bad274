/*
 * Answers height questions by scanning the work grid under a tool footprint, without cutting. A
 * query first turns its X-Y box into a clamped range of cells. A contact probe then walks each row
 * outward from the tool axis in two halves, measures the tool's underside above the cells that
 * stand high enough to matter, and lifts the tip wherever one stands above it. Both contact
 * queries rebuild the shared tool profile first, because the helpers read it and the envelope as
 * globals. The search for a cell above a height uses neither and compares plain cell heights.
 */
#include "cutting/height_probes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "cutting/tool_profile.h"
#include "definitions/current_tool.h"
#include "definitions/tool_settings.h"
#include "model/run_values.h"
#include "model/work_grid.h"

namespace kx {

namespace {

// Start value of the running maximum over a move. It also comes back as the answer when an
// axis-parallel move's footprints all miss the grid.
constexpr double kNoHeight = -9999999.0;

// A cell index from a grid coordinate times 1/pitch, clamped far outside the grid first so that
// huge or non-numeric coordinates from a program convert safely.
int CellFloor(double v) {
    // Written as a negated comparison so that NaN, which fails every comparison, lands here too
    // instead of reaching the integer cast.
    if (!(v > -1.0e9)) return -1000000000;
    if (v > 1.0e9) return 1000000000;
    return static_cast<int>(v);
}
int CeilCell(double v) {
    return CellFloor(std::ceil(v));
}
int TruncCell(double v) {
    return CellFloor(std::trunc(v));
}

// The default range is empty: each last index lies below its first, so a loop over it does
// nothing.
struct CellRange {
    int firstCol = 0, lastCol = -1, firstRow = 0, lastRow = -1;
};

// The cells whose centres lie in [x0, x1] x [y0, y1] (grid coordinates), clamped to the grid;
// false when the box misses the grid.
bool CellsInBox(double x0, double x1, double y0, double y1, CellRange& r) {
    if (!(g_pitch > 0.0) || g_workZ == nullptr || g_gridNx <= 0 || g_gridNy <= 0) return false;
    const double inv = 1.0 / g_pitch;
    // Rounding the low edge up and the high edge down keeps only centres inside the box. With
    // pitch 0.5, X from 1.2 to 2.6 becomes 2.4 to 5.2, hence columns 3 to 5, centred at 1.5 to
    // 2.5.
    r.firstCol = CeilCell(x0 * inv);
    r.lastCol = TruncCell(x1 * inv);
    r.firstRow = CeilCell(y0 * inv);
    r.lastRow = TruncCell(y1 * inv);
    if (r.firstCol >= g_gridNx || r.lastCol < 0 || r.firstRow >= g_gridNy || r.lastRow < 0) return false;
    r.firstCol = std::max(r.firstCol, 0);
    r.firstRow = std::max(r.firstRow, 0);
    r.lastCol = std::min(r.lastCol, g_gridNx - 1);
    r.lastRow = std::min(r.lastRow, g_gridNy - 1);
    // A box can lie over the grid and still hold no centre: with pitch 0.5, X from 1.1 to 1.4
    // gives first column 3 and last column 2.
    return r.firstCol <= r.lastCol && r.firstRow <= r.lastRow;
}

float CellHeight(int col, int row) {
    // Rows are stored one after another. The indices are widened before the product so that a
    // large grid cannot overflow int, and they are not checked here, so callers must pass cells
    // from a clamped range.
    return g_workZ[static_cast<std::size_t>(row) * static_cast<std::size_t>(g_gridNx) + static_cast<std::size_t>(col)];
}

// The half side of the square around the tool axis that the probe examines.
double FootprintHalfSide() {
    const ToolEnvelope& e = g_toolEnvelope;
    const double plain = std::max(e.footprintRadius, e.neckRadius);
    if (g_arborCheckMode == ARBOR_CHECK_NO) return plain;
    if (g_arborCheckAttachment != 0) return e.attachOuterHalfWidth;
    if (e.holderPresent != 0) {
        // The upper clamp leaves room for the count + 1 index used below. With three stages the
        // radius comes from entry 3, or from entry 4 when the form is ARBOR_FORM_ARBOR3 and the
        // third stage is flagged.
        const int count = std::clamp(e.holderCount, 0, kHolderStageSlots - 2);
        const bool cone = e.holderForm == ARBOR_FORM_ARBOR3 && count > 0 && count - 1 < kArborStages &&
                          e.holderStageFlags[static_cast<std::size_t>(count - 1)] != 0;
        return e.holderStageRadius[static_cast<std::size_t>(cone ? count + 1 : count)];
    }
    return plain;
}

// The neck's underside for the probe: measured from the radii grown by the clearance, so that a
// larger clearance never lets the tool sink lower.
double GrownNeckUnderside(const ToolEnvelope& e, const ToolProfile& p, double tip, double eDist, double e2) {
    if (p.lengthForm == PROFILE_LENGTH3) {
        if (e2 <= p.taperRadiusSq) {
            double u = tip + p.underNeck;
            // The rise starts at the grown radius, not the plain one, so the ring between them
            // stays flat. With a grown radius of 5.5, a reduced distance of 6 and a slope of 2,
            // the underside rises by 1.
            if (e2 > e.grownCuttingRadiusSq) u += (eDist - e.grownCuttingRadius) * p.taperSlope;
            return u;
        }
        double u = tip + p.underNeck + p.taperLength;
        if (e2 > e.grownTaperRadiusSq) u += (eDist - e.grownTaperRadius) * p.neckSlope;
        return u;
    }
    double u = tip + p.underNeck;
    if (e2 > e.grownCuttingRadiusSq) u += (eDist - e.grownCuttingRadius) * p.neckSlope;
    return u;
}

enum class CellVerdict { Measured, Ignored, EndOfHalfRow };

// The underside above one cell for the tip at `tip`.
CellVerdict UndersideAt(double dx, double dy, double tip, double& u) {
    const ToolEnvelope& e = g_toolEnvelope;
    const ToolProfile& p = g_toolProfile;
    const double eDist = std::sqrt(dx * dx + dy * dy) - g_toolClearance;
    // A cell closer to the axis than the clearance has a negative reduced distance. It must count
    // as zero, since squaring -0.3 would place it 0.3 away from the axis.
    const double e2 = eDist > 0.0 ? eDist * eDist : 0.0;
    const bool attachment = g_arborCheckAttachment != 0;
    if (g_arborCheckMode == ARBOR_CHECK_NO) {
        // Distance only grows along a half-row, so the first cell past the outermost radius ends
        // it. When the attachment is checked, the holder radius cannot end the row, because the
        // attachment may still cover cells farther out.
        if (e2 > p.cuttingRadiusSq) return CellVerdict::EndOfHalfRow;
    } else if (e2 > p.holderRadiusSq && !attachment) {
        return CellVerdict::EndOfHalfRow;
    }
    if (e2 <= p.bottomRadiusSq || e2 <= p.cornerOuterRadiusSq || e2 <= p.cuttingRadiusSq) {
        u = CutterUndersideSq(p, tip, tip + p.cornerCentreHeight, e2);
        return CellVerdict::Measured;
    }
    if (e2 <= p.neckRadiusSq) {
        u = GrownNeckUnderside(e, p, tip, eDist > 0.0 ? eDist : 0.0, e2);
        return CellVerdict::Measured;
    }
    if (p.holderPresent != 0 && e2 <= p.holderRadiusSq) {
        u = static_cast<double>(HolderUnderside(p, tip, e2));
        return CellVerdict::Measured;
    }
    if (!attachment) return CellVerdict::Ignored;
    const double ax = std::fabs(dx), ay = std::fabs(dy);
    if (ax > e.attachOuterHalfWidth || ay > e.attachOuterHalfWidth) return CellVerdict::Ignored;
    const int count = std::clamp(g_currentTool.attachment.stageCount, 0, kAttachStageSlots - 1);
    int k = 1;
    // Finds the first stage whose square contains the cell; the last stage is taken untested. With
    // three stages and half widths 20 and 30 for stages 1 and 2, a cell at (25, 10) fails stage 1,
    // fits stage 2 and reads height entry 1.
    while (k < count && !(ax <= e.attachStageHalfWidth[static_cast<std::size_t>(k)] &&
                          ay <= e.attachStageHalfWidth[static_cast<std::size_t>(k)]))
        ++k;
    u = tip + e.attachStageHeight[static_cast<std::size_t>(k - 1)];
    return CellVerdict::Measured;
}

// One half-row from column `from` to `to` (inclusive, in the direction of the step): lifts the
// tip over every cell that stands above the underside.
void ProbeHalfRow(int row, int from, int to, int step, double x, double y, float& tip) {
    float uPrev = tip;
    const double cy = row * g_pitch - y;
    for (int col = from; step > 0 ? col <= to : col >= to; col += step) {
        const float z = CellHeight(col, row);
        // A cell no higher than the underside last measured nearer the axis is skipped without a
        // square root. This relies on the underside not dropping on the way outward, so the
        // half-row must be walked away from the axis.
        if (z <= uPrev) continue;
        double u = 0.0;
        const CellVerdict v = UndersideAt(col * g_pitch - x, cy, static_cast<double>(tip), u);
        if (v == CellVerdict::EndOfHalfRow) return;
        if (v == CellVerdict::Ignored) continue;
        const float U = static_cast<float>(u);
        uPrev = U;
        // The underside moves with the tip, so lifting by the difference just clears the cell: tip
        // 10, underside 10.5 and cell 12 give tip 11.5. The tip never comes down again, so cells
        // already passed stay clear.
        if (z > U) tip += z - U;
    }
}

float ProbeAt(double x, double y, float startZ) {
    const double j = FootprintHalfSide();
    CellRange r;
    if (!CellsInBox(x - j, x + j, y - j, y + j, r)) return startZ;
    const int axisCol = TruncCell(x / g_pitch);
    float tip = startZ;
    for (int row = r.firstRow; row <= r.lastRow; ++row) {
        // The halves meet at the axis without sharing a column: for columns 3 to 9 and axis column
        // 5 they run 5 to 3 and 6 to 9. With the axis off the grid, only the half facing the grid
        // has cells.
        if (axisCol >= 0) ProbeHalfRow(row, std::min(axisCol, r.lastCol), r.firstCol, -1, x, y, tip);
        if (axisCol + 1 <= r.lastCol) ProbeHalfRow(row, std::max(axisCol + 1, r.firstCol), r.lastCol, 1, x, y, tip);
    }
    return tip;
}

// A program point's X and Y in grid coordinates.
void ToGrid(const double p[3], double out[2]) {
    for (int a = 0; a < 2; ++a) out[a] = p[a] + g_workOffset[a] - g_gridOrigin[a];
}

}  // namespace

float ProbeToolContactHeight(const double point[3]) {
    BuildCurrentToolProfile();
    return ProbeAt(point[0], point[1], static_cast<float>(point[2]));
}

float ProbeMoveContactHeight(const double start[3], const double end[3]) {
    BuildCurrentToolProfile();
    double s[2], e[2];
    ToGrid(start, s);
    ToGrid(end, e);
    // Moves without X-Y travel come here too: their zero step count is raised to 1, and the same
    // place is probed twice.
    if (s[0] == e[0] || s[1] == e[1]) {
        const double length = std::hypot(e[0] - s[0], e[1] - s[1]);
        double steps = g_movePitch > 0.0 ? std::ceil(length / g_movePitch) : 1.0;
        // A sample per move pitch, bounded for moves far longer than any work.
        if (!(steps >= 1.0)) steps = 1.0;
        const int n = steps > 1.0e6 ? 1000000 : static_cast<int>(steps);
        float h = static_cast<float>(kNoHeight);
        for (int i = 0; i <= n; ++i) {
            double x = s[0], y = s[1];
            // The last sample takes the end point itself, so interpolation rounding cannot shift
            // it.
            if (i == n) {
                x = e[0];
                y = e[1];
            } else if (i > 0) {
                x = s[0] + i * (e[0] - s[0]) / n;
                y = s[1] + i * (e[1] - s[1]) / n;
            }
            // The highest contact so far is the next probe's starting tip, so lower cells are
            // skipped cheaply and the result never falls.
            h = std::max(h, ProbeAt(x, y, h));
        }
        return h;
    }
    const double j = FootprintHalfSide();
    CellRange r;
    if (!CellsInBox(std::min(s[0], e[0]) - j, std::max(s[0], e[0]) + j, std::min(s[1], e[1]) - j,
                    std::max(s[1], e[1]) + j, r))
        return static_cast<float>(std::max(start[2], end[2]));
    float h = static_cast<float>(kNoHeight);
    for (int row = r.firstRow; row <= r.lastRow; ++row)
        for (int col = r.firstCol; col <= r.lastCol; ++col) h = std::max(h, CellHeight(col, row));
    return h;
}

int FindCellAboveZ(const double start[3], const double end[3], double z, double out[2]) {
    if (g_modelKind == MODEL_NONE || g_runMode == RUN_TIP_PATH || g_runMode == RUN_COMMAND_PATH) return 0;
    // Brings the program Z to the frame of the cell heights. With z 5, offset 100 and shift 2 the
    // limit is 103, and a cell at exactly 103 does not count.
    const double zg = z + g_workOffset[2] - static_cast<double>(g_currentTool.shift);
    double s[2], e[2];
    ToGrid(start, s);
    ToGrid(end, e);
    CellRange r;
    if (!CellsInBox(std::min(s[0], e[0]), std::max(s[0], e[0]), std::min(s[1], e[1]), std::max(s[1], e[1]), r))
        return 0;
    for (int row = r.firstRow; row <= r.lastRow; ++row)
        for (int col = r.firstCol; col <= r.lastCol; ++col) {
            if (!(static_cast<double>(CellHeight(col, row)) > zg)) continue;
            // Undoes ToGrid, so the caller gets program coordinates of the cell's centre. When
            // nothing is found, out is left untouched.
            out[0] = col * g_pitch + g_gridOrigin[0] - g_workOffset[0];
            out[1] = row * g_pitch + g_gridOrigin[1] - g_workOffset[1];
            return 1;
        }
    return 0;
}

}  // namespace kx
