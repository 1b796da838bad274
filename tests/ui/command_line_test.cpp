/*
 * Checks how ScanCommandLine turns one line of text into a CommandLineRequest: which pieces set
 * fields, which are refused with a reason, and how runs, jobs and the batch flags are settled
 * against each other. Most tests hand RunTable a table of texts, each with a check on the finished
 * request; the others scan directly and compare fields. Questions about files go through a
 * CommandLineEnvironment, which FakeEnvironment answers from two fixed tables, so those outcomes
 * do not depend on the disk. The system environment test works on real files in a temporary
 * directory instead. NextFileArgument and JoinCommandLine are also tested directly, and a joined
 * text is scanned again to show that the two directions agree.
 */
#include "ui/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "support/test_support.h"

namespace kx {
namespace {

// NC programs that "open", and shortcuts with their targets.
const std::set<std::string> kOpenable = {"prog.nc", "PROG.NC", "/tmp/my progs/a.nc", "/tmp/a.nc"};
// loop.lnk names itself, so following it never arrives at a work file, and a name that is absent
// here, such as gone.lnk, resolves to nothing. WorkFileForms expects workFileGiven to stay 0 for
// both.
const std::map<std::string, std::string> kShortcuts = {{"w.lnk", "/data/w.dmf"}, {"loop.lnk", "loop.lnk"}};

// The lambdas capture nothing and read only the constants above, so the returned environment can
// outlive this call. Names are matched exactly and with their case: prog.nc and PROG.NC are
// separate entries, and a test that needs another program to open has to add it to kOpenable.
// Without an argument the plugins are as default-constructed.
CommandLineEnvironment FakeEnvironment(const CommandLinePlugins& plugins = {}) {
    CommandLineEnvironment env;
    env.plugins = plugins;
    env.canOpenForReading = [](const std::string& path) { return kOpenable.count(path) != 0; };
    env.resolveShortcut = [](const std::string& path) -> std::optional<std::string> {
        const auto it = kShortcuts.find(path);
        if (it == kShortcuts.end()) return std::nullopt;
        return it->second;
    };
    return env;
}

// One table row. The check is a std::function so that the tables can pass lambdas with an auto
// parameter; they receive the request after the whole text has been scanned.
struct Case {
    const char* text;
    std::function<void(const CommandLineRequest&)> check;
};

// Each row gets a scan of its own, so nothing carries over from one row to the next and rows can
// be added or reordered freely. The trace puts the scanned text into a failure message. An ASSERT
// inside a check leaves only that lambda, so the rows after it still run.
void RunTable(const std::vector<Case>& cases, const CommandLineEnvironment& env) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        c.check(ScanCommandLine(c.text, env));
    }
}

// The settings name is filled in even when none was typed, so iniGiven, not an empty iniFile,
// tells whether the user chose one. In the same way -1, not 0, marks that no processor was asked
// for.
TEST(CommandLine, NothingGivenLeavesOnlyTheSettingsName) {
    const CommandLineRequest r = ScanCommandLine("", FakeEnvironment());
    EXPECT_EQ(r.iniFile, "kirvex.ini");
    EXPECT_EQ(r.iniGiven, 0);
    EXPECT_EQ(r.jobs.batchRequested, 0);
    EXPECT_EQ(r.jobs.noDisplay, 0);
    EXPECT_EQ(r.workFileGiven, 0);
    EXPECT_EQ(r.ncFileGiven, 0);
    EXPECT_EQ(r.idealProcessor, -1);
    EXPECT_TRUE(r.refused.empty());
}

// Three rules of precedence are held here: a name given with an option beats a bare file argument
// wherever the two stand, a later option beats an earlier one, and of two bare arguments the first
// stays. A name without an ending gets the default one in capitals, so tools becomes tools.TTL,
// while an ending that was typed keeps its case.
TEST(CommandLine, DefinitionAndSettingsFiles) {
    RunTable(
        {
            {"-T tools.ttl,12",
             [](const auto& r) {
                 EXPECT_EQ(r.ttlGiven, 1);
                 EXPECT_EQ(r.ttlPath, "tools.ttl");
                 EXPECT_EQ(r.initialTool, 12);
             }},
            {"-T tools", [](const auto& r) { EXPECT_EQ(r.ttlPath, "tools.TTL"); }},
            {"-T \"my tools.ttl\",3",
             [](const auto& r) {
                 // The tool number stands outside the quotes and still belongs to the option: the
                 // quotes protect the blank in the name, and ",3" after them is read as the
                 // initial tool.
                 EXPECT_EQ(r.ttlPath, "my tools.ttl");
                 EXPECT_EQ(r.initialTool, 3);
             }},
            {"-C fanuc -M mc.mtl",
             [](const auto& r) {
                 EXPECT_EQ(r.ctlPath, "fanuc.CTL");
                 EXPECT_EQ(r.ctlGiven, 1);
                 EXPECT_EQ(r.mtlPath, "mc.mtl");
                 EXPECT_EQ(r.mtlGiven, 1);
             }},
            {"a.ini b.ini",
             [](const auto& r) {
                 // The second bare name is passed over, and iniGiven is 1 after two names: it is a
                 // flag, not a count.
                 EXPECT_EQ(r.iniFile, "a.ini");
                 EXPECT_EQ(r.iniGiven, 1);
             }},
            {"a.ini -I c", [](const auto& r) { EXPECT_EQ(r.iniFile, "c.INI"); }},
            {"-I c a.ini", [](const auto& r) { EXPECT_EQ(r.iniFile, "c.INI"); }},
            {"-I c -I d.ini", [](const auto& r) { EXPECT_EQ(r.iniFile, "d.ini"); }},
            {"x.ttl -T y", [](const auto& r) { EXPECT_EQ(r.ttlPath, "y.TTL"); }},
            {"-T y x.ttl z.CTL q.mtl",
             [](const auto& r) {
                 EXPECT_EQ(r.ttlPath, "y.TTL");
                 EXPECT_EQ(r.ctlPath, "z.CTL");
                 EXPECT_EQ(r.mtlPath, "q.mtl");
             }},
            // "-IC" and a blank is the colour file; "-IC" glued to a name is a settings file.
            {"-IC colours",
             [](const auto& r) {
                 EXPECT_EQ(r.ctcGiven, 1);
                 EXPECT_EQ(r.ctcFile, "colours.CTC");
                 EXPECT_EQ(r.iniGiven, 0);
             }},
            {"-ICfoo",
             [](const auto& r) {
                 EXPECT_EQ(r.iniFile, "Cfoo.INI");
                 EXPECT_EQ(r.ctcGiven, 0);
             }},
            {"x.ctc y.ctc", [](const auto& r) { EXPECT_EQ(r.ctcFile, "x.ctc"); }},
            {"-i lower -t t2,4",
             [](const auto& r) {
                 // Option letters are accepted in either case, whereas the name after them is kept
                 // as typed.
                 EXPECT_EQ(r.iniFile, "lower.INI");
                 EXPECT_EQ(r.ttlPath, "t2.TTL");
                 EXPECT_EQ(r.initialTool, 4);
             }},
        },
        FakeEnvironment());
}

