#include "definitions/ctl_rewrite.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "definitions/controller_file.h"
#include "definitions/def_syntax.h"
#include "definitions/definition_reload.h"
#include "model/services.h"
#include "platform/files.h"
#include "support/test_support.h"

namespace kx {
namespace {

std::vector<std::string> g_boxes;

class CtlRewriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        g_boxes.clear();
        g_serviceHooks.messageBox = [](const char* text, const char* caption, int) {
            g_boxes.push_back(std::string(caption) + ": " + text);
            return 1;
        };
        g_englishUi = 1;
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        ResetServices();
        ResetControllerDef();
        ResetDefinitionFiles();
        g_dRadius.fill(0.0f);
        g_dRadiusWear.fill(0.0f);
        g_hLength.fill(0.0f);
        g_hLengthWear.fill(0.0f);
        for (auto& entry : g_workOffsets) entry[0] = entry[1] = entry[2] = 0.0;
    }
    void UseCtl(const std::string& bytes) { g_defFiles.ctlPath = dir_.write("m.ctl", bytes); }
    std::string Ctl() const { return test::ReadFileBytes(dir_.file("m.ctl")); }
    static void SetWork(int entry, double x, double y, double z) {
        g_workOffsets[entry][0] = x;
        g_workOffsets[entry][1] = y;
        g_workOffsets[entry][2] = z;
    }
    test::TempDir dir_;
};

// CRLF lines, a CP932 comment ("テスト"), every kind of memory line, indexes outside the tables
// and a last line without its line end.
const std::string kCp932 = "\x83\x65\x83\x58\x83\x67";
const std::string kFixture =
    "NAME(MAX20)=\"MILL\"\r\n"
    "; " + kCp932 + "\r\n"
    "MEMORY D01= 5.0\r\n"
    "MEMORY H01= 100.0,0.5\r\n"
    "memory d02=1.0\r\n"
    "MEMORY D00=9\r\n"
    "MEMORY D1000= 3.0\r\n"
    "MEMORY EXOFS= (1,2,3)\r\n"
    "MEMORY G54= (10,20,30)\r\n"
    "MEMORY G53= (1,1,1)\r\n"
    "MEMORY WK7= (7,7,7)\r\n"
    "MEMORY WK201= (1,1,1)\r\n"
    "D07 = 3.0\r\n"
    "MEMORY D03= 2.5";

TEST_F(CtlRewriteTest, DMemoriesChangeOnlyTheirOwnLinesAndKeepTheOldFileAsBackup) {
    UseCtl(kFixture);
    g_offsetMemoryType = 3;
    g_dRadius[1] = 4.0f;
    g_dRadius[3] = 2.5f;
    g_dRadiusWear[3] = 0.01f;
    g_dRadius[7] = 3.0f;
    g_hLength[1] = 50.0f;  // not this kind's
    ASSERT_EQ(RewriteCtlOffsetMemory(CTL_REWRITE_D), 1);
    EXPECT_EQ(Ctl(),
              "NAME(MAX20)=\"MILL\"\r\n"
              "; " + kCp932 + "\r\n"
              "MEMORY D01= 4.000000,0.000000\r\n"
              "MEMORY H01= 100.0,0.5\r\n"
              "MEMORY D00=9\r\n"
              "MEMORY D1000= 3.0\r\n"
              "MEMORY EXOFS= (1,2,3)\r\n"
              "MEMORY G54= (10,20,30)\r\n"
              "MEMORY G53= (1,1,1)\r\n"
              "MEMORY WK7= (7,7,7)\r\n"
              "MEMORY WK201= (1,1,1)\r\n"
              "D07 = 3.0\r\n"
              "MEMORY D03= 2.500000,0.010000\r\n"
              "MEMORY D07= 3.000000,0.000000\r\n");
    EXPECT_EQ(test::ReadFileBytes(dir_.file("m.ctl.bak")), kFixture);
    EXPECT_EQ(test::FolderNames(dir_.path()), (std::vector<std::string>{"m.ctl", "m.ctl.bak"}));
    EXPECT_EQ(g_defFiles.ctlTime, *platform::LastWriteTime(dir_.file("m.ctl")));
    EXPECT_TRUE(g_boxes.empty());

    // The program's own rewrite is no outside change: the reload finds nothing to re-read.
    test::ScopedCurrentDir here(dir_.path());
    g_startDir = platform::CurrentFolder();
    g_defFiles.ctlLoaded = 1;
    g_dRadius[1] = 0.0f;
    ReloadChangedDefinitions(platform::NO_WINDOW);
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(g_dRadius[1], 0.0f);
}

