#pragma once
// STL import: an STL file becomes the work grid, or fills a Basic or Merge Model grid on the work
// geometry. A first pass finds the extents of all vertices and sizes the grid, a second pass
// raises every cell under a facet to the facet's plane: the top surface as seen from above.
// Optional steps fill one-cell dropouts and draw the facets as outlines over the view.

#include <string>

#include "model/stl_reader.h"

namespace kx {

// ---- settings the settings reader fills ------------------------------------------------------

extern int g_progressBarOn;  // [Define] PROGRESS BAR (default YES)
extern int g_stlFilter;      // [DMFdata] STL FILTER ON: fill dropouts after a work import
extern int g_stlCheck;       // [DMFdata] STL CHECK ON: draw the facets over the view after a load

void ResetStlImport();

// ---- load rotation ---------------------------------------------------------------------------

// Rotates a point in place about g_rotaryCentre by the load rotation (g_rotaryAxis, the sine and
// cosine of g_rotaryAngle).
void TransformWorkPoint(double point[3]);
// Rotates a vector in place about the coordinate origin by the load rotation.
void RotateStlPoint(double vector[3]);

// ---- passes ----------------------------------------------------------------------------------

// Where a point lies against a triangle in XY: 0 outside, 1 within 0.01 of a vertex, 2 on an
// edge, 3 inside.
int PointInTriangleXY(const double triangle[3][3], double x, double y);

// First pass: the box of all vertices (turned when g_rotaryLoad is 1) becomes the work box, the
// pitch is chosen for it and the grid geometry sized. Returns LOAD_OK; LOAD_DAMAGED when the file
// cannot be read or holds no facet; LOAD_NO_MEMORY when the grid would be too large. Nothing of
// the loaded work changes unless it returns LOAD_OK.
int ScanStlExtents(int kind, const std::string& path);

// Fills the g_gridCells cells of grid with initialZ, then raises them facet by facet. 1 when the
// file was read to its end, 0 otherwise (the cells raised so far stay).
int RasteriseStlToGrid(int kind, const std::string& path, float* grid, float initialZ);

// Rasterises into g_workZ from the floor, with the progress display; the work becomes a
// MODEL_GRID whose bottom is its floor. 1, or 0 when a read failed.
int LoadStlIntoWork(int kind, const std::string& path);

// Rasterises into a Basic Model grid (cells without facets at -100000.0) or, with merge set, a
// Merge Model grid (cells without facets at the floor), on the work geometry as it is.
int LoadStlIntoModelGrid(float* grid, int kind, const std::string& path, bool merge);

// Fills one-cell gaps at the floor between two raised neighbours, rows first, then columns.
void FilterGridDropouts();

// Draws every facet as a closed outline through the mark polyline hook (the caller holds the
// window's drawing context).
void DrawStlOutline(int kind, const std::string& path);

// The work import up to the cleared attributes: kind detection, extents, storage, rasterising,
// ResetWorkModel, ClearCellLineNumbers, ClearCellAttributes. Returns a WorkLoadResult
// (dmf_file.h); the kind found goes to kind. A file that is not STL, cannot be read or holds no
// facet is LOAD_DAMAGED and leaves the loaded work as it was.
int LoadStlWork(const std::string& path, int& kind);

}  // namespace kx
