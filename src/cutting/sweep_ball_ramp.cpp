// The sweep of a ball tool along a straight move with a change of Z: the lower envelope of the
// ball moving along the segment, a tilted cylinder around the path of its centre closed by the
// ball at the end point (the ball at the start belongs to the move before).
//
// A move in a vertical plane of a row (no Y motion) or of a column (no X motion) is cut line by
// line: the ball's section in the line's plane is a circle, and the envelope of that circle
// moving along the path is its tangent line between the two tangent points, then the end
// circle. Any other direction is cut cell by cell from the cell's position relative to the
// horizontal path: the lowest point of the infinite cylinder over the cell belongs to the point
// of the path at parameter t*; inside [0, 1] it is the envelope, beyond 1 the end ball is.

#include <algorithm>
#include <cmath>

#include "cutting/sweep_cut.h"
#include "definitions/current_tool.h"

namespace kx::sweep {

namespace {

// The ball's quantities: radius, centre height above the tip, squared radius of the sphere.
struct Ball {
    double Rc = 0.0;
    double Rc2 = 0.0;
    double zOff = 0.0;
    double rho2 = 0.0;
};

// A move in the vertical plane of one axis: u the axis of motion (0 X, 1 Y), v the other one.
// Lines across v are cut one by one along u.
void SweepInPlane(Cutter& c, const Frame& f, const Ball& b, int u) {
    const int v = 1 - u;
    const double* S = f.S;
    const double* E = f.E;
    const double du = E[u] - S[u];
    const double dz = E[2] - S[2];
    const double s = std::fabs(du) / std::fabs(dz);
    const double su = (E[u] <= S[u]) ? -1.0 : 1.0;
    const double sz = (dz < 0.0) ? -1.0 : 1.0;
    const int nu = (u == 0) ? f.nx : f.ny;
    const int nv = (u == 0) ? f.ny : f.nx;
    int firstLine = 0, lastLine = 0;
    if (!CellRange(S[v] - b.Rc, S[v] + b.Rc, f.k, nv, firstLine, lastLine)) return;
    // From the start side to the far edge of the end ball: nothing of the grid, nothing cut.
    int reachFirst = 0, reachLast = 0;
    const double near = (sz < 0.0) ? b.Rc : 0.0;
    const bool reaches = (su < 0.0) ? CellRange(E[u] - b.Rc, S[u] + near, f.k, nu, reachFirst, reachLast)
                                    : CellRange(S[u] - near, E[u] + b.Rc, f.k, nu, reachFirst, reachLast);
    if (!reaches) return;
    const double slope = (du != 0.0) ? dz / du : 0.0;
    const double cellsPerLine = (std::fabs(du) + 2.0 * b.Rc) * f.k + 1.0;
    const auto body = [&](Cutter& band, int line) {
        const double a = S[v] - line * f.pitch;
        const double h2 = b.Rc2 - a * a;
        if (h2 < 0.0) return;
        const double h = std::sqrt(h2);
        const double r2 = b.rho2 - a * a;
        const double w = h / std::sqrt(1.0 + s * s);
        const double o = su * sz * w;
        const double startTangent = S[u] + o;
        const double endTangent = E[u] + o;
        int first = 0, last = 0;
        const bool ok = (su < 0.0) ? CellRange(E[u] - h, startTangent, f.k, nu, first, last)
                                   : CellRange(startTangent, E[u] + su * h, f.k, nu, first, last);
        if (!ok) return;
        const double lineTop = S[2] + b.Rc - s * w;
        // Along a column a cutter of interleaved rows takes its own rows only.
        const int stride = (u == 1) ? std::max(1, band.k.rowStride) : 1;
        for (int i = (u == 1) ? FirstOwnedRow(band.k, first) : first; i <= last; i += stride) {
            const double x = i * f.pitch;
            const bool endSection = (su < 0.0) ? x <= endTangent : x >= endTangent;
            double height;
            if (endSection) {
                const double d = x - E[u];
                if (d * d > r2) continue;
                height = E[2] + b.zOff - std::sqrt(r2 - d * d);
            } else {
                height = lineTop + (x - startTangent) * slope;
            }
            const int col = (u == 0) ? i : line;
            const int row = (u == 0) ? line : i;
            band.Cell(col, row, static_cast<float>(height), 0.0);
        }
    };
    if (u == 0) {
        ForRows(c, firstLine, lastLine, cellsPerLine, body);
    } else {
        ForLines(c, firstLine, lastLine, cellsPerLine, body);
    }
}

// Any other direction.
void SweepTilted(Cutter& c, const Frame& f, const Ball& b) {
    const double* S = f.S;
    const double* E = f.E;
    const double dx = E[0] - S[0];
    const double dy = E[1] - S[1];
    const double dz = E[2] - S[2];
    const double Lh2 = dx * dx + dy * dy;
    const double Lh = std::sqrt(Lh2);
    const double L3 = std::sqrt(Lh2 + dz * dz);
    const double hv = b.Rc * L3 / Lh;
    const double kt = b.Rc * std::fabs(dz) / (L3 * Lh);
    const double tMax = (Lh + b.Rc) / Lh;
    const double sigma = (dz < 0.0) ? 1.0 : -1.0;
    int firstCol = 0, lastCol = 0, firstRow = 0, lastRow = 0;
    if (!CellRange(std::min(S[0], E[0]) - b.Rc, std::max(S[0], E[0]) + b.Rc, f.k, f.nx, firstCol, lastCol) ||
        !CellRange(std::min(S[1], E[1]) - b.Rc, std::max(S[1], E[1]) + b.Rc, f.k, f.ny, firstRow, lastRow))
        return;
    const double centreStart = S[2] + b.zOff;
    const double centreEnd = E[2] + b.zOff;
    // No cell is cut below the lower of the two ball bottoms.
    const float floor = static_cast<float>(std::min(S[2], E[2]));
    ForRows(c, firstRow, lastRow, lastCol - firstCol + 1, [&](Cutter& band, int row) {
        const double y = row * f.pitch;
        const float* zRow = band.k.z + static_cast<std::int64_t>(row) * band.k.nx;
        bool inside = false;
        for (int col = firstCol; col <= lastCol; ++col) {
            if (zRow[col] <= floor) continue;
            const double x = col * f.pitch;
            const double t = ((x - S[0]) * dx + (y - S[1]) * dy) / Lh2;
            const double q = std::fabs((S[0] - x) * dy - (S[1] - y) * dx) / Lh;
            if (q > b.Rc) {
                if (inside) break;
                continue;
            }
            const double root = std::sqrt(std::max(0.0, 1.0 - q * q / b.Rc2));
            const double tStar = t + sigma * kt * root;
            // The start ball: the move before cut it. Not outside, so the row goes on.
            if (tStar < 0.0) continue;
            double height;
            if (tStar <= 1.0) {
                height = centreStart + t * dz - hv * root;
            } else {
                const double dE2 = (x - E[0]) * (x - E[0]) + (y - E[1]) * (y - E[1]);
                if (dE2 > b.Rc2 || t > tMax) {
                    if (inside) break;
                    continue;
                }
                height = centreEnd - std::sqrt(std::max(0.0, b.rho2 - dE2));
            }
            inside = true;
            band.Cell(col, row, static_cast<float>(height), 0.0);
        }
    });
}

}  // namespace

int SweepBallRamp(Cutter& c, const Frame& f) {
    const ToolEnvelope& e = EnvelopeOf(f);
    Ball b;
    b.Rc = e.cuttingRadius;
    b.Rc2 = e.cuttingRadiusSq;
    b.zOff = e.cornerCentreHeight;
    b.rho2 = e.cornerRadiusSq;
    if (!(b.Rc > 0.0)) return 0;
    // No holder zones: the reduced rule.
    c.k.holderZones = 0;
    if (f.E[1] == f.S[1]) {
        SweepInPlane(c, f, b, 0);
    } else if (f.E[0] == f.S[0]) {
        SweepInPlane(c, f, b, 1);
    } else {
        SweepTilted(c, f, b);
    }
    return 0;
}

}  // namespace kx::sweep