TEST_F(CtlRewriteTest, WorkOffsetsChangeOnlyTheirOwnLinesInEachDialect) {
    const struct {
        int dialect;
        const char* second;  // how the new work offset 2 is written
    } cases[] = {
        {DIALECT_FANUC, "MEMORY G55= (0.000000,5.000000,0.000000)"},
        {DIALECT_OSP, "MEMORY WK2= (0.000000,5.000000,0.000000)"},
        {DIALECT_HEIDENHAIN, "MEMORY WK2= (0.000000,5.000000,0.000000)"},
    };
    for (const auto& c : cases) {
        UseCtl(kFixture);
        g_dialectCode = c.dialect;
        SetWork(0, 9, 9, 9);  // the external offset is never written
        SetWork(1, 11, 21, 31);
        SetWork(2, 0, 5, 0);
        SetWork(150, 1, 2, -3.5);
        g_dRadius[1] = 8.0f;  // not this kind's
        ASSERT_EQ(RewriteCtlWorkOffsets(), 1);
        EXPECT_EQ(Ctl(),
                  "NAME(MAX20)=\"MILL\"\r\n"
                  "; " + kCp932 + "\r\n"
                  "MEMORY D01= 5.0\r\n"
                  "MEMORY H01= 100.0,0.5\r\n"
                  "memory d02=1.0\r\n"
                  "MEMORY D00=9\r\n"
                  "MEMORY D1000= 3.0\r\n"
                  "MEMORY EXOFS= (1,2,3)\r\n"
                  "MEMORY G54= (11.000000,21.000000,31.000000)\r\n"
                  "MEMORY G53= (1,1,1)\r\n"
                  "MEMORY WK201= (1,1,1)\r\n"
                  "D07 = 3.0\r\n"
                  "MEMORY D03= 2.5\r\n" +
                      std::string(c.second) + "\r\n" + "MEMORY WK150= (1.000000,2.000000,-3.500000)\r\n")
            << c.dialect;
        EXPECT_EQ(test::ReadFileBytes(dir_.file("m.ctl.bak")), kFixture);
    }
}

