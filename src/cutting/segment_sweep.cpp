// The set-up of the whole-segment sweep, its straight moves at constant Z and the holder zones of
// its full cut rule. Ball moves with a change of Z are in sweep_ball_ramp.cpp, arcs in
// sweep_arcs.cpp.
//
// A straight move at constant Z cuts the band of half-width R along the segment (the cells whose
// projection falls on it) and the half-disc of radius R around the end point, each cell at the
// profile of its distance from the path: where the underside rises with the distance from the
// axis, that is the lowest height the underside reaches over the cell during the move. The disc
// around the start point belongs to the move before.

#include "cutting/segment_sweep.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "cutting/band_kernel.h"
#include "cutting/cut_workers.h"
#include "cutting/cut_position.h"
#include "cutting/cut_results.h"
#include "cutting/sweep_cut.h"
#include "cutting/tool_profile.h"
#include "definitions/controller_file.h"
#include "definitions/current_tool.h"
#include "definitions/define_settings.h"
#include "definitions/settings.h"
#include "definitions/tool_settings.h"
#include "definitions/tool_tables.h"
#include "model/cut_services.h"
#include "model/run_values.h"
#include "model/view_values.h"
#include "model/work_grid.h"

namespace kx {

SweepMove g_sweepMove;
double g_sweepStart[3] = {0, 0, 0};
double g_sweepEnd[3] = {0, 0, 0};
long g_queuedSweepsCut = 0;

namespace sweep {

void ToGridFrame(const double machine[3], double out[3]) {
    const AxisOrientation& o = g_axisOrientation;
    const int ix = std::clamp(o.axes[0], 0, 2);
    const int iy = std::clamp(o.axes[1], 0, 2);
    const int iz = std::clamp(o.axes[2], 0, 2);
    out[ix] = machine[ix] + g_workOffset[ix] - g_gridOrigin[0];
    out[iy] = machine[iy] + g_workOffset[iy] - g_gridOrigin[1];
    out[iz] = machine[iz] + g_workOffset[iz] - static_cast<double>(g_currentTool.shift);
}

float Underside(double tipZ, double cornerCentreZ, double r2) {
    return Underside(g_toolProfile, tipZ, cornerCentreZ, r2);
}

const ToolProfile& ProfileOf(const Frame& f) { return f.profile != nullptr ? *f.profile : g_toolProfile; }
const ToolEnvelope& EnvelopeOf(const Frame& f) { return f.envelope != nullptr ? *f.envelope : g_toolEnvelope; }

float Underside(const ToolProfile& p, double tipZ, double cornerCentreZ, double r2) {
    if (r2 <= p.bottomRadiusSq || r2 <= p.cornerOuterRadiusSq || r2 <= p.cuttingRadiusSq)
        return static_cast<float>(CutterUndersideSq(p, tipZ, cornerCentreZ, r2));
    return ToolUndersideAtRadiusSq(p, tipZ, cornerCentreZ, r2);
}

void Cutter::HolderZone(std::int64_t idx, float h, double d2) {
    if (k.arborCheck < ARBOR_CHECK_YES) {
        k.attr[idx] |= CELL_MARK;
        return;
    }
    f.marks.push_back(static_cast<std::int32_t>(idx));
    if (d2 <= k.neckRadiusSq) {
        f.hitTaper = 1;
    } else if (d2 <= k.holderRadiusSq) {
        f.hitArbor = 1;
    }
    f.paintSome = 1;
    f.contact = 1;
    f.extent.Keep(std::sqrt(d2), static_cast<double>(h) - k.tipZ);
}

}  // namespace sweep

namespace {

using sweep::CellRange;
using sweep::Cutter;
using sweep::ForLines;

// The sweep's cutter, kept between moves so that its list of marks keeps its room.
Cutter s_cutter;
using sweep::Frame;
using sweep::Underside;

// Coordinates beyond any grid's reach, or that are not numbers, would make the distances of the
// cells overflow or turn into NaN (which the comparisons of the cut would take as heights): such
// a move cuts nothing.
bool Measurable(const SweepMove& m, const Frame& f, bool arc) {
    constexpr double kReach = 1.0e9;
    auto ok = [](double v) { return std::fabs(v) < kReach; };
    for (int a = 0; a < 3; ++a) {
        if (!ok(f.S[a]) || !ok(f.E[a])) return false;
        if (arc && (!ok(m.centreM[a]) || !(std::fabs(m.u0[a]) <= 1.0))) return false;
    }
    return !arc || (ok(m.r0) && ok(m.r1) && m.angle >= 0.0 && m.angle <= 7.0);
}

// The footprint radius of a constant-Z move: out to the highest holder stage that reaches below
// the model top when the holder is checked and cut with, else the neck (checked) or the cutter.
double SweepFootprintRadius(double tipZ) {
    const ToolEnvelope& e = g_toolEnvelope;
    const int mode = g_arborCheckMode;
    if (e.holderPresent && mode >= ARBOR_CHECK_CUT) {
        const int count = std::clamp(e.holderCount, 0, kArborStages);
        for (int i = count; i >= 1; --i) {
            if (!(tipZ + e.holderStageHeight[static_cast<std::size_t>(i - 1)] < g_modelMax[2])) continue;
            const bool cone = e.holderForm == ARBOR_FORM_ARBOR3 && i - 1 < kArborStages &&
                              e.holderStageFlags[static_cast<std::size_t>(i - 1)] != 0;
            return e.holderStageRadius[static_cast<std::size_t>(cone ? i + 1 : i)];
        }
    }
    return mode >= ARBOR_CHECK_CUT ? e.neckRadius : e.cuttingRadius;
}

// A move along one axis u (0 X, 1 Y): the lines across it (columns for a move along Y, rows for
// one along X), each at the profile of its distance from the path, with the end disc beyond the
// end point.
void SweepAlongAxis(Cutter& c, const Frame& f, int u, int firstLine, int lastLine) {
    const int v = 1 - u;
    const double* S = f.S;
    const double* E = f.E;
    const bool back = E[u] <= S[u];
    const int nu = (u == 0) ? f.nx : f.ny;
    const ToolProfile& p = sweep::ProfileOf(f);
    int first = 0, last = 0;
    if (!(back ? CellRange(E[u] - f.R, S[u], f.k, nu, first, last)
               : CellRange(S[u], E[u] + f.R, f.k, nu, first, last)))
        return;
    const auto body = [&](Cutter& b, int line) {
        const double a = S[v] - line * f.pitch;
        const double a2 = a * a;
        if (a2 > f.R2) return;
        const float zLine = Underside(p, S[2], f.zc, a2);
        // Along a column a cutter of interleaved rows takes its own rows only.
        const int stride = (u == 1) ? std::max(1, b.k.rowStride) : 1;
        const int step = back ? -stride : stride;
        const int from = (u == 1) ? (back ? LastOwnedRow(b.k, last) : FirstOwnedRow(b.k, first)) : (back ? last : first);
        for (int i = from; back ? i >= first : i <= last; i += step) {
            const double x = i * f.pitch;
            const int col = (u == 0) ? i : line;
            const int row = (u == 0) ? line : i;
            const bool beyond = back ? x < E[u] : x > E[u];
            if (!beyond) {
                b.Cell(col, row, zLine, a2);
                continue;
            }
            const double d2 = (E[u] - x) * (E[u] - x) + a2;
            if (d2 > f.R2) break;  // the disc is convex: the rest of the line lies outside too
            b.Cell(col, row, Underside(p, S[2], f.zc, d2), d2);
        }
    };
    if (u == 0) {
        ForRows(c, firstLine, lastLine, last - first + 1, body);
    } else {
        ForLines(c, firstLine, lastLine, last - first + 1, body);
    }
}

// Any other direction: the band along the segment (projection parameter in (0, 1]) and the end
// half-disc; the start half-disc is not in the box.
void SweepDiagonal(Cutter& c, const Frame& f) {
    const double* S = f.S;
    const double* E = f.E;
    const double dx = E[0] - S[0];
    const double dy = E[1] - S[1];
    const double L2 = dx * dx + dy * dy;
    const double L = std::sqrt(L2);
    if (!(L >= 0.0001)) return;
    const double p1x = S[0] + f.R * dy / L, p1y = S[1] - f.R * dx / L;
    const double p2x = S[0] - f.R * dy / L, p2y = S[1] + f.R * dx / L;
    const double x0 = (E[0] <= S[0]) ? E[0] - f.R : std::min(p1x, p2x);
    const double x1 = (E[0] <= S[0]) ? std::max(p1x, p2x) : E[0] + f.R;
    const double y0 = (E[1] <= S[1]) ? E[1] - f.R : std::min(p1y, p2y);
    const double y1 = (E[1] <= S[1]) ? std::max(p1y, p2y) : E[1] + f.R;
    int firstCol = 0, lastCol = 0, firstRow = 0, lastRow = 0;
    if (!CellRange(x0, x1, f.k, f.nx, firstCol, lastCol) || !CellRange(y0, y1, f.k, f.ny, firstRow, lastRow))
        return;
    const float tipZ = static_cast<float>(S[2]);
    const double tMax = (f.R + L) / L;
    const ToolProfile& p = sweep::ProfileOf(f);
    ForRows(c, firstRow, lastRow, lastCol - firstCol + 1, [&](Cutter& b, int row) {
        const double y = row * f.pitch;
        const float* zRow = b.k.z + static_cast<std::int64_t>(row) * b.k.nx;
        bool inside = false;
        for (int col = firstCol; col <= lastCol; ++col) {
            // Nothing stands lower than the tip: such a cell is never cut.
            if (zRow[col] <= tipZ) continue;
            const double x = col * f.pitch;
            const double t = ((x - S[0]) * dx + (y - S[1]) * dy) / L2;
            double d2;
            if (t <= 0.0) {
                if (inside) break;
                continue;
            }
            if (t <= 1.0) {
                const double q = std::fabs((S[0] - x) * dy - (S[1] - y) * dx) / L;
                if (q > f.R) {
                    if (inside) break;
                    continue;
                }
                d2 = q * q;
            } else {
                d2 = (x - E[0]) * (x - E[0]) + (y - E[1]) * (y - E[1]);
                if (t > tMax || d2 > f.R2) {
                    if (inside) break;
                    continue;
                }
            }
            inside = true;
            b.Cell(col, row, Underside(p, E[2], f.zc, d2), d2);
        }
    });
}

// The findings of the sweep into the position results, and the marks once every cell is cut.
void FinishSweep(const Cutter& c) {
    const sweep::CutterFound& found = c.f;
    for (std::int32_t idx : found.marks)
        MarkInterferenceCells(c.k.attr, c.k.nx, c.k.lastCol, c.k.lastRow, idx, idx % c.k.nx, idx / c.k.nx);
    if (found.watchedCut) g_watchedCellCut = 1;
    if (found.paintSome) g_paintState = PAINT_SOME;
    if (found.contact) {
        ContactExtent& x = g_contact;
        x.toolNo = g_currentToolNo;
        sweep::ContactExtremes e{x.minDistance, x.minHeight, x.maxDistance, x.maxHeight};
        e.Merge(found.extent);
        x.minDistance = e.minDistance;
        x.minHeight = e.minHeight;
        x.maxDistance = e.maxDistance;
        x.maxHeight = e.maxHeight;
        for (int a = 0; a < 3; ++a) x.controlPoint[a] = g_controlPoint[a];
    }
    if (found.dirty.minX <= found.dirty.maxX) {
        GrowDirtyRect(g_dirtyRect, found.dirty.maxX, found.dirty.maxY);
        GrowDirtyRect(g_dirtyRect, found.dirty.minX, found.dirty.minY);
    }
    g_hitTaper = found.hitTaper;
    g_hitArbor = found.hitArbor;
    g_cutHappened = found.cut;
    if (g_cutHappened) g_modelKind = MODEL_GRID;
}

// Byte for byte, padding included: a tool that differs in any way is another tool.
template <class T>
void CopyBytes(T& to, const T& from) {
    std::memcpy(static_cast<void*>(&to), static_cast<const void*>(&from), sizeof(T));
}
template <class T>
bool SameBytes(const T& a, const T& b) {
    return std::memcmp(static_cast<const void*>(&a), static_cast<const void*>(&b), sizeof(T)) == 0;
}

// A straight move at constant Z, by its direction.
void SweepLevel(Cutter& c, const Frame& f) {
    const double* S = f.S;
    const double* E = f.E;
    if (E[0] == S[0]) {
        int firstCol = 0, lastCol = 0;
        if (CellRange(S[0] - f.R, S[0] + f.R, f.k, f.nx, firstCol, lastCol))
            SweepAlongAxis(c, f, 1, firstCol, lastCol);
    } else if (E[1] == S[1]) {
        int firstRow = 0, lastRow = 0;
        if (CellRange(S[1] - f.R, S[1] + f.R, f.k, f.ny, firstRow, lastRow))
            SweepAlongAxis(c, f, 0, firstRow, lastRow);
    } else {
        SweepDiagonal(c, f);
    }
}

}  // namespace

bool SweepCanMeasure(const SweepMove& m) {
    Frame f;
    sweep::ToGridFrame(m.startM, f.S);
    sweep::ToGridFrame(m.endM, f.E);
    return Measurable(m, f, m.mode == 2 || m.mode == 3);
}

bool SweepTakesRamp() {
    if (g_currentTool.record.kind == TOOL_BALL) return true;
    BuildCurrentToolProfile();
    // Asked for every move: the answer for the last profile asked about is kept.
    static ToolProfile asked;
    static bool known = false;
    static bool takes = false;
    if (!known || !SameBytes(asked, g_toolProfile)) {
        CopyBytes(asked, g_toolProfile);
        takes = sweep::ProfileRampTakes(g_toolProfile);
        known = true;
    }
    return takes;
}

bool SweepTakesHelix() {
    BuildCurrentToolProfile();
    return sweep::ProfileHelixTakes(g_toolProfile);
}

namespace {

// The frame and the cutter's configuration of g_sweepMove on the grid, the tool's profile built.
// False when the grid has no cells or the move cannot be measured: nothing is cut then.
bool SetUpSweep(const WorkGrid& grid, int runMode, Frame& f, Cutter& c) {
    float* const z = grid.z;
    std::uint8_t* const attr = grid.attr;
    std::int32_t* const lines = grid.line;
    const int nx = grid.nx;
    const int ny = grid.ny;
    const double pitch = grid.pitch;
    SweepMove& m = g_sweepMove;
    sweep::ToGridFrame(m.startM, f.S);
    sweep::ToGridFrame(m.endM, f.E);
    const bool arc = m.mode == 2 || m.mode == 3;
    if (z == nullptr || attr == nullptr || nx < 1 || ny < 1 || !(pitch > 0.0) || !Measurable(m, f, arc))
        return false;
    BuildCurrentToolProfile();
    const ToolEnvelope& e = g_toolEnvelope;
    if ((!arc || g_planeAxes[2] == 2) && f.S[2] == f.E[2]) {
        f.R = SweepFootprintRadius(f.S[2]);
        f.R2 = f.R * f.R;
    }
    f.zc = f.S[2] + e.cornerCentreHeight;
    f.pitch = pitch;
    f.k = 1.0 / pitch;
    f.nx = nx;
    f.ny = ny;
    f.top = g_modelMax[2];

    sweep::CutterConfig& k = c.k;
    k = sweep::CutterConfig{};
    k.z = z;
    k.attr = attr;
    k.lines = lines;
    k.nx = nx;
    k.lastCol = grid.lastCol;
    k.lastRow = grid.lastRow;
    k.grid = &grid;
    k.pitch = pitch;
    k.display = g_noDisplay ? 0 : 1;
    k.reproject = (runMode == RUN_SKIP && !g_noDisplay) ? 1 : 0;
    k.pen = g_cutPenCode;
    k.keepLines = (g_keepCellLines && lines != nullptr) ? 1 : 0;
    const CutMoveInputs& in = g_cutMoveInputs;
    k.lineValue = CellLineNumber(in.moveLineNo, in.mainLineNo, in.inSubprogram, in.generated);
    k.radiusMark = (g_radiusCheckMark && in.offsetAlarmPending) ? 1 : 0;
    k.rapidMark = (!arc && g_interferenceMode > 0 && (m.mode == 0 || m.feed >= g_rapidFeedrate)) ? 1 : 0;
    k.arborCheck = g_arborCheckMode;
    k.cuttingRadiusSq = e.cuttingRadiusSq;
    k.neckRadiusSq = e.neckRadiusSq;
    k.holderRadiusSq = e.holderRadiusSq;
    k.tipZ = f.E[2];
    k.watchedCell = g_watchedCell;
    k.watchedHeight = g_watchedCellHeight;
    k.cutPointFirstOnly = g_cutPointFirstOnly;
    return true;
}

// The results of a swept move as the sweep starts: nothing cut, nothing hit.
void BeginSweepResults(const Frame& f, int runMode) {
    for (int a = 0; a < 3; ++a) {
        g_sweepStart[a] = f.S[a];
        g_sweepEnd[a] = f.E[a];
    }
    g_cutMoment = 0.0;
    g_cutVolume = 0.0;
    g_hitChip = g_hitLength = g_hitBeyondHolder = g_hitTaper = g_hitArbor = 0;
    g_cutHappened = 0;
    g_cutMemoryOver = 0;
    if (runMode == RUN_SKIP) g_dirtyRect = DirtyRect{};
}

// A straight move's branch: none (above the model top), at constant Z, a ball's ramp or the
// ramp of another profile. Chosen when the move is set up, so that a queued move is cut as it
// was chosen whatever tool the run has taken since.
enum StraightBranch { STRAIGHT_NONE = 0, STRAIGHT_LEVEL = 1, STRAIGHT_RAMP = 2, STRAIGHT_PROFILE_RAMP = 3 };

StraightBranch BranchOfStraight(const Frame& f) {
    if (f.S[2] > f.top && f.E[2] > f.top) return STRAIGHT_NONE;
    if (f.S[2] == f.E[2]) return STRAIGHT_LEVEL;
    return g_currentTool.record.kind == TOOL_BALL ? STRAIGHT_RAMP : STRAIGHT_PROFILE_RAMP;
}

// pieces: the profile's for a ramp of another tool than a ball.
int CutStraight(Cutter& c, const Frame& f, StraightBranch branch, const sweep::ramp::Profile& pieces) {
    if (branch == STRAIGHT_RAMP) return sweep::SweepBallRamp(c, f);
    if (branch == STRAIGHT_PROFILE_RAMP) return sweep::SweepProfileRamp(c, f, pieces);
    if (branch == STRAIGHT_LEVEL) {
        c.k.holderZones = 1;
        SweepLevel(c, f);
    }
    return 0;
}

// The queue of straight sweeps cut together: each move's frame and configuration as they were
// when it was queued, and the tool they were queued with. The queue is cut while it grows: every
// kQueueChunk moves are handed to the workers, which cut them while the run goes on. So the moves
// and the findings live in room made once for a whole queue, which never moves while it is read.
struct QueuedSweep {
    Frame f;
    sweep::CutterConfig k;
    StraightBranch branch = STRAIGHT_NONE;
    // An arc in the XY plane, at constant Z or a helix, with where it lay on the grid when it
    // was queued.
    bool arc = false;
    bool helix = false;
    SweepMove move;
    sweep::ArcPlacement at;
    // The rows the move may reach (a row or more to spare): a strip that owns none of them has
    // nothing to do for the move.
    int firstRow = 0;
    int lastRow = -1;
};
constexpr std::size_t kQueueRoom = 4096;
constexpr std::size_t kQueueChunk = 64;
struct SweepQueue {
    std::unique_ptr<QueuedSweep[]> moves;  // kQueueRoom of them
    std::size_t count = 0;
    std::vector<std::vector<unsigned char>> cut;  // per strip, per move: the strip cut a cell
    std::vector<unsigned char> merged;            // per move: a strip cut a cell
    int strips = 1;
    int helpers = 0;   // the workers woken for the stream so far
    bool streaming = false;
    std::size_t published = 0;  // the moves handed to the workers
    double cells = 0.0;  // the cells of the moves' boxes, for how many workers are worth waking
    // The tool of the queue: the workers read these, never the current tool's.
    ToolProfile profile;
    ToolEnvelope envelope;
    sweep::ramp::Profile pieces;  // the profile's, made once for all the queue's ramps
};
SweepQueue s_queue;
constexpr int kStripsPerThread = 4;

void CutQueuedStripMoves(void* context, int strip, int from, int to) {
    SweepQueue& q = *static_cast<SweepQueue*>(context);
    unsigned char* cut = q.cut[static_cast<std::size_t>(strip)].data();
    Cutter c;
    sweep::CutterConfig own;
    own.rowStride = q.strips;
    own.rowPhase = strip;
    for (int i = from; i < to; ++i) {
        const QueuedSweep& move = q.moves[static_cast<std::size_t>(i)];
        if (sweep::FirstOwnedRow(own, move.firstRow) > move.lastRow) {
            cut[i] = 0;
            continue;
        }
        c.k = move.k;
        c.k.rowStride = q.strips;
        c.k.rowPhase = strip;
        c.f.cut = 0;
        if (move.helix) {
            sweep::SweepPlacedHelix(c, move.f, move.move, q.pieces, move.at.C);
        } else if (move.arc) {
            sweep::SweepLevelArc(c, move.f, move.move, move.at);
        } else {
            CutStraight(c, move.f, move.branch, q.pieces);
        }
        cut[i] = static_cast<unsigned char>(c.f.cut);
    }
}

void CutQueuedStrip(void* context, int strip) {
    CutQueuedStripMoves(context, strip, 0, static_cast<int>(static_cast<SweepQueue*>(context)->count));
}

// The workers worth waking for the cells queued so far: one for every so many cells of work, as
// the bands of a position are.
int HelpersForQueue(const SweepQueue& q) {
    const double perHelper = static_cast<double>(std::max(1L, g_cutMinCellsPerBand));
    return static_cast<int>(std::min(static_cast<double>(sweep::StripWorkers()), q.cells / perHelper));
}

// Hands the moves queued so far to the workers, the stream begun with the first chunk.
void PublishQueue(SweepQueue& q) {
    if (!q.streaming) {
        sweep::BeginStripStream(q.strips, &q, CutQueuedStripMoves);
        q.streaming = true;
    }
    q.helpers = std::max(q.helpers, HelpersForQueue(q));
    q.published = q.count;
    sweep::PublishStrips(static_cast<int>(q.count), q.helpers);
}

}  // namespace

int SweepSegment(const WorkGrid& grid, int runMode) {
    SweepMove& m = g_sweepMove;
    Frame f;
    Cutter& c = s_cutter;
    c.f = sweep::CutterFound{};
    c.f.marks.clear();
    const bool ready = SetUpSweep(grid, runMode, f, c);
    BeginSweepResults(f, runMode);
    if (!ready) return 0;
    const bool arc = m.mode == 2 || m.mode == 3;
    int result = 0;
    if (arc) {
        result = sweep::SweepArc(c, f, m);
    } else {
        const StraightBranch branch = BranchOfStraight(f);
        const sweep::ramp::Profile pieces =
            branch == STRAIGHT_PROFILE_RAMP ? sweep::ramp::PiecesOf(g_toolProfile) : sweep::ramp::Profile{};
        result = CutStraight(c, f, branch, pieces);
    }
    FinishSweep(c);
    return result;
}

bool QueueSweep(const WorkGrid& grid) {
    SweepMove& m = g_sweepMove;
    const bool arc = m.mode == 2 || m.mode == 3;
    // Of the arcs only those in the XY plane, the ones in the other planes may be declined and
    // stepped once their cut has begun.
    if (m.mode < 0 || m.mode > 3 || (arc && g_planeAxes[2] != 2)) return false;
    const bool helix = arc && m.startM[2] != m.endM[2];
    if (sweep::StripWorkers() < 1) return false;
    Frame f;
    Cutter c;
    if (!SetUpSweep(grid, RUN_RESULT, f, c)) return false;
    if (arc) sweep::NormaliseArc(m);
    // A helix the sweep declines is stepped, never queued.
    if (helix && !sweep::HelixSweepTakesMove(m)) return false;
    const sweep::CutterConfig& k = c.k;
    // Marks reach into the rows of other strips, and the watched cell and the holder's contacts
    // are findings of the move that the run reads before the next one: such a move is cut alone.
    if (k.display || k.reproject || k.radiusMark || k.rapidMark) return false;
    const StraightBranch branch = helix ? STRAIGHT_PROFILE_RAMP : arc ? STRAIGHT_LEVEL : BranchOfStraight(f);
    SweepQueue& q = s_queue;
    if (q.count >= kQueueRoom) return false;
    if (q.count == 0) {
        // More strips than threads, so that a thread held up leaves little to wait for.
        const int strips = kStripsPerThread * (sweep::StripWorkers() + 1);
        try {
            if (!q.moves) q.moves = std::make_unique<QueuedSweep[]>(kQueueRoom);
            if (q.cut.size() != static_cast<std::size_t>(strips)) q.cut.assign(static_cast<std::size_t>(strips), {});
            for (std::vector<unsigned char>& strip : q.cut) strip.resize(kQueueRoom, 0);
            q.merged.resize(kQueueRoom, 0);
        } catch (const std::bad_alloc&) {
            q.cut.clear();
            return false;
        }
        q.strips = strips;
        q.helpers = 0;
        q.cells = 0.0;
        CopyBytes(q.profile, g_toolProfile);
        CopyBytes(q.envelope, g_toolEnvelope);
        q.pieces = sweep::ramp::PiecesOf(g_toolProfile);
    } else if (!SameBytes(q.profile, g_toolProfile) || !SameBytes(q.envelope, g_toolEnvelope)) {
        return false;
    }
    // A ramp or a helix (its branch is the profile's ramp) the profile's sweep declines is
    // stepped, never queued.
    if (branch == STRAIGHT_PROFILE_RAMP && !q.pieces.ok) return false;
    if (k.arborCheck >= ARBOR_CHECK_YES) {
        const ToolEnvelope& e = g_toolEnvelope;
        if (branch == STRAIGHT_LEVEL) {
            // The footprint reaches beyond the cutter: the neck or a holder stage may touch.
            if (f.R2 > k.cuttingRadiusSq) return false;
        } else if (branch != STRAIGHT_NONE && e.kind != TOOL_BALL) {
            // A ramp of another tool may find its neck or holder wherever they reach out further.
            bool beyond = e.neckRadiusSq > e.cuttingRadiusSq;
            if (e.holderPresent)
                for (double r : e.holderStageRadius) beyond = beyond || r > e.cuttingRadius;
            if (beyond) return false;
        }
    }
    // Every finding's room was made with the queue, so that its cut needs none.
    QueuedSweep& queued = q.moves[q.count];
    // Field by field: clearing the whole entry first cost more than the rest of the queuing.
    queued.f = f;
    queued.k = k;
    queued.branch = branch;
    queued.arc = false;
    queued.helix = false;
    queued.f.profile = &q.profile;
    queued.f.envelope = &q.envelope;
    const double reach = std::max({f.R, std::sqrt(std::max(0.0, k.cuttingRadiusSq)), q.pieces.Rc});
    // The box the move reaches in the grid frame: x0, x1, y0, y1.
    double box[4] = {std::min(f.S[0], f.E[0]) - reach, std::max(f.S[0], f.E[0]) + reach,
                     std::min(f.S[1], f.E[1]) - reach, std::max(f.S[1], f.E[1]) + reach};
    if (arc) {
        queued.arc = true;
        queued.helix = helix;
        queued.move = m;
        queued.at = sweep::PlaceArc(m);
        if (helix) {
            const double helixReach = m.r0 + q.pieces.Rc;
            const double* C = queued.at.C;
            box[0] = C[0] - helixReach;
            box[1] = C[0] + helixReach;
            box[2] = C[1] - helixReach;
            box[3] = C[1] + helixReach;
        } else {
            sweep::ArcBox(queued.f, m, queued.at, box);
        }
    }
    const double lo = std::floor(box[2] * f.k) - 1.0;
    const double hi = std::ceil(box[3] * f.k) + 1.0;
    const double rows = static_cast<double>(f.ny);
    queued.firstRow = (lo >= 0.0) ? static_cast<int>(std::min(lo, rows)) : 0;
    queued.lastRow = (hi < rows) ? static_cast<int>(std::max(hi, -1.0)) : f.ny;
    q.cells += (box[1] - box[0]) * (box[3] - box[2]) * f.k * f.k;
    ++q.count;
    if (q.count % kQueueChunk == 0 && q.count < kQueueRoom) PublishQueue(q);
    BeginSweepResults(f, RUN_RESULT);
    return true;
}

int QueuedSweepCount() { return static_cast<int>(s_queue.count); }

const std::vector<unsigned char>& CutQueuedSweeps() {
    SweepQueue& q = s_queue;
    static const std::vector<unsigned char> kNone;
    if (q.count == 0) return kNone;
    const std::size_t n = q.count;
    // Every strip writes the finding of every move.
    if (q.streaming && sweep::StripStreamActive()) {
        q.helpers = std::max(q.helpers, HelpersForQueue(q));
        sweep::PublishStrips(static_cast<int>(n), q.helpers);
        sweep::FinishStripStream(static_cast<int>(n));
    } else if (q.streaming) {
        // The workers were ended with what they were handed cut: the rest is cut here, strip by
        // strip, each in the moves' order after its part.
        for (int strip = 0; strip < q.strips; ++strip)
            CutQueuedStripMoves(&q, strip, static_cast<int>(q.published), static_cast<int>(n));
    } else {
        sweep::RunStrips(q.strips, HelpersForQueue(q), &q, CutQueuedStrip);
    }
    std::vector<unsigned char>& cut = q.merged;
    for (std::size_t i = 0; i < n; ++i) cut[i] = q.cut[0][i];
    for (std::size_t s = 1; s < q.cut.size(); ++s)
        for (std::size_t i = 0; i < n; ++i) cut[i] |= q.cut[s][i];
    g_queuedSweepsCut += static_cast<long>(n);
    q.count = 0;
    q.published = 0;
    q.streaming = false;
    return cut;
}

void DropQueuedSweeps() {
    // Workers still cutting a queue the run left behind finish what they were given first.
    sweep::CloseStripStream();
    s_queue.streaming = false;
    s_queue.count = 0;
    s_queue.published = 0;
}

}  // namespace kx
