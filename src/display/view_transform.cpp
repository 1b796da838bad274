/*
 * Keeps the view state and derives the projection from it. UpdateViewRotation turns the chosen
 * angles into rotation terms and an eye vector, the centring and fitting functions set the view
 * centre and the scale, and CurrentProjection gathers all of this into the value that the
 * projecting functions use. ApplyViewAndRecentre runs these steps in the order they need after a
 * change of angles. The light is handled apart from the view, as a vector and a pair of angles
 * that are kept in step.
 */
#include "display/view_transform.h"

#include <algorithm>
#include <cmath>

#include "definitions/controller_file.h"
#include "definitions/define_settings.h"
#include "display/grid_access.h"
#include "display/lattice.h"
#include "display/shaded_render.h"
#include "model/view_settings.h"

namespace kx::display {

double g_viewAngles[2] = {315.0, 45.0};
// These terms belong to angles of zero, not to the 315 and 45 above; they match the chosen angles
// only once UpdateViewRotation has run.
double g_viewRotation[4] = {1.0, 0.0, 1.0, 0.0};
double g_eyeVector[3] = {0.0, 0.0, 1.0};
int g_viewSector = 0;
double g_viewScale = 1.0;
double g_screenOrigin[2] = {0.0, 0.0};
int g_viewWidth = 0;
int g_viewHeight = 0;
platform::PixelRect g_viewRect;
double g_pickedPoint[3] = {0.0, 0.0, 0.0};
LightDrag g_lightDrag;

namespace {
constexpr double kDegToRad = 0.0174532925199433;

bool ExactAxisAzimuth(double a) {
    return a == 0.0 || a == 90.0 || a == 180.0 || a == 270.0;
}
}  // namespace

ViewProjection CurrentProjection() {
    ViewProjection p;
    p.ca = g_viewRotation[0];
    p.sa = g_viewRotation[1];
    p.ce = g_viewRotation[2];
    // The stored term is the sine of the negated elevation, so the sign is turned back here.
    p.se = -g_viewRotation[3];
    p.scale = g_viewScale;
    p.ox = g_screenOrigin[0];
    p.oy = g_screenOrigin[1];
    p.cx = g_viewCentre[0];
    p.cy = g_viewCentre[1];
    p.cz = g_viewCentre[2];
    p.eye = g_eyeDistance;
    // The exact comparisons pick the special cases first: elevation 0, then 90, whatever the
    // perspective setting. With perspective on and elevation 45, azimuth 315 gives mode 3, but
    // azimuth 270 gives mode 2.
    if (g_viewAngles[1] == 0.0) {
        p.mode = 0;
    } else if (g_viewAngles[1] == 90.0) {
        p.mode = 1;
    } else if (g_perspective == 0 || ExactAxisAzimuth(g_viewAngles[0])) {
        p.mode = 2;
    } else {
        p.mode = 3;
    }
    return p;
}

void ProjectPoint(double x, double y, double z, std::int16_t& sx, std::int16_t& sy) {
    // The projection is gathered anew for each point. A loop over many points can take
    // CurrentProjection once and call ProjectWithView itself, as FitViewToModel does.
    ProjectWithView(CurrentProjection(), x, y, z, sx, sy);
}

void ProjectPointInt(double x, double y, double z, int& sx, int& sy) {
    double fx, fy;
    ProjectViewRaw(CurrentProjection(), x, y, z, fx, fy);
    sx = ScreenInt(fx);
    sy = ScreenInt(fy);
}

// The four axis directions have sectors of their own (0, 3, 6, 9), and each quadrant between them
// is split at its middle, which belongs to the upper half: 44 gives 1, 45 gives 2, 315 gives 11.
// The tests run upwards and expect an azimuth from 0 to below 360.
int ViewSectorOf(double a) {
    if (a == 0.0) return 0;
    if (a < 45.0) return 1;
    if (a < 90.0) return 2;
    if (a == 90.0) return 3;
    if (a < 135.0) return 4;
    if (a < 180.0) return 5;
    if (a == 180.0) return 6;
    if (a < 225.0) return 7;
    if (a < 270.0) return 8;
    if (a == 270.0) return 9;
    if (a < 315.0) return 10;
    return 11;
}

void UpdateViewRotation() {
    if (g_noDisplay) return;
    g_viewAngles[0] = static_cast<double>(g_viewAzimuth);
    g_viewAngles[1] = static_cast<double>(g_viewElevation);
    const double A = g_viewAngles[0] * kDegToRad;
    const double E = -g_viewAngles[1] * kDegToRad;
    g_viewRotation[0] = std::cos(A);
    g_viewRotation[1] = std::sin(A);
    g_viewRotation[2] = std::cos(E);
    g_viewRotation[3] = std::sin(E);
    // At elevation 0 this is (0, 0, 1), straight from above. At azimuth 0 and elevation 90 it is
    // about (0, -1, 0).
    g_eyeVector[0] = g_viewRotation[1] * g_viewRotation[3];
    g_eyeVector[1] = g_viewRotation[0] * g_viewRotation[3];
    g_eyeVector[2] = g_viewRotation[2];
    // Without a model the draw order and the sector keep their former values.
    if (g_modelKind != 0) {
        SetDrawOrder();
        g_viewSector = ViewSectorOf(g_viewAngles[0]);
    }
}

namespace {

// The box that fitting and centring look at, in work-local coordinates.
void FitBox(double lo[3], double hi[3]) {
    if (g_targetAreaOn) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = g_targetArea[k];
            hi[k] = g_targetArea[3 + k];
        }
        // Only X and Y are counted from the grid origin; Z stays as stored.
        for (int k = 0; k < 2; ++k) {
            lo[k] -= g_gridOrigin[k];
            hi[k] -= g_gridOrigin[k];
        }
        return;
    }
    lo[0] = 0.0;
    lo[1] = 0.0;
    lo[2] = g_floorZ;
    hi[0] = g_modelMax[0] - g_gridOrigin[0];
    hi[1] = g_modelMax[1] - g_gridOrigin[1];
    hi[2] = g_modelMax[2];
}

}  // namespace

