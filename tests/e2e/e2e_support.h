#pragma once
// Running the built program as a user's script would: in a folder of its own, with an argument
// vector (never through a shell), standard input from a file or nothing, standard output and
// error into "out.txt" of that folder, optionally within a time limit.

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace kx::test {

// Starts KX_PROGRAM in dir with the arguments; script (when not empty) is its standard input,
// otherwise /dev/null (no script: the program ends once its command line's work is done).
// environment holds NAME=VALUE entries added to the program's environment; the program runs on its
// headless back end unless an entry names another (KIRVEX_BACKEND=qt). Answers the child's
// process id, or -1.
// The same in any folder (with its trailing "/"), standard input from the file input.
inline pid_t StartKirvexIn(const std::string& folder, const std::vector<std::string>& arguments,
                           const std::string& input, const std::vector<std::string>& environment = {}) {
    const std::string output = folder + "out.txt";
    const std::string dirPath = folder;
    std::vector<std::string> args;
    args.emplace_back(KX_PROGRAM);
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
        if (chdir(dirPath.c_str()) != 0) _exit(126);
        const int in = open(input.c_str(), O_RDONLY);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

inline pid_t StartKirvex(const TempDir& dir, const std::vector<std::string>& arguments,
                         const std::string& script = "", const std::vector<std::string>& environment = {}) {
    const std::string input = script.empty() ? std::string("/dev/null") : dir.write("script.txt", script);
    return StartKirvexIn(dir.path(), arguments, input, environment);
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

inline int RunKirvex(const TempDir& dir, const std::vector<std::string>& arguments,
                     const std::string& script = "", const std::vector<std::string>& environment = {}) {
    return WaitKirvex(StartKirvex(dir, arguments, script, environment));
}

// RunKirvex with a limit: kTimedOut when the program had to be killed.
inline int RunKirvexWithin(int limitMs, const TempDir& dir, const std::vector<std::string>& arguments,
                           const std::string& script = "") {
    return WaitKirvex(StartKirvex(dir, arguments, script), limitMs);
}

}  // namespace kx::test
