#include "display/render_workers.h"

#include <algorithm>
#include <atomic>

#include "definitions/define_settings.h"
#include "platform/worker_pool.h"

namespace kx::display {

namespace {

// One job: its parts are taken one at a time from `next` by whichever thread is free.
struct RenderRound {
    RenderPartFn fn = nullptr;
    void* context = nullptr;
    int count = 0;
    std::atomic<int> next{0};
};

platform::WorkerPool s_pool;
RenderRound s_round;
int s_poolWanted = 0;   // workers asked for when the pool was started
bool s_inRound = false;  // a part that starts a job of its own runs it on its thread

void TakeParts(RenderRound& r) {
    for (;;) {
        const int part = r.next.fetch_add(1, std::memory_order_relaxed);
        if (part >= r.count) return;
        r.fn(r.context, part);
    }
}

void WorkerTask(void* context, int /*worker*/) { TakeParts(*static_cast<RenderRound*>(context)); }

}  // namespace

int RenderThreadCount() { return std::max(1, g_cutBandCount); }

int RenderWorkerThreads() { return s_pool.Size(); }

void RunRenderParts(int count, RenderPartFn fn, void* context) {
    if (count <= 0 || fn == nullptr) return;
    const int threads = RenderThreadCount();
    if (threads <= 1 || count == 1 || s_inRound) {
        for (int part = 0; part < count; ++part) fn(context, part);
        return;
    }
    if (s_poolWanted != threads - 1) {
        s_pool.Start(threads - 1, WorkerTask, &s_round);
        s_poolWanted = threads - 1;
    }
    s_inRound = true;
    s_round.fn = fn;
    s_round.context = context;
    s_round.count = count;
    s_round.next.store(0, std::memory_order_relaxed);
    // A worker that could not be created leaves its share to the others.
    const int released = std::min(s_pool.Size(), count - 1);
    for (int i = 0; i < released; ++i) s_pool.Release(i);
    TakeParts(s_round);
    s_pool.WaitAll(released);
    s_round.fn = nullptr;
    s_round.context = nullptr;
    s_inRound = false;
}

void StopRenderWorkers() {
    s_pool.Stop();
    s_poolWanted = 0;
}

}  // namespace kx::display