// What stands directly after -D selects the form: a parenthesis starts a box, an axis letter a
// rotated load, a P a reversed load, and a blank or a quoted name a plain file. The tests on glued
// and separated names below depend on this.
TEST(CommandLine, WorkFileForms) {
    RunTable(
        {
            {"-D(100,80,30,0,0,0)",
             [](const auto& r) {
                 EXPECT_EQ(r.workFileGiven, 1);
                 // A box counts as a given work file although its path is empty, so whoever uses
                 // the request has to look at workBoxGiven before relying on workFilePath.
                 EXPECT_EQ(r.workBoxGiven, 1);
                 EXPECT_EQ(r.workFilePath, "");
                 EXPECT_DOUBLE_EQ(r.workBoxMax[0], 100);
                 EXPECT_DOUBLE_EQ(r.workBoxMax[1], 80);
                 EXPECT_DOUBLE_EQ(r.workBoxMax[2], 30);
                 EXPECT_DOUBLE_EQ(r.workBoxMin[0], 0);
                 // Work alone is enough to ask for the batch; neither a run nor an NC program is
                 // named in this row.
                 EXPECT_EQ(r.jobs.batchRequested, 1);
             }},
            {"-D(50.5, 40, 20.25, -50.5, -40, 0)",
             [](const auto& r) {
                 // Blanks after the commas are allowed. The first three numbers, 50.5, 40 and
                 // 20.25, go to workBoxMax and the last three, -50.5, -40 and 0, to workBoxMin.
                 EXPECT_DOUBLE_EQ(r.workBoxMax[0], 50.5);
                 EXPECT_DOUBLE_EQ(r.workBoxMax[2], 20.25);
                 EXPECT_DOUBLE_EQ(r.workBoxMin[0], -50.5);
                 EXPECT_DOUBLE_EQ(r.workBoxMin[1], -40);
             }},
            {"-Dxyz.dmf",
             [](const auto& r) {
                 // The glued x is taken as the axis letter, giving axis 0, and only yz.dmf is left
                 // as the name. The next row has a blank after the D, which keeps xyz.dmf whole; a
                 // file name that begins with an axis letter needs that blank.
                 EXPECT_EQ(r.rotaryLoad, 1);
                 EXPECT_EQ(r.rotaryAxis, 0);
                 EXPECT_EQ(r.workFilePath, "yz.dmf");
                 EXPECT_EQ(r.workFileGiven, 1);
             }},
            {"-D xyz.dmf",
             [](const auto& r) {
                 EXPECT_EQ(r.rotaryLoad, 0);
                 EXPECT_EQ(r.workFilePath, "xyz.dmf");
             }},
            {"-D part", [](const auto& r) { EXPECT_EQ(r.workFilePath, "part.DMF"); }},
            {"-D part.STL", [](const auto& r) { EXPECT_EQ(r.workFilePath, "part.STL"); }},
            {"-D \"my work.dmf\"", [](const auto& r) { EXPECT_EQ(r.workFilePath, "my work.dmf"); }},
            {"\"my work.dmf\"", [](const auto& r) { EXPECT_EQ(r.workFilePath, "my work.dmf"); }},
            {"-DY(10,20,45) w.dmf",
             [](const auto& r) {
                 // The list holds two centre coordinates and an angle. The coordinates fill the
                 // two axes other than the rotary one: for Y, 10 goes to index 0 and 20 to index
                 // 2, and index 1 stays 0. For Z in the next row they go to indexes 0 and 1.
                 EXPECT_EQ(r.rotaryLoad, 1);
                 EXPECT_EQ(r.rotaryAxis, 1);
                 EXPECT_EQ(r.rotaryListGiven, 1);
                 EXPECT_DOUBLE_EQ(r.rotaryCentre[0], 10);
                 EXPECT_DOUBLE_EQ(r.rotaryCentre[1], 0);
                 EXPECT_DOUBLE_EQ(r.rotaryCentre[2], 20);
                 EXPECT_DOUBLE_EQ(r.rotaryAngle, 45);
                 EXPECT_EQ(r.workFilePath, "w.dmf");
             }},
            {"-Dz(1,2,-90)w",
             [](const auto& r) {
                 // The axis letter may be lower case, and the name may follow the closing
                 // parenthesis without a blank: the w left over becomes w.DMF.
                 EXPECT_EQ(r.rotaryAxis, 2);
                 EXPECT_DOUBLE_EQ(r.rotaryCentre[0], 1);
                 EXPECT_DOUBLE_EQ(r.rotaryCentre[1], 2);
                 EXPECT_DOUBLE_EQ(r.rotaryAngle, -90);
                 EXPECT_EQ(r.workFilePath, "w.DMF");
             }},
            {"-DPX101 w.dmf",
             [](const auto& r) {
                 // After the P comes the direction, X for 1 and Y for 2, and then up to three
                 // digits as flags in a fixed order. Here 101 sets keepPenki, leaves keepPenColour
                 // at 0 and sets keepCutDirection.
                 EXPECT_EQ(r.reverseLoad, 1);
                 EXPECT_EQ(r.reverseDirection, 1);
                 EXPECT_EQ(r.keepPenki, 1);
                 EXPECT_EQ(r.keepPenColour, 0);
                 EXPECT_EQ(r.keepCutDirection, 1);
                 EXPECT_EQ(r.workFilePath, "w.dmf");
             }},
            {"-DPY w.dmf",
             [](const auto& r) {
                 EXPECT_EQ(r.reverseDirection, 2);
                 // Without digits the flags stay at 0; the sum checks the three of them at once.
                 EXPECT_EQ(r.keepPenki + r.keepPenColour + r.keepCutDirection, 0);
                 EXPECT_EQ(r.workFilePath, "w.dmf");
             }},
            // A box after a file: the box wins as the later -D.
            {"-D a.dmf -D(1,1,1,0,0,0)",
             [](const auto& r) {
                 EXPECT_EQ(r.workFilePath, "");
                 EXPECT_EQ(r.workBoxGiven, 1);
             }},
            // A work-file argument after a -D option is ignored; the option wins.
            {"-D a.dmf b.dmf", [](const auto& r) { EXPECT_EQ(r.workFilePath, "a.dmf"); }},
            {"b.dmf -D a.dmf", [](const auto& r) { EXPECT_EQ(r.workFilePath, "a.dmf"); }},
            {"w.lnk", [](const auto& r) { EXPECT_EQ(r.workFilePath, "/data/w.dmf"); }},
            {"loop.lnk", [](const auto& r) { EXPECT_EQ(r.workFileGiven, 0); }},
            {"gone.lnk prog.nc",
             [](const auto& r) {
                 // The unresolved shortcut is used up as an argument of its own. If it were joined
                 // to the next word as part of an NC name, prog.nc would be lost, as it is in the
                 // row "missing.nc prog.nc" of NcProgramArguments.
                 EXPECT_EQ(r.workFileGiven, 0);
                 EXPECT_EQ(r.ncPath, "prog.nc");
             }},
            {"-K ref", [](const auto& r) { EXPECT_EQ(r.basicModelPath, "ref.DMF"); }},
            // A malformed box is not taken (the settings' initial work is not silently used instead).
            {"-D(1,2,3)",
             [](const auto& r) {
                 EXPECT_EQ(r.workFileGiven, 0);
                 ASSERT_EQ(r.refused.size(), 1u);
                 EXPECT_EQ(r.refused[0].reason, RefusedReason::malformed);
             }},
            {"-D(1,2,3,a,0,0)", [](const auto& r) { EXPECT_EQ(r.workFileGiven, 0); }},
            {"-DPQ w.dmf", [](const auto& r) { EXPECT_EQ(r.workFileGiven, 0); }},
        },
        FakeEnvironment());
}

TEST(CommandLine, LoaderSuffixesClassifyWorkFiles) {
    CommandLinePlugins plugins;
    // The loaded slot comes after an unloaded one on purpose for the check: a search that ended at
    // the first unloaded slot would find none of these endings.
    plugins.loaders.loaded[1] = true;
    plugins.loaders.suffixes[1] = ".xyz;.xz";
    plugins.loaders.suffixes[0] = ".abc";  // slot 0 not loaded: no part in it
    RunTable(
        {
            {"part.XZ", [](const auto& r) { EXPECT_EQ(r.workFilePath, "part.XZ"); }},
            {"-K ref.xyz", [](const auto& r) { EXPECT_EQ(r.basicModelPath, "ref.xyz"); }},
            {"-D part.abc", [](const auto& r) { EXPECT_EQ(r.workFilePath, "part.abc.DMF"); }},
            {"part.abc", [](const auto& r) { EXPECT_EQ(r.workFileGiven, 0); }},
        },
        FakeEnvironment(plugins));
}

