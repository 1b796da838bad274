#pragma once
// The cutting workers: the rows of a tool position are split into bands that are cut at the same
// time, one band per worker thread and the last one on the calling thread. The workers live for
// one run (StartCutWorkers at set-up, StopCutWorkers at every end) and are parked between
// positions.

#include <vector>

#include "cutting/band_kernel.h"

namespace kx {

// g_cutJobs[i] is band i; jobs 0 .. N - 2 belong to workers, job N - 1 to the calling thread.
extern std::vector<CutBandJob> g_cutJobs;
// The job of a position cut without workers.
extern CutBandJob g_cutSingleJob;

// Band i of n over rows firstRow .. lastRow: band 0 starts at firstRow, band i ends at
// firstRow + ((lastRow - firstRow) * (i + 1)) / n, and each band starts one row after the end of
// the one before; a band whose last row is below its first is empty.
void SplitBandRows(int firstRow, int lastRow, int n, int band, int& first, int& last);

// Creates the N - 1 workers of a run (N = g_cutBandCount) and parks them. A worker that cannot be
// created, or no memory for the jobs, leaves its band to the calling thread. Answers the number
// of workers running.
int StartCutWorkers();
// Ends the workers of the run (they may be parked or never released).
void StopCutWorkers();
// Number of workers running.
int CutWorkerThreads();

// Cuts rows firstRow .. lastRow of the position that k describes on the workers and the calling
// thread, waits for every band, and merges the bands' results into the position results.
// bandCount below 1, or a fast run, cuts the rows on the calling thread as one band. The rows'
// volume buffers are put into k here, before any band starts. When memory runs out (making room
// for the position, or in a band) g_cutMemoryOver is set; a position without room cuts nothing.
void CutPositionRows(CutBandContext& k, int firstRow, int lastRow, int bandCount);

// Small positions are not worth waking the workers for: a band gets at least this many cells of
// the footprint (the result is the same for every split). Tests set 1 to split every position.
constexpr long kMinCellsPerBand = 6000;
extern long g_cutMinCellsPerBand;

// Tests only: allocation failures made on purpose, so that the "Memory over!" path of a position
// can be tested without exhausting memory. ResetCutWorkers clears them.
struct CutAllocFailureForTest {
    int band = -1;            // the band of this index fails as an allocation inside it would
    int positionBuffers = 0;  // 1: making room for the position fails (nothing is cut)
    int workerJobs = 0;       // 1: StartCutWorkers finds no room for the jobs (no workers start)
};
extern CutAllocFailureForTest g_cutAllocFailureForTest;

void ResetCutWorkers();

}  // namespace kx
