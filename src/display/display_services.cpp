#include "display/display_services.h"

#include "display/colours.h"
#include "display/cursors.h"
#include "display/lattice.h"
#include "display/redraw.h"
#include "display/shaded_render.h"
#include "display/view_surfaces.h"
#include "display/view_transform.h"
#include "model/services.h"

namespace kx::display {
namespace {

void ProjectPointHook(double x, double y, double z, std::int16_t* sx, std::int16_t* sy) {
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

}  // namespace

void InstallDisplayServices() {
    g_serviceHooks.projectPoint = &ProjectPointHook;
    g_serviceHooks.setLatticeStep = &SetLatticeStepHook;
    g_serviceHooks.redrawDirtyRegion = &RedrawDirtyRegionHook;
    g_serviceHooks.centreViewOnModel = &CentreViewOnModelHook;
    g_serviceHooks.setToolTopColour = &SetToolTopColourHook;
}

void ResetDisplay() {
    ResetViewTransform();
    ResetLattice();
    ResetColours();
    ResetCursors();
    ResetShadedRender();
    ResetRedraw();
    ResetViewSurfaces();
}

}  // namespace kx::display