TEST(CommandLine, OutputEndingsAndCutSuffixes) {
    CommandLinePlugins plugins;
    plugins.savers.loaded[1] = true;
    plugins.savers.suffixes[1] = ".abc";
    RunTable(
        {
            {"-O a.stl,b -X2 prog.nc",
             [](const auto& r) {
                 EXPECT_EQ(r.outputWorkKind, 3);
                 EXPECT_EQ(r.outputWorkPath, "a.stl");
             }},
            {"-O a.STL,B2 -X2 prog.nc",
             [](const auto& r) {
                 // The ending is recognised in capitals too, and the path keeps them; only the
                 // ",B2" is removed.
                 EXPECT_EQ(r.outputWorkKind, 4);
                 EXPECT_EQ(r.outputWorkPath, "a.STL");
             }},
            {"-O a.stl -X2 prog.nc",
             [](const auto& r) {
                 EXPECT_EQ(r.outputWorkKind, 2);
                 EXPECT_EQ(r.outputWorkPath, "a.stl");
             }},
            {"-O a -X2 prog.nc",
             [](const auto& r) {
                 // A name without an ending is a DMF, and the ending is added to the path.
                 EXPECT_EQ(r.outputWorkKind, 1);
                 EXPECT_EQ(r.outputWorkPath, "a.DMF");
             }},
            {"-O a.wrl -X2 prog.nc",
             [](const auto& r) {
                 EXPECT_EQ(r.outputWorkKind, 5);
                 EXPECT_EQ(r.outputWorkPath, "a.wrl");
             }},
            {"-O a.wrl,z -X2 prog.nc",
             [](const auto& r) {
                 EXPECT_EQ(r.outputWorkKind, 6);
                 EXPECT_EQ(r.outputWorkPath, "a.wrl");
             }},
            {"-O a.dmf -X2 prog.nc", [](const auto& r) { EXPECT_EQ(r.outputWorkPath, "a.dmf"); }},
            // A cut suffix without its format ending: a DMF under the name as written.
            {"-O a,b -X2 prog.nc",
             [](const auto& r) {
                 EXPECT_EQ(r.outputWorkKind, 1);
                 EXPECT_EQ(r.outputWorkPath, "a,b");
             }},
            {"-O a.ABC -X2 prog.nc",
             [](const auto& r) {
                 // The saver was registered with ".abc", so its endings are also compared without
                 // regard to case.
                 EXPECT_EQ(r.outputWorkKind, 8);
                 EXPECT_EQ(r.outputWorkPath, "a.ABC");
             }},
            {"-O \"out dir/a.stl,b\" -X2 prog.nc",
             [](const auto& r) {
                 // Here the quotes enclose the cut suffix as well. It still has to be split off
                 // after the quotes are removed, or the file would be written under a name ending
                 // in ",b".
                 EXPECT_EQ(r.outputWorkKind, 3);
                 EXPECT_EQ(r.outputWorkPath, "out dir/a.stl");
             }},
            // -O needs a job or a run request of 2 or above.
            {"-O result.dmf -X1 prog.nc",
             [](const auto& r) {
                 EXPECT_EQ(r.outputWorkKind, 0);
                 // Dropping the output leaves the run alone: -X1 and its NC program stay as they
                 // were given.
                 EXPECT_EQ(r.jobs.commandLineRun, 1);
                 EXPECT_EQ(r.ncFileGiven, 1);
             }},
            {"-O result.dmf w.dmf", [](const auto& r) { EXPECT_EQ(r.outputWorkKind, 0); }},
        },
        FakeEnvironment(plugins));
}

// A run needs an NC program that opens; without one commandLineRun falls back to 0. The letters a
// run accepts depend on its digit, and so do the flags it sets: -X5, -X6 and -X7 set
// exitFailureOnAbort while -X4 does not, and noDisplay comes with -X6 and -X7 but not with -X4 or
// -X5.
TEST(CommandLine, RunRequestsAndSuffixes) {
    RunTable(
        {
            {"-X2", [](const auto& r) { EXPECT_EQ(r.jobs.commandLineRun, 0); }},
            {"-X2 w.dmf",
             [](const auto& r) {
                 // The run is dropped for want of an NC program, but the work file is still there
                 // to be loaded, so the batch stays requested.
                 EXPECT_EQ(r.jobs.commandLineRun, 0);
                 EXPECT_EQ(r.workFileGiven, 1);
                 EXPECT_EQ(r.jobs.batchRequested, 1);
             }},
            {"-X3fn prog.nc",
             [](const auto& r) {
                 EXPECT_EQ(r.jobs.commandLineRun, 3);
                 EXPECT_EQ(r.jobs.batchFast, 1);
                 EXPECT_EQ(r.jobs.batchNoOpen, 1);
             }},
            {"-X3N prog.nc",
             [](const auto& r) {
                 // The letters stand for themselves: an N without an f sets just its own flag, and
                 // a capital does the same as a small letter.
                 EXPECT_EQ(r.jobs.batchFast, 0);
                 EXPECT_EQ(r.jobs.batchNoOpen, 1);
             }},
            {"-X4s1n prog.nc",
             [](const auto& r) {
                 EXPECT_EQ(r.jobs.commandLineRun, 4);
                 // The digit after the s is the plugin number and the n after it is read as a
                 // further suffix. The rows below show that the order is free, as in ns3, and that
                 // an s without a digit means plugin 1.
                 EXPECT_EQ(r.jobs.batchSimPlugin, 1);
                 EXPECT_EQ(r.jobs.batchNoOpen, 1);
                 EXPECT_EQ(r.jobs.exitFailureOnAbort, 0);
                 EXPECT_EQ(r.jobs.noDisplay, 0);
             }},
            {"-X4ns3 prog.nc", [](const auto& r) { EXPECT_EQ(r.jobs.batchSimPlugin, 3); }},
            {"-X4sn prog.nc",
             [](const auto& r) {
                 EXPECT_EQ(r.jobs.batchSimPlugin, 1);
                 EXPECT_EQ(r.jobs.batchNoOpen, 1);
             }},
            {"-X4s2 prog.nc", [](const auto& r) { EXPECT_EQ(r.jobs.batchSimPlugin, 2); }},
            {"-X4s prog.nc",
             [](const auto& r) {
                 // The blank after the s ends the suffix. The number defaults to 1, and prog.nc
                 // remains a file argument of its own.
                 EXPECT_EQ(r.jobs.batchSimPlugin, 1);
                 EXPECT_EQ(r.ncPath, "prog.nc");
                 EXPECT_EQ(r.jobs.commandLineRun, 4);
             }},
            // At the very end "s" is no suffix but a file argument: an NC name that does not open,
            // which leaves no NC program and so no run.
            {"prog.nc -X4s",
             [](const auto& r) {
                 EXPECT_EQ(r.jobs.batchSimPlugin, 0);
                 EXPECT_EQ(r.ncFileGiven, 0);
                 EXPECT_EQ(r.jobs.commandLineRun, 0);
             }},
            {"-X5nf prog.nc",
             [](const auto& r) {
                 EXPECT_EQ(r.jobs.commandLineRun, 5);
                 EXPECT_EQ(r.jobs.batchFast, 1);
                 // With -X5 the n sets batchNoOpenLogs and leaves batchNoOpen at 0, whereas the
                 // same letter after -X3 or -X4 sets batchNoOpen.
                 EXPECT_EQ(r.jobs.batchNoOpenLogs, 1);
                 EXPECT_EQ(r.jobs.batchNoOpen, 0);
                 EXPECT_EQ(r.jobs.exitFailureOnAbort, 1);
                 EXPECT_EQ(r.jobs.noDisplay, 0);
             }},
            {"-X5s3 prog.nc", [](const auto& r) { EXPECT_EQ(r.jobs.batchSimPlugin, 3); }},
            {"-X6f prog.nc",
             [](const auto& r) {
                 // The f is accepted here too, and this run hides the display as well as asking
                 // for a failure status on abort.
                 EXPECT_EQ(r.jobs.commandLineRun, 6);
                 EXPECT_EQ(r.jobs.batchFast, 1);
                 EXPECT_EQ(r.jobs.noDisplay, 1);
                 EXPECT_EQ(r.jobs.exitFailureOnAbort, 1);
             }},
            // -X6 has no "fn": the "f" is taken and the "n" is a file argument that does not open.
            {"prog.nc -X6fn",
             [](const auto& r) {
                 EXPECT_EQ(r.jobs.batchFast, 1);
                 EXPECT_EQ(r.ncFileGiven, 0);
             }},
            {"-X7f prog.nc",
             [](const auto& r) {
                 // -X7 takes no suffix: "f prog.nc" is tried as one NC name and does not open.
                 EXPECT_EQ(r.jobs.commandLineRun, 0);
                 EXPECT_EQ(r.jobs.batchFast, 0);
                 // These two flags come from the -X7 itself and outlast the run, which is
                 // withdrawn because no NC program is left.
                 EXPECT_EQ(r.jobs.noDisplay, 1);
                 EXPECT_EQ(r.jobs.exitFailureOnAbort, 1);
                 EXPECT_EQ(r.ncFileGiven, 0);
             }},
            {"-X 4 prog.nc", [](const auto& r) { EXPECT_EQ(r.jobs.commandLineRun, 4); }},
            {"-x2 PROG.NC", [](const auto& r) { EXPECT_EQ(r.jobs.commandLineRun, 2); }},
            // The later request wins; the suffix flags add up.
            {"-X3f -X4n prog.nc",
             [](const auto& r) {
                 EXPECT_EQ(r.jobs.commandLineRun, 4);
                 EXPECT_EQ(r.jobs.batchFast, 1);
                 EXPECT_EQ(r.jobs.batchNoOpen, 1);
             }},
            {"-X9 prog.nc", [](const auto& r) { EXPECT_EQ(r.jobs.commandLineRun, 0); }},
        },
        FakeEnvironment());
}

