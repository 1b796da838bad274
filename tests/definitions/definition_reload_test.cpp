/*
 * Checks that definition files changed on disk are announced, read again and passed on to their
 * dependants. The fixture writes four files with a fixed time, reads them once and replaces the
 * message box and the refresh hook with recorders. A test then changes a file or its time and
 * calls Check, which runs one ReloadChangedDefinitions pass and returns the texts shown. The pass
 * compares file times with those stored at the last read, and it works only in the start-up
 * folder, with a display and with no run active or paused.
 */
#include "definitions/definition_reload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "definitions/controller_file.h"
#include "definitions/machine_file.h"
#include "platform/files.h"
#include "support/test_support.h"
#include "tool_test_support.h"

namespace kx {
namespace {

// Globals because the hook lambdas capture nothing; Check empties both before each pass.
std::vector<std::string> g_boxes;
std::vector<int> g_refreshed;

// Nanoseconds with a fraction that is not zero. Edit and Touch go just one nanosecond further, so
// a time rounded anywhere on its way would hide the change.
constexpr std::int64_t kReadTime = 1700000000LL * 1000000000LL + 123456789;

// Compared letter for letter, so these must stay exactly as the program spells them.
const char* const kTtlChanged = "Because the TTL-file has been update, it reads.";
const char* const kAtlChanged = "Because the ATL-file has been update, it reads.";
const char* const kCtlChanged = "Because the CTL-file has been update, it reads.";
const char* const kMtlChanged = "Because the MTL-file has been update, it reads.";

class DefinitionReloadTest : public test::ToolStateTest {
protected:
    void SetUp() override {
        ToolStateTest::SetUp();
        ResetControllerDef();
        g_boxes.clear();
        g_refreshed.clear();
        g_serviceHooks.messageBox = [](const char* text, const char* caption, int) {
            EXPECT_STREQ(caption, "KIRVEX2000");
            g_boxes.emplace_back(text);
            return 1;
        };
        g_definitionReloadHooks.refreshDependants = [](platform::WindowId, int file) { g_refreshed.push_back(file); };
        g_englishUi = 1;
        // The pass compares the current folder with g_startDir, so both have to name the temporary
        // folder.
        here_ = std::make_unique<test::ScopedCurrentDir>(dir_.path());
        g_startDir = platform::CurrentFolder();
        // The tool file names the arbor file, so reading the first also reads the second; no arbor
        // path is set below.
        Write("tools.ttl", "ATL holders.atl\nMAGAZINE 1 FLAT 10, 22 \"END MILL\"\nLENGTH 45\n");
        Write("holders.atl", "ARBOR 40, 30, 63, 40\n");
        Write("m.ctl", "UNIT = 1/10000\n");
        Write("m.mtl", "NAME = MILL ONE\n");
        g_defFiles.ttlPath = dir_.file("tools.ttl");
        g_defFiles.ctlPath = dir_.file("m.ctl");
        g_defFiles.mtlPath = dir_.file("m.mtl");
        ReadToolFile();
        ReadControllerFile();
        ReadMachineFile();
        // If a file had not loaded, the later silence of Check would prove nothing.
        ASSERT_EQ(g_defFiles.ttlLoaded + g_defFiles.atlLoaded + g_defFiles.ctlLoaded + g_defFiles.mtlLoaded, 4);
        ASSERT_EQ(g_unitDivisor, 10000);
        ASSERT_EQ(g_machine.machineName, "MILL ONE");
    }
    void TearDown() override {
        // Leaves the temporary folder before dir_ is destroyed.
        here_.reset();
        ResetControllerDef();
        ToolStateTest::TearDown();
    }
    // Writes a file with the time the readers saw.
    void Write(const std::string& name, const std::string& bytes) {
        test::SetFileTime(dir_.write(name, bytes), kReadTime);
    }
    // Rewrites a file a nanosecond later than the readers saw it.
    void Edit(const std::string& name, const std::string& bytes) {
        test::SetFileTime(dir_.write(name, bytes), kReadTime + 1);
    }
    // Changes the time but not the content, which is enough to count as a change.
    void Touch(const std::string& name) { test::SetFileTime(dir_.file(name), kReadTime + 1); }
    // Returns the boxes of this pass alone; g_refreshed stays filled for the caller to compare.
    static std::vector<std::string> Check() {
        g_boxes.clear();
        g_refreshed.clear();
        ReloadChangedDefinitions(platform::NO_WINDOW);
        return g_boxes;
    }
    test::TempDir dir_;
    std::unique_ptr<test::ScopedCurrentDir> here_;
};

using Texts = std::vector<std::string>;

// The files are touched in mixed order, yet the messages keep the order tool, arbor, controller,
// machine.
TEST_F(DefinitionReloadTest, ChangedFilesAreToldAndReadInTheirOrderOnce) {
    const struct {
        std::vector<const char*> touched;
        Texts boxes;
        std::vector<int> refreshed;
    } cases[] = {
        {{"m.ctl", "tools.ttl"}, {kTtlChanged, kCtlChanged}, {DEF_FILE_TTL, DEF_FILE_CTL}},
        // The arbor file is read again with the tool file: its own message, not the tool file's.
        {{"holders.atl"}, {kAtlChanged}, {DEF_FILE_ATL}},
        {{"m.mtl"}, {kMtlChanged}, {DEF_FILE_MTL}},
        // The tool file's re-read takes the arbor file's new time as well.
        {{"m.mtl", "m.ctl", "holders.atl", "tools.ttl"},
         {kTtlChanged, kCtlChanged, kMtlChanged},
         {DEF_FILE_TTL, DEF_FILE_CTL, DEF_FILE_MTL}},
    };
    for (const auto& c : cases) {
        for (const char* name : c.touched) Touch(name);
        EXPECT_EQ(Check(), c.boxes) << c.touched.front();
        EXPECT_EQ(g_refreshed, c.refreshed) << c.touched.front();
        EXPECT_EQ(g_reloadCheckState, 1);
        // Read again, so the times are the new ones: nothing more to tell.
        EXPECT_EQ(Check(), Texts{});
        // Sets the times back for the next case. An earlier time counts as a change too, so the
        // Check below reads the files again and stores kReadTime; otherwise the next Touch would
        // go unnoticed.
        for (const char* name : c.touched) test::SetFileTime(dir_.file(name), kReadTime);
        Check();
    }
}

TEST_F(DefinitionReloadTest, WhatChangedIsWhatIsReadAndTheMessagesFollowTheLanguage) {
    Edit("m.ctl", "UNIT = 1/100\n");
    Edit("m.mtl", "NAME = MILL TWO\n");
    Edit("tools.ttl", "MAGAZINE 1 BALL 6, 12 \"BALL\"\nLENGTH 40\n");
    g_englishUi = 0;
    EXPECT_EQ(Check(), (Texts{"工具設定ファイルが更新されているので読み込みます。",
                              "コントローラー定義ファイルが更新されているので読み込みます。",
                              "機械定義ファイルが更新されているので読み込みます。"}));
    // Shows that the contents were read and not just the times: 1/100 gives the divisor 100 where
    // 1/10000 had given 10000.
    EXPECT_EQ(g_unitDivisor, 100);
    EXPECT_EQ(g_machine.machineName, "MILL TWO");
    EXPECT_EQ(g_toolRecords[1].kind, TOOL_BALL);
    // The new tool file made its tool current.
    EXPECT_EQ(g_currentTool.record.kind, TOOL_BALL);
}

TEST_F(DefinitionReloadTest, OnlyInTheStartUpFolderWithItsNameExactly) {
    std::filesystem::create_directory(dir_.file("Work"));
    std::filesystem::create_directory(dir_.file("work"));
    g_startDir = dir_.file("Work/");
    Touch("m.ctl");
    {
        // The same name in other letter case is another folder.
        test::ScopedCurrentDir elsewhere(dir_.file("work"));
        EXPECT_EQ(Check(), Texts{});
        // State 0 marks a pass that was skipped. It stored no time either, so the change is still
        // reported from the right folder below.
        EXPECT_EQ(g_reloadCheckState, 0);
    }
    test::ScopedCurrentDir back(dir_.file("Work"));
    EXPECT_EQ(Check(), Texts{kCtlChanged});
}

// A deleted file takes three passes: the changed message, then the missing message (none for the
// arbor file), then silence. Nothing is read, so nothing is refreshed.
TEST_F(DefinitionReloadTest, ADeletedFileIsToldChangedThenMissingOnceAndWhatWasReadStays) {
    const struct {
        const char* name;
        const char* changed;
        const char* missing;  // nothing for the arbor file
    } cases[] = {
        {"m.ctl", kCtlChanged, "The CTL-file is not found."},
        {"m.mtl", kMtlChanged, "The MTL-file is not found."},
        {"holders.atl", kAtlChanged, nullptr},
        {"tools.ttl", kTtlChanged, "The TTL-file is not found."},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(platform::RemoveFile(dir_.file(c.name)));
        EXPECT_EQ(Check(), Texts{c.changed}) << c.name;
        EXPECT_TRUE(g_refreshed.empty());
        EXPECT_EQ(Check(), c.missing ? Texts{c.missing} : Texts{}) << c.name;
        EXPECT_EQ(Check(), Texts{}) << c.name;
        // Back again: it waits for a read of its own.
        Write(c.name, "NAME = X\n");
        Touch(c.name);
        EXPECT_EQ(Check(), Texts{}) << c.name;
    }
    EXPECT_EQ(g_unitDivisor, 10000);
    EXPECT_EQ(g_machine.machineName, "MILL ONE");
    EXPECT_EQ(g_toolRecords[1].kind, TOOL_FLAT);
    EXPECT_EQ(g_toolRecords[1].diameter, 10.0f);
}

TEST_F(DefinitionReloadTest, ADamagedFileIsRefusedOnceAndTheDefinitionsReadBeforeStay) {
    // The length is given because a plain C string would end at the first zero byte.
    const std::string nul("\0\0", 2);
    Edit("m.ctl", "UNIT = 1/100\n" + nul);
    Edit("tools.ttl", "MAGAZINE 1 BALL 6, 12 \"BALL\"" + nul + "\n");
    // Unlike a missing file, a damaged one is reported in the same pass. The valid text ahead of
    // the zero bytes is not taken over either, so the divisor stays 10000 and does not become 100.
    EXPECT_EQ(Check(), (Texts{kTtlChanged, "The TTL-file is damaged. The tools read before are kept.", kCtlChanged,
                              "The CTL-file is damaged. The controller definition read before is kept."}));
    EXPECT_TRUE(g_refreshed.empty());
    EXPECT_EQ(g_unitDivisor, 10000);
    EXPECT_EQ(g_toolRecords[1].kind, TOOL_FLAT);
    // The refused version is remembered, so it is not reported again until the file's time changes
    // once more.
    EXPECT_EQ(Check(), Texts{});
    // Mended: read as usual.
    test::SetFileTime(dir_.write("m.ctl", "UNIT = 1/100\n"), kReadTime + 2);
    EXPECT_EQ(Check(), Texts{kCtlChanged});
    EXPECT_EQ(g_unitDivisor, 100);
    // Japanese twin of the damaged text.
    g_englishUi = 0;
    test::SetFileTime(dir_.write("m.mtl", "NAME=" + nul), kReadTime + 3);
    EXPECT_EQ(Check(), (Texts{"機械定義ファイルが更新されているので読み込みます。",
                              "機械定義ファイルが壊れています。前に読み込んだ定義のままにします。"}));
    EXPECT_EQ(g_machine.machineName, "MILL ONE");
}

// A blocked pass must leave the change pending, so one Touch serves the whole test and is reported
// when the blocks are gone. A run or a pause sets g_reloadDeferred; a missing display does not.
TEST_F(DefinitionReloadTest, NothingDuringARunPausedOrNotNorWithoutDisplay) {
    Touch("m.ctl");
    const struct {
        int runMode, paused, noDisplay;
        bool deferred;
    } cases[] = {
        {RUN_REAL, 0, 0, true},
        {RUN_RESULT, 1, 0, true},
        {RUN_IDLE, 1, 0, true},
        {RUN_IDLE, 0, 1, false},
    };
    for (const auto& c : cases) {
        g_runMode = c.runMode;
        g_runPaused = c.paused;
        g_noDisplay = c.noDisplay;
        // Cleared for each row, so that a 1 can only come from this pass.
        g_reloadDeferred = 0;
        EXPECT_EQ(Check(), Texts{});
        EXPECT_EQ(g_reloadDeferred, c.deferred ? 1 : 0);
    }
    g_runMode = RUN_IDLE;
    g_runPaused = 0;
    g_noDisplay = 0;
    // Set by hand to show that a pass which does run clears it.
    g_reloadDeferred = 1;
    EXPECT_EQ(Check(), Texts{kCtlChanged});
    EXPECT_EQ(g_reloadDeferred, 0);
}

}  // namespace
}  // namespace kx
