/*
 * Turns a G00 move into the straight pieces that the selected rapid model produces. PlanRapidPath
 * picks a planner by g_g00Mode; two of the planners store their end points in g_rapidPiecePoints,
 * while the profile planner only leaves start, target, axis profiles and time step in
 * g_asyncRapid. NextAsyncRapidPiece computes each end point from that state, so it needs a
 * preceding PlanRapidPath with a count above 0 and no other plan or reset in between. A count of 0
 * means the rapid stays one straight move.
 */
#include "nc/rapid_path.h"

#include <algorithm>
#include <cmath>

#include "definitions/controller_file.h"
#include "definitions/machine_file.h"
#include "model/run_values.h"
#include "nc/modal_state.h"
#include "nc/motion_units.h"
#include "nc/move_queues.h"
#include "nc/nc_move.h"
#include "nc/nc_warnings.h"
#include "nc/next_move.h"

namespace kx {

AsyncRapidState g_asyncRapid;
RapidPathHooks g_rapidPathHooks;

namespace {

constexpr int kG00Line = 0;
constexpr int kG00Async1 = 1;
constexpr int kG00Async2 = 2;
constexpr int kG00Unknown = 9;
// An axis this close to its target has arrived.
constexpr double kArrived = 1e-5;
// ASYNC2 time steps of one rapid, bounded for moves far longer than any machine travels.
constexpr double kMaxAsyncSteps = 1.0e6;

void Copy3(double dst[3], const double src[3]) {
    for (int i = 0; i < 3; ++i) dst[i] = src[i];
}

// A full list drops the point and hands back the count unchanged, so the planners can chain calls
// without checking the bound themselves.
int AddPiece(int count, double x, double y, double z) {
    if (count < 0 || count >= RAPID_PIECES_MAX) return count;
    auto& p = g_rapidPiecePoints[static_cast<std::size_t>(count)];
    p[0] = x;
    p[1] = y;
    p[2] = z;
    return count + 1;
}

int MovingAxes(const double d[3]) {
    return (d[0] != 0.0 ? 1 : 0) + (d[1] != 0.0 ? 1 : 0) + (d[2] != 0.0 ? 1 : 0);
}

// The legs are the differences between the sorted axis distances, because an axis drops out at
// each of them. From 0,0,0 to 10,30,60 the legs are 10, 20 and 30, giving the points 10,10,10 then
// 10,30,30 then 10,30,60.
int PlanEqualSpeed(const double s[3], const double t[3]) {
    const double dx = std::fabs(t[0] - s[0]), dy = std::fabs(t[1] - s[1]), dz = std::fabs(t[2] - s[2]);
    // One axis, or every moving axis the same distance: already a straight line.
    if ((dx == 0.0 && (dy == 0.0 || dy == dz)) || (dy == 0.0 && (dz == 0.0 || dz == dx)) ||
        (dz == 0.0 && (dx == 0.0 || dx == dy)) || (dx == dy && dy == dz))
        return 0;
    const double mn = std::min({dx, dy, dz}), mx = std::max({dx, dy, dz});
    // When two distances are equal, mid keeps the smallest value; the leg mid - mn is then 0 and
    // is skipped below.
    double mid = mn;
    for (const double d : {dx, dy, dz})
        if (d != mn && d != mx) mid = d;
    double p[3];
    Copy3(p, s);
    bool arrived[3] = {s[0] == t[0], s[1] == t[1], s[2] == t[2]};
    int count = 0;
    for (const double length : {mn, mid - mn, mx - mid}) {
        if (length == 0.0) continue;
        for (int a = 0; a < 3; ++a) {
            if (arrived[a]) continue;
            p[a] += t[a] > s[a] ? length : -length;
            // Snapping to the target removes the rounding left by the summed legs and takes the
            // axis out of the legs that follow.
            if (std::fabs(p[a] - t[a]) < kArrived) {
                p[a] = t[a];
                arrived[a] = true;
            }
        }
        count = AddPiece(count, p[0], p[1], p[2]);
    }
    return count;
}

bool SameProfile(int a, int b) {
    return g_machine.rapidRate[static_cast<std::size_t>(a)] == g_machine.rapidRate[static_cast<std::size_t>(b)] &&
           g_machine.rapidAcceleration[static_cast<std::size_t>(a)] ==
               g_machine.rapidAcceleration[static_cast<std::size_t>(b)];
}

int PlanAxisProfiles(const double s[3], const double t[3]) {
    const double dx = std::fabs(t[0] - s[0]), dy = std::fabs(t[1] - s[1]), dz = std::fabs(t[2] - s[2]);
    const double d[3] = {dx, dy, dz};
    if (MovingAxes(d) <= 1) return 0;
    if (dx == dy && ((dz == 0.0 && SameProfile(0, 1)) || (dz > 0.0 && SameProfile(0, 1) && SameProfile(1, 2))))
        return 0;
    if (dy == dz && dx != dy && SameProfile(1, 2)) return 0;
    if (dx == dz && dx != dy && dy != dz && SameProfile(0, 2)) return 0;
    AsyncRapidState& st = g_asyncRapid;
    for (int a = 0; a < 3; ++a) {
        // A standing axis gets an empty profile, which also overwrites what an earlier rapid left
        // in this slot.
        if (d[a] == 0.0) {
            st.axes[a] = AxisProfile{};
            continue;
        }
        // The rate is per minute and the profile works per second: 24000 mm/min becomes 400 mm/s.
        const double v = static_cast<double>(g_machine.rapidRate[static_cast<std::size_t>(a)]) / 60.0;
        const double acc =
            MtlAccelerationToMmPerS2(static_cast<double>(g_machine.rapidAcceleration[static_cast<std::size_t>(a)]));
        // A moving axis without a rate or an acceleration has no profile to follow.
        if (!(v > 0.0) || !(acc > 0.0) || !std::isfinite(v) || !std::isfinite(acc)) {
            NoteNcWarning(NC_WARN_RAPID_PROFILE);
            return 0;
        }
        st.axes[a] = MakeAxisProfile(d[a], v, acc);
    }
    // The axis with the longest travel time sets the duration of the whole move; the others reach
    // their targets earlier and wait there.
    int slowest = 0;
    for (int a = 1; a < 3; ++a)
        if (st.axes[a].totalTime > st.axes[slowest].totalTime) slowest = a;
    if (!(g_movePitch > 0.0)) return 0;
    // The step count comes from the slowest axis: 100 mm at a pitch of 0.5 gives 200 steps. The
    // steps are equal in time, not in length, so pieces are shorter while the axes accelerate or
    // brake.
    const double steps = std::ceil(d[slowest] / g_movePitch);
    const int count = !(steps >= 1.0) ? 1 : (steps > kMaxAsyncSteps ? static_cast<int>(kMaxAsyncSteps) : static_cast<int>(steps));
    if (count <= 1) return 0;
    Copy3(st.start, s);
    Copy3(st.target, t);
    st.timeStep = st.axes[slowest].totalTime / count;
    return count;
}

// With X and Y both moving and no material reported, both L-shaped routes round the rectangle are
// driven. From 0,0,10 to 30,20,0 the points are 0,0,0, then 0,20,0 and 30,20,0, back to 0,0,0,
// then 30,0,0 and the target: six pieces.
int PlanWorstOrders(const double s[3], const double t[3]) {
    const double d[3] = {t[0] - s[0], t[1] - s[1], t[2] - s[2]};
    if (MovingAxes(d) <= 1) return 0;
    int count = 0;
    // Down first: the plane travel is driven at the target height. Up: the travel at the start
    // height comes before the rise, where it meets the most material.
    const bool rising = t[2] > s[2];
    const double planeZ = rising ? s[2] : t[2];
    if (d[2] != 0.0 && !rising) count = AddPiece(count, s[0], s[1], t[2]);
    double cell[2] = {0, 0};
    // A reported cell replaces the corner routes: the tool goes through that cell at the travel
    // height and on to the target.
    if (FindMaterialAboveZ(s, t, planeZ, cell) != 0) {
        count = AddPiece(count, cell[0], cell[1], planeZ);
    } else if (d[0] != 0.0 && d[1] != 0.0) {
        count = AddPiece(count, s[0], t[1], planeZ);
        count = AddPiece(count, t[0], t[1], planeZ);
        count = AddPiece(count, s[0], s[1], planeZ);
        count = AddPiece(count, t[0], s[1], planeZ);
    }
    if (rising) count = AddPiece(count, t[0], t[1], s[2]);
    return AddPiece(count, t[0], t[1], t[2]);
}

}  // namespace

// Speed and acceleration must be above 0 for a moving axis; PlanAxisProfiles checks this before
// calling. A distance of 0 returns before any division.
AxisProfile MakeAxisProfile(double distance, double speed, double acceleration) {
    AxisProfile p;
    p.distance = distance;
    p.speed = speed;
    p.acceleration = acceleration;
    if (distance == 0.0) return p;
    // speed * speed / acceleration is the distance used by speeding up and braking together. At
    // 100 mm/s and 1000 mm/s² that is 10 mm: a 50 mm move cruises for 40 mm and takes 0.6 s, while
    // a 2.5 mm move peaks halfway after 0.05 s and takes 0.1 s.
    const double cruise = distance - speed * speed / acceleration;
    if (cruise <= 0.0) {
        p.accelTime = std::sqrt(distance / acceleration);
        p.cruiseEnd = p.accelTime;
        p.totalTime = 2.0 * p.accelTime;
        p.accelDistance = distance / 2.0;
    } else {
        p.trapezoid = true;
        p.accelTime = speed / acceleration;
        p.totalTime = 2.0 * p.accelTime + cruise / speed;
        p.cruiseEnd = cruise / speed + p.accelTime;
        p.accelDistance = p.accelTime * p.accelTime * acceleration / 2.0;
    }
    return p;
}

double AxisDistanceAt(const AxisProfile& p, double t) {
    if (p.distance == 0.0) return 0.0;
    if (t >= p.totalTime) return p.distance;
    const double a = p.acceleration;
    if (t <= p.accelTime) return a * t * t / 2.0;
    if (p.trapezoid && t <= p.cruiseEnd) return p.accelDistance + p.speed * (t - p.accelTime);
    // Braking mirrors the acceleration, so the distance still to go is computed from the time
    // left. In the 50 mm example, 0.05 s before the end leaves 1.25 mm, which answers 48.75.
    const double left = p.totalTime - t;
    return p.distance - a * left * left / 2.0;
}

int PlanRapidPath() {
    // Cleared before the early returns, so that a rapid that stays straight does not keep the
    // pieces of the previous one.
    g_rapidPieces = MoveListState{};
    const int model = g_g00Mode;
    if (model == kG00Line) return 0;
    if (g_g00PathLine != 0 && (g_runCore.runMode == RUN_TIP_PATH || g_runCore.runMode == RUN_COMMAND_PATH))
        return 0;
    if (g_rotation.state == ROTATION_ON) return 0;
    const double* s = g_move.prev;
    const double* t = g_move.target;
    // A model value without a branch below leaves the count at 0, a straight move.
    int count = 0;
    if (model == kG00Async1)
        count = PlanEqualSpeed(s, t);
    else if (model == kG00Async2)
        count = PlanAxisProfiles(s, t);
    else if (model == kG00Unknown)
        count = PlanWorstOrders(s, t);
    g_rapidPieces.count = count;
    return count;
}

void NextAsyncRapidPiece(int count, int index, double target[3]) {
    const AsyncRapidState& st = g_asyncRapid;
    // The last piece takes the stored target instead of the summed profile, so no rounding error
    // is carried into the next move.
    if (index >= count) {
        Copy3(target, st.target);
        return;
    }
    const double t = index * st.timeStep;
    for (int a = 0; a < 3; ++a) {
        const double s = AxisDistanceAt(st.axes[a], t);
        target[a] = st.target[a] > st.start[a] ? st.start[a] + s : st.start[a] - s;
        if (st.axes[a].distance == 0.0) target[a] = st.start[a];
    }
}

int FindMaterialAboveZ(const double start[3], const double end[3], double z, double out[2]) {
    if (g_rapidPathHooks.findCellAboveZ == nullptr) return 0;
    return g_rapidPathHooks.findCellAboveZ(start, end, z, out);
}

// Clears only the ASYNC2 state; the installed hook stays in place.
void ResetRapidPath() {
    g_asyncRapid = AsyncRapidState{};
}

}  // namespace kx
