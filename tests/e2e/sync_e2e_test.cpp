// Instances of the built program in step through the shared sync area, and one handing its blocks
// to this test through the map-file record. Waits are bounded (a generous limit fails the case
// instead of hanging the suite); nothing relies on how long anything takes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/startup.h"
#include "e2e/e2e_jobs.h"
#include "e2e/e2e_support.h"
#include "platform/shared_memory.h"
#include "run/run_observer.h"
#include "run/sync_run.h"
#include "support/test_support.h"

namespace kx {
namespace {

using platform::SharedMemoryLifetime;
using platform::SharedMemoryRegion;
using platform::SharedMemoryStatus;

constexpr int kLimitMs = 120000;  // only a program or a wait that never ends reaches it

std::string ShareName(const char* tag) {
    return std::string("KXSYNCTEST") + tag + std::to_string(::getpid());
}

std::string SyncSettings(const char* mode, const std::string& name, int total, int number) {
    return std::string(kSettings) + "[Sync]\nSYNC MODE=" + mode + "\nSHARE NAME=" + name +
           "\nSYNC TOTAL=" + std::to_string(total) + "\nSYNC NO=" + std::to_string(number) + "\n";
}

// Waits until done() holds; false when the limit passed first.
bool WaitFor(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLimitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::yield();
    }
    return true;
}

// A program's head: tool, spindle, down into the block at X 0 (line 8), then its cuts.
std::string Program(const std::vector<double>& xs) {
    std::string p =
        "%\nO0001\nG21 G17 G40 G49 G80 G90\nT1 M06\nS5000 M03\nG00 X-10. Y15.\nG43 Z25. H1\nG01 Z15. F500\n";
    for (double x : xs) p += "G01 X" + std::to_string(x) + "\n";
    p += "G00 Z50.\nM30\n%\n";
    return p;
}

std::vector<std::string> Job(const std::string& program, const std::string& run) {
    return {"-I",      "kirvex.ini",         "-T",        "tools.ttl", "-C",
            "vmc.ctl", "-D(40,30,20,0,0,0)", "-P(1,0.5)", program,     run};
}

// A script channel the test writes while the program runs: a named pipe as standard input.
struct ScriptPipe {
    std::string path;
    int fd = -1;
    explicit ScriptPipe(const test::TempDir& dir) : path(dir.file("script.fifo")) {
        ::mkfifo(path.c_str(), 0600);
    }
    ~ScriptPipe() { Close(); }
    // Opens the writing end once the started program has opened its end.
    bool Open() {
        return WaitFor([&] {
            fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            return fd >= 0;
        });
    }
    void Send(const std::string& line) {
        if (fd < 0) return;
        EXPECT_EQ(::write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }
    void Close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

class SyncE2eTest : public ::testing::Test {
  protected:
    void SetUp() override { ::signal(SIGPIPE, SIG_IGN); }
};

TEST_F(SyncE2eTest, TheLongRunEndsWhereTheShortPartnerEnds) {
    const std::string name = ShareName("a");
    JobFolder shortJob, longJob;
    // The short program cuts to X 10 and ends; the long one would cut on in 2 mm steps to X 50.
    shortJob.dir.write("part.nc", Program({10}));
    std::vector<double> steps;
    for (int x = 10; x <= 50; x += 2) steps.push_back(x);
    longJob.dir.write("part.nc", Program(steps));
    shortJob.dir.write("kirvex.ini", SyncSettings("SYNC", name, 2, 1));
    longJob.dir.write("kirvex.ini", SyncSettings("SYNC", name, 2, 2));
    std::vector<std::string> shortArgs = Job("part.nc", "-X6"), longArgs = Job("part.nc", "-X6");
    for (auto* args : {&shortArgs, &longArgs}) {
        args->push_back("-O");
        args->push_back("work.dmf");
    }
    const pid_t longPid = test::StartKirvex(longJob.dir, longArgs);
    const pid_t shortPid = test::StartKirvex(shortJob.dir, shortArgs);
    const int longStatus = test::WaitKirvex(longPid, kLimitMs);
    const int shortStatus = test::WaitKirvex(shortPid, kLimitMs);
    EXPECT_EQ(shortStatus, 0) << shortJob.out() << shortJob.log();
    // The partner's end aborted the long run: the unattended run fails.
    EXPECT_EQ(longStatus, 255) << longJob.out() << longJob.log();

    test::DmfHeights s, l;
    ASSERT_TRUE(test::ReadDmfHeights(shortJob.dir.file("work.dmf"), s));
    ASSERT_TRUE(test::ReadDmfHeights(longJob.dir.file("work.dmf"), l));
    EXPECT_FLOAT_EQ(s.at(5, 15), 15.0f);
    EXPECT_FLOAT_EQ(s.at(20, 15), 20.0f);
    // Block for block with the short one: a step or two past X 10 at most, nowhere near X 50.
    EXPECT_FLOAT_EQ(l.at(5, 15), 15.0f);
    EXPECT_FLOAT_EQ(l.at(30, 15), 20.0f);
    EXPECT_FLOAT_EQ(l.at(38, 15), 20.0f);

    // Alone, the same long program cuts to its end.
    JobFolder alone;
    alone.dir.write("part.nc", Program(steps));
    std::vector<std::string> aloneArgs = Job("part.nc", "-X6");
    aloneArgs.push_back("-O");
    aloneArgs.push_back("work.dmf");
    EXPECT_EQ(test::RunKirvexWithin(kLimitMs, alone.dir, aloneArgs), 0) << alone.out();
    test::DmfHeights a;
    ASSERT_TRUE(test::ReadDmfHeights(alone.dir.file("work.dmf"), a));
    EXPECT_FLOAT_EQ(a.at(38, 15), 15.0f);
}

TEST_F(SyncE2eTest, ControlByteOnePausesBothInstancesAndZeroResumesThem) {
    // This test takes part as the third instance, so the two programs cannot pass a sync point
    // without it, and sets the control byte as an outside program would.
    const std::string name = ShareName("b");
    SharedMemoryRegion area;
    ASSERT_EQ(area.CreateOrOpen(name, SYNC_BLOCK_SIZE, SharedMemoryLifetime::lastUser),
              SharedMemoryStatus::ok);
    const SyncBlock block(static_cast<std::uint8_t*>(area.data()), 3);
    constexpr int kTest = 2;

    JobFolder one, two;
    for (JobFolder* f : {&one, &two}) f->dir.write("part.nc", Program({10, 20, 30, 40, 50}));
    one.dir.write("kirvex.ini", SyncSettings("SYNC", name, 3, 1));
    two.dir.write("kirvex.ini", SyncSettings("SYNC", name, 3, 2));
    ScriptPipe pipeOne(one.dir), pipeTwo(two.dir);
    // -X4: runs a user watches (they may pause), driven by the script pipes.
    const pid_t pidOne = test::StartKirvexIn(one.dir.path(), Job("part.nc", "-X4"), pipeOne.path);
    const pid_t pidTwo = test::StartKirvexIn(two.dir.path(), Job("part.nc", "-X4"), pipeTwo.path);
    ASSERT_TRUE(pipeOne.Open());
    ASSERT_TRUE(pipeTwo.Open());

    // Both are at their first sync point (each has cleared the area before it got there).
    ASSERT_TRUE(WaitFor([&] {
        return block.State(0) == SYNC_STATE_ARRIVED && block.State(1) == SYNC_STATE_ARRIVED;
    })) << one.out()
        << two.out();
    block.SetControl(SYNC_CONTROL_PAUSE);
    SyncWait bounded;
    bounded.giveUpAfterMs = kLimitMs;
    EXPECT_EQ(block.WaitAtSyncPoint(kTest, bounded), SYNC_PAUSE);
    EXPECT_EQ(block.State(0), SYNC_STATE_STOPPED);
    EXPECT_EQ(block.State(1), SYNC_STATE_STOPPED);

    // Go: the paused instances resume through their timers and the leader releases everyone.
    block.SetControl(SYNC_CONTROL_GO);
    EXPECT_EQ(block.WaitAtSyncPoint(kTest, bounded), SYNC_GO_ON);
    block.SetState(kTest, SYNC_STATE_ABSENT);
    // Both run to the end: the first to end tells the other to end.
    EXPECT_TRUE(WaitFor([&] {
        return block.Control() == SYNC_CONTROL_END && block.State(0) == SYNC_STATE_ARRIVED &&
               block.State(1) == SYNC_STATE_ARRIVED;
    }));
    pipeOne.Send("close\n");
    pipeTwo.Send("close\n");
    pipeOne.Close();
    pipeTwo.Close();
    EXPECT_EQ(test::WaitKirvex(pidOne, kLimitMs), 0) << one.out();
    EXPECT_EQ(test::WaitKirvex(pidTwo, kLimitMs), 0) << two.out();
}

TEST_F(SyncE2eTest, MapFileHandsEveryBlockOnceWithItsLineAndPositionThenTheEnd) {
    const std::string name = ShareName("c");
    SharedMemoryRegion area;
    ASSERT_EQ(area.CreateOrOpen(name, MAP_FILE_RECORD_SIZE, SharedMemoryLifetime::lastUser),
              SharedMemoryStatus::ok);
    const MapFileRecord record(static_cast<std::uint8_t*>(area.data()));
    JobFolder f;
    f.dir.write("kirvex.ini", SyncSettings("MAPFILE", name, 0, 1));
    ScriptPipe pipe(f.dir);
    const pid_t pid = test::StartKirvexIn(f.dir.path(), Job("slot.nc", "-X4"), pipe.path);
    ASSERT_TRUE(pipe.Open());

    struct Block {
        int line;
        double point[3];
    };
    std::vector<Block> blocks;
    int flag = MAP_FILE_FLAG_CLEARED;
    while (true) {
        ASSERT_TRUE(WaitFor([&] { return (flag = record.Flag()) != MAP_FILE_FLAG_CLEARED; })) << f.out();
        if (flag != MAP_FILE_FLAG_PUBLISHED) break;
        Block b{record.Line(), {}};
        record.Point(b.point);
        blocks.push_back(b);
        ASSERT_LT(blocks.size(), 100u);
        record.SetFlag(MAP_FILE_FLAG_CLEARED);
    }
    EXPECT_EQ(flag, MAP_FILE_FLAG_ENDED);
    pipe.Send("close\n");
    pipe.Close();
    EXPECT_EQ(test::WaitKirvex(pid, kLimitMs), 0) << f.out();

    // Each block once, in the program's order.
    ASSERT_GE(blocks.size(), 10u);
    for (std::size_t i = 1; i < blocks.size(); ++i) EXPECT_EQ(blocks[i].line, blocks[i - 1].line + 1) << i;
    const auto at = [&](int line) -> const Block* {
        for (const Block& b : blocks)
            if (b.line == line) return &b;
        return nullptr;
    };
    // The slot: line 6 "G00 X-10. Y15.", 8 "G01 Z15.", 9 "G01 X50.", 10 "G00 Z50.".
    struct Expected {
        int line;
        int axis;
        double value;
    };
    const Expected expected[] = {{6, 0, -10.0}, {6, 1, 15.0}, {8, 2, 15.0}, {9, 0, 50.0}, {10, 2, 50.0}};
    for (const Expected& e : expected) {
        const Block* b = at(e.line);
        ASSERT_NE(b, nullptr) << e.line;
        EXPECT_DOUBLE_EQ(b->point[e.axis], e.value) << e.line << " axis " << e.axis;
    }
}

TEST_F(SyncE2eTest, ASyncRunWithoutItsAreaIsRefusedWithAMessage) {
    JobFolder f;
    // A share name the area cannot carry: start-up cannot create it.
    f.dir.write("kirvex.ini", SyncSettings("SYNC", "bad/name", 2, 1));
    std::vector<std::string> args = Job("slot.nc", "-X6");
    args.push_back("-O");
    args.push_back("work.dmf");
    EXPECT_EQ(test::RunKirvexWithin(kLimitMs, f.dir, args), 255) << f.out();
    EXPECT_TRUE(std::regex_search(f.log(), std::regex("needs the synchronisation area"))) << f.log();
}

TEST_F(SyncE2eTest, AnInstanceWaitingInAnAreaCutShortEndsItsRunInsteadOfDying) {
    // Instance 1 of 2 waits at its first sync point for a partner that never comes; another
    // program truncates the area to nothing meanwhile.
    JobFolder f;
    const std::string name = ShareName("cut");
    f.dir.write("kirvex.ini", SyncSettings("SYNC", name, 2, 1));
    const pid_t pid = test::StartKirvex(f.dir, Job("slot.nc", "-X6"));
    ASSERT_GT(pid, 0);
    {
        SharedMemoryRegion view;
        ASSERT_TRUE(WaitFor([&] {
            if (!view.isOpen() && view.OpenExisting(name, SYNC_BLOCK_SIZE) != SharedMemoryStatus::ok)
                return false;
            return static_cast<const volatile std::uint8_t*>(view.data())[0] == SYNC_STATE_ARRIVED;
        }));
    }
    const int fd = ::shm_open(platform::SharedMemoryObjectName(name).c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 0), 0);
    ::close(fd);
    const int status = test::WaitKirvex(pid, kLimitMs);
    ASSERT_NE(status, test::kTimedOut);
    EXPECT_EQ(status, 255) << "not ended by SIGBUS or anything else: " << status << f.out();
    EXPECT_TRUE(
        std::regex_search(f.log(), std::regex(name + " - Another program has cut the synchronisation area "
                                                     "short: the run ends\\.\n")))
        << f.log();
    // The instance took the area's name with it: the next start works.
    f.dir.write("kirvex.ini", SyncSettings("SYNC", name, 1, 1));
    EXPECT_EQ(test::RunKirvexWithin(kLimitMs, f.dir, Job("slot.nc", "-X6")), 0) << f.out() << f.log();
}

TEST_F(SyncE2eTest, AStaleEmptyAreaIsTakenOverAndAPlantedOneRefused) {
    // What an instance killed after a truncation leaves: an empty object nobody holds.
    struct Case {
        const char* tag;
        mode_t mode;
        int status;
    };
    const Case cases[] = {{"stale", 0600, 0}, {"planted", 0604, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        JobFolder f;
        const std::string name = ShareName(c.tag);
        const std::string object = platform::SharedMemoryObjectName(name);
        const int fd = ::shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::fchmod(fd, c.mode), 0);
        ::close(fd);
        f.dir.write("kirvex.ini", SyncSettings("SYNC", name, 1, 1));
        EXPECT_EQ(test::RunKirvexWithin(kLimitMs, f.dir, Job("slot.nc", "-X6")), c.status)
            << f.out() << f.log();
        if (c.status != 0) {
            EXPECT_TRUE(std::regex_search(f.log(), std::regex("needs the synchronisation area"))) << f.log();
        } else {
            EXPECT_TRUE(std::regex_match(f.log(), std::regex(kStamp + ".*slot\\.nc\n\n?"))) << f.log();
        }
        ::shm_unlink(object.c_str());
    }
}

}  // namespace
}  // namespace kx
