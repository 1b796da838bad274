// The partner barrier with threads standing in for the instances (the threaded cases also run
// under ThreadSanitizer), the map-file record, and the refusal of a sync run without its area.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "run/run_observer.h"
#include "run/run_state.h"
#include "run/run_stops.h"
#include "app/run_window.h"
#include "app/startup.h"
#include "run/sync_run.h"
#include "definitions/settings.h"
#include "model/nc_services.h"
#include "model/run_values.h"
#include "support/test_support.h"

namespace kx {
namespace {

struct LeaderCase {
    const char* name;
    std::vector<std::uint8_t> states;
    int leader;
    std::vector<bool> othersArrived;  // for each me
    std::vector<bool> othersStopped;
};

TEST(SyncBlockTest, LeaderAndArrivalTests) {
    const LeaderCase cases[] = {
        {"all running", {0, 0, 0}, 0, {false, false, false}, {false, false, false}},
        {"first absent", {9, 0, 2}, 1, {false, true, false}, {false, false, false}},
        // SYNC TOTAL 3 with instance 2 marked absent: 1 and 3 run in step, 1 leads.
        {"middle absent", {2, 9, 2}, 0, {true, true, true}, {false, false, false}},
        {"all absent", {9, 9, 9}, 0, {true, true, true}, {true, true, true}},
        {"stopped counts as arrived", {3, 2, 3}, 0, {true, true, true}, {false, true, false}},
        {"released is not arrived", {1, 2, 2}, 0, {true, false, false}, {false, false, false}},
        {"all stopped", {3, 3, 9}, 0, {true, true, true}, {true, true, true}},
    };
    for (const LeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint8_t bytes[SYNC_BLOCK_SIZE] = {};
        std::memcpy(bytes, c.states.data(), c.states.size());
        const SyncBlock block(bytes, static_cast<int>(c.states.size()));
        EXPECT_EQ(block.FindSyncLeader(), c.leader);
        for (int me = 0; me < static_cast<int>(c.states.size()); ++me) {
            EXPECT_EQ(block.AllOthersArrived(me), c.othersArrived[static_cast<std::size_t>(me)]) << me;
            EXPECT_EQ(block.AllOthersStopped(me), c.othersStopped[static_cast<std::size_t>(me)]) << me;
        }
    }
}

TEST(SyncBlockTest, AbsentInstancesAreIgnoredAndTheFirstPresentOneLeads) {
    // Instance 2 of 3 marked 9: instance 1 (index 0) and 3 (index 2) pass in step.
    std::uint8_t bytes[SYNC_BLOCK_SIZE] = {0, SYNC_STATE_ABSENT, 0};
    const SyncBlock block(bytes, 3);
    EXPECT_EQ(block.Look(2), -1);  // arrives, the leader is not there yet
    EXPECT_EQ(bytes[2], SYNC_STATE_ARRIVED);
    EXPECT_EQ(block.Look(0), SYNC_GO_ON);  // the leader arrives last and releases
    EXPECT_EQ(bytes[0], SYNC_STATE_RUNNING);
    EXPECT_EQ(bytes[1], SYNC_STATE_ABSENT);  // never written
    EXPECT_EQ(bytes[2], SYNC_STATE_RELEASED);
    EXPECT_EQ(block.Look(2), SYNC_GO_ON);
    EXPECT_EQ(bytes[2], SYNC_STATE_RUNNING);
}

TEST(SyncBlockTest, AWaitForAPartnerThatNeverComesEndsByAbandonOrBound) {
    std::uint8_t bytes[SYNC_BLOCK_SIZE] = {};
    const SyncBlock block(bytes, 2);
    SyncEnd why = SyncEnd::none;
    SyncWait bounded;
    bounded.giveUpAfterMs = 0;
    EXPECT_EQ(block.WaitAtSyncPoint(1, bounded, &why), SYNC_END);
    EXPECT_EQ(why, SyncEnd::gaveUp);

    int asked = 0, pumped = 0;
    struct Counts {
        int* asked;
        int* pumped;
    } counts{&asked, &pumped};
    SyncWait abandon;
    abandon.context = &counts;
    abandon.pump = [](void* c) { ++*static_cast<Counts*>(c)->pumped; };
    // The user presses the abort key on the third look at it.
    abandon.abandon = [](void* c) { return ++*static_cast<Counts*>(c)->asked >= 3; };
    EXPECT_EQ(block.WaitAtSyncPoint(1, abandon, &why), SYNC_END);
    EXPECT_EQ(why, SyncEnd::abandoned);
    EXPECT_EQ(asked, 3);
    EXPECT_GE(pumped, 3);
    // Neither wait let the instance pass or touched the partner.
    EXPECT_EQ(bytes[1], SYNC_STATE_ARRIVED);
    EXPECT_EQ(bytes[0], SYNC_STATE_RUNNING);
}

// A thread per instance; the main thread plays the outside program that sets the control byte.
constexpr int kInstances = 3;
constexpr int kRounds = 400;

SyncWait Unbounded() {
    return SyncWait{};
}

TEST(SyncBarrierThreadedTest, InstancesPassEverySyncPointInStepAndEndWithTheFirstThatEnds) {
    std::uint8_t bytes[SYNC_BLOCK_SIZE] = {};
    const SyncBlock block(bytes, kInstances);
    // Plain data written before a sync point and read after it: the barrier must order them.
    int slots[2][kInstances] = {};
    int endedAt[kInstances] = {};
    bool inStep[kInstances] = {};
    const int shortRounds = kRounds / 2;
    std::vector<std::thread> threads;
    for (int me = 0; me < kInstances; ++me) {
        threads.emplace_back([&, me] {
            inStep[me] = true;
            // The last instance has the short program: it ends after its rounds.
            const int rounds = me == kInstances - 1 ? shortRounds : kRounds;
            int round = 0;
            for (; round < rounds; ++round) {
                slots[round % 2][me] = round;
                const int r = block.WaitAtSyncPoint(me, Unbounded());
                if (r != SYNC_GO_ON) break;
                for (int k = 0; k < kInstances; ++k) inStep[me] = inStep[me] && slots[round % 2][k] == round;
            }
            if (round == rounds) block.End(me);
            endedAt[me] = round;
        });
    }
    for (std::thread& t : threads) t.join();
    for (int me = 0; me < kInstances; ++me) {
        EXPECT_TRUE(inStep[me]) << me;
        // Every instance passes exactly the short program's sync points.
        EXPECT_EQ(endedAt[me], shortRounds) << me;
    }
    EXPECT_EQ(bytes[kInstances], SYNC_CONTROL_END);
}

TEST(SyncBarrierThreadedTest, ControlBytePausesAllAtTheSameSyncPointAndGoResumesThem) {
    // The main thread takes part as the last instance, so the others cannot run ahead of it.
    constexpr int kTotal = kInstances + 1;
    constexpr int kMain = kInstances;
    constexpr int kPauseRound = 10;
    std::uint8_t bytes[SYNC_BLOCK_SIZE] = {};
    const SyncBlock block(bytes, kTotal);
    int pausedAt[kInstances] = {};
    int finished[kInstances] = {};
    std::atomic<int> paused{0};
    std::vector<std::thread> threads;
    for (int me = 0; me < kInstances; ++me) {
        threads.emplace_back([&, me] {
            pausedAt[me] = -1;
            int round = 0;
            for (; round < kRounds; ++round) {
                int r = block.WaitAtSyncPoint(me, Unbounded());
                if (r == SYNC_PAUSE) {
                    pausedAt[me] = round;
                    paused.fetch_add(1);
                    // Paused as the timer does it: until the control byte is no longer "pause".
                    while (block.Control() == SYNC_CONTROL_PAUSE) std::this_thread::yield();
                    // The resumed block runs, then the next sync point releases everyone.
                    r = block.WaitAtSyncPoint(me, Unbounded());
                }
                if (r != SYNC_GO_ON) break;
            }
            finished[me] = round;
        });
    }
    for (int round = 0; round < kPauseRound; ++round)
        ASSERT_EQ(block.WaitAtSyncPoint(kMain, Unbounded()), SYNC_GO_ON);
    // Set from outside: everyone stops at the next sync point.
    block.SetControl(SYNC_CONTROL_PAUSE);
    EXPECT_EQ(block.WaitAtSyncPoint(kMain, Unbounded()), SYNC_PAUSE);
    for (int k = 0; k < kTotal; ++k) EXPECT_EQ(block.State(k), SYNC_STATE_STOPPED) << k;
    // The outside program lets them go once every instance has paused.
    while (paused.load() < kInstances) std::this_thread::yield();
    block.SetControl(SYNC_CONTROL_GO);
    EXPECT_EQ(block.WaitAtSyncPoint(kMain, Unbounded()), SYNC_GO_ON);
    // The outside party leaves; the others run on by themselves.
    block.SetState(kMain, SYNC_STATE_ABSENT);
    for (std::thread& t : threads) t.join();
    for (int me = 0; me < kInstances; ++me) {
        EXPECT_EQ(pausedAt[me], kPauseRound) << me;
        EXPECT_EQ(finished[me], kRounds) << me;
    }
}

TEST(SyncBarrierThreadedTest, EndWhilePausedReleasesTheStoppedOnceThenEndsAll) {
    std::uint8_t bytes[SYNC_BLOCK_SIZE] = {};
    const SyncBlock block(bytes, 2);
    bytes[2] = SYNC_CONTROL_PAUSE;
    int results[2][3] = {};
    std::atomic<int> paused{0};
    std::vector<std::thread> threads;
    for (int me = 0; me < 2; ++me) {
        threads.emplace_back([&, me] {
            results[me][0] = block.WaitAtSyncPoint(me, Unbounded());
            paused.fetch_add(1);
            while (block.Control() == SYNC_CONTROL_PAUSE) std::this_thread::yield();
            results[me][1] = block.WaitAtSyncPoint(me, Unbounded());
            results[me][2] = block.WaitAtSyncPoint(me, Unbounded());
        });
    }
    while (paused.load() < 2) std::this_thread::yield();
    // The abort key on a paused instance.
    block.SetControl(SYNC_CONTROL_END);
    for (std::thread& t : threads) t.join();
    for (int me = 0; me < 2; ++me) {
        EXPECT_EQ(results[me][0], SYNC_PAUSE) << me;
        EXPECT_EQ(results[me][1], SYNC_GO_ON) << me;
        EXPECT_EQ(results[me][2], SYNC_END) << me;
    }
}

TEST(MapFileRecordTest, FieldsSitAtTheirOffsetsAndTheFlagComesLast) {
    alignas(8) std::uint8_t bytes[MAP_FILE_RECORD_SIZE];
    std::memset(bytes, 0xAB, sizeof bytes);
    const MapFileRecord record(bytes);
    const double point[3] = {-10.5, 15.0, 25.25};
    record.Publish(7, point);
    std::int32_t flag = 0, line = 0;
    double x = 0, y = 0, z = 0;
    std::memcpy(&flag, bytes, 4);
    std::memcpy(&line, bytes + 4, 4);
    std::memcpy(&x, bytes + 8, 8);
    std::memcpy(&y, bytes + 16, 8);
    std::memcpy(&z, bytes + 24, 8);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(line, 7);
    EXPECT_EQ(x, -10.5);
    EXPECT_EQ(y, 15.0);
    EXPECT_EQ(z, 25.25);
    for (std::size_t i = 32; i < sizeof bytes; ++i) ASSERT_EQ(bytes[i], 0xAB) << i;  // not the program's
    record.SetFlag(MAP_FILE_FLAG_ENDED);
    EXPECT_EQ(record.Flag(), 2);
    EXPECT_EQ(record.Line(), 7);
}

class SyncRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        english = g_englishUi;
        g_englishUi = 1;
        InstallRunObserver();  // the log lines go to the window's log, as in the program
    }
    void TearDown() override {
        ResetRunObserver();
        g_englishUi = english;
        ResetSettings();
        ResetStartup();
    }
    int english = 0;
};