TEST_F(CtlRewriteTest, OffsetMemoryLinesByTypeAndKind) {
    const struct {
        const char* before;
        int type;
        int kind;
        int index;
        float value, wear;
        const char* after;
    } cases[] = {
        // Without MEMORY lines the entries are appended in index order (D02 and D05 here).
        {"NAME=X\n", 1, CTL_REWRITE_D, 5, 1.0f, 0.0f, "NAME=X\nMEMORY D02= 2.000000\nMEMORY D05= 1.000000\n"},
        {"NAME=X\n", 2, CTL_REWRITE_D, 5, 0.0f, 0.01f,
         "NAME=X\nMEMORY D02= 2.000000,0.000000\nMEMORY D05= 0.000000,0.010000\n"},
        // Type A has no wear: a radius of 0 is not written.
        {"NAME=X\n", 1, CTL_REWRITE_D, 5, 0.0f, 0.01f, "NAME=X\nMEMORY D02= 2.000000\n"},
        // An entry that is now 0 loses its line.
        {"MEMORY D07= 3.0\nMEMORY D02= 1\n", 1, CTL_REWRITE_D, 7, 0.0f, 0.0f, "MEMORY D02= 2.000000\n"},
        // A bare D line is not a memory line: kept, and the entry appended as one.
        {"D07 = 3.0\n", 1, CTL_REWRITE_D, 7, 3.0f, 0.0f, "D07 = 3.0\nMEMORY D02= 2.000000\nMEMORY D07= 3.000000\n"},
        // H memories leave the D lines alone.
        {"MEMORY H03= 1\nMEMORY D03= 1\n", 3, CTL_REWRITE_H, 3, 5.0f, 0.25f,
         "MEMORY H03= 5.000000,0.250000\nMEMORY D03= 1\nMEMORY H02= 2.000000,0.000000\n"},
        // Index 999 is the last one written, a negative one is not the rewrite's; "D= 1" names
        // entry 1 (the first number after the letter, as the reader takes it), which is now 0.
        {"MEMORY D-4= 1\nMEMORY D= 1\nMEMORY D999=1\n", 1, CTL_REWRITE_D, 999, 6.0f, 0.0f,
         "MEMORY D-4= 1\nMEMORY D999= 6.000000\nMEMORY D02= 2.000000\n"},
    };
    for (const auto& c : cases) {
        Reset();
        UseCtl(c.before);
        g_offsetMemoryType = c.type;
        auto& values = c.kind == CTL_REWRITE_D ? g_dRadius : g_hLength;
        auto& wears = c.kind == CTL_REWRITE_D ? g_dRadiusWear : g_hLengthWear;
        values[2] = 2.0f;
        values[static_cast<std::size_t>(c.index)] = c.value;
        wears[static_cast<std::size_t>(c.index)] = c.wear;
        ASSERT_EQ(RewriteCtlOffsetMemory(c.kind), 1);
        EXPECT_EQ(Ctl(), c.after) << c.before << " type " << c.type;
    }
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(CtlRewriteTest, AWriteProtectedFileAndItsBackupAreLeftAsTheyAre) {
    const std::string before = "NAME=X\nMEMORY D01= 1.0\n";
    UseCtl(before);
    dir_.write("m.ctl.bak", "an older backup");
    ASSERT_EQ(::chmod(dir_.file("m.ctl").c_str(), 0444), 0);
    g_dRadius[1] = 5.0f;
    SetWork(1, 1, 2, 3);
    EXPECT_EQ(RewriteCtlOffsetMemory(CTL_REWRITE_D), 0);
    EXPECT_EQ(RewriteCtlWorkOffsets(), 0);
    EXPECT_EQ(Ctl(), before);
    EXPECT_EQ(test::ReadFileBytes(dir_.file("m.ctl.bak")), "an older backup");
    EXPECT_EQ(test::FolderNames(dir_.path()), (std::vector<std::string>{"m.ctl", "m.ctl.bak"}));
    const std::string box =
        "Write protect: " + dir_.file("m.ctl") + " is write-protected; it was left as it is.";
    EXPECT_EQ(g_boxes, (std::vector<std::string>{box, box}));
    ::chmod(dir_.file("m.ctl").c_str(), 0644);
}

TEST_F(CtlRewriteTest, AFailedWriteLeavesTheFileAsItWasAndIsReported) {
    const std::string before = "NAME=X\n; " + std::string(290, 'x') + "\n";
    UseCtl(before);
    g_offsetMemoryType = 1;
    for (int i = 1; i <= 20; ++i) g_dRadius[static_cast<std::size_t>(i)] = 1.0f;
    SetWork(3, 1, 2, 3);
    {
        // The file has 300 bytes; a new line more does not fit.
        test::ScopedFileSizeLimit limit(320);
        EXPECT_EQ(RewriteCtlOffsetMemory(CTL_REWRITE_D), 0);
        EXPECT_EQ(RewriteCtlWorkOffsets(), 0);
    }
    EXPECT_EQ(Ctl(), before);
    EXPECT_EQ(test::FolderNames(dir_.path()), (std::vector<std::string>{"m.ctl"}));
    ASSERT_EQ(g_boxes.size(), 2u);
    EXPECT_EQ(g_boxes[0], "Write Error: " + dir_.file("m.ctl"));

    // A controller file that is not there is reported too, and nothing is created.
    g_boxes.clear();
    g_defFiles.ctlPath = dir_.file("none.ctl");
    EXPECT_EQ(RewriteCtlOffsetMemory(CTL_REWRITE_H), 0);
    EXPECT_EQ(g_boxes, (std::vector<std::string>{dir_.file("none.ctl") + ": The CTL-file is not found."}));
    EXPECT_FALSE(platform::FileExists(dir_.file("none.ctl")));
    EXPECT_EQ(RewriteCtlOffsetMemory(2), 0);
}

}  // namespace
}  // namespace kx
