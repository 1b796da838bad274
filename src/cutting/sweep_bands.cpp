// The sweep's lines on worker threads. A fast run keeps the workers of its own for the sweep
// (the per-position cut of a fast run stays on the calling thread): the lines of a branch are
// split into contiguous bands, the workers cut all bands but the last, the calling thread cuts
// the last, and the findings are merged in band order once every band is done.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cmath>
#include <new>
#include <vector>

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

// A round of strips: the workers and the caller take the next strip not taken until none is
// left, so that a worker that wakes late, or is held up, leaves its share to the others.
struct StripRound {
    void* body = nullptr;
    void (*call)(void*, int) = nullptr;
    int count = 0;
    std::atomic<int> next{0};
    std::atomic<int> done{0};
};

void TakeStrips(StripRound& r) {
    for (int strip = r.next.fetch_add(1, std::memory_order_relaxed); strip < r.count;
         strip = r.next.fetch_add(1, std::memory_order_relaxed)) {
        r.call(r.body, strip);
        // Publishes the strip's cells to the caller, which waits for every strip.
        r.done.fetch_add(1, std::memory_order_release);
    }
}

// A stream of strips: the items published so far, and per strip how many it finished and whether
// a thread holds it. A thread takes a free strip with items left and cuts them without the lock,
// so a strip's items are cut in order by one thread at a time; the lock hands the cells of a
// strip from one thread to the next. Workers with nothing to take sleep on `work`, the caller
// waiting for the last strips sleeps on `idle`.
struct StripStream {
    std::mutex lock;
    std::condition_variable work;
    std::condition_variable idle;
    void* body = nullptr;
    void (*call)(void*, int, int, int) = nullptr;
    int strips = 0;
    int published = 0;
    int helpers = 0;  // workers released on the stream
    int cursor = 0;   // where the search for a free strip starts, so that strips take turns
    int sleeping = 0;  // workers waiting on `work`: only they need waking
    bool closed = false;
    std::vector<int> done;
    std::vector<unsigned char> held;
};

platform::WorkerPool s_pool;
Round s_round;
StripStream s_stream;
// Set while a stream is begun and not finished: what a released worker runs.
bool s_streamActive = false;

// A free strip with published items left, or -1. Called with the lock held.
int FreeStreamStrip(StripStream& s) {
    for (int i = 0; i < s.strips; ++i) {
        const int strip = (s.cursor + i) % s.strips;
        const std::size_t at = static_cast<std::size_t>(strip);
        if (!s.held[at] && s.done[at] < s.published) {
            s.cursor = (strip + 1) % s.strips;
            return strip;
        }
    }
    return -1;
}

bool HasFreeStrip(const StripStream& s) {
    for (int i = 0; i < s.strips; ++i)
        if (!s.held[static_cast<std::size_t>(i)] && s.done[static_cast<std::size_t>(i)] < s.published) return true;
    return false;
}

bool StreamFinished(const StripStream& s) {
    for (int i = 0; i < s.strips; ++i)
        if (s.held[static_cast<std::size_t>(i)] || s.done[static_cast<std::size_t>(i)] < s.published) return false;
    return true;
}

// Cuts the published items of the strip the lock holder took, the lock let go meanwhile.
void CutStreamStrip(StripStream& s, std::unique_lock<std::mutex>& held, int strip) {
    const std::size_t at = static_cast<std::size_t>(strip);
    s.held[at] = 1;
    const int from = s.done[at];
    const int to = s.published;
    held.unlock();
    s.call(s.body, strip, from, to);
    held.lock();
    s.done[at] = to;
    s.held[at] = 0;
    if (s.closed) s.idle.notify_one();
}

void StreamWorker(StripStream& s) {
    std::unique_lock<std::mutex> held(s.lock);
    for (;;) {
        const int strip = FreeStreamStrip(s);
        if (strip >= 0) {
            // Each woken worker wakes the next while strips are left: the caller wakes one only.
            if (s.sleeping > 0 && HasFreeStrip(s)) s.work.notify_one();
            CutStreamStrip(s, held, strip);
            continue;
        }
        if (s.closed) return;
        ++s.sleeping;
        s.work.wait(held);
        --s.sleeping;
    }
}
StripRound s_strips;
// Workers released for the last round of strips and not yet waited for: a round ends when its
// strips are done, and a worker that woke too late to take one is collected before the pool's
// next round.
int s_pendingHelpers = 0;

void CollectStripRound() {
    if (s_pendingHelpers > 0) s_pool.WaitAll(s_pendingHelpers);
    s_pendingHelpers = 0;
    s_strips.call = nullptr;
    s_strips.body = nullptr;
}

