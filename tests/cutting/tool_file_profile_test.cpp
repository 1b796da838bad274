// The underside profile of tools read from a tool file: the envelope that the tool selection
// derives and the zone formulas of the cutting engine, together.
#include <cmath>
#include <string>

#include "cutting/tool_profile.h"
#include "definitions/current_tool.h"
#include "definitions/tool_tables.h"
#include "definitions/tool_test_support.h"
#include "support/test_support.h"

namespace kx {
namespace {

class ToolFileProfileTest : public test::ToolStateTest {
  protected:
    void ReadFixture() {
        g_defFiles.ttlPath = test::FixturePath("tools/all_kinds.ttl");
        ReadToolFile();
        ASSERT_EQ(g_defFiles.ttlLoaded, 1);
    }
    static void Select(int n, double base = 0.0) {
        SelectCurrentTool(n, 1, 0.0);
        SelectCurrentTool(n, 0, base);
    }
};

TEST_F(ToolFileProfileTest, UndersideOfEveryZone) {
    ReadFixture();
    const ToolEnvelope& e = g_toolEnvelope;
    auto at = [&](double r) {
        BuildCurrentToolProfile();
        return ToolUndersideAtRadius(100.0, 100.0 + e.cornerCentreHeight, r, r * r);
    };
    Select(1);  // ball: the sphere, then the flank, then beyond the holder
    EXPECT_FLOAT_EQ(at(0), 100.0f);
    EXPECT_FLOAT_EQ(at(3), static_cast<float>(105 - 4));
    EXPECT_FLOAT_EQ(at(5), 105.0f);
    EXPECT_FLOAT_EQ(at(10), 190.0f);  // ARBOR2 stage 1: a cone from 80 at r 5 to 100 at r 15
    EXPECT_FLOAT_EQ(at(15), 200.0f);
    EXPECT_FLOAT_EQ(at(17.5), 225.0f);  // stage 2: from 100 at r 15 to 150 at r 20
    EXPECT_FLOAT_EQ(at(30), 105.0f);    // outside the holder: the flank line continued
    Select(3);                          // bull nose with a LENGTH3 neck and ARBOR2 holder
    EXPECT_FLOAT_EQ(at(2), 100.0f);
    EXPECT_FLOAT_EQ(at(4), static_cast<float>(102 - std::sqrt(3.0)));
    EXPECT_FLOAT_EQ(at(5.5), static_cast<float>(125 + 0.5 * 5.6712818));
    EXPECT_FLOAT_EQ(at(6.5), static_cast<float>(130 + (6.5 - 5.8816349) * 2.7474774));
    Select(13);  // cone bottom from the tip diameter, tapered flank
    EXPECT_FLOAT_EQ(at(1), 100.0f);
    EXPECT_FLOAT_EQ(at(4), static_cast<float>(100 + 2 * 0.17632698));
    EXPECT_FLOAT_EQ(at(6), static_cast<float>(100 - 13.2084062 + 6 * 2.7474774));
    Select(14);  // concave corner
    EXPECT_FLOAT_EQ(at(3), 100.0f);
    EXPECT_FLOAT_EQ(at(5), 102.0f);  // t = 0: the arc reaches the centre's height
    EXPECT_FLOAT_EQ(at(4), static_cast<float>(102 - 2 + std::sqrt(4.0 - 1.0)));
    Select(5);  // oval: elliptic section inside the bottom radius
    EXPECT_FLOAT_EQ(at(3), static_cast<float>(100 + 3 * (1 - std::sqrt(1 - 9.0 / 36))));
    Select(4);  // ARBOR3 25, 10, 1, 30, 15, 0, 30 on LENGTH 60
    EXPECT_FLOAT_EQ(at(10), 160.0f);     // inside d0: the holder face at H0, whatever the flags
    EXPECT_FLOAT_EQ(at(13.75), 165.0f);  // stage 1 flagged: a cone from (12.5, 60) to (15, 70)
    // The flag of a stage makes that stage a cone from its start diameter to its end diameter.
    // Stage 1 (d 20 to 30 over 10) is not flagged: a cylinder of radius 10, so the ring from 10
    // to 15 meets the bottom face of stage 2 at H1 60. Stage 2 (d 30 to 40 over 10) is flagged:
    // a cone from (R2 15, H1 60) to (R3 20, H2 70).
    test::TempDir dir;
    g_defFiles.ttlPath = dir.write("t.ttl", "MAGAZINE 1 FLAT 10, 20 LENGTH 50 ARBOR3 20, 10, 0, 30, 10, 1, 40\n");
    ReadToolFile();
    Select(1);
    EXPECT_DOUBLE_EQ(e.holderRadius, 20);
    EXPECT_FLOAT_EQ(at(8), 150.0f);
    EXPECT_FLOAT_EQ(at(12.5), 160.0f);
    EXPECT_FLOAT_EQ(at(18), 166.0f);
}

}  // namespace
}  // namespace kx