// A -V request stands by itself or joins a run. On its own -V6 works without a display; together
// with a run it is settled differently, so a change to either option has to be checked against
// both.
TEST(CommandLine, ReportRequests) {
    RunTable(
        {
            {"-V6 prog.nc",
             [](const auto& r) {
                 EXPECT_EQ(r.jobs.verifyRequest, 6);
                 EXPECT_EQ(r.jobs.noDisplay, 1);
                 EXPECT_EQ(r.jobs.batchRequested, 1);
             }},
            {"-V6 -X4 prog.nc",
             [](const auto& r) {
                 // Next to a run the 6 is lowered to 1, and the hidden display that came with it
                 // is taken back.
                 EXPECT_EQ(r.jobs.verifyRequest, 1);
                 EXPECT_EQ(r.jobs.noDisplay, 0);
             }},
            {"-V5 prog.nc", [](const auto& r) { EXPECT_EQ(r.jobs.verifyRequest, 5); }},
            {"-V prog.nc",
             [](const auto& r) {
                 // The blank is the character used up after the V here, so prog.nc is read in full
                 // and the request takes its default of 1.
                 EXPECT_EQ(r.jobs.verifyRequest, 1);
                 EXPECT_EQ(r.ncPath, "prog.nc");
             }},
            {"-VA -X2 prog.nc",
             [](const auto& r) {
                 EXPECT_EQ(r.jobs.verifyRequest, 1);
                 // The A leaves the request at its default and sets verifyAfterRun in addition.
                 EXPECT_EQ(r.jobs.verifyAfterRun, 1);
             }},
            // The character after the V is always consumed.
            {"-Vxprog.nc -X2",
             [](const auto& r) {
                 EXPECT_EQ(r.jobs.verifyRequest, 1);
                 EXPECT_EQ(r.ncPath, "prog.nc");
                 EXPECT_EQ(r.jobs.commandLineRun, 2);
             }},
        },
        FakeEnvironment());
}

