#include "platform/worker_pool.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace kx::platform {
namespace {

// Each worker adds its round number into its own cell; plain (non-atomic) data, so the sanitizer
// checks that Release and WaitAll order the writes.
struct Rounds {
    std::vector<long> sums;
    long round = 0;
};

void AddRound(void* context, int worker) {
    auto* r = static_cast<Rounds*>(context);
    r->sums[static_cast<std::size_t>(worker)] += r->round;
}

class WorkerPoolThreaded : public ::testing::Test {
protected:
    void TearDown() override { WorkerPool::SetCreateLimitForTest(-1); }
};

TEST_F(WorkerPoolThreaded, ManyRoundsSeeTheCallersDataAndHandBackTheirs) {
    Rounds r;
    r.sums.assign(7, 0);
    WorkerPool pool;
    ASSERT_EQ(pool.Start(7, AddRound, &r), 7);
    long expected = 0;
    for (long round = 1; round <= 3000; ++round) {
        r.round = round;
        const int n = static_cast<int>(round % 8);  // 0 .. 7 workers take part
        for (int i = 0; i < n; ++i) pool.Release(i);
        pool.WaitAll(n);
        for (int i = 0; i < n; ++i) r.sums[static_cast<std::size_t>(i)] *= 1;  // the caller's turn again
        if (n == 7) expected += round;
    }
    // Worker 6 took part only in the rounds with n == 7.
    EXPECT_EQ(r.sums[6], expected);
    long all = 0;
    for (long round = 1; round <= 3000; ++round)
        if (round % 8 >= 1) all += round;
    EXPECT_EQ(r.sums[0], all);
    pool.Stop();
    EXPECT_EQ(pool.Size(), 0);
}

TEST_F(WorkerPoolThreaded, StopsWorkersThatWereNeverReleased) {
    Rounds r;
    r.sums.assign(3, 0);
    WorkerPool pool;
    ASSERT_EQ(pool.Start(3, AddRound, &r), 3);
    pool.Stop();
    EXPECT_EQ(r.sums, std::vector<long>({0, 0, 0}));
    // A stopped pool can be started again, and destroying a running pool stops it.
    ASSERT_EQ(pool.Start(2, AddRound, &r), 2);
    r.round = 5;
    pool.Release(1);
    pool.Release(0);
    pool.WaitAll(2);
    EXPECT_EQ(r.sums[0], 5);
    EXPECT_EQ(r.sums[1], 5);
}

TEST_F(WorkerPoolThreaded, WorkersThatWaitLongSleepAndStillWake) {
    Rounds r;
    r.sums.assign(2, 0);
    WorkerPool pool;
    ASSERT_EQ(pool.Start(2, AddRound, &r), 2);
    for (long round = 1; round <= 3; ++round) {
        // Long enough for both workers to leave their spin and block.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        r.round = round;
        pool.Release(0);
        pool.Release(1);
        pool.WaitAll(2);
    }
    EXPECT_EQ(r.sums[0], 6);
    EXPECT_EQ(r.sums[1], 6);
}

TEST_F(WorkerPoolThreaded, ThreadsRefusedBySystemLeaveASmallerPool) {
    WorkerPool::SetCreateLimitForTest(2);
    Rounds r;
    r.sums.assign(5, 0);
    WorkerPool pool;
    EXPECT_EQ(pool.Start(5, AddRound, &r), 2);
    EXPECT_EQ(pool.Size(), 2);
    WorkerPool::SetCreateLimitForTest(0);
    EXPECT_EQ(pool.Start(5, AddRound, &r), 0);
    EXPECT_EQ(pool.Start(0, AddRound, &r), 0);
}

}  // namespace
}  // namespace kx::platform
