#pragma once
// The workpiece as a shaded 3-D block in the back buffer: every lattice quad of the top surface
// as one quadrilateral or two triangles, far to near, each filled with the brush of its colour
// group and shade level, then the two visible side walls; or a wireframe in mesh mode; or a
// plain box for a workpiece of one height. Each polygon is filled on its own in the painter's
// order (an even-odd fill of several overlapping polygons at once would cut holes).

#include <cstdint>

#include "model/work_grid.h"
#include "platform/canvas.h"

namespace kx::display {

extern int g_flatShade;           // shade level of a horizontal face, set by every full paint
extern int g_latticeStepPainted;  // lattice step of the last full picture
extern int g_meshModePainted;
extern int g_viewChanged;  // the picture must be rendered at the next paint
extern int g_viewTurned;
extern int g_zoomedOut;
extern int g_skipPanelPaint;
extern int g_forcePanelPaint;
extern int g_firstPaintDone;

// What a paint draws besides the model; the main window and the overlay parts install them.
struct PaintHooks {
    void (*drawInfoPanel)() = nullptr;        // the whole status panel
    void (*drawBasicDifference)() = nullptr;  // Basic Model differences over the picture
    void (*drawToolImage)() = nullptr;        // the tool at the control point, on the window
    void (*drawAxisTriad)() = nullptr;        // the axis icon, on the window
    void (*firstPaintSound)() = nullptr;      // once per program run, after the first paint
};
extern PaintHooks g_paintHooks;

// A paint calls every entry through these; an entry not installed draws nothing.
namespace paint {
inline void DrawInfoPanel() {
    if (g_paintHooks.drawInfoPanel != nullptr) g_paintHooks.drawInfoPanel();
}
inline void DrawBasicDifference() {
    if (g_paintHooks.drawBasicDifference != nullptr) g_paintHooks.drawBasicDifference();
}
inline void DrawToolImage() {
    if (g_paintHooks.drawToolImage != nullptr) g_paintHooks.drawToolImage();
}
inline void DrawAxisTriad() {
    if (g_paintHooks.drawAxisTriad != nullptr) g_paintHooks.drawAxisTriad();
}
inline void FirstPaintSound() {
    if (g_paintHooks.firstPaintSound != nullptr) g_paintHooks.firstPaintSound();
}
}  // namespace paint

// Shade level 0..49 of a facet with the unit normal n.
int ShadeLevel(const float n[3]);
// Brush indices of the two triangles of a lattice quad (column i to i2 = i + ci, row j to
// j2 = j + cj) and their facings towards the viewer; a triangle with facing <= 0 is not drawn.
void ShadeCell(int i, int i2, int ci, int j, int j2, int cj, int group[2], float& facing1, float& facing2);

void DrawShadedModel();
void DrawMeshModel();
void DrawModelBox();
// One lattice quad, drawn at once into the canvas (the incremental redraw).
void DrawCellQuad(platform::Canvas& dc, int i, int i2, int ci, int j, int j2, int cj);

// Answers a paint of the view: renders into the back buffer when the picture changed or a run
// is active, else only copies the back buffer to the window.
void PaintView();
// Projects the lattice and renders the picture into the back buffer (what a paint does after a
// view change), without touching the window.
void RenderFullPicture();

// Fills a wall outline (count points) in one colour.
void FillWallOutline(platform::Canvas& dc, const ScreenPoint* pts, int count, platform::Colour c);

void ResetShadedRender();

}  // namespace kx::display
