#pragma once
// View values, colours and the status panel's rectangles that the settings reader (definitions)
// and the colour file reader fill; the tool selection and the display draw with them.

#include <array>
#include <cstdint>

namespace kx {

// Light direction (unit length) and its azimuth and elevation in degrees.
extern double g_lightVector[3];
extern double g_lightAngles[2];
// View angles in degrees and the home angles a "home" view returns to.
extern float g_viewAzimuth;
extern float g_viewElevation;
extern float g_homeAngles[2];
extern int g_perspective;  // 1 on

// Colour values: red in the low byte, then green, then blue.
inline constexpr std::uint32_t MakeColour(int r, int g, int b) {
    return static_cast<std::uint32_t>(r & 0xFF) | (static_cast<std::uint32_t>(g & 0xFF) << 8) |
           (static_cast<std::uint32_t>(b & 0xFF) << 16);
}
inline constexpr int ColourRed(std::uint32_t c) {
    return static_cast<int>(c & 0xFF);
}
inline constexpr int ColourGreen(std::uint32_t c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
inline constexpr int ColourBlue(std::uint32_t c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

// Slots of the live colour table g_colours.
enum LiveColourSlot : int {
    COLOUR_WORK = 0,  // 1-7: PEN1 COLOR to PEN7 COLOR
    COLOUR_VERTICAL_CUT = 8,
    COLOUR_UP_CUT = 9,
    COLOUR_DOWN_CUT = 10,
    COLOUR_PENKI = 11,
    COLOUR_WORK2 = 12,
    COLOUR_TOOL_TOP = 13,
    COLOUR_TOOL_TOP_EFFECTIVE = 14,  // the colour g_toolTopPen was made in; not a setting
    COLOUR_TOOL_SIDE = 15,
    COLOUR_ARBOR = 16,
    COLOUR_ATTACHMENT = 17,
    COLOUR_TOP_PATH = 18,
    COLOUR_CONTROL_PATH = 19,
    COLOUR_CUT_PATH = 20,
    COLOUR_CONSTRUCTION = 21,
    COLOUR_PLUS = 22,
    COLOUR_MINUS = 23,
    COLOUR_BACKGROUND = 24,
};
constexpr int kLiveColourCount = 25;
constexpr int kEditColourCount = 24;
// The live table and the edit copy the colour file and the colour dialog fill (edit slots: 0-7 as
// live 0-7, 8 WORK COLOR2, 9 PENKI, 10 VERTICAL-CUT, 11 UP-CUT, 12 DOWN-CUT, 13 TOOL-TOP, 14-23
// live 15-24).
extern std::array<std::uint32_t, kLiveColourCount> g_colours;
extern std::array<std::uint32_t, kEditColourCount> g_editColours;
// The live slot each edit slot belongs to.
constexpr std::array<int, kEditColourCount> kEditToLiveColour = {
    0, 1, 2, 3, 4, 5, 6, 7, 12, 11, 8, 9, 10, 13, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
// The start-up colours (the settings' defaults).
extern const std::array<std::uint32_t, kLiveColourCount> kDefaultColours;
void CopyColoursToEdit();
void CopyColoursFromEdit();

// Fixed rectangles of the status panel, laid out by the settings reader.
struct PanelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
constexpr int kPanelRectCount = 71;
extern std::array<PanelRect, kPanelRectCount> g_panelRects;
// State of the status panel's NC cell; the settings reader clears it.
extern int g_ncCellState;

// Resets the values of this header (called by ResetServices).
void ResetViewSettings();

}  // namespace kx
