// Unattended jobs of the built program, each in a fresh folder: a work box machined and saved as
// DMF and STL, missing inputs, an aborted run, and the settings file left alone; on copies of the
// examples: runs that cannot run their program (no start code, nothing after it, NC errors) and
// tools the tool file does not define.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/e2e_jobs.h"
#include "e2e/e2e_support.h"
#include "model/dmf_file.h"
#include "model/stl_reader.h"
#include "platform/files.h"
#include "support/test_support.h"

namespace kx {
namespace {

struct StlBounds : StlVisitor {
    double lo[3] = {1e300, 1e300, 1e300};
    double hi[3] = {-1e300, -1e300, -1e300};
    int facets = 0;
    int facetsAtSlotBottom = 0;  // flat facets at Z 15 between the slot walls
    void OnVertex(const double v[3]) override {
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], v[a]);
            hi[a] = std::max(hi[a], v[a]);
        }
    }
    void OnFacet(const StlFacet& f) override {
        ++facets;
        bool bottom = true;
        for (const auto& v : f.v)
            bottom = bottom && std::fabs(v[2] - 15.0) < 1e-4 && v[1] > 9.5 && v[1] < 20.5;
        if (bottom) ++facetsAtSlotBottom;
    }
};

TEST(BatchE2eTest, WorkBoxMachinedInResultModeIsSavedAsDmfThenAsStl) {
    JobFolder f;
    ASSERT_EQ(test::RunKirvex(f.dir, BoxJob("slot.nc", "work.dmf")), 0) << f.out() << f.log();
    test::DmfHeights h;
    ASSERT_TRUE(test::ReadDmfHeights(f.dir.file("work.dmf"), h));
    // 40 / 1 + 1.5 and 30 / 1 + 1.5 cells, from the box minimum.
    EXPECT_EQ(h.nx, 41);
    EXPECT_EQ(h.ny, 31);
    EXPECT_DOUBLE_EQ(h.pitch, 1.0);
    EXPECT_DOUBLE_EQ(h.origin[0], 0.0);
    EXPECT_DOUBLE_EQ(h.origin[1], 0.0);
    // The slot bottom at Z 15 where the tool passed well inside its radius of 5, the top at 20
    // clear of it; the edge rows (Y 10 and 20) are left out.
    for (int ix : {0, 1, 20, 39, 40}) {
        for (int iy : {12, 15, 18}) EXPECT_FLOAT_EQ(h.at(ix, iy), 15.0f) << ix << "," << iy;
        for (int iy : {0, 5, 8, 22, 25, 30}) EXPECT_FLOAT_EQ(h.at(ix, iy), 20.0f) << ix << "," << iy;
    }
    // The run's line: stamp and program, no alarm.
    EXPECT_TRUE(std::regex_match(f.log(), std::regex(kStamp + ".*slot\\.nc\n\n?"))) << f.log();

    ASSERT_EQ(test::RunKirvex(f.dir, BoxJob("slot.nc", "work.stl")), 0) << f.out() << f.log();
    ASSERT_TRUE(platform::FileExists(f.dir.file("work.stl")));
    const int kind = DetectStlKind(f.dir.file("work.stl"));
    EXPECT_EQ(kind, STL_ASCII);
    StlBounds b;
    ASSERT_EQ(ReadStlFile(kind, f.dir.file("work.stl"), b), 1);
    EXPECT_GT(b.facets, 0);
    EXPECT_GT(b.facetsAtSlotBottom, 0);
    EXPECT_NEAR(b.lo[0], 0.0, 1e-4);
    EXPECT_NEAR(b.hi[0], 40.0, 1e-4);
    EXPECT_NEAR(b.lo[1], 0.0, 1e-4);
    EXPECT_NEAR(b.hi[1], 30.0, 1e-4);
    EXPECT_NEAR(b.lo[2], 0.0, 1e-4);
    EXPECT_NEAR(b.hi[2], 20.0, 1e-4);
    // Two jobs, two lines: the log is appended to.
    EXPECT_TRUE(std::regex_match(f.log(), std::regex("(" + kStamp + ".*slot\\.nc\n\n?){2}"))) << f.log();
}

