// The sweep of any other tool along a straight move with a change of Z: the lowest height the
// tool's underside reaches over each cell while the tip runs down or up the segment.
//
// Over a cell at along-track distance a and cross-track distance q from the horizontal path, the
// tool at path length s stands at z(s) = S.z + m s with its axis at horizontal distance
// rho(s) = sqrt((s - a)^2 + q^2), so the cell sees z(s) + f(rho(s)), f the profile above the tip.
// For a falling move (m < 0) a point behind the cell's foot (s < a) is never lower than its
// mirror ahead of it, and where that mirror lies beyond the end the height falls toward the foot
// (f does not decrease with rho): the minimum lies ahead of the foot, at u = s - a >= 0, or at the
// last reachable s when the move ends before the foot. A rising move is the mirror image
// (u = a - s). In both the height is zFoot - g u + f(sqrt(u^2 + q^2)) with g = |m|.
//
// The profile is cut into pieces by its zones (flat, cone, sphere or ellipse, torus, constant
// shoulder); on each piece f is convex and does not decrease, so the height is convex in u there
// and its minimum is the piece's stationary point clamped to the piece (a closed form for the
// flat, the cone and the sphere, a bracketed Newton iteration for the torus). The least of the
// pieces' minima is the cell's height. A profile that has a zone outside these forms (a concave
// corner, a zone that falls with the distance) is declined before any cell changes.
//
// As for every sweep, the disc at the start belongs to the move before: a cell whose lowest point
// is reached at the very start is left alone.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cutting/segment_sweep.h"
#include "cutting/sweep_cut.h"
#include "cutting/tool_profile.h"

