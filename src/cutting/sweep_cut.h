#pragma once
// What the branches of the segment sweep share: the cell range of an interval, and the cut of one
// cell with the sweep's bookkeeping. Internal to the cutting engine.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "cutting/cell_reprojection.h"
#include "cutting/cut_results.h"
#include "model/view_values.h"

namespace kx::sweep {

// The cells of the interval [lo, hi] of grid coordinates along an axis of n cells at 1/k pitch:
// first = ceil(lo k), last = trunc(hi k), clamped to the grid. False when the interval misses the
// grid (or an end is not a number), true with first <= last or an empty range otherwise.
inline bool CellRange(double lo, double hi, double k, int n, int& first, int& last) {
    const double f = std::ceil(lo * k);
    const double l = std::trunc(hi * k);
    if (!(f < n) || !(l >= 0.0)) return false;
    first = static_cast<int>(std::max(f, 0.0));
    last = static_cast<int>(std::min(l, static_cast<double>(n - 1)));
    return true;
}

// What every cut cell of a sweep takes and where it writes: read-only while the lines are cut.
struct CutterConfig {
    const WorkGrid* grid = nullptr;  // the grid cut (its cells re-projected through it)
    float* z = nullptr;
    std::uint8_t* attr = nullptr;
    std::int32_t* lines = nullptr;
    int nx = 0;
    int lastCol = 0;
    int lastRow = 0;
    double pitch = 1.0;
    int reproject = 0;  // RUN_SKIP with a display: every cut cell is re-projected
    int display = 0;    // not no-display: the watched cell counts
    std::uint8_t pen = 0;
    int keepLines = 0;
    std::int32_t lineValue = 0;
    int radiusMark = 0;   // CHECK RADIUS OFFSET PENKI with a compensation alarm pending
    int rapidMark = 0;    // INTERFERENCE on and a rapid or too-fast move (not for arcs)
    int holderZones = 0;  // the full rule: cells reached beyond the cutting radius are flagged
    int arborCheck = 0;
    double cuttingRadiusSq = 0.0;
    double neckRadiusSq = 0.0;
    double holderRadiusSq = 0.0;
    double tipZ = 0.0;  // the end tip's Z, for the contact extent
    std::int64_t watchedCell = -1;
    float watchedHeight = 0.0f;
    int cutPointFirstOnly = 0;
    // Cut in interleaved rows: this cutter owns the rows whose index leaves rowPhase when divided
    // by rowStride, and its lines are cut here, never on bands. 1: every row is its own.
    int rowStride = 1;
    int rowPhase = 0;
};

// The first row at or after row that the cutter owns, and the last at or before it.
inline int FirstOwnedRow(const CutterConfig& k, int row) {
    if (k.rowStride <= 1) return row;
    const int r = ((row % k.rowStride) + k.rowStride) % k.rowStride;
    return row + (k.rowPhase - r + k.rowStride) % k.rowStride;
}
inline int LastOwnedRow(const CutterConfig& k, int row) {
    if (k.rowStride <= 1) return row;
    const int r = ((row % k.rowStride) + k.rowStride) % k.rowStride;
    return row - (r - k.rowPhase + k.rowStride) % k.rowStride;
}

// The nearest and the farthest contact and the underside's height above the tip there; the first
// extreme is kept on ties.
struct ContactExtremes {
    double minDistance = 100000.0;
    double minHeight = 0.0;
    double maxDistance = 0.0;
    double maxHeight = 0.0;
    void Keep(double d, double height) { Merge({d, height, d, height}); }
    void Merge(const ContactExtremes& o) {
        if (o.minDistance < minDistance) {
            minDistance = o.minDistance;
            minHeight = o.minHeight;
        }
        if (o.maxDistance > maxDistance) {
            maxDistance = o.maxDistance;
            maxHeight = o.maxHeight;
        }
    }
};

// What the cuts of one band of lines found. The 3 x 3 marks go on once every line is cut, as the
// band kernel does: a neighbour may lie in another band, and a later cut of the same cell would
// otherwise take its mark away again in one order of the lines and not in another.
struct CutterFound {
    int cut = 0;
    int hitTaper = 0;
    int hitArbor = 0;
    int watchedCut = 0;
    int paintSome = 0;
    int contact = 0;
    ContactExtremes extent;
    DirtyRect dirty;
    std::vector<std::int32_t> marks;
};

// One band of a sweep's cut: the shared values and its own findings.
struct Cutter {
    CutterConfig k;
    CutterFound f;

