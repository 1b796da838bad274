/*
 * Runs an NC program through the interpreter to find its travel ranges and, in data mode, also its
 * lengths, times, feeds and the tools it uses. PreScanProgram fetches the moves one by one,
 * applies tool changes, finalises each move and passes it to MeasureMove (data mode) and
 * UpdateRanges. Rapid moves are timed singly, while feed moves are gathered in g_timeSeg as long
 * as feed and direction hold. Their length and time reach g_preScan only when that segment is
 * closed, so FinishPreScanSummary has to run before a rapid or a dwell and once after the loop.
 */
#include "nc/prescan.h"

#include <algorithm>
#include <cmath>

#include "definitions/controller_file.h"
#include "definitions/current_tool.h"
#include "definitions/define_settings.h"
#include "definitions/machine_file.h"
#include "definitions/tool_tables.h"
#include "model/geometry.h"
#include "model/nc_services.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "model/work_grid.h"
#include "nc/block_interpreter.h"
#include "nc/compensation_lookahead.h"
#include "nc/controller_view.h"
#include "nc/line_source.h"
#include "nc/modal_state.h"
#include "nc/motion_units.h"
#include "nc/nc_errors.h"
#include "nc/nc_move.h"
#include "nc/next_move.h"
#include "nc/nurbs_moves.h"
#include "nc/plugin_tools.h"
#include "platform/stop_request.h"

