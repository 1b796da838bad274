// The plug-in loader with the sample reader and the faulty ones built beside the tests: what is
// accepted, what is refused with a line naming the library, and the checked path records.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/nc_selection.h"
#include "model/nc_services.h"
#include "platform/headless/headless_backend.h"
#include "platform/host.h"
#include "platform/menu.h"
#include "support/test_support.h"
#include "ui/file_dialogs.h"
#include "ui/plugin_checks.h"
#include "ui/plugin_loader.h"

namespace kx {
namespace {

std::string BuildDir() { return test::BuildFolder() + "/"; }
// Each faulty or special library has its own folder, named after the case, and the returned path
// ends in a slash so that "kxread.so" can follow it.
std::string CaseFolder(const std::string& name) {
    return BuildDir() + "plugin_cases/" + name + "/";
}
std::string SampleFolder() {
    return BuildDir() + "plugins/";
}

// Looks for a piece of text in any of the collected lines, for tests in which several refusals
// pile up and the position of one does not matter.
bool AnyRefusalHas(const std::string& text) {
    for (const std::string& r : g_pluginRefusals)
        if (r.find(text) != std::string::npos) return true;
    return false;
}

class PluginLoader : public ::testing::Test {
  protected:
    // The loader keeps its state in globals, so suffixes and entry points published by an earlier
    // test are emptied here; otherwise a load that published nothing could still seem to succeed.
    void SetUp() override {
        platform::ResetHost();
        platform::SetHostBackend(&backend_);
        platform::ResetMenus();
        ResetPlugins();
        ResetFileDialogs();
        for (std::string& s : g_readerSuffixes) s.clear();
        for (auto& r : g_readerPluginSet) r = ReaderPluginEntries{};
    }
    void TearDown() override { ResetPlugins(); }

    // A main menu of four popups, as the plug-ins' items expect.
    platform::MenuId Menu() {
        const platform::MenuId bar = platform::CreateMenu();
        for (int i = 0; i < 4; ++i)
            platform::AppendMenu(bar, platform::MF_POPUP, platform::CreatePopupMenu(), "popup");
        return bar;
    }

