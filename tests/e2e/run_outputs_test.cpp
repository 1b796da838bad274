// What unattended runs and reports of the built program hand over: the optimised NC and its
// cutting data (-X7), the report (-V6), the interference alarms and logs (-X6), and the files that
// cannot be written (an unwritable folder, a file-size limit): the message, the old file as it
// was, exit status 255.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "platform/files.h"
#include "support/test_support.h"

namespace kx {
namespace {

using test::ReadFileBytes;

// Tool 1 feeds 300 above a load of 25 mm3 per mm and 600 below it; tool 2 has its holder 15 above
// the tip; tool 3 cuts only 5 deep.
constexpr const char* kTools =
    "ARBOR 40, 30, 63, 40\n"
    "MAGAZINE 1 FLAT 10, 22 \"END MILL D10\"\n"
    "LENGTH 50\n"
    "OPT-F 300, 25.0, 600\n"
    "MAGAZINE 2 FLAT 10, 10 \"SHORT HOLDER\"\n"
    "LENGTH 15\n"
    "MAGAZINE 3 FLAT 10, 5 \"SHORT FLUTE\"\n"
    "LENGTH 50\n";
constexpr const char* kController =
    "NAME(MAX20) = TEST FANUC\n"
    "PRODUCT = FANUC\n"
    "UNIT = 1/1000\n"
    "DECIMAL POINT = NORMAL\n"
    "EOR = %\n";
// A slot 5 deep along Y = 15 through the whole 40 x 30 x 20 block.
constexpr const char* kSlot =
    "%\n"
    "T1 M06\n"
    "S5000 M03\n"
    "G00 X-10. Y15. Z25.\n"
    "G01 Z15. F500\n"
    "G01 X50.\n"
    "G00 Z50.\n"
    "M30\n"
    "%\n";
constexpr const char* kBaseSettings = "[Define]\nSOUND=OFF\nPROGRESS BAR=OFF\n";

struct Folder {
    test::TempDir dir;
    explicit Folder(const std::string& settings) {
        dir.write("tools.ttl", kTools);
        dir.write("vmc.ctl", kController);
        dir.write("slot.nc", kSlot);
        dir.write("kirvex.ini", std::string(kBaseSettings) + settings);
        dir.write("kirvex.mes", ReadFileBytes(test::FixturePath("../../examples/kirvex.mes")));
    }
    std::string log() const { return ReadFileBytes(dir.file("kirvex.log")); }
    int Run(const std::vector<std::string>& extra, long fileSizeLimit = 0) const {
        std::vector<std::string> args = {"-T", "tools.ttl", "-C", "vmc.ctl", "-D(40,30,20,0,0,0)", "-P(1,0.5)"};
        args.insert(args.end(), extra.begin(), extra.end());
        return test::RunKirvex(dir, args, "", {}, fileSizeLimit);
    }
};

const std::string kStamp = R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\xEF\xBC\x9A)";

constexpr const char* kOptimise =
    "[Optimize]\nOPT-CUT=OPTIMIZE\nOPT-AIRCUT=NO\nOPT-NC=YES\nCUT-DATA=YES\n";

// One move of the move lister: motion, feed, machine start and end.
struct ListedMove {
    int motion;
    double feed;
    double start[3], end[3];
};

std::vector<ListedMove> ListMoves(const Folder& f, const std::string& program) {
    EXPECT_EQ(test::RunProgramIn(f.dir, KX_NC_MOVES, {"vmc.ctl", program, "tools.ttl"}), 0) << program;
    std::vector<ListedMove> moves;
    std::istringstream in(ReadFileBytes(f.dir.file("out.txt")));
    const std::regex line(R"(^\d+ G(\d+) .* F=([-\d.]+) M=([-\d.]+),([-\d.]+),([-\d.]+)>([-\d.]+),([-\d.]+),([-\d.]+)$)");
    for (std::string s; std::getline(in, s);) {
        std::smatch m;
        if (!std::regex_match(s, m, line)) continue;
        ListedMove mv{std::stoi(m[1]), std::stod(m[2]), {}, {}};
        for (int a = 0; a < 3; ++a) {
            mv.start[a] = std::stod(m[3 + a]);
            mv.end[a] = std::stod(m[6 + a]);
        }
        moves.push_back(mv);
    }
    return moves;
}

bool Near(const double a[3], const double b[3], double tolerance) {
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a[i] - b[i]) > tolerance) return false;
    return true;
}