    // The cell (col, row) gets the surface height h, reached at squared distance d2 from the
    // tool axis; nothing happens unless h lies below the cell.
    void Cell(int col, int row, float h, double d2) {
        // Another cutter owns the row: its cells are cut there, in the same order of the moves.
        if (k.rowStride > 1 && row % k.rowStride != k.rowPhase) return;
        const std::int64_t idx = static_cast<std::int64_t>(row) * k.nx + col;
        const float old = k.z[idx];
        if (!(h < old)) return;
        if (k.display && idx == k.watchedCell && (k.cutPointFirstOnly == 0 || k.watchedHeight == old))
            f.watchedCut = 1;
        k.z[idx] = h;
        if (k.reproject) ReprojectCell(*k.grid, col, row, idx, h, f.dirty);
        k.attr[idx] = k.pen;
        if (k.keepLines) k.lines[idx] = k.lineValue;
        if (k.radiusMark || k.rapidMark) f.marks.push_back(static_cast<std::int32_t>(idx));
        f.cut = 1;
        if (!k.holderZones || d2 <= k.cuttingRadiusSq) return;
        HolderZone(idx, h, d2);
    }

    // The neck or the holder reached the cell.
    void HolderZone(std::int64_t idx, float h, double d2);
    // The findings of a band, in band order.
    void Merge(const CutterFound& band);
};

// Cuts the lines first .. last of a branch, each by body(cutter, line), where a line writes its
// own cells only. With sweep workers running and enough cells (cellsPerLine per line) the lines
// are split into bands cut at the same time and the bands' findings merged in line order, so the
// result is the same for every band count.
void RunLineBands(Cutter& c, int first, int last, double cellsPerLine, void* body,
                  void (*call)(void* body, Cutter& band, int line));

template <class Body>
void ForLines(Cutter& c, int first, int last, double cellsPerLine, const Body& body) {
    RunLineBands(c, first, last, cellsPerLine, const_cast<void*>(static_cast<const void*>(&body)),
                 [](void* b, Cutter& band, int line) { (*static_cast<const Body*>(b))(band, line); });
}

// As ForLines for lines that are grid rows: a cutter of interleaved rows takes only its own.
template <class Body>
void ForRows(Cutter& c, int first, int last, double cellsPerLine, const Body& body) {
    if (c.k.rowStride > 1) {
        for (int row = FirstOwnedRow(c.k, first); row <= last; row += c.k.rowStride) body(c, row);
        return;
    }
    ForLines(c, first, last, cellsPerLine, body);
}

// Runs call(body, strip) once for every strip 0 .. strips - 1 on the calling thread and on up to
// `helpers` sweep workers at the same time (each takes the next strip left), and returns when
// every strip is done.
int StripWorkers();
void RunStrips(int strips, int helpers, void* body, void (*call)(void* body, int strip));

// A stream of strips over a list that grows while it is cut: call(body, strip, from, to) cuts
// items from .. to - 1 of the strip, and a strip takes its items in order (it starts on the next
// items only once it finished the ones before). BeginStripStream starts the stream with no item
// published; PublishStrips makes items 0 .. count - 1 ready and lets up to `helpers` sweep workers
// take them while the caller goes on; FinishStripStream publishes count items, cuts with the
// caller until every strip finished them all, and collects the workers. Nothing the items' cut
// reads or writes may be touched by the caller between the first publish and the finish, except
// the items not yet published.
void BeginStripStream(int strips, void* body, void (*call)(void* body, int strip, int from, int to));
void PublishStrips(int count, int helpers);
void FinishStripStream(int count);
// Whether a stream is begun and not finished.
bool StripStreamActive();
// Finishes a stream begun with what it published (a run that ends without cutting its queue).
void CloseStripStream();

}  // namespace kx::sweep

namespace kx {
struct SweepMove;
struct ToolProfile;
struct ToolEnvelope;
}

