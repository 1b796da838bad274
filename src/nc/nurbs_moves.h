#pragma once
// NURBS moves (G6.2 with knot letter K, G132 with Q): one tool move along a rational B-spline
// that the program gives over several blocks. The first block carries the order (P, 4 unless
// given) and the feed; every block carries one knot and, until the control points end, one
// control point with its weight (R, 1 unless given). The first block without X, Y, Z or R ends
// the control points; the knot vector then needs point count + order knots in all.
//
// Curve data is program input: an order outside 2..16, fewer points than the order, more than
// 1000 points or 1010 knots, a knot below the one before it, a weight that is not above 0, or a
// program that ends before the knot vector is complete is refused with an NC error.

#include <string_view>
#include <vector>

namespace kx {

constexpr int NURBS_ORDER_MIN = 2;
constexpr int NURBS_ORDER_MAX = 16;
constexpr int NURBS_POINTS_MAX = 1000;
constexpr int NURBS_KNOTS_MAX = 1010;

struct NurbsCurve {
    int knotCount = 0;   // pointCount + order
    int order = 4;       // k: degree k - 1
    int pointCount = 0;  // n
    std::vector<double> x, y, z;  // control points in the interpreter's frame
    std::vector<double> weights;
    std::vector<double> knots;
    int allocated = 0;  // 1 while the arrays exist
};
extern NurbsCurve g_nurbs;

// Reads the curve from the block at *column (just behind the G code) and the blocks after it;
// sets g_nurbs, the feed and the target of g_move (the last control point).
void ReadNurbsBlocks(int* column, std::string_view line, char knotLetter);
void AllocNurbsBuffers();
// Frees the curve buffers at the end of a run or pre-scan.
void FreeNurbsBuffers();

// The k basis functions of order k that are not zero in knot span [t_i, t_i+1) at u (for
// control points i - k + 1 .. i) into N[0 .. k-1]; false when the span or order does not fit.
bool NurbsBasisFunctions(int order, int pointCount, const double* knots, int span, double u, double* N);
// The point of the current curve at parameter u of span i; false when it has none there.
bool NurbsCurvePoint(int span, double u, double out[3]);
// The spans the curve runs through: order - 1 .. pointCount - 1, the empty ones included.
int NurbsFirstSpan();
int NurbsLastSpan();
// The length of span i from 10 chords, and of the whole curve (empty spans give nothing).
double NurbsSpanLength(int span);
double NurbsTotalLength();
// The equal parameter steps a span is cut and drawn in: trunc(length / g_movePitch) + 1; one
// without a move pitch, and at most a million (also for a length that is not a number).
int NurbsSpanSteps(double spanLength);
// The point of the current curve as the path drawing shows it: rotated and mirrored as the move
// would be (G68, G51.1) and, with length compensation on, moved by the length offset on the tool
// axis; in the frame of the move's machine-side points. False where the curve has no point.
bool NurbsDisplayPoint(int span, double u, double out[3]);

// Rotates and mirrors every control point of the current curve in place, as the finalisation
// does with a point, for the pre-scan's ranges.
void AddNurbsMoveToScan();

}  // namespace kx