// A pass at Z 15 with G41 and a cutter radius of 5 (D1) along Y 10, an inside step of 2 that the
// offset path cannot follow, then along Y 12: the floor lies one radius to the left of the
// programmed lines, and the step is listed in alarm.txt. The look-ahead (PRE READ) cuts the same.
constexpr const char* kCompensatedPass =
    "%\n"
    "G21 G17 G40 G49 G80 G90\n"
    "T1 M06\n"
    "S5000 M03\n"
    "G00 X-10. Y5.\n"
    "G43 Z25. H1\n"
    "G01 Z15. F500\n"
    "G41 D1 Y10.\n"
    "X20.\n"
    "Y12.\n"
    "X50.\n"
    "G40 Y5.\n"
    "G00 Z50.\n"
    "M30\n"
    "%\n";

TEST(BatchE2eTest, CompensatedPassCutsBesideTheProgrammedPathAndListsTheInterference) {
    for (const std::string preRead : {"", "PRE READ = 1\n"}) {
        JobFolder f;
        f.dir.write("comp.ctl",
                    std::string(kController) + "MEMORY D01= 5.0\nCHECK RADIUS OFFSET = LIST\n" + preRead);
        f.dir.write("comp.nc", kCompensatedPass);
        const std::vector<std::string> job = {
            "-T",        "tools.ttl", "-C",  "comp.ctl", "-D(40,30,20,0,0,0)",
            "-P(1,0.5)", "comp.nc",   "-X6", "-O",       "work.dmf"};
        ASSERT_EQ(test::RunKirvex(f.dir, job), 0) << f.out() << f.log();
        test::DmfHeights h;
        ASSERT_TRUE(test::ReadDmfHeights(f.dir.file("work.dmf"), h));
        // Cut one radius left of Y 10 (the tool centre on Y 15) and of Y 12 (on Y 17); the sides
        // of the programmed lines away from the tool stay.
        EXPECT_FLOAT_EQ(h.at(5, 18), 15.0f) << preRead;
        EXPECT_FLOAT_EQ(h.at(5, 7), 20.0f) << preRead;
        EXPECT_FLOAT_EQ(h.at(35, 21), 15.0f) << preRead;
        EXPECT_FLOAT_EQ(h.at(35, 9), 20.0f) << preRead;
        EXPECT_EQ(
            test::ReadFileBytes(f.dir.file("alarm.txt")),
            "<<< ALARM INFORMATION >>>\n--------------\nINTERFERENCE IN RADIUS(5.000) OFFSET\n10:Y12.\n")
            << preRead;
    }
}

TEST(BatchE2eTest, MissingInputFilesEndTheJobWithALogLineAndExitStatus255) {
    {
        JobFolder f;
        std::vector<std::string> args = {"-T",          "tools.ttl", "-C",  "vmc.ctl", "-D",
                                         "missing.dmf", "slot.nc",   "-X6", "-O",      "work.dmf"};
        EXPECT_EQ(test::RunKirvex(f.dir, args), 255) << f.out();
        EXPECT_TRUE(std::regex_match(
            f.log(), std::regex(kStamp + "missing\\.dmf - The Work data does not exist\\.\n")))
            << f.log();
        EXPECT_FALSE(platform::FileExists(f.dir.file("work.dmf")));
    }
    {
        // The program named does not open: the command line drops it, the job still says so.
        JobFolder f;
        EXPECT_EQ(test::RunKirvex(f.dir, BoxJob("nothere.nc", "work.dmf")), 255) << f.out();
        EXPECT_TRUE(
            std::regex_match(f.log(), std::regex(kStamp + "nothere\\.nc - The NC data does not exist\\.\n")))
            << f.log();
        EXPECT_FALSE(platform::FileExists(f.dir.file("work.dmf")));
    }
    {
        // An edit job on a missing work file: no edit, no save.
        JobFolder f;
        std::vector<std::string> args = {"-XR1", "-D", "missing.dmf", "-O", "turned.dmf"};
        EXPECT_EQ(test::RunKirvex(f.dir, args), 255) << f.out();
        EXPECT_TRUE(std::regex_match(
            f.log(), std::regex(kStamp + "missing\\.dmf - The Work data does not exist\\.\n")))
            << f.log();
        EXPECT_FALSE(platform::FileExists(f.dir.file("turned.dmf")));
    }
}

