// A move pitch far below the cell: the run steps its moves by a hundredth of the cell at the
// finest, so a slot at a pitch of a ten-millionth of a millimetre ends as soon as one at a
// hundredth of the cell, with the same cut, instead of after hours.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "e2e/e2e_jobs.h"
#include "e2e/e2e_support.h"
#include "support/test_support.h"

namespace kx {
namespace {

constexpr int kLimitMs = 120000;  // only a run that never ends reaches it

std::vector<std::string> SlotAt(const std::string& pitches, const std::string& output) {
    return {"-T",    "tools.ttl", "-C",  "vmc.ctl", "-D(40,30,20,0,0,0)",
            pitches, "slot.nc",   "-X6", "-O",      output};
}

TEST(MovePitchE2eTest, AnAbsurdlySmallMovePitchCutsAsAHundredthOfTheCellDoes) {
    JobFolder f;
    // The slot is 60 mm long: 600 million sub-steps at 1e-7, 24,000 at 0.0025.
    ASSERT_EQ(test::RunKirvexWithin(kLimitMs, f.dir, SlotAt("-P(0.25,0.0000001)", "tiny.dmf")), 0)
        << f.out() << f.log();
    ASSERT_EQ(test::RunKirvexWithin(kLimitMs, f.dir, SlotAt("-P(0.25,0.0025)", "floor.dmf")), 0)
        << f.out() << f.log();
    EXPECT_TRUE(test::ReadFileBytes(f.dir.file("tiny.dmf")) == test::ReadFileBytes(f.dir.file("floor.dmf")));

    // The cut itself: the 10 mm end mill at Z 15 along Y 15 leaves every cell whose centre lies
    // less than 5 mm from its path at 15 and every cell farther away at the top, 20.
    test::DmfHeights h;
    ASSERT_TRUE(test::ReadDmfHeights(f.dir.file("tiny.dmf"), h));
    ASSERT_EQ(h.nx, 161);
    ASSERT_EQ(h.ny, 121);
    for (int iy = 0; iy < h.ny; ++iy) {
        const double distance = std::fabs(iy * 0.25 - 15.0);
        if (std::fabs(distance - 5.0) < 0.01) continue;  // on the tool's rim
        for (int ix = 0; ix < h.nx; ++ix)
            ASSERT_FLOAT_EQ(h.at(ix, iy), distance < 5.0 ? 15.0f : 20.0f) << ix << " " << iy;
    }
}

}  // namespace
}  // namespace kx
