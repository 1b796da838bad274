// The NC program opened in the user's editor by the built program: the editor (a program that
// records how it was started) gets the path as one argument whatever characters it holds,
// nothing in the path is run, and none of the program's open files is passed on.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_jobs.h"
#include "e2e/e2e_support.h"
#include "platform/files.h"
#include "support/test_support.h"

namespace kx {
namespace {

TEST(EditorE2eTest, ThePathArrivesAsOneArgumentAndNothingInItRuns) {
    JobFolder f;
    const std::string name = "a b \"q\";$(touch ran)&`touch ran2`.nc";
    f.dir.write(name, kSlot);
    f.dir.write("kirvex.ini", std::string(kSettings) + "[ExecEditor]\nEXEC_PROGRAM=" + KX_ARGV_RECORD +
                                  "\nEXEC_OPTION=--line=%2 %1\n");
    // Chosen in the NC open dialog (32771), then Edit NC (32813).
    ASSERT_EQ(test::RunKirvex(f.dir, {"-T", "tools.ttl", "-C", "vmc.ctl"},
                              "file " + f.dir.file(name) + "\ncommand 32771\ncommand 32813\nclose\n"),
              0)
        << f.out();
    // The editor runs on its own: wait for its record (it renames the file into place whole).
    const std::string record = f.dir.file("argv.txt");
    for (int i = 0; i < 500 && !platform::FileExists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // %2 is the interpreter's line: the selection's pre-scan read all twelve lines of the slot.
    EXPECT_EQ(test::ReadFileBytes(record), "2\n<--line=12>\n<" + f.dir.file(name) + ">\ndescriptors 0\n") << f.out();
    EXPECT_FALSE(platform::FileExists(f.dir.file("ran")));
    EXPECT_FALSE(platform::FileExists(f.dir.file("ran2")));
}

// The children of pid, as "<pid> <state>" (state Z: ended, not yet collected).
std::vector<std::string> ChildrenOf(pid_t pid) {
    std::vector<std::string> out;
    DIR* d = opendir("/proc");
    if (d == nullptr) return out;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid ...: the name may hold blanks and parentheses.
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        long parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) != 2) continue;
        if (parent == pid) out.push_back(std::string(e->d_name) + " " + state);
    }
    closedir(d);
    return out;
}

TEST(EditorE2eTest, AnEditorThatEndsIsNotLeftBehindAsAZombie) {
    JobFolder f;
    f.dir.write("kirvex.ini", std::string(kSettings) + "[ExecEditor]\nEXEC_PROGRAM=" + KX_ARGV_RECORD + "\n");
    // Chosen, opened in the editor, then the program stays open with nothing to do.
    const pid_t pid = test::StartKirvex(
        f.dir, {"-T", "tools.ttl", "-C", "vmc.ctl"},
        "file " + f.dir.file("slot.nc") + "\ncommand 32771\ncommand 32813\nwait 120000\nclose\n");
    ASSERT_GT(pid, 0);
    const std::string record = f.dir.file("argv.txt");
    for (int i = 0; i < 6000 && !platform::FileExists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(platform::FileExists(record)) << f.out();
    // The editor has done its work and ends: nothing of it may stay among the program's children.
    std::vector<std::string> children = ChildrenOf(pid);
    for (int i = 0; i < 1000 && !children.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        children = ChildrenOf(pid);
    }
    EXPECT_TRUE(children.empty()) << children.front();
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_NE(test::WaitKirvex(pid, 60000), test::kTimedOut);
}

}  // namespace
}  // namespace kx
