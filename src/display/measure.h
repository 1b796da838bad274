#pragma once
// Measuring on the model surface: the point of a picked cell, the local curvature radii along X
// and Y, the radius of the circle through three points, and the picked-point list that a
// measuring series fills (10,000 points; the next one empties it).

namespace kx::display {

// The radius reported for a flat neighbourhood and for three points in a line.
constexpr double kFlatRadius = 10000.0;
constexpr double kLineRadius = 100000.0;

// Column and row of the last picked cell; (-1, -1) after a series restarted.
extern int g_lastPickCell[2];

// The radius of the circle through p1, p2 and p3; kLineRadius for points in a line or coincident.
double CircleRadius3Points(const float p1[3], const float p2[3], const double p3[3]);
// The signed radius of the circle through (-pitch, zl), (0, 0), (pitch, zr), rounded to 0.1;
// kFlatRadius when zl + zr is 0.
double CurvatureRadius(float zl, float zr, double pitch);
// R(X) and R(Y) at a cell; a cell on the grid's border is measured at the next cell inward.
void CurvatureAt(int col, int row, double& rx, double& ry);

// The surface point of a cell in program coordinates.
void CellPoint(int col, int row, double point[3]);

// What storing a picked point did.
struct PickStore {
    bool restarted = false;   // the list was full: emptied, the point not stored
    double delta[3] = {0, 0, 0};
    double distance = 0.0;
};
// Stores the point of a pick in the mouse mode (1 measuring counts it; 8 and 9 do not write it;
// the others write it past the end of the list) and sets the last picked cell and, in modes 8
// and 9, the watched cell.
PickStore StorePickedPoint(int mode, const double point[3], int col, int row);

void ResetMeasure();

}  // namespace kx::display