namespace kx::sweep {

// The frame of one sweep: start and end tips in the grid frame, the footprint radius, the grid
// and the model top.
struct Frame {
    double S[3] = {0, 0, 0};
    double E[3] = {0, 0, 0};
    double R = 0.0;  // footprint radius of a constant-Z move (0 otherwise)
    double R2 = 0.0;
    double zc = 0.0;  // corner-centre Z: S.z + the corner centre height
    double k = 1.0;   // 1 / pitch
    double pitch = 1.0;
    int nx = 0;
    int ny = 0;
    double top = 0.0;  // the model top Z
    // The tool the move is cut with: the current tool's (null), or the copy a queue keeps, which
    // its workers read while the run goes on with other tools.
    const ToolProfile* profile = nullptr;
    const ToolEnvelope* envelope = nullptr;
};

// A point of the machine frame in the grid frame (the axes of the controller's mapping, the work
// offset added, the grid origin and, on the tool axis, the SHIFT taken off).
void ToGridFrame(const double machine[3], double out[3]);

namespace ramp {

enum PieceKind : int { PIECE_CONSTANT, PIECE_LINEAR, PIECE_ELLIPSE, PIECE_TORUS };

// One zone of the profile on [r0, r1], heights above the tip:
// constant c; linear c + k rho; ellipse c - (b / A) sqrt(A^2 - rho^2) (a sphere when b = A);
// torus c - sqrt(A^2 - (rho - B)^2), rho >= B.
struct Piece {
    int kind = PIECE_CONSTANT;
    double r0 = 0.0, r1 = 0.0;
    double c = 0.0, k = 0.0, A = 0.0, b = 0.0, B = 0.0;

    double At(double rho) const {
        switch (kind) {
            case PIECE_CONSTANT:
                return c;
            case PIECE_LINEAR:
                return c + k * rho;
            case PIECE_ELLIPSE:
                return c - (b / A) * std::sqrt(std::max(0.0, A * A - rho * rho));
            default: {
                const double t = rho - B;
                return c - std::sqrt(std::max(0.0, A * A - t * t));
            }
        }
    }
};

constexpr int kMaxPieces = 8;

// A profile's cutter out to its cutting radius as the pieces of its zones; not ok when a zone is
// none of the convex forms the ramp sweep takes.
struct Profile {
    Piece piece[kMaxPieces];
    int count = 0;
    double Rc = 0.0;
    bool ok = true;

    void Add(const Piece& p) {
        if (!(p.r1 > p.r0)) return;
        if (count == kMaxPieces) {
            ok = false;
            return;
        }
        piece[count++] = p;
    }
};

// The pieces of a profile, split exactly where the profile's own zone tests split it. Made once
// for all the moves of one tool.
Profile PiecesOf(const ToolProfile& p);

}  // namespace ramp

// Whether every zone of the profile is one the ramp and helix sweeps take exactly.
bool ProfileRampTakes(const ToolProfile& p);
bool ProfileHelixTakes(const ToolProfile& p);

// The underside of the current tool at r squared (all zones, single precision).
float Underside(double tipZ, double cornerCentreZ, double r2);
// The same of the tool p.
float Underside(const ToolProfile& p, double tipZ, double cornerCentreZ, double r2);
// The tool of a frame.
const ToolProfile& ProfileOf(const Frame& f);
const ToolEnvelope& EnvelopeOf(const Frame& f);

// A straight move with a change of Z, ball tool.
int SweepBallRamp(Cutter& c, const Frame& f);
// A straight move with a change of Z, any other tool whose zones the sweep takes exactly, by the
// pieces of its profile (else -1 with no cell changed).
int SweepProfileRamp(Cutter& c, const Frame& f, const ramp::Profile& pieces);
// An arc in the XY plane with a change of Z (a helix), any tool whose zones the ramp sweep takes
// (else -1 with no cell changed).
int SweepProfileHelix(Cutter& c, const Frame& f, const SweepMove& m);
// The same by the pieces of the tool's profile, with the centre C in the grid frame (taken when
// the helix was set up).
int SweepPlacedHelix(Cutter& c, const Frame& f, const SweepMove& m, const ramp::Profile& pieces, const double C[3]);
// Whether the helix sweep covers the move's radius and angle (more than 0, at most one turn).
bool HelixSweepTakesMove(const SweepMove& m);
// An arc; the move's negative start radius is normalised first.
int SweepArc(Cutter& c, const Frame& f, SweepMove& m);

// Where an arc in the XY plane lies on the grid: its centre in the grid frame and the shift of
// machine X and Y onto the grid, taken when the arc is set up (a queued arc is cut later).
struct ArcPlacement {
    double C[3] = {0, 0, 0};
    double shiftX = 0.0;
    double shiftY = 0.0;
};
ArcPlacement PlaceArc(const SweepMove& m);
// The box of grid coordinates an arc at constant Z in the XY plane reaches: x0, x1, y0, y1.
void ArcBox(const Frame& f, const SweepMove& m, const ArcPlacement& at, double box[4]);
// A negative start radius made positive (the radii and the unit vectors turned).
void NormaliseArc(SweepMove& m);
// An arc at constant Z in the XY plane, its start radius normalised.
int SweepLevelArc(Cutter& c, const Frame& f, const SweepMove& m, const ArcPlacement& at);

}  // namespace kx::sweep
