#pragma once
// Running the built program as a user's script would: in a folder of its own, with an argument
// vector (never through a shell), standard input from a file or nothing, standard output and
// error into "out.txt" of that folder.

#include <errno.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace kx::test {

// Runs KX_PROGRAM in dir with the arguments; script (when not empty) is its standard input,
// otherwise /dev/null. Answers the exit status (0-255), or -1000 when it did not exit normally.
// environment holds NAME=VALUE entries added to the program's environment; the program runs on its
// headless back end unless an entry names another (KIRVEX_BACKEND=qt).
inline int RunKirvex(const TempDir& dir, const std::vector<std::string>& arguments,
                     const std::string& script = "", const std::vector<std::string>& environment = {}) {
    const std::string input = script.empty() ? std::string("/dev/null") : dir.write("script.txt", script);
    const std::string output = dir.file("out.txt");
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
    if (pid < 0) return -1000;
    if (pid == 0) {
        // The child: only async-signal-safe calls until exec.
        if (chdir(dir.path().c_str()) != 0) _exit(126);
        const int in = open(input.c_str(), O_RDONLY);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1000;
    }
    if (!WIFEXITED(status)) return -1000;
    return WEXITSTATUS(status);
}

}  // namespace kx::test
