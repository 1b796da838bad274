/*
 * Converts pointer and wheel movement into new values for the view's angles, scale and centre, or
 * for the light's direction. A drag step is measured from the last mouse point, which moves on
 * only when the step is used up, so the caller must pass the same point throughout a drag. Steps
 * that change something set g_viewChanged and g_skipPanelPaint. The two previews only read the
 * shared values and draw into the given canvas.
 */
#include "display/view_mouse.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "display/colours.h"
#include "display/lattice.h"
#include "display/shaded_render.h"
#include "display/view_transform.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/view_settings.h"
#include "model/view_values.h"
#include "model/work_grid.h"
#include "platform/clock.h"

namespace kx::display {

int g_rotateSteps = 0;
int g_rotateAxis = 1;
std::int64_t g_dragTick = 0;

namespace {

constexpr double kRadToDeg = 57.295779513082320876;

bool HasModel() {
    return g_modelKind != MODEL_NONE;
}

// Steps of a horizontal turn: 72 steps across the half width, to the right positive.
int HorizontalSteps(int dx, int midX) {
    // Half the width is thus 180 degrees. With midX 400, dx = -50 gives 9 steps to the left, or
    // 22.5 degrees; the 0.5 rounds to the nearest step.
    const int steps = static_cast<int>(72.0 * std::abs(dx) / std::max(1, midX) + 0.5);
    return dx < 0 ? -steps : steps;
}
// Steps of a vertical turn: 36 across the half height, dragging down negative.
int VerticalSteps(int dy, int midY) {
    const int steps = static_cast<int>(36.0 * std::abs(dy) / std::max(1, midY) + 0.5);
    return dy > 0 ? -steps : steps;
}

void Line(platform::Canvas& dc, platform::Point a, platform::Point b) {
    const platform::Point pts[2] = {a, b};
    dc.Polyline(pts);
}

platform::Point Project(double x, double y, double z) {
    std::int16_t sx = 0, sy = 0;
    ProjectPoint(x, y, z, sx, sy);
    return {sx, sy};
}

double WrapDegrees(double a) {
    while (a >= 360.0) a -= 360.0;
    while (a < 0.0) a += 360.0;
    return a;
}

}  // namespace

// Wraps only once, so the angle must start in range and the turn stay below a full circle. Eight
// steps from 350 give 370, which becomes 10.
float TurnAzimuth(double azimuth, int steps) {
    float a = static_cast<float>(azimuth + 2.5 * steps);
    if (steps > 0 && a >= 360.0f) a -= 360.0f;
    if (steps < 0 && a < 0.0f) a += 360.0f;
    return a;
}

void DragView(int mode, const DragStep& step, platform::Point& last) {
    if (!HasModel()) return;
    g_dragTick = platform::NowMs();
    const int dx = step.pointer.x - last.x, dy = step.pointer.y - last.y;
    if (std::abs(dx) + std::abs(dy) < 3) return;
    if (mode == MOUSE_ROTATE) {
        if (std::abs(dx) > std::abs(dy)) {
            const int steps = HorizontalSteps(dx, step.midX);
            g_rotateSteps = steps;
            // The last point stays where it was, so slow movement adds up to a whole step.
            if (steps == 0) return;
            g_viewAzimuth = TurnAzimuth(g_viewAngles[0], steps);
            g_rotateAxis = 1;
        } else {
            const int steps = VerticalSteps(dy, step.midY);
            g_rotateSteps = steps;
            if (steps == 0) return;
            const float before = g_viewElevation;
            const float e = steps >= 0 ? std::min(90.0f, static_cast<float>(before + 2.5 * steps))
                                       : std::max(0.0f, static_cast<float>(before + 2.5 * steps));
            if (e == before) {
                // At the limit: the pointer is followed, nothing else changes.
                last = step.pointer;
                return;
            }
            g_viewElevation = e;
            g_rotateAxis = 2;
        }
        g_viewTurned = 1;
        UpdateViewRotation();
    } else if (mode == MOUSE_ZOOM) {
        const bool horizontal = std::abs(dx) > std::abs(dy);
        const int d = horizontal ? dx : dy;
        const int m = std::max(1, horizontal ? step.midX : step.midY);
        // Dragging over half the view scales by 1.1 to the power 20, about 6.7. The larger of the
        // two movements decides, and right or down enlarges.
        const double f = std::pow(1.1, 20.0 * std::abs(d) / m);
        if (d > 0) {
            g_viewScale *= f;
            g_zoomedIn = 1;
        } else {
            g_viewScale /= f;
            g_zoomedOut = 1;
        }
        SetLatticeStep(1);
        g_dragTick = 0;
    } else {
        // The model follows the pointer.
        const double s = g_viewScale > 0.0 ? g_viewScale : 1.0;
        // Dividing by the scale turns pixels into model lengths, and the rotation terms turn the
        // screen movement into model axes. With ca 1, sa 0 and scale 4, dx = 20 moves the centre
        // by -5 in X.
        const double ca = g_viewRotation[0], sa = g_viewRotation[1], ce = g_viewRotation[2], se = g_viewRotation[3];
        g_viewCentre[0] += static_cast<float>((sa * ce * dy - ca * dx) / s);
        g_viewCentre[1] += static_cast<float>((ca * ce * dy + sa * dx) / s);
        g_viewCentre[2] += static_cast<float>(-se * dy / s);
        g_dragTick = 0;
        g_viewTurned = 1;
    }
    last = step.pointer;
    g_skipPanelPaint = 1;
    g_viewChanged = 1;
}

void WheelZoom(int notches) {
    if (notches > 0) {
        g_viewScale *= std::pow(1.1, notches);
        g_zoomedIn = 1;
    } else {
        // Zero notches also come here: the factor is 1, but g_zoomedOut and the redraw flags are
        // still set.
        g_viewScale /= std::pow(1.1, -notches);
        g_zoomedOut = 1;
    }
    SetLatticeStep(1);
    g_skipPanelPaint = 1;
    g_viewChanged = 1;
}

void DragLight(const DragStep& step, platform::Point& last) {
    if (!HasModel()) return;
    g_dragTick = platform::NowMs();
    const int dx = step.pointer.x - last.x, dy = step.pointer.y - last.y;
    if (std::abs(dx) + std::abs(dy) < 3) return;
    if (std::abs(dx) > std::abs(dy)) {
        const int steps = HorizontalSteps(dx, step.midX);
        g_rotateSteps = steps;
        if (steps == 0) return;
        g_lightAngles[0] = TurnAzimuth(g_lightAngles[0], steps);
        g_rotateAxis = 1;
        SetLightDirection(1);
    } else {
        LightDrag& d = g_lightDrag;
        d.phi = WrapDegrees(WrapDegrees(270.0 - g_viewAngles[0]) + 90.0);
        double relative = g_lightAngles[0] - d.phi;
        if (relative >= 180.0) relative -= 360.0;
        // The light vector is split relative to the view: h * cos(rel) is kept, while the other
        // horizontal part turns with Z on a circle of radius r. With h 0.6, Z 0.8 and rel 90
        // degrees, r is 1 and the tilt 36.87 degrees.
        const double h = std::sqrt(g_lightVector[0] * g_lightVector[0] + g_lightVector[1] * g_lightVector[1]);
        const double rel = relative / kRadToDeg;
        const double vertical = h * std::sin(rel);
        const double r = std::sqrt(g_lightVector[2] * g_lightVector[2] + vertical * vertical);
        if (r == 0.0) return;
        d.h = h * std::cos(rel);
        d.r = r;
        const double tilt = std::asin(std::clamp(vertical / r, -1.0, 1.0)) * kRadToDeg;
        const int steps = VerticalSteps(dy, step.midY);
        g_rotateSteps = steps;
        if (steps == 0) {
            d.tau = tilt;
            return;
        }
        const float next = steps >= 0 ? static_cast<float>(std::min(90.0, tilt + 2.5 * steps))
                                      : static_cast<float>(std::max(-90.0, tilt + 2.5 * steps));
        // Nothing would change, for example at a 90 degree limit; the pointer is still followed,
        // so that dragging back acts without first covering the lost distance.
        if (static_cast<double>(next) == d.tau) {
            last = step.pointer;
            return;
        }
        d.tau = next;
        g_rotateAxis = 2;
        SetLightDirection(2);
    }
    last = step.pointer;
    g_skipPanelPaint = 1;
    g_viewChanged = 1;
}

void DrawWorkBoxPreview(platform::Canvas& dc) {
    if (g_noDisplay || !HasModel()) return;
    // Nx grid points have Nx - 1 gaps: 101 points at pitch 0.5 span 50.
    const double x1 = (g_gridNx - 1) * g_pitch, y1 = (g_gridNy - 1) * g_pitch;
    const double z0 = g_bottomZ, z1 = g_modelMax[2];
    platform::Point c[8];
    // Bits 0, 1 and 2 of k choose X, Y and Z, which is why the outlines below go 0, 1, 3, 2 and k
    // + 4 lies above k.
    for (int k = 0; k < 8; ++k) c[k] = Project((k & 1) ? x1 : 0.0, (k & 2) ? y1 : 0.0, (k & 4) ? z1 : z0);
    dc.SetClip(g_viewRect);
    dc.SelectPen(g_markPens[2]);
    const platform::Point bottom[5] = {c[0], c[1], c[3], c[2], c[0]};
    const platform::Point top[5] = {c[4], c[5], c[7], c[6], c[4]};
    dc.Polyline(bottom);
    dc.Polyline(top);
    for (int k = 0; k < 4; ++k) Line(dc, c[k], c[k + 4]);
    dc.ClearClip();
}

void DrawGuideLine(platform::Canvas& dc, bool bold) {
    if (g_noDisplay) return;
    // Half the view height in model lengths, so zooming does not change the line's size on screen.
    // Height 600 at scale 2 gives 150, and the line runs from 50 to 150 times the light vector.
    const double L = 0.5 * g_viewHeight / (g_viewScale > 0.0 ? g_viewScale : 1.0);
    const double* v = g_lightVector;
    const platform::Point a = Project(g_viewCentre[0] + L / 3.0 * v[0], g_viewCentre[1] + L / 3.0 * v[1],
                                      g_viewCentre[2] + L / 3.0 * v[2]);
    const platform::Point b = Project(g_viewCentre[0] + L * v[0], g_viewCentre[1] + L * v[1], g_viewCentre[2] + L * v[2]);
    dc.SetClip(g_viewRect);
    dc.SelectPen(bold ? g_markPens[2] : g_markPens[1]);
    Line(dc, a, b);
    dc.ClearClip();
}

void ResetViewMouse() {
    g_rotateSteps = 0;
    g_rotateAxis = 1;
    g_dragTick = 0;
}

}  // namespace kx::display