// An accepted job survives only if the line also gives a work file and an output. It has
// precedence over a run: the -X request and the NC program are cleared even when the job itself is
// dropped. An option that is not accepted as a job has no such effect on the display flag, which
// is how several rows tell the two apart.
TEST(CommandLine, JobsNeedAWorkFileAndAnOutput) {
    CommandLinePlugins plugins;
    plugins.anyModifierLoaded = true;
    // The index is the number typed after kxmod and the value is the slot. Slot 0 shows up below
    // as jobModPlugin 1, because 0 in that field means that there is no such job.
    plugins.modifierSlotOfName[2] = 0;  // kxmod2 was the first modifier accepted
    RunTable(
        {
            {"-XON 2.5 -O out.stl work.dmf",
             [](const auto& r) {
                 EXPECT_EQ(r.jobs.jobOffset, 1);
                 ASSERT_TRUE(r.offsetValue.has_value());
                 EXPECT_FLOAT_EQ(*r.offsetValue, 2.5f);
                 // The output is kept although the line has no run: a job alone justifies it.
                 EXPECT_EQ(r.outputWorkKind, 2);
                 EXPECT_EQ(r.workFilePath, "work.dmf");
                 EXPECT_EQ(r.jobs.noDisplay, 1);
                 EXPECT_EQ(r.jobs.batchRequested, 1);
             }},
            {"-XON 2.5 work.dmf",
             [](const auto& r) {
                 // Without an output the job is withdrawn, yet the display stays off, and the
                 // batch stays requested because a work file was given. In the -XR2 row further
                 // down there is no work file either, and batchRequested is 0.
                 EXPECT_EQ(r.jobs.jobOffset, 0);
                 EXPECT_EQ(r.jobs.noDisplay, 1);
                 EXPECT_EQ(r.jobs.batchRequested, 1);
                 EXPECT_EQ(r.outputWorkKind, 0);
             }},
            {"-XON 2.5 -O out.stl work.dmf -X4 prog.nc",
             [](const auto& r) {
                 EXPECT_EQ(r.jobs.jobOffset, 1);
                 EXPECT_EQ(r.jobs.commandLineRun, 0);
                 EXPECT_EQ(r.ncFileGiven, 0);
             }},
            // A dropped job still excludes the run and the NC program.
            {"-XR2 -X4 prog.nc",
             [](const auto& r) {
                 EXPECT_EQ(r.jobs.jobRotate, 0);
                 EXPECT_EQ(r.jobs.commandLineRun, 0);
                 EXPECT_EQ(r.ncFileGiven, 0);
                 EXPECT_EQ(r.jobs.noDisplay, 1);
                 EXPECT_EQ(r.jobs.batchRequested, 0);
             }},
            {"-XON3 -1.5 -O o.dmf w.dmf",
             [](const auto& r) {
                 // The code combines direction and part: N counts from 0, Z from 10 and H from 20,
                 // and the digit is added, with 1 for N when no digit is typed. So N3 is 3, Z2 is
                 // 12 and H3 is 23. The amount may start with a minus sign without being taken for
                 // the next option.
                 EXPECT_EQ(r.jobs.jobOffset, 3);
                 EXPECT_FLOAT_EQ(*r.offsetValue, -1.5f);
             }},
            {"-XOZ2 1 -O o.dmf w.dmf", [](const auto& r) { EXPECT_EQ(r.jobs.jobOffset, 12); }},
            {"-XOH3 1 -O o.dmf w.dmf", [](const auto& r) { EXPECT_EQ(r.jobs.jobOffset, 23); }},
            // The digit right after the direction is the part code; the amount follows it.
            {"-XON2.5 -O o.dmf w.dmf",
             [](const auto& r) {
                 // The 2 is used up as the part code, which leaves ".5" for the amount, hence 0.5
                 // and not 2.5. To offset by 2.5 the user has to put a blank after the N.
                 EXPECT_EQ(r.jobs.jobOffset, 2);
                 EXPECT_FLOAT_EQ(*r.offsetValue, 0.5f);
             }},
            {"-XON -O o.dmf w.dmf",
             [](const auto& r) {
                 // The word after the blank is the next option, not an amount. It must be left
                 // unread so that -O is still seen.
                 EXPECT_EQ(r.jobs.jobOffset, 0);
                 EXPECT_FALSE(r.offsetValue.has_value());
             }},
            {"-XOQ 1 -O o.dmf w.dmf",
             [](const auto& r) {
                 EXPECT_EQ(r.jobs.jobOffset, 0);
                 // Q is no direction, so no job was accepted and the display stays on, unlike a
                 // valid job that is dropped later for lack of an output.
                 EXPECT_EQ(r.jobs.noDisplay, 0);
             }},
            {"-XAH other -O o.dmf w.dmf",
             [](const auto& r) {
                 // H gives 1 and L, in the next row, -1, so a test for a merge has to compare with
                 // 0 and not look for a positive value. The model's name gets the DMF ending when
                 // it has none.
                 EXPECT_EQ(r.jobs.jobMerge, 1);
                 EXPECT_EQ(r.mergeModelPath, "other.DMF");
             }},
            {"-XAL other.stl -O o.dmf w.dmf", [](const auto& r) { EXPECT_EQ(r.jobs.jobMerge, -1); }},
            {"-XA other -O o.dmf w.dmf",
             [](const auto& r) {
                 // Without an H or L there is no merge, and the name typed after it must not end
                 // up as the work file.
                 EXPECT_EQ(r.jobs.jobMerge, 0);
                 EXPECT_EQ(r.workFilePath, "w.dmf");
             }},
            {"-XMO(10,20,0) -O o.dmf w.dmf",
             [](const auto& r) {
                 // O gives a position and code 2, S a shift and code 1. Each form fills its own
                 // array and leaves the other at 0, so the code says which of the two applies.
                 EXPECT_EQ(r.jobs.jobMove, 2);
                 EXPECT_DOUBLE_EQ(r.movePosition[0], 10);
                 EXPECT_DOUBLE_EQ(r.movePosition[1], 20);
                 EXPECT_DOUBLE_EQ(r.moveShift[0], 0);
             }},
            {"-XMS(10,20,0) -O o.dmf w.dmf",
             [](const auto& r) {
                 EXPECT_EQ(r.jobs.jobMove, 1);
                 EXPECT_DOUBLE_EQ(r.moveShift[0], 10);
                 EXPECT_DOUBLE_EQ(r.moveShift[1], 20);
             }},
            {"-XR5 -O o.dmf w.dmf", [](const auto& r) { EXPECT_EQ(r.jobs.jobRotate, 5); }},
            {"-XR6 -O o.dmf w.dmf",
             [](const auto& r) {
                 // 5 is accepted in the row above and 6 is not; as with an unknown direction, the
                 // display is left on.
                 EXPECT_EQ(r.jobs.jobRotate, 0);
                 EXPECT_EQ(r.jobs.noDisplay, 0);
             }},
            {"-XPP -O o.dmf w.dmf", [](const auto& r) { EXPECT_EQ(r.jobs.jobPaint, 1); }},
            {"-XPC -O o.dmf w.dmf", [](const auto& r) { EXPECT_EQ(r.jobs.jobPaint, 2); }},
            {"-XP3C -O o.dmf w.dmf", [](const auto& r) { EXPECT_EQ(r.jobs.jobRemovePen, 3); }},
            {"-XPAC -O o.dmf w.dmf", [](const auto& r) { EXPECT_EQ(r.jobs.jobRemovePen, 8); }},
            {"-XP3 -O o.dmf w.dmf",
             [](const auto& r) {
                 // A pen number needs the closing C, as in -XP3C. The bare digit is no job at all.
                 EXPECT_EQ(r.jobs.jobRemovePen, 0);
                 EXPECT_EQ(r.jobs.noDisplay, 0);
             }},
            {"-Xkxmod2 -O o.dmf w.dmf",
             [](const auto& r) {
                 EXPECT_EQ(r.jobs.jobModPlugin, 1);
                 EXPECT_EQ(r.jobs.noDisplay, 1);
             }},
            {"-XKXMOD -O o.dmf w.dmf",
             [](const auto& r) {
                 EXPECT_EQ(r.jobs.jobModPlugin, 0);
                 EXPECT_EQ(r.jobs.noDisplay, 0);
             }},
            {"-XD+0.05h3K,0.2 -O o.dmf w.dmf",
             [](const auto& r) {
                 // The pieces are read in a fixed order. In "+0.05h3K,0.2" the sign gives area 1,
                 // 0.05 the margin, h direction 0, 3 the pen together with usePen 1, K a
                 // keepColour of 0, and the number after the comma the width.
                 EXPECT_EQ(r.jobs.jobDiffPaint, 1);
                 EXPECT_EQ(r.diff.area, 1);
                 EXPECT_DOUBLE_EQ(r.diff.margin, 0.05);
                 EXPECT_EQ(r.diff.direction, 0);
                 EXPECT_EQ(r.diff.usePen, 1);
                 EXPECT_EQ(r.diff.pen, 3);
                 EXPECT_EQ(r.diff.keepColour, 0);
                 EXPECT_DOUBLE_EQ(r.diff.width, 0.2);
                 EXPECT_EQ(r.workFilePath, "w.dmf");
             }},
            {"-XD-0.1nP -O o.dmf w.dmf",
             [](const auto& r) {
                 // A minus sign gives area -1 and n direction 1. The P stands where a pen digit
                 // could be, so usePen is 0, and keepColour is left without a value instead of
                 // being set to 0.
                 EXPECT_EQ(r.jobs.jobDiffPaint, 1);
                 EXPECT_EQ(r.diff.area, -1);
                 EXPECT_EQ(r.diff.direction, 1);
                 EXPECT_EQ(r.diff.usePen, 0);
                 EXPECT_FALSE(r.diff.keepColour.has_value());
             }},
            {"-O o.dmf w.dmf -XD0.1N",
             [](const auto& r) {
                 // Without a sign the area has no value at all, which differs from the 1 and -1
                 // above. The job may also come last: it is matched with the work file and the
                 // output only when the whole line has been read.
                 EXPECT_EQ(r.jobs.jobDiffPaint, 1);
                 EXPECT_FALSE(r.diff.area.has_value());
                 EXPECT_EQ(r.diff.usePen, 0);
             }},
            {"-XD0.1h9 -O o.dmf w.dmf",
             [](const auto& r) {
                 // The 9 is not accepted as a pen, so the job is not taken, but the display stays
                 // off for the request.
                 EXPECT_EQ(r.jobs.jobDiffPaint, 0);
                 EXPECT_EQ(r.jobs.noDisplay, 1);
             }},
            {"-XD0.1 -O o.dmf w.dmf", [](const auto& r) { EXPECT_EQ(r.jobs.jobDiffPaint, 0); }},
            // Two jobs stay set; the batch carries out the first.
            {"-XON 1 -XR1 -O o.dmf w.dmf",
             [](const auto& r) {
                 EXPECT_EQ(r.jobs.jobOffset, 1);
                 EXPECT_EQ(r.jobs.jobRotate, 1);
             }},
        },
        FakeEnvironment(plugins));
}

// An unquoted NC name may contain blanks, so its words are tried together until a name opens,
// while a quoted name stands alone. When several NC arguments are given, the last one decides,
// whether it opens or not.
TEST(CommandLine, NcProgramArguments) {
    RunTable(
        {
            {"/tmp/my progs/a.nc",
             [](const auto& r) {
                 // "/tmp/my" is not among the openable names, so this succeeds only if the blank
                 // is taken as part of the path.
                 EXPECT_EQ(r.ncPath, "/tmp/my progs/a.nc");
                 EXPECT_EQ(r.ncFileGiven, 1);
             }},
            {"\"/tmp/my progs/a.nc\" -X2", [](const auto& r) { EXPECT_EQ(r.jobs.commandLineRun, 2); }},
            // A leading "/" is a path, not an option.
            {"/tmp/a.nc -X3",
             [](const auto& r) {
                 EXPECT_EQ(r.ncPath, "/tmp/a.nc");
                 EXPECT_EQ(r.jobs.commandLineRun, 3);
             }},
            {"prog.nc /X2",
             [](const auto& r) {
                 // "/X2" is read as another NC argument. It does not open, and it takes the
                 // earlier prog.nc away with it, so no run could remain.
                 EXPECT_EQ(r.ncFileGiven, 0);
                 EXPECT_EQ(r.jobs.commandLineRun, 0);
             }},
            {"missing.nc", [](const auto& r) { EXPECT_EQ(r.ncPath, ""); }},
            {"missing.nc prog.nc", [](const auto& r) { EXPECT_EQ(r.ncFileGiven, 0); }},
            {"prog.nc w.dmf",
             [](const auto& r) {
                 // A word with a work-file ending is not drawn into the NC name, so both files are
                 // found without quotes.
                 EXPECT_EQ(r.ncPath, "prog.nc");
                 EXPECT_EQ(r.workFilePath, "w.dmf");
             }},
            {"\"missing.nc\" prog.nc", [](const auto& r) { EXPECT_EQ(r.ncPath, "prog.nc"); }},
        },
        FakeEnvironment());
}