// p lies on the segment from s to e, within the tolerance.
bool OnSegment(const double p[3], const double s[3], const double e[3], double tolerance) {
    double d[3], v[3], len2 = 0.0, t = 0.0;
    for (int a = 0; a < 3; ++a) {
        d[a] = e[a] - s[a];
        v[a] = p[a] - s[a];
        len2 += d[a] * d[a];
        t += d[a] * v[a];
    }
    t = len2 > 0.0 ? t / len2 : 0.0;
    if (t < -1e-9 || t > 1.0 + 1e-9) return false;
    double q[3];
    for (int a = 0; a < 3; ++a) q[a] = s[a] + t * d[a];
    return Near(p, q, tolerance);
}

TEST(RunOutputsE2eTest, OptimiseRunKeepsThePathAndFollowsTheLoad) {
    Folder f(kOptimise);
    ASSERT_EQ(f.Run({"slot.nc", "-X7"}), 0) << ReadFileBytes(f.dir.file("out.txt"));
    const std::string nc = ReadFileBytes(f.dir.file("OPTNC.NC"));
    ASSERT_FALSE(nc.empty());
    EXPECT_EQ(nc.substr(0, 2), "%\n");
    EXPECT_EQ(nc.substr(nc.size() - 2), "%\n");
    EXPECT_NE(nc.find("\nT01M06\nM03S5000\n"), std::string::npos) << nc;

    // Every original end point is passed in order; every point in between lies on its move.
    const std::vector<ListedMove> original = ListMoves(f, "slot.nc");
    const std::vector<ListedMove> optimised = ListMoves(f, "OPTNC.NC");
    ASSERT_EQ(original.size(), 4u);
    std::size_t k = 0;
    for (const ListedMove& o : original) {
        for (bool reached = false; !reached;) {
            ASSERT_LT(k, optimised.size()) << nc;
            const ListedMove& m = optimised[k++];
            EXPECT_TRUE(OnSegment(m.end, o.start, o.end, 0.001)) << nc;
            // Kept rapids are fed; the feeds are those of the tool's table.
            EXPECT_EQ(m.motion, 1);
            EXPECT_TRUE(m.feed == 300.0 || m.feed == 600.0) << m.feed;
            reached = Near(m.end, o.end, 0.001);
        }
    }
    EXPECT_EQ(k, optimised.size());

    // The feed changes at the sub-step where the load first goes above 25: the block before it
    // ends at the sub-step before, at 600, and the next one is fed at 300.
    const std::string data = ReadFileBytes(f.dir.file("CUTDATA.TXT"));
    const std::regex step(R"(N\d+\(\d+\)G01X([-\d.]+)Y[-\d.]+Z[-\d.]+F500\([AVUD]([-\d.]+)F(\d+)\))");
    double before = 0.0, at = 0.0;
    bool found = false;
    for (auto it = std::sregex_iterator(data.begin(), data.end(), step); it != std::sregex_iterator(); ++it) {
        const double x = std::stod((*it)[1]);
        if (std::stod((*it)[2]) > 25.0) {
            EXPECT_EQ((*it)[3], "300");
            at = x;
            found = true;
            break;
        }
        EXPECT_EQ((*it)[3], "600");
        before = x;
    }
    ASSERT_TRUE(found) << data;
    bool split = false;
    for (std::size_t i = 0; i + 1 < optimised.size(); ++i) {
        if (std::fabs(optimised[i].end[0] - before) < 0.001 && optimised[i].feed == 600.0 &&
            optimised[i + 1].feed == 300.0 && optimised[i + 1].end[0] >= at - 0.001)
            split = true;
    }
    EXPECT_TRUE(split) << "split expected at X" << before << "\n" << nc;
}

TEST(RunOutputsE2eTest, ReportOfAnUnattendedJob) {
    Folder f("");
    f.dir.write("verify_form.def", "Lines:$LINES\n$EP_INFO");
    ASSERT_EQ(f.Run({"slot.nc", "-V6"}), 0) << f.log();
    const std::string report = ReadFileBytes(f.dir.file("verify.txt"));
    EXPECT_TRUE(std::regex_match(report, std::regex(R"(Lines: +\d+\n  1 \| T01  \| 00:\d\d:\d\d\n\n)"))) << report;
}

struct Interference {
    const char* settings;
    const char* program;
    const char* alarm;  // the alarm on the run's log line; empty: logged in interference.txt
    const char* entry;
};

