/*
 * Gives tests temporary files, process-wide settings that put themselves back, child processes and
 * readers for what a program left behind. The scoped objects save the old state in their
 * constructor and restore it in their destructor, so nested ones must end in reverse order. The
 * current folder, size limit and signal actions belong to the whole process, so other threads see
 * them too. Set-up failures throw in some helpers, while the readers and the tool runner report
 * failure through their result.
 */
#include "support/test_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace kx::test {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/kxtest.XXXXXX";
    // mkdtemp replaces the six X characters in place, so it needs a writable, null-terminated
    // buffer.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = std::string(buf.data()) + "/";
}

TempDir::~TempDir() {
    // With an error code, a failed removal is ignored and does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const {
    const std::string p = file(name);
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

ScopedCurrentDir::ScopedCurrentDir(const std::string& folder) {
    // The old folder is read before the change; if the change throws, no destructor runs and the
    // folder is as before.
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(folder);
}

ScopedCurrentDir::~ScopedCurrentDir() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
}

std::string FixturePath(const std::string& name) { return std::string(KX_FIXTURES_DIR) + "/" + name; }

std::string BuildFolder() { return KX_BUILD_FOLDER; }

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

ScopedFileSizeLimit::ScopedFileSizeLimit(rlim_t bytes) {
    // The program ignores SIGXFSZ itself; the writer under test runs in this process.
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &oldSignal_);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit lim = old_;
    // Only the soft limit drops. The hard limit stays, so an unprivileged process can raise the
    // soft one again.
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
    // The limit goes back before the signal action, so no write can meet the low limit with
    // SIGXFSZ active.
    setrlimit(RLIMIT_FSIZE, &old_);
    sigaction(SIGXFSZ, &oldSignal_, nullptr);
}

bool ReadPpm(const std::string& path, platform::Surface& out) {
    const std::string bytes = ReadFileBytes(path);
    int w = 0, h = 0, max = 0, used = 0;
    if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &w, &h, &max, &used) != 3 || max != 255) return false;
    // One whitespace byte separates the header from the pixels. "P6 2 1 255" gives used = 10, so
    // pixels start at 11 and a 2 x 1 picture needs 17 bytes.
    const std::size_t start = static_cast<std::size_t>(used) + 1;
    if (w <= 0 || h <= 0 || bytes.size() < start + static_cast<std::size_t>(w) * h * 3) return false;
    out.Resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + start + (y * w + x) * 3;
            out.SetPixel(x, y, platform::MakeColour(p[0], p[1], p[2]));
        }
    return true;
}

int RunTool(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        execvp(argv[0], argv.data());
        // _exit skips the exit handlers and stdio buffers copied from the parent, which exit would
        // run and flush twice.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void RestoreDefaultSignals() {
    for (int s = 1; s < NSIG; ++s) {
        // The system does not let a process change the action of these two.
        if (s == SIGKILL || s == SIGSTOP) continue;
        signal(s, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

void SetFileTime(const std::string& path, std::int64_t nanoseconds) {
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(nanoseconds / 1000000000);
    times[0].tv_nsec = times[1].tv_nsec = static_cast<long>(nanoseconds % 1000000000);
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw std::runtime_error("utimensat failed: " + path);
}

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator promises no order, so sorting makes comparisons repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace kx::test
