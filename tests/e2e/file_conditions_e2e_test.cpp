// What a user's machine can put in the program's way when it reads and writes files: a shell's
// file-size limit (ulimit -f, with SIGXFSZ at its default as a shell leaves it), a pipe or a device
// where a file is expected, a file of gigabytes, a log that cannot be written. Each case runs the
// built program in a folder of its own within a time limit that fails the case instead of hanging
// the suite, and checks the exit status, the log, the console and the files left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "e2e/e2e_jobs.h"
#include "e2e/e2e_support.h"
#include "platform/files.h"
#include "support/test_support.h"

namespace kx {
namespace {

constexpr int kLimitMs = 60000;  // far beyond any case; only a program that never ends reaches it
constexpr const char* kOld = "the file as it was before the job\n";

// The Japanese twin of "The file is not a regular file.": files read before the translation file
// (the settings' colour file, the sounds) and the translation file itself speak Japanese.
const std::string kNotRegularJa = "通常のファイルではありません";

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// The slot with 1000 more feed moves along it: an optimised program of well over 3000 bytes
// (each move is at least "X5.0" and its line end).
std::string LongSlot() {
    std::string moves;
    for (int i = 0; i < 1000; ++i) moves += i % 2 == 0 ? "G01 X45.\n" : "G01 X5.\n";
    std::string nc = kSlot;
    nc.replace(nc.find("G00 Z50.\n"), 0, moves);
    return nc;
}

// The files of the folder that the case did not put there itself (the log and the console
// excepted): a write that failed must leave no temporary or half-written file behind.
std::vector<std::string> NewFiles(const JobFolder& f, const std::set<std::string>& before,
                                  const std::set<std::string>& allowed) {
    std::vector<std::string> extra;
    for (const std::string& name : test::FolderNames(f.dir.path()))
        if (!before.contains(name) && !allowed.contains(name) && name != "kirvex.log" && name != "out.txt" &&
            name != "script.txt")
            extra.push_back(name);
    return extra;
}

std::set<std::string> NamesIn(const JobFolder& f) {
    const std::vector<std::string> names = test::FolderNames(f.dir.path());
    return {names.begin(), names.end()};
}

std::vector<std::string> Definitions(std::vector<std::string> rest) {
    std::vector<std::string> args = {"-T", "tools.ttl", "-C", "vmc.ctl"};
    args.insert(args.end(), rest.begin(), rest.end());
    return args;
}
const std::string kBox = "-D(40,30,20,0,0,0)";

// ---- a file-size limit ---------------------------------------------------------------------

struct LimitCase {
    const char* name;
    std::string settings;  // added to the job's kirvex.ini
    std::vector<std::string> args;
    std::string script;    // "" : unattended, no script
    std::string kept;      // holds kOld (or its own old bytes) before, and after
    std::string oldBytes;  // the kept file's old bytes ("" : kOld)
    long limit;
    int status;
    std::string logHas;             // the log must hold this ("" : not checked)
    std::string console;            // a pattern out.txt must contain ("" : none)
    std::set<std::string> written;  // files the job may write besides the kept one
    std::string afterwards[2];      // a file and a text it holds: the session went on
};

TEST(FileConditionsE2eTest, AFileSizeLimitFailsEachWriteAndKeepsTheOldFile) {
    const std::string optimiseOnly = "[Optimize]\nOPT-CUT=OPTIMIZE\nOPT-AIRCUT=NO\nOPT-NC=YES\nCUT-DATA=NO\n";
    const std::string optimiseAll = "[Optimize]\nOPT-CUT=OPTIMIZE\nOPT-AIRCUT=NO\nOPT-NC=YES\nCUT-DATA=YES\n";
    const std::string bigLog = Repeat("2026/01/01 00:00:00 an earlier job\n", 150);  // 5250 bytes
    const std::string bigSettings = std::string(kSettings) + ";" + std::string(5000, 'c') + "\n";
    const std::string bigController =
        std::string(kController) + Repeat("; a comment of the user's own\n", 170);
    const std::vector<LimitCase> cases = {
        {"the work file of -O",
         "",
         BoxJob("slot.nc", "out.dmf"),
         "",
         "out.dmf",
         "",
         4096,
         255,
         "out.dmf - Disk Over? - Write Error\n",
         "",
         {},
         {}},
        {"the optimised program",
         optimiseOnly,
         Definitions({kBox, "-P(1,0.5)", "long.nc", "-X7"}),
         "",
         "OPTNC.NC",
         "",
         3000,
         255,
         "OPTNC.NC - Write Error\n",
         "",
         {},
         {}},
        {"the cutting data",
         optimiseAll,
         Definitions({kBox, "-P(1,0.5)", "slot.nc", "-X7"}),
         "",
         "CUTDATA.TXT",
         "",
         3000,
         255,
         "CUTDATA.TXT - Write Error\n",
         "",
         {"OPTNC.NC"},
         {}},
        {"the report",
         "",
         Definitions({kBox, "-P(1,0.5)", "slot.nc", "-V6"}),
         "",
         "verify.txt",
         "",
         2000,
         255,
         "verify.txt - Write Error\n",
         "",
         {"verify_form.def"},
         {}},
        // The log itself: its line is told on standard error, and the run, which did its work,
        // ends as it would have.
        {"the log",
         "",
         Definitions({kBox, "-P(1,0.5)", "slot.nc", "-X6"}),
         "",
         "kirvex.log",
         bigLog,
         4096,
         0,
         "",
         "kirvex: kirvex\\.log cannot be written \\(File too large\\): " + kStamp + ".*/slot\\.nc\n",
         {},
         {}},
        // The settings written back when the window closes: the program still ends normally.
        {"the settings at the close", "", {}, "close\n", "kirvex.ini", bigSettings, 4096, 0, "", "", {}, {}},
        // The controller file rewritten by OK in the offset dialog: the session goes on to its
        // close, which writes the settings.
        {"the controller file from the offset dialog",
         "",
         Definitions({}),
         "dialog ok v1=1.5\ncommand 32841\nclose\n",
         "vmc.ctl",
         bigController,
         4096,
         0,
         "",
         "",
         {},
         {"kirvex.ini", "[Save]\n"}},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        JobFolder f;
        f.dir.write("kirvex.ini", std::string(kSettings) + c.settings);
        f.dir.write("long.nc", LongSlot());
        f.dir.write("verify_form.def", std::string(3000, 'x') + "\n");
        const std::string old = c.oldBytes.empty() ? kOld : c.oldBytes;
        f.dir.write(c.kept, old);
        const std::set<std::string> before = NamesIn(f);
        const pid_t pid = test::StartKirvex(f.dir, c.args, c.script, {}, c.limit);
        const int status = test::WaitKirvex(pid, kLimitMs);
        ASSERT_NE(status, test::kTimedOut) << "the program did not end";
        EXPECT_EQ(status, c.status) << "(-1000: killed by a signal) " << f.out() << f.log();
        EXPECT_TRUE(test::ReadFileBytes(f.dir.file(c.kept)) == old) << c.kept << " changed";
        if (!c.logHas.empty()) {
            EXPECT_NE(f.log().find(c.logHas), std::string::npos) << f.log();
        }
        if (!c.console.empty()) {
            EXPECT_TRUE(std::regex_search(f.out(), std::regex(c.console))) << f.out();
        }
        EXPECT_EQ(NewFiles(f, before, c.written), std::vector<std::string>{});
        if (!c.afterwards[0].empty()) {
            EXPECT_NE(test::ReadFileBytes(f.dir.file(c.afterwards[0])).find(c.afterwards[1]),
                      std::string::npos);
        }
    }
}

// ---- pipes, devices and huge files where a file is read ----------------------------------------

enum class Special { pipe, zero, huge };

void MakeSpecial(const JobFolder& f, const std::string& name, Special kind) {
    const std::string path = f.dir.file(name);
    std::remove(path.c_str());
    switch (kind) {
        case Special::pipe:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            break;
        case Special::zero:
            ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0);
            break;
        case Special::huge:
            // Three gigabytes that take no room on the disk.
            f.dir.write(name, "");
            ASSERT_EQ(::truncate(path.c_str(), 3LL << 30), 0);
            break;
    }
}

struct ReaderCase {
    const char* name;
    std::string file;  // made a pipe, a /dev/zero link or a huge file
    bool sound;        // the job runs with SOUND=ON
    std::vector<std::string> args;
    int status;
    std::string logHas;  // a pattern the log must contain
    bool outputWritten;  // out.dmf is written (else it keeps its old bytes)
};

void RunReaderCases(const std::vector<ReaderCase>& cases, const std::vector<Special>& kinds) {
    for (const ReaderCase& c : cases) {
        for (const Special kind : kinds) {
            SCOPED_TRACE(std::string(c.name) + (kind == Special::pipe   ? " (a pipe)"
                                                : kind == Special::zero ? " (/dev/zero)"
                                                                        : " (3 GB)"));
            JobFolder f;
            if (c.sound) f.dir.write("kirvex.ini", "[Define]\nSOUND=ON\nPROGRESS BAR=OFF\n");
            // The slot calls a subprogram file on its way.
            std::string sub = kSlot;
            sub.replace(sub.find("G01 X50.\n"), 0, "M98 <SUB>\n");
            f.dir.write("sub.nc", sub);
            if (std::find(c.args.begin(), c.args.end(), "base.dmf") != c.args.end()) {
                // The work the Basic Model is compared with: the slotted block.
                ASSERT_EQ(test::RunKirvex(f.dir, BoxJob("slot.nc", "base.dmf")), 0) << f.log();
                std::remove(f.dir.file("kirvex.log").c_str());
            }
            f.dir.write("out.dmf", kOld);
            MakeSpecial(f, c.file, kind);
            const int status = test::WaitKirvex(test::StartKirvex(f.dir, c.args), kLimitMs);
            ASSERT_NE(status, test::kTimedOut) << "the program did not end";
            EXPECT_EQ(status, c.status) << f.out() << f.log();
            EXPECT_TRUE(std::regex_search(f.log(), std::regex(c.logHas))) << f.log();
            const std::string out = test::ReadFileBytes(f.dir.file("out.dmf"));
            if (c.outputWritten) {
                EXPECT_GT(out.size(), 100u);
            } else {
                EXPECT_EQ(out, kOld);
            }
        }
    }
}

const std::string kRunLine = kStamp + "/.*/slot\\.nc\n";

TEST(FileConditionsE2eTest, APipeOrADeviceWhereAFileIsReadIsNamedAndNeverWaitedFor) {
    const std::string notRegular = " - The file is not a regular file\\.\n";
    RunReaderCases(
        {
            // The work file and the Basic Model are what the job works on: without them it fails.
            {"the work file (DMF)", "ff.dmf", false,
             Definitions({"-D", "ff.dmf", "-P(1,0.5)", "slot.nc", "-X6", "-O", "out.dmf"}), 255,
             kStamp + "ff\\.dmf" + notRegular, false},
            {"the work file (STL)", "ff.stl", false,
             Definitions({"-D", "ff.stl", "-P(1,0.5)", "slot.nc", "-X6", "-O", "out.dmf"}), 255,
             kStamp + "ff\\.stl" + notRegular, false},
            {"the Basic Model", "ff.dmf", false,
             Definitions({"-K", "ff.dmf", "-XD-0.01hp", "-D", "base.dmf", "-O", "out.dmf"}), 255,
             "ff\\.dmf - The model file cannot be read\\.", false},
            {"the Merge Model", "ff.dmf", false,
             Definitions({"-XAH", "ff.dmf", "-D", "base.dmf", "-O", "out.dmf"}), 255,
             kStamp + "Merge Model - ff\\.dmf" + notRegular, false},
            // A subprogram is part of the program: the run ends on its error, and a run that ended
            // on an error leaves the output file as it was.
            {"a subprogram", "SUB", false, Definitions({kBox, "-P(1,0.5)", "sub.nc", "-X6", "-O", "out.dmf"}),
             255, "sub\\.nc\\(\\d+\\) - Subprogram Not Found! \\(SUB\\)", false},
            // The optional files: named, then the job goes on without them.
            {"the translation file", "kirvex.mes", false, BoxJob("slot.nc", "out.dmf"), 0,
             kStamp + "kirvex\\.mes - " + kNotRegularJa + "\n" + kRunLine, true},
            {"a wave file", "cutting1.wav", true, BoxJob("slot.nc", "out.dmf"), 0,
             kStamp + "sound cutting1\\.wav is not played: " + kNotRegularJa + "\n", true},
            {"the colour file", "ff.ctc", false,
             Definitions({kBox, "-P(1,0.5)", "-IC", "ff.ctc", "slot.nc", "-X6", "-O", "out.dmf"}), 0,
             kStamp + "/.*/ff\\.ctc - " + kNotRegularJa + "\n" + kRunLine, true},
            {"the report template", "verify_form.def", false,
             Definitions({kBox, "-P(1,0.5)", "slot.nc", "-V6"}), 0, kStamp + "verify_form\\.def" + notRegular,
             false},
        },
        {Special::pipe, Special::zero});
}

TEST(FileConditionsE2eTest, ATranslationOrWaveFileOfGigabytesIsRefusedWithoutBeingRead) {
    RunReaderCases(
        {
            {"the translation file", "kirvex.mes", false, BoxJob("slot.nc", "out.dmf"), 0,
             kStamp + "kirvex\\.mes - ファイルが大きすぎます\n" + kRunLine, true},
            {"a wave file", "aircut1.wav", true, BoxJob("slot.nc", "out.dmf"), 0,
             kStamp + "sound aircut1\\.wav is not played: ファイルが大きすぎます\n", true},
        },
        {Special::huge});
}

TEST(FileConditionsE2eTest, AReportTemplateThatIsNoFileLeavesTheFixedReport) {
    for (const Special kind : {Special::pipe, Special::zero}) {
        JobFolder f;
        MakeSpecial(f, "verify_form.def", kind);
        ASSERT_EQ(test::WaitKirvex(
                      test::StartKirvex(f.dir, Definitions({kBox, "-P(1,0.5)", "slot.nc", "-V6"})), kLimitMs),
                  0)
            << f.log();
        // The report written without a template says so in its last line.
        EXPECT_NE(test::ReadFileBytes(f.dir.file("verify.txt")).find("\"verify_form.def\" is not found."),
                  std::string::npos);
    }
}

// ---- a log that cannot be written ------------------------------------------------------------

TEST(FileConditionsE2eTest, ALineTheLogCannotTakeGoesToStandardErrorWithTheReason) {
    struct Case {
        const char* name;
        std::string logFolder;
        std::string reason;
    };
    const std::vector<Case> cases = {
        // Only one missing folder level is created.
        {"a log folder below a missing folder", "missing/deeper", "No such file or directory"},
        {"a log folder that is a file", "blocked", "Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobFolder f;
        f.dir.write("kirvex.ini",
                    std::string(kSettings) + "[OUTPUTdata]\nTarget_LOGdir=" + c.logFolder + "\n");
        f.dir.write("blocked", kOld);
        f.dir.write("out.dmf", kOld);
        const int status =
            test::WaitKirvex(test::StartKirvex(f.dir, BoxJob("broken.nc", "out.dmf")), kLimitMs);
        ASSERT_NE(status, test::kTimedOut);
        // The run ends on the program's error as it would with a log.
        EXPECT_EQ(status, 255);
        const std::string head =
            "kirvex: " + c.logFolder + "/kirvex\\.log cannot be written \\(" + c.reason + "\\): ";
        EXPECT_TRUE(std::regex_search(
            f.out(), std::regex(head + kStamp + "/.*/broken\\.nc\\(10\\) - G02/G03 IJK Error[^\n]*\n")))
            << f.out();
        EXPECT_FALSE(platform::FileExists(f.dir.file("kirvex.log")));
        EXPECT_EQ(test::ReadFileBytes(f.dir.file("blocked")), kOld);
    }
}

}  // namespace
}  // namespace kx
