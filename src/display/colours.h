#pragma once
// Pens and brushes made from the colour table (g_colours, model/services.h): a 50-step shade
// ramp for each of the 11 colour groups, the fixed and colour pens, the background brush.
// A brush here is its colour; a pen its style, width and colour.

#include <array>
#include <cstdint>

#include "model/service_hooks.h"
#include "platform/canvas.h"

namespace kx::display {

constexpr int kShadeLevels = 50;
constexpr int kShadeGroups = 11;
constexpr int kShadeBrushCount = kShadeLevels * kShadeGroups;

// Index = 50 * group + level, level 0 (dark) .. 49 (white).
extern std::array<platform::Colour, kShadeBrushCount> g_shadeBrushes;
extern platform::Colour g_backgroundBrush;

extern platform::Pen g_nullPen;
// Red solid, red dotted, red dotted of width 2, green solid, grey 191 solid.
extern std::array<platform::Pen, 5> g_markPens;
extern platform::Pen g_workPen;
extern platform::Pen g_toolTopPen;
extern std::array<platform::Pen, 3> g_toolPens;  // tool side, arbor, attachment
// For TOP-PATH, CONTROL-PATH, CUT-PATH: solid, dotted, dash-dot.
extern std::array<std::array<platform::Pen, 3>, 3> g_pathPens;
extern std::array<platform::Pen, 3> g_extraPens;  // construction, plus, minus

// Fills the 50 brushes of a ramp from base: 0..24 from 0.4 to 0.976 of the colour, 25..49 from
// the colour to white.
void CreateShadeRamp(int base, platform::Colour colour);
// Creates every pen, ramp and the background brush from the live table (cursors belong to the
// window back end).
void CreateCursorsAndPens();
// Rebuilds ramps 2 to 4 after the colour mode (pen or cutting direction) changed.
void RebuildColourModeRamps();
// Takes every edit colour that differs from its live one and recreates what depends on it.
// Returns the number of objects (ramps, pens, brushes) recreated.
int ApplyColourChanges();

// The tool selection's new effective tool-top colour: kept in slot 14 and the pen recreated in
// it when it differs.
void SetToolTopColour(platform::Colour colour);

void ResetColours();

}  // namespace kx::display
