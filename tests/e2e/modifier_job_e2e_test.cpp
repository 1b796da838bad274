// The -Xkxmod job of the built program with the sample modifier (one millimetre off the top) and
// with one that answers a grid larger than its buffers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/e2e_jobs.h"
#include "e2e/e2e_support.h"
#include "support/test_support.h"

namespace kx {
namespace {

TEST(ModifierJobE2eTest, TheSampleTakesOneMillimetreOffAndAnOversizedAnswerChangesNothing) {
    const std::string build = test::BuildFolder();
    JobFolder f;
    // The slotted block: top 20, the slot along Y 15 at 15.
    ASSERT_EQ(test::RunKirvex(f.dir, BoxJob("slot.nc", "slotted.dmf")), 0) << f.out() << f.log();
    test::DmfHeights slotted;
    ASSERT_TRUE(test::ReadDmfHeights(f.dir.file("slotted.dmf"), slotted));
    ASSERT_FLOAT_EQ(slotted.at(5, 5), 20.0f);
    ASSERT_FLOAT_EQ(slotted.at(20, 15), 15.0f);

    struct Case {
        const char* folder;
        float top, slot;   // heights expected at (5, 5) and (20, 15)
        const char* log;   // a piece of the log, or ""
    };
    const Case cases[] = {
        {"/plugins", 19.0f, 15.0f, ""},
        {"/plugin_cases/mod_oversized", 20.0f, 15.0f, "more than its buffers hold; the work is left as it was."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        f.dir.write("kirvex.ini", std::string(kSettings) + "[Plugin]\nFOLDER=" + build + c.folder + "\n");
        ASSERT_EQ(test::RunKirvex(f.dir, {"-T", "tools.ttl", "-C", "vmc.ctl", "slotted.dmf", "-Xkxmod", "-O",
                                          "modified.dmf"}),
                  0)
            << f.out() << f.log();
        test::DmfHeights h;
        ASSERT_TRUE(test::ReadDmfHeights(f.dir.file("modified.dmf"), h)) << f.out() << f.log();
        EXPECT_EQ(h.nx, slotted.nx);
        EXPECT_EQ(h.ny, slotted.ny);
        EXPECT_FLOAT_EQ(h.at(5, 5), c.top);
        EXPECT_FLOAT_EQ(h.at(20, 15), c.slot);
        if (*c.log != '\0') {
            EXPECT_NE(f.log().find(c.log), std::string::npos) << f.log() << f.out();
        }
    }
}

}  // namespace
}  // namespace kx