void FitViewToModel() {
    if (g_noDisplay) return;
    // The corners are measured at one pixel per millimetre, so this must come before
    // CurrentProjection copies the scale. If they then span 200 by 100 pixels in a view of 800 by
    // 600, the quotients are 3.6 and 5.4, and the smaller one lets both directions fit with a
    // tenth to spare.
    g_viewScale = 1.0;
    double lo[3], hi[3];
    FitBox(lo, hi);
    const ViewProjection p = CurrentProjection();
    int minX = 1 << 30, maxX = -(1 << 30), minY = 1 << 30, maxY = -(1 << 30);
    for (int c = 0; c < 8; ++c) {
        std::int16_t sx, sy;
        ProjectWithView(p, (c & 1) ? hi[0] : lo[0], (c & 2) ? hi[1] : lo[1], (c & 4) ? hi[2] : lo[2], sx, sy);
        minX = std::min<int>(minX, sx);
        maxX = std::max<int>(maxX, sx);
        minY = std::min<int>(minY, sy);
        maxY = std::max<int>(maxY, sy);
    }
    // A box seen as a line or a point would otherwise divide by zero.
    const int w = std::max(1, maxX - minX);
    const int h = std::max(1, maxY - minY);
    const double qx = 0.9 * g_viewWidth / w;
    const double qy = 0.9 * g_viewHeight / h;
    const double scale = qx < qy ? qx : qy;
    // A view without size (a minimised window) keeps scale 1 rather than a zero scale that
    // every later division by the cell size on screen would trip over.
    if (scale > 0.0 && std::isfinite(scale)) g_viewScale = scale;
    SetLatticeStep(1);
}

void CentreViewOnModel() {
    if (g_noDisplay) return;
    if (g_targetAreaOn) {
        g_viewCentre[0] = (g_targetArea[0] + g_targetArea[3]) * 0.5 - g_gridOrigin[0];
        g_viewCentre[1] = (g_targetArea[1] + g_targetArea[4]) * 0.5 - g_gridOrigin[1];
        g_viewCentre[2] = (g_targetArea[2] + g_targetArea[5]) * 0.5;
        return;
    }
    g_viewCentre[0] = g_gridNx * g_pitch * 0.5;
    g_viewCentre[1] = g_gridNy * g_pitch * 0.5;
    g_viewCentre[2] = (g_modelMax[2] + g_bottomZ) * 0.5;
}

void CentreViewOnCell(int col, int row) {
    if (g_noDisplay) return;
    g_viewCentre[0] = col * g_pitch;
    g_viewCentre[1] = row * g_pitch;
    // Only the height lookup is clamped, so a cell beyond the grid still moves the centre in X and
    // Y. Without a grid the centre keeps its old height.
    if (GridReady())
        g_viewCentre[2] = CellZ(std::clamp(col, 0, g_gridLastCol), std::clamp(row, 0, g_gridLastRow));
}

