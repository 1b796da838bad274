// Signals sent to the built program while it is busy with a long piece of work: a fast run in a
// stepped move, the report's pre-scan, an offset job, the export of the -O file. Each must end
// the work as the abort key does, write its line to kirvex.log and fail the unattended job,
// leaving the files it did not finish as they were. Every case has a time limit that fails it
// instead of hanging the suite; the moment of the signal is chosen by what the program has done
// (its run line, its open program, its threads, the bytes it wrote), never by a delay.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "e2e/e2e_jobs.h"
#include "e2e/e2e_support.h"
#include "model/dmf_file.h"
#include "model/services.h"
#include "model/work_define.h"
#include "model/work_grid.h"
#include "platform/files.h"
#include "support/test_support.h"

namespace kx {
namespace {

constexpr int kLimitMs = 60000;  // far beyond any stopped case; the unstopped work takes far longer
constexpr const char* kOld = "what the file held before the job";

// What shows that the long work is under way.
using Marker = std::function<bool(pid_t pid, const test::TempDir& dir)>;

// The program holds a file of this name open.
Marker HoldsOpen(const std::string& name) {
    return [name](pid_t pid, const test::TempDir&) {
        const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
        DIR* d = opendir(folder.c_str());
        if (d == nullptr) return false;
        bool found = false;
        while (dirent* e = readdir(d)) {
            char target[4096];
            const ssize_t n = readlink((folder + "/" + e->d_name).c_str(), target, sizeof target - 1);
            if (n <= 0) continue;
            target[n] = '\0';
            found = found || std::string(target).ends_with("/" + name);
        }
        closedir(d);
        return found;
    };
}

// The program holds the file of this name open and has read it to its end (a program padded
// beyond the reader's buffer: the blocks of its last buffer are being carried out).
Marker ReadToItsEnd(const std::string& name) {
    return [name](pid_t pid, const test::TempDir& dir) {
        const long long size = static_cast<long long>(test::ReadFileBytes(dir.file(name)).size());
        const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
        DIR* d = opendir(folder.c_str());
        if (d == nullptr) return false;
        bool done = false;
        while (dirent* e = readdir(d)) {
            char target[4096];
            const ssize_t n = readlink((folder + "/" + e->d_name).c_str(), target, sizeof target - 1);
            if (n <= 0) continue;
            target[n] = '\0';
            if (!std::string(target).ends_with("/" + name)) continue;
            std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + e->d_name);
            std::string key;
            long long pos = -1;
            while (info >> key >> pos)
                if (key == "pos:") break;
            done = done || pos == size;
        }
        closedir(d);
        return done;
    };
}

// The program runs at least this many threads (its offset workers).
Marker RunsThreads(int count) {
    return [count](pid_t pid, const test::TempDir&) {
        DIR* d = opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
        if (d == nullptr) return false;
        int n = 0;
        while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
        return n >= count;
    };
}

// The program has written at least this many bytes (the export is under way).
Marker HasWritten(long long bytes) {
    return [bytes](pid_t pid, const test::TempDir&) {
        std::ifstream io("/proc/" + std::to_string(pid) + "/io");
        std::string key;
        long long value = 0;
        while (io >> key >> value)
            if (key == "wchar:") return value >= bytes;
        return false;
    };
}

struct SignalCase {
    const char* name;
    int signal;
    std::vector<std::string> args;
    Marker marker;
    std::string log;                         // the whole log as a pattern
    std::vector<std::string> keptFiles;      // files that must still hold kOld
    std::vector<std::string> absentFiles;    // files that must not exist
    const char* noLeftoverPrefix = nullptr;  // no file of the folder may begin with it
};

void RunSignalCases(const std::vector<SignalCase>& cases, const std::function<void(JobFolder&)>& prepare) {
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.name);
        JobFolder f;
        prepare(f);
        for (const std::string& kept : c.keptFiles) f.dir.write(kept, kOld);
        const pid_t pid = test::StartKirvex(f.dir, c.args);
        ASSERT_GT(pid, 0);
        bool started = false, ended = false;
        int early = 0;
        for (int i = 0; i < kLimitMs / 5 && !started && !ended; ++i) {
            started = c.marker(pid, f.dir);
            if (started) break;
            ended = waitpid(pid, &early, WNOHANG) == pid;
            if (!ended) usleep(5000);
        }
        if (!started) {
            if (!ended) test::WaitKirvex(pid, 0);
            FAIL() << "the work never got under way (wait status " << early << ")\n" << f.out() << f.log();
        }
        ASSERT_EQ(kill(pid, c.signal), 0);
        const int status = test::WaitKirvex(pid, kLimitMs);
        ASSERT_NE(status, test::kTimedOut) << "the signal did not stop the work";
        EXPECT_EQ(status, 255) << f.out() << f.log();
        EXPECT_TRUE(std::regex_match(f.log(), std::regex(c.log))) << f.log();
        for (const std::string& kept : c.keptFiles)
            EXPECT_EQ(test::ReadFileBytes(f.dir.file(kept)), kOld) << kept;
        for (const std::string& absent : c.absentFiles)
            EXPECT_FALSE(platform::FileExists(f.dir.file(absent))) << absent;
        if (c.noLeftoverPrefix != nullptr) {
            DIR* d = opendir(f.dir.path().c_str());
            ASSERT_NE(d, nullptr);
            while (dirent* e = readdir(d)) {
                const std::string entry = e->d_name;
                EXPECT_FALSE(entry.starts_with(c.noLeftoverPrefix) && entry != c.noLeftoverPrefix) << entry;
            }
            closedir(d);
        }
    }
}

