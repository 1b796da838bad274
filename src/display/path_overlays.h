#pragma once
// Line drawings over the shaded picture, on the window only (a copy of the back buffer erases
// them): the path of the current move while a program runs in a path mode, the marker lines of
// the machine origin, the work origin and the control point, and the axis icon in the lower left
// corner of the view. Every drawing returns at once in no-display mode.

#include <array>

#include "platform/canvas.h"

namespace kx::display {

// How a move's path is drawn: the pens of the path (solid for feed moves and arcs, dotted for
// rapids, dash-dot for feed moves at the rapid rate), whether rapids are hidden (Shift held when
// the run started) and whether the path shows the command point rather than the tool tip.
struct MovePathStyle {
    std::array<platform::Pen, 3> pens{};
    bool hideRapids = false;
    bool commandPoint = false;
};

// Segments an arc of the current move is drawn with: its length with the rise over the move
// pitch, at least 3.
int ArcSegments(double pitch);

// The current move (g_move) as lines on the canvas, with its construction mark when those are on.
void DrawMovePath(platform::Canvas& dc, const MovePathStyle& style);

// The current NURBS curve (g_nurbs) in the pen: the curve's point at the start of its first
// non-empty span, at the equal parameter steps of every non-empty span and at its end, joined by
// lines; with construction points on, the mark at the first point. commandPoint as in the style.
void DrawNurbsPath(platform::Canvas& dc, const platform::Pen& pen, bool commandPoint);

// centre + radius * w / |w| + rise * normal with w = cos * u + sin * t; out is left as it is when
// |w| is 0.
void CirclePoint(const double centre[3], const double u[3], const double t[3], const double normal[3],
                 double radius, double cos, double sin, double rise, double out[3]);

// The screen points of the last marker drawing: machine origin and its three axis ends, work
// origin and its ends, the control point.
struct MarkerPoints {
    std::array<platform::Point, 4> machine{};
    std::array<platform::Point, 4> work{};
    platform::Point control{};
};
extern MarkerPoints g_markerPoints;

void DrawMarkerLines(platform::Canvas& dc);

// The axis icon: origin, the three arrow ends and the letter strokes (X: two 2-point strokes;
// Y: a 3-point and a 2-point stroke; Z: one 4-point stroke), as drawn last.
struct AxisIcon {
    platform::Point origin{};
    std::array<platform::Point, 3> ends{};
    std::array<bool, 3> lettered{};
    std::array<platform::Point, 3> anchors{};
};
extern AxisIcon g_axisIcon;

// The axis icon at the lower left of the view, then the marker lines.
void DrawAxisTriad(platform::Canvas& dc);

void ResetPathOverlays();

}  // namespace kx::display
