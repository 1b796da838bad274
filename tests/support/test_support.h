#pragma once
// Helpers shared by the test programs.

#include <signal.h>
#include <sys/resource.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/surface.h"

namespace kx::test {

// A fresh temporary folder, removed with everything in it when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // The folder with a trailing "/".
    const std::string& path() const { return path_; }
    // path() + name.
    std::string file(const std::string& name) const { return path_ + name; }
    // Writes a file in the folder and returns its path.
    std::string write(const std::string& name, const std::string& bytes) const;

private:
    std::string path_;
};

// Changes the current folder for the lifetime of the object.
class ScopedCurrentDir {
public:
    explicit ScopedCurrentDir(const std::string& folder);
    ~ScopedCurrentDir();

private:
    std::string previous_;
};

// Holds the size of any file this process writes to a limit (RLIMIT_FSIZE) for the lifetime of the
// object: a write beyond it fails as on a full disk, without the signal that would end the test.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit old_{};
    struct sigaction oldSignal_{};
};

// A PPM (P6) picture as pdftoppm writes it; false when the file is not one.
bool ReadPpm(const std::string& path, platform::Surface& out);
// Runs a program with these arguments (looked up on PATH) and waits: its exit status, or -1.
int RunTool(std::vector<std::string> args);

// In a forked child before exec: every signal back to its default action and none blocked, as a
// shell starts a program. What the test process ignores for itself (a pipe's SIGPIPE, say) must
// not reach the program under test. Async-signal-safe.
void RestoreDefaultSignals();

// Sets a file's last-write time, in nanoseconds since the epoch.
void SetFileTime(const std::string& path, std::int64_t nanoseconds);
// The names in a folder, sorted.
std::vector<std::string> FolderNames(const std::string& folder);

// The path of a file in tests/fixtures.
std::string FixturePath(const std::string& name);
// The build folder (no trailing "/"), where the sample and faulty plug-ins are built. Known at
// compile time, so a test binary finds them whether ctest or a person starts it.
std::string BuildFolder();
// The whole content of a file ("" when it cannot be read).
std::string ReadFileBytes(const std::string& path);

}  // namespace kx::test
