#pragma once
// The view operations of the mouse: turning (in steps of exactly 2.5 degrees), zooming and
// moving the view by dragging, zooming with the wheel, turning the light, and the two quick
// pictures drawn during drags (the work box and the light's guide line). The step counts of the
// last turning step are kept so that a quick release keeps the view or the light turning.

#include <cstdint>

#include "platform/canvas.h"
#include "display/mouse_mode.h"
#include "platform/point.h"

namespace kx::display {

extern int g_rotateSteps;        // signed 2.5-degree steps of the last turning step
extern int g_rotateAxis;         // 1 azimuth, 2 elevation (or the light's tilt)
extern std::int64_t g_dragTick;  // time of the last turning step; 0 after a zoom or move step

// The pointer and the view's centre pixel (mid) of one drag step; last is the last mouse point,
// which follows the pointer when the step acts (small moves add up until they do).
struct DragStep {
    platform::Point pointer;
    int midX = 1;
    int midY = 1;
};

// One step of a view drag in the mouse mode: 11 turns, 12 zooms, any other moves.
void DragView(int mode, const DragStep& step, platform::Point& last);
// notches > 0 zoom in by 1.1 per notch; otherwise out.
void WheelZoom(int notches);
// One step of a light drag.
void DragLight(const DragStep& step, platform::Point& last);

// The work block's edges, red dotted, 2 pixels wide.
void DrawWorkBoxPreview(platform::Canvas& dc);
// A line from where the light comes from towards the view centre.
void DrawGuideLine(platform::Canvas& dc, bool bold);

// The next azimuth of a turning step: the angle plus 2.5 per step, wrapped into [0, 360).
float TurnAzimuth(double azimuth, int steps);

void ResetViewMouse();

}  // namespace kx::display