namespace kx {

int g_reportPrescan = 0;
int g_inPreScan = 0;
int g_preScanStopped = 0;
PreScanResult g_preScan;
// The feed segment still being gathered; a length of 0 means that none is open.
TimeSegment g_timeSeg;

namespace {

void Copy3(double dst[3], const double src[3]) {
    for (int i = 0; i < 3; ++i) dst[i] = src[i];
}

bool IsRapidFeed(double feed) {
    // Goes by the feed alone, so a straight feed move programmed at or above this rate counts as
    // rapid in the totals and is left out of the cutting range.
    return feed >= g_rapidFeedrate;
}

int CurrentSlot() {
    // Slots are counted from 1. The clamp keeps the array index valid when toolSlot is still 0.
    return std::clamp(g_preScan.toolSlot, 1, PRESCAN_SLOTS);
}

// A segment's length goes to the totals and to the slot of the current tool.
void AddSegmentLength(double length, double feed) {
    PreScanResult& r = g_preScan;
    const auto slot = static_cast<std::size_t>(CurrentSlot());
    // feedLength takes every closed segment, including those fed at rapid rate, so it can exceed
    // cutLength.
    r.feedLength += length;
    if (IsRapidFeed(feed)) {
        r.rapidLength += length;
    } else {
        r.cutLength += length;
        r.slotCutLength[slot] += length;
    }
    r.slotLength[slot] += length;
}

double VectorLength(const double v[3]) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Machine coordinates of a finalised point: the work offset added, the vertical axis reduced by
// the tool's SHIFT.
void ToMachine(const double p[3], double out[3], double shift) {
    for (int a = 0; a < 3; ++a) out[a] = p[a] + g_workOffset[a];
    out[2] -= shift;
}

void Widen(double mn[3], double mx[3], const double p[3]) {
    for (int a = 0; a < 3; ++a) {
        mn[a] = std::min(mn[a], p[a]);
        mx[a] = std::max(mx[a], p[a]);
    }
}

void UpdateRanges() {
    PreScanResult& r = g_preScan;
    const NcMove& m = g_move;
    const double shift = static_cast<double>(g_currentTool.shift);
    const bool cut = m.motion > 0 && !IsRapidFeed(m.feed);
    if (m.motion == MOVE_RAPID || m.motion == MOVE_LINE) {
        double p[3];
        // Only the end point is counted, so the place from which the first straight move sets out
        // does not widen the range.
        ToMachine(m.endM, p, shift);
        Widen(r.rangeMin, r.rangeMax, p);
        if (cut) Widen(r.cutRangeMin, r.cutRangeMax, p);
        return;
    }
    if (m.motion == MOVE_NURBS) {
        // Every control point: the curve stays inside their hull.
        const NurbsCurve& c = g_nurbs;
        // With length compensation on, the control points are raised by the length offset: a shift
        // of 5 and an offset of 100 give a lift of -95, and Z 10 becomes 105 before the work
        // offset is added.
        const double lift = g_lengthCompSign != 0 ? shift - m.lengthOffset : shift;
        for (int i = 0; c.allocated != 0 && i < c.pointCount && i < NURBS_POINTS_MAX; ++i) {
            const auto j = static_cast<std::size_t>(i);
            const double q[3] = {c.x[j], c.y[j], c.z[j]};
            double p[3];
            ToMachine(q, p, lift);
            Widen(r.rangeMin, r.rangeMax, p);
            if (cut) Widen(r.cutRangeMin, r.cutRangeMax, p);
        }
        return;
    }
    if ((m.motion == MOVE_ARC_CW || m.motion == MOVE_ARC_CCW) && m.arcLength > 0) {
        double s[3], e[3], c[3];
        ToMachine(m.startM, s, shift);
        ToMachine(m.endM, e, shift);
        ToMachine(m.centreM, c, shift);
        // An arc can reach beyond both its ends: a half circle of radius 10 from X10 to X-10 about
        // the origin reaches Y10 or Y-10 though both ends lie at Y0. Both corners of its box are
        // therefore counted.
        Vec3 mn, mx;
        ArcBoundingBox(g_planeAxes[0], g_planeAxes[1], g_planeAxes[2], m.motion, Vec3{s[0], s[1], s[2]},
                       Vec3{e[0], e[1], e[2]}, Vec3{c[0], c[1], c[2]}, m.r0, m.arcAngle, mn, mx);
        const double lo[3] = {mn.x, mn.y, mn.z}, hi[3] = {mx.x, mx.y, mx.z};
        Widen(r.rangeMin, r.rangeMax, lo);
        Widen(r.rangeMin, r.rangeMax, hi);
        if (cut) {
            Widen(r.cutRangeMin, r.cutRangeMax, lo);
            Widen(r.cutRangeMin, r.cutRangeMax, hi);
        }
    }
}

void AddTime(double time, bool rapid) {
    PreScanResult& r = g_preScan;
    if (rapid)
        r.rapidTime += time;
    else
        r.cutTime += time;
    r.slotTime[static_cast<std::size_t>(CurrentSlot())] += time;
}

int DominantAxisOfRapid(const double d[3]) {
    const double x = std::fabs(d[0]), y = std::fabs(d[1]), z = std::fabs(d[2]);
    if (x > y && x > z) return 0;
    if (y > x && y > z) return 1;
    return 2;
}

bool ToolInUse(int n) {
    return IsToolNumber(n) && g_toolRecords[static_cast<std::size_t>(n)].used != 0;
}

void MakeCurrent(int n) {
    SelectCurrentTool(n, 0, g_pitch);
    g_currentToolNo = n;
}

void HandleToolChange() {
    const int n = g_nextTool;
    // Nothing happens without a pending tool or when the tables do not mark it as used.
    if (n == 0 || !ToolInUse(n)) return;
    const int before = g_currentToolNo;
    const int atc = g_machine.atcType;
    const bool m06 = g_blockM == 6;
    // Here a T word in an M06 block names the tool to wait next, while the one already waiting
    // goes in. With tool 3 shown, T5 M06 makes 3 current and shows 5.
    if (atc == ATC_WAIT2 && m06 && g_toolWord != 0) {
        if (ToolInUse(g_shownTool)) MakeCurrent(g_shownTool);
        g_shownTool = n;
    } else if (atc == ATC_DIRECT || m06 || ActiveReaderPlugin() != nullptr) {
        // The change takes place at once, and the pending number is cleared so that the next move
        // does not repeat it. In the remaining case the tool is only shown and stays pending until
        // an M06.
        MakeCurrent(n);
        g_shownTool = n;
        g_nextTool = 0;
    } else if (g_shownTool != n) {
        g_shownTool = n;
    }
    // Change time is charged only in data mode and only when the current number really changed, so
    // calling the same tool again costs nothing.
    if (g_reportPrescan != PRESCAN_DATA || g_currentToolNo == before) return;
    PreScanResult& r = g_preScan;
    r.g00Time += g_machine.toolChangeTime;
    r.rapidTime += g_machine.toolChangeTime;
    // A slot without any time yet is taken over by the new tool, so a change before the first move
    // does not leave an empty slot. Once the last slot is reached, later tools share it and its
    // tool number is overwritten.
    if (r.slotTime[static_cast<std::size_t>(CurrentSlot())] > 0 && r.toolSlot < PRESCAN_SLOTS)
        r.toolSlot += 1;
    r.slotTool[static_cast<std::size_t>(CurrentSlot())] = g_currentToolNo;
}

// False when the move is passed over (a dwell, a move without extent).
bool MeasureMove() {
    PreScanResult& r = g_preScan;
    NcMove& m = g_move;
    const auto slot = static_cast<std::size_t>(CurrentSlot());
    if (g_cycle.dwellInBlock != 0) {
        // The pause ends the motion, so the open segment is closed with an exit speed of 0 before
        // the dwell time is added.
        FinishPreScanSummary();
        if (m.motion == MOVE_RAPID) {
            r.g00Time += g_cycle.p;
            r.rapidTime += g_cycle.p;
        } else {
            r.feedTime += g_cycle.p;
            r.cutTime += g_cycle.p;
        }
        r.slotTime[slot] += g_cycle.p;
        return false;
    }
    // The limits keep the number within 1 to 999 before it is used as an index; 0 means that none
    // is active.
    if (g_dNumber > 0 && g_dNumber < 1000) r.dUsed[static_cast<std::size_t>(g_dNumber)] = true;
    if (g_hNumber > 0 && g_hNumber < 1000) r.hUsed[static_cast<std::size_t>(g_hNumber)] = true;
    // The T word marks the tool as used even when no change to it follows.
    if (g_toolWord > 0 && IsToolNumber(g_toolWord) &&
        static_cast<std::size_t>(g_toolWord) < g_toolUsed.size())
        g_toolUsed[static_cast<std::size_t>(g_toolWord)] = 1;
    double d[3];
    for (int a = 0; a < 3; ++a) d[a] = m.endM[a] - m.startM[a];
    if (m.motion == MOVE_RAPID) {
        FinishPreScanSummary();
        const double length = VectorLength(d);
        // A rapid without extent has still closed the open feed segment above.
        if (length == 0.0) return false;
        r.g00Length += length;
        r.rapidLength += length;
        r.slotLength[slot] += length;
        const int axis = DominantAxisOfRapid(d);
        const auto ax = static_cast<std::size_t>(axis);
        const double t = TrapezoidMoveTime(std::fabs(d[axis]), 0.0, g_machine.rapidRate[ax] / 60.0, 0.0,
                                           g_machine.rapidAcceleration[ax]);
        r.g00Time += t;
        r.rapidTime += t;
        r.slotTime[slot] += t;
        return true;
    }
    if (m.motion == MOVE_LINE) {
        const double length = VectorLength(d);
        // Returning here leaves the segment open, and the feed of such a move does not enter the
        // feed limits.
        if (length == 0.0) return false;
        AddMoveToTimeSegment(length, d);
    } else if (m.motion == MOVE_ARC_CW || m.motion == MOVE_ARC_CCW) {
        const double rise = d[g_planeAxes[2]];
        // Adds the travel along the third axis to a helix: 30 in the plane and a rise of 40 make
        // 50.
        const double length = std::sqrt(m.arcLength * m.arcLength + rise * rise);
        // A zero direction counts as a corner in AddMoveToTimeSegment, so the arc is never joined
        // to the moves before or after it. Curves are handled the same way.
        const double zero[3] = {0, 0, 0};
        if (length > 0) AddMoveToTimeSegment(length, zero);
    } else if (m.motion == MOVE_NURBS) {
        const double length = NurbsTotalLength();
        const double zero[3] = {0, 0, 0};
        if (length > 0) AddMoveToTimeSegment(length, zero);
    }
    const bool feedMove = m.motion == MOVE_LINE || m.motion == MOVE_ARC_CW || m.motion == MOVE_ARC_CCW ||
                          m.motion == MOVE_NURBS;
    if (feedMove && m.feed > 0) {
        r.maxFeed = std::max(r.maxFeed, m.feed);
        r.minFeed = std::min(r.minFeed, m.feed);
        if (!IsRapidFeed(m.feed)) r.maxCutFeed = std::max(r.maxCutFeed, m.feed);
    }
    const int c = g_cycle.code;
    // These drilling and boring cycles dwell at the bottom, so P is added once for the downward
    // feed line and not for the return.
    if (m.motion == MOVE_LINE && (c == 76 || c == 82 || c == 88 || c == 89) && m.endM[2] < m.startM[2]) {
        r.feedTime += g_cycle.p;
        r.cutTime += g_cycle.p;
        r.slotTime[slot] += g_cycle.p;
    }
    return true;
}

void ResetResult() {
    g_preScan = PreScanResult{};
}

}  // namespace

double TrapezoidMoveTime(double length, double vin, double v, double vout, double acceleration) {
    // Speeds are in mm/s. Zero is replaced by 10, which gives a move from or to standstill a
    // starting speed and keeps the divisions by v defined.
    if (vin == 0) vin = 10;
    if (v == 0) v = 10;
    if (vout == 0) vout = 10;
    const double a = MtlAccelerationToMmPerS2(acceleration);
    // A machine file without a usable acceleration gives the time at the cruise speed alone.
    if (!(a > 0)) return length / v;
    const double ta = (v - vin) / a, td = (v - vout) / a;
    const double da = ta * (v + vin) / 2.0, dd = td * (v + vout) / 2.0;
    // Long enough to reach the cruise speed: at 50 mm/s with 10 at both ends and 100 mm/s², each
    // ramp takes 0.4 s and 12 mm, so 100 mm take 76 / 50 + 0.8 = 2.32 s.
    if (da + dd < length) return (length - da - dd) / v + ta + td;
    // Too short to reach v, so the ramps meet at a lower peak. With the same values 8 mm give a
    // peak of 30 mm/s and 0.2 + 0.2 = 0.4 s.
    const double vp = std::sqrt(vout * vout / 2.0 + vin * vin / 2.0 + a * length);
    return (vp - vout) / a + (vp - vin) / a;
}

void CloseTimeSegment(int kind, double length, double entry, double feed, double exit) {
    const TimeSegment& s = g_timeSeg;
    double time = 0.0;
    // A single line is timed on its longest axis with the speeds scaled to that axis. Going 30 in
    // X and 40 in Y at 600 mm/min gives a factor of 0.8, hence 40 mm at 8 mm/s. Several joined
    // moves have no common direction, so their whole length is used with the first axis's
    // acceleration.
    if (kind == MOVE_LINE && s.count == 1) {
        double d[3];
        for (int a = 0; a < 3; ++a) d[a] = std::fabs(s.end[a] - s.start[a]);
        const int axis = (d[0] >= d[1] && d[0] >= d[2]) ? 0 : (d[1] >= d[2] ? 1 : 2);
        const double f = length > 0 ? d[axis] / length : 0.0;
        time = TrapezoidMoveTime(d[axis], entry * f / 60.0, feed * f / 60.0, exit * f / 60.0,
                                 g_machine.acceleration[static_cast<std::size_t>(axis)]);
    } else {
        time = TrapezoidMoveTime(length, entry / 60.0, feed / 60.0, exit / 60.0, g_machine.acceleration[0]);
    }
    g_preScan.feedTime += time;
    AddTime(time, IsRapidFeed(feed));
}

void AddMoveToTimeSegment(double length, const double direction[3]) {
    TimeSegment& s = g_timeSeg;
    const NcMove& m = g_move;
    // An empty segment only takes over feed and start here; the shared lines at the end add the
    // move itself. Its entry speed is still the 0 left by the reset.
    if (s.length == 0.0) {
        s.feed = m.feed;
        Copy3(s.start, m.startM);
    } else {
        bool corner = false;
        double exit = 0.0;
        const double ld = VectorLength(direction), ls = VectorLength(s.direction);
        if (ld == 0.0 || ls == 0.0) {
            corner = true;
        } else {
            // Rounding can push the quotient just past 1, where acos gives NaN and the corner test
            // would always be false.
            const double dot = std::clamp((direction[0] * s.direction[0] + direction[1] * s.direction[1] +
                                           direction[2] * s.direction[2]) /
                                              (ld * ls),
                                          -1.0, 1.0);
            const double degrees = std::acos(dot) * (180.0 / 3.14159265358979323846);
            corner = degrees > static_cast<double>(g_smoothAngle);
        }
        if (corner || m.feed != s.feed) {
            // A corner is passed at speed 0, a plain feed change at the lower feed: going from 600
            // to 300 leaves at 300, which also becomes the entry speed of the new segment.
            if (!corner) exit = std::min(m.feed, s.feed);
            // The end must be stored before closing, because CloseTimeSegment reads start and end
            // from the segment, and the new move's values may only be written after that.
            Copy3(s.end, m.startM);
            CloseTimeSegment(s.kind, s.length, s.entry, s.feed, exit);
            AddSegmentLength(s.length, s.feed);
            s.kind = m.motion;
            Copy3(s.start, m.startM);
            Copy3(s.end, m.endM);
            s.length = length;
            s.feed = m.feed;
            Copy3(s.direction, direction);
            s.count = 1;
            s.entry = exit;
            return;
        }
    }
    Copy3(s.end, m.endM);
    s.length += length;
    // The latest direction is kept, not the first, so the angle is taken between neighbours. With
    // a limit of 5 degrees, a curve made of 2 degree steps stays one segment however far it turns.
    Copy3(s.direction, direction);
    s.count += 1;
    s.kind = m.motion;
}

void FinishPreScanSummary() {
    TimeSegment& s = g_timeSeg;
    // With no open segment only the reset is done, so calling this repeatedly adds nothing twice.
    if (s.length > 0) {
        CloseTimeSegment(s.kind, s.length, s.entry, s.feed, 0.0);
        AddSegmentLength(s.length, s.feed);
    }
    ResetTimeSegment();
}

void ResetTimeSegment() {
    TimeSegment& s = g_timeSeg;
    // Start, end and direction may keep old values: at length 0 the next move overwrites them
    // before they are read.
    s.feed = s.entry = s.length = 0.0;
    s.kind = s.count = 0;
}

void TransformPointForDisplay(double p[3]) {
    if (g_rotation.state == ROTATION_ON) {
        const bool planeRotation = g_rotation.level[0].axisKind == 0;
        // The levels are applied from the last to the first, and the mirror comes after them;
        // another order would give another point.
        for (int l = g_rotation.levels - 1; l >= 0; --l) {
            double centre[3];
            const RotationLevel& lv = g_rotation.level[static_cast<std::size_t>(l)];
            PointToPlaneOrder(lv.axes, lv.centre, centre);
            RotatePoint(p, lv.axes, lv.cos, lv.sin, centre, planeRotation);
        }
    }
    // Each chosen axis is reflected about its centre: with the centre at 10, a coordinate of 3
    // becomes 17.
    if (g_scaleMirror.mirrorOn != 0)
        for (int a = 0; a < 3; ++a)
            if (g_scaleMirror.mirrorAxes[a] != 0) p[a] = 2.0 * g_scaleMirror.mirrorCentre[a] - p[a];
}

void PreScanProgram() {
    g_inPreScan = 1;
    const bool data = g_reportPrescan == PRESCAN_DATA;
    const int rememberedTool = g_currentToolNo;
    const int rememberedShown = g_shownTool;
    PreScanResult& r = g_preScan;
    if (data) {
        ResetTimeSegment();
        ResetResult();
        r.toolSlot = 1;
        r.slotTool[1] = g_currentToolNo;
        std::fill(g_toolUsed.begin(), g_toolUsed.end(), std::uint8_t{0});
    } else {
        // The limits start inverted, so the first point counted sets both minimum and maximum.
        for (int a = 0; a < 3; ++a) {
            r.rangeMax[a] = r.cutRangeMax[a] = -9999999.0;
            r.rangeMin[a] = r.cutRangeMin[a] = 9999999.0;
        }
    }
    bool open = true;
    if (g_inFileSubMode != 0 && LoadProgramIntoMemory() == 0) open = false;
    if (ncfg::ProgressBarOn())
        StartProgress(0, 0, g_ncPath.c_str(), data ? "データチェック" : "最大最小チェック",
                      data ? "Check Data" : "Check Min-Max");
    // The error of a failed load is carried across ResetInterpreter, so that the caller still
    // finds it.
    const int loadError = g_ncError;
    ResetInterpreter();
    if (!open) g_ncError = loadError;
    const ReaderPluginEntries* reader = ActiveReaderPlugin();
    if (open) {
        if (reader == nullptr) {
            open = OpenNcProgram() != 0;
        } else {
            OpenReadPluginProgram();
        }
    }
    // A program that does not open has nothing to scan (and no start code).
    g_preScanStopped = 0;
    while (open && g_ncError <= 0 && g_ncEndState != NC_END) {
        // A program of millions of moves takes its time: a signal asking the program to stop
        // ends the scan as it ends a run.
        if (platform::StopRequested()) {
            g_preScanStopped = 1;
            break;
        }
        NextMove();
        if (g_ncError > 0) break;
        // Read before the tests below, so a spindle speed set ahead of the start code counts as
        // well.
        if (data) r.maxSpindleSpeed = std::max(r.maxSpindleSpeed, static_cast<double>(g_spindleSpeed));
        if (g_startCodeState == 0 || g_skipMove != 0) continue;
        // A move the compensation look-ahead still holds is measured when it is handed out.
        if (ncfg::PreReadOn() && IsMoveDeferred() != 0) continue;
        // The tool must be current before the move is measured, since UpdateRanges subtracts the
        // current tool's shift.
        HandleToolChange();
        if (g_blockG == 92 || g_blockG == 68) continue;
        if (g_rotation.state == ROTATION_ON) {
            const bool still =
                (g_move.motion == MOVE_RAPID || g_move.motion == MOVE_LINE) && g_move.axisGiven == 0;
            const bool zeroArc =
                (g_move.motion == MOVE_ARC_CW || g_move.motion == MOVE_ARC_CCW) && g_move.arcLength == 0;
            if (still || zeroArc) continue;
        }
        // A cancelled length offset moves the held position instead of being measured: with an
        // offset of 100, Z 150 becomes 50. Clearing the offset afterwards keeps it from being
        // taken off twice.
        if (g_g49Pending == 1) {
            if (g_lastLengthOffset != 0.0) {
                NcMove& m = g_move;
                Copy3(m.prev, m.startM);
                Copy3(m.target, m.endM);
                m.prev[2] -= g_lastLengthOffset;
                m.target[2] -= g_lastLengthOffset;
                m.startM[2] -= g_lastLengthOffset;
                m.endM[2] -= g_lastLengthOffset;
                g_lastLengthOffset = 0.0;
            }
            continue;
        }
        if (g_g49Pending == 2) g_g49Pending = 0;
        FinaliseMove();
        if (g_move.motion == MOVE_NURBS) AddNurbsMoveToScan();
        if (g_subStack.level == 0 && ncfg::ProgressBarOn()) UpdateProgress(0);
        // Stored before measuring, because a move that MeasureMove passes over must still leave
        // its end as the present position.
        Copy3(g_runCore.controlPoint, g_move.endM);
        if (g_ncError > 0) break;
        // Range mode skips the measuring, so there a move without extent still reaches
        // UpdateRanges.
        if (data && !MeasureMove()) continue;
        UpdateRanges();
    }
    // A scan stopped before the start code did not look for it.
    if (open && g_preScanStopped == 0 && g_startCodeState == 0 && g_ncError <= 0) g_ncError = NC_ERR_NO_START_CODE;
    if (reader == nullptr) {
        CloseNcProgram();
    } else if (reader->close != nullptr) {
        reader->close();
    }
    // The scan's own tool changes are undone here, unless a plug-in supplied tool 0, which then
    // has to stay current.
    if (g_pluginToolActive == 0) {
        if (IsToolNumber(rememberedTool)) MakeCurrent(rememberedTool);
        g_shownTool = rememberedShown;
    }
    // The last feed segment is still open when the loop ends; without this its length and time
    // would be missing from the totals.
    if (data) FinishPreScanSummary();
    FreeNurbsBuffers();
    r.lineCount = g_lineNo;
    if (ncfg::ProgressBarOn()) EndProgress();
    g_inPreScan = 0;
}

void ResetPreScan() {
    g_reportPrescan = 0;
    g_inPreScan = 0;
    g_preScanStopped = 0;
    g_preScan = PreScanResult{};
    g_timeSeg = TimeSegment{};
}

}  // namespace kx
