#include "nc/canned_cycles.h"

#include <algorithm>
#include <cmath>

#include "definitions/controller_file.h"
#include "model/run_values.h"
#include "nc/modal_state.h"
#include "nc/move_queues.h"
#include "nc/nc_move.h"
#include "nc/next_move.h"

namespace kx {

CycleHoleState g_cycleHoles;

namespace {

// A peck loop stops this many entries into the sequence and goes straight to the bottom, so
// one hole always fits with its return.
constexpr int kPeckEntryLimit = 995;

bool Heidenhain() {
    return g_dialectCode == DIALECT_HEIDENHAIN;
}

double DepthValue() {
    return Heidenhain() ? g_cycle.heidenhainParams[2] : g_cycle.depth;
}
double RValue() {
    return Heidenhain() ? g_cycle.heidenhainParams[3] : g_cycle.r;
}
// The peck depth. A negative Q would peck upwards from R until the sequence is full, so its
// magnitude is taken.
double PeckDepth() {
    return std::fabs(Heidenhain() ? g_cycle.heidenhainParams[4] : g_cycle.q);
}

// HEIDENHAIN's pecking cycles retract by a fixed rule of the infeed instead of a setting.
double HeidenhainRetract(double q) {
    return q <= 30.0 ? 0.6 : std::min(q * 0.02, 7.0);
}

// The cycle's extra clearance below the R level (CTL CLEARANCE, by the cycle's G number).
double ExtraClearance(int code) {
    if (code < 0 || code > kLastCycleG) return 0.0;
    return g_cycleClearance[static_cast<std::size_t>(code)];
}

class HoleBuilder {
  public:
    HoleBuilder(const double hole[3]) {
        for (int a = 0; a < 3; ++a) hole_[a] = hole[a];
    }
    void Add(int mode, double level) {
        double p[3] = {hole_[0], hole_[1], hole_[2]};
        p[g_planeAxes[2]] = level;
        AppendCycleSequence(mode, p);
    }
    // Sets the normal-axis level of the last entry.
    void SetLastLevel(double level) {
        const int n = g_cycleSeq.count;
        if (n > 0) g_cycleSeqEntries[static_cast<std::size_t>(n - 1)].point[g_planeAxes[2]] = level;
    }