namespace kx::sweep {

using ramp::kMaxPieces;
using ramp::Piece;
using ramp::PIECE_CONSTANT;
using ramp::PIECE_ELLIPSE;
using ramp::PIECE_LINEAR;
using ramp::PIECE_TORUS;
using ramp::Profile;

namespace {

// A zone may start this much below where the zone before it ended: the profile's radii are the
// tool file's single-precision values, so zones that meet on paper meet to about 1e-7 mm.
constexpr double kJoinTolerance = 1e-6;

Piece Make(int kind, double r0, double r1) {
    Piece p;
    p.kind = kind;
    p.r0 = r0;
    p.r1 = r1;
    return p;
}

}  // namespace

Profile ramp::PiecesOf(const ToolProfile& p) {
    Profile out;
    const double Rc = p.cuttingRadius;
    out.Rc = Rc;
    if (!(Rc > 0.0) || !std::isfinite(Rc)) {
        out.ok = false;
        return out;
    }
    const double rb = std::min(std::sqrt(std::max(0.0, p.bottomRadiusSq)), Rc);
    const double rco = std::min(std::sqrt(std::max(0.0, p.cornerOuterRadiusSq)), Rc);
    const double cc = p.cornerCentreHeight;
    // Bottom.
    switch (p.bottomForm) {
        case BOTTOM_FLAT:
            out.Add(Make(PIECE_CONSTANT, 0.0, rb));
            break;
        case BOTTOM_OVAL: {
            const double A = std::sqrt(std::max(0.0, p.ovalASq));
            Piece e = Make(PIECE_ELLIPSE, 0.0, std::min(A, rb));
            e.A = A;
            e.b = p.ovalB;
            e.c = p.ovalB;
            if (!(A > 0.0) || !(p.ovalB >= 0.0)) out.ok = false;
            out.Add(e);
            Piece s = Make(PIECE_CONSTANT, std::min(A, rb), rb);
            s.c = p.ovalB;
            out.Add(s);
            break;
        }
        case BOTTOM_CONE: {
            Piece l = Make(PIECE_LINEAR, 0.0, rb);
            l.k = p.bottomSlope;
            out.Add(l);
            break;
        }
        default: {
            const double r0 = std::min(p.coneStartRadius, rb);
            out.Add(Make(PIECE_CONSTANT, 0.0, r0));
            Piece l = Make(PIECE_LINEAR, r0, rb);
            l.k = p.bottomSlope;
            l.c = -p.bottomSlope * p.coneStartRadius;
            out.Add(l);
            break;
        }
    }
    // Corner, beyond the bottom.
    if (rco > rb) {
        const double rr = p.cornerRadius;
        switch (p.cornerForm) {
            case CORNER_BALL: {
                const double end = std::clamp(rr, rb, rco);
                Piece e = Make(PIECE_ELLIPSE, rb, end);
                e.A = e.b = rr;
                e.c = cc;
                out.Add(e);
                Piece s = Make(PIECE_CONSTANT, end, rco);
                s.c = cc;
                out.Add(s);
                break;
            }
            case CORNER_TORUS: {
                const double C = p.cornerCentreRadius;
                // The inner half of the tube falls toward the axis: not a form the sweep takes.
                if (rb < C) out.ok = false;
                const double end = std::clamp(C + rr, rb, rco);
                Piece t = Make(PIECE_TORUS, rb, end);
                t.A = rr;
                t.B = C;
                t.c = cc;
                out.Add(t);
                Piece s = Make(PIECE_CONSTANT, end, rco);
                s.c = cc;
                out.Add(s);
                break;
            }
            default:
                out.ok = false;
                break;
        }
    }
    // Flank, beyond both.
    const double rf = std::max(rb, rco);
    if (Rc > rf) {
        Piece l = Make(PIECE_LINEAR, rf, Rc);
        l.k = p.flankSlope;
        l.c = p.flankOffset;
        out.Add(l);
    }
    // Every piece must rise (or stay) with the distance, and no piece may start below where the
    // one before it ended.
    for (int i = 0; i < out.count && out.ok; ++i) {
        const Piece& q = out.piece[i];
        if (q.kind == PIECE_LINEAR && !(q.k >= 0.0)) out.ok = false;
        if (q.kind == PIECE_ELLIPSE && !(q.A > 0.0 && q.b >= 0.0 && q.r1 <= q.A * (1.0 + 1e-12))) out.ok = false;
        if (q.kind == PIECE_TORUS && !(q.A > 0.0 && q.r0 >= q.B)) out.ok = false;
        if (!std::isfinite(q.At(q.r0)) || !std::isfinite(q.At(q.r1))) out.ok = false;
        if (i > 0 && out.piece[i - 1].At(q.r0) > q.At(q.r0) + kJoinTolerance) out.ok = false;
    }
    if (out.count == 0) out.ok = false;
    return out;
}

namespace {

// The last root of a torus piece along a line of cells, with the q it was found for.
struct RootCache {
    double q = -1.0;
    double u = -1.0;
    double qBefore = -1.0;  // the root before it, for the step from one q to the next
    double uBefore = -1.0;
};

// Where -g u + f(sqrt(u^2 + q^2)) is least on the torus piece, u in [ua, ub]: its derivative
// -g + f'(rho) u / rho rises with u, so a Newton iteration kept inside the bracket finds its root
// (from start when that lies inside, else from the tube's slope that meets g at the direction
// cosine of the upper end, which changes little over the piece).
double TorusRoot(const Piece& p, double g, double q2, double ua, double ub, double start) {
    auto slope = [&](double x, double& d2) {
        const double rho = std::sqrt(x * x + q2);
        const double t = rho - p.B;
        const double s2 = p.A * p.A - t * t;
        if (!(s2 > 0.0) || !(rho > 0.0)) {
            d2 = 0.0;
            return (t > 0.0) ? 1e300 : -g;
        }
        const double s = std::sqrt(s2);
        const double fp = t / s;
        const double fpp = p.A * p.A / (s2 * s);
        const double c = x / rho;
        d2 = fpp * c * c + fp * q2 / (rho * rho * rho);
        return -g + fp * c;
    };
    double d2 = 0.0;
    if (slope(ub, d2) <= 0.0) return ub;
    if (slope(ua, d2) >= 0.0) return ua;
    double a = ua, b = ub;
    double x = start;
    if (!(x > a && x < b)) {
        const double rhoHi = std::sqrt(ub * ub + q2);
        const double w = g * rhoHi / std::max(ub, 1e-300);
        const double t0 = p.A * w / std::sqrt(1.0 + w * w);
        const double r0 = p.B + t0;
        x = std::sqrt(std::max(0.0, r0 * r0 - q2));
        if (!(x > a && x < b)) x = 0.5 * (a + b);
    }
    for (int it = 0; it < 60; ++it) {
        const double v = slope(x, d2);
        if (v < 0.0) a = x;
        else b = x;
        double next = (d2 > 0.0) ? x - v / d2 : 0.5 * (a + b);
        if (!(next > a && next < b)) next = 0.5 * (a + b);
        const double step = std::fabs(next - x);
        x = next;
        if (step <= 1e-9 * (1.0 + x) || b - a <= 1e-9 * (1.0 + b)) break;
    }
    return x;
}

// The least of -g u + f(sqrt(u^2 + q^2)) over u in [u1, u2] (0 <= u1 <= u2) on one piece: its
// value and where it is reached; false when the piece does not meet the interval.
bool PieceMinimum(const Piece& p, double g, double q, double q2, double u1, double u2, double& best,
                  double& where, RootCache* cache) {
    if (p.r1 < q) return false;
    const double ua = (p.r0 > q) ? std::sqrt(p.r0 * p.r0 - q2) : 0.0;
    const double ub = std::sqrt(p.r1 * p.r1 - q2);
    const double lo = std::max(ua, u1);
    const double hi = std::min(ub, u2);
    if (lo > hi) return false;
    double u = hi;
    switch (p.kind) {
        case PIECE_CONSTANT:
            break;
        case PIECE_LINEAR:
            // -g + k u / rho = 0: u / rho = g / k.
            if (p.k > g) {
                const double w = g / p.k;
                u = std::clamp(q * w / std::sqrt(1.0 - w * w), lo, hi);
            }
            break;
        case PIECE_ELLIPSE:
            // -g + (b / A) u / sqrt(A^2 - q^2 - u^2) = 0.
            if (p.b > 0.0) {
                const double w = g * p.A / p.b;
                u = std::clamp(w * std::sqrt(std::max(0.0, p.A * p.A - q2)) / std::sqrt(1.0 + w * w), lo, hi);
            }
            break;
        default: {
            // The minimiser over the whole piece depends on q alone (the clamp to [lo, hi] then
            // gives the minimiser there, the height being convex): solved once per q, and started
            // from the last q's root, which the next cell of a line lies close to.
            if (cache == nullptr) {
                u = std::clamp(TorusRoot(p, g, q2, ua, ub, -1.0), lo, hi);
            } else if (cache->q == q) {
                u = std::clamp(cache->u, lo, hi);
            } else {
                // The next root from the last two, followed by Newton steps; where they do not
                // settle inside the piece, the bracketed search.
                double x = cache->u;
                if (cache->qBefore >= 0.0 && cache->q != cache->qBefore && cache->q >= 0.0)
                    x += (cache->u - cache->uBefore) * (q - cache->q) / (cache->q - cache->qBefore);
                double root = -1.0;
                if (cache->q >= 0.0 && x > ua && x < ub) {
                    for (int it = 0; it < 4; ++it) {
                        const double rho = std::sqrt(x * x + q2);
                        const double t = rho - p.B;
                        const double s2 = p.A * p.A - t * t;
                        if (!(s2 > 0.0) || !(t > 0.0)) break;
                        const double sq = std::sqrt(s2);
                        const double fp = t / sq;
                        const double c = x / rho;
                        const double d2 = p.A * p.A / (s2 * sq) * c * c + fp * q2 / (rho * rho * rho);
                        const double v = -g + fp * c;
                        const double next = x - v / d2;
                        if (!(next > ua && next < ub)) break;
                        // The step lowers the height by about v^2 / 2 G'': once that is far below
                        // a float step of the grid, the height at the step's end is the least.
                        const bool settled = v * v <= 2e-14 * d2;
                        x = next;
                        if (settled) {
                            root = x;
                            break;
                        }
                    }
                }
                if (root < 0.0) root = TorusRoot(p, g, q2, ua, ub, -1.0);
                cache->qBefore = cache->q;
                cache->uBefore = cache->u;
                cache->q = q;
                cache->u = root;
                u = std::clamp(root, lo, hi);
            }
            break;
        }
    }
    const double rho = std::sqrt(u * u + q2);
    const double h = -g * u + p.At(std::clamp(rho, p.r0, p.r1));
    if (h < best) {
        best = h;
        where = u;
    }
    return true;
}

}  // namespace

bool ProfileRampTakes(const ToolProfile& p) {
    return ramp::PiecesOf(p).ok;
}

int SweepProfileRamp(Cutter& c, const Frame& f, const Profile& prof) {
    if (!prof.ok) return -1;
    // No holder zones: the reduced rule, as the ball's ramps.
    c.k.holderZones = 0;
    const double* S = f.S;
    const double* E = f.E;
    const double Rc = prof.Rc;
    const double Rc2 = Rc * Rc;
    const double dx = E[0] - S[0];
    const double dy = E[1] - S[1];
    const double dz = E[2] - S[2];
    const double Lh = std::sqrt(dx * dx + dy * dy);
    const bool falling = dz < 0.0;
    const double base = prof.piece[0].At(0.0);
    int firstCol = 0, lastCol = 0, firstRow = 0, lastRow = 0;
    if (!CellRange(std::min(S[0], E[0]) - Rc, std::max(S[0], E[0]) + Rc, f.k, f.nx, firstCol, lastCol) ||
        !CellRange(std::min(S[1], E[1]) - Rc, std::max(S[1], E[1]) + Rc, f.k, f.ny, firstRow, lastRow))
        return 0;
    if (Lh == 0.0) {
        // A plunge cuts the tool at its end; a retract leaves the start's cut as it is.
        if (!falling) return 0;
        ForRows(c, firstRow, lastRow, lastCol - firstCol + 1, [&](Cutter& b, int row) {
            const double ey = row * f.pitch - E[1];
            for (int col = firstCol; col <= lastCol; ++col) {
                const double ex = col * f.pitch - E[0];
                const double d2 = ex * ex + ey * ey;
                if (d2 > Rc2) continue;
                const double rho = std::sqrt(d2);
                double h = 1e300;
                for (int i = 0; i < prof.count; ++i) {
                    const Piece& p = prof.piece[i];
                    if (rho >= p.r0 && rho <= p.r1) h = std::min(h, p.At(rho));
                }
                b.Cell(col, row, static_cast<float>(E[2] + h), 0.0);
            }
        });
        return 0;
    }
    const double ex = dx / Lh, ey = dy / Lh;
    const double g = std::fabs(dz) / Lh;
    const double m = dz / Lh;
    // No cell is cut below the lower tip.
    const float floor = static_cast<float>(std::min(S[2], E[2]) + base);
    ForRows(c, firstRow, lastRow, lastCol - firstCol + 1, [&](Cutter& b, int row) {
        const double py = row * f.pitch - S[1];
        // The columns of the band |cross| <= Rc along the path, within the box.
        int c0 = firstCol, c1 = lastCol;
        if (ey != 0.0) {
            const double xa = (py * ex - Rc) / ey, xb = (py * ex + Rc) / ey;
            const double lo = S[0] + std::min(xa, xb), hi = S[0] + std::max(xa, xb);
            int l = 0, h = 0;
            if (!CellRange(lo, hi, f.k, f.nx, l, h)) return;
            c0 = std::max(c0, l);
            c1 = std::min(c1, h);
        } else if (std::fabs(py) > Rc) {
            return;
        }
        const float* zRow = b.k.z + static_cast<std::int64_t>(row) * b.k.nx;
        RootCache roots[kMaxPieces];
        for (int col = c0; col <= c1; ++col) {
            if (zRow[col] <= floor) continue;
            const double px = col * f.pitch - S[0];
            const double a = px * ex + py * ey;
            const double q = std::fabs(px * ey - py * ex);
            if (q > Rc) continue;
            const double q2 = q * q;
            const double w = std::sqrt(std::max(0.0, Rc2 - q2));
            // The reachable u: within the cutter (|s - a| <= w) and on the move (0 <= s <= Lh).
            const double ul = falling ? std::max(-w, -a) : std::max(-w, a - Lh);
            const double uh = falling ? std::min(w, Lh - a) : std::min(w, a);
            if (ul > uh) continue;
            double best = 1e300, u = 0.0;
            if (uh <= 0.0) {
                // The move ends (or starts) before the cell's foot: the nearest reachable point.
                u = uh;
                const double rho = std::sqrt(u * u + q2);
                for (int i = 0; i < prof.count; ++i) {
                    const Piece& p = prof.piece[i];
                    if (rho >= p.r0 && rho <= p.r1) best = std::min(best, -g * u + p.At(rho));
                }
            } else {
                const double u1 = std::max(ul, 0.0);
                for (int i = 0; i < prof.count; ++i)
                    PieceMinimum(prof.piece[i], g, q, q2, u1, uh, best, u, &roots[i]);
            }
            if (!(best < 1e300)) continue;
            const double s = falling ? a + u : a - u;
            // Lowest at the very start: the move before cut it.
            if (s <= 0.0) continue;
            b.Cell(col, row, static_cast<float>(S[2] + m * a + best), 0.0);
        }
    });
    return 0;
}

}  // namespace kx::sweep

