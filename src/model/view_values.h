#pragma once
// Display state that the core grows or reads, kept by the display: the dirty rectangle the
// kernels grow, the lattice step, the view centre and eye distance, the shading band; the lattice
// range on screen and the picked cell, read by the workpiece model's difference lines and
// measurements; and the view projection the display fills whenever it projects the lattice, which
// the cutting kernels use to re-project the cells they change.

#include <cstdint>

namespace kx {

// The screen area changed since the last redraw; empty while min > max.
struct DirtyRect {
    int maxX = -999999;
    int maxY = -999999;
    int minX = 999999;
    int minY = 999999;
};
extern DirtyRect g_dirtyRect;

extern int g_latticeStep;
extern double g_viewCentre[3];
extern double g_eyeDistance;
extern float g_shadeBandBottom;
extern float g_shadeBandTop;

// The lattice range on screen: largest visible column, largest visible row, smallest visible
// column, smallest visible row.
extern int g_visibleCells[4];
enum VisibleIndex : int { VIS_MAX_COL = 0, VIS_MAX_ROW = 1, VIS_MIN_COL = 2, VIS_MIN_ROW = 3 };
// The cell picked with the mouse: column (-1 none) and row.
extern int g_pickedCell[2];

// The terms of one projection of the view. The display fills g_viewProjection whenever it
// projects the lattice; a kernel that re-projects the cells it changes projects with it inline
// (ProjectWithView), so its points equal those of a full repaint to the pixel.
struct ViewProjection {
    double ca = 1.0, sa = 0.0;  // cos a, sin a
    double ce = 1.0, se = 0.0;  // cos e, sin e (e the elevation)
    double scale = 1.0;
    double ox = 0.0, oy = 0.0;
    double cx = 0.0, cy = 0.0, cz = 0.0;
    double eye = 0.0;  // eye distance D
    int mode = 0;      // 0 plan, 1 side, 2 orthographic, 3 perspective
};

// Screen coordinates in doubles before truncation.
inline void ProjectViewRaw(const ViewProjection& p, double x, double y, double z, double& fx, double& fy) {
    const double dx = x - p.cx, dy = y - p.cy, dz = z - p.cz;
    const double u = dx * p.ca - dy * p.sa;
    const double v = dx * p.sa + dy * p.ca;
    switch (p.mode) {
        case 0:
            fx = u * p.scale + p.ox;
            fy = -v * p.scale + p.oy;
            return;
        case 1:
            fx = u * p.scale + p.ox;
            fy = -dz * p.scale + p.oy;
            return;
        default: {
            const double w = v * p.ce + dz * p.se;
            double f = p.scale;
            if (p.mode == 3) f = p.scale * p.eye / (p.eye - (dz * p.ce - v * p.se));
            fx = u * f + p.ox;
            fy = -w * f + p.oy;
            return;
        }
    }
}

// Truncation toward zero into int16, clamped: a point far off screen lands on the edge of the
// int16 range instead of wrapping around onto the screen.
inline std::int16_t ScreenInt16(double v) {
    if (!(v > -32768.0)) return -32768;  // also NaN
    if (v >= 32767.0) return 32767;
    return static_cast<std::int16_t>(static_cast<int>(v));
}
// The same into int, clamped well inside the int range.
inline int ScreenInt(double v) {
    constexpr double kLimit = 1073741823.0;
    if (!(v > -kLimit)) return -1073741823;
    if (v >= kLimit) return 1073741823;
    return static_cast<int>(v);
}

inline void ProjectWithView(const ViewProjection& p, double x, double y, double z, std::int16_t& sx,
                            std::int16_t& sy) {
    double fx, fy;
    ProjectViewRaw(p, x, y, z, fx, fy);
    sx = ScreenInt16(fx);
    sy = ScreenInt16(fy);
}
extern ViewProjection g_viewProjection;

// Resets the values of this header (called by ResetServices).
void ResetViewValues();

}  // namespace kx
