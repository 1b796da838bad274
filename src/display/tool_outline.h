#pragma once
// The tool image: a wire picture of the current tool, its holder and the machine's attachment at
// the tool position, drawn on the window only (never into the back buffer), so that moving it
// costs a copy of its old box from the back buffer and a new drawing. The tool is a surface of
// revolution: a profile of (radius, height) points built once per tool selection, revolved in 36
// steps of 10 degrees, projected whenever the tool is drawn. Every operation returns at once in
// no-display mode.

#include <array>
#include <cstdint>
#include <vector>

#include "definitions/tool_tables.h"
#include "platform/canvas.h"

namespace kx::display {

constexpr int kOutlineProfileMax = 47;  // the profile construction never needs more points
constexpr int kOutlineSteps = 36;       // 10-degree steps around the axis

struct ToolOutline {
    std::vector<double> profileRadius;  // kOutlineProfileMax each, allocated once
    std::vector<double> profileHeight;
    std::vector<double> ringX;  // point k * 36 + j: profile point k turned by j * 10 degrees
    std::vector<double> ringY;
    std::vector<std::int16_t> screenPoints;  // an X plane of pointCount values, then a Y plane
    int angularSteps = kOutlineSteps;
    int cuttingPartEnd = 0;  // profile index just past the cutting part
    int toolPartEnd = 0;     // profile index just past the tool; the holder starts at its last point
    int profileCount = 0;
    int pointCount = 0;
};
extern ToolOutline g_toolOutline;

// The projected corners of each attachment stage: the bottom square, then the top square, each
// (-w,-w), (+w,-w), (+w,+w), (-w,+w) around the axis.
struct AttachmentImage {
    std::array<std::array<platform::Point, 8>, 5> corners{};
    int stages = 0;  // stages projected by the last projection
};
extern AttachmentImage g_attachmentImage;

// The (radius, height) profile of the current tool with a holder, from the tip upwards.
struct ToolProfile {
    std::array<double, kOutlineProfileMax> radius{};
    std::array<double, kOutlineProfileMax> height{};
    int count = 0;
    int cuttingPartEnd = 0;
    int toolPartEnd = 0;
};
void BuildToolProfile(const ArborRecord& holder, ToolProfile& profile);

// Allocates the buffers (once; a second call keeps them). The tool file reader calls it.
void AllocToolOutline();
void FreeToolOutline();
// Builds the profile and the revolved points of the current tool with the holder as the tables
// hold it. Nothing while the buffers are not allocated.
void BuildToolOutline(ArborRecord holder);
// Projects the outline with its tip at the tool position (program coordinates).
void ProjectToolOutline(const double position[3]);
// The box of the projected image into g_blitRect.
void ToolImageBounds();
// Draws the projected image (clipped to the view), then sets the bounds. Nothing without a
// current tool.
void DrawToolOutline(platform::Canvas& dc);
// Erases the last image by copying its box (clipped to the view) from the back buffer, then draws
// the tool at the position.
void MoveToolImage(platform::Canvas& window, const platform::Surface& backBuffer, const double position[3]);

// What the paint, the run and the main window call: the tool at the control point (or a point)
// on the window, and the move of the image.
void DrawToolImageAtControlPoint();
void DrawToolOutlineAt(const double position[3]);
void MoveToolImageOnWindow(const double position[3]);

void ResetToolOutline();

}  // namespace kx::display
