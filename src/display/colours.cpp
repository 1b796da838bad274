/*
 * Turns the live colour table into the objects the display draws with: shade ramps, pens and the
 * background colour, all kept in globals and overwritten in place. CreateCursorsAndPens builds the
 * whole set, while ApplyColourChanges moves differing edit colours into the live table and renews
 * just what depends on them. Ramps 2 to 4 take their colour from different slots in each colour
 * mode, so a mode change has its own rebuild. CreateCursorsAndPens has to run again after
 * ResetColours, which blanks the ramps and pens.
 */
#include "display/colours.h"

#include <algorithm>

#include "definitions/current_tool.h"
#include "definitions/define_settings.h"
#include "definitions/tool_settings.h"
#include "model/view_settings.h"

namespace kx::display {

std::array<platform::Colour, kShadeBrushCount> g_shadeBrushes{};
platform::Colour g_backgroundBrush = platform::MakeColour(255, 255, 255);
platform::Pen g_nullPen = platform::kNullPen;
std::array<platform::Pen, 5> g_markPens{};
platform::Pen g_workPen;
platform::Pen g_toolTopPen;
std::array<platform::Pen, 3> g_toolPens{};
std::array<std::array<platform::Pen, 3>, 3> g_pathPens{};
std::array<platform::Pen, 3> g_extraPens{};

namespace {

using platform::Pen;
using platform::PenStyle;

Pen SolidPen(platform::Colour c, int width = 1) {
    return Pen{PenStyle::solid, width, c};
}

// Two straight pieces that meet near the pure colour. For v = 200, level 0 gives 80, level 24
// gives 195, level 25 gives 200 and level 49 gives 255. Dividing by 24.0 keeps the upper half in
// floating point until the final cast.
int RampChannel(int v, int i) {
    if (i < 25) return static_cast<int>(v * (0.4 + i * 0.02 * 1.2));
    return static_cast<int>(v + (255 - v) * (i - 25) / 24.0);
}

// The live colour slot ramp g (2..8) is built from in the current colour mode.
int RampSource(int group) {
    if (g_colourMode) {
        if (group == 2) return COLOUR_UP_CUT;
        if (group == 3) return COLOUR_DOWN_CUT;
        if (group == 4) return COLOUR_VERTICAL_CUT;
    }
    return group - 1;  // PEN1..PEN7 COLOR
}

void MakePathPens(int path) {
    const platform::Colour c = g_colours[static_cast<std::size_t>(COLOUR_TOP_PATH + path)];
    g_pathPens[static_cast<std::size_t>(path)] = {SolidPen(c), Pen{PenStyle::dot, 1, c},
                                                  Pen{PenStyle::dashDot, 1, c}};
}

}  // namespace

void CreateShadeRamp(int base, platform::Colour colour) {
    // A ramp that would cross either end of the table is dropped whole; 500 is the highest base
    // that fits.
    if (base < 0 || base + kShadeLevels > kShadeBrushCount) return;
    const int r = platform::ColourRed(colour), g = platform::ColourGreen(colour),
              b = platform::ColourBlue(colour);
    for (int i = 0; i < kShadeLevels; ++i) {
        g_shadeBrushes[static_cast<std::size_t>(base + i)] =
            platform::MakeColour(RampChannel(r, i), RampChannel(g, i), RampChannel(b, i));
    }
}

// ApplyColourChanges compares colours only, so a switched mode with unchanged colours would leave
// the old ramps standing.
void RebuildColourModeRamps() {
    for (int group = 2; group <= 4; ++group)
        CreateShadeRamp(50 * group, g_colours[static_cast<std::size_t>(RampSource(group))]);
}

void CreateCursorsAndPens() {
    g_nullPen = platform::kNullPen;
    const platform::Colour red = platform::MakeColour(255, 0, 0);
    g_markPens = {SolidPen(red), Pen{PenStyle::dot, 1, red}, Pen{PenStyle::dot, 2, red},
                  SolidPen(platform::MakeColour(0, 255, 0)), SolidPen(platform::MakeColour(191, 191, 191))};
    g_workPen = SolidPen(g_colours[COLOUR_WORK]);
    // The tool-top colour in effect: the specified one, or the colour of the current tool's pen.
    g_colours[COLOUR_TOOL_TOP_EFFECTIVE] =
        g_toolTopColourMode == 1 ? g_colours[COLOUR_TOOL_TOP]
                                 : g_colours[static_cast<std::size_t>(std::clamp(g_currentTool.pen, 0, 7))];
    // Has to follow the assignment above, which fills the slot this pen is made from. The clamp
    // there keeps the tool's pen number within slots 0 to 7.
    g_toolTopPen = SolidPen(g_colours[COLOUR_TOOL_TOP_EFFECTIVE]);
    g_toolPens = {SolidPen(g_colours[COLOUR_TOOL_SIDE]), SolidPen(g_colours[COLOUR_ARBOR]),
                  SolidPen(g_colours[COLOUR_ATTACHMENT])};
    for (int p = 0; p < 3; ++p) MakePathPens(p);
    g_extraPens = {SolidPen(g_colours[COLOUR_CONSTRUCTION]), SolidPen(g_colours[COLOUR_PLUS]),
                   SolidPen(g_colours[COLOUR_MINUS])};
    CreateShadeRamp(0, g_colours[COLOUR_WORK]);
    CreateShadeRamp(50, g_colours[COLOUR_WORK2]);
    for (int group = 2; group <= 8; ++group)
        CreateShadeRamp(50 * group, g_colours[static_cast<std::size_t>(RampSource(group))]);
    CreateShadeRamp(450, g_colours[COLOUR_PENKI]);
    // Group 10 is a fixed red with no table slot behind it, so ApplyColourChanges has no case for
    // it.
    CreateShadeRamp(500, red);
    g_backgroundBrush = g_colours[COLOUR_BACKGROUND];
}

int ApplyColourChanges() {
    int recreated = 0;
    for (int e = 0; e < kEditColourCount; ++e) {
        const int live = kEditToLiveColour[static_cast<std::size_t>(e)];
        const std::uint32_t value = g_editColours[static_cast<std::size_t>(e)];
        if (g_colours[static_cast<std::size_t>(live)] == value) continue;
        // Stored before the branches because MakePathPens reads the table, and stored even when
        // nothing is recreated, so that a later mode change finds the new colour.
        g_colours[static_cast<std::size_t>(live)] = value;
        if (live == COLOUR_WORK) {
            g_workPen = SolidPen(value);
            CreateShadeRamp(0, value);
            recreated += 2;
        } else if (live >= 1 && live <= 7) {
            const int group = live + 1;
            // With the colour mode set, groups 2 to 4 draw from the cut colours, so a change in
            // slots 1 to 3 leaves their ramps alone. Slot 4 feeds group 5 in both modes and
            // rebuilds the ramp at base 250.
            if (RampSource(group) == live) {
                CreateShadeRamp(50 * group, value);
                ++recreated;
            }
        } else if (live == COLOUR_UP_CUT || live == COLOUR_DOWN_CUT || live == COLOUR_VERTICAL_CUT) {
            if (g_colourMode) {
                const int group = live == COLOUR_UP_CUT ? 2 : live == COLOUR_DOWN_CUT ? 3 : 4;
                CreateShadeRamp(50 * group, value);
                ++recreated;
            }
        } else if (live == COLOUR_PENKI) {
            CreateShadeRamp(450, value);
            ++recreated;
        } else if (live == COLOUR_WORK2) {
            CreateShadeRamp(50, value);
            ++recreated;
        } else if (live == COLOUR_TOOL_TOP) {
            // In pen-colour mode the tool top keeps the current tool's pen colour.
            if (g_toolTopColourMode == 1) {
                SetToolTopColour(value);
                ++recreated;
            }
        } else if (live >= COLOUR_TOOL_SIDE && live <= COLOUR_ATTACHMENT) {
            g_toolPens[static_cast<std::size_t>(live - COLOUR_TOOL_SIDE)] = SolidPen(value);
            ++recreated;
        } else if (live >= COLOUR_TOP_PATH && live <= COLOUR_CUT_PATH) {
            MakePathPens(live - COLOUR_TOP_PATH);
            // One colour feeds three line styles, hence three objects.
            recreated += 3;
        } else if (live >= COLOUR_CONSTRUCTION && live <= COLOUR_MINUS) {
            g_extraPens[static_cast<std::size_t>(live - COLOUR_CONSTRUCTION)] = SolidPen(value);
            ++recreated;
        } else if (live == COLOUR_BACKGROUND) {
            g_backgroundBrush = value;
            ++recreated;
        }
    }
    return recreated;
}

void SetToolTopColour(platform::Colour colour) {
    // Slot and pen are both compared because they can differ: ResetColours clears the pen but
    // leaves the colour table as it is.
    if (g_colours[COLOUR_TOOL_TOP_EFFECTIVE] == colour && g_toolTopPen.colour == colour) return;
    g_colours[COLOUR_TOOL_TOP_EFFECTIVE] = colour;
    g_toolTopPen = SolidPen(colour);
}

void ResetColours() {
    g_shadeBrushes.fill(0);
    g_backgroundBrush = platform::MakeColour(255, 255, 255);
    g_nullPen = platform::kNullPen;
    g_markPens = {};
    g_workPen = Pen{};
    g_toolTopPen = Pen{};
    g_toolPens = {};
    g_pathPens = {};
    g_extraPens = {};
}

}  // namespace kx::display
