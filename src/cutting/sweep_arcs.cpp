// The sweep of arcs. An arc in the XY plane is cut with the tool's whole profile: a cell within
// R of the arc's circle takes the profile at its distance from the circle when it lies in the
// swept sector, the profile at its distance from the end point when it lies angularly nearer the
// end than the start, and is left to the move before when it lies nearer the start. An arc in
// the ZX or YZ plane is cut as a ball moving in a vertical plane, through the circles offset
// from the arc by the ball's section in each line across the plane, closed by the two end
// sections; an arc that passes the leftmost or rightmost point of its circle is left to the
// caller, which steps it.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cutting/segment_sweep.h"
#include "cutting/sweep_cut.h"
#include "definitions/controller_file.h"
#include "definitions/current_tool.h"
#include "model/geometry.h"
#include "model/run_values.h"
#include "model/work_grid.h"

namespace kx::sweep {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

int SweepArcXY(Cutter& c, const Frame& f, const SweepMove& m, const ArcPlacement& at) {
    const double* E = f.E;
    if (f.S[2] > f.top) return 0;
    const double* C = at.C;
    const double r0 = m.r0;
    const double R = f.R;
    double box[4];
    ArcBox(f, m, at, box);
    int firstCol = 0, lastCol = 0, firstRow = 0, lastRow = 0;
    if (!CellRange(box[0], box[1], f.k, f.nx, firstCol, lastCol) ||
        !CellRange(box[2], box[3], f.k, f.ny, firstRow, lastRow))
        return 0;
    const double ux = m.u0[0], uy = m.u0[1];
    const bool cw = m.mode == 2;
    const float tipZ = static_cast<float>(E[2]);
    const ToolProfile& p = ProfileOf(f);
    ForRows(c, firstRow, lastRow, lastCol - firstCol + 1, [&](Cutter& b, int row) {
        const double y = row * f.pitch;
        const double yc = y - C[1];
        if (std::fabs(yc) - r0 > R) return;
        const float* zRow = b.k.z + static_cast<std::int64_t>(row) * b.k.nx;
        for (int col = firstCol; col <= lastCol; ++col) {
            if (zRow[col] <= tipZ) continue;
            const double xc = col * f.pitch - C[0];
            const double rho = std::sqrt(xc * xc + yc * yc);
            const double d = std::fabs(rho - r0);
            if (d > R) continue;
            double theta = 0.0;
            // The cell at the centre lies on every radius: in the sector, at distance r0.
            if (rho > 0.0) {
                const double vx = xc / rho, vy = yc / rho;
                theta = std::acos(std::clamp(vx * ux + vy * uy, -1.0, 1.0));
                const double cross = ux * vy - uy * vx;
                if ((cw && cross > 0.0) || (!cw && cross < 0.0)) theta = kTwoPi - theta;
            }
            if (theta <= m.angle) {
                const double d2 = d * d;
                b.Cell(col, row, Underside(p, E[2], f.zc, d2), d2);
            } else if (theta - m.angle <= kTwoPi - theta) {
                const double ex = col * f.pitch - E[0], ey = y - E[1];
                const double dE2 = ex * ex + ey * ey;
                if (dE2 > f.R2) continue;
                b.Cell(col, row, Underside(p, E[2], f.zc, dE2), dE2);
            }
        }
    });
    return 0;
}

// An arc in the ZX plane (u = 0, lines along Y) or the YZ plane (u = 1, lines along X).
int SweepArcVertical(Cutter& c, const Frame& f, const SweepMove& m, int u) {
    const ToolEnvelope& e = g_toolEnvelope;
    const double Rc = e.cuttingRadius;
    const double zOff = e.cornerCentreHeight;
    Vec3 bmin, bmax;
    const Vec3 ps{m.startM[0], m.startM[1], m.startM[2]};
    const Vec3 pe{m.endM[0], m.endM[1], m.endM[2]};
    const Vec3 pc{m.centreM[0], m.centreM[1], m.centreM[2]};
    ArcBoundingBox(g_planeAxes[0], g_planeAxes[1], g_planeAxes[2], m.mode, ps, pe, pc, m.r0, m.angle, bmin,
                   bmax);
    double gmin[3], gmax[3];
    const double lo[3] = {bmin.x, bmin.y, bmin.z};
    const double hi[3] = {bmax.x, bmax.y, bmax.z};
    ToGridFrame(lo, gmin);
    ToGridFrame(hi, gmax);
    if (gmin[2] > f.top && gmax[2] > f.top) return 0;
    int firstCol = 0, lastCol = 0, firstRow = 0, lastRow = 0;
    if (!CellRange(gmin[0] - Rc, gmax[0] + Rc, f.k, f.nx, firstCol, lastCol) ||
        !CellRange(gmin[1] - Rc, gmax[1] + Rc, f.k, f.ny, firstRow, lastRow))
        return 0;
    // Which half of its circle the arc runs over, from where its ends lie on the horizontal axis.
    const double loU = lo[u], hiU = hi[u];
    const double sU = m.startM[u], eU = m.endM[u];
    const bool ccw = m.mode == 3;
    const bool forward = loU == sU && hiU == eU;   // start on the left, end on the right
    const bool backward = loU == eU && hiU == sU;  // end on the left
    int flag = 0;
    if (u == 0) {
        if ((forward && ccw) || (backward && !ccw)) flag = 1;
        if ((forward && !ccw) || (backward && ccw)) flag = -1;
    } else {
        if ((forward && !ccw) || (backward && ccw)) flag = 1;
        if ((forward && ccw) || (backward && !ccw)) flag = -1;
    }
    const double* S = f.S;
    const double* E = f.E;
    // The left and right ends: tip height, horizontal position, and the cosine of their radius
    // to the horizontal with its sign (the part of the ball's section radius along the axis).
    const bool startLeft = forward || (!backward && S[u] <= E[u]);
    const double xL = gmin[u], xR = gmax[u];
    const double zL = (startLeft ? S[2] : E[2]) + zOff;
    const double zR = (startLeft ? E[2] : S[2]) + zOff;
    const int iz = std::clamp(g_axisOrientation.axes[2], 0, 2);
    auto cosine = [&](const double* p) {
        const double dh = p[u] - m.centreM[u], dv = p[iz] - m.centreM[iz];
        const double len = std::sqrt(dh * dh + dv * dv);
        return len > 0.0 ? dh / len : 0.0;
    };
    const double cosL = cosine(startLeft ? m.startM : m.endM);
    const double cosR = cosine(startLeft ? m.endM : m.startM);
    double C[3];
    ToGridFrame(m.centreM, C);
    const double zcc = C[2] + zOff;
    const double cu = C[u];
    const double plane = (u == 0) ? S[1] : S[0];
    const double r0 = m.r0;
    const int firstLine = (u == 0) ? firstRow : firstCol;
    const int lastLine = (u == 0) ? lastRow : lastCol;
    const int firstU = (u == 0) ? firstCol : firstRow;
    const int lastU = (u == 0) ? lastCol : lastRow;
    // An arc the sweep does not take is declined before any cell changes.
    if (flag == 0) {
        for (int line = firstLine; line <= lastLine; ++line)
            if (std::fabs(line * f.pitch - plane) <= Rc) return -1;
        return 0;
    }
    ForLines(c, firstLine, lastLine, lastU - firstU + 1, [&](Cutter& b, int line) {
        const double a = std::fabs(line * f.pitch - plane);
        if (a > Rc) return;
        const double h = std::sqrt(std::max(0.0, Rc * Rc - a * a));
        const double tL = xL - flag * cosL * h;
        const double tR = xR - flag * cosR * h;
        const double inner = (flag > 0) ? (r0 - h) * (r0 - h) : (r0 + h) * (r0 + h);
        for (int i = firstU; i <= lastU; ++i) {
            const double x = i * f.pitch;
            if (x < xL - h) continue;
            if (x >= xR + h) break;
            double height;
            if (x < tL) {
                height = zL - std::sqrt(std::max(0.0, h * h - (x - xL) * (x - xL)));
            } else if (x < tR) {
                const double w = std::sqrt(std::max(0.0, inner - (x - cu) * (x - cu)));
                height = (flag > 0) ? zcc + w : zcc - w;
            } else {
                height = zR - std::sqrt(std::max(0.0, h * h - (x - xR) * (x - xR)));
            }
            const int col = (u == 0) ? i : line;
            const int row = (u == 0) ? line : i;
            b.Cell(col, row, static_cast<float>(height), 0.0);
        }
    });
    return 0;
}

}  // namespace

