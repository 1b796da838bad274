#include "nc/arc_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "definitions/controller_file.h"
#include "nc/modal_state.h"
#include "nc/nc_errors.h"
#include "nc/nc_move.h"

namespace kx {

namespace {

// The centre of the last arc in the program's own frame. FinaliseMove rotates and mirrors the
// move's centre for the machine; an arc block without centre words goes on from this one.
double s_programmedCentre[3] = {0, 0, 0};

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// What every arc form ends with once its centre and start vector are known: the end vector, the
// two radii and their check, the unit vectors, the angle and the length.
void FinishArc(int direction, bool fullCircle, bool checkRadius) {
    NcMove& m = g_move;
    const int a0 = g_planeAxes[0], a1 = g_planeAxes[1];
    m.u1[a0] = m.target[a0] - m.centre[a0];
    m.u1[a1] = m.target[a1] - m.centre[a1];
    m.u1[g_planeAxes[2]] = 0.0;
    m.r0 = std::hypot(m.u0[a0], m.u0[a1]);
    m.r1 = std::hypot(m.u1[a0], m.u1[a1]);
    if (checkRadius && std::fabs(m.r0 - m.r1) >= static_cast<double>(g_rTolerance) && g_ncError <= 0)
        g_ncError = NC_ERR_ARC_RADIUS;
    if (m.r0 > 0) {
        m.u0[a0] /= m.r0;
        m.u0[a1] /= m.r0;
    }
    if (m.r1 > 0) {
        m.u1[a0] /= m.r1;
        m.u1[a1] /= m.r1;
    }
    if (fullCircle) {
        m.arcAngle = kTwoPi;
    } else {
        const double k = std::clamp(m.u0[a0] * m.u1[a0] + m.u0[a1] * m.u1[a1], -1.0, 1.0);
        double angle = std::acos(k);
        const double cross = m.u0[a0] * m.u1[a1] - m.u0[a1] * m.u1[a0];
        if ((direction == 2 && cross > 0) || (direction == 3 && cross < 0)) angle = kTwoPi - angle;
        if (angle == 0.0) angle = kTwoPi;
        m.arcAngle = angle;
    }
    m.arcLength = m.arcAngle * (m.r0 + m.r1) / 2.0;
}

bool SameInPlane(const double p[3], const double q[3]) {
    return p[g_planeAxes[0]] == q[g_planeAxes[0]] && p[g_planeAxes[1]] == q[g_planeAxes[1]];
}

}  // namespace

void ComputeBlockArc() {
    NcMove& m = g_move;
    const int a0 = g_planeAxes[0], a1 = g_planeAxes[1], a2 = g_planeAxes[2];
    const int dir = g_arcDirection;
    m.normal[0] = m.normal[1] = m.normal[2] = 0.0;
    m.normal[a2] = 1.0;
    m.helixRise = m.target[a2] - m.prev[a2];
    const bool samePoint = SameInPlane(m.prev, m.target);
    bool zeroArc = false;
    if (g_dialectCode == DIALECT_HEIDENHAIN) {
        m.u0[a0] = m.prev[a0] - m.centre[a0];
        m.u0[a1] = m.prev[a1] - m.centre[a1];
        m.u0[a2] = 0.0;
    } else if (g_arcSpec == 1 && g_ijkGiven != 0) {
        const double i = g_blockCentreOffset[a0], j = g_blockCentreOffset[a1];
        m.centre[a0] = m.prev[a0] + i;
        m.centre[a1] = m.prev[a1] + j;
        m.u0[a0] = -i;
        m.u0[a1] = -j;
        m.u0[a2] = 0.0;
    } else if (g_arcSpec == 1) {
        // No centre words: the centre and start vector of the previous arc stay; the start
        // vector is taken again from the kept centre so that the radii belong to this arc.
        zeroArc = samePoint;
        m.centre[a0] = s_programmedCentre[a0];
        m.centre[a1] = s_programmedCentre[a1];
        m.u0[a0] = m.prev[a0] - m.centre[a0];
        m.u0[a1] = m.prev[a1] - m.centre[a1];
        m.u0[a2] = 0.0;
    } else {
        zeroArc = samePoint;
        if (!samePoint) {
            const double r = m.r0;
            const double d0 = (m.target[a0] - m.prev[a0]) / 2.0;
            const double d1 = (m.target[a1] - m.prev[a1]) / 2.0;
            const double q = r * r - (d0 * d0 + d1 * d1);
            const double h = q > 0 ? std::sqrt(q) : 0.0;
            double n0 = d1, n1 = -d0;
            if ((dir == 2 && r < 0) || (dir == 3 && r > 0)) n0 = -n0, n1 = -n1;
            const double len = std::hypot(n0, n1);
            n0 /= len;
            n1 /= len;
            m.centre[a0] = m.prev[a0] + d0 + h * n0;
            m.centre[a1] = m.prev[a1] + d1 + h * n1;
            m.u0[a0] = m.prev[a0] - m.centre[a0];
            m.u0[a1] = m.prev[a1] - m.centre[a1];
            m.u0[a2] = 0.0;
        }
    }
    m.centre[a2] = m.prev[a2];
    for (int a = 0; a < 3; ++a) s_programmedCentre[a] = m.centre[a];
    if (zeroArc) {
        m.arcAngle = 0.0;
        m.arcLength = 0.0;
        return;
    }
    FinishArc(dir, samePoint, true);
}

void ResetArcGeometry() {
    s_programmedCentre[0] = s_programmedCentre[1] = s_programmedCentre[2] = 0.0;
}

void ComputeRecordArc(int direction) {
    NcMove& m = g_move;
    const int a0 = g_planeAxes[0], a1 = g_planeAxes[1];
    m.u0[a0] = m.prev[a0] - m.centre[a0];
    m.u0[a1] = m.prev[a1] - m.centre[a1];
    m.u0[g_planeAxes[2]] = 0.0;
    FinishArc(direction, SameInPlane(m.prev, m.target), true);
}

void ComputeSequenceArc(int direction) {
    NcMove& m = g_move;
    const int a0 = g_planeAxes[0], a1 = g_planeAxes[1];
    m.u0[a0] = m.prev[a0] - m.centre[a0];
    m.u0[a1] = m.prev[a1] - m.centre[a1];
    m.u0[g_planeAxes[2]] = 0.0;
    FinishArc(direction, false, false);
}

}  // namespace kx
