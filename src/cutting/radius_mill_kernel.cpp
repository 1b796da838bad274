// The radius mill (tool kind 9): a cutter whose cutting part is a ring, a torus tube around a
// recessed flat centre, so that its lowest points lie on a circle and not on the axis. Its rows
// are the band kernel's with three differences: the ring profile inside the cutting radius, the
// distance rules of the half footprints (cells inside the tube circle keep their full distance),
// and the pre-test against the previous cell, which only holds once the half-row is past the
// tube circle (the profile falls from the flat to the bottom of the ring there). The recess check takes the
// place of the chip-width check.

#include <algorithm>
#include <cmath>

#include "cutting/band_cell.h"

namespace kx::band_cell {

namespace {

// The ring profile inside the cutting radius: the recessed flat within E, else the lower half of
// the tube (its centre height where the tube does not reach).
float RingUnderside(const CutBandContext& s, double tz, double zc, double r2) {
    const ToolProfile& p = s.profile;
    if (r2 <= s.recessRadiusSq) return static_cast<float>(tz + s.recessHeight);
    const double t = p.cornerCentreRadius - std::sqrt(r2);
    return static_cast<float>(zc - std::sqrt(std::max(0.0, p.cornerRadiusSq - t * t)));
}

// The ring grown by the tool clearance k at true distance r (contact of the exhaustive scan).
float GrownRingUnderside(const CutBandContext& s, double tz, double zc, double r) {
    const ToolProfile& p = s.profile;
    const double k = s.clearance;
    double t;
    if (r < p.cornerCentreRadius) {
        if (k + r <= std::sqrt(s.recessRadiusSq)) return static_cast<float>(tz + s.recessHeight);
        t = std::max(0.0, p.cornerCentreRadius - k - r);
    } else {
        t = std::max(0.0, r - k - p.cornerCentreRadius);
    }
    return static_cast<float>(zc - std::sqrt(std::max(0.0, p.cornerRadiusSq - t * t)));
}

void HalfRow(const CutBandContext& s, BandResults& b, RowState& rs, bool left, int from, int to, int step) {
    if ((step > 0 && from > to) || (step < 0 && from < to)) return;
    const ToolProfile& p = s.profile;
    const double tx = s.pos.tipPoint[0];
    const double tz = s.pos.tipPoint[2];
    const double zc = s.pos.cornerCentreZ;
    const double pitch = s.pos.pitch;
    const int half = s.pos.halfCode;
    const bool trailing = (half == HALF_PLUS_X && left) || (half == HALF_MINUS_X && !left);
    const bool behind = (half == HALF_PLUS_Y && rs.dy >= 0.0) || (half == HALF_MINUS_Y && rs.dy <= 0.0);
    const double ady = std::fabs(rs.dy);
    float uPrev = static_cast<float>(tz);
    // The pre-test holds once the half-row is past the tube circle, where the ring rises outward.
    // The trailing band is no exception: inside the tube circle its cells take their full
    // distance, along which the ring falls toward the tube circle, and a cell at the previous
    // axis can lie deeper under this position than under the last one. (Beyond the tube circle's
    // width its cells take the distance across the step, at or past the circle: open at once.)
    bool gate = false;
    double lastR2 = 0.0;
    for (int c = from; c != to + step; c += step) {
        ++b.cellsExamined;
        const float z = rs.z[c];
        const double dx = tx - c * pitch;
        const double adx = std::fabs(dx);
        double r2 = dx * dx + rs.dy2;
        if (behind && adx >= p.cornerCentreRadius && ady < s.stepY) r2 = dx * dx;
        if (trailing && ady >= p.cornerCentreRadius && adx < s.stepX) r2 = rs.dy2;
        const bool neckCell = r2 > p.cuttingRadiusSq && r2 <= p.neckRadiusSq;
        const bool skipByPrev =
            gate && z <= uPrev && !(s.neckException && lastR2 <= p.neckRadiusSq && neckCell);
        lastR2 = r2;
        if (r2 >= p.bottomRadiusSq) gate = true;
        if (s.pos.exhaustive) {
            double e = std::sqrt(r2) - s.clearance;
            const double e2 = (e > 0.0) ? e * e : 0.0;
            if (e2 <= p.cuttingRadiusSq) {
                NoteGrownContact(s, b, z, GrownRingUnderside(s, tz, zc, std::sqrt(dx * dx + rs.dy2)), r2, tz);
            }
        }
        if (skipByPrev) continue;
        if (r2 > s.breakRadiusSq) break;
        if (r2 <= p.cuttingRadiusSq) {
            const float U = RingUnderside(s, tz, zc, r2);
            uPrev = U;
            if (!(U < z)) continue;
            const bool recess = r2 < s.recessRadiusSq && s.chipCheck > TOOL_CHECK_NO && !s.rapidHit;
            if (recess && s.chipCheck == TOOL_CHECK_OUTPUT) {
                // The recess is measured, not cut: the cell keeps its height.
                const std::int64_t idx = RewriteCutCell(s, b, rs, c, dx);
                if (s.radiusMark) b.marks.push_back(static_cast<std::int32_t>(idx));
                b.centreHeight = std::max(b.centreHeight, static_cast<double>(z) - static_cast<double>(U));
                continue;
            }
            if (recess) {
                b.marks.push_back(static_cast<std::int32_t>(rs.rowBase + c));
                b.hitChip = 1;
                b.paintSome = 1;
                RecordContactExtent(b, r2, U, tz);
            }
            CutCell(s, b, rs, c, dx, r2, z, U, tz, true);
            continue;
        }
        float U;
        const OuterAction a = OuterZone(s, b, r2, dx, rs.dy, z, tz, U, uPrev);
        if (a == OUTER_CUT) CutCell(s, b, rs, c, dx, r2, z, U, tz, false);
    }
}

}  // namespace

void CutRadiusMillRows(const CutBandContext& s, CutBandJob& job) {
    const CutPositionParams& pos = s.pos;
    for (int row = job.firstRow; row <= job.lastRow; ++row) {
        RowState rs = BeginRow(s, row);
        if (pos.scanLeft) HalfRow(s, job.results, rs, true, pos.axisCol, pos.firstCol, -1);
        if (pos.scanRight) HalfRow(s, job.results, rs, false, pos.axisColRight, pos.lastCol, 1);
        EndRow(s, rs);
    }
}

}  // namespace kx::band_cell
