#include "cutting/band_kernel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "cutting/cut_grid.h"
#include "cutting/cut_position.h"
#include "cutting/plain_span.h"

namespace kx {

void FinishBandContext(CutBandContext& s) {
    const ToolProfile& p = s.profile;
    s.cutterZoneSq = std::max({p.bottomRadiusSq, p.cornerOuterRadiusSq, p.cuttingRadiusSq});
    if (s.arborCheck == ARBOR_CHECK_NO) {
        // Without the holder check nothing beyond the cutter is cut or measured.
        s.breakRadiusSq = s.cutterZoneSq;
    } else if (s.attachCovered) {
        s.breakRadiusSq = std::numeric_limits<double>::infinity();
    } else {
        s.breakRadiusSq = std::max(s.cutterZoneSq, std::max(p.holderRadiusSq, p.neckRadiusSq));
    }
    s.needChecks = (s.radiusMark || s.rapidHit || (s.chipCheck > TOOL_CHECK_NO && p.chipRadiusSq > 0.0) ||
                    s.heightCheck > TOOL_CHECK_NO)
                       ? 1
                       : 0;
    const bool neckTool = p.lengthForm == PROFILE_LENGTH2 || p.lengthForm == PROFILE_LENGTH3;
    s.neckException = (s.arborCheck == ARBOR_CHECK_OUTPUT && neckTool && s.taperOpen) ? 1 : 0;
}

std::int32_t CellLineNumber(int moveLineNo, int mainLineNo, int inSubprogram, int generated) {
    const std::int32_t line = inSubprogram ? mainLineNo : moveLineNo;
    return generated ? -line : line;
}

void StoreCellLineNumber(std::int32_t* lineWord) {
    const CutMoveInputs& m = g_cutMoveInputs;
    *lineWord = CellLineNumber(m.moveLineNo, m.mainLineNo, m.inSubprogram, m.generated);
}

namespace {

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
    double y;       // Y of the row
    double dy;      // tip Y - Y of the row
    double dy2;
    double f;       // area factor of the row
    double qRow;    // moveX * dy, the row's part of the direction test
    double volume;  // removed volume of the row so far
    double moment;
};

// The OUTPUT measurements of a neck cell (the cell is never cut). Updates U_prev.
void MeasureNeck(const CutBandContext& s, BandResults& b, double r2, float z, double tz, double U, float& uPrev) {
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
OuterAction OuterZone(const CutBandContext& s, BandResults& b, double r2, double dx, double dy, float z, double tz,
                      float& U, float& uPrev) {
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
            const float uShifted = static_cast<float>(static_cast<double>(U) + (s.stickOut0 - p.stageHeight[0]));
            uPrev = uShifted;
            if (uShifted < z) b.stickOut = std::max(b.stickOut, s.stickOut0 + (z - uShifted));
        }
        return OUTER_KEEP;
    }
    return (U < z) ? OUTER_CUT : OUTER_KEEP;
}

