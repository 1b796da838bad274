/*
 * Draws the tool path of the current move g_move, the machine and work axes, and the axis triad
 * beside the left panel. Path points are computed in machine coordinates, shifted to the grid's
 * origin by MovePoint and projected to the screen, then joined by short straight lines. Arcs and
 * NURBS curves are split into steps first, and DrawMovePath holds the clip while either is drawn.
 * DrawAxisTriad ends by calling DrawMarkerLines, and both leave their screen points in g_axisIcon
 * and g_markerPoints, even when the marker lines themselves are switched off.
 */
#include "display/path_overlays.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "definitions/controller_file.h"
#include "definitions/current_tool.h"
#include "definitions/define_settings.h"
#include "display/colours.h"
#include "display/view_transform.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/view_settings.h"
#include "model/view_values.h"
#include "model/work_grid.h"
#include "nc/modal_state.h"
#include "nc/nc_move.h"
#include "nc/nurbs_moves.h"

namespace kx::display {

MarkerPoints g_markerPoints;
AxisIcon g_axisIcon;

namespace {

platform::Point Project(double x, double y, double z) {
    std::int16_t sx = 0, sy = 0;
    ProjectPoint(x, y, z, sx, sy);
    return {sx, sy};
}

void Line(platform::Canvas& dc, platform::Point a, platform::Point b) {
    const platform::Point pts[2] = {a, b};
    dc.Polyline(pts);
}

// A machine-side point of the move as the view shows it: work-local, and lowered by the tool's
// shift on the tool axis unless the path shows the command point.
platform::Point MovePoint(const double p[3], bool commandPoint) {
    // X and Y become distances from the grid's corner, which is what the projection receives here;
    // Z has no grid origin and takes only the work offset.
    double q[3] = {p[0] + g_workOffset[0] - g_gridOrigin[0], p[1] + g_workOffset[1] - g_gridOrigin[1],
                   p[2] + g_workOffset[2]};
    if (!commandPoint) {
        const int axis = g_axisOrientation.axes[2];
        // The range test keeps an unset or unusual axis number from writing outside q; the point
        // is then shown without the shift.
        if (axis >= 0 && axis < 3) q[axis] -= g_currentTool.shift;
    }
    return Project(q[0], q[1], q[2]);
}

void ArcPath(platform::Canvas& dc, bool commandPoint) {
    const NcMove& m = g_move;
    const int p = g_planeAxes[0], q = g_planeAxes[1], nrm = g_planeAxes[2];
    if (p < 0 || p > 2 || q < 0 || q > 2 || nrm < 0 || nrm > 2) return;
    const bool rotated = g_rotation.state != ROTATION_OFF;
    const double h = rotated ? m.helixRise : m.delta[nrm];
    const int n = ArcSegments(g_movePitch);
    // Positive angles turn from the first plane axis towards the second, so a clockwise arc needs
    // the negative sign.
    const double angle = m.motion == MOVE_ARC_CW ? -m.arcAngle : m.arcAngle;
    platform::Point last = MovePoint(m.startM, commandPoint);
    for (int i = 1; i <= n; ++i) {
        const double f = static_cast<double>(i) / n;
        const double theta = i * angle / n;
        // The radius runs linearly from r0 to r1, so an arc whose two radii differ still meets its
        // end. With r0 = 10, r1 = 12 and n = 4 the steps use 10.5, 11, 11.5 and 12.
        const double rho = (1.0 - f) * m.r0 + f * m.r1;
        // CirclePoint may return without writing, and the point then stays at the move's start
        // instead of being undefined.
        double pt[3] = {m.startM[0], m.startM[1], m.startM[2]};
        if (!rotated) {
            const double c = std::cos(theta), s = std::sin(theta);
            // This rotates the start direction u0 by theta within the plane. Each point is
            // computed from the start direction afresh, so rounding does not build up along the
            // arc.
            pt[p] = (c * m.u0[p] - s * m.u0[q]) * rho + m.centreM[p];
            pt[q] = (s * m.u0[p] + c * m.u0[q]) * rho + m.centreM[q];
            pt[nrm] = m.startM[nrm] + i * m.delta[nrm] / n;
        } else {
            CirclePoint(m.centreM, m.u0, m.t0, m.normal, rho, std::cos(theta), std::sin(theta), h * i / n, pt);
        }
        const platform::Point next = MovePoint(pt, commandPoint);
        Line(dc, last, next);
        last = next;
    }
}

// The construction mark: a 3 x 3 square with one diagonal at the move's start.
void ConstructionMark(platform::Canvas& dc, platform::Point s) {
    // This changes the selected pen, so a caller that goes on drawing must select its own again.
    dc.SelectPen(g_extraPens[0]);
    const platform::Point pts[6] = {{s.x - 1, s.y - 1}, {s.x - 1, s.y + 1}, {s.x + 1, s.y + 1},
                                    {s.x + 1, s.y - 1}, {s.x - 1, s.y - 1}, {s.x + 1, s.y + 1}};
    dc.Polyline(pts);
}

}  // namespace

int ArcSegments(double pitch) {
    const NcMove& m = g_move;
    // The clamp keeps the index valid here, because this function can be called without the axis
    // check that ArcPath makes.
    const int nrm = std::clamp(g_planeAxes[2], 0, 2);
    const double h = g_rotation.state != ROTATION_OFF ? m.helixRise : m.delta[nrm];
    // Unrolled, a helix is the slope of a right triangle: arc length 4 and rise 3 give 5, which at
    // a pitch of 0.5 makes 10 segments.
    const double length = std::sqrt(m.arcLength * m.arcLength + h * h);
    // A pitch of 0 (no run set it up) or a huge arc still gives a drawable count.
    const double steps = pitch > 0.0 ? std::ceil(length / pitch) : 3.0;
    // At least 3 segments are drawn; the negated test also sends a NaN here, before the conversion
    // to int.
    if (!(steps > 3.0)) return 3;
    return steps < 1.0e6 ? static_cast<int>(steps) : 1000000;
}

void CirclePoint(const double centre[3], const double u[3], const double t[3], const double normal[3],
                 double radius, double cos, double sin, double rise, double out[3]) {
    const double w[3] = {cos * u[0] + sin * t[0], cos * u[1] + sin * t[1], cos * u[2] + sin * t[2]};
    // Dividing by the length keeps the point at the given radius even when u and t are not exactly
    // unit vectors or not quite square to each other. A zero direction has no such point, and out
    // is left untouched.
    const double len = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    if (len == 0.0) return;
    for (int k = 0; k < 3; ++k) out[k] = centre[k] + radius * w[k] / len + rise * normal[k];
}

void DrawMovePath(platform::Canvas& dc, const MovePathStyle& style) {
    if (g_noDisplay) return;
    const NcMove& m = g_move;
    dc.SetClip(g_viewRect);
    const platform::Point start = MovePoint(m.startM, style.commandPoint);
    bool mark = false;
    switch (m.motion) {
        case MOVE_RAPID:
        case MOVE_LINE: {
            // A feed line at or above the rapid feedrate is styled as a rapid, but unlike a true
            // rapid it is still drawn when rapids are hidden.
            const bool rapidRate = m.motion == MOVE_LINE && m.feed >= g_rapidFeedrate;
            if (m.motion == MOVE_RAPID) {
                // This leaves the switch, not the function, so the clip is still cleared below.
                if (style.hideRapids) break;
                dc.SelectPen(style.pens[1]);
            } else if (!rapidRate) {
                dc.SelectPen(style.pens[0]);
            } else if (!style.hideRapids) {
                dc.SelectPen(style.pens[2]);
            } else {
                // No pen of its own: the path's solid pen, one of the same three.
                dc.SelectPen(style.pens[0]);
            }
            Line(dc, start, MovePoint(m.endM, style.commandPoint));
            // A rapid-rate line drawn while rapids are hidden gets no mark; ordinary feed lines
            // get one either way.
            mark = (m.motion == MOVE_LINE && !rapidRate) || !style.hideRapids;
            break;
        }
        case MOVE_ARC_CW:
        case MOVE_ARC_CCW:
            dc.SelectPen(style.pens[0]);
            ArcPath(dc, style.commandPoint);
            mark = true;
            break;
        case MOVE_NURBS:
            // The curve marks its own first point.
            DrawNurbsPath(dc, style.pens[0], style.commandPoint);
            break;
        default:
            break;
    }
    // The mark comes after the path so that it lies on top, and so that its pen change cannot
    // affect the path.
    if (mark && g_constructionPointsOn == 1) ConstructionMark(dc, start);
    dc.ClearClip();
}

void DrawNurbsPath(platform::Canvas& dc, const platform::Pen& pen, bool commandPoint) {
    const NurbsCurve& c = g_nurbs;
    if (c.allocated == 0) return;
    dc.SelectPen(pen);
    bool first = true;
    platform::Point last{};
    for (int j = NurbsFirstSpan(); j <= NurbsLastSpan(); ++j) {
        const double k0 = c.knots[static_cast<std::size_t>(j)], k1 = c.knots[static_cast<std::size_t>(j) + 1];
        // Repeated knots make spans of no length, which add nothing to the curve and are skipped.
        if (!(k1 > k0)) continue;
        double p[3];
        // Only the first drawn span needs its start point; each later one continues from the last
        // point of the span before.
        if (first) {
            if (!NurbsDisplayPoint(j, k0, p)) return;
            last = MovePoint(p, commandPoint);
            first = false;
            if (g_constructionPointsOn == 1) {
                ConstructionMark(dc, last);
                dc.SelectPen(pen);
            }
        }
        const int n = NurbsSpanSteps(NurbsSpanLength(j));
        for (int i = 1; i <= n; ++i) {
            // The last step takes k1 itself, since k0 plus n rounded steps could miss it slightly.
            // A point that cannot be computed ends the curve, and what is already drawn stays.
            if (!NurbsDisplayPoint(j, i == n ? k1 : k0 + i * ((k1 - k0) / n), p)) return;
            const platform::Point next = MovePoint(p, commandPoint);
            Line(dc, last, next);
            last = next;
        }
    }
}

void DrawMarkerLines(platform::Canvas& dc) {
    if (g_noDisplay) return;
    // The axes keep their size on screen at any zoom: at a scale of 2 the length is 15 units, 30
    // pixels before the view foreshortens it.
    const double L = g_viewScale > 0.0 ? 30.0 / g_viewScale : 30.0;
    const double gx = g_gridOrigin[0], gy = g_gridOrigin[1];
    MarkerPoints& mp = g_markerPoints;
    // Element 0 is the origin and 1 to 3 are the ends of X, Y and Z; the drawing loops below rely
    // on this order.
    mp.machine = {Project(-gx, -gy, 0.0), Project(L - gx, -gy, 0.0), Project(-gx, L - gy, 0.0),
                  Project(-gx, -gy, L)};
    const double wx = g_workOffset[0], wy = g_workOffset[1], wz = g_workOffset[2];
    const bool workAtZero = wx == 0.0 && wy == 0.0 && wz == 0.0;
    if (workAtZero) {
        mp.work = mp.machine;
    } else {
        mp.work = {Project(wx - gx, wy - gy, wz), Project(wx - gx + L, wy - gy, wz), Project(wx - gx, wy - gy + L, wz),
                   Project(wx - gx, wy - gy, wz + L)};
    }
    mp.control = Project(g_controlPoint[0] + wx - gx, g_controlPoint[1] + wy - gy, g_controlPoint[2] + wz);
    // The points above are stored before this test, so they follow the view even when nothing is
    // drawn.
    if (g_modelKind == MODEL_NONE || !g_basicAxisOn) return;
    dc.SetClip(g_viewRect);
    dc.SelectPen(g_markPens[3]);
    for (int a = 1; a <= 3; ++a) Line(dc, mp.machine[0], mp.machine[static_cast<std::size_t>(a)]);
    // At a zero work offset the work axes lie on the machine axes: dotted red over the green.
    dc.SelectPen(workAtZero ? g_markPens[1] : g_markPens[0]);
    for (int a = 1; a <= 3; ++a) Line(dc, mp.work[0], mp.work[static_cast<std::size_t>(a)]);
    dc.SelectPen(g_markPens[0]);
    const platform::Point c = mp.control;
    Line(dc, {c.x - 2, c.y}, {c.x + 3, c.y});
    Line(dc, {c.x, c.y - 2}, {c.x, c.y + 3});
    dc.ClearClip();
}

void DrawAxisTriad(platform::Canvas& dc) {
    if (g_noDisplay) return;
    AxisIcon& icon = g_axisIcon;
    const PanelRect& left = g_panelRects[2];
    const platform::Point o{left.right + 40, left.bottom - 40};
    icon.origin = o;
    constexpr double s = 30.0;
    const double ca = g_viewRotation[0], sa = g_viewRotation[1], ce = g_viewRotation[2], se = g_viewRotation[3];
    // Screen Y grows downwards, hence the minus signs. With ca = ce = 1 and sa = se = 0, X ends 30
    // pixels to the right, Y 30 pixels up, and Z falls on the origin.
    icon.ends = {platform::Point{o.x + ScreenInt(ca * s), o.y - ScreenInt(sa * s * ce)},
                 platform::Point{o.x - ScreenInt(sa * s), o.y - ScreenInt(ca * s * ce)},
                 platform::Point{o.x, o.y + ScreenInt(s * se)}};
    for (std::size_t a = 0; a < 3; ++a) {
        const double dx = icon.ends[a].x - o.x, dy = icon.ends[a].y - o.y;
        const double len = std::sqrt(dx * dx + dy * dy);
        // An axis pointing straight along the line of sight has no direction on screen; it gets no
        // letter, and the division by len is avoided. Otherwise the letter is centred 6 pixels
        // beyond the end.
        icon.lettered[a] = len > 0.0;
        icon.anchors[a] = len > 0.0 ? platform::Point{ScreenInt(icon.ends[a].x + 6.0 * dx / len),
                                                      ScreenInt(icon.ends[a].y + 6.0 * dy / len)}
                                    : icon.ends[a];
    }
    dc.SetClip(g_viewRect);
    dc.SelectPen(g_markPens[0]);
    for (const platform::Point& end : icon.ends) Line(dc, o, end);
    if (icon.lettered[0]) {
        const platform::Point p = icon.anchors[0];
        Line(dc, {p.x - 3, p.y - 3}, {p.x + 4, p.y + 4});
        Line(dc, {p.x + 3, p.y - 3}, {p.x - 4, p.y + 4});
    }
    if (icon.lettered[1]) {
        const platform::Point p = icon.anchors[1];
        const platform::Point stroke[3] = {{p.x - 3, p.y - 3}, p, {p.x, p.y + 4}};
        dc.Polyline(stroke);
        Line(dc, p, {p.x + 4, p.y - 4});
    }
    if (icon.lettered[2]) {
        const platform::Point p = icon.anchors[2];
        const platform::Point stroke[4] = {{p.x - 3, p.y - 3}, {p.x + 3, p.y - 3}, {p.x - 3, p.y + 3}, {p.x + 4, p.y + 3}};
        dc.Polyline(stroke);
    }
    dc.ClearClip();
    // Called after the clip is cleared, because it sets and clears the same clip itself.
    DrawMarkerLines(dc);
}

void ResetPathOverlays() {
    g_markerPoints = MarkerPoints{};
    g_axisIcon = AxisIcon{};
}

}  // namespace kx::display
