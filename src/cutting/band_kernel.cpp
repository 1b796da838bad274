#include "cutting/band_kernel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "cutting/band_cell.h"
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

using namespace band_cell;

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
            NoteGrownContact(s, b, z, static_cast<float>(CutterUndersideSq(p, tz, ccz, e2)), r2, tz);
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
    const BandGrid& g = s.grid;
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
    // The position's values, read once: the stores of the rows' runs would otherwise make the
    // compiler read them again from the context on every row.
    const int halfCode = pos.halfCode;
    const int scanLeft = pos.scanLeft;
    const int scanRight = pos.scanRight;
    const int firstCol = pos.firstCol;
    const int lastCol = pos.lastCol;
    const int axisCol = pos.axisCol;
    const int axisColRight = pos.axisColRight;
    const double tipY = pos.tipPoint[1];
    const double rowPitch = pos.pitch;
    const double breakSq = s.breakRadiusSq;
    const double moveX = s.moveX;
    const std::int64_t nx = g.nx;
    float* const zArray = g.zArray;
    std::uint8_t* const attrArray = g.attrArray;
    std::int32_t* const lineArray = g.lineArray;
    const std::int64_t watchedCell = s.noDisplay ? -1 : s.watchedCell;
    const bool pairRuns = g.nx >= 8;
    const int split = scanLeft ? axisCol : axisColRight - 1;
    std::int64_t examined = 0;
    // The run fields of the current row, filled once per row and copied into each run.
    float* rowZ = nullptr;
    std::uint8_t* rowAttr = nullptr;
    std::int32_t* rowLine = nullptr;
    double rowDy2 = 0.0;
    double rowQ = 0.0;
    std::int64_t rowWatched = -1;
    auto addRun = [&](int rule, int lo, int hi) -> PlainSpanJob* {
        if (lo > hi) return nullptr;
        if (pending == kBatch) {
            CutPlainSpans(pr, runs, pending, out);
            pending = 0;
        }
        PlainSpanJob* r = new (&runs[pending++]) PlainSpanJob;
        r->z = rowZ;
        r->attr = rowAttr;
        r->line = rowLine;
        r->dy2 = rowDy2;
        r->qRow = rowQ;
        r->watchedCol = rowWatched;
        r->rule = rule;
        r->lo = lo;
        r->hi = hi;
        return r;
    };
    const bool xStep = halfCode == HALF_PLUS_X || halfCode == HALF_MINUS_X;
    if (!longRows && (halfCode == HALF_NONE || xStep) && job.firstRow <= job.lastRow) {
        // A footprint cut whole gives every row the same run (the ends below, with no edge): by the
        // full distance without a half code, for an X step its trailing band and leading
        // half-row in one, split at the axis. Cut row after row.
        int lo = 0;
        int hi = -1;
        if (scanLeft && axisCol >= firstCol) {
            lo = firstCol;
            hi = axisCol;
        }
        if (scanRight && axisColRight <= lastCol) {
            if (lo > hi) lo = axisColRight;
            hi = lastCol;
        }
        // An X step takes the one run only with both half-rows there and the axis between them.
        const bool bothHalves = scanLeft && axisCol >= firstCol && scanRight && axisColRight <= lastCol &&
                                split >= lo && split < hi && pairRuns;
        PlainRows rows;
        rows.xStep = xStep;
        rows.split = split;
        rows.trailingLeft = (halfCode == HALF_PLUS_X) ? 1 : 0;
        // Rows the break radius does not reach keep only the leading half-row when the trailing
        // band lies on the left (RuleOf and the rows below).
        rows.trailingCut = halfCode == HALF_PLUS_X;
        rows.axisColRight = axisColRight;
        rows.z = zArray;
        rows.attr = attrArray;
        rows.line = lineArray;
        rows.firstRow = job.firstRow;
        rows.lastRow = job.lastRow;
        rows.tipY = tipY;
        rows.rowPitch = rowPitch;
        rows.moveX = moveX;
        rows.lo = lo;
        rows.hi = hi;
        rows.watchedCell = watchedCell;
        if (hi >= lo && (!xStep || bothHalves) && CutPlainRows(pr, rows, out, examined)) {
            b.cellsExamined += examined;
            b.cutHappened |= out.cut;
            b.directionsSeen |= out.seen;
            b.watchedCellCut |= out.watched;
            return;
        }
    }
    for (int row = job.firstRow; row <= job.lastRow; ++row) {
        const std::int64_t rowBase = static_cast<std::int64_t>(row) * nx;
        const double dy = tipY - row * rowPitch;
        const double dy2 = dy * dy;
        // Both half-rows make one run of cells: the left one ends at axisCol, the right one
        // begins at axisColRight = axisCol + 1.
        const int leftRule = RuleOf(halfCode, true, dy);
        const int rightRule = RuleOf(halfCode, false, dy);
        int lo = 0;
        int hi = -1;
        // The half-rows as far as the break radius reaches on this row, with a cell to spare
        // on either side for rounding: the cut tests every cell's distance itself.
        // Short rows are cut whole: finding their ends would cost more than it saves.
        double leftEdge = -1.0e9;
        double rightEdge = 1.0e9;
        if (longRows) {
            const double reachSq = (leftRule == DIST_BEHIND) ? breakSq : breakSq - dy2;
            const double reach = (reachSq > 0.0) ? std::sqrt(reachSq) : 0.0;
            leftEdge = std::ceil((pr.tx - reach) * invPitch) - 1.0;
            rightEdge = std::floor((pr.tx + reach) * invPitch) + 1.0;
        }
        if (scanLeft && axisCol >= firstCol) {
            lo = firstCol;
            if (leftRule != DIST_TRAILING && leftEdge > lo) lo = static_cast<int>(std::min(leftEdge, 2.0e9));
            hi = axisCol;
        }
        if (scanRight && axisColRight <= lastCol) {
            int end = lastCol;
            if (rightRule != DIST_TRAILING && rightEdge < end) end = static_cast<int>(std::max(rightEdge, -2.0e9));
            if (end >= axisColRight) {
                if (lo > hi) lo = axisColRight;
                hi = end;
            }
        }
        if (leftRule == DIST_TRAILING && rightRule != DIST_TRAILING && dy2 > breakSq) {
            lo = std::max(lo, axisColRight);
        }
        if (hi >= lo) {
            rowZ = zArray + rowBase;
            rowAttr = attrArray + rowBase;
            rowLine = (lineArray != nullptr) ? lineArray + rowBase : nullptr;
            rowDy2 = dy2;
            rowQ = moveX * dy;
            rowWatched = (watchedCell >= rowBase && watchedCell < rowBase + nx) ? watchedCell - rowBase : -1;
            if (leftRule == rightRule || split >= hi) {
                addRun(leftRule, lo, hi);
            } else if (split < lo) {
                addRun(rightRule, lo, hi);
            } else if (hi - lo >= 7 && pairRuns &&
                       ((leftRule == DIST_TRAILING && rightRule == DIST_FULL) ||
                        (leftRule == DIST_FULL && rightRule == DIST_TRAILING))) {
                // An X step: the trailing band and the leading half-row as one run, which
                // spares a run per row.
                PlainSpanJob* r = addRun(DIST_TRAILING_FULL, lo, hi);
                r->split = split;
                r->trailingLeft = (leftRule == DIST_TRAILING) ? 1 : 0;
            } else {
                addRun(leftRule, lo, split);
                addRun(rightRule, split + 1, hi);
            }
            examined += hi - lo + 1;
        }
    }
    b.cellsExamined += examined;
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
    BandResults& b = job.results;
    if (s.radiusMill) {
        CutRadiusMillRows(s, job);
        return;
    }
    if (s.plain && !pos.exhaustive) {
        CutPlainBand(s, job);
        return;
    }
    for (int row = job.firstRow; row <= job.lastRow; ++row) {
        RowState rs = BeginRow(s, row);
        if (pos.scanLeft) HalfRow(s, b, rs, RuleOf(pos.halfCode, true, rs.dy), pos.axisCol, pos.firstCol, -1);
        if (pos.scanRight) HalfRow(s, b, rs, RuleOf(pos.halfCode, false, rs.dy), pos.axisColRight, pos.lastCol, 1);
        EndRow(s, rs);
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
