#pragma once
// Running the built program as a user's script would: in a folder of its own, with an argument
// vector (never through a shell), standard input from a file or nothing, standard output and
// error into "out.txt" of that folder, optionally within a time limit.

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/dmf_file.h"
#include "support/test_support.h"

namespace kx::test {

// Starts program in folder (with its trailing "/") with the arguments, standard input from the
// file input, standard output and error into "out.txt" of the folder. environment holds NAME=VALUE
// entries added to the program's environment; the program runs on its headless back end unless an
// entry names another (KIRVEX_BACKEND=qt). A fileSizeLimit above 0 caps every file the program
// writes at that many bytes, as ulimit -f does (SIGXFSZ keeps its default: a program that does not
// see to it is killed at the first write beyond the limit). Answers the child's process id, or -1.
inline pid_t StartProgramIn(const std::string& folder, const std::string& program,
                            const std::vector<std::string>& arguments, const std::string& input,
                            const std::vector<std::string>& environment = {}, long fileSizeLimit = 0) {
    const std::string output = folder + "out.txt";
    const std::string dirPath = folder;
    std::vector<std::string> args;
    args.emplace_back(program);
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e) envStrings.emplace_back(*e);
    bool backendGiven = false;
    for (const std::string& e : environment) backendGiven = backendGiven || e.starts_with("KIRVEX_BACKEND=");
    if (!backendGiven) envStrings.emplace_back("KIRVEX_BACKEND=headless");
    envStrings.insert(envStrings.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // The child: only async-signal-safe calls until exec.
        RestoreDefaultSignals();
        if (chdir(dirPath.c_str()) != 0) _exit(126);
        const int in = open(input.c_str(), O_RDONLY);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        if (fileSizeLimit > 0) {
            // Only the limit a shell's ulimit -f sets: what SIGXFSZ does is the program's own affair.
            struct rlimit limit;
            limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(fileSizeLimit);
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// The built kirvex (KX_PROGRAM) started in folder; script (when not empty) is its standard input,
// otherwise /dev/null (no script: the program ends once its command line's work is done).
inline pid_t StartKirvexIn(const std::string& folder, const std::vector<std::string>& arguments,
                           const std::string& input, const std::vector<std::string>& environment = {},
                           long fileSizeLimit = 0) {
    return StartProgramIn(folder, KX_PROGRAM, arguments, input, environment, fileSizeLimit);
}

inline pid_t StartKirvex(const TempDir& dir, const std::vector<std::string>& arguments,
                         const std::string& script = "", const std::vector<std::string>& environment = {},
                         long fileSizeLimit = 0) {
    const std::string input = script.empty() ? std::string("/dev/null") : dir.write("script.txt", script);
    return StartKirvexIn(dir.path(), arguments, input, environment, fileSizeLimit);
}

// A run that did not end within its limit (it was killed).
constexpr int kTimedOut = -2000;

// Waits for the child: its exit status (0-255), -1000 when it did not exit normally, or kTimedOut
// when it was still running after limitMs (-1: no limit), in which case it is killed. The limit
// only guards the suite against a program that never ends; it measures nothing.
inline int WaitKirvex(pid_t pid, int limitMs = -1) {
    if (pid < 0) return -1000;
    int status = 0;
    for (int waited = 0;; waited += 5) {
        const pid_t done = waitpid(pid, &status, limitMs < 0 ? 0 : WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) return -1000;
        if (limitMs >= 0 && waited >= limitMs) {
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return kTimedOut;
        }
        if (limitMs >= 0) usleep(5000);
    }
    if (!WIFEXITED(status)) return -1000;
    return WEXITSTATUS(status);
}

// Runs program in dir and answers its exit status as WaitKirvex does.
inline int RunProgramIn(const TempDir& dir, const std::string& program,
                        const std::vector<std::string>& arguments, const std::string& script = "",
                        const std::vector<std::string>& environment = {}, long fileSizeLimit = 0) {
    const std::string input = script.empty() ? std::string("/dev/null") : dir.write("script.txt", script);
    return WaitKirvex(StartProgramIn(dir.path(), program, arguments, input, environment, fileSizeLimit));
}

inline int RunKirvex(const TempDir& dir, const std::vector<std::string>& arguments,
                     const std::string& script = "", const std::vector<std::string>& environment = {},
                     long fileSizeLimit = 0) {
    return RunProgramIn(dir, KX_PROGRAM, arguments, script, environment, fileSizeLimit);
}

// RunKirvex with a limit: kTimedOut when the program had to be killed.
inline int RunKirvexWithin(int limitMs, const TempDir& dir, const std::vector<std::string>& arguments,
                           const std::string& script = "") {
    return WaitKirvex(StartKirvex(dir, arguments, script), limitMs);
}

// The heights of a DMF file the program wrote, read back through the model's own reader.
struct DmfHeights {
    int nx = 0, ny = 0;
    double origin[3] = {0, 0, 0};
    double pitch = 0.0;
    std::vector<float> z;
    float at(int ix, int iy) const { return z[static_cast<std::size_t>(iy) * nx + ix]; }
    // The cell nearest to the point (x, y) measured from the grid origin.
    float atPoint(double x, double y) const {
        return at(static_cast<int>(std::lround(x / pitch)), static_cast<int>(std::lround(y / pitch)));
    }
};

inline bool ReadDmfHeights(const std::string& path, DmfHeights& out) {
    if (OpenDmfFile(path) == nullptr) return false;
    bool ok = ReadDmfHeader(out.origin, out.nx, out.ny) == 1 && out.nx > 0 && out.ny > 0;
    if (ok) {
        out.z.assign(static_cast<std::size_t>(out.nx) * out.ny, 0.0f);
        ok = ReadDmfGridInto(out.nx, out.ny, out.pitch, out.z.data()) == 1;
    }
    CloseDmfFile();
    return ok;
}

}  // namespace kx::test