namespace kx::sweep {

namespace {

// The roots in [-1, 1] of A c^2 + B c + C = 0; their count.
int CosineRoots(double A, double B, double C, double out[2]) {
    int n = 0;
    if (std::fabs(A) < 1e-300) {
        if (B != 0.0) out[n++] = -C / B;
    } else {
        const double disc = B * B - 4.0 * A * C;
        if (disc >= 0.0) {
            const double r = std::sqrt(disc);
            // The stable pair of roots.
            const double qv = -0.5 * (B + std::copysign(r, B));
            out[n++] = qv / A;
            if (qv != 0.0) out[n++] = C / qv;
        }
    }
    int kept = 0;
    for (int i = 0; i < n; ++i)
        if (out[i] >= -1.0 && out[i] <= 1.0) out[kept++] = out[i];
    return kept;
}

// The profile at d: the first piece that reaches d, as the profile's own zone tests choose.
double ProfileAt(const Profile& prof, double d) {
    for (int i = 0; i < prof.count; ++i)
        if (d <= prof.piece[i].r1) return prof.piece[i].At(std::max(d, prof.piece[i].r0));
    return 1e300;
}

// The value at u of the polynomial c[0] + c[1] u + ... + c[n] u^n.
double PolyAt(const double* c, int n, double u) {
    double v = c[n];
    for (int i = n - 1; i >= 0; --i) v = v * u + c[i];
    return v;
}

// The real roots in [a, b] of the polynomial of degree n <= 6 with coefficients c (lowest first),
// ascending; their count. Between two neighbouring roots of the derivative the polynomial is
// monotone, so it has a root there exactly when it changes sign (or is zero at an end), closed in
// on within its bracket: every root where the polynomial changes sign is found, whatever its
// neighbours.
int PolyRootsIn(const double* c, int n, double a, double b, double* out) {
    while (n > 0 && c[n] == 0.0) --n;
    if (n == 0 || !(a <= b)) return 0;
    if (n == 1) {
        const double u = -c[0] / c[1];
        if (u >= a && u <= b) {
            out[0] = u;
            return 1;
        }
        return 0;
    }
    double d[6];
    for (int i = 0; i < n; ++i) d[i] = (i + 1) * c[i + 1];
    double turns[8];
    const int k = PolyRootsIn(d, n - 1, a, b, turns);
    double ends[10];
    int e = 0;
    ends[e++] = a;
    for (int i = 0; i < k; ++i) ends[e++] = turns[i];
    ends[e++] = b;
    int count = 0;
    for (int i = 0; i + 1 < e; ++i) {
        double lo = ends[i], hi = ends[i + 1];
        double flo = PolyAt(c, n, lo), fhi = PolyAt(c, n, hi);
        if (flo == 0.0) {
            if (count == 0 || out[count - 1] != lo) out[count++] = lo;
            continue;
        }
        if (fhi == 0.0 || (flo < 0.0) == (fhi < 0.0)) continue;
        // Regula falsi with the Illinois step (the end kept twice has its value halved), which
        // keeps the bracket and closes it within a few steps; a bisection step where the secant
        // would leave it. The height is stationary at the root, so its last digits hardly move it.
        int side = 0;
        for (int it = 0; it < 100; ++it) {
            const double width = hi - lo;
            if (!(width > 1e-13 * (1.0 + std::fabs(lo)))) break;
            double u = (lo * fhi - hi * flo) / (fhi - flo);
            if (!(u > lo && u < hi)) u = 0.5 * (lo + hi);
            const double fu = PolyAt(c, n, u);
            if (fu == 0.0) {
                lo = hi = u;
                break;
            }
            if ((fu < 0.0) == (flo < 0.0)) {
                lo = u;
                flo = fu;
                if (side == -1) fhi *= 0.5;
                side = -1;
            } else {
                hi = u;
                fhi = fu;
                if (side == 1) flo *= 0.5;
                side = 1;
            }
        }
        out[count++] = 0.5 * (lo + hi);
    }
    if (PolyAt(c, n, b) == 0.0 && (count == 0 || out[count - 1] != b)) out[count++] = b;
    return count;
}

// The distances u in [lo, hi] at which the helix's height over a cell may be stationary in a
// torus piece T(u) = c - sqrt(A^2 - (u - B)^2): with the axis at distance u,
// m + T'(u) u' = 0 squared is m^2 u^2 (A^2 - (u - B)^2) = (u - B)^2 (K^2 - ((al - u^2) / 2)^2),
// since u u' = sigma K sin(psi) and cos(psi) = (al - u^2) / (2 K). The squaring adds roots
// where the two sides differ in sign; such a root only costs its caller one try.
int TorusStationaryDistances(const Piece& p, double mz, double K, double al, double lo, double hi, double* out) {
    const double B = p.B, A = p.A, m2 = mz * mz;
    const double q0 = K * K - 0.25 * al * al;
    // (u - B)^2 (-u^4 / 4 + al u^2 / 2 + q0), and m^2 (-u^4 + 2 B u^3 + (A^2 - B^2) u^2).
    double c[7] = {0, 0, 0, 0, 0, 0, 0};
    c[6] = 0.25;
    c[5] = -0.5 * B;
    c[4] = -(0.5 * al - 0.25 * B * B) - m2;
    c[3] = B * al + 2.0 * B * m2;
    c[2] = -(0.5 * al * B * B + q0) + m2 * (A * A - B * B);
    c[1] = 2.0 * B * q0;
    c[0] = -B * B * q0;
    return PolyRootsIn(c, 6, lo, hi, out);
}

}  // namespace

bool ProfileHelixTakes(const ToolProfile& p) {
    return ramp::PiecesOf(p).ok;
}

bool HelixSweepTakesMove(const SweepMove& m) {
    // A helix of no radius or of more than one turn is not one the angles of the sweep cover:
    // stepped.
    return m.r0 > 0.0 && m.angle > 0.0 && m.angle <= 2.0 * std::numbers::pi + 1e-9;
}

// An arc in the XY plane whose end lies higher or lower than its start. Over a cell at distance
// rc from the centre the tool at swept angle th stands at z(th) = S.z + m th with its axis at
// d(th)^2 = rc^2 + r0^2 - 2 rc r0 cos(psi), psi the angle between the cell and the axis seen from
// the centre. The least of z + f(d) over [0, angle] lies at an end of the arc, where d crosses a
// boundary of the profile's pieces, or where the derivative m + f'(d) d' vanishes inside a piece;
// for the flat, the cone and the sphere or ellipse that condition squared is a quadratic in
// cos(psi), for the torus a polynomial of degree six in d. Every such angle is tried and the
// least height kept: exact without any convexity.
int SweepProfileHelix(Cutter& c, const Frame& f, const SweepMove& m) {
    const Profile prof = ramp::PiecesOf(g_toolProfile);
    double C[3];
    ToGridFrame(m.centreM, C);
    return SweepPlacedHelix(c, f, m, prof, C);
}

int SweepPlacedHelix(Cutter& c, const Frame& f, const SweepMove& m, const ramp::Profile& prof, const double C[3]) {
    if (!prof.ok) return -1;
    if (f.S[2] > f.top && f.E[2] > f.top) return 0;
    c.k.holderZones = 0;
    c.k.rapidMark = 0;
    const double* S = f.S;
    const double* E = f.E;
    const double r0 = m.r0;
    const double angle = m.angle;
    if (!HelixSweepTakesMove(m)) return -1;
    const double Rc = prof.Rc;
    const double mz = (E[2] - S[2]) / angle;
    const double sigma = (m.mode == 3) ? 1.0 : -1.0;
    const double start = std::atan2(m.u0[1], m.u0[0]);
    const double reach = r0 + Rc;
    int firstCol = 0, lastCol = 0, firstRow = 0, lastRow = 0;
    if (!CellRange(C[0] - reach, C[0] + reach, f.k, f.nx, firstCol, lastCol) ||
        !CellRange(C[1] - reach, C[1] + reach, f.k, f.ny, firstRow, lastRow))
        return 0;
    const float floor = static_cast<float>(std::min(S[2], E[2]) + prof.piece[0].At(0.0));
    constexpr double kTwoPi = 6.283185307179586;
    // The axis directions at the two ends, seen from the centre.
    const double e0x = std::cos(start), e0y = std::sin(start);
    const double e1x = std::cos(start + sigma * angle), e1y = std::sin(start + sigma * angle);
    const double inner = r0 - Rc;
    ForRows(c, firstRow, lastRow, lastCol - firstCol + 1, [&](Cutter& b, int row) {
        const double Y = row * f.pitch - C[1];
        if (std::fabs(Y) > reach) return;
        // The row's cells within the ring: two runs, or one where the row passes the inner
        // circle's outside.
        const double outerHalf = std::sqrt(std::max(0.0, reach * reach - Y * Y));
        const double innerHalf = (inner > 0.0 && std::fabs(Y) < inner) ? std::sqrt(inner * inner - Y * Y) : -1.0;
        int runs[2][2];
        int nRuns = 0;
        auto addRun = [&](double lo, double hi) {
            int a = 0, z = 0;
            if (!CellRange(C[0] + lo, C[0] + hi, f.k, f.nx, a, z)) return;
            runs[nRuns][0] = std::max(a, firstCol);
            runs[nRuns][1] = std::min(z, lastCol);
            ++nRuns;
        };
        if (innerHalf > 0.0) {
            addRun(-outerHalf, -innerHalf);
            addRun(innerHalf, outerHalf);
        } else {
            addRun(-outerHalf, outerHalf);
        }
        const float* zRow = b.k.z + static_cast<std::int64_t>(row) * b.k.nx;
        for (int run = 0; run < nRuns; ++run)
        for (int col = runs[run][0]; col <= runs[run][1]; ++col) {
            if (zRow[col] <= floor) continue;
            const double X = col * f.pitch - C[0];
            const double rc2 = X * X + Y * Y;
            const double rc = std::sqrt(rc2);
            if (std::fabs(rc - r0) > Rc) continue;
            const double K = rc * r0;
            const double al = rc2 + r0 * r0;
            const double phi = std::atan2(Y, X);
            double best = 1e300, bestAt = -1.0;
            // The height at swept angle th with the axis at distance d (given where it is known
            // exactly, at a piece boundary).
            auto tryAt = [&](double th, double d) {
                if (!(th >= 0.0 && th <= angle) || !(d <= Rc)) return;
                const double h = S[2] + mz * th + ProfileAt(prof, d);
                if (h < best) {
                    best = h;
                    bestAt = th;
                }
            };
            auto distanceAt = [&](double th) {
                const double psi = start + sigma * th - phi;
                return std::sqrt(std::max(0.0, al - 2.0 * K * std::cos(psi)));
            };
            // The swept angles at which the axis direction differs from the cell's by +-acos(cs).
            // sides: 0 both angles of the cosine, +1 or -1 only the one whose sine has that sign.
            auto tryCosine = [&](double cs, double d, int sides = 0) {
                const double psi = std::acos(std::clamp(cs, -1.0, 1.0));
                for (double p : {psi, -psi}) {
                    if ((sides > 0 && p < 0.0) || (sides < 0 && p > 0.0)) continue;
                    double th = sigma * (p + phi - start);
                    th = std::fmod(th, kTwoPi);
                    if (th < 0.0) th += kTwoPi;
                    // The full circle's end is its start again.
                    if (th == 0.0 && angle >= kTwoPi) tryAt(angle, d < 0.0 ? distanceAt(angle) : d);
                    tryAt(th, d < 0.0 ? distanceAt(th) : d);
                }
            };
            tryAt(0.0, std::sqrt(std::max(0.0, al - 2.0 * r0 * (e0x * X + e0y * Y))));
            tryAt(angle, std::sqrt(std::max(0.0, al - 2.0 * r0 * (e1x * X + e1y * Y))));
            if (K > 0.0) {
                for (int i = 0; i < prof.count; ++i) {
                    const Piece& p = prof.piece[i];
                    for (double r : {p.r0, p.r1}) {
                        const double cs = (al - r * r) / (2.0 * K);
                        // A boundary the axis never reaches from this cell (or always stays within).
                        if (r > 0.0 && cs >= -1.0 && cs <= 1.0) tryCosine(cs, r);
                    }
                    double roots[2];
                    int n = 0;
                    if (p.kind == PIECE_LINEAR && p.k > 0.0) {
                        const double kk = p.k * p.k * K * K, m2 = mz * mz;
                        n = CosineRoots(kk, -2.0 * m2 * K, m2 * al - kk, roots);
                    } else if (p.kind == PIECE_ELLIPSE && p.b > 0.0) {
                        const double be = p.b / p.A;
                        const double bb = be * be * K * K, m2 = mz * mz;
                        n = CosineRoots(bb, 2.0 * m2 * K, m2 * (p.A * p.A - al) - bb, roots);
                    } else if (p.kind == PIECE_TORUS) {
                        double at[8];
                        const int nu = TorusStationaryDistances(p, mz, K, al, std::max(p.r0, std::fabs(rc - r0)),
                                                                std::min(p.r1, rc + r0), at);
                        // Before the squaring, sin(psi) = -m d sqrt(A^2 - t^2) / (sigma K t) with t = d - B > 0:
                        // only the angle whose sine has the sign of -m sigma can be stationary.
                        const int side = (mz * sigma < 0.0) ? 1 : -1;
                        for (int j = 0; j < nu; ++j) tryCosine((al - at[j] * at[j]) / (2.0 * K), -1.0, side);
                    }
                    for (int j = 0; j < n; ++j) tryCosine(roots[j], -1.0);
                }
            }
            // Lowest at the very start: the move before cut it.
            if (!(best < 1e300) || bestAt == 0.0) continue;
            b.Cell(col, row, static_cast<float>(best), 0.0);
        }
    });
    return 0;
}

}  // namespace kx::sweep