// The checks of a cut cell that flag cells and raise needs (rare: only with checks on).
[[gnu::noinline]] void CheckCutCell(const CutBandContext& s, BandResults& b, std::uint8_t& attr, std::int64_t idx,
                                    double r2, float z, float U, double tz, bool inside) {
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

// Lowers a cell to U with its bookkeeping.
inline void CutCell(const CutBandContext& s, BandResults& b, RowState& rs, int col, double dx, double r2, float z,
                    float U, double tz, bool inside) {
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
    const std::int64_t idx = rs.rowBase + col;
    if (s.needChecks || !inside) CheckCutCell(s, b, attr, idx, r2, z, U, tz, inside);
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
    std::int16_t* px = s.grid.screenPoints + idx;
    std::int16_t* py = px + s.screenPlane;
    std::int16_t sx = 0;
    std::int16_t sy = 0;
    ProjectWithView(s.projection, col * s.pos.pitch, rs.y, static_cast<double>(U), sx, sy);
    DirtyRect& d = b.dirty;
    if (rs.row == rs.latticeRow && (col % s.latticeStep == 0 || col == s.grid.lastCol)) {
        d.maxX = std::max(d.maxX, static_cast<int>(*px));
        d.maxY = std::max(d.maxY, static_cast<int>(*py));
        d.minX = std::min(d.minX, static_cast<int>(*px));
        d.minY = std::min(d.minY, static_cast<int>(*py));
    }
    d.maxX = std::max(d.maxX, static_cast<int>(sx));
    d.maxY = std::max(d.maxY, static_cast<int>(sy));
    d.minX = std::min(d.minX, static_cast<int>(sx));
    d.minY = std::min(d.minY, static_cast<int>(sy));
    *px = sx;
    *py = sy;
}

// Squared distance of a cell by the half-row's rule.
template <int Rule>
inline double DistanceSq(double dx, const RowState& rs) {
    if constexpr (Rule == DIST_TRAILING) return rs.dy2;
    if constexpr (Rule == DIST_BEHIND) return dx * dx;
    return dx * dx + rs.dy2;
}

// One half-row, normal scan: columns from `from` to `to` (inclusive) in steps of `step`.
template <int Rule>
void HalfRowNormal(const CutBandContext& s, BandResults& b, RowState& rs, int from, int to, int step) {
    const ToolProfile& p = s.profile;
    const double tx = s.pos.tipPoint[0];
    const double tz = s.pos.tipPoint[2];
    const double ccz = s.pos.cornerCentreZ;
    const double pitch = s.pos.pitch;
    float uPrev = static_cast<float>(tz);
    double lastR2 = 0.0;
    std::int64_t visited = 0;
    for (int c = from; c != to + step; c += step) {
        ++visited;
        const float z = rs.z[c];
        const double dx = tx - c * pitch;
        double r2;
        if (z <= uPrev) {
            // The OUTPUT neck measurement looks at neck cells even below the previous underside.
            if (!s.neckException || lastR2 > p.neckRadiusSq) continue;
            r2 = DistanceSq<Rule>(dx, rs);
            lastR2 = r2;
            if (!(r2 > p.cuttingRadiusSq && r2 <= p.neckRadiusSq)) continue;
        } else {
            r2 = DistanceSq<Rule>(dx, rs);
            lastR2 = r2;
        }
        if (r2 > s.breakRadiusSq) break;
        float U;
        if (r2 <= s.cutterZoneSq) {
            U = static_cast<float>(CutterUndersideSq(p, tz, ccz, r2));
            uPrev = U;
            if (U < z) CutCell(s, b, rs, c, dx, r2, z, U, tz, r2 <= p.cuttingRadiusSq);
            continue;
        }
        const OuterAction a = OuterZone(s, b, r2, dx, rs.dy, z, tz, U, uPrev);
        if (a == OUTER_CUT) CutCell(s, b, rs, c, dx, r2, z, U, tz, false);
    }
    b.cellsExamined += visited;
}

// One half-row, exhaustive scan (optimise runs, rapids with tool clearance): contact with the
// clearance-grown tool is tested on every cell within its reach.
template <int Rule>
void HalfRowExhaustive(const CutBandContext& s, BandResults& b, RowState& rs, int from, int to, int step) {
    const ToolProfile& p = s.profile;
    const double tx = s.pos.tipPoint[0];
    const double tz = s.pos.tipPoint[2];
    const double ccz = s.pos.cornerCentreZ;
    const double pitch = s.pos.pitch;
    float uPrev = static_cast<float>(tz);
    std::int64_t visited = 0;
    for (int c = from; c != to + step; c += step) {
        ++visited;
        const float z = rs.z[c];
        const double dx = tx - c * pitch;
        const double r2 = DistanceSq<Rule>(dx, rs);
        double e;
        if constexpr (Rule == DIST_TRAILING) {
            e = std::fabs(rs.dy) - s.clearance;
        } else if constexpr (Rule == DIST_BEHIND) {
            e = std::fabs(dx) - s.clearance;
        } else {
            e = std::sqrt(r2) - s.clearance;
        }
        const double e2 = (e > 0.0) ? e * e : 0.0;
        const bool skipByPrev =
            (z <= uPrev) && !(s.neckException && r2 > p.cuttingRadiusSq && r2 <= p.neckRadiusSq);
        if (e2 <= p.cuttingRadiusSq) {
            const float G = static_cast<float>(CutterUndersideSq(p, tz, ccz, e2));
            bool contact = false;
            if (z > G) {
                b.contactCut = 1;
                contact = true;
            } else if (s.optimiseRun && static_cast<double>(z) > static_cast<double>(G) - 0.1) {
                b.contactTouch = 1;
                contact = true;
            }
            // Only cells that touch the grown tool make the extent, so it does not depend on
            // the order in which the cells were visited.
            if (contact) RecordContactExtent(b, r2, G, tz);
            if (skipByPrev) continue;
            if (!(r2 <= s.breakRadiusSq)) continue;
        } else {
            if (skipByPrev) continue;
            if (r2 > s.breakRadiusSq) break;
        }
        float U;
        if (r2 <= s.cutterZoneSq) {
            U = static_cast<float>(CutterUndersideSq(p, tz, ccz, r2));
            uPrev = U;
            if (U < z) CutCell(s, b, rs, c, dx, r2, z, U, tz, r2 <= p.cuttingRadiusSq);
            continue;
        }
        const OuterAction a = OuterZone(s, b, r2, dx, rs.dy, z, tz, U, uPrev);
        if (a == OUTER_CUT) CutCell(s, b, rs, c, dx, r2, z, U, tz, false);
    }
    b.cellsExamined += visited;
}

// The plain case (no checks, no load, no holder, nothing re-projected), the one that the long
// runs of a program mostly cut. The cells are cut independently: a cell is lowered exactly when
// the underside at its distance lies below it. The cut profiles rise outward, so the normal
// scan's pre-test against the previous cell's underside never changes that decision; here it is
// left out, which lets a run of cells be cut several at a time.

void HalfRow(const CutBandContext& s, BandResults& b, RowState& rs, int rule, int from, int to, int step) {
    if ((step > 0 && from > to) || (step < 0 && from < to)) return;
    if (s.pos.exhaustive) {
        switch (rule) {
            case DIST_TRAILING: return HalfRowExhaustive<DIST_TRAILING>(s, b, rs, from, to, step);
            case DIST_BEHIND: return HalfRowExhaustive<DIST_BEHIND>(s, b, rs, from, to, step);
            default: return HalfRowExhaustive<DIST_FULL>(s, b, rs, from, to, step);
        }
    }
    switch (rule) {
        case DIST_TRAILING: return HalfRowNormal<DIST_TRAILING>(s, b, rs, from, to, step);
        case DIST_BEHIND: return HalfRowNormal<DIST_BEHIND>(s, b, rs, from, to, step);
        default: return HalfRowNormal<DIST_FULL>(s, b, rs, from, to, step);
    }
}

// The distance rule of a half-row from the half code and the row's side of the tip.
int RuleOf(int halfCode, bool left, double dy) {
    if (halfCode == HALF_PLUS_X && left) return DIST_TRAILING;
    if (halfCode == HALF_MINUS_X && !left) return DIST_TRAILING;
    if (halfCode == HALF_PLUS_Y && dy >= 0.0) return DIST_BEHIND;
    if (halfCode == HALF_MINUS_Y && dy <= 0.0) return DIST_BEHIND;
    return DIST_FULL;
}

// The rows of a band in the plain case. Inlined into a form built for AVX2 where the processor
// has it: the row ends' rounding (ceil, floor) and root are then single instructions instead of
// the long sequences the baseline instruction set needs, which weighs on short rows.
[[gnu::always_inline]] inline void PlainBandRows(const CutBandContext& s, CutBandJob& job) {
    const CutPositionParams& pos = s.pos;
    const CutGridContext& g = s.grid;
    BandResults& b = job.results;
    // The values every row shares, set once for the band.
    PlainRow pr;
    pr.zones = CutterZonesOf(s.profile);
    pr.tx = pos.tipPoint[0];
    pr.tz = pos.tipPoint[2];
    pr.ccz = pos.cornerCentreZ;
    pr.pitch = pos.pitch;
    pr.moveY = s.moveY;
    pr.breakSq = s.breakRadiusSq;
    pr.plunge = s.plunge;
    pr.pen = s.penCode;
    pr.keepLines = s.keepLines;
    pr.lineValue = s.lineValue;
    pr.firstOnly = s.cutPointFirstOnly;
    pr.watchedHeight = s.watchedHeight;
    pr.rowCells = g.nx;
    pr.wide = s.plainWide;
    const bool longRows = pos.lastCol - pos.firstCol > 40;
    // The spare cell on either side of a row's ends also covers the rounding of the
    // reciprocal (the ends only bound the scan).
    const double invPitch = 1.0 / pr.pitch;
    PlainOut out;
    // The runs of the rows, cut in batches so that the position's values are set up once.
    // Raw storage: the jobs are written before they are read, and clearing 64 of them for every
    // band of every position costs more than a small footprint's rows do.
    constexpr int kBatch = 64;
    alignas(PlainSpanJob) unsigned char runStorage[sizeof(PlainSpanJob) * kBatch];
    PlainSpanJob* const runs = reinterpret_cast<PlainSpanJob*>(runStorage);
    int pending = 0;
    auto addRun = [&](const PlainSpanJob& base, int rule, int lo, int hi) {
        if (lo > hi) return;
        if (pending == kBatch) {
            CutPlainSpans(pr, runs, pending, out);
            pending = 0;
        }
        PlainSpanJob& r = *new (&runs[pending++]) PlainSpanJob(base);
        r.rule = rule;
        r.lo = lo;
        r.hi = hi;
    };
    for (int row = job.firstRow; row <= job.lastRow; ++row) {
        const std::int64_t rowBase = static_cast<std::int64_t>(row) * g.nx;
        pr.z = g.zArray + rowBase;
        pr.attr = g.attrArray + rowBase;
        pr.line = (g.lineArray != nullptr) ? g.lineArray + rowBase : nullptr;
        const double dy = pos.tipPoint[1] - row * pos.pitch;
        pr.dy2 = dy * dy;
        pr.qRow = s.moveX * dy;
        pr.watchedCol = (!s.noDisplay && s.watchedCell >= rowBase && s.watchedCell < rowBase + g.nx)
                            ? s.watchedCell - rowBase
                            : -1;
        // Both half-rows make one run of cells: the left one ends at axisCol, the right one
        // begins at axisColRight = axisCol + 1.
        const int leftRule = RuleOf(pos.halfCode, true, dy);
        const int rightRule = RuleOf(pos.halfCode, false, dy);
        int lo = 0;
        int hi = -1;
        // The half-rows as far as the break radius reaches on this row, with a cell to spare
        // on either side for rounding: the cut tests every cell's distance itself.
        // Short rows are cut whole: finding their ends would cost more than it saves.
        double leftEdge = -1.0e9;
        double rightEdge = 1.0e9;
        if (longRows) {
            const double reachSq = (leftRule == DIST_BEHIND) ? s.breakRadiusSq : s.breakRadiusSq - pr.dy2;
            const double reach = (reachSq > 0.0) ? std::sqrt(reachSq) : 0.0;
            leftEdge = std::ceil((pr.tx - reach) * invPitch) - 1.0;
            rightEdge = std::floor((pr.tx + reach) * invPitch) + 1.0;
        }
        if (pos.scanLeft && pos.axisCol >= pos.firstCol) {
            lo = pos.firstCol;
            if (leftRule != DIST_TRAILING && leftEdge > lo) lo = static_cast<int>(std::min(leftEdge, 2.0e9));
            hi = pos.axisCol;
        }
        if (pos.scanRight && pos.axisColRight <= pos.lastCol) {
            int end = pos.lastCol;
            if (rightRule != DIST_TRAILING && rightEdge < end) end = static_cast<int>(std::max(rightEdge, -2.0e9));
            if (end >= pos.axisColRight) {
                if (lo > hi) lo = pos.axisColRight;
                hi = end;
            }
        }
        if (leftRule == DIST_TRAILING && rightRule != DIST_TRAILING && pr.dy2 > s.breakRadiusSq) {
            lo = std::max(lo, pos.axisColRight);
        }
        const int split = pos.scanLeft ? pos.axisCol : pos.axisColRight - 1;
        if (hi >= lo) {
            PlainSpanJob base;
            base.z = pr.z;
            base.attr = pr.attr;
            base.line = pr.line;
            base.dy2 = pr.dy2;
            base.qRow = pr.qRow;
            base.watchedCol = pr.watchedCol;
            if (leftRule == rightRule || split >= hi) {
                addRun(base, leftRule, lo, hi);
            } else if (split < lo) {
                addRun(base, rightRule, lo, hi);
            } else if (hi - lo >= 7 && g.nx >= 8 &&
                       ((leftRule == DIST_TRAILING && rightRule == DIST_FULL) ||
                        (leftRule == DIST_FULL && rightRule == DIST_TRAILING))) {
                // An X step: the trailing band and the leading half-row as one run, which
                // spares a run per row.
                addRun(base, DIST_TRAILING_FULL, lo, hi);
                runs[pending - 1].split = split;
                runs[pending - 1].trailingLeft = (leftRule == DIST_TRAILING) ? 1 : 0;
            } else {
                addRun(base, leftRule, lo, split);
                addRun(base, rightRule, split + 1, hi);
            }
            b.cellsExamined += hi - lo + 1;
        }
    }
    if (pending > 0) CutPlainSpans(pr, runs, pending, out);
    b.cutHappened |= out.cut;
    b.directionsSeen |= out.seen;
    b.watchedCellCut |= out.watched;
}

#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx2")]] void PlainBandRowsAvx2(const CutBandContext& s, CutBandJob& job) { PlainBandRows(s, job); }
#endif

void PlainBandRowsBaseline(const CutBandContext& s, CutBandJob& job) { PlainBandRows(s, job); }

void CutPlainBand(const CutBandContext& s, CutBandJob& job) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (s.avx2) return PlainBandRowsAvx2(s, job);
#endif
    PlainBandRowsBaseline(s, job);
}