// A ramp 410 mm long through a 400 mm block at a cell of 0.05 mm and a move pitch of a hundredth of
// it: a flat end mill steps an inclined move even in a fast run, 820,000 cuts of 31,000 cells. The
// comment lines before it carry the ramp past the reader's first buffer.
std::string Ramp() {
    std::string p = "%\nO0003\nG21 G17 G40 G49 G80 G90\nT1 M06\nS5000 M03\nG00 X-10. Y15.\nG43 Z25. H1\n";
    for (int i = 0; i < 1000; ++i) p += "(PADDING)\n";
    return p + "G01 Z15. F500\nG01 X400. Z10.\nG00 Z50.\nM30\n%\n";
}
const std::vector<std::string> kRampJob = {
    "-T", "tools.ttl", "-C", "vmc.ctl", "-D(400,30,20,0,0,0)", "-P(0.05,0.0005)", "ramp.nc"};

std::vector<std::string> With(std::vector<std::string> args, std::vector<std::string> more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST(SignalStopE2eTest, FastRunsStopInALongSteppedMove) {
    const std::string stopped = ".*ramp\\.nc - Stopped by ";
    RunSignalCases(
        {
            {"-X6f, SIGTERM",
             SIGTERM,
             With(kRampJob, {"-X6f"}),
             ReadToItsEnd("ramp.nc"),
             kStamp + stopped + "SIGTERM\\.\n",
             {},
             {}},
            {"-X6f, SIGINT",
             SIGINT,
             With(kRampJob, {"-X6f"}),
             ReadToItsEnd("ramp.nc"),
             kStamp + stopped + "SIGINT\\.\n",
             {},
             {}},
            // A closed terminal: the job ends with its line instead of being killed without one.
            {"-X6f, SIGHUP",
             SIGHUP,
             With(kRampJob, {"-X6f"}),
             ReadToItsEnd("ramp.nc"),
             kStamp + stopped + "SIGHUP\\.\n",
             {},
             {}},
            // An attended run writes no log; the aborted run still fails the process.
            {"-X4f, SIGTERM", SIGTERM, With(kRampJob, {"-X4f"}), ReadToItsEnd("ramp.nc"), "", {}, {}},
            {"-X5f, SIGTERM",
             SIGTERM,
             With(kRampJob, {"-X5f"}),
             ReadToItsEnd("ramp.nc"),
             kStamp + stopped + "SIGTERM\\.\n",
             {},
             {}},
            {"-X6 (not fast), SIGHUP",
             SIGHUP,
             With(kRampJob, {"-X6"}),
             ReadToItsEnd("ramp.nc"),
             kStamp + stopped + "SIGHUP\\.\n",
             {},
             {}},
        },
        [](JobFolder& f) { f.dir.write("ramp.nc", Ramp()); });
}

TEST(SignalStopE2eTest, TheReportsPreScanStopsAndWritesNoReport) {
    // 10^8 drilled holes 1 um apart: a pre-scan of minutes. The report of an earlier job stays.
    const std::string holes =
        "%\nO0004\nG21 G17 G40 G49 G80 G90\nT1 M06\nS5000 M03\nG00 X0. Y0. Z50.\n"
        "G91 G81 X0.001 Z-1. R-49. F100 L100000000\nG80 G90\nM30\n%\n";
    const std::string stopped = ".*holes\\.nc - Stopped by ";
    const std::vector<std::string> job = {"-T", "tools.ttl", "-C", "vmc.ctl", "holes.nc", "-V6"};
    RunSignalCases(
        {
            {"SIGINT",
             SIGINT,
             job,
             HoldsOpen("holes.nc"),
             kStamp + stopped + "SIGINT\\.\n",
             {"verify.txt"},
             {}},
            {"SIGTERM",
             SIGTERM,
             job,
             HoldsOpen("holes.nc"),
             kStamp + stopped + "SIGTERM\\.\n",
             {"verify.txt"},
             {}},
            {"SIGHUP",
             SIGHUP,
             job,
             HoldsOpen("holes.nc"),
             kStamp + stopped + "SIGHUP\\.\n",
             {"verify.txt"},
             {}},
        },
        [&holes](JobFolder& f) {
            f.dir.write("holes.nc", holes);
            f.dir.write("kirvex.ini",
                        std::string(kSettings) + "[OUTPUTdata]\nTarget_VERIFYdir=" + f.dir.path() + "\n");
        });
}

// A 100 x 100 mm workpiece at 0.1 mm with a ridge every 10 mm, as a DMF grid.
void WriteRidgedWork(const std::string& path) {
    ResetServices();
    ResetWorkGridSettings();
    const double mn[3] = {0.0, 0.0, 0.0}, mx[3] = {100.0, 100.0, 20.0};
    ASSERT_EQ(DefineWorkFromBox(mn, mx, 0.1), 1);
    for (int j = 0; j < g_gridNy; ++j)
        for (int i = 0; i < g_gridNx; i += 100) g_workZ[static_cast<std::size_t>(j) * g_gridNx + i] = 25.0f;
    g_modelMax[2] = 25.0;
    g_modelKind = MODEL_GRID;
    ASSERT_EQ(WriteDmfFile(path), DMF_WRITE_OK);
    ResetWorkGrid();
    ResetServices();
}

TEST(SignalStopE2eTest, AnOffsetJobStopsAndLeavesTheOutputAlone) {
    // A normal offset by 5 mm of a million cells, a disc of 7,800 cells each, on two threads.
    const std::string stopped = ".*ridged\\.dmf - Stopped by ";
    const std::vector<std::string> job = {"-D", "ridged.dmf", "-XON", "5", "-O", "out.dmf"};
    RunSignalCases(
        {
            {"SIGTERM",
             SIGTERM,
             job,
             RunsThreads(3),
             kStamp + stopped + "SIGTERM\\.\n",
             {"out.dmf"},
             {},
             "out.dmf"},
            {"SIGINT",
             SIGINT,
             job,
             RunsThreads(3),
             kStamp + stopped + "SIGINT\\.\n",
             {"out.dmf"},
             {},
             "out.dmf"},
        },
        [](JobFolder& f) {
            WriteRidgedWork(f.dir.file("ridged.dmf"));
            f.dir.write("kirvex.ini", std::string(kSettings) + "MULTI THREAD=2\n");
        });
}

TEST(SignalStopE2eTest, AnExportStopsAndKeepsTheOldFile) {
    // A 3000 x 3000 mm block at 1 mm written as VRML faces: a line per cell, 9 million lines. The
    // signal comes once the first 8 MB of it are written: the old file stays, no temporary one.
    const std::vector<std::string> job = {"-T",      "tools.ttl", "-C",  "vmc.ctl", "-D(3000,3000,20,0,0,0)",
                                          "-P(1,1)", "slot.nc",   "-X6", "-O",      "out.wrl"};
    const std::string log = "(" + kStamp + ".*out\\.wrl - Stopped by SIGTERM\\.\n" + kStamp +
                            ".*slot\\.nc\n|" + kStamp + ".*slot\\.nc\n" + kStamp +
                            ".*out\\.wrl - Stopped by SIGTERM\\.\n)";
    RunSignalCases({{"SIGTERM", SIGTERM, job, HasWritten(8 << 20), log, {"out.wrl"}, {}, "out.wrl"}},
                   [](JobFolder&) {});
}

TEST(SignalStopE2eTest, ASimulatorPluginRunStopsBetweenItsBlocks) {
    // 10^8 drilled holes, each handed to the library move by move: the record of them grows
    // until the signal comes.
    const std::string build = test::BuildFolder();
    const std::string program =
        "%\nO0005\nG21 G17 G40 G49 G80 G90\nT1 M06\nS5000 M03\nG00 X0. Y0. Z50.\n"
        "G91 G81 X0.001 Z-1. R-49. F100 L100000000\nG80 G90\nM30\n%\n";
    const Marker recordGrew = [](pid_t, const test::TempDir& dir) {
        return test::ReadFileBytes(dir.file("kxsim.log")).size() > 100000;
    };
    const std::vector<std::string> job = {"-T",        "tools.ttl", "-C",   "vmc.ctl", "-D(40,30,20,0,0,0)",
                                          "-P(1,0.5)", "long.nc",   "-X6s1"};
    RunSignalCases(
        {{"SIGTERM", SIGTERM, job, recordGrew, kStamp + ".*long\\.nc - Stopped by SIGTERM\\.\n", {}, {}}},
        [&](JobFolder& f) {
            f.dir.write("long.nc", program);
            f.dir.write("kirvex.ini", std::string(kSettings) + "[Plugin]\nFOLDER=" + build + "/plugins\n");
        });
}

}  // namespace
}  // namespace kx
