#include "cutting/cut_workers.h"

#include <algorithm>

#include "cutting/cut_grid.h"
#include "definitions/define_settings.h"
#include "platform/worker_pool.h"

namespace kx {

std::vector<CutBandJob> g_cutJobs;
CutBandJob g_cutSingleJob;
long g_cutMinCellsPerBand = kMinCellsPerBand;

namespace {

platform::WorkerPool s_pool;
// Removed volume and moment per grid row of the current position.
std::vector<double> s_rowVolume;
std::vector<double> s_rowMoment;
// The bands' results in band order, for the merge.
std::vector<BandResults*> s_bandPointers;

void WorkerTask(void* /*context*/, int worker) { CutBandRows(g_cutJobs[static_cast<std::size_t>(worker)]); }

}  // namespace

void SplitBandRows(int firstRow, int lastRow, int n, int band, int& first, int& last) {
    const long span = static_cast<long>(lastRow) - firstRow;
    first = (band == 0) ? firstRow : static_cast<int>(firstRow + (span * band) / n + 1);
    last = static_cast<int>(firstRow + (span * (band + 1)) / n);
}

int StartCutWorkers() {
    s_pool.Stop();
    const int n = std::max(1, g_cutBandCount);
    g_cutJobs.assign(static_cast<std::size_t>(n), CutBandJob{});
    const int created = (n > 1) ? s_pool.Start(n - 1, WorkerTask, nullptr) : 0;
    for (int i = 0; i < n; ++i) g_cutJobs[static_cast<std::size_t>(i)].hasThread = (i < created) ? 1 : 0;
    return created;
}

void StopCutWorkers() {
    s_pool.Stop();
    for (CutBandJob& j : g_cutJobs) j.hasThread = 0;
}

int CutWorkerThreads() { return s_pool.Size(); }

void CutPositionRows(CutBandContext& s, int firstRow, int lastRow, int bandCount) {
    const CutGridContext& g = s.grid;
    if (s.loadOn) {
        if (s_rowVolume.size() < static_cast<std::size_t>(g.ny)) {
            s_rowVolume.assign(static_cast<std::size_t>(g.ny), 0.0);
            s_rowMoment.assign(static_cast<std::size_t>(g.ny), 0.0);
        }
        s.rowVolume = s_rowVolume.data();
        s.rowMoment = s_rowMoment.data();
    } else {
        s.rowVolume = nullptr;
        s.rowMoment = nullptr;
    }

    int n = (bandCount < 1 || s.fastRun) ? 1 : bandCount;
    const long rows = static_cast<long>(lastRow) - firstRow + 1;
    const long cols = static_cast<long>(s.pos.lastCol) - s.pos.firstCol + 1;
    n = static_cast<int>(std::min<long>(n, std::max<long>(1, rows)));
    n = static_cast<int>(std::min<long>(n, std::max<long>(1, (rows * std::max<long>(cols, 1)) / std::max(1L, g_cutMinCellsPerBand))));

    if (n == 1) {
        g_cutSingleJob.firstRow = firstRow;
        g_cutSingleJob.lastRow = lastRow;
        g_cutSingleJob.hasThread = 0;
        g_cutSingleJob.context = &s;
        BeginBandResults(g_cutSingleJob.results);
        CutBandRows(g_cutSingleJob);
        BandResults* one = &g_cutSingleJob.results;
        MergeBandResults(&one, 1, s.profile.lengthForm, s.profile.neckRadius - s.profile.cuttingRadius);
    } else {
        if (g_cutJobs.size() < static_cast<std::size_t>(n)) {
            // The jobs of running workers stay where they are; without workers they may grow.
            if (s_pool.Size() == 0) {
                g_cutJobs.resize(static_cast<std::size_t>(n));
            } else {
                n = static_cast<int>(g_cutJobs.size());
            }
        }
        for (int i = 0; i < n; ++i) {
            CutBandJob& job = g_cutJobs[static_cast<std::size_t>(i)];
            SplitBandRows(firstRow, lastRow, n, i, job.firstRow, job.lastRow);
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
        MergeBandResults(s_bandPointers.data(), n, s.profile.lengthForm, s.profile.neckRadius - s.profile.cuttingRadius);
    }
    if (s.loadOn) {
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
}

}  // namespace kx
