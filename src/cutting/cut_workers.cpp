#include "cutting/cut_workers.h"

#include <algorithm>
#include <new>

#include "cutting/cut_grid.h"
#include "definitions/define_settings.h"
#include "platform/worker_pool.h"

namespace kx {

std::vector<CutBandJob> g_cutJobs;
CutBandJob g_cutSingleJob;
long g_cutMinCellsPerBand = kMinCellsPerBand;
CutAllocFailureForTest g_cutAllocFailureForTest;

namespace {

platform::WorkerPool s_pool;
// Removed volume and moment per grid row of the current position.
std::vector<double> s_rowVolume;
std::vector<double> s_rowMoment;
// The bands' results in band order, for the merge.
std::vector<BandResults*> s_bandPointers;

void WorkerTask(void* /*context*/, int worker) { CutBandRows(g_cutJobs[static_cast<std::size_t>(worker)]); }

// Makes room for a position of n bands: the rows' volumes, the jobs (only while no worker runs:
// the workers hold theirs, and then the bands are as many as there are jobs) and the list the
// bands are merged from. Answers the number of bands to cut, 0 when memory ran out.
int MakeRoomForPosition(CutBandContext& s, int n) {
    const std::size_t rows = static_cast<std::size_t>(std::max(s.grid.ny, 0));
    try {
        if (g_cutAllocFailureForTest.positionBuffers) throw std::bad_alloc();
        if (s.loadOn && (s_rowVolume.size() < rows || s_rowMoment.size() < rows)) {
            s_rowVolume.assign(rows, 0.0);
            s_rowMoment.assign(rows, 0.0);
        }
        if (n > 1 && g_cutJobs.size() < static_cast<std::size_t>(n)) {
            if (s_pool.Size() == 0) {
                g_cutJobs.resize(static_cast<std::size_t>(n));
            } else {
                n = static_cast<int>(g_cutJobs.size());
            }
        }
        s_bandPointers.reserve(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    s.rowVolume = s.loadOn ? s_rowVolume.data() : nullptr;
    s.rowMoment = s.loadOn ? s_rowMoment.data() : nullptr;
    return n;
}

}  // namespace

void SplitBandRows(int firstRow, int lastRow, int n, int band, int& first, int& last) {
    const long span = static_cast<long>(lastRow) - firstRow;
    first = (band == 0) ? firstRow : static_cast<int>(firstRow + (span * band) / n + 1);
    last = static_cast<int>(firstRow + (span * (band + 1)) / n);
}

int StartCutWorkers() {
    s_pool.Stop();
    const int n = std::max(1, g_cutBandCount);
    int created = 0;
    try {
        if (g_cutAllocFailureForTest.workerJobs) throw std::bad_alloc();
        g_cutJobs.assign(static_cast<std::size_t>(n), CutBandJob{});
        if (n > 1) created = s_pool.Start(n - 1, WorkerTask, nullptr);
    } catch (const std::bad_alloc&) {
        // No workers then: every position makes room for its bands and cuts them on the calling
        // thread.
        s_pool.Stop();
        g_cutJobs.clear();
        return 0;
    }
    for (int i = 0; i < n; ++i) g_cutJobs[static_cast<std::size_t>(i)].hasThread = (i < created) ? 1 : 0;
    return created;
}

void StopCutWorkers() {
    s_pool.Stop();
    for (CutBandJob& j : g_cutJobs) j.hasThread = 0;
}

int CutWorkerThreads() { return s_pool.Size(); }

void CutPositionRows(CutBandContext& s, int firstRow, int lastRow, int bandCount) {
    int n = (bandCount < 1 || s.fastRun) ? 1 : bandCount;
    const long rows = static_cast<long>(lastRow) - firstRow + 1;
    const long cols = static_cast<long>(s.pos.lastCol) - s.pos.firstCol + 1;
    n = static_cast<int>(std::min<long>(n, std::max<long>(1, rows)));
    n = static_cast<int>(std::min<long>(n, std::max<long>(1, (rows * std::max<long>(cols, 1)) / std::max(1L, g_cutMinCellsPerBand))));
    n = MakeRoomForPosition(s, n);
    if (n == 0) {
        g_cutMemoryOver = 1;
        return;
    }

    if (n == 1) {
        g_cutSingleJob.firstRow = firstRow;
        g_cutSingleJob.lastRow = lastRow;
        g_cutSingleJob.hasThread = 0;
        g_cutSingleJob.index = 0;
        g_cutSingleJob.context = &s;
        BeginBandResults(g_cutSingleJob.results);
        CutBandRows(g_cutSingleJob);
        BandResults* one = &g_cutSingleJob.results;
        MergeBandResults(s.grid, &one, 1, s.profile.lengthForm, s.profile.neckRadius - s.profile.cuttingRadius);
    } else {
        for (int i = 0; i < n; ++i) {
            CutBandJob& job = g_cutJobs[static_cast<std::size_t>(i)];
            SplitBandRows(firstRow, lastRow, n, i, job.firstRow, job.lastRow);
            job.index = i;
            job.context = &s;
            BeginBandResults(job.results);
        }
        const int released = std::min(n - 1, s_pool.Size());
        for (int i = 0; i < released; ++i) s_pool.Release(i);
        // The calling thread cuts the last band, and the bands of workers that do not exist.
        for (int i = released; i < n; ++i) CutBandRows(g_cutJobs[static_cast<std::size_t>(i)]);
        s_pool.WaitAll(released);
        s_bandPointers.clear();
        for (int i = 0; i < n; ++i) s_bandPointers.push_back(&g_cutJobs[static_cast<std::size_t>(i)].results);
        MergeBandResults(s.grid, s_bandPointers.data(), n, s.profile.lengthForm, s.profile.neckRadius - s.profile.cuttingRadius);
    }
    // A band that stopped left rows without their volume of this position: the load of a position
    // that could not be cut whole is not summed (the run ends on it).
    if (s.loadOn && !g_cutMemoryOver) {
        double volume = 0.0;
        double moment = 0.0;
        for (int row = firstRow; row <= lastRow; ++row) {
            volume += s_rowVolume[static_cast<std::size_t>(row)];
            moment += s_rowMoment[static_cast<std::size_t>(row)];
        }
        g_cutVolume += volume;
        if (s.torque) g_cutMoment += moment;
    }
}

void ResetCutWorkers() {
    s_pool.Stop();
    g_cutJobs.clear();
    g_cutSingleJob = CutBandJob{};
    g_cutMinCellsPerBand = kMinCellsPerBand;
    g_cutAllocFailureForTest = CutAllocFailureForTest{};
}

}  // namespace kx
