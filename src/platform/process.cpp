#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

extern char** environ;

namespace kx::platform {

namespace {
SpawnObserver g_spawnObserver;
}

void SetSpawnObserver(SpawnObserver observer) {
    g_spawnObserver = std::move(observer);
}

bool OpenWithAssociatedProgram(const std::string& target) {
    static const char* const kOpeners[] = {"/usr/bin/xdg-open", "/usr/local/bin/xdg-open"};
    for (const char* opener : kOpeners)
        if (::access(opener, X_OK) == 0) return SpawnProgram(opener, {target}, "");
    return false;
}

std::string OwnExecutablePath() {
    std::vector<char> buf(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return {};
    return std::string(buf.data(), static_cast<std::size_t>(n));
}

std::vector<std::string> SplitArguments(std::string_view text) {
    std::vector<std::string> out;
    std::string current;
    bool inQuotes = false, any = false;
    for (char c : text) {
        if (c == '"') {
            inQuotes = !inQuotes;
            any = true;
        } else if ((c == ' ' || c == '\t') && !inQuotes) {
            if (any) out.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any) out.push_back(current);
    return out;
}

bool SpawnProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& folder, SpawnInput input) {
    if (program.empty() || program.front() != '/') return false;
    if (g_spawnObserver) return g_spawnObserver(program, arguments, folder);
    std::vector<std::string> args;
    args.push_back(program);
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    if (input == SpawnInput::none &&
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    // The started program gets standard input, output and error, none of our files or sockets.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // The signals this process ignores (SIGXFSZ) are the started program's own business again.
    posix_spawnattr_t attributes;
    const bool haveAttributes = posix_spawnattr_init(&attributes) == 0;
    if (haveAttributes) {
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGXFSZ);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    }
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, haveAttributes ? &attributes : nullptr,
                               argv.data(), environ);
    if (haveAttributes) posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    // The program does not wait for what it started, but something must collect its end, or an
    // editor closed by its user would stay a zombie for the rest of the session: a small thread
    // of its own waits for exactly this child (the other children of the process stay theirs).
    try {
        std::thread([pid] {
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the child is collected when the program ends.
    }
    return true;
}

}  // namespace kx::platform
