// Unattended starts of the built program that once never ended, failed in silence or reported a
// failure as success: each case with its exit status, its log and its output file, within a time
// limit that fails the case instead of hanging the suite.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "e2e/e2e_jobs.h"
#include "e2e/e2e_support.h"
#include "platform/files.h"
#include "support/test_support.h"

namespace kx {
namespace {

constexpr int kLimitMs = 60000;  // far beyond any case; only a program that never ends reaches it

enum class Output { absent, present, unchanged };
constexpr const char* kOldOutput = "the output of an earlier job";

struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string log;       // the whole log as a pattern ("" : no log file)
    Output output;         // of out.dmf
    std::string console;   // a pattern the standard output and error must contain ("" : none)
};

const std::string kLongName(300, 'n');

// The job on the slot program with the given changes to its arguments.
std::vector<std::string> Job(std::vector<std::string> extra, const std::string& program = "slot.nc") {
    std::vector<std::string> args = {"-T", "tools.ttl", "-C", "vmc.ctl", "-P(1,0.5)", program, "-X6", "-O", "out.dmf"};
    args.insert(args.begin(), extra.begin(), extra.end());
    return args;
}
const std::string kBox = "-D(40,30,20,0,0,0)";

void RunCases(const std::vector<Case>& cases, const std::function<void(JobFolder&)>& prepare) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobFolder f;
        prepare(f);
        f.dir.write("out.dmf", kOldOutput);
        const int status = test::RunKirvexWithin(kLimitMs, f.dir, c.args);
        ASSERT_NE(status, test::kTimedOut) << "the program did not end";
        EXPECT_EQ(status, c.status) << f.out() << f.log();
        if (c.log.empty()) {
            EXPECT_FALSE(platform::FileExists(f.dir.file("kirvex.log"))) << f.log();
        } else {
            EXPECT_TRUE(std::regex_match(f.log(), std::regex(c.log))) << f.log();
        }
        const std::string out = test::ReadFileBytes(f.dir.file("out.dmf"));
        switch (c.output) {
            case Output::absent:  // the case names another output, or none
            case Output::unchanged:
                EXPECT_EQ(out, kOldOutput);
                break;
            case Output::present:
                EXPECT_NE(out, kOldOutput);
                EXPECT_GT(out.size(), 100u);
                break;
        }
        if (!c.console.empty()) {
            EXPECT_TRUE(std::regex_search(f.out(), std::regex(c.console))) << f.out();
        }
    }
}

TEST(UnattendedE2eTest, StartsWithNothingToDoEndAtOnce) {
    const std::string nothing = "nothing to do";
    RunCases(
        {
            {"no arguments", {}, 0, "", Output::unchanged, nothing},
            {"-X4 alone", {"-X4"}, 0, "", Output::unchanged, nothing},
            {"-X9", {"-X9"}, 0, "", Output::unchanged, nothing},
            {"an unclosed -D(", {"-D("}, 0, "", Output::unchanged, nothing},
            {"--help", {"--help"}, 0, "", Output::unchanged, "usage: kirvex[^]*-D\\(x1,y1,z1,x0,y0,z0\\)[^]*-X6"},
            // An interactive run with no script to drive it: the command line's work, then the end.
            {"-X4 with a program and no script", {"-T", "tools.ttl", "-C", "vmc.ctl", kBox, "-P(1,0.5)", "slot.nc", "-X4",
                                                  "-O", "out.dmf"},
             0, "", Output::present, "no script is attached"},
        },
        [](JobFolder&) {});
}

TEST(UnattendedE2eTest, RunsFarOutsideTheGridEnd) {
    const std::string runLine = kStamp + ".*\\.nc\n\n?";
    RunCases(
        {
            // One coordinate of 10^12 mm: the move leaves the block and comes back.
            {"a huge coordinate", Job({kBox}, "huge.nc"), 0, runLine, Output::present, ""},
            // The block 10^9 mm away from every move of the program.
            {"a far work box", Job({"-D(1000000040,30,20,1000000000,0,0)"}), 0, runLine, Output::present, ""},
            // A move pitch of a millionth beside the block: 10^9 sub-steps that touch nothing.
            {"a tiny move pitch beside the block", {"-T", "tools.ttl", "-C", "vmc.ctl", kBox, "-P(1,0.000001)", "-S(-500,-500,100)", "beside.nc",
                                                    "-X6", "-O", "out.dmf"},
             0, runLine, Output::present, ""},
        },
        [](JobFolder& f) {
            std::string huge = kSlot;
            huge.replace(huge.find("G01 X50.\n"), 9, "G01 X50.\nG01 X1000000000000.\nG01 X60.\n");
            f.dir.write("huge.nc", huge);
            f.dir.write("beside.nc", "%\nT1 M06\nG00 X-1000. Y-1000. Z10.\nG01 X-2000. F500\nM30\n%\n");
        });
}

