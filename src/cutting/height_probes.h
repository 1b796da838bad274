#pragma once
// Height questions about the work grid that are answered without cutting anything: how low the
// current tool can go at a point or along a move before it touches material, and whether there
// is material above a height inside the rectangle of a move. They read the grid, the current
// tool and its envelope; they change neither.

namespace kx {

// The lowest tip Z at grid point (X, Y) (measured from the grid origin), not below the starting
// tip Z point[2], at which no cell of the footprint stands above the tool's underside (the tool
// grown by the tool clearance, with its neck, holder and, when covered, the attachment). A
// footprint wholly outside the grid gives the starting Z.
float ProbeToolContactHeight(const double point[3]);
// The highest contact height along the move between two program points, as a tip Z in the
// frame of the grid heights. A move parallel to an axis is probed at samples of the move pitch;
// a diagonal one takes the highest cell of its box grown by the footprint.
float ProbeMoveContactHeight(const double start[3], const double end[3]);
// Whether a cell inside the X-Y rectangle of two program points stands strictly above the
// program tip Z z; 1 with the program X and Y of the first such cell (rows, then columns, in
// increasing order) in out, else 0. Always 0 without a model and in the path display runs.
int FindCellAboveZ(const double start[3], const double end[3], double z, double out[2]);

}  // namespace kx
