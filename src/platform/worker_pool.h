#pragma once
// A small pool of worker threads for jobs that are split into parts and run once per call, many
// thousands of times in a row (the cutting bands of every tool position).
//
// Workers are created once and live until Stop. Between rounds a worker is parked: it spins for a
// short while (the next round usually follows at once) and then blocks on its own state word with
// std::atomic wait/notify. A round releases some workers, the caller does its own part, and
// WaitAll returns when every released worker has finished. The state word carries the ordering:
// everything the caller wrote before Release is visible to the worker, everything the worker
// wrote before it finished is visible to the caller after WaitAll. No thread is ever suspended,
// cancelled or killed; Stop asks each worker to quit and joins it.

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace kx::platform {

class WorkerPool {
public:
    // The work of one worker for one round: the context given to Start and the worker's index.
    using Task = void (*)(void* context, int worker);

    // Worker states, as the worker and the caller hand the word back and forth.
    enum State : int {
        PARKED = 0,  // waiting for a round (set by the caller after it collected a round)
        RUN = 1,     // released for a round (caller)
        DONE = 2,    // finished the round (worker)
        QUIT = -1,   // asked to end (caller)
    };

    WorkerPool() = default;
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Creates up to count workers that run task(context, i) for every round they are released
    // on. A thread that cannot be created is left out; the answer is the number created (the
    // workers are indexed 0 .. answer - 1). A running pool is stopped first.
    int Start(int count, Task task, void* context);
    // Asks every worker to end and joins them. Safe to call on a pool that is not running.
    void Stop();
    // Number of live workers.
    int Size() const { return static_cast<int>(slots_.size()); }

    // Releases worker i for one round. It must be parked (Start leaves every worker parked, and
    // WaitAll parks the ones it waited for).
    void Release(int i);
    // Waits until workers 0 .. n - 1, all released, have finished their round, and parks them.
    void WaitAll(int n);

    // Tests only: Start creates at most this many threads (a negative value: no limit), as if
    // the system had refused the rest.
    static void SetCreateLimitForTest(int limit);

private:
    struct alignas(64) Slot {
        std::atomic<int> state{PARKED};
    };
    static void WorkerLoop(WorkerPool* pool, Slot* slot, int index);

    Task task_ = nullptr;
    void* context_ = nullptr;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::vector<std::thread> threads_;
};

}  // namespace kx::platform