  private:
    double hole_[3];
};

// The peck loop of G73 (retract by `back` above the depth) and G83 (back to R, then down to
// `back` above the depth). The last feed goes to the bottom exactly.
void Pecks(HoleBuilder& b, const CycleLevels& lv, double q, double back, bool toR) {
    const bool oneFeed = g_runCore.runMode == RUN_SKIP || g_runCore.runMode == RUN_RESULT;
    for (int i = 1;; ++i) {
        const double depth = lv.r - q * i;
        b.Add(MOVE_LINE, depth);
        if (oneFeed || depth <= lv.bottom || g_cycleSeq.count > kPeckEntryLimit) {
            b.SetLastLevel(lv.bottom);
            return;
        }
        if (toR) {
            b.Add(MOVE_RAPID, lv.r);
            b.Add(MOVE_RAPID, depth + back);
        } else {
            b.Add(MOVE_RAPID, depth + back);
        }
    }
}

// The moves of one hole from `start` to `hole` into a fresh sequence.
void BuildHole(const double start[3], const double hole[3]) {
    g_cycleSeq = MoveListState{};
    const int a = g_planeAxes[0], b = g_planeAxes[1], n = g_planeAxes[2];
    const int code = g_cycle.code;
    const CycleLevels lv = CannedCycleLevels();
    HoleBuilder h(hole);
    if (start[a] != hole[a] || start[b] != hole[b]) h.Add(MOVE_RAPID, start[n]);
    if (g_cycle.repeat == 0) return;
    if (start[n] != lv.r) h.Add(MOVE_RAPID, lv.r);
    const double clearance = ExtraClearance(code);
    if (clearance > 0.0) h.Add(MOVE_RAPID, lv.r - clearance);
    const double q = PeckDepth();
    if (code == 73) {
        Pecks(h, lv, q, Heidenhain() ? HeidenhainRetract(q) : static_cast<double>(g_g73Return), false);
    } else if (code == 83) {
        Pecks(h, lv, q, Heidenhain() ? HeidenhainRetract(q) : static_cast<double>(g_g83Clearance), true);
    } else {
        h.Add(MOVE_LINE, lv.bottom);
    }
    switch (code) {
        case 73:
        case 76:
        case 81:
        case 82:
        case 83:
        case 86:
            h.Add(MOVE_RAPID, lv.ret);
            break;
        default:
            h.Add(MOVE_LINE, lv.r);
            if (g_cycle.returnMode > 0) h.Add(MOVE_RAPID, lv.ret);
            break;
    }
}

// A step between two hole points as the program gave it: the hole points are scaled about the
// scaling centre, the programmed point is not.
double ProgrammedStep(int axis, double step) {
    if (g_scaleMirror.scaleOn == 0 || axis < 0 || axis > 2 || g_scaleAxisOn[axis] == 0) return step;
    const double factor =
        g_scaleMirror.scaleCommon != 0 ? g_scaleMirror.scaleFactor : g_scaleAxisFactors[axis];
    return factor != 0.0 ? step / factor : step;
}

}  // namespace

CycleLevels CannedCycleLevels() {
    CycleLevels lv;
    const double initial = g_cycle.initialLevel;
    if (Heidenhain()) {
        // The depth counts from the surface, one setup clearance below the initial level.
        lv.r = initial;
        lv.bottom = DepthValue() - RValue() + initial;
    } else if (g_cycle.distanceMode == 1) {
        lv.r = initial + RValue();
        lv.bottom = lv.r + DepthValue();
    } else {
        lv.r = RValue();
        lv.bottom = DepthValue();
    }
    switch (g_cycle.returnMode) {
        case 0:
            lv.ret = lv.r;
            break;
        case 1:
            lv.ret = initial;
            break;
        case 2:
            lv.ret = g_cycle.ospG71Level;
            break;
        default:
            lv.ret = 0.0;
            break;
    }
    if (g_cycle.repeat > 1) lv.ret = initial;
    return lv;
}

void ExpandCannedCycle() {
    g_cycleHoles = CycleHoleState{};
    BuildHole(g_move.prev, g_move.target);
    // In absolute mode the holes would all fall on one point: one hole is made whatever the count.
    if (g_cycle.distanceMode != 1 || g_cycle.repeat <= 1) return;
    CycleHoleState& s = g_cycleHoles;
    s.holesLeft = g_cycle.repeat - 1;
    for (int i = 0; i < 3; ++i) {
        s.start[i] = g_move.prev[i];
        s.hole[i] = g_move.target[i];
    }
    // Each further hole is one incremental step on from the last, starting where it stands.
    for (const int axis : {g_planeAxes[0], g_planeAxes[1]}) {
        const double step = g_move.target[axis] - g_move.prev[axis];
        s.start[axis] = g_move.target[axis];
        s.hole[axis] = g_move.target[axis] + step;
        s.programmedStep[axis] = ProgrammedStep(axis, step);
    }
}

bool ExpandNextCycleHole() {
    CycleHoleState& s = g_cycleHoles;
    if (s.holesLeft <= 0 || g_cycle.code == CYCLE_NONE) {
        s = CycleHoleState{};
        return false;
    }
    // The repeat count of the block is gone by now (every call of the move generator sets it
    // back to 1); a repeated hole always returns to the initial level.
    const int repeat = g_cycle.repeat;
    g_cycle.repeat = s.holesLeft + 1;
    BuildHole(s.start, s.hole);
    g_cycle.repeat = repeat;
    --s.holesLeft;
    for (const int axis : {g_planeAxes[0], g_planeAxes[1]}) {
        const double step = s.hole[axis] - s.start[axis];
        s.start[axis] = s.hole[axis];
        s.hole[axis] += step;
        // The next incremental word counts from this hole, as on the machine.
        g_programmedPoint[axis] += s.programmedStep[axis];
    }
    return g_cycleSeq.count > 0;
}

void ResetCannedCycles() {
    g_cycleHoles = CycleHoleState{};
}

}  // namespace kx