// An unattended request, here -X5, -X6, -X7 or -V6, has nobody watching who would notice that its
// program is absent. missingNcPath keeps the name that was tried, and reportMissingNc decides
// whether the batch has to be started just to report it.
TEST(CommandLine, MissingProgramOfAnUnattendedRequestIsKeptForTheBatch) {
    RunTable(
        {
            // The run is dropped as ever, but the batch is asked for to report the program.
            {"-X6 gone.nc -O out.dmf",
             [](const auto& r) {
                 EXPECT_EQ(r.jobs.commandLineRun, 0);
                 EXPECT_EQ(r.missingNcPath, "gone.nc");
                 EXPECT_EQ(r.reportMissingNc, 1);
                 EXPECT_EQ(r.jobs.batchRequested, 1);
             }},
            {"-X5 \"my gone.nc\"", [](const auto& r) { EXPECT_EQ(r.missingNcPath, "my gone.nc"); }},
            {"-V6 gone.nc", [](const auto& r) { EXPECT_EQ(r.reportMissingNc, 1); }},
            // The words of an unquoted path are tried together; the longest attempt is named.
            {"-X7 /tmp/no such.nc", [](const auto& r) { EXPECT_EQ(r.missingNcPath, "/tmp/no such.nc"); }},
            // Interactive requests and a later program that opens report nothing.
            {"-X4 gone.nc",
             [](const auto& r) {
                 EXPECT_EQ(r.reportMissingNc, 0);
                 EXPECT_EQ(r.jobs.batchRequested, 0);
             }},
            {"-X6 gone.nc -X6 prog.nc",
             [](const auto& r) {
                 EXPECT_EQ(r.missingNcPath, "");
                 EXPECT_EQ(r.reportMissingNc, 0);
                 EXPECT_EQ(r.jobs.commandLineRun, 6);
             }},
            // No program named at all: nothing runnable, nothing to report.
            {"-X6", [](const auto& r) { EXPECT_EQ(r.jobs.batchRequested, 0); }},
            // A job takes the command line; its program was never wanted.
            {"-X6 -XR1 gone.nc w.dmf -O out.dmf", [](const auto& r) { EXPECT_EQ(r.reportMissingNc, 0); }},
        },
        FakeEnvironment());
}

TEST(CommandLine, SettingsGivenHere) {
    RunTable(
        {
            {"-(10,20,800,600)",
             [](const auto& r) {
                 EXPECT_EQ(r.cmdWindowGiven, 1);
                 // The text gives the width before the height but the array stores the height
                 // first: 800 lands in index 3 and 600 in index 2. Code that copies the four
                 // numbers straight across would swap the two sizes.
                 EXPECT_EQ(r.cmdWindowRect[0], 10);
                 EXPECT_EQ(r.cmdWindowRect[1], 20);
                 EXPECT_EQ(r.cmdWindowRect[2], 600);  // height
                 EXPECT_EQ(r.cmdWindowRect[3], 800);  // width
             }},
            {"-F 14 prog.nc",
             [](const auto& r) {
                 EXPECT_EQ(r.fontHeight, 14);
                 EXPECT_EQ(r.ncPath, "prog.nc");
             }},
            {"-G3 prog.nc",
             [](const auto& r) {
                 EXPECT_EQ(r.idealProcessor, 3);
                 EXPECT_EQ(r.ncPath, "prog.nc");
             }},
            {"-P(0.5,0.25)",
             [](const auto& r) {
                 EXPECT_DOUBLE_EQ(r.pitch, 0.5);
                 EXPECT_DOUBLE_EQ(r.movePitch, 0.25);
             }},
            {"-P(-1,0.25)",
             [](const auto& r) {
                 // The two pitches are judged separately. The negative one leaves pitch at 0, and
                 // the second value is still taken.
                 EXPECT_DOUBLE_EQ(r.pitch, 0.0);
                 EXPECT_DOUBLE_EQ(r.movePitch, 0.25);
             }},
            {"-S(1,-2,3.5)",
             [](const auto& r) {
                 EXPECT_EQ(r.startPosGiven, 1);
                 EXPECT_DOUBLE_EQ(r.startPos[1], -2);
                 EXPECT_DOUBLE_EQ(r.startPos[2], 3.5);
             }},
            // A list without its ")" is refused; what was read before and what follows still
            // count.
            {"prog.nc -X2 -S(1,2,3 w.dmf",
             [](const auto& r) {
                 EXPECT_EQ(r.startPosGiven, 0);
                 EXPECT_EQ(r.workFileGiven, 1);
                 // The unclosed list ends at the blank, so w.dmf is not swallowed by it and
                 // becomes the work file.
                 EXPECT_EQ(r.workFilePath, "w.dmf");
                 EXPECT_EQ(r.jobs.commandLineRun, 2);
                 ASSERT_EQ(r.refused.size(), 1u);
                 EXPECT_EQ(r.refused[0].text, "(1,2,3");
             }},
            {"-Q prog.nc", [](const auto& r) { EXPECT_EQ(r.ncPath, "prog.nc"); }},
            // Sizes no screen shows are not taken.
            {"-(0,0,0,600) -F 0 -F 999",
             [](const auto& r) {
                 EXPECT_EQ(r.cmdWindowGiven, 0);
                 EXPECT_EQ(r.fontHeight, 0);
                 // The window without a width and the two font heights are refused one by one,
                 // which makes three entries.
                 EXPECT_EQ(r.refused.size(), 3u);
             }},
            {"-(-100,0,40000,600)", [](const auto& r) { EXPECT_EQ(r.cmdWindowGiven, 0); }},
        },
        FakeEnvironment());
}

// The length is measured after the ending has been added, and a name that does not fit is refused
// whole. A shortened name could point to a different file, so the tests look for the default or an
// empty value in its place.
TEST(CommandLine, NamesLongerThanTheirBuffersAreRefused) {
    const std::string long255(251, 'n');  // + ".INI" = 255
    const std::string long256(252, 'n');  // + ".INI" = 256
    {
        const auto r = ScanCommandLine("-I " + long255, FakeEnvironment());
        EXPECT_EQ(r.iniFile, long255 + ".INI");
        EXPECT_TRUE(r.refused.empty());
    }
    {
        const auto r = ScanCommandLine("-I " + long256, FakeEnvironment());
        EXPECT_EQ(r.iniGiven, 0);
        // The field goes back to the default name, and iniGiven stays 0 as if no -I had been
        // typed.
        EXPECT_EQ(r.iniFile, "kirvex.ini");
        ASSERT_EQ(r.refused.size(), 1u);
        EXPECT_EQ(r.refused[0].text, long256 + ".INI");
        EXPECT_EQ(r.refused[0].reason, RefusedReason::tooLong);
    }
    // The work file has room for 511 characters.
    const std::string work507(507, 'w');
    EXPECT_EQ(ScanCommandLine("-D " + work507 + ".dmf", FakeEnvironment()).workFilePath, work507 + ".dmf");
    {
        const auto r = ScanCommandLine("-D " + work507 + "w.dmf -X5 prog.nc", FakeEnvironment());
        // 508 letters and ".dmf" make 512 characters, one more than fits; the name just above has
        // 511 and is taken.
        EXPECT_EQ(r.workFileGiven, 0);
        EXPECT_EQ(r.refused.size(), 1u);
    }
    {
        const auto r = ScanCommandLine("-O " + std::string(300, 'o') + ".stl -X2 prog.nc", FakeEnvironment());
        // The -X2 run would justify an output, so the 0 comes from the length of the name, 304
        // characters, and not from the rule that an output needs a run.
        EXPECT_EQ(r.outputWorkKind, 0);
        EXPECT_EQ(r.outputWorkPath, "");
    }
    {
        // A too long NC name leaves no NC program rather than an earlier or a cut one.
        const auto r = ScanCommandLine("prog.nc " + std::string(256, 'p') + " -X2", FakeEnvironment());
        EXPECT_EQ(r.ncFileGiven, 0);
        EXPECT_EQ(r.jobs.commandLineRun, 0);
        EXPECT_EQ(r.refused.size(), 1u);
    }
}

// The position is both input and result: the call starts reading there and leaves it directly
// behind the argument, closing quote included. It does not step over the blank that follows, so
// the test does that before the next call.
TEST(CommandLine, NextFileArgumentLeavesTheCursorAfterTheArgument) {
    std::size_t pos = 0;
    const std::string text = "\"a b\" c.stl d";
    EXPECT_EQ(NextFileArgument(text, pos, {}), "a b.DMF");
    // The quoted name takes up indexes 0 to 4, so 5 is the blank. After the step c.stl covers 6 to
    // 10, which gives 11, and the d at 12 ends the text at 13.
    EXPECT_EQ(pos, 5u);
    ++pos;
    EXPECT_EQ(NextFileArgument(text, pos, {}), "c.stl");
    EXPECT_EQ(pos, 11u);
    ++pos;
    EXPECT_EQ(NextFileArgument(text, pos, {}), "d.DMF");
    EXPECT_EQ(pos, text.size());
    // At the end of the text the result is empty. No ending is added to it, so a caller can tell
    // "no name" from a real one.
    EXPECT_EQ(NextFileArgument(text, pos, {}), "");
}

