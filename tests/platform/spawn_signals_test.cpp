// A program the program starts (an editor, an opener) gets the signals as a shell would give them:
// the program itself ignores SIGXFSZ (a write past a file-size limit must fail, not kill it), but
// that is no business of the program it starts.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "platform/process.h"
#include "support/test_support.h"

namespace kx::platform {
namespace {

// The SigIgn mask of /proc/<pid>/status as a number (bit n - 1 for signal n).
unsigned long long IgnoredMask(const std::string& status) {
    const std::size_t at = status.find("SigIgn:");
    if (at == std::string::npos) return ~0ull;
    return std::strtoull(status.c_str() + at + 7, nullptr, 16);
}

TEST(SpawnSignalsTest, AStartedProgramDoesNotInheritTheIgnoredFileSizeSignal) {
    test::TempDir dir;
    // The program's own setting, as its entry makes it; put back below.
    struct sigaction ignore {
    }, before{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &before), 0);
    const bool started = SpawnProgram(
        "/bin/sh", {"-c", "cat /proc/self/status > status.txt.part && mv status.txt.part status.txt"},
        dir.path());
    ::sigaction(SIGXFSZ, &before, nullptr);
    ASSERT_TRUE(started);
    // Only a guard against a shell that never runs.
    for (int i = 0; i < 1000 && !FileExists(dir.file("status.txt")); ++i) ::usleep(10000);
    const std::string status = test::ReadFileBytes(dir.file("status.txt"));
    ASSERT_NE(status.find("SigIgn:"), std::string::npos) << status;
    EXPECT_EQ(IgnoredMask(status) & (1ull << (SIGXFSZ - 1)), 0ull) << status;
}

}  // namespace
}  // namespace kx::platform
