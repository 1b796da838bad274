// The built program with the controller's stop signals (WAIT M-CODE): a signal name that is one
// of the job's own files is never deleted, leftovers still are; and, while a run waits for its
// partner, what the -G option bound: the window's thread only, not the cutting workers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_jobs.h"
#include "e2e/e2e_support.h"
#include "support/test_support.h"

namespace kx {
namespace {

constexpr int kLimitMs = 30000;  // only a program or a wait that never ends reaches it

int LinesWith(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(WaitSignalE2eTest, ASignalNameThatIsAFileOfTheJobIsNeverDeleted) {
    // Each name is a file the job uses; old.sig is a leftover of an earlier run.
    const char* const names[] = {"slot.nc", "kirvex.ini", "vmc.ctl", "tools.ttl", "out.dmf", "kirvex.log"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        JobFolder f;
        f.dir.write("vmc.ctl", std::string(kController) + "WAIT M-CODE = 100, " + name + ", 101, old.sig\n");
        f.dir.write("old.sig", "");
        if (!std::filesystem::exists(f.dir.file(name))) f.dir.write(name, "kept\n");
        const std::string before = test::ReadFileBytes(f.dir.file(name));
        ASSERT_EQ(test::RunKirvex(f.dir, BoxJob("slot.nc", "out.dmf")), 0) << f.out() << f.log();
        EXPECT_FALSE(std::filesystem::exists(f.dir.file("old.sig")));
        ASSERT_TRUE(std::filesystem::exists(f.dir.file(name)));
        // The outputs are written by the job itself; the inputs keep their bytes.
        if (std::string(name) != "out.dmf" && std::string(name) != "kirvex.log") {
            EXPECT_EQ(test::ReadFileBytes(f.dir.file(name)), before);
        }
        EXPECT_EQ(LinesWith(f.log(), std::string("WAIT M-CODE: ") + name +
                                         " is a file of this job; it is not deleted."),
                  1)
            << f.log();
    }
}

// Waits until done() holds; false when the limit passed first.
bool WaitFor(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLimitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// "Cpus_allowed_list" of a status file of /proc.
std::string CpusAllowed(const std::string& statusPath) {
    std::ifstream in(statusPath);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Cpus_allowed_list:", 0) == 0) {
            std::string v = line.substr(line.find(':') + 1);
            v.erase(0, v.find_first_not_of(" \t"));
            return v;
        }
    return {};
}

// The threads of a process: the status files of the main thread and of the cutting workers, the
// main thread's first (a sanitizer's own threads are not the program's).
std::vector<std::string> ThreadStatusFiles(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
    std::vector<std::string> out = {tasks + std::to_string(pid) + "/status"};
    for (const auto& e : std::filesystem::directory_iterator(tasks))
        if (test::ReadFileBytes(e.path().string() + "/comm") == "kx-worker\n")
            out.push_back(e.path().string() + "/status");
    return out;
}

TEST(WaitSignalE2eTest, TheGOptionBindsTheWindowsThreadAndLeavesTheWorkersTheirProcessors) {
    cpu_set_t mine;
    CPU_ZERO(&mine);
    ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
    if (CPU_COUNT(&mine) < 2) GTEST_SKIP() << "one processor: there are no cutting workers to look at";
    const std::string all = CpusAllowed("/proc/self/status");
    // The second processor of ours, which -G1 names.
    int second = -1;
    for (int cpu = 0, seen = 0; cpu < CPU_SETSIZE && second < 0; ++cpu)
        if (CPU_ISSET(cpu, &mine) && seen++ == 1) second = cpu;

    JobFolder f;
    // The first of two partner instances whose partner never comes: its run waits at the first
    // sync point, its cutting workers started and parked, until it is stopped.
    // It cuts in three bands: the window's thread and two workers.
    f.dir.write("kirvex.ini", std::string(kSettings) +
                                  "threadnc=3\n[Sync]\nSYNC MODE=SYNC\nSHARE NAME=KXAFFINITY" +
                                  std::to_string(::getpid()) + "\nSYNC TOTAL=2\nSYNC NO=1\n");
    std::vector<std::string> args = BoxJob("slot.nc", "out.dmf");
    args.insert(args.begin(), "-G1");
    const pid_t pid = test::StartKirvex(f.dir, args);
    ASSERT_GT(pid, 0);
    // What each thread may run on once the workers are there and running their own code.
    std::vector<std::string> allowed;
    const bool settled = WaitFor([&] {
        allowed.clear();
        std::error_code gone;
        if (!std::filesystem::exists("/proc/" + std::to_string(pid) + "/task", gone)) return false;
        for (const std::string& status : ThreadStatusFiles(pid)) allowed.push_back(CpusAllowed(status));
        if (allowed.size() < 3 || allowed[0] != std::to_string(second)) return false;
        for (std::size_t i = 1; i < allowed.size(); ++i)
            if (allowed[i] != all) return false;
        return true;
    });
    ::kill(pid, SIGTERM);
    // Stopped as the abort key stops a run: the unattended job fails.
    EXPECT_EQ(test::WaitKirvex(pid, kLimitMs), 255) << f.out() << f.log();
    ASSERT_FALSE(allowed.empty());
    EXPECT_TRUE(settled) << "the window's thread may run on " << allowed[0] << ", the first worker on "
                         << (allowed.size() > 1 ? allowed[1] : std::string("(no worker)"));
}

}  // namespace
}  // namespace kx
