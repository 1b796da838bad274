#include "model/view_settings.h"

namespace kx {

double g_lightVector[3] = {0.0, 0.0, 1.0};
double g_lightAngles[2] = {0.0, 0.0};
float g_viewAzimuth = 315.0f;
float g_viewElevation = 45.0f;
float g_homeAngles[2] = {315.0f, 45.0f};
int g_perspective = 1;

const std::array<std::uint32_t, kLiveColourCount> kDefaultColours = {
    MakeColour(127, 127, 255), MakeColour(0, 255, 0),     MakeColour(255, 255, 0),   MakeColour(192, 192, 192),
    MakeColour(191, 191, 0),   MakeColour(191, 0, 191),   MakeColour(0, 191, 191),   MakeColour(255, 0, 127),
    MakeColour(127, 0, 255),   MakeColour(106, 181, 181), MakeColour(0, 127, 255),   MakeColour(255, 127, 0),
    MakeColour(255, 128, 255), MakeColour(255, 0, 128),   MakeColour(255, 0, 128),   MakeColour(128, 128, 192),
    MakeColour(0, 128, 0),     MakeColour(0, 128, 128),   MakeColour(255, 0, 0),     MakeColour(255, 128, 0),
    MakeColour(255, 0, 255),   MakeColour(255, 255, 0),   MakeColour(255, 255, 0),   MakeColour(255, 0, 0),
    MakeColour(255, 255, 255),
};
std::array<std::uint32_t, kLiveColourCount> g_colours = kDefaultColours;
std::array<std::uint32_t, kEditColourCount> g_editColours{};

void CopyColoursToEdit() {
    for (int i = 0; i < kEditColourCount; ++i) g_editColours[i] = g_colours[kEditToLiveColour[i]];
}

void CopyColoursFromEdit() {
    for (int i = 0; i < kEditColourCount; ++i) g_colours[kEditToLiveColour[i]] = g_editColours[i];
}

std::array<PanelRect, kPanelRectCount> g_panelRects{};
int g_ncCellState = 0;

void ResetViewSettings() {
    g_lightVector[0] = 0.0;
    g_lightVector[1] = 0.0;
    g_lightVector[2] = 1.0;
    g_lightAngles[0] = g_lightAngles[1] = 0.0;
    g_viewAzimuth = g_homeAngles[0] = 315.0f;
    g_viewElevation = g_homeAngles[1] = 45.0f;
    g_perspective = 1;
    g_colours = kDefaultColours;
    g_editColours = {};
    g_panelRects = {};
    g_ncCellState = 0;
}

}  // namespace kx