TEST(UnattendedE2eTest, AMoveThatLeavesTheGridCutsWhatAShortOneCuts) {
    // Out to X 10^12 and back, or out to X 200 (well beside the block) and back: the same cut.
    JobFolder f;
    std::string far = kSlot, near = kSlot;
    far.replace(far.find("G01 X50.\n"), 9, "G01 X50.\nG01 X1000000000000.\nG01 X30.\n");
    near.replace(near.find("G01 X50.\n"), 9, "G01 X50.\nG01 X200.\nG01 X30.\n");
    f.dir.write("far.nc", far);
    f.dir.write("near.nc", near);
    const std::vector<std::string> farJob = {"-T", "tools.ttl", "-C", "vmc.ctl", kBox, "-P(1,0.5)", "far.nc", "-X6", "-O", "far.dmf"};
    const std::vector<std::string> nearJob = {"-T", "tools.ttl", "-C", "vmc.ctl", kBox, "-P(1,0.5)", "near.nc", "-X6", "-O", "near.dmf"};
    ASSERT_EQ(test::RunKirvexWithin(kLimitMs, f.dir, farJob), 0) << f.out() << f.log();
    ASSERT_EQ(test::RunKirvexWithin(kLimitMs, f.dir, nearJob), 0) << f.out() << f.log();
    const std::string a = test::ReadFileBytes(f.dir.file("far.dmf")), b = test::ReadFileBytes(f.dir.file("near.dmf"));
    EXPECT_GT(a.size(), 100u);
    EXPECT_TRUE(a == b);
}

TEST(UnattendedE2eTest, EveryRefusalNamesTheFileAndFails) {
    const std::string tooLong = " - The name is too long\\.\n";
    const std::string notUnderstood = " - The option is not understood\\.\n";
    const std::string badBox =
        " - The work box is not valid: the maximum corner comes first, and every size must be above 0\\.\n";
    std::vector<Case> cases = {
        {"-O with a name too long",
         {"-T", "tools.ttl", "-C", "vmc.ctl", kBox, "slot.nc", "-X6", "-O", kLongName + ".dmf"},
         255,
         kStamp + kLongName + "\\.dmf" + tooLong,
         Output::unchanged,
         ""},
        {"-O without a name",
         {"-T", "tools.ttl", "-C", "vmc.ctl", kBox, "slot.nc", "-X6", "-O"},
         255,
         kStamp + "-O - No file name follows the option\\.\n",
         Output::unchanged,
         ""},
        {"an NC path too long", Job({kBox}, "/tmp/" + kLongName + ".nc"), 255,
         kStamp + "/tmp/" + kLongName + "\\.nc" + tooLong, Output::unchanged, ""},
        {"a box with NaN", Job({"-D(nan,30,20,0,0,0)"}), 255,
         kStamp + "\\(nan,30,20,0,0,0\\)" + notUnderstood, Output::unchanged, ""},
        {"a box of three numbers", Job({"-D(40,30,20)"}), 255, kStamp + "\\(40,30,20\\)" + notUnderstood,
         Output::unchanged, ""},
        // A list without its ")": the run after it is still seen, and refuses to go on without it.
        {"a box without its closing parenthesis", Job({"-D(40,30,20,0,0,0"}), 255,
         kStamp + "\\(40,30,20,0,0,0" + notUnderstood, Output::unchanged, ""},
        {"a pitch list without its closing parenthesis",
         {"-T", "tools.ttl", "-C", "vmc.ctl", kBox, "-P(1,0.5", "slot.nc", "-X6", "-O", "out.dmf"},
         255,
         kStamp + "\\(1,0\\.5" + notUnderstood,
         Output::unchanged,
         ""},
        {"a start point without its closing parenthesis", Job({kBox, "-S(0,0,100"}), 255,
         kStamp + "\\(0,0,100" + notUnderstood, Output::unchanged, ""},
        {"a box with its corners the other way", Job({"-D(0,0,0,40,30,20)"}), 255,
         kStamp + "-D\\(0,0,0,40,30,20\\)" + badBox, Output::unchanged, ""},
        {"a missing controller file",
         {"-T", "tools.ttl", "-C", "nope.ctl", kBox, "slot.nc", "-X6", "-O", "out.dmf"},
         255,
         kStamp + "nope\\.ctl - The file does not exist\\.\n",
         Output::unchanged,
         ""},
        {"a missing tool file",
         {"-T", "nope.ttl", "-C", "vmc.ctl", kBox, "slot.nc", "-X6", "-O", "out.dmf"},
         255,
         kStamp + "nope\\.ttl - The file does not exist\\.\n",
         Output::unchanged,
         ""},
        {"a missing machine file", Job({kBox, "-M", "nope.mtl"}), 255,
         kStamp + "nope\\.mtl - The file does not exist\\.\n", Output::unchanged, ""},
        // Named as the user gave it, not where the reader looked last.
        {"a missing settings file", Job({kBox, "-I", "nope.ini"}), 255,
         kStamp + "nope\\.ini - The file does not exist\\.\n", Output::unchanged, ""},
        {"a pipe as controller file",
         {"-T", "tools.ttl", "-C", "pipe.ctl", kBox, "slot.nc", "-X6", "-O", "out.dmf"},
         255,
         kStamp + "pipe\\.ctl - The file is not a regular file\\.\n",
         Output::unchanged,
         ""},
        {"a pipe as NC program", Job({kBox}, "pipe.nc"), 255,
         kStamp + "pipe\\.nc - The file is not a regular file\\.\n", Output::unchanged, ""},
        {"a damaged work file", Job({"-D", "bad.dmf"}), 255,
         kStamp + "bad\\.dmf - Data error - Data Destroyed!\n", Output::unchanged, ""},
        {"a box too large for memory", Job({"-D(100000,100000,20,0,0,0)", "-P(0.001,0.5)"}), 255,
         kStamp + "-D\\(100000,100000,20,0,0,0\\) - Work Size - Memory over! Try again!\n", Output::unchanged,
         ""},
        {"no start code", Job({kBox}, "nostart.nc"), 255,
         kStamp + ".*nostart\\.nc\\(10\\) - Start Code\\(%\\) is Not Found !\n", Output::unchanged, ""},
        // The tool cannot exist: refused at reading, one line; the run goes on without it, as with
        // any tool the file does not define.
        {"a tool of negative diameter",
         {"-T", "neg.ttl", "-C", "vmc.ctl", kBox, "-P(1,0.5)", "slot.nc", "-X6", "-O", "out.dmf"},
         0,
         kStamp + ".*neg\\.ttl\\(1\\) - Tool 1 has a negative or invalid size: it is not defined\\.\n" +
             kStamp + ".*slot\\.nc\\(4\\) - Tool 1 is not defined in the tool file\\.\n\n?",
         Output::present,
         ""},
        // A holder file that is a device is not read; the job runs with the tool file's own holders.
        {"a device as holder file",
         {"-T", "atl.ttl", "-C", "vmc.ctl", kBox, "-P(1,0.5)", "slot.nc", "-X6", "-O", "out.dmf"},
         0,
         kStamp + ".*slot\\.nc\n\n?",
         Output::present,
         ""},
    };
    RunCases(cases, [](JobFolder& f) {
        ASSERT_EQ(mkfifo(f.dir.file("pipe.ctl").c_str(), 0600), 0);
        ASSERT_EQ(mkfifo(f.dir.file("pipe.nc").c_str(), 0600), 0);
        f.dir.write("bad.dmf", "not a workpiece file\n");
        std::string noStart = kSlot;
        for (std::size_t p; (p = noStart.find("%\n")) != std::string::npos;) noStart.erase(p, 2);
        f.dir.write("nostart.nc", noStart);
        f.dir.write("neg.ttl", "MAGAZINE 1 FLAT -10, 22 \"NEGATIVE\"\nLENGTH 50\n");
        f.dir.write("atl.ttl", std::string("ATL /dev/zero\n") + kTools);
    });
}