    platform::HeadlessBackend backend_;
};

TEST_F(PluginLoader, EachLibraryIsAcceptedOrRefusedWithALineNamingIt) {
    struct Case {
        const char* folder;
        int countAfterLoad;
        bool usableAfterInit;
        const char* suffix;   // the published list of slot 0 when usable
        const char* refusal;  // a piece of the refusal line, or "" for none
    };
    // The cases fail at two stages. A missing KXREADPATH or a bad suffix is found while loading,
    // so the count stays 0. An overlong kind passes the load with a count of 1 and is found only
    // by InitPlugins, which then leaves no handle in slot 0.
    const Case cases[] = {
        {"no_path", 0, false, "", "refused: it does not export KXREADPATH"},
        {"suffix_unended", 0, false, "", "KXREADSUFFIX gave a text that does not end within 10 bytes"},
        {"suffix_overrun", 0, false, "", "KXREADSUFFIX wrote past its 10-byte buffer"},
        {"kind_overlong", 1, false, "", "KXREADKIND gave a text that does not end within 50 bytes"},
        {"underscored", 1, true, ".us", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        ResetPlugins();
        ResetFileDialogs();
        LoadPluginsFrom({CaseFolder(c.folder)});
        EXPECT_EQ(g_pluginSets[PLUGIN_READER].count, c.countAfterLoad);
        InitPlugins(platform::NO_WINDOW, Menu(), 1);
        // The handle, the loaded flag and the path entry must agree: after a refusal none of the
        // three may still offer the library, even where the load had counted it.
        const bool usable = g_pluginSets[PLUGIN_READER].handles[0] != nullptr;
        EXPECT_EQ(usable, c.usableAfterInit);
        EXPECT_EQ(g_readerFileTypes.loaded[0], c.usableAfterInit);
        EXPECT_EQ(g_readerPluginSet[0].path != nullptr, c.usableAfterInit);
        if (c.usableAfterInit) {
            EXPECT_EQ(g_readerSuffixes[0], c.suffix);
        }
        if (*c.refusal != '\0') {
            // One fault must give exactly one line, not one for every stage that meets it.
            ASSERT_EQ(g_pluginRefusals.size(), 1u);
            EXPECT_NE(g_pluginRefusals[0].find(c.refusal), std::string::npos) << g_pluginRefusals[0];
            // The line names the library's file.
            EXPECT_NE(g_pluginRefusals[0].find(CaseFolder(c.folder) + "kxread.so"), std::string::npos);
        } else {
            EXPECT_TRUE(g_pluginRefusals.empty());
        }
    }
}

TEST_F(PluginLoader, TheSampleReaderPublishesItsSuffixKindAndColours) {
    LoadPluginsFrom({SampleFolder()});
    InitPlugins(platform::NO_WINDOW, Menu(), 1);
    ASSERT_EQ(g_pluginSets[PLUGIN_READER].count, 1);
    EXPECT_TRUE(g_pluginRefusals.empty());
    EXPECT_EQ(g_readerSuffixes[0], ".kxp");
    EXPECT_EQ(g_readerFileTypes.names[0], "Move list");
    EXPECT_EQ(g_readerPathColourCounts[0], 2);
    EXPECT_EQ(g_readerPathColours[0][0], 0x0000FFu);
    EXPECT_EQ(g_readerPathColours[0][1], 0x00FF00u);
    // The suffix is compared without regard to case, so ".KXP" finds the reader of ".kxp" in slot
    // 0. The result -1 means that no reader takes the file.
    EXPECT_EQ(ChooseReaderPlugin("/x/part.KXP"), 0);
    EXPECT_EQ(ChooseReaderPlugin("/x/part.nc"), -1);
    // Plug-ins are released first and unloaded second. Afterwards both the entry point and the
    // handle must be null, because a pointer kept past the unloading would lead into code that is
    // no longer mapped.
    ReleasePlugins();
    UnloadPlugins();
    EXPECT_EQ(g_readerPluginSet[0].path, nullptr);
    EXPECT_EQ(g_pluginSets[PLUGIN_READER].handles[0], nullptr);
}

// The sample program and its G-code twin
//   G00 X0 Y0 Z5 / G01 Z-1 F200 / G02 X10 Y0 I5 J0 F300 / T3 M06
// give these records, line numbers being the file's lines (line 1 is a comment).
TEST_F(PluginLoader, TheSampleReaderGivesTheMovesOfItsGCodeTwin) {
    test::TempDir dir;
    // A line holds the code, the target's three coordinates, the centre's three, the plane and the
    // feed. So "2 10 0 -1 5 0 -1 17 300" is code 2 to (10, 0, -1) around (5, 0, -1) in plane 17 at
    // feed 300.
    const std::string program = dir.write("part.kxp",
                                          "# the twin of a small G-code program\n"
                                          "0 0 0 5 0 0 0 17 0\n"
                                          "1 0 0 -1 0 0 0 17 200\n"
                                          "\n"
                                          "2 10 0 -1 5 0 -1 17 300\n"
                                          "1003 0 0 0 0 0 0 17 0\n");
    LoadPluginsFrom({SampleFolder()});
    InitPlugins(platform::NO_WINDOW, Menu(), 1);
    const ReaderPluginEntries& r = g_readerPluginSet[0];
    ASSERT_NE(r.open, nullptr);
    int total = -1;
    r.totalBlock(program.c_str(), &total);
    // The comment and the blank line are not counted: six lines give four blocks, while the
    // records still carry the file's own line numbers 2, 3, 5 and 6.
    EXPECT_EQ(total, 4);
    r.open(program.c_str());
    struct Expected {
        int line, code;
        double x, y, z, cx, feed;
        int colour;
    };
    // Only the rapid move, code 0, has colour index 1; the others have 0. The tool change T3 comes
    // as code 1003.
    const Expected expected[] = {
        {2, 0, 0, 0, 5, 0, 0, 1},
        {3, 1, 0, 0, -1, 0, 200, 0},
        {5, 2, 10, 0, -1, 5, 300, 0},
        {6, 1003, 0, 0, 0, 0, 0, 0},
    };
    for (const Expected& e : expected) {
        // The variable more starts at 0 and colour at -1, values the expected records never have,
        // so the reader must really write both on each call.
        int line = 0, code = 0, plane = 0, colour = -1, more = 0;
        double point[3], target[3], centre[3], feed = 0;
        r.path(&line, &code, point, target, centre, &plane, &feed, g_pluginMoveData.data(), &colour, &more);
        ASSERT_EQ(more, 1) << e.line;
        EXPECT_EQ(line, e.line);
        EXPECT_EQ(code, e.code);
        EXPECT_DOUBLE_EQ(target[0], e.x);
        EXPECT_DOUBLE_EQ(target[1], e.y);
        EXPECT_DOUBLE_EQ(target[2], e.z);
        EXPECT_DOUBLE_EQ(centre[0], e.cx);
        EXPECT_DOUBLE_EQ(feed, e.feed);
        EXPECT_EQ(plane, 17);
        EXPECT_EQ(colour, e.colour);
    }
    // After the four records one further call must report the end. Here more starts at 1, so
    // leaving it untouched would fail.
    int line = 0, code = 0, plane = 0, colour = 0, more = 1;
    double point[3], target[3], centre[3], feed = 0;
    r.path(&line, &code, point, target, centre, &plane, &feed, g_pluginMoveData.data(), &colour, &more);
    EXPECT_EQ(more, 0);
    r.close();
    // Reaching the end in the normal way adds no refusal line.
    EXPECT_TRUE(g_pluginRefusals.empty());
}

TEST_F(PluginLoader, AFaultyRecordEndsTheReadingWithALineNamingTheFault) {
    LoadPluginsFrom({CaseFolder("bad_records")});
    InitPlugins(platform::NO_WINDOW, Menu(), 1);
    const ReaderPluginEntries& r = g_readerPluginSet[0];
    ASSERT_NE(r.path, nullptr);
    r.open("any");
    // The library hands out its faulty records in this order, one for each call, so the list must
    // keep the same order.
    const char* faults[] = {"gave the plane 42", "gave the colour index 10", "gave the code 7",
                            "wrote past its 800-byte move data"};
    // The array is zeroed first so that the check after the loop can tell whether the overrunning
    // record touched it.
    g_pluginMoveData.fill(0);
    for (const char* fault : faults) {
        int line = 0, code = 0, plane = 0, colour = 0, more = 1;
        double point[3], target[3], centre[3], feed = 0;
        r.path(&line, &code, point, target, centre, &plane, &feed, g_pluginMoveData.data(), &colour, &more);
        // A refused record looks to the caller like the end of the program: more is set to 0, and
        // the reason is found only in the refusal lines.
        EXPECT_EQ(more, 0) << fault;
        EXPECT_TRUE(AnyRefusalHas(fault)) << fault;
    }
    // The overrun reached none of the program's own move data.
    EXPECT_EQ(g_pluginMoveData[0], 0);
    // The refusal does not shut the reader. The fifth call gets a good record and sets more to 1,
    // and the list still holds just the four earlier lines.
    int line = 0, code = 0, plane = 0, colour = 0, more = 0;
    double point[3], target[3], centre[3], feed = 0;
    r.path(&line, &code, point, target, centre, &plane, &feed, g_pluginMoveData.data(), &colour, &more);
    EXPECT_EQ(more, 1);
    EXPECT_EQ(g_pluginRefusals.size(), 4u);
}

TEST_F(PluginLoader, ALibraryOthersCouldChangeIsSkipped) {
    struct Case {
        mode_t folderMode, fileMode;
        const char* refusal;  // "" when it loads
    };
    // Write permission for the group is enough for a refusal, as 0775 shows. Each refused case has
    // one bad mode and one good one, so its line must name the right culprit.
    const Case cases[] = {
        {0777, 0755, "its folder is writable by others"},
        {0755, 0666, "the file is writable by others"},
        {0775, 0755, "its folder is writable by others"},
        {0755, 0755, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        ResetPlugins();
        test::TempDir dir;
        const std::string copy = dir.file("kxread.so");
        std::filesystem::copy_file(SampleFolder() + "kxread.so", copy);
        // Both modes are set explicitly, because a copied file takes over the permissions of its
        // source and a new folder's mode depends on how it was made.
        ASSERT_EQ(::chmod(copy.c_str(), c.fileMode), 0);
        ASSERT_EQ(::chmod(dir.path().c_str(), c.folderMode), 0);
        LoadPluginsFrom({dir.path()});
        EXPECT_EQ(g_pluginSets[PLUGIN_READER].count, *c.refusal == '\0' ? 1 : 0);
        if (*c.refusal != '\0') {
            ASSERT_EQ(g_pluginRefusals.size(), 1u);
            EXPECT_NE(g_pluginRefusals[0].find(c.refusal), std::string::npos) << g_pluginRefusals[0];
        }
        // The copy is let go before its temporary folder is removed at the end of the loop body.
        ResetPlugins();
        ::chmod(dir.path().c_str(), 0755);
    }
}

TEST_F(PluginLoader, ALinkIsJudgedByItsRealFileAndEveryLoadRunsTheFileItChecked) {
    // Libraries that come and go one after the other: each load is the library found, never one
    // loaded before it under the same descriptor's name.
    const struct {
        // The sample stands on both sides of the marker library: a stale library would show ".kxp"
        // in the second round or ".mk" in the third.
        std::string folder;
        const char* suffixes;
    } loads[] = {{SampleFolder(), ".kxp"}, {CaseFolder("marker"), ".mk"}, {SampleFolder(), ".kxp"}};
    for (const auto& load : loads) {
        SCOPED_TRACE(load.folder);
        ResetPlugins();
        LoadPluginsFrom({load.folder});
        ASSERT_EQ(g_pluginSets[PLUGIN_READER].count, 1);
        // The suffix is already published by the load itself; InitPlugins is not called in this
        // test.
        EXPECT_EQ(g_readerSuffixes[0], load.suffixes);
    }
    ResetPlugins();
    // A link in a trusted folder: loaded when it leads into a trusted folder, refused with one
    // line naming both places when it leads into one that others can write.
    test::TempDir trusted, open;
    std::filesystem::copy_file(SampleFolder() + "kxread.so", open.file("kxread.so"));
    // The link and its target lie in separate folders, so the modes of the real place can be
    // changed while the link's own folder stays as it was.
    ASSERT_EQ(::symlink(open.file("kxread.so").c_str(), trusted.file("kxread.so").c_str()), 0);
    LoadPluginsFrom({trusted.path()});
    ASSERT_EQ(g_pluginSets[PLUGIN_READER].count, 1);
    // The recorded name is the link's path, not that of the file it leads to.
    EXPECT_EQ(g_pluginSets[PLUGIN_READER].files[0], trusted.file("kxread.so"));
    EXPECT_TRUE(g_pluginRefusals.empty());
    ResetPlugins();
    ASSERT_EQ(::chmod(open.path().c_str(), 0777), 0);
    LoadPluginsFrom({trusted.path()});
    EXPECT_EQ(g_pluginSets[PLUGIN_READER].count, 0);
    // The whole list is compared, so a second line about the same link would fail as well.
    EXPECT_EQ(g_pluginRefusals, (std::vector<std::string>{"Plug-in " + trusted.file("kxread.so") +
                                                          ": not loaded: the real folder " + open.path() +
                                                          " is writable by others"}));
    ResetPlugins();
    // The real folder is closed to others again, which leaves the file's own mode of 0666 as the
    // only reason for the refusal.
    ASSERT_EQ(::chmod(open.path().c_str(), 0700), 0);
    ASSERT_EQ(::chmod(open.file("kxread.so").c_str(), 0666), 0);
    LoadPluginsFrom({trusted.path()});
    EXPECT_EQ(
        g_pluginRefusals,
        (std::vector<std::string>{"Plug-in " + trusted.file("kxread.so") + ": not loaded: its real file " +
                                  open.file("kxread.so") + " is writable by others"}));
}

TEST_F(PluginLoader, TheCurrentFolderIsNeverSearchedButTheSettingsKeyIs) {
    test::TempDir dir;
    std::filesystem::copy_file(SampleFolder() + "kxread.so", dir.file("kxread.so"));
    ::chmod(dir.path().c_str(), 0755);
    test::ScopedCurrentDir cwd(dir.path());
    // LoadPlugins takes no folder list and works out the places itself. The current folder holds a
    // loadable copy with acceptable modes, so a count of 0 means that it was not looked at.
    LoadPlugins();
    EXPECT_EQ(g_pluginSets[PLUGIN_READER].count, 0);
    ResetPlugins();
    // A folder given by the settings key, but only when absolute.
    dir.write("kirvex.ini", "[Plugin]\nFOLDER=plugins\n");
    LoadPlugins();
    EXPECT_EQ(g_pluginSets[PLUGIN_READER].count, 0);
    // Rewriting the settings with an absolute folder is the only change from the step before, and
    // now the library is found. Its recorded path shows that it came from the sample folder and
    // not from the copy in the current one.
    dir.write("kirvex.ini", "[Plugin]\nFOLDER=" + SampleFolder() + "\n");
    LoadPlugins();
    EXPECT_EQ(g_pluginSets[PLUGIN_READER].count, 1);
    EXPECT_EQ(g_pluginSets[PLUGIN_READER].files[0], SampleFolder() + "kxread.so");
}

}  // namespace
}  // namespace kx