// The program name in argv[0] is skipped and an empty argument disappears. An argument with a
// blank is quoted as a file name, with a tool number left outside the quotes where the scanner
// expects it. An option that holds a blank, such as "-XON 2.5", stays unquoted, since quotes would
// turn it into a file name, and text that already contains a quote is passed on unchanged.
TEST(CommandLine, JoinQuotesArgumentsWithBlanks) {
    const char* argv[] = {"kirvex",   "-T", "my tools.ttl,12", "-D", "my work.dmf",
                          "-XON 2.5", "",   "a\"b c",          "x"};
    EXPECT_EQ(JoinCommandLine(9, argv), "-T \"my tools.ttl\",12 -D \"my work.dmf\" -XON 2.5 a\"b c x");
    const char* other[] = {"kirvex", "-O", "out dir/a.stl,b"};
    // Unlike the tool number, the ",b" stays inside the quotes; the scanner accepts that form, as
    // OutputEndingsAndCutSuffixes shows.
    EXPECT_EQ(JoinCommandLine(3, other), "-O \"out dir/a.stl,b\"");
    // The joined text scans as the shell user meant it.
    const auto r = ScanCommandLine(JoinCommandLine(5, argv), FakeEnvironment());
    EXPECT_EQ(r.ttlPath, "my tools.ttl");
    EXPECT_EQ(r.initialTool, 12);
    EXPECT_EQ(r.workFilePath, "my work.dmf");
}

