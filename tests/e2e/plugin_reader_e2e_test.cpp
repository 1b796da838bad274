// The built program with the sample reader plug-in named by the settings' plug-in folder: a
// program of the reader's kind is machined as its G-code twin is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/e2e_jobs.h"
#include "e2e/e2e_support.h"
#include "support/test_support.h"

namespace kx {
namespace {

// The moves of the slot program (slot.nc) as the sample reader's lines: tool 1, a rapid over the
// start, down to Z 15 and along X to 50, then up.
constexpr const char* kSlotMoves =
    "1001 0 0 0 0 0 0 17 0\n"
    "0 -10 15 25 0 0 0 17 0\n"
    "1 -10 15 15 0 0 0 17 500\n"
    "1 50 15 15 0 0 0 17 500\n"
    "0 50 15 50 0 0 0 17 0\n";

TEST(PluginReaderE2eTest, AReaderProgramCutsAsItsGCodeTwin) {
    const std::string build = test::BuildFolder();
    JobFolder f;
    f.dir.write("kirvex.ini", std::string(kSettings) + "[Plugin]\nFOLDER=" + build + "/plugins\n");
    f.dir.write("slot.kxp", kSlotMoves);
    ASSERT_EQ(test::RunKirvex(f.dir, BoxJob("slot.nc", "gcode.dmf")), 0) << f.out() << f.log();
    ASSERT_EQ(test::RunKirvex(f.dir, BoxJob("slot.kxp", "reader.dmf")), 0) << f.out() << f.log();
    const std::string gcode = test::ReadFileBytes(f.dir.file("gcode.dmf"));
    ASSERT_FALSE(gcode.empty());
    EXPECT_EQ(test::ReadFileBytes(f.dir.file("reader.dmf")), gcode);
    // The twins cut: a reader program of the rapid alone leaves another work.
    f.dir.write("rapid.kxp", "1001 0 0 0 0 0 0 17 0\n0 50 15 50 0 0 0 17 0\n");
    ASSERT_EQ(test::RunKirvex(f.dir, BoxJob("rapid.kxp", "rapid.dmf")), 0) << f.out() << f.log();
    EXPECT_NE(test::ReadFileBytes(f.dir.file("rapid.dmf")), gcode);
}

}  // namespace
}  // namespace kx