TEST(BatchE2eTest, AbortedUnattendedRunExitsWith255AndLeavesTheOldOutput) {
    // The run cuts along the slot up to the arc and ends there on the NC error: that partial
    // workpiece is not the result, so the -O file from before stays as it was.
    JobFolder f;
    const std::string old = "an earlier result\n";
    f.dir.write("work.dmf", old);
    EXPECT_EQ(test::RunKirvex(f.dir, BoxJob("broken.nc", "work.dmf")), 255) << f.out();
    // The run's line carries the line number and the alarm, and says that nothing was saved.
    EXPECT_TRUE(std::regex_match(
        f.log(), std::regex(kStamp + ".*broken\\.nc\\(10\\) - G02/G03 IJK Error - Invalid "
                                     "IJK Value\\. - The workpiece is not saved: work\\.dmf\n")))
        << f.log();
    EXPECT_EQ(test::ReadFileBytes(f.dir.file("work.dmf")), old);
}

TEST(BatchE2eTest, OutputThatCannotBeWrittenFailsTheJob) {
    // The save's box becomes the line before the run's, and the job fails with it.
    JobFolder f;
    EXPECT_EQ(test::RunKirvex(f.dir, BoxJob("slot.nc", "no/such/folder/work.dmf")), 255) << f.out();
    EXPECT_TRUE(std::regex_match(
        f.log(), std::regex(kStamp + "no/such/folder/work\\.dmf - Disk Over\\? - Write Error\n" + kStamp +
                            ".*slot\\.nc\n")))
        << f.log();
}

TEST(BatchE2eTest, NothingRunnableIsNoError) {
    // -X6 with no program named: nothing to run, no line, no failure. The script closes the
    // program, which stays open as the command line left it.
    JobFolder f;
    EXPECT_EQ(test::RunKirvex(f.dir, {"-X6"}, "wait 20\ncommand 105\n"), 0) << f.out();
    EXPECT_FALSE(platform::FileExists(f.dir.file("kirvex.log")));
}

TEST(BatchE2eTest, SettingsFileIsLeftAloneInNoDisplayMode) {
    JobFolder f;
    const auto before = platform::LastWriteTime(f.dir.file("kirvex.ini"));
    ASSERT_EQ(test::RunKirvex(f.dir, BoxJob("slot.nc", "work.dmf")), 0) << f.out();
    EXPECT_EQ(test::ReadFileBytes(f.dir.file("kirvex.ini")), kSettings);
    EXPECT_EQ(platform::LastWriteTime(f.dir.file("kirvex.ini")), before);
}

// ---- runs on copies of the examples ------------------------------------------------------

// The examples' definition files, settings and translation in a fresh folder; programs are
// variants of bracket.nc.
struct ExampleFolder {
    test::TempDir dir;
    std::vector<std::string> bracket;  // the lines of bracket.nc, without their line ends
    ExampleFolder() {
        for (const char* name : {"kirvex.ini", "example.ttl", "fanuc.ctl", "vmc.mtl", "kirvex.mes"})
            dir.write(name, test::ReadFileBytes(test::FixturePath(std::string("../../examples/") + name)));
        std::istringstream in(test::ReadFileBytes(test::FixturePath("../../examples/bracket.nc")));
        for (std::string line; std::getline(in, line);) bracket.push_back(line);
    }
    // Writes the lines as a program and answers its name.
    std::string program(const std::string& name, const std::vector<std::string>& lines) const {
        std::string text;
        for (const std::string& l : lines) text += l + "\n";
        dir.write(name, text);
        return name;
    }
    // bracket.nc with the lines put in before its line n (1-based).
    std::vector<std::string> bracketWith(std::size_t n, const std::vector<std::string>& lines) const {
        std::vector<std::string> out(bracket.begin(), bracket.begin() + static_cast<long>(n - 1));
        out.insert(out.end(), lines.begin(), lines.end());
        out.insert(out.end(), bracket.begin() + static_cast<long>(n - 1), bracket.end());
        return out;
    }
    std::string log() const { return test::ReadFileBytes(dir.file("kirvex.log")); }
    std::string out() const { return test::ReadFileBytes(dir.file("out.txt")); }
};