TEST(RunOutputsE2eTest, InterferenceEndsTheRunOrIsLogged) {
    const Interference rows[] = {
        {"INTERFERENCE=YES\n", "%\nT1 M06\nG00 X20. Y15.\nG00 Z25.\nG00 Z10.\nG00 Z50.\nM30\n%\n",
         "G00 interference", ""},
        {"INTERFERENCE=STOP\n", "%\nT1 M06\nG00 X20. Y15.\nG00 Z25.\nG00 Z10.\nG00 Z50.\nM30\n%\n", "",
         "RAPID(G00)\n5:G00 Z10.\n"},
        {"ARBOR CHECK=YES\n", "%\nT2 M06\nG00 X20. Y15.\nG00 Z25.\nG01 Z2. F100\nG00 Z50.\nM30\n%\n",
         "Arbor interfered.", ""},
        {"ARBOR CHECK=STOP\n", "%\nT2 M06\nG00 X20. Y15.\nG00 Z25.\nG01 Z2. F100\nG00 Z50.\nM30\n%\n", "",
         "ARBOR\n5:G01 Z2. F100\n"},
        {"HEIGHT CHECK=YES\n", "%\nT3 M06\nG00 X20. Y15.\nG00 Z25.\nG01 Z12. F100\nX30.\nG00 Z50.\nM30\n%\n",
         "Cut in an invalid part of tool length.", ""},
        {"HEIGHT CHECK=STOP\n", "%\nT3 M06\nG00 X20. Y15.\nG00 Z25.\nG01 Z12. F100\nX30.\nG00 Z50.\nM30\n%\n", "",
         "OVER LENGTH\n6:X30.\n"},
    };
    for (const Interference& r : rows) {
        Folder f(std::string(r.settings));
        f.dir.write("part.nc", r.program);
        const int status = f.Run({"part.nc", "-X6"});
        const std::string log = f.log();
        if (*r.alarm != '\0') {
            EXPECT_EQ(status, 0) << r.settings;
            EXPECT_NE(log.find(std::string("part.nc(")), std::string::npos) << log;
            EXPECT_NE(log.find(r.alarm), std::string::npos) << r.settings << log;
            EXPECT_FALSE(platform::FileExists(f.dir.file("interference.txt"))) << r.settings;
        } else {
            EXPECT_TRUE(std::regex_match(log, std::regex(kStamp + ".*/part\\.nc\n"))) << r.settings << log;
            EXPECT_EQ(ReadFileBytes(f.dir.file("interference.txt")),
                      std::string("<<< INTERFERENCE INFORMATION >>>\n--------------\n") + r.entry)
                << r.settings;
        }
    }
}

TEST(RunOutputsE2eTest, RequirementListOfTheToolsUsed) {
    Folder f("HEIGHT CHECK=OUTPUT\n");
    ASSERT_EQ(f.Run({"slot.nc", "-X6"}), 0) << f.log();
    const std::string list = ReadFileBytes(f.dir.file("height.txt"));
    EXPECT_TRUE(std::regex_match(list, std::regex(R"(.*/slot\.nc\nT01:END MILL D10:Height= +\d+\.\d{3}\n)"))) << list;
}

TEST(RunOutputsE2eTest, OutputsThatCannotBeWrittenFailTheJobAndKeepTheOldFiles) {
    // A folder that cannot be created (a file stands in its way).
    {
        Folder f("[OUTPUTdata]\nTarget_VERIFYdir=blocked/sub\n");
        f.dir.write("blocked", "not a folder");
        EXPECT_EQ(f.Run({"slot.nc", "-V6"}), 255);
        EXPECT_TRUE(std::regex_match(f.log(), std::regex(kStamp + ".*blocked/sub/verify\\.txt - Write protect\n")))
            << f.log();
    }
    {
        Folder f(std::string(kOptimise) + "Target_OPT-NCdir=blocked/sub\n");
        f.dir.write("blocked", "not a folder");
        EXPECT_EQ(f.Run({"slot.nc", "-X7"}), 255);
        EXPECT_NE(f.log().find("blocked/sub/OPTNC.NC - Write protect\n"), std::string::npos) << f.log();
    }
    // A file-size limit: the new file would not fit, the old one stays byte for byte.
    {
        Folder f("");
        f.dir.write("verify_form.def", std::string(3000, 'x') + "\n");
        f.dir.write("verify.txt", "old report\n");
        EXPECT_EQ(f.Run({"slot.nc", "-V6"}, 2000), 255);
        EXPECT_EQ(ReadFileBytes(f.dir.file("verify.txt")), "old report\n");
        EXPECT_NE(f.log().find("verify.txt - Write Error\n"), std::string::npos) << f.log();
    }
    {
        Folder f(kOptimise);
        f.dir.write("CUTDATA.TXT", "old data\n");
        EXPECT_EQ(f.Run({"slot.nc", "-X7"}, 3000), 255);
        EXPECT_EQ(ReadFileBytes(f.dir.file("CUTDATA.TXT")), "old data\n");
        EXPECT_NE(f.log().find("CUTDATA.TXT - Write Error\n"), std::string::npos) << f.log();
    }
}

}  // namespace
}  // namespace kx