// The same scan as elsewhere, but with the callbacks that reach the real file system, so this is
// where opening files and following links are tested.
TEST(CommandLine, SystemEnvironmentOpensProgramsAndFollowsLinks) {
    test::TempDir dir;
    const std::string nc = dir.write("part one.nc", "G0X0\n");
    const std::string dmf = dir.write("w.dmf", "x");
    // The link's target is a relative name, while the scan below has to return the full path of
    // w.dmf. The target must therefore be resolved against the folder of the link and not against
    // the current directory.
    ASSERT_EQ(::symlink("w.dmf", dir.file("work.lnk").c_str()), 0);
    // On Linux a directory can be opened for reading, so a check that merely tries to open the
    // path would accept this folder as a program.
    ASSERT_EQ(::mkdir(dir.file("folder.nc").c_str(), 0700), 0);
    const CommandLineEnvironment env = SystemCommandLineEnvironment();
    // The unquoted program name with its blank is found by trying the words together.
    const auto r = ScanCommandLine(dir.file("part") + " one.nc " + dir.file("work.lnk") + " -X3", env);
    EXPECT_EQ(r.ncPath, nc);
    EXPECT_EQ(r.jobs.commandLineRun, 3);
    EXPECT_EQ(r.workFilePath, dmf);
    // A folder is no NC program.
    EXPECT_EQ(ScanCommandLine(dir.file("folder.nc"), env).ncFileGiven, 0);
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// What an unattended job cannot use is refused with its reason, and the job is asked for so that
// it can say so; a request with the user there keeps going without the refused piece.
TEST(CommandLine, RefusedPiecesOfAnUnattendedRequestAskForTheBatch) {
    // 300 characters are too many for the output name and for the NC name, so one string serves
    // both rows.
    const std::string longName(300, 'a');
    // The refused text depends on the reason. A box whose six numbers could be read but do not
    // make a box is reported with its option, "-D(...)", while a list that could not be read is
    // reported without it, "(...)". The last member is the expected value of both
    // unattendedRequest and reportRefused.
    struct Row {
        std::string text;
        std::string refusedText;
        RefusedReason reason;
        int unattended;
    };
    // In the second row both corners have x = 120, so the box has no extent in x, although y and z
    // are in the right order. One flat axis is enough for a refusal.
    const Row rows[] = {
        // Corners in the other order, an empty box: no box at all.
        {"-D(0,0,-30,120,80,0) prog.nc -X6", "-D(0,0,-30,120,80,0)", RefusedReason::invalidBox, 1},
        {"-D(120,80,0,120,0,-30) prog.nc -X6", "-D(120,80,0,120,0,-30)", RefusedReason::invalidBox, 1},
        // No number, a number beyond the double range, too few numbers.
        {"-D(1e999,80,0,0,0,-30) prog.nc -X5", "(1e999,80,0,0,0,-30)", RefusedReason::malformed, 1},
        {"-D(nan,80,0,0,0,-30) prog.nc -X6", "(nan,80,0,0,0,-30)", RefusedReason::malformed, 1},
        {"-D(120,80,0) prog.nc -X7", "(120,80,0)", RefusedReason::malformed, 1},
        // -O with nothing after it, or a name that does not fit.
        {"prog.nc -X6 -O", "-O", RefusedReason::noName, 1},
        {"prog.nc -X6 -O " + longName + ".dmf", longName + ".dmf", RefusedReason::tooLong, 1},
        // An NC program too long to name: the run is dropped, the refusal stays reported.
        {"-X6 /tmp/" + longName + ".nc", "/tmp/" + longName + ".nc", RefusedReason::tooLong, 1},
        // The same box with -X4: refused, but nobody is told through the batch.
        {"-D(0,0,-30,120,80,0) prog.nc -X4", "-D(0,0,-30,120,80,0)", RefusedReason::invalidBox, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const CommandLineRequest r = ScanCommandLine(row.text, FakeEnvironment());
        // The lines after this read refused[0], so the test must stop here if the list is empty.
        // In this plain loop that ends the whole test, not just the row.
        ASSERT_EQ(r.refused.size(), 1u);
        EXPECT_EQ(r.refused[0].text, row.refusedText);
        EXPECT_EQ(r.refused[0].reason, row.reason);
        EXPECT_EQ(r.workBoxGiven, 0);
        EXPECT_EQ(r.unattendedRequest, row.unattended);
        EXPECT_EQ(r.reportRefused, row.unattended);
        // For the -X4 row the flag is not compared here, because that row is only about the
        // refusal not being reported.
        if (row.unattended) {
            EXPECT_EQ(r.jobs.batchRequested, 1);
        }
    }
    // A valid box is taken: the maximum corner first.
    const CommandLineRequest ok = ScanCommandLine("-D(120,80,0,0,0,-30) prog.nc -X6", FakeEnvironment());
    EXPECT_TRUE(ok.refused.empty());
    EXPECT_EQ(ok.workBoxGiven, 1);
    // -X6 is unattended, but with nothing refused there is nothing to report.
    EXPECT_EQ(ok.reportRefused, 0);
}

// An edit job is carried out only with the values typed, read as strictly as the dialogs read
// their fields, and only with a letter one of the jobs has: anything else is refused as a whole,
// and the request stays an unattended one, so that the job ends on its log line instead of doing
// nothing with status 0.
TEST(CommandLine, EditJobValuesAreTakenWholeOrRefused) {
    struct Row {
        const char* text;
        const char* refusedText;
    };
    // Values such as "1,5" and "2x" start with a usable number. They are here because a conversion
    // that stops at the first odd character would take them as 1 and 2 and carry out the job with
    // an amount nobody typed.
    const Row rows[] = {
        {"-XON abc -O o.dmf w.dmf", "-XON abc"},
        {"-XOZ 1,5 -O o.dmf w.dmf", "-XOZ 1,5"},
        {"-XOZ 2x -O o.dmf w.dmf", "-XOZ 2x"},
        {"-XON 1e39 -O o.dmf w.dmf", "-XON 1e39"},  // beyond the float the offset is kept in
        {"-XONx 2 -O o.dmf w.dmf", "-XONx"},
        {"-XOQ 1 -O o.dmf w.dmf", "-XOQ"},
        {"-XD-0.01h9 -O o.dmf w.dmf", "-XD-0.01h9"},
        {"-XD0.01xh -O o.dmf w.dmf", "-XD0.01xh"},
        {"-XD0.01hpQ -O o.dmf w.dmf", "-XD0.01hpQ"},
        {"-XD0.01hp,0.2mm -O o.dmf w.dmf", "-XD0.01hp,0.2mm"},
        {"-XR9 -O o.dmf w.dmf", "-XR9"},
        {"-XR12 -O o.dmf w.dmf", "-XR12"},
        {"-XR -O o.dmf w.dmf", "-XR"},
        {"-XMS(1,2) -O o.dmf w.dmf", "(1,2)"},
        {"-XMS(1,2,3x) -O o.dmf w.dmf", "(1,2,3x)"},
        {"-XMO(1,2,3)x -O o.dmf w.dmf", "-XMO(1,2,3)x"},
        {"-XMQ(1,2,3) -O o.dmf w.dmf", "-XMQ(1,2,3)"},
        {"-XPZ -O o.dmf w.dmf", "-XPZ"},
        {"-XP3 -O o.dmf w.dmf", "-XP3"},
        {"-XPPX -O o.dmf w.dmf", "-XPPX"},
        {"-XA m.dmf -O o.dmf w.dmf", "-XA m.dmf"},
        {"-XZ -O o.dmf w.dmf", "-XZ"},
        {"-Xkxmod -O o.dmf w.dmf", "-Xkxmod"},  // no modifier library is loaded
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const CommandLineRequest r = ScanCommandLine(row.text, FakeEnvironment());
        ASSERT_EQ(r.refused.size(), 1u);
        EXPECT_EQ(r.refused[0].text, row.refusedText);
        EXPECT_EQ(r.refused[0].reason, RefusedReason::malformed);
        const CommandLineJobs& j = r.jobs;
        // Each row names a single job, so any of the eight fields left set would make the sum
        // differ from 0, the -1 of a merge included.
        EXPECT_EQ(j.jobOffset + j.jobMerge + j.jobMove + j.jobRotate + j.jobPaint + j.jobRemovePen +
                      j.jobModPlugin + j.jobDiffPaint,
                  0);
        EXPECT_EQ(r.unattendedRequest, 1);
        EXPECT_EQ(r.reportRefused, 1);
        EXPECT_EQ(j.batchRequested, 1);
        // The rest of the line is read as it stands.
        EXPECT_EQ(r.outputWorkPath, "o.dmf");
        EXPECT_EQ(r.workFilePath, "w.dmf");
    }
    // The same values written as numbers are taken as they stand.
    const struct {
        // The counterpart of the refused rows: a decimal point, a minus sign and an exponent all
        // belong to a valid number, so strict reading must not turn these away.
        const char* text;
        float value;
    } good[] = {{"-XOZ 1.5 -O o.dmf w.dmf", 1.5f},
                {"-XOZ -2 -O o.dmf w.dmf", -2.0f},
                {"-XON 1e-3 -O o.dmf w.dmf", 0.001f}};
    for (const auto& g : good) {
        SCOPED_TRACE(g.text);
        const CommandLineRequest r = ScanCommandLine(g.text, FakeEnvironment());
        EXPECT_TRUE(r.refused.empty());
        ASSERT_TRUE(r.offsetValue.has_value());
        EXPECT_FLOAT_EQ(*r.offsetValue, g.value);
    }
    // Blanks around the numbers inside the parentheses are allowed; it is other characters, as in
    // "3x" above, that spoil a list.
    const CommandLineRequest move = ScanCommandLine("-XMS( 1, -2 ,3.5 ) -O o.dmf w.dmf", FakeEnvironment());
    EXPECT_TRUE(move.refused.empty());
    EXPECT_EQ(move.jobs.jobMove, 1);
    EXPECT_DOUBLE_EQ(move.moveShift[1], -2.0);
    EXPECT_DOUBLE_EQ(move.moveShift[2], 3.5);
}

// A list whose ")" is missing is refused with its word, and the scan goes on after it: the run
// or job that follows is seen, and an unattended one reports the refusal.
TEST(CommandLine, AnUnclosedListIsRefusedAndTheRestIsRead) {
    // run is the expected commandLineRun and reported the expected reportRefused. They are kept
    // apart because a job row has no run and still has to report.
    struct Row {
        const char* text;
        const char* refusedText;
        int run;
        int reported;
    };
    // An unclosed list ends at the first blank, so in the first row prog.nc and -X6 are still seen
    // and the run stays 6. In the -XR1 row the run is 0 because a job was given, and the refusal
    // is reported because a job counts as unattended.
    const Row rows[] = {
        {"-D(40,30,0,0,0,-20 prog.nc -X6 -O out.dmf", "(40,30,0,0,0,-20", 6, 1},
        {"-P(1,0.5 prog.nc -X6 -O out.dmf", "(1,0.5", 6, 1},
        {"-S(0,0,100 -P(1,0.5) prog.nc -X7", "(0,0,100", 7, 1},
        {"-D(40,30,0,0,0,-20 -XR1 w.dmf -O out.dmf", "(40,30,0,0,0,-20", 0, 1},
        // With the user there the request goes on without the list.
        {"-P(1,0.5 prog.nc -X4", "(1,0.5", 4, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const CommandLineRequest r = ScanCommandLine(row.text, FakeEnvironment());
        ASSERT_EQ(r.refused.size(), 1u);
        EXPECT_EQ(r.refused[0].text, row.refusedText);
        EXPECT_EQ(r.refused[0].reason, RefusedReason::malformed);
        EXPECT_EQ(r.jobs.commandLineRun, row.run);
        EXPECT_EQ(r.reportRefused, row.reported);
        // Two of these rows hold all six numbers of a box and lack only the parenthesis; that is
        // still no box.
        EXPECT_EQ(r.workBoxGiven, 0);
    }
    // The -P list after the unclosed -S one is still taken.
    EXPECT_DOUBLE_EQ(ScanCommandLine("-S(0,0,100 -P(1,0.5) prog.nc -X7", FakeEnvironment()).pitch, 1.0);
}

// Two texts that stopped the command-line fuzz target: each is a request that names no runnable
// NC program, and the reconciliation keeps the batch for the unattended job that must report it.
TEST(CommandLine, FuzzFindingsKeepTheReconciliationsPromises) {
    CommandLineEnvironment env = FakeEnvironment();
    {
        // "wstl work.kmf" is an NC program that does not open: -X5 must say so.
        const CommandLineRequest r = ScanCommandLine("-X5 -O out.stl wstl work.kmf", env);
        // ".kmf" is not a work-file ending, so both words go into one NC name that does not open.
        EXPECT_EQ(r.ncFileGiven, 0);
        EXPECT_EQ(r.jobs.commandLineRun, 0);
        EXPECT_EQ(r.missingNcPath, "wstl work.kmf");
        EXPECT_EQ(r.reportMissingNc, 1);
        EXPECT_EQ(r.jobs.batchRequested, 1);
        // Once the run has gone, nothing is left to produce out.stl, so the output is dropped too.
        EXPECT_EQ(r.outputWorkKind, 0);
    }
    {
        // The literal is split after \x9f because a hex escape takes in all the hex digits that
        // follow, and the 600 would become part of it. The byte itself is negative where char is
        // signed, a value that the character functions of the C library do not accept without a
        // cast to unsigned char.
        const std::string text =
            "(-(x10,20,800,\x9f"
            "600) -F 14 -G34 -G3 -P(0.5,0.25) (-(x10,202,3 -V6";
        const CommandLineRequest r = ScanCommandLine(text, env);
        EXPECT_EQ(r.ncFileGiven, 0);
        EXPECT_EQ(r.jobs.commandLineRun, 0);
        // For so damaged a text the test does not fix which pieces are refused. It holds the
        // relation instead: with no run left, the batch is requested exactly when there is a work
        // file to load or something to report.
        const bool reported = r.reportMissingNc || r.reportRefused;
        EXPECT_EQ(r.jobs.batchRequested, (r.workFileGiven || reported) ? 1 : 0);
        // The check is conditional because the text need not leave a request of 6; if it does, the
        // display has to be off as for any -V6 without a run.
        if (r.jobs.verifyRequest == 6) {
            EXPECT_EQ(r.jobs.noDisplay, 1);
        }
    }
}

}  // namespace
}  // namespace kx
