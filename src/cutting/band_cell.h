#pragma once
// The bookkeeping of one cut cell, shared by the band kernel and the radius-mill kernel: the
// neck and holder zones beyond the cutter, the checks of a cut cell, and the cut itself
// (attribute byte, line word, load, height, screen point). Internal to the cutting engine.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "cutting/band_kernel.h"
#include "cutting/cell_reprojection.h"
#include "model/run_values.h"

namespace kx::band_cell {

// What a cell outside the cutter zone does.
enum OuterAction : int { OUTER_SKIP = 0, OUTER_KEEP = 1, OUTER_CUT = 2 };

// Per-row values the cell loop reads.
struct RowState {
    float* z;
    std::uint8_t* attr;
    std::int32_t* line;
    std::int64_t rowBase;
    int row;
    int latticeRow;
    double y;   // Y of the row
    double dy;  // tip Y - Y of the row
    double dy2;
    double f;       // area factor of the row
    double qRow;    // moveX * dy, the row's part of the direction test
    double volume;  // removed volume of the row so far
    double moment;
};

// The exhaustive scan's contact of a cell with the tool grown by the clearance (underside G):
// a cell above it is a cut, one within 0.1 below it a touch in optimise runs. Only cells that
// touch the grown tool make the extent, so it does not depend on the order of the cells.
inline void NoteGrownContact(const CutBandContext& s, BandResults& b, float z, float G, double r2,
                             double tz) {
    bool contact = false;
    if (z > G) {
        b.contactCut = 1;
        contact = true;
    } else if (s.optimiseRun && static_cast<double>(z) > static_cast<double>(G) - 0.1) {
        b.contactTouch = 1;
        contact = true;
    }
    if (contact) RecordContactExtent(b, r2, G, tz);
}

// The OUTPUT measurements of a neck cell (the cell is never cut). Updates U_prev.
inline void MeasureNeck(const CutBandContext& s, BandResults& b, double r2, float z, double tz, double U,
                        float& uPrev) {
    const ToolProfile& p = s.profile;
    const float uShifted = static_cast<float>(U + (s.underNeck0 - p.underNeck));
    uPrev = uShifted;
    const double r = std::sqrt(r2);
    const double rho = r - p.cuttingRadius;
    double extra = 0.0;
    if (p.lengthForm == PROFILE_LENGTH3) {
        if (r2 <= p.taperRadiusSq) {
            if (r2 > p.grownCuttingRadiusSq) extra = (rho - p.growthCutting) * p.taperSlope;
        } else {
            extra = p.taperLength;
            if (r2 > p.grownTaperRadiusSq) extra += (r - p.taperRadius - p.growthTaper) * p.neckSlope;
        }
    } else if (r2 > p.grownCuttingRadiusSq) {
        extra = (rho - p.growthCutting) * p.neckSlope;
    }
    const double T = tz + s.underNeck0 + extra;
    if (T < z) b.underNeckLength = std::max(b.underNeckLength, s.underNeck0 + (z - T));
    if (!s.taperOpen) return;
    if (p.lengthForm == PROFILE_LENGTH2) {
        const double N = tz + p.underNeck + s.slope0 * rho;
        if (N < z) {
            if (rho == 0.0) {
                b.taperNg = 1;
            } else {
                b.requiredSlope = std::max(b.requiredSlope, s.slope0 + (z - N) / rho);
                b.slopeRaised = 1;
            }
        }
    } else if (p.lengthForm == PROFILE_LENGTH3) {
        const double neckLine = tz + p.underNeck + rho * p.neckSlope;
        if (neckLine < z) {
            const double X = z - tz - p.underNeck - rho * p.neckSlope;
            if (p.taperAngle <= 0.0) {
                b.taperLength = std::max(b.taperLength, X);
            } else if (tz + p.underNeck + rho * p.taperSlope < z) {
                b.taperNg = 1;
            } else {
                b.taperLength = std::max(b.taperLength, p.taperSlope * X / (p.taperSlope - p.neckSlope));
            }
        }
    }
}

// A cell beyond the cutter zone: the neck, the holder or the attachment. Gives the underside in
// U and what to do with the cell; U_prev is updated for every cell that is not skipped.
inline OuterAction OuterZone(const CutBandContext& s, BandResults& b, double r2, double dx, double dy,
                             float z, double tz, float& U, float& uPrev) {
    const ToolProfile& p = s.profile;
    if (r2 <= p.neckRadiusSq) {
        const double u = NeckUnderside(p, tz, r2);
        U = static_cast<float>(u);
        uPrev = U;
        if (s.arborCheck == ARBOR_CHECK_NO) return OUTER_KEEP;
        if (s.arborCheck == ARBOR_CHECK_OUTPUT) {
            MeasureNeck(s, b, r2, z, tz, u, uPrev);
            return OUTER_KEEP;
        }
        return (U < z) ? OUTER_CUT : OUTER_KEEP;
    }
    if (p.holderPresent && r2 <= p.holderRadiusSq) {
        U = HolderUnderside(p, tz, r2);
    } else if (s.attachCovered) {
        const double ax = std::fabs(dx);
        const double ay = std::fabs(dy);
        if (ax > s.attachOuterHalfWidth || ay > s.attachOuterHalfWidth) return OUTER_SKIP;
        int k = 1;
        while (k < s.attachCount && !(ax <= s.attachHalfWidth[k] && ay <= s.attachHalfWidth[k])) ++k;
        U = static_cast<float>(tz + s.attachHeight[k - 1]);
    } else {
        return OUTER_SKIP;
    }
    uPrev = U;
    if (s.arborCheck == ARBOR_CHECK_NO) return OUTER_KEEP;
    if (s.arborCheck == ARBOR_CHECK_OUTPUT) {
        if (p.holderPresent) {
            const float uShifted =
                static_cast<float>(static_cast<double>(U) + (s.stickOut0 - p.stageHeight[0]));
            uPrev = uShifted;
            if (uShifted < z) b.stickOut = std::max(b.stickOut, s.stickOut0 + (z - uShifted));
        }
        return OUTER_KEEP;
    }
    return (U < z) ? OUTER_CUT : OUTER_KEEP;
}

// The checks of a cut cell that flag cells and raise needs (rare: only with checks on).
[[gnu::noinline]] inline void CheckCutCell(const CutBandContext& s, BandResults& b, std::uint8_t& attr,
                                           std::int64_t idx, double r2, float z, float U, double tz,
                                           bool inside) {
    const ToolProfile& p = s.profile;
    if (s.radiusMark) b.marks.push_back(static_cast<std::int32_t>(idx));
    if (inside) {
        if (s.rapidHit) {
            b.paintSome = 1;
            b.marks.push_back(static_cast<std::int32_t>(idx));
            RecordContactExtent(b, r2, U, tz);
        } else if (s.chipCheck > TOOL_CHECK_NO && p.chipRadiusSq > 0.0) {
            if (s.chipCheck == TOOL_CHECK_OUTPUT) {
                b.tipWidth = std::max(b.tipWidth, p.halfDiameter - std::sqrt(r2));
            } else if (r2 < p.chipRadiusSq) {
                b.marks.push_back(static_cast<std::int32_t>(idx));
                b.hitChip = 1;
                b.paintSome = 1;
                RecordContactExtent(b, r2, U, tz);
            }
        }
        if (s.heightCheck > TOOL_CHECK_NO) {
            if (s.heightCheck == TOOL_CHECK_OUTPUT) {
                b.fluteLength = std::max(b.fluteLength, static_cast<double>(z) - tz);
            } else if (z > s.pos.heightLimit) {
                b.marks.push_back(static_cast<std::int32_t>(idx));
                b.hitLength = 1;
                b.paintSome = 1;
                RecordContactExtent(b, r2, U, tz);
            }
        }
        return;
    }
    // The neck or the holder cut the cell (only CUT, YES and STOP get here; a corner zone that
    // reaches past the cutting radius is still the cutter).
    if (s.arborCheck < ARBOR_CHECK_CUT) return;
    if (s.arborCheck == ARBOR_CHECK_CUT) {
        attr |= 0x01;
        return;
    }
    b.marks.push_back(static_cast<std::int32_t>(idx));
    if (r2 <= p.neckRadiusSq) {
        b.hitTaper = 1;
    } else if (r2 <= p.holderRadiusSq) {
        b.hitArbor = 1;
    } else {
        b.hitBeyondHolder = 1;
    }
    b.paintSome = 1;
    RecordContactExtent(b, r2, U, tz);
}

// The first steps of every cut cell: the attribute byte (the pen code alone in a fast run,
// else the direction bits and the pen code), the line word and the cut flag. Answers the cell's
// index.
inline std::int64_t RewriteCutCell(const CutBandContext& s, BandResults& b, RowState& rs, int col,
                                   double dx) {
    b.cutHappened = 1;
    std::uint8_t& attr = rs.attr[col];
    if (s.fastRun) {
        attr = s.penCode;
    } else {
        const CutDirectionOfCell d = CutDirectionOf(s.plunge != 0, s.plunge ? 0.0 : rs.qRow - s.moveY * dx);
        b.directionsSeen |= 1u << d.code;
        attr = static_cast<std::uint8_t>((attr & 0x80) | d.bits | s.penCode);
    }
    if (s.keepLines) rs.line[col] = s.lineValue;
    return rs.rowBase + col;
}

// The load, the new height and the screen point of a cut cell.
inline void LowerCutCell(const CutBandContext& s, BandResults& b, RowState& rs, int col, std::int64_t idx,
                         double r2, float z, float U) {
    if (s.loadOn) {
        const double depth = static_cast<double>(z) - static_cast<double>(U);
        double v = depth * rs.f;
        if (col == 0 || col == s.grid.lastCol) v *= 0.5;
        double r = -1.0;
        if (s.shortStep.armed && depth > s.shortStep.depthThreshold) {
            r = std::sqrt(r2);
            if (s.profile.cuttingRadius - r < s.shortStep.bandWidth) v *= s.shortStep.factor;
        }
        rs.volume += v;
        if (s.torque) rs.moment += v * (r >= 0.0 ? r : std::sqrt(r2));
    }
    if (s.noDisplay) {
        rs.z[col] = U;
        return;
    }
    if (idx == s.watchedCell && (s.cutPointFirstOnly == 0 || z == s.watchedHeight)) b.watchedCellCut = 1;
    rs.z[col] = U;
    if (s.pos.displayMode == RUN_RESULT || s.grid.screenPoints == nullptr) return;
    ReprojectCellInto(s.projection, s.grid.screenPoints, s.screenPlane, s.latticeStep, s.grid.lastCol,
                      s.grid.lastRow, col, rs.row, idx, col * s.pos.pitch, rs.y, static_cast<double>(U),
                      b.dirty);
}

// Lowers a cell to U with its bookkeeping.
inline void CutCell(const CutBandContext& s, BandResults& b, RowState& rs, int col, double dx, double r2,
                    float z, float U, double tz, bool inside) {
    const std::int64_t idx = RewriteCutCell(s, b, rs, col, dx);
    if (s.needChecks || !inside) CheckCutCell(s, b, rs.attr[col], idx, r2, z, U, tz, inside);
    LowerCutCell(s, b, rs, col, idx, r2, z, U);
}

// The values of one row of the position's rows.
inline RowState BeginRow(const CutBandContext& s, int row) {
    const BandGrid& g = s.grid;
    const int step = (s.latticeStep >= 1) ? s.latticeStep : 1;
    RowState rs;
    rs.rowBase = static_cast<std::int64_t>(row) * g.nx;
    rs.z = g.zArray + rs.rowBase;
    rs.attr = g.attrArray + rs.rowBase;
    rs.line = (g.lineArray != nullptr) ? g.lineArray + rs.rowBase : nullptr;
    rs.row = row;
    rs.latticeRow = (row == 0 || row == g.lastRow) ? row : step * (row / step);
    rs.y = row * s.pos.pitch;
    rs.dy = s.pos.tipPoint[1] - rs.y;
    rs.dy2 = rs.dy * rs.dy;
    rs.f = (row == 0 || row == g.lastRow) ? g.cellArea * 0.5 : g.cellArea;
    rs.qRow = s.moveX * rs.dy;
    rs.volume = 0.0;
    rs.moment = 0.0;
    return rs;
}

// The row's removed volume and moment into the position's row buffers.
inline void EndRow(const CutBandContext& s, const RowState& rs) {
    if (s.rowVolume != nullptr) {
        s.rowVolume[rs.row] = rs.volume;
        s.rowMoment[rs.row] = rs.moment;
    }
}

// The rows of a radius-mill position (radius_mill_kernel.cpp).
void CutRadiusMillRows(const CutBandContext& s, CutBandJob& job);

}  // namespace kx::band_cell