// The examples' job on the example block, at a coarse pitch to stay quick.
std::vector<std::string> ExampleJob(const std::string& program, const std::string& run) {
    return {"-I",      "kirvex.ini",           "-T",        "example.ttl", "-C", "fanuc.ctl", "-M",
            "vmc.mtl", "-D(120,80,0,0,0,-30)", "-P(1,0.5)", program,       run,  "-O",        "work.dmf"};
}

constexpr const char* kEarlierResult = "the result of an earlier job";

TEST(ExampleRunE2eTest, ProgramThatNeverReachesItsStartCodeFailsAndKeepsTheEarlierOutput) {
    ExampleFolder f;
    std::vector<std::string> noStart, startLast;
    for (const std::string& l : f.bracket)
        if (l != "%") noStart.push_back(l);
    startLast.assign(f.bracket.begin() + 1, f.bracket.end());
    ASSERT_EQ(startLast.back(), "%");
    struct Case {
        std::string program;
        std::size_t lines;
        std::string message;
    };
    const Case cases[] = {
        {f.program("nostart.nc", noStart), noStart.size(), "Start Code\\(%\\) is Not Found !"},
        // The only start code is the last line: the whole program lay before it.
        {f.program("startlast.nc", startLast), startLast.size(), "No block follows the Start Code\\(%\\) !"},
    };
    for (const Case& c : cases) {
        platform::RemoveFile(f.dir.file("kirvex.log"));
        f.dir.write("work.dmf", kEarlierResult);
        EXPECT_EQ(test::RunKirvex(f.dir, ExampleJob(c.program, "-X6")), 255) << c.program << f.out();
        // The line number is the program's last line: every line was read looking for the code.
        EXPECT_TRUE(
            std::regex_match(f.log(), std::regex(kStamp + ".*" + c.program + "\\(" + std::to_string(c.lines) +
                                                 "\\) - " + c.message + "\n")))
            << f.log();
        EXPECT_EQ(test::ReadFileBytes(f.dir.file("work.dmf")), kEarlierResult) << c.program;
    }
}

TEST(ExampleRunE2eTest, NcErrorFailsEveryUnattendedRunKind) {
    // An arc whose end (150, 35) lies off its circle: I10 puts the centre 10 beyond its start.
    // After the first facing pass (from (150, 15): radius 22.4 at the end) it ends a run that
    // has cut; as the program's first move (from the origin: radius 144 at the end), one that
    // has cut nothing.
    ExampleFolder f;
    const std::string badArc = "G02 X150. Y35. I10. J0.";
    const std::string afterCut = f.program("aftercut.nc", f.bracketWith(13, {badArc}));
    const std::string firstMove = f.program("firstmove.nc", f.bracketWith(2, {badArc}));
    for (const char* run : {"-X5", "-X6", "-X7"}) {
        platform::RemoveFile(f.dir.file("kirvex.log"));
        f.dir.write("work.dmf", kEarlierResult);
        EXPECT_EQ(test::RunKirvex(f.dir, ExampleJob(afterCut, run)), 255) << run << f.out();
        // The first facing pass was cut, then the run ended on the error: that partial workpiece
        // is not the result, and the line says it was not saved; the earlier output stays.
        EXPECT_TRUE(std::regex_match(
            f.log(), std::regex(kStamp + ".*aftercut\\.nc\\(13\\) - G02/G03 IJK Error - Invalid IJK "
                                         "Value\\. - The workpiece is not saved: work\\.dmf\n")))
            << run << f.log();
        EXPECT_EQ(test::ReadFileBytes(f.dir.file("work.dmf")), kEarlierResult) << run;

        platform::RemoveFile(f.dir.file("kirvex.log"));
        f.dir.write("work.dmf", kEarlierResult);
        EXPECT_EQ(test::RunKirvex(f.dir, ExampleJob(firstMove, run)), 255) << run << f.out();
        EXPECT_TRUE(std::regex_match(
            f.log(),
            std::regex(kStamp + ".*firstmove\\.nc\\(2\\) - G02/G03 IJK Error - Invalid IJK Value\\.\n")))
            << run << f.log();
        EXPECT_EQ(test::ReadFileBytes(f.dir.file("work.dmf")), kEarlierResult) << run;
    }
}

