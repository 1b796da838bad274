#pragma once
// The rapid-traverse path models of the machine (CTL G00MODE, G00PATH): how a G00 move is split
// into the straight pieces the axes really travel.
//   LINE     the straight line: no pieces
//   ASYNC1   every axis at the same speed until it arrives (up to 3 pieces)
//   ASYNC2   each axis on its own trapezoidal speed profile from the machine file; the pieces
//            are time steps computed one at a time by NextAsyncRapidPiece
//   UNKNOWN  the order of the axes is open, so the worst orders are driven over the work (up to
//            6 pieces)

namespace kx {

// The profile of one axis under ASYNC2: distance, speed (mm/s), acceleration (mm/s²) and the
// times of its phases (s). A triangular profile never reaches the speed (cruise end = ta).
struct AxisProfile {
    double distance = 0.0;
    double speed = 0.0;
    double acceleration = 0.0;
    double accelTime = 0.0;   // ta
    double cruiseEnd = 0.0;   // tc
    double totalTime = 0.0;   // T
    double accelDistance = 0.0;  // sa
    bool trapezoid = false;
};

// What ASYNC2 keeps from PlanRapidPath until its last piece.
struct AsyncRapidState {
    double start[3] = {0, 0, 0};
    double target[3] = {0, 0, 0};
    AxisProfile axes[3];
    double timeStep = 0.0;
};
extern AsyncRapidState g_asyncRapid;

// The profile of an axis that travels `distance` at most at `speed` with `acceleration`.
AxisProfile MakeAxisProfile(double distance, double speed, double acceleration);
// The distance the axis has covered at time t.
double AxisDistanceAt(const AxisProfile& p, double t);

// Splits the rapid move in g_move (start prev, end target) into g_rapidPieces by the G00MODE
// model and answers the count; 0 when the rapid stays one straight move.
int PlanRapidPath();
// The end point of ASYNC2 piece `index` (1-based) of `count`; the last is the target exactly.
void NextAsyncRapidPiece(int count, int index, double target[3]);

// The work model's answer to "is there material above program Z z inside the X-Y rectangle of
// start and end, and where first?" (installed at start-up; without it the work is empty).
struct RapidPathHooks {
    int (*findCellAboveZ)(const double start[3], const double end[3], double z, double out[2]) = nullptr;
};
extern RapidPathHooks g_rapidPathHooks;
int FindMaterialAboveZ(const double start[3], const double end[3], double z, double out[2]);

void ResetRapidPath();

}  // namespace kx