void CentreViewOnPickedPoint() {
    if (g_noDisplay) return;
    for (int k = 0; k < 3; ++k) g_viewCentre[k] = g_pickedPoint[k];
}

void ApplyViewAndRecentre(int mouseX, int mouseY, bool ctrlDown) {
    if (g_noDisplay) return;
    if (g_modelKind <= 0) {
        UpdateViewRotation();
        return;
    }
    g_skipPanelPaint = 1;
    if (!ctrlDown) {
        // The pick has to come before the new rotation, because the mouse points at the picture
        // drawn with the old angles. If col is still -1 afterwards, nothing was hit and the centre
        // stays.
        int col = -1, row = 0;
        PickCellUnderCursor(mouseX, mouseY, col, row);
        UpdateViewRotation();
        if (col != -1) CentreViewOnCell(col, row);
    } else {
        UpdateViewRotation();
        // The centre goes into the projection that FitViewToModel measures with, so centring comes
        // first.
        CentreViewOnModel();
        FitViewToModel();
    }
}

void LightAnglesFromVector(const double v[3], double angles[2]) {
    // For a unit vector the horizontal length q is the sine of the tilt from the vertical. A
    // vertical vector has no azimuth, and both angles become 0.
    const double q = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    if (q == 0.0) {
        angles[0] = angles[1] = 0.0;
        return;
    }
    // Rounding can push the quotient just past 1, where acos would give NaN. acos covers only 0 to
    // 180, so a negative Y is mirrored: (0, -0.5) gives azimuth 270 and tilt 30.
    double az = std::acos(std::clamp(v[0] / q, -1.0, 1.0)) / kDegToRad;
    if (v[1] < 0.0) az = 360.0 - az;
    angles[0] = az;
    angles[1] = std::asin(std::clamp(q, -1.0, 1.0)) / kDegToRad;
}

void SetLightDirection(int mode) {
    if (g_noDisplay) return;
    if (mode == 1) {
        const double a = g_lightAngles[0] * kDegToRad, e = g_lightAngles[1] * kDegToRad;
        g_lightVector[0] = std::cos(a) * std::sin(e);
        g_lightVector[1] = std::sin(a) * std::sin(e);
        g_lightVector[2] = std::cos(e);
        return;
    }
    const LightDrag& d = g_lightDrag;
    // The horizontal axis points along phi; h is the part along it, and r turns about it by tau
    // from the vertical. With phi 0, tau 90, h 0 and r 1 the vector is (0, 1, 0), which gives
    // light angles of 90 and 90.
    const double phi = d.phi * kDegToRad, tau = d.tau * kDegToRad;
    const double p = d.r * std::sin(tau), z = d.r * std::cos(tau);
    const double x = d.h * std::cos(phi) - p * std::sin(phi);
    const double y = d.h * std::sin(phi) + p * std::cos(phi);
    const double len = std::sqrt(x * x + y * y + z * z);
    if (len == 0.0) return;  // a degenerate drag keeps the light where it was
    g_lightVector[0] = x / len;
    g_lightVector[1] = y / len;
    g_lightVector[2] = z / len;
    LightAnglesFromVector(g_lightVector, g_lightAngles);
}

int RoundToIncrements(double x) {
    const double u = g_unitDivisor;
    // The half takes the sign of x: at 1000 increments per millimetre, 1.2346 becomes 1235.1 and
    // -1.2346 becomes -1235.1, hence 1235 and -1235.
    const double v = x > 0.0 ? x * u + 0.5 : x * u - 0.5;
    return ScreenInt(v);
}

// Repeats the initial values at the top of the file, so the two must be changed together. The view
// centre is not reset here.
void ResetViewTransform() {
    g_viewAngles[0] = 315.0;
    g_viewAngles[1] = 45.0;
    g_viewRotation[0] = 1.0;
    g_viewRotation[1] = 0.0;
    g_viewRotation[2] = 1.0;
    g_viewRotation[3] = 0.0;
    g_eyeVector[0] = g_eyeVector[1] = 0.0;
    g_eyeVector[2] = 1.0;
    g_viewSector = 0;
    g_viewScale = 1.0;
    g_screenOrigin[0] = g_screenOrigin[1] = 0.0;
    g_viewWidth = g_viewHeight = 0;
    g_viewRect = platform::PixelRect{};
    g_pickedPoint[0] = g_pickedPoint[1] = g_pickedPoint[2] = 0.0;
    g_lightDrag = LightDrag{};
}

}  // namespace kx::display