TEST_F(SyncRunTest, ARunInASyncModeNeedsItsAreaAndAnInstanceNumberWithinTheTotal) {
    std::uint8_t area[MAP_FILE_RECORD_SIZE] = {};
    g_syncMode = SYNC_MODE_NO;
    EXPECT_EQ(SyncRunRefusal(false), "");
    g_syncMode = SYNC_MODE_SYNC;
    g_syncTotal = 2;
    g_syncNo = 1;
    EXPECT_NE(SyncRunRefusal(false).find("synchronisation area"), std::string::npos);
    g_syncShared = area;
    EXPECT_EQ(SyncRunRefusal(false), "");
    g_syncNo = 2;  // SYNC NO 3 of 2
    EXPECT_NE(SyncRunRefusal(false).find("SYNC NO"), std::string::npos);
    g_syncShared = nullptr;
    g_syncMode = SYNC_MODE_MAPFILE;
    EXPECT_NE(SyncRunRefusal(false).find("map-file area"), std::string::npos);
    EXPECT_EQ(SyncRunRefusal(true), "");  // an optimise run publishes nothing
    g_mapFileShared = area;
    EXPECT_EQ(SyncRunRefusal(false), "");
    g_mapFileShared = nullptr;
}

TEST_F(SyncRunTest, GoOnAnInstanceStoppedAtTheSyncPointReleasesAllAndNothingElse) {
    std::uint8_t area[SYNC_BLOCK_SIZE] = {SYNC_STATE_STOPPED, SYNC_STATE_ARRIVED, SYNC_CONTROL_PAUSE};
    g_syncMode = SYNC_MODE_SYNC;
    g_syncTotal = 2;
    g_syncShared = area;
    g_syncNo = 1;  // arrived, not stopped: GO resumes this one the ordinary way
    EXPECT_FALSE(ReleaseSyncPause());
    EXPECT_EQ(area[2], SYNC_CONTROL_PAUSE);
    g_syncNo = 0;
    EXPECT_TRUE(ReleaseSyncPause());
    EXPECT_EQ(area[2], SYNC_CONTROL_GO);
    EXPECT_EQ(area[0], SYNC_STATE_STOPPED);  // its own timer resumes it
    g_syncShared = nullptr;
}