ArcPlacement PlaceArc(const SweepMove& m) {
    ArcPlacement at;
    ToGridFrame(m.centreM, at.C);
    at.shiftX = g_workOffset[0] - g_gridOrigin[0];
    at.shiftY = g_workOffset[1] - g_gridOrigin[1];
    return at;
}

void ArcBox(const Frame& f, const SweepMove& m, const ArcPlacement& at, double box[4]) {
    const double R = f.R;
    const double r0 = m.r0;
    // The band swept along the arc, in machine coordinates, then in the grid frame; grown over
    // the whole end disc, which the per-cell test trims.
    Vec2 lo{m.centreM[0] - r0 - R, m.centreM[1] - r0 - R};
    Vec2 hi{m.centreM[0] + r0 + R, m.centreM[1] + r0 + R};
    SweptArcBoundingBox(m.mode, Vec2{m.startM[0], m.startM[1]}, Vec2{m.endM[0], m.endM[1]},
                        Vec2{m.centreM[0], m.centreM[1]}, r0, m.angle, R, lo, hi);
    box[0] = std::min(lo.x + at.shiftX, f.E[0] - R);
    box[1] = std::max(hi.x + at.shiftX, f.E[0] + R);
    box[2] = std::min(lo.y + at.shiftY, f.E[1] - R);
    box[3] = std::max(hi.y + at.shiftY, f.E[1] + R);
}

void NormaliseArc(SweepMove& m) {
    if (m.r0 < 0.0) {
        m.r1 = -m.r1;
        for (int a = 0; a < 3; ++a) {
            m.u0[a] = -m.u0[a];
            m.u1[a] = -m.u1[a];
        }
        m.r0 = -m.r0;
    }
}

int SweepLevelArc(Cutter& c, const Frame& f, const SweepMove& m, const ArcPlacement& at) {
    c.k.holderZones = 1;
    c.k.rapidMark = 0;
    return SweepArcXY(c, f, m, at);
}

int SweepArc(Cutter& c, const Frame& f, SweepMove& m) {
    NormaliseArc(m);
    const int normal = g_planeAxes[2];
    if (normal == 2 && f.S[2] != f.E[2]) return SweepProfileHelix(c, f, m);
    if (normal == 2) return SweepLevelArc(c, f, m, PlaceArc(m));
    // The vertical planes take the ball's reduced rule.
    c.k.holderZones = 0;
    c.k.rapidMark = 0;
    return SweepArcVertical(c, f, m, normal == 1 ? 0 : 1);
}

}  // namespace kx::sweep
