/*
 * Turns cells of the height grid g_workZ into measurements: program coordinates, signed curvature
 * radii along X and Y, and the distance between successive measured picks. The circle through
 * three points is worked out apart from the grid, by intersecting two perpendicular bisectors in
 * space. Picks go into the g_pathPoints list, whose fill count g_pathPointCount decides the slot,
 * while g_lastPickCell remembers the cell. Grid reads have no range check of their own, so the
 * buffers must exist and the cell must lie inside the grid.
 */
#include "display/measure.h"

#include <cmath>
#include <cstddef>

#include "display/grid_access.h"
#include "model/cut_services.h"
#include "model/picked_points.h"
#include "model/run_values.h"
#include "model/work_grid.h"

namespace kx::display {

int g_lastPickCell[2] = {-1, -1};

namespace {

float Height(int col, int row) {
    return g_workZ[static_cast<std::size_t>(col) + static_cast<std::size_t>(row) * static_cast<std::size_t>(g_gridNx)];
}

// The intersection of the two bisectors m1 + s d1 = m2 + t d2 from two of the three components
// (a, b); false when their determinant is too small to trust.
bool Intersect(const double m1[3], const double d1[3], const double m2[3], const double d2[3], int a, int b,
               double out[3]) {
    const double det = d2[a] * d1[b] - d1[a] * d2[b];
    // The negated comparison also refuses a NaN determinant, which a plain "less than" test would
    // let through.
    if (!(std::fabs(det) > 0.001)) return false;
    const double ra = m2[a] - m1[a], rb = m2[b] - m1[b];
    // s d1a - t d2a = ra, s d1b - t d2b = rb
    const double s = (d2[a] * rb - ra * d2[b]) / det;
    // All three components come from the first line, so the one left out of the solving is right
    // only because both bisectors lie in one plane.
    for (int k = 0; k < 3; ++k) out[k] = m1[k] + s * d1[k];
    return true;
}

void Cross(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// R along one axis: count cells along it, the cell at position at, neighbours stride apart.
double AxisCurvature(int count, int at, const float* line, std::ptrdiff_t stride, double pitch) {
    // Fewer than three cells along the axis have no neighbours on both sides: the surface counts
    // as flat there.
    if (count < 3) return kFlatRadius;
    // With 5 cells, position 4 becomes 3 and the heights at 2, 3 and 4 are read.
    if (at <= 0) at = 1;
    if (at >= count - 1) at = count - 2;
    const float z0 = line[at * stride];
    const float zl = line[(at - 1) * stride] - z0;
    const float zr = line[(at + 1) * stride] - z0;
    return CurvatureRadius(zl, zr, pitch);
}

}  // namespace

double CircleRadius3Points(const float p1[3], const float p2[3], const double p3[3]) {
    const double a[3] = {p1[0], p1[1], p1[2]};
    const double b[3] = {p2[0], p2[1], p2[2]};
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double v[3] = {p3[0] - b[0], p3[1] - b[1], p3[2] - b[2]};
    double n[3], d1[3], d2[3];
    // n is normal to the plane of the points, so u x n and v x n lie in that plane, square to the
    // two chords. Points in a line give n = 0 and both directions vanish.
    Cross(u, v, n);
    Cross(u, n, d1);
    Cross(v, n, d2);
    const double m1[3] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
    const double m2[3] = {(b[0] + p3[0]) / 2, (b[1] + p3[1]) / 2, (b[2] + p3[2]) / 2};
    double c[3];
    // A plane standing upright projects onto XY as a line and has no solution there, so the YZ and
    // then the XZ components are tried.
    if (!Intersect(m1, d1, m2, d2, 0, 1, c) && !Intersect(m1, d1, m2, d2, 1, 2, c) &&
        !Intersect(m1, d1, m2, d2, 0, 2, c))
        return kLineRadius;
    const double dx = p3[0] - c[0], dy = p3[1] - c[1], dz = p3[2] - c[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double CurvatureRadius(float zl, float zr, double pitch) {
    const float s = zl + zr;
    if (s == 0.0f) return kFlatRadius;
    const float p = static_cast<float>(pitch);
    // The circle passes through (0, 0), so its centre (x0, a) follows from the two neighbours.
    // Adding their equations cancels x0 and leaves a.
    const float a = (2.0f * p * p + zl * zl + zr * zr) / (2.0f * s);
    const float x0 = (2.0f * zl * a - zl * zl - p * p) / (2.0f * p);
    const double radius = std::sqrt(static_cast<double>(a) * a + static_cast<double>(x0) * x0);
    // Pitch 1 with zl = zr = -0.5 gives a = -1.25, x0 = 0 and radius 1.25, returned as -1.3: a
    // peak is negative, a hollow positive.
    const double rounded = static_cast<double>(static_cast<long long>(10.0 * radius + 0.5)) * 0.1;
    return a < 0.0f ? -rounded : rounded;
}

void CurvatureAt(int col, int row, double& rx, double& ry) {
    const std::ptrdiff_t nx = g_gridNx;
    // A row is contiguous, so X neighbours are 1 apart; Y neighbours are a whole row of nx cells
    // apart.
    rx = AxisCurvature(g_gridNx, col, g_workZ + row * nx, 1, g_pitch);
    ry = AxisCurvature(g_gridNy, row, g_workZ + col, nx, g_pitch);
}

void CellPoint(int col, int row, double point[3]) {
    point[0] = col * g_pitch + g_gridOrigin[0] - g_workOffset[0];
    point[1] = row * g_pitch + g_gridOrigin[1] - g_workOffset[1];
    point[2] = Height(col, row) - g_workOffset[2];
}

PickStore StorePickedPoint(int mode, const double point[3], int col, int row) {
    PickStore out;
    const bool watching = mode == 8 || mode == 9;
    if (g_pathPointCount >= kPathPointCapacity) {
        g_pathPointCount = 0;
        g_lastPickCell[0] = g_lastPickCell[1] = -1;
        // This index is beyond the cell count, so no cell is watched after the restart.
        if (watching) g_watchedCell = g_gridCells + 1;
        out.restarted = true;
        return out;
    }
    if (!watching && g_pathPoints != nullptr && g_pathPenFlags != nullptr) {
        const int n = g_pathPointCount;
        float* p = g_pathPoints + 3 * static_cast<std::ptrdiff_t>(n);
        if (mode == 1 && n > 0) {
            const float* q = p - 3;
            for (int k = 0; k < 3; ++k) out.delta[k] = point[k] - q[k];
            out.distance = std::sqrt(out.delta[0] * out.delta[0] + out.delta[1] * out.delta[1] +
                                     out.delta[2] * out.delta[2]);
        }
        for (int k = 0; k < 3; ++k) p[k] = static_cast<float>(point[k]);
        g_pathPenFlags[n] = 1;
        // Only measuring advances the count; in the other writing modes the next pick overwrites
        // the same slot.
        if (mode == 1) ++g_pathPointCount;
    }
    g_lastPickCell[0] = col;
    g_lastPickCell[1] = row;
    if (watching) {
        g_watchedCell = row * g_gridNx + col;
        g_watchedCellHeight = Height(col, row);
    }
    return out;
}

void ResetMeasure() {
    g_lastPickCell[0] = g_lastPickCell[1] = -1;
}

}  // namespace kx::display
