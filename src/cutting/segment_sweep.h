#pragma once
// The whole-segment sweep of the fast run: a straight or circular move is cut in one call to the
// lower envelope of the tool along it, instead of one cut per interpolation step. Straight moves
// at constant Z take any tool with its whole zoned profile; straight moves with a change of Z
// take a ball and every tool whose zones rise with the distance from the axis; arcs in the ZX
// and YZ planes take a ball tool; arcs in the XY plane take any tool.
//
// The sweep keeps a reduced bookkeeping: heights, the attribute byte set to the pen code, line
// words, interference marks, the holder-zone flags and the contact extent; no removed volume, no
// direction codes, no flute-length or chip-width checks, no tool clearance, no attachment.

#include <cstdint>
#include <vector>

namespace kx {

struct WorkGrid;

// The move the sweep cuts, copied by the fast run from the interpreter's current move (machine
// side points, the arc's radii, unit vectors from the centre and swept angle).
struct SweepMove {
    int mode = 1;  // 0 rapid, 1 straight feed, 2 clockwise arc, 3 counter-clockwise arc
    double startM[3] = {0, 0, 0};
    double endM[3] = {0, 0, 0};
    double centreM[3] = {0, 0, 0};
    double r0 = 0.0;  // radius at the start (a negative one is normalised by the sweep)
    double r1 = 0.0;
    double u0[3] = {0, 0, 0};
    double u1[3] = {0, 0, 0};
    double angle = 0.0;  // swept angle of an arc, radians, (0, 2 pi]
    double feed = 0.0;
};
extern SweepMove g_sweepMove;

// The tips at the start and the end of the last swept move in the grid frame (X, Y from the
// grid origin, Z with the work offset and without the tool's SHIFT).
extern double g_sweepStart[3];
extern double g_sweepEnd[3];

// Cuts g_sweepMove with the current tool on the grid given (the live work grid), in the run
// mode given (RUN_SKIP re-projects every cut cell). The arc's plane is the controller's
// g_planeAxes. Answers 0 when the move was handled, whether or not anything was cut, and -1 for
// an arc in the ZX or YZ plane that passes the leftmost or rightmost point of its circle, or a
// move with a change of Z whose tool the sweep does not take (SweepTakesRamp, SweepTakesHelix):
// then no cell was changed and the caller steps the move. Leaves the position results (cut flag, hit
// flags, contact extent) as one position of CutAtToolPosition does; the removed volume is 0.
int SweepSegment(const WorkGrid& grid, int runMode);
// Whether the sweep can measure the move: its points and an arc's centre and radii lie within
// its reach (1e9 mm) and are numbers. SweepSegment cuts nothing of a move it cannot measure, so
// the fast run steps such a move as the normal run does.
bool SweepCanMeasure(const SweepMove& m);
// Whether the sweep cuts a straight move with a change of Z exactly with the current tool: a ball,
// or a tool whose every zone (flat, cone, sphere, ellipse, torus) rises with the distance from
// the axis. Any other such move is declined by SweepSegment (-1, nothing cut) and is stepped.
bool SweepTakesRamp();
// Whether the sweep cuts an arc in the XY plane with a change of Z (a helix) exactly with the
// current tool: every zone flat, a cone, a sphere, an ellipse or a torus rising outward (no
// concave corner). Else SweepSegment declines it (-1, nothing cut).
bool SweepTakesHelix();

// Moves queued to be cut together on the sweep's workers: every worker takes the grid
// rows of its own (rows interleaved, row r to strip r mod the strip count) and cuts the queued
// moves in their order on them, so every cell sees the moves in the program's order and the
// grid comes out as with one thread, byte for byte. The workers start on the queue while it
// grows: every so many queued moves are handed to them and cut while the run reads on, each
// strip still in the moves' order. From the first hand-over until CutQueuedSweeps the caller
// touches no cell of the grid (every move that reads or writes cells outside the queue, and
// every end or pause of the run, cuts the queue first); the workers read the queue's own copy
// of the tool, so the run may build another tool's profile meanwhile.
//
// QueueSweep takes g_sweepMove (a straight move, or an arc in the XY plane at constant Z or a
// helix the sweep takes, of a result run without display, the cut inputs prepared; an arc's
// start radius is normalised as SweepSegment does) into the queue and leaves the position
// results as its sweep would (nothing hit, no volume; whether it cut is known once the queue is
// cut). It declines, queuing nothing, when there are no workers, the move is an arc in another
// plane or a helix the sweep would decline, or its cut would find more than whether it cut
// (interference marks, the watched cell, the holder's contacts), or the tool is not the one of
// the moves queued, or the queue is full (4096 moves): the caller cuts the queue and then the
// move with SweepSegment.
bool QueueSweep(const WorkGrid& grid);
int QueuedSweepCount();
// Cuts the queued moves (those not cut yet, with the workers) and waits for every one, then
// empties the queue; answers per queued move, in order, whether it cut a cell (1) or not (0):
// the first QueuedSweepCount() entries before the call. The answer stays valid until the next
// QueueSweep.
const std::vector<unsigned char>& CutQueuedSweeps();
// Forgets the queue (a new run); moves already handed to the workers are cut first.
void DropQueuedSweeps();
// How many moves were cut through the queue since the engine was reset: what tests and benches
// look at to know that the moves went the way they mean to test.
extern long g_queuedSweepsCut;

// The sweep's worker threads: threadnc - 1 of them, started by the fast run at its set-up and
// ended at its end. With workers the lines of a large sweep are cut in bands at the same time;
// the result is the same for every number of bands. Answers the number of workers running.
int StartSweepWorkers();
void StopSweepWorkers();
int SweepWorkerThreads();

}  // namespace kx