TEST(UnattendedE2eTest, SigtermEndsALongRunAsAnAbortedOne) {
    // 840,000 sub-steps along a slot through a 400 mm block at a cell of 0.05 mm, each a cut of
    // 31,000 cells: a run that would take hours.
    JobFolder f;
    f.dir.write("out.dmf", kOldOutput);
    std::string longSlot = kSlot;
    longSlot.replace(longSlot.find("G01 X50.\n"), 9, "G01 X410.\n");
    f.dir.write("longslot.nc", longSlot);
    std::vector<std::string> args = {
        "-T",          "tools.ttl", "-C", "vmc.ctl", "-D(400,30,20,0,0,0)", "-P(0.05,0.0005)",
        "longslot.nc", "-X6",       "-O", "out.dmf"};
    const pid_t pid = test::StartKirvex(f.dir, args);
    ASSERT_GT(pid, 0);
    // The run has started once its line is in the log.
    for (int i = 0; i < 6000 && !platform::FileExists(f.dir.file("kirvex.log")); ++i) usleep(10000);
    ASSERT_TRUE(platform::FileExists(f.dir.file("kirvex.log")));
    usleep(200000);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    const int status = test::WaitKirvex(pid, kLimitMs);
    ASSERT_NE(status, test::kTimedOut);
    EXPECT_EQ(status, 255) << f.out();
    EXPECT_TRUE(std::regex_match(
        f.log(),
        std::regex(kStamp + ".*slot\\.nc - Stopped by SIGTERM\\. - The workpiece is not saved: out\\.dmf\n")))
        << f.log();
    // What was cut before the signal is a partial workpiece: the old output stays.
    EXPECT_EQ(test::ReadFileBytes(f.dir.file("out.dmf")), kOldOutput);
}

}  // namespace
}  // namespace kx
