// The bundled example program runs through the interpreter with the example controller, tools
// and machine: no NC error, the pocket's corner arcs where they were drawn, every hole visited.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "definitions/def_syntax.h"
#include "definitions/machine_file.h"
#include "definitions/tool_settings.h"
#include "move_list.h"
#include "nc_fixture.h"
#include "support/test_support.h"

namespace kx {
namespace {

using ExampleProgram = test::NcTest;
using test::Num;

TEST_F(ExampleProgram, RunsWithoutErrorsAndCutsWhatItShows) {
    const std::string examples = test::FixturePath("../../examples/");
    g_maxMagazine = 20;
    ASSERT_EQ(AllocToolTables(), 1);
    g_defFiles.ttlPath = examples + "example.ttl";
    ReadToolFile();
    g_defFiles.mtlPath = examples + "vmc.mtl";
    ReadMachineFile();
    g_defFiles.ctlPath = examples + "fanuc.ctl";
    ReadControllerFile();
    g_ncPath = examples + "bracket.nc";
    const std::string list = test::RunMoveList();
    ResetMachineDef();
    ResetDefinitionFiles();
    ResetToolSettings();

    std::vector<std::string> lines;
    std::istringstream in(list);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "end") << lines.back();
    EXPECT_EQ(list.find("warning"), std::string::npos);

    int arcs = 0;
    double lowest = 0.0;
    std::string holeFeeds[4];  // the depths the drill feeds to at each hole
    bool holes[4] = {false, false, false, false};
    const char* holeTargets[4] = {"T=8.0000,8.0000,", "T=112.0000,8.0000,", "T=112.0000,72.0000,",
                                  "T=8.0000,72.0000,"};
    for (const std::string& line : lines) {
        if (line.find(" G3 ") != std::string::npos) {
            ++arcs;
            // Corner radius 8 of the pocket less the end mill's radius 5.
            EXPECT_NE(line.find("R=3.0000/3.0000"), std::string::npos) << line;
        }
        for (int h = 0; h < 4; ++h) {
            const std::size_t at = line.find(holeTargets[h]);
            if (at == std::string::npos) continue;
            holes[h] = true;
            if (line.find(" G1 ") != std::string::npos)
                holeFeeds[h] += Num(std::stod(line.substr(at + std::string(holeTargets[h]).size()))) + " ";
        }
        const std::size_t t = line.find(" T=");
        if (t == std::string::npos) continue;
        const std::size_t z = line.find(',', line.find(',', t) + 1);
        lowest = std::min(lowest, std::stod(line.substr(z + 1)));
    }
    EXPECT_EQ(arcs, 8);  // four corners at each of the two depths
    for (bool visited : holes) EXPECT_TRUE(visited);
    // G83 from R2 by Q4 to Z-15: pecks to 2 - 4i, the fifth clamped at the bottom.
    for (const std::string& feeds : holeFeeds) EXPECT_EQ(feeds, "-2.0000 -6.0000 -10.0000 -14.0000 -15.0000 ");
    // Nothing goes below the holes' depth; the pocket floor is at -5.5.
    EXPECT_GE(lowest, -15.0);
    EXPECT_LE(lowest, -5.5);
    EXPECT_NE(list.find("G3 P17 S=53.0000,57.0000,-5.5000 T=50.0000,60.0000,-5.5000"), std::string::npos);
}

}  // namespace
}  // namespace kx
