#pragma once
// The view: the two view angles turned into rotation terms, an eye vector and a view sector;
// the scale, the view centre and the screen origin; the optional perspective; the light. Every
// drawing projects work-local points (X and Y from the grid origin, Z as stored) through the
// projection here. The view-changing operations do nothing in no-display mode.

#include <cstdint>

#include "model/service_hooks.h"
#include "model/view_values.h"
#include "platform/surface.h"

namespace kx::display {

extern double g_viewAngles[2];    // azimuth and elevation as doubles; exact-angle tests use these
extern double g_viewRotation[4];  // cos a, sin a, cos(-e), sin(-e)
extern double g_eyeVector[3];     // unit vector from the view centre towards the viewer
extern int g_viewSector;          // 0..11 by the azimuth
extern double g_viewScale;        // screen pixels per millimetre
extern double g_screenOrigin[2];  // pixel position of the view centre
extern int g_viewWidth;
extern int g_viewHeight;
extern platform::PixelRect g_viewRect;  // the view inside the window (set by the main window)
extern double g_pickedPoint[3];         // the work point found by the last pick

// State of a light drag of the mouse operations (axis azimuth phi and tilt tau in degrees,
// horizontal part h and radius r).
struct LightDrag {
    double phi = 0.0;
    double tau = 0.0;
    double h = 0.0;
    double r = 1.0;
};
extern LightDrag g_lightDrag;

// The projection terms of the current view state (see ViewProjection in model/services.h).
ViewProjection CurrentProjection();

void ProjectPoint(double x, double y, double z, std::int16_t& sx, std::int16_t& sy);
void ProjectPointInt(double x, double y, double z, int& sx, int& sy);

// The sector of an azimuth (degrees) by the view-sector table.
int ViewSectorOf(double azimuth);

void UpdateViewRotation();
void FitViewToModel();
void CentreViewOnModel();
void CentreViewOnCell(int col, int row);
void CentreViewOnPickedPoint();
// New angles after a key or menu change: without Ctrl the cell under the mouse point (client
// coordinates) becomes the centre; with Ctrl the view is centred and fitted on the model.
void ApplyViewAndRecentre(int mouseX, int mouseY, bool ctrlDown);
// Mode 1: the light vector from the light angles; other modes: from the light drag, then the
// light angles from the vector.
void SetLightDirection(int mode);
// The light angles (degrees) of a light vector.
void LightAnglesFromVector(const double v[3], double angles[2]);

// A length in millimetres as a whole number of the controller's least increments, rounded half
// away from zero (g_unitDivisor increments per millimetre).
int RoundToIncrements(double x);

// Start-up values of the view state of this file.
void ResetViewTransform();

}  // namespace kx::display