void CutBand(Round& r, int band) {
    Cutter& c = r.bands[static_cast<std::size_t>(band)];
    for (int line = r.first[static_cast<std::size_t>(band)]; line <= r.last[static_cast<std::size_t>(band)];
         ++line)
        r.call(r.body, c, line);
}

void WorkerTask(void* context, int worker) {
    if (s_streamActive) {
        StreamWorker(s_stream);
        return;
    }
    if (s_strips.call != nullptr) {
        TakeStrips(s_strips);
        return;
    }
    CutBand(*static_cast<Round*>(context), worker);
}

}  // namespace

void RunLineBands(Cutter& c, int first, int last, double cellsPerLine, void* body,
                  void (*call)(void* body, Cutter& band, int line)) {
    if (last < first) return;
    // A cutter of interleaved rows is itself one of the parts a round was split into; while a
    // stream runs its workers are taken.
    if (c.k.rowStride > 1 || s_streamActive) {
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
    CollectStripRound();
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

int StripWorkers() { return s_pool.Size(); }

void RunStrips(int strips, int helpers, void* body, void (*call)(void* body, int strip)) {
    CloseStripStream();
    CollectStripRound();
    helpers = std::clamp(helpers, 0, s_pool.Size());
    s_strips.body = body;
    s_strips.call = call;
    s_strips.count = strips;
    s_strips.next.store(0, std::memory_order_relaxed);
    s_strips.done.store(0, std::memory_order_relaxed);
    for (int i = 0; i < helpers; ++i) s_pool.Release(i);
    s_pendingHelpers = helpers;
    TakeStrips(s_strips);
    // A strip still being cut is held by a worker that is running or about to run again.
    while (s_strips.done.load(std::memory_order_acquire) < strips) std::this_thread::yield();
}

void BeginStripStream(int strips, void* body, void (*call)(void* body, int strip, int from, int to)) {
    CloseStripStream();
    CollectStripRound();
    StripStream& s = s_stream;
    // No thread runs on the stream yet: its state is set without the lock.
    s.done.assign(static_cast<std::size_t>(std::max(strips, 0)), 0);
    s.held.assign(static_cast<std::size_t>(std::max(strips, 0)), 0);
    s.strips = std::max(strips, 0);
    s.body = body;
    s.call = call;
    s.published = 0;
    s.helpers = 0;
    s.cursor = 0;
    s.sleeping = 0;
    s.closed = false;
    s_streamActive = true;
}

void PublishStrips(int count, int helpers) {
    if (!s_streamActive) return;
    StripStream& s = s_stream;
    bool wake = false;
    {
        std::lock_guard<std::mutex> held(s.lock);
        s.published = std::max(s.published, count);
        wake = s.sleeping > 0;
    }
    // A worker that is cutting takes the new items when it is done, and a woken worker wakes the
    // next: waking costs the caller.
    if (wake) s.work.notify_one();
    helpers = std::clamp(helpers, 0, s_pool.Size());
    // The stream's state is written before the release, which hands it to the worker.
    for (; s.helpers < helpers; ++s.helpers) s_pool.Release(s.helpers);
}

void FinishStripStream(int count) {
    if (!s_streamActive) return;
    StripStream& s = s_stream;
    {
        std::unique_lock<std::mutex> held(s.lock);
        s.published = std::max(s.published, count);
        s.closed = true;
        s.work.notify_all();
        // The caller cuts what is left with the workers, then waits for the strips they hold.
        for (;;) {
            const int strip = FreeStreamStrip(s);
            if (strip >= 0) {
                CutStreamStrip(s, held, strip);
                continue;
            }
            if (StreamFinished(s)) break;
            s.idle.wait(held);
        }
    }
    // Every worker of the stream leaves it once it is closed and nothing is left to take.
    s_pool.WaitAll(s.helpers);
    s.helpers = 0;
    s_streamActive = false;
}

bool StripStreamActive() { return s_streamActive; }

void CloseStripStream() {
    if (s_streamActive) FinishStripStream(s_stream.published);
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
    sweep::CloseStripStream();
    sweep::s_pool.Stop();
    sweep::s_pendingHelpers = 0;
    if (g_cutBandCount <= 1) return 0;
    return sweep::s_pool.Start(g_cutBandCount - 1, sweep::WorkerTask, &sweep::s_round);
}

void StopSweepWorkers() {
    sweep::CloseStripStream();
    sweep::s_pool.Stop();
    sweep::s_pendingHelpers = 0;
}

int SweepWorkerThreads() { return sweep::s_pool.Size(); }

}  // namespace kx