TEST_F(SyncRunTest, AbortingAPausedInstanceEndsAllAndLeavesItsOwnByteStopped) {
    std::uint8_t area[SYNC_BLOCK_SIZE] = {SYNC_STATE_STOPPED, SYNC_STATE_STOPPED, SYNC_CONTROL_PAUSE};
    g_syncMode = SYNC_MODE_SYNC;
    g_syncTotal = 2;
    g_syncNo = 0;
    g_syncShared = area;
    g_runPaused = 1;
    AbortPausedRun(platform::NO_WINDOW, false);
    EXPECT_EQ(area[2], SYNC_CONTROL_END);
    // Still stopped: the partner, stopped too, is released once with it and then both end.
    EXPECT_EQ(area[0], SYNC_STATE_STOPPED);
    EXPECT_EQ(area[1], SYNC_STATE_STOPPED);
    EXPECT_EQ(g_runPaused, 1);  // it resumes through its timer and ends at a sync point
    g_runPaused = 0;
    g_syncShared = nullptr;
}

TEST_F(SyncRunTest, AWaitThatGaveUpIsALogLineAndAFailedProcess) {
    test::TempDir dir;
    g_settings.logFolder = dir.path();
    g_ncPath = "part.nc";
    g_exitStatus = 0;
    NoteSyncWaitEnd(SyncEnd::partnerEnded);
    EXPECT_EQ(g_exitStatus, 0);  // the partner's end alone fails nothing here
    NoteSyncWaitEnd(SyncEnd::gaveUp);
    EXPECT_EQ(g_exitStatus, -1);
    EXPECT_NE(test::ReadFileBytes(dir.file("kirvex.log"))
                  .find("part.nc - The partner instances did not reach the sync point within 300 seconds"),
              std::string::npos);
    g_ncPath.clear();
}

}  // namespace
}  // namespace kx