TEST(ExampleRunE2eTest, UndefinedToolsAreOneLogLineAndNoFailure) {
    // Tools 8 and 9 are not in example.ttl; named three times between the facing and the pocket.
    ExampleFolder f;
    const std::string program = f.program("tools.nc", f.bracketWith(17, {"T8 M06", "T9 M06", "T8 M06"}));
    struct Case {
        const char* run;
        const char* script;  // the interactive run stays open until the script closes it
    };
    const Case cases[] = {{"-X6", ""}, {"-X4", "wait 1000\ncommand 105\n"}};
    for (const Case& c : cases) {
        platform::RemoveFile(f.dir.file("kirvex.log"));
        platform::RemoveFile(f.dir.file("work.dmf"));
        EXPECT_EQ(test::RunKirvex(f.dir, ExampleJob(program, c.run), c.script), 0) << c.run << f.out();
        EXPECT_TRUE(std::regex_match(
            f.log(),
            std::regex(kStamp + ".*tools\\.nc\\(17\\) - Tool 8 is not defined in the tool file\\.\n")))
            << c.run << f.log();
        // The run went on: the pocket floor of the end mill (Z -5.5 about (38, 40)) is in the result.
        test::DmfHeights h;
        ASSERT_TRUE(test::ReadDmfHeights(f.dir.file("work.dmf"), h)) << c.run;
        EXPECT_FLOAT_EQ(h.at(38, 40), -5.5f) << c.run;
    }
}

// The example drills its four holes with one G83 block. Written out peck by peck (to 4, 8, 12
// and 15 deep, out to R and back to 1 above the last depth) the same holes leave every cell of
// the result at the same height.
TEST(ExampleRunE2eTest, PeckCycleCutsTheHolesOfTheWrittenOutPecks) {
    ExampleFolder f;
    std::vector<std::string> written;
    bool inCycle = false;
    for (const std::string& l : f.bracket) {
        if (l.rfind("G98 G83", 0) == 0) {
            inCycle = true;
            for (const char* xy : {"X8. Y8.", "X112. Y8.", "X112. Y72.", "X8. Y72."}) {
                written.push_back(std::string("G00 ") + xy);
                written.push_back("G00 Z2.");
                for (const char* peck : {"G01 Z-4. F180", "G00 Z2.", "G00 Z-3.", "G01 Z-8.", "G00 Z2.", "G00 Z-7.",
                                         "G01 Z-12.", "G00 Z2.", "G00 Z-11.", "G01 Z-15.", "G00 Z2."})
                    written.push_back(peck);
                written.push_back("G00 Z20.");
            }
        }
        if (!inCycle) written.push_back(l);
        if (l == "G80") inCycle = false;
    }
    ASSERT_GT(written.size(), f.bracket.size());
    const std::string pecks = f.program("pecks.nc", written);
    test::DmfHeights cycle, byHand;
    ASSERT_EQ(test::RunKirvex(f.dir, ExampleJob(f.program("bracket.nc", f.bracket), "-X6")), 0) << f.out();
    ASSERT_TRUE(test::ReadDmfHeights(f.dir.file("work.dmf"), cycle));
    ASSERT_EQ(test::RunKirvex(f.dir, ExampleJob(pecks, "-X6")), 0) << f.out();
    ASSERT_TRUE(test::ReadDmfHeights(f.dir.file("work.dmf"), byHand));
    ASSERT_EQ(cycle.z.size(), byHand.z.size());
    EXPECT_TRUE(cycle.z == byHand.z);
    // The holes are there: 15 deep at their centres (pitch 1 from the origin corner).
    for (const auto& [x, y] : {std::pair{8, 8}, {112, 8}, {112, 72}, {8, 72}}) EXPECT_FLOAT_EQ(cycle.at(x, y), -15.0f);
}

}  // namespace
}  // namespace kx
