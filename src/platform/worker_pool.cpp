#include "platform/worker_pool.h"

#include "platform/system_facts.h"

#include <pthread.h>

#include <system_error>

namespace kx::platform {

namespace {

std::atomic<int> g_createLimitForTest{-1};

// One step of a busy wait: tells the processor we are spinning, without giving up the core.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// How long a side spins before it blocks. Rounds of one tool position follow each other within
// microseconds during a run, so a short spin saves the sleep and wake of the futex; anything
// longer than this is a pause of the run and the thread sleeps.
constexpr int kSpinCount = 2000;

// Waits until the word no longer holds `value`; returns what it holds then.
inline int WaitWhileEqual(std::atomic<int>& word, int value) {
    int seen = word.load(std::memory_order_acquire);
    for (int i = 0; seen == value && i < kSpinCount; ++i) {
        CpuRelax();
        seen = word.load(std::memory_order_acquire);
    }
    while (seen == value) {
        word.wait(value, std::memory_order_acquire);
        seen = word.load(std::memory_order_acquire);
    }
    return seen;
}

}  // namespace

void WorkerPool::SetCreateLimitForTest(int limit) { g_createLimitForTest.store(limit); }

WorkerPool::~WorkerPool() { Stop(); }

int WorkerPool::Start(int count, Task task, void* context) {
    Stop();
    if (count <= 0 || task == nullptr) return 0;
    task_ = task;
    context_ = context;
    const int limit = g_createLimitForTest.load();
    if (limit >= 0 && count > limit) count = limit;
    slots_.reserve(static_cast<std::size_t>(count));
    threads_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        slots_.push_back(std::make_unique<Slot>());
        try {
            threads_.emplace_back(&WorkerPool::WorkerLoop, this, slots_.back().get(), i);
        } catch (const std::system_error&) {
            // The system has no thread for us: work with the ones we have.
            slots_.pop_back();
            break;
        }
    }
    return Size();
}

void WorkerPool::Stop() {
    for (std::size_t i = 0; i < threads_.size(); ++i) {
        slots_[i]->state.store(QUIT, std::memory_order_release);
        slots_[i]->state.notify_one();
    }
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    slots_.clear();
    task_ = nullptr;
    context_ = nullptr;
}

void WorkerPool::Release(int i) {
    std::atomic<int>& word = slots_[static_cast<std::size_t>(i)]->state;
    word.store(RUN, std::memory_order_release);
    word.notify_one();
}

void WorkerPool::WaitAll(int n) {
    for (int i = 0; i < n; ++i) {
        std::atomic<int>& word = slots_[static_cast<std::size_t>(i)]->state;
        WaitWhileEqual(word, RUN);
        word.store(PARKED, std::memory_order_relaxed);
    }
}

void WorkerPool::WorkerLoop(WorkerPool* pool, Slot* slot, int index) {
    // A binding of the thread that started the pool (-G binds the window's thread) is not ours.
    UseProcessProcessors();
    // Named, so that the process's threads can be told apart from outside (ps -L, /proc).
    pthread_setname_np(pthread_self(), "kx-worker");
    std::atomic<int>& word = slot->state;
    for (;;) {
        int s = word.load(std::memory_order_acquire);
        while (s != RUN && s != QUIT) s = WaitWhileEqual(word, s);
        if (s == QUIT) return;
        pool->task_(pool->context_, index);
        // Only the caller moves the word on from DONE, so it cannot be RUN again before this
        // store; a QUIT that arrives meanwhile is kept by the compare.
        int expected = RUN;
        if (word.compare_exchange_strong(expected, DONE, std::memory_order_acq_rel)) {
            word.notify_one();
        } else if (expected == QUIT) {
            return;
        }
    }
}

}  // namespace kx::platform
