// The NC program opened in the user's editor by the built program: the editor (a program that
// records how it was started) gets the path as one argument whatever characters it holds,
// nothing in the path is run, and none of the program's open files is passed on.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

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

}  // namespace
}  // namespace kx
