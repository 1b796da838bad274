#include "model/view_values.h"

namespace kx {

DirtyRect g_dirtyRect;
int g_latticeStep = 1;
double g_viewCentre[3] = {0, 0, 0};
double g_eyeDistance = 0.0;
float g_shadeBandBottom = 0.0f;
float g_shadeBandTop = 0.0f;
int g_visibleCells[4] = {0, 0, 0, 0};
int g_pickedCell[2] = {-1, 0};
ViewProjection g_viewProjection;

void ResetViewValues() {
    g_dirtyRect = DirtyRect{};
    g_latticeStep = 1;
    for (double& c : g_viewCentre) c = 0.0;
    g_eyeDistance = 0.0;
    g_shadeBandBottom = g_shadeBandTop = 0.0f;
    for (int& v : g_visibleCells) v = 0;
    g_pickedCell[0] = -1;
    g_pickedCell[1] = 0;
    g_viewProjection = ViewProjection{};
}

}  // namespace kx
