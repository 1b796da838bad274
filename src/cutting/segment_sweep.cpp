// The set-up of the whole-segment sweep, its straight moves at constant Z and the holder zones of
// its full cut rule. Ball moves with a change of Z are in sweep_ball_ramp.cpp, arcs in
// sweep_arcs.cpp.
//
// A straight move at constant Z cuts the band of half-width R along the segment (the cells whose
// projection falls on it) and the half-disc of radius R around the end point, each cell at the
// profile of its distance from the path: where the underside rises with the distance from the
// axis, that is the lowest height the underside reaches over the cell during the move. The disc
// around the start point belongs to the move before.

#include "cutting/segment_sweep.h"

#include <algorithm>
#include <cmath>

#include "cutting/band_kernel.h"
#include "cutting/cut_position.h"
#include "cutting/cut_results.h"
#include "cutting/sweep_cut.h"
#include "cutting/tool_profile.h"
#include "definitions/controller_file.h"
#include "definitions/current_tool.h"
#include "definitions/define_settings.h"
#include "definitions/settings.h"
#include "definitions/tool_settings.h"
#include "definitions/tool_tables.h"
#include "model/cut_services.h"
#include "model/run_values.h"
#include "model/view_values.h"
#include "model/work_grid.h"

namespace kx {

SweepMove g_sweepMove;
double g_sweepStart[3] = {0, 0, 0};
double g_sweepEnd[3] = {0, 0, 0};

namespace sweep {

void ToGridFrame(const double machine[3], double out[3]) {
    const AxisOrientation& o = g_axisOrientation;
    const int ix = std::clamp(o.axes[0], 0, 2);
    const int iy = std::clamp(o.axes[1], 0, 2);
    const int iz = std::clamp(o.axes[2], 0, 2);
    out[ix] = machine[ix] + g_workOffset[ix] - g_gridOrigin[0];
    out[iy] = machine[iy] + g_workOffset[iy] - g_gridOrigin[1];
    out[iz] = machine[iz] + g_workOffset[iz] - static_cast<double>(g_currentTool.shift);
}

float Underside(double tipZ, double cornerCentreZ, double r2) {
    const ToolProfile& p = g_toolProfile;
    if (r2 <= p.bottomRadiusSq || r2 <= p.cornerOuterRadiusSq || r2 <= p.cuttingRadiusSq)
        return static_cast<float>(CutterUndersideSq(p, tipZ, cornerCentreZ, r2));
    return ToolUndersideAtRadiusSq(p, tipZ, cornerCentreZ, r2);
}

void Cutter::HolderZone(std::int64_t idx, float h, double d2) {
    if (k.arborCheck < ARBOR_CHECK_YES) {
        k.attr[idx] |= CELL_MARK;
        return;
    }
    f.marks.push_back(static_cast<std::int32_t>(idx));
    if (d2 <= k.neckRadiusSq) {
        f.hitTaper = 1;
    } else if (d2 <= k.holderRadiusSq) {
        f.hitArbor = 1;
    }
    f.paintSome = 1;
    f.contact = 1;
    f.extent.Keep(std::sqrt(d2), static_cast<double>(h) - k.tipZ);
}

}  // namespace sweep

namespace {

using sweep::CellRange;
using sweep::Cutter;
using sweep::ForLines;

// The sweep's cutter, kept between moves so that its list of marks keeps its room.
Cutter s_cutter;
using sweep::Frame;
using sweep::Underside;

// Coordinates beyond any grid's reach, or that are not numbers, would make the distances of the
// cells overflow or turn into NaN (which the comparisons of the cut would take as heights): such
// a move cuts nothing.
bool Measurable(const SweepMove& m, const Frame& f, bool arc) {
    constexpr double kReach = 1.0e9;
    auto ok = [](double v) { return std::fabs(v) < kReach; };
    for (int a = 0; a < 3; ++a) {
        if (!ok(f.S[a]) || !ok(f.E[a])) return false;
        if (arc && (!ok(m.centreM[a]) || !(std::fabs(m.u0[a]) <= 1.0))) return false;
    }
    return !arc || (ok(m.r0) && ok(m.r1) && m.angle >= 0.0 && m.angle <= 7.0);
}

// The footprint radius of a constant-Z move: out to the highest holder stage that reaches below
// the model top when the holder is checked and cut with, else the neck (checked) or the cutter.
double SweepFootprintRadius(double tipZ) {
    const ToolEnvelope& e = g_toolEnvelope;
    const int mode = g_arborCheckMode;
    if (e.holderPresent && mode >= ARBOR_CHECK_CUT) {
        const int count = std::clamp(e.holderCount, 0, kArborStages);
        for (int i = count; i >= 1; --i) {
            if (!(tipZ + e.holderStageHeight[static_cast<std::size_t>(i - 1)] < g_modelMax[2])) continue;
            const bool cone = e.holderForm == ARBOR_FORM_ARBOR3 && i - 1 < kArborStages &&
                              e.holderStageFlags[static_cast<std::size_t>(i - 1)] != 0;
            return e.holderStageRadius[static_cast<std::size_t>(cone ? i + 1 : i)];
        }
    }
    return mode >= ARBOR_CHECK_CUT ? e.neckRadius : e.cuttingRadius;
}

// A move along one axis u (0 X, 1 Y): the lines across it (columns for a move along Y, rows for
// one along X), each at the profile of its distance from the path, with the end disc beyond the
// end point.
void SweepAlongAxis(Cutter& c, const Frame& f, int u, int firstLine, int lastLine) {
    const int v = 1 - u;
    const double* S = f.S;
    const double* E = f.E;
    const bool back = E[u] <= S[u];
    const int nu = (u == 0) ? f.nx : f.ny;
    int first = 0, last = 0;
    if (!(back ? CellRange(E[u] - f.R, S[u], f.k, nu, first, last)
               : CellRange(S[u], E[u] + f.R, f.k, nu, first, last)))
        return;
    ForLines(c, firstLine, lastLine, last - first + 1, [&](Cutter& b, int line) {
        const double a = S[v] - line * f.pitch;
        const double a2 = a * a;
        if (a2 > f.R2) return;
        const float zLine = Underside(S[2], f.zc, a2);
        const int step = back ? -1 : 1;
        const int from = back ? last : first;
        const int to = back ? first : last;
        for (int i = from; i != to + step; i += step) {
            const double x = i * f.pitch;
            const int col = (u == 0) ? i : line;
            const int row = (u == 0) ? line : i;
            const bool beyond = back ? x < E[u] : x > E[u];
            if (!beyond) {
                b.Cell(col, row, zLine, a2);
                continue;
            }
            const double d2 = (E[u] - x) * (E[u] - x) + a2;
            if (d2 > f.R2) break;  // the disc is convex: the rest of the line lies outside too
            b.Cell(col, row, Underside(S[2], f.zc, d2), d2);
        }
    });
}

// Any other direction: the band along the segment (projection parameter in (0, 1]) and the end
// half-disc; the start half-disc is not in the box.
void SweepDiagonal(Cutter& c, const Frame& f) {
    const double* S = f.S;
    const double* E = f.E;
    const double dx = E[0] - S[0];
    const double dy = E[1] - S[1];
    const double L2 = dx * dx + dy * dy;
    const double L = std::sqrt(L2);
    if (!(L >= 0.0001)) return;
    const double p1x = S[0] + f.R * dy / L, p1y = S[1] - f.R * dx / L;
    const double p2x = S[0] - f.R * dy / L, p2y = S[1] + f.R * dx / L;
    const double x0 = (E[0] <= S[0]) ? E[0] - f.R : std::min(p1x, p2x);
    const double x1 = (E[0] <= S[0]) ? std::max(p1x, p2x) : E[0] + f.R;
    const double y0 = (E[1] <= S[1]) ? E[1] - f.R : std::min(p1y, p2y);
    const double y1 = (E[1] <= S[1]) ? std::max(p1y, p2y) : E[1] + f.R;
    int firstCol = 0, lastCol = 0, firstRow = 0, lastRow = 0;
    if (!CellRange(x0, x1, f.k, f.nx, firstCol, lastCol) || !CellRange(y0, y1, f.k, f.ny, firstRow, lastRow))
        return;
    const float tipZ = static_cast<float>(S[2]);
    const double tMax = (f.R + L) / L;
    ForLines(c, firstRow, lastRow, lastCol - firstCol + 1, [&](Cutter& b, int row) {
        const double y = row * f.pitch;
        const float* zRow = b.k.z + static_cast<std::int64_t>(row) * b.k.nx;
        bool inside = false;
        for (int col = firstCol; col <= lastCol; ++col) {
            // Nothing stands lower than the tip: such a cell is never cut.
            if (zRow[col] <= tipZ) continue;
            const double x = col * f.pitch;
            const double t = ((x - S[0]) * dx + (y - S[1]) * dy) / L2;
            double d2;
            if (t <= 0.0) {
                if (inside) break;
                continue;
            }
            if (t <= 1.0) {
                const double q = std::fabs((S[0] - x) * dy - (S[1] - y) * dx) / L;
                if (q > f.R) {
                    if (inside) break;
                    continue;
                }
                d2 = q * q;
            } else {
                d2 = (x - E[0]) * (x - E[0]) + (y - E[1]) * (y - E[1]);
                if (t > tMax || d2 > f.R2) {
                    if (inside) break;
                    continue;
                }
            }
            inside = true;
            b.Cell(col, row, Underside(E[2], f.zc, d2), d2);
        }
    });
}

// The findings of the sweep into the position results, and the marks once every cell is cut.
void FinishSweep(const Cutter& c) {
    const sweep::CutterFound& found = c.f;
    for (std::int32_t idx : found.marks)
        MarkInterferenceCells(c.k.attr, c.k.nx, c.k.lastCol, c.k.lastRow, idx, idx % c.k.nx, idx / c.k.nx);
    if (found.watchedCut) g_watchedCellCut = 1;
    if (found.paintSome) g_paintState = PAINT_SOME;
    if (found.contact) {
        ContactExtent& x = g_contact;
        x.toolNo = g_currentToolNo;
        sweep::ContactExtremes e{x.minDistance, x.minHeight, x.maxDistance, x.maxHeight};
        e.Merge(found.extent);
        x.minDistance = e.minDistance;
        x.minHeight = e.minHeight;
        x.maxDistance = e.maxDistance;
        x.maxHeight = e.maxHeight;
        for (int a = 0; a < 3; ++a) x.controlPoint[a] = g_controlPoint[a];
    }
    if (found.dirty.minX <= found.dirty.maxX) {
        GrowDirtyRect(g_dirtyRect, found.dirty.maxX, found.dirty.maxY);
        GrowDirtyRect(g_dirtyRect, found.dirty.minX, found.dirty.minY);
    }
    g_hitTaper = found.hitTaper;
    g_hitArbor = found.hitArbor;
    g_cutHappened = found.cut;
    if (g_cutHappened) g_modelKind = MODEL_GRID;
}

// A straight move at constant Z, by its direction.
void SweepLevel(Cutter& c, const Frame& f) {
    const double* S = f.S;
    const double* E = f.E;
    if (E[0] == S[0]) {
        int firstCol = 0, lastCol = 0;
        if (CellRange(S[0] - f.R, S[0] + f.R, f.k, f.nx, firstCol, lastCol))
            SweepAlongAxis(c, f, 1, firstCol, lastCol);
    } else if (E[1] == S[1]) {
        int firstRow = 0, lastRow = 0;
        if (CellRange(S[1] - f.R, S[1] + f.R, f.k, f.ny, firstRow, lastRow))
            SweepAlongAxis(c, f, 0, firstRow, lastRow);
    } else {
        SweepDiagonal(c, f);
    }
}

}  // namespace

bool SweepCanMeasure(const SweepMove& m) {
    Frame f;
    sweep::ToGridFrame(m.startM, f.S);
    sweep::ToGridFrame(m.endM, f.E);
    return Measurable(m, f, m.mode == 2 || m.mode == 3);
}

bool SweepTakesRamp() {
    if (g_currentTool.record.kind == TOOL_BALL) return true;
    BuildCurrentToolProfile();
    return sweep::ProfileRampTakes(g_toolProfile);
}

bool SweepTakesHelix() {
    BuildCurrentToolProfile();
    return sweep::ProfileHelixTakes(g_toolProfile);
}

int SweepSegment(const WorkGrid& grid, int runMode) {
    float* const z = grid.z;
    std::uint8_t* const attr = grid.attr;
    std::int32_t* const lines = grid.line;
    const int nx = grid.nx;
    const int ny = grid.ny;
    const double pitch = grid.pitch;
    SweepMove& m = g_sweepMove;
    Frame f;
    sweep::ToGridFrame(m.startM, f.S);
    sweep::ToGridFrame(m.endM, f.E);
    for (int a = 0; a < 3; ++a) {
        g_sweepStart[a] = f.S[a];
        g_sweepEnd[a] = f.E[a];
    }
    g_cutMoment = 0.0;
    g_cutVolume = 0.0;
    g_hitChip = g_hitLength = g_hitBeyondHolder = g_hitTaper = g_hitArbor = 0;
    g_cutHappened = 0;
    g_cutMemoryOver = 0;
    if (runMode == RUN_SKIP) g_dirtyRect = DirtyRect{};
    const bool arc = m.mode == 2 || m.mode == 3;
    if (z == nullptr || attr == nullptr || nx < 1 || ny < 1 || !(pitch > 0.0) || !Measurable(m, f, arc))
        return 0;
    BuildCurrentToolProfile();
    const ToolEnvelope& e = g_toolEnvelope;
    if ((!arc || g_planeAxes[2] == 2) && f.S[2] == f.E[2]) {
        f.R = SweepFootprintRadius(f.S[2]);
        f.R2 = f.R * f.R;
    }
    f.zc = f.S[2] + e.cornerCentreHeight;
    f.pitch = pitch;
    f.k = 1.0 / pitch;
    f.nx = nx;
    f.ny = ny;
    f.top = g_modelMax[2];

    Cutter& c = s_cutter;
    sweep::CutterConfig& k = c.k;
    c.f = sweep::CutterFound{};
    c.f.marks.clear();
    k.z = z;
    k.attr = attr;
    k.lines = lines;
    k.nx = nx;
    k.lastCol = grid.lastCol;
    k.lastRow = grid.lastRow;
    k.grid = &grid;
    k.pitch = pitch;
    k.display = g_noDisplay ? 0 : 1;
    k.reproject = (runMode == RUN_SKIP && !g_noDisplay) ? 1 : 0;
    k.pen = g_cutPenCode;
    k.keepLines = (g_keepCellLines && lines != nullptr) ? 1 : 0;
    const CutMoveInputs& in = g_cutMoveInputs;
    k.lineValue = CellLineNumber(in.moveLineNo, in.mainLineNo, in.inSubprogram, in.generated);
    k.radiusMark = (g_radiusCheckMark && in.offsetAlarmPending) ? 1 : 0;
    k.rapidMark = (!arc && g_interferenceMode > 0 && (m.mode == 0 || m.feed >= g_rapidFeedrate)) ? 1 : 0;
    k.arborCheck = g_arborCheckMode;
    k.cuttingRadiusSq = e.cuttingRadiusSq;
    k.neckRadiusSq = e.neckRadiusSq;
    k.holderRadiusSq = e.holderRadiusSq;
    k.tipZ = f.E[2];
    k.watchedCell = g_watchedCell;
    k.watchedHeight = g_watchedCellHeight;
    k.cutPointFirstOnly = g_cutPointFirstOnly;

    int result = 0;
    if (arc) {
        result = sweep::SweepArc(c, f, m);
    } else if (!(f.S[2] > f.top && f.E[2] > f.top)) {
        if (f.S[2] != f.E[2]) {
            result = (g_currentTool.record.kind == TOOL_BALL) ? sweep::SweepBallRamp(c, f)
                                                               : sweep::SweepProfileRamp(c, f);
        } else {
            k.holderZones = 1;
            SweepLevel(c, f);
        }
    }
    FinishSweep(c);
    return result;
}

}  // namespace kx
