// Unattended runs through a simulator plug-in (-X6s1) of the built program: the sample's record
// of its calls, the work it cut, a library's alarm and a program without its start code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/e2e_jobs.h"
#include "e2e/e2e_support.h"
#include "support/test_support.h"

namespace kx {
namespace {

std::vector<std::string> SimJob(const std::string& program) {
    std::vector<std::string> job = BoxJob(program, "sim.dmf");
    for (std::string& a : job)
        if (a == "-X6") a = "-X6s1";
    return job;
}

TEST(SimPluginE2eTest, TheSampleIsCalledInOrderAndCutsTheSlot) {
    const std::string build = test::BuildFolder();
    JobFolder f;
    f.dir.write("kirvex.ini", std::string(kSettings) + "[Plugin]\nFOLDER=" + build + "/plugins\n");
    ASSERT_EQ(test::RunKirvex(f.dir, SimJob("slot.nc")), 0) << f.out() << f.log();
    // From the control point at the top of the origin corner (0, 0, 20): the rapid over the
    // start goes whole (its X change is above 0.1) with its own motion 0; the three moves
    // along Z alone are one piece each with motion 1; the cut along X goes whole. The current
    // tool (the flat 10 mm mill, kind 2) is handed over at the start and again at T1 M06.
    EXPECT_EQ(test::ReadFileBytes(f.dir.file("kxsim.log")),
              "PARAMETER\nPATHTYPE\nGETWORK 41 31 1\nSTART\nTOOL 2 10 0\nTOOL 2 10 0\n"
              "CUT 6 0 0 0 20 -10 15 20 17\n"
              "CUT 7 1 -10 15 20 -10 15 25 17\n"
              "CUT 8 1 -10 15 25 -10 15 15 17\n"
              "CUT 9 1 -10 15 15 50 15 15 17\n"
              "CUT 10 1 50 15 15 50 15 50 17\n"
              "END\n");
    test::DmfHeights h;
    ASSERT_TRUE(test::ReadDmfHeights(f.dir.file("sim.dmf"), h));
    // The 10 mm mill along Y 15 at Z 15: cells within 5 of the line are cut, others stay.
    EXPECT_FLOAT_EQ(h.at(20, 15), 15.0f);
    EXPECT_FLOAT_EQ(h.at(20, 10), 15.0f);
    EXPECT_FLOAT_EQ(h.at(20, 9), 20.0f);
    EXPECT_FLOAT_EQ(h.at(5, 25), 20.0f);
}

TEST(SimPluginE2eTest, ALibraryAlarmAndAMissingStartCodeEndTheRunAndFailTheJob) {
    const std::string build = test::BuildFolder();
    struct Case {
        const char* folder;
        const char* program;
        const char* message;
        const char* calls;  // the sample's record, or "" for the faulty library
    };
    const Case cases[] = {
        // The second move (line 7) answers -2.
        {"/plugin_cases/sim_alarm", "slot.nc", "slot.nc(7) - Arbor interfered.", ""},
        // No move reaches the library; its end is called before the alarm is raised.
        {"/plugins", "nostart.nc", "Start Code(%) is Not Found !",
         "PARAMETER\nPATHTYPE\nGETWORK 41 31 1\nSTART\nTOOL 2 10 0\nEND\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        JobFolder f;
        std::string noStart = kSlot;
        for (std::size_t at = noStart.find('%'); at != std::string::npos; at = noStart.find('%'))
            noStart.erase(at, 2);
        f.dir.write("nostart.nc", noStart);
        f.dir.write("kirvex.ini", std::string(kSettings) + "[Plugin]\nFOLDER=" + build + c.folder + "\n");
        EXPECT_EQ(test::RunKirvex(f.dir, SimJob(c.program)), 255) << f.out() << f.log();
        EXPECT_NE(f.log().find(c.message), std::string::npos) << f.log();
        if (*c.calls != '\0') {
            EXPECT_EQ(test::ReadFileBytes(f.dir.file("kxsim.log")), c.calls);
        }
    }
}

TEST(SimPluginE2eTest, AToolChangeHandsTheNewToolToTheLibrary) {
    const std::string build = test::BuildFolder();
    JobFolder f;
    f.dir.write("kirvex.ini", std::string(kSettings) + "[Plugin]\nFOLDER=" + build + "/plugins\n");
    f.dir.write("tools.ttl", std::string(kTools) + "MAGAZINE 2 BALL 6, 12 \"BALL D6\"\nLENGTH 50\n");
    std::string program = kSlot;
    program.replace(program.find("T1 M06"), 6, "T2 M06");
    f.dir.write("ball.nc", program);
    ASSERT_EQ(test::RunKirvex(f.dir, SimJob("ball.nc")), 0) << f.out() << f.log();
    // Tool 1 at the start, the 6 mm ball (kind 1, radius 3) at the change.
    const std::string calls = test::ReadFileBytes(f.dir.file("kxsim.log"));
    EXPECT_EQ(calls.substr(0, calls.find("CUT")), "PARAMETER\nPATHTYPE\nGETWORK 41 31 1\nSTART\nTOOL 2 10 0\nTOOL 1 6 3\n");
    // The sample cuts with the diameter it was handed: 3 from the slot's line, not 4.
    test::DmfHeights h;
    ASSERT_TRUE(test::ReadDmfHeights(f.dir.file("sim.dmf"), h));
    EXPECT_FLOAT_EQ(h.at(20, 12), 15.0f);
    EXPECT_FLOAT_EQ(h.at(20, 11), 20.0f);
}

}  // namespace
}  // namespace kx
