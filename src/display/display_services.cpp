/*
 * Connects the service hooks that the core calls to the display's own functions, and resets the
 * display's modules in one call. The small wrappers adapt signatures and supply display state,
 * such as the back buffer, that the callers do not pass.
 */
#include "display/display_services.h"

#include "display/colours.h"
#include "display/cursors.h"
#include "display/lattice.h"
#include "display/measure.h"
#include "display/path_overlays.h"
#include "display/redraw.h"
#include "display/shaded_render.h"
#include "display/tool_magazine.h"
#include "display/tool_outline.h"
#include "display/view_surfaces.h"
#include "display/view_mouse.h"
#include "display/view_transform.h"
#include "model/service_hooks.h"

#include <vector>

namespace kx::display {
namespace {

void ProjectPointHook(double x, double y, double z, std::int16_t* sx, std::int16_t* sy) {
    // Both result pointers are dereferenced unchecked, so callers must pass valid ones.
    ProjectPoint(x, y, z, *sx, *sy);
}
void SetLatticeStepHook(int flag) {
    SetLatticeStep(flag);
}
void RedrawDirtyRegionHook(int flag) {
    RedrawDirtyRegion(g_backDc, flag);
}
void CentreViewOnModelHook() {
    CentreViewOnModel();
}
void SetToolTopColourHook(std::uint32_t colour) {
    SetToolTopColour(colour);
}

// The STL outline: each facet's outline in the first mark pen, on the window only, so the next
// copy of the back buffer erases it.
void DrawMarkPolylineHook(const std::int16_t* points, int count) {
    if (g_windowImage == nullptr || count < 2) return;
    std::vector<platform::Point> pts(static_cast<std::size_t>(count));
    // Coordinates come interleaved as x, y: three points take six values, the last point from
    // entries 4 and 5.
    for (int i = 0; i < count; ++i) pts[static_cast<std::size_t>(i)] = {points[2 * i], points[2 * i + 1]};
    // Clears any clip left by earlier drawing, then confines the outline to the view.
    g_windowDc.ClearClip();
    g_windowDc.SetClip(g_viewRect);
    g_windowDc.SelectPen(g_markPens[0]);
    g_windowDc.Polyline(pts);
}

}  // namespace

void InstallDisplayServices() {
    g_serviceHooks.drawMarkPolyline = &DrawMarkPolylineHook;
    g_serviceHooks.projectPoint = &ProjectPointHook;
    g_serviceHooks.setLatticeStep = &SetLatticeStepHook;
    g_serviceHooks.redrawDirtyRegion = &RedrawDirtyRegionHook;
    g_serviceHooks.centreViewOnModel = &CentreViewOnModelHook;
    g_serviceHooks.setToolTopColour = &SetToolTopColourHook;
}

// ResetCursors also clears the show-cursor hook, so a back end has to set it again afterwards.
void ResetDisplay() {
    ResetViewTransform();
    ResetLattice();
    ResetColours();
    ResetCursors();
    ResetShadedRender();
    ResetRedraw();
    ResetViewSurfaces();
    ResetToolOutline();
    ResetToolMagazine();
    ResetPathOverlays();
    ResetViewMouse();
    ResetMeasure();
}

}  // namespace kx::display