// The rows of a band; an allocation that fails inside throws std::bad_alloc out of here.
void CutRowsOfBand(CutBandJob& job) {
    const CutBandContext& s = *job.context;
    if (job.index == s.failBandForTest) throw std::bad_alloc();
    const CutPositionParams& pos = s.pos;
    const CutGridContext& g = s.grid;
    BandResults& b = job.results;
    const int step = (s.latticeStep >= 1) ? s.latticeStep : 1;
    if (s.plain && !pos.exhaustive) {
        CutPlainBand(s, job);
        return;
    }
    for (int row = job.firstRow; row <= job.lastRow; ++row) {
        RowState rs;
        rs.rowBase = static_cast<std::int64_t>(row) * g.nx;
        rs.z = g.zArray + rs.rowBase;
        rs.attr = g.attrArray + rs.rowBase;
        rs.line = (g.lineArray != nullptr) ? g.lineArray + rs.rowBase : nullptr;
        rs.row = row;
        rs.latticeRow = (row == 0 || row == g.lastRow) ? row : step * (row / step);
        rs.y = row * pos.pitch;
        rs.dy = pos.tipPoint[1] - rs.y;
        rs.dy2 = rs.dy * rs.dy;
        rs.f = (row == 0 || row == g.lastRow) ? g.cellArea * 0.5 : g.cellArea;
        rs.qRow = s.moveX * rs.dy;
        rs.volume = 0.0;
        rs.moment = 0.0;
        if (pos.scanLeft) HalfRow(s, b, rs, RuleOf(pos.halfCode, true, rs.dy), pos.axisCol, pos.firstCol, -1);
        if (pos.scanRight) HalfRow(s, b, rs, RuleOf(pos.halfCode, false, rs.dy), pos.axisColRight, pos.lastCol, 1);
        if (s.rowVolume != nullptr) {
            s.rowVolume[row] = rs.volume;
            s.rowMoment[row] = rs.moment;
        }
    }
}

}  // namespace

int CutBandRows(CutBandJob& job) noexcept {
    try {
        CutRowsOfBand(job);
    } catch (const std::bad_alloc&) {
        // A worker thread must not end the process: the band reports, and the run ends with
        // "Memory over!" once every band is back.
        job.results.memoryOver = 1;
    }
    return 0;
}

}  // namespace kx
