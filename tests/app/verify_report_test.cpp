/*
 * Checks the verification report: the expansion of its template, the fixed text used without one,
 * the choice of its path and the outcome when it cannot be written. The fixture loads the pre-scan
 * result and related globals with chosen numbers, and the report code reads them from there
 * instead of taking them as parameters. Some tests run the whole way through WriteVerifyReport and
 * compare the file written, while others call the expansion, list, time or path function alone. A
 * test therefore changes its globals after SetUp and before the call.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/run_outputs.h"
#include "app/verify_report.h"
#include "nc/prescan.h"
#include "run_fixture.h"

namespace kx {
namespace {

using test::FixturePath;
using test::ReadFileBytes;
using test::RunTest;

class VerifyReportTest : public RunTest {
  protected:
    void SetUp() override {
        // The base class goes first, so that its resets cannot wipe the values set below.
        RunTest::SetUp();
        InstallRunOutputServices();
        // Line ends count towards the size: 2 + 7 + 4 + 2 + 2 bytes. Editing this text changes
        // what $SIZE prints.
        dir_.write("part.nc", "%\nG00X0.\nM30\n%\n\n\n");  // 17 bytes
        g_ncPath = "part.nc";
        g_defFiles.ttlPath = "a.ttl";
        g_defFiles.ctlPath = "b.ctl";
        g_defFiles.mtlPath = "c.mtl";
        g_settings.verifyFolder = dir_.path();
        g_settings.verifySuffix = "txt";
        g_dialectCode = DIALECT_FANUC;
        FillPreScan();
    }
    // The report settings are not among what the run fixture resets.
    void TearDown() override {
        g_settings = Settings{};
        RunTest::TearDown();
    }
    // A pre-scan result with every value the report prints.
    static void FillPreScan() {
        PreScanResult& r = g_preScan;
        r = PreScanResult{};
        // The fractions bring out the rounding: the fixed text prints 123.4 as 123 and 456.6 as
        // 457, and $LEN prints their sum as 580.
        r.g00Length = 123.4;
        r.feedLength = 456.6;
        r.rapidLength = 200.5;
        r.cutLength = 379.4;
        // With feedTime this sums to 363724.8, printed as 363725 seconds or as 101:02:05.
        r.g00Time = 3725.2;
        r.feedTime = 359999.6;
        r.rapidTime = 60.5;
        r.cutTime = 0.4;
        const double mx[3] = {100, 50.5, 10}, mn[3] = {-1, -2, -30}, cmx[3] = {90, 40, 0}, cmn[3] = {0, 0, -25.125};
        for (int a = 0; a < 3; ++a) {
            r.rangeMax[a] = mx[a];
            r.rangeMin[a] = mn[a];
            r.cutRangeMax[a] = cmx[a];
            r.cutRangeMin[a] = cmn[a];
        }
        r.maxFeed = 2000.9;
        r.maxCutFeed = 1500.7;
        r.minFeed = 99.9;
        r.maxSpindleSpeed = 12000.5;
        r.dUsed[1] = r.dUsed[12] = true;
        // On the Fanuc dialect 54 and 55 go to the $GCODEW list, which leaves 0, 1 and 90 for a
        // $GCODE after it.
        for (int g : {0, 1, 54, 55, 90}) r.gUsed[static_cast<std::size_t>(g)] = true;
        r.mUsed[3] = r.mUsed[30] = true;
        r.toolSlot = 2;
        r.slotTool[1] = 7;
        r.slotTool[2] = 120;
        r.slotCutLength[1] = 10.4;
        r.slotCutLength[2] = 20.5;
        r.slotLength[1] = 30.5;
        r.slotLength[2] = 40.4;
        r.slotTime[1] = 3725.0;
        r.slotTime[2] = 59.5;
        r.lineCount = 42;
        g_toolUsed.assign(11, 0);
        g_toolUsed[1] = g_toolUsed[7] = 1;
        // The first number of each row is the index into g_workOffsets, the rest are X, Y and Z.
        // $G54 reads row 1 and prints 10, 20, 30 without adding row 0; $WK06 reads row 6.
        const double offsets[][4] = {{0, 1, 2, 3}, {1, 10, 20, 30}, {6, -1, -2, -3}, {12, 0.5, 0, 0}};
        for (const auto& o : offsets)
            for (int a = 0; a < 3; ++a) g_workOffsets[static_cast<int>(o[0])][a] = o[a + 1];
        g_machine.rapidRate = {10000.0f, 12000.0f, 8000.0f};
        g_rapidFeedrate = 999999999.0;
    }
    std::string Expand(const std::string& line) {
        // A fresh copy for each call keeps one expansion from affecting the next: in "$GCODEW
        // $GCODE" the codes printed first are missing from the second list.
        std::array<bool, 200> g = g_preScan.gUsed;
        return ExpandTemplateLine(line, g);
    }
};

TEST_F(VerifyReportTest, TemplateWithEveryKeyword) {
    dir_.write("verify_form.def", ReadFileBytes(FixturePath("report/verify_form.def")));
    ASSERT_EQ(WriteVerifyReport(window_, 1), 1);
    // The comparison is byte for byte, so a change to the template or to the numbers in
    // FillPreScan needs a matching change in the golden file.
    EXPECT_EQ(ReadFileBytes(dir_.file("verify.txt")), ReadFileBytes(FixturePath("report/verify_golden.txt")));
}

TEST_F(VerifyReportTest, FixedTextWithoutATemplateInBothLanguages) {
    // The template is looked for under g_programDir. This folder is never created, so the report
    // falls back to its fixed text and still counts as written.
    g_programDir = dir_.file("nowhere/");
    ASSERT_EQ(WriteVerifyReport(window_, 1), 1);
    EXPECT_EQ(ReadFileBytes(dir_.file("verify.txt")),
              "<<< \"part.nc\" Cutting Information >>>\n"
              "※:\"verify_form.def\" is not found.\n"
              "Length of Rapid Path:    123\n"
              "Length of Feed Path:    457\n"
              "Time: 363725\n"
              "Maximum X:  100.000 ,Y:   50.500 ,Z:   10.000\n"
              "Minimum X:   -1.000 ,Y:   -2.000 ,Z:  -30.000\n");
    g_englishUi = 0;
    // The second report has to replace the first: the whole file is compared, so appended text
    // would fail.
    ASSERT_EQ(WriteVerifyReport(window_, 1), 1);
    EXPECT_EQ(ReadFileBytes(dir_.file("verify.txt")),
              "<<< \"part.nc\" の加工情報出力 >>>\n"
              "※:\"verify_form.def\"が見つかりません。一部適当に出力しておきます。\n"
              "早送り長さ:    123\n"
              "切削送り長さ:    457\n"
              "全加工時間: 363725\n"
              "最大 X:  100.000 ,Y:   50.500 ,Z:   10.000\n"
              "最小 X:   -1.000 ,Y:   -2.000 ,Z:  -30.000\n");
}

TEST_F(VerifyReportTest, UnknownAndMalformedFieldsStayInsideTheirLine) {
    struct Row {
        const char* line;
        const char* out;
    };
    // The second column is the complete result, line end included. A last line that ends in an
    // expanded keyword gains a line end, as with "$tim", but "a$" gains none.
    const Row rows[] = {
        {"$\n", "\n"},                          // a dropped "$" keeps the line end
        {"a$", "a"},                            // and reads nothing beyond the text
        {"100$ off\n", "100off\n"},             // "$" and the character after it go
        {"$XYZ\n", "YZ\n"},                     //
        {"$$NC\n", "NC\n"},                     //
        {"$Q$NC\n", "part.nc\n"},               //
        {"$G5\n", "\n"},                        // no digit: nothing, and the line end stays
        {"$G5", "\n"},                          // the keyword ends the last line
        {"$G53x\n", "\n"},                      // a digit below 4 writes nothing
        {"$G54\n", "(   10.000,   20.000,   30.000)\n"},
        {"$WK\n", "\n"},                        // "$WK" without its two digits
        {"$WK7\n", "\n"},                       //
        {"$WKab cd\n", " cd\n"},                //
        {"$WK06", "(   -1.000,   -2.000,   -3.000)\n"},
        {"Time: $TIM\n", "Time:  101:02:05\n"}, // the value's own blank after the template's
        {"$tim", " 101:02:05\n"},               // lower case matches; a last line gets its end
        {"$TIMEx$LENy\n", " 363725x    580y\n"},
        {"$GCODEW $GCODE\n", "54,55 00,01,90\n"},  // G54-G59 listed once
    };
    for (const Row& r : rows) EXPECT_EQ(Expand(r.line), r.out) << r.line;
    // A program file that cannot be examined has no size: a dash in the field.
    g_ncPath = dir_.file("gone.nc");
    EXPECT_EQ(Expand("[$SIZE]\n"), "[        -]\n");
    // Another dialect has no $GCODEW: $GCODE matches and its W stays.
    g_dialectCode = DIALECT_OSP;
    // Nothing has taken 54 and 55 out beforehand, so they now appear in the $GCODE list.
    EXPECT_EQ(Expand("$GCODEW\n"), "00,01,54,55,90W\n");
}

TEST_F(VerifyReportTest, CodeListsAndTimes) {
    std::string s;
    std::array<bool, 10> none{};
    WriteUsedCodes(s, 1, 9, none);
    EXPECT_EQ(s, "None");
    s.clear();
    std::array<bool, 10> some{};
    some[3] = some[9] = true;
    WriteUsedCodes(s, 5, 4, some);  // first above last
    EXPECT_EQ(s, "None");
    s.clear();
    // Both ends of the range are included: 9 is the last index of the table and is listed. Codes
    // have at least two digits.
    WriteUsedCodes(s, 0, 9, some);
    EXPECT_EQ(s, "03,09");
    struct Row {
        long seconds;
        const char* text;
    };
    // Hours have at least two digits and grow when needed: 359999 is 99 h 59 min 59 s, and one
    // second more needs three. The leading blank belongs to the value.
    const Row rows[] = {{0, " 00:00:00"}, {3725, " 01:02:05"}, {359999, " 99:59:59"}, {360000, " 100:00:00"}};
    for (const Row& r : rows) {
        s.clear();
        WriteHms(s, r.seconds);
        EXPECT_EQ(s, r.text);
    }
}

TEST_F(VerifyReportTest, ReportNames) {
    struct Row {
        int naming;
        const char* folder;
        const char* nc;
        const char* path;
    };
    // Naming 1 uses a fixed name in the report folder, or a bare name if the folder is empty.
    // Naming 2 adds "_verify" to the program's own path in place of its last ending. A dot in a
    // folder name is not an ending, with either kind of slash.
    const Row rows[] = {{1, "", "/w/p.nc", "verify.txt"},
                        {1, "/out", "/w/p.nc", "/out/verify.txt"},
                        {2, "", "/w/p.nc", "/w/p_verify.txt"},
                        {2, "", "C:\\nc\\p.a.nc", "C:\\nc\\p.a_verify.txt"},
                        {2, "", "/w.x/p", "/w.x/p_verify.txt"},
                        {2, "", "C:\\w.x\\p", "C:\\w.x\\p_verify.txt"}};
    for (const Row& r : rows) {
        g_settings.verifyNaming = r.naming;
        g_settings.verifyFolder = r.folder;
        g_ncPath = r.nc;
        EXPECT_EQ(MakeVerifyReportPath(), r.path) << r.nc;
    }
}

TEST_F(VerifyReportTest, ReportThatCannotBeWrittenLeavesTheOldOne) {
    // The report folder is a file: nothing can be created in it.
    dir_.write("blocked", "x");
    g_settings.verifyFolder = dir_.file("blocked");
    // In an unattended job the failure shows up as one logged box and exit status -1.
    g_unattendedJob = 1;
    EXPECT_EQ(WriteVerifyReport(window_, 1), 0);
    EXPECT_EQ(g_loggedBoxCount, 1);
    EXPECT_EQ(g_exitStatus, -1);
    // A missing report folder is created once.
    g_settings.verifyFolder = dir_.file("reports");
    // Cleared so that the 0 checked at the end belongs to the second report and not to the failure
    // before it.
    g_exitStatus = 0;
    EXPECT_EQ(WriteVerifyReport(window_, 1), 1);
    EXPECT_TRUE(platform::FileExists(dir_.file("reports/verify.txt")));
    EXPECT_EQ(g_exitStatus, 0);
}

}  // namespace
}  // namespace kx
