// The sweep's lines on worker threads. A fast run keeps the workers of its own for the sweep
// (the per-position cut of a fast run stays on the calling thread): the lines of a branch are
// split into contiguous bands, the workers cut all bands but the last, the calling thread cuts
// the last, and the findings are merged in band order once every band is done.

#include <algorithm>
#include <cmath>
#include <new>

#include "cutting/cut_workers.h"
#include "cutting/segment_sweep.h"
#include "cutting/sweep_cut.h"
#include "definitions/define_settings.h"
#include "platform/worker_pool.h"

namespace kx {

namespace sweep {

namespace {

// The round the workers are released on: the branch's body and each band's lines.
struct Round {
    void* body = nullptr;
    void (*call)(void*, Cutter&, int) = nullptr;
    std::vector<Cutter> bands;
    std::vector<int> first;
    std::vector<int> last;
};

// A round of strips: every worker takes the strip of its own index.
struct StripRound {
    void* body = nullptr;
    void (*call)(void*, int) = nullptr;
};

platform::WorkerPool s_pool;
Round s_round;
StripRound s_strips;

void CutBand(Round& r, int band) {
    Cutter& c = r.bands[static_cast<std::size_t>(band)];
    for (int line = r.first[static_cast<std::size_t>(band)]; line <= r.last[static_cast<std::size_t>(band)];
         ++line)
        r.call(r.body, c, line);
}

void WorkerTask(void* context, int worker) {
    if (s_strips.call != nullptr) {
        s_strips.call(s_strips.body, worker);
        return;
    }
    CutBand(*static_cast<Round*>(context), worker);
}

}  // namespace

void RunLineBands(Cutter& c, int first, int last, double cellsPerLine, void* body,
                  void (*call)(void* body, Cutter& band, int line)) {
    if (last < first) return;
    // A cutter of interleaved rows is itself one of the parts a round was split into.
    if (c.k.rowStride > 1) {
        for (int line = first; line <= last; ++line) call(body, c, line);
        return;
    }
    const long lines = static_cast<long>(last) - first + 1;
    const double cells = static_cast<double>(lines) * std::max(1.0, cellsPerLine);
    long n = std::min<long>(s_pool.Size() + 1, lines);
    n = std::min<long>(n, static_cast<long>(cells / static_cast<double>(std::max(1L, g_cutMinCellsPerBand))));
    if (n <= 1) {
        for (int line = first; line <= last; ++line) call(body, c, line);
        return;
    }
    Round& r = s_round;
    try {
        r.bands.resize(static_cast<std::size_t>(n));
        r.first.resize(static_cast<std::size_t>(n));
        r.last.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        // No room for the bands: the lines are cut here, one after the other.
        for (int line = first; line <= last; ++line) call(body, c, line);
        return;
    }
    r.body = body;
    r.call = call;
    const int bands = static_cast<int>(n);
    for (int i = 0; i < bands; ++i) {
        Cutter& b = r.bands[static_cast<std::size_t>(i)];
        b.k = c.k;
        b.f.cut = b.f.hitTaper = b.f.hitArbor = b.f.watchedCut = b.f.paintSome = b.f.contact = 0;
        b.f.extent = ContactExtremes{};
        b.f.dirty = DirtyRect{};
        b.f.marks.clear();
        SplitBandRows(first, last, bands, i, r.first[static_cast<std::size_t>(i)],
                      r.last[static_cast<std::size_t>(i)]);
    }
    for (int i = 0; i < bands - 1; ++i) s_pool.Release(i);
    CutBand(r, bands - 1);
    s_pool.WaitAll(bands - 1);
    for (int i = 0; i < bands; ++i) c.Merge(r.bands[static_cast<std::size_t>(i)].f);
}

int StripCount() { return s_pool.Size() + 1; }

void RunStrips(void* body, void (*call)(void* body, int strip)) {
    const int workers = s_pool.Size();
    s_strips.body = body;
    s_strips.call = call;
    for (int i = 0; i < workers; ++i) s_pool.Release(i);
    call(body, workers);
    s_pool.WaitAll(workers);
    s_strips = StripRound{};
}

void Cutter::Merge(const CutterFound& band) {
    f.cut |= band.cut;
    f.hitTaper |= band.hitTaper;
    f.hitArbor |= band.hitArbor;
    f.watchedCut |= band.watchedCut;
    f.paintSome |= band.paintSome;
    if (band.contact) {
        // In band order the first extreme in line order is kept, as one band would.
        f.contact = 1;
        f.extent.Merge(band.extent);
    }
    if (band.dirty.minX <= band.dirty.maxX) {
        GrowDirtyRect(f.dirty, band.dirty.maxX, band.dirty.maxY);
        GrowDirtyRect(f.dirty, band.dirty.minX, band.dirty.minY);
    }
    f.marks.insert(f.marks.end(), band.marks.begin(), band.marks.end());
}

}  // namespace sweep

int StartSweepWorkers() {
    sweep::s_pool.Stop();
    if (g_cutBandCount <= 1) return 0;
    return sweep::s_pool.Start(g_cutBandCount - 1, sweep::WorkerTask, &sweep::s_round);
}

void StopSweepWorkers() {
    sweep::s_pool.Stop();
}

int SweepWorkerThreads() { return sweep::s_pool.Size(); }

}  // namespace kx
