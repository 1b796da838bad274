/*
 * Checks how the file dialogs build their type lists and what they take back from the user's
 * choice, with no window shown. The helpers for name endings, patterns and folders are called
 * directly, while the dialogs run against scripted answers. A test queues an answer, calls a Show
 * function, then compares the path, the folder and the kind globals with the choice, or reads the
 * recorded request through AskedFileDialogs. A dialog with no queued answer counts as cancelled,
 * so tests that look only at the request need not script one. Script and remembered types are
 * shared state, so the fixture clears them before and after each test.
 */
#include "ui/file_dialogs.h"

#include <gtest/gtest.h>

#include "model/services.h"
#include "platform/headless/headless_file_dialog.h"
#include "support/test_support.h"

namespace kx {
namespace {

using platform::AskedFileDialogs;
using platform::FileDialogFilter;
using platform::ScriptFileDialogCancel;
using platform::ScriptFileDialogChoice;

class FileDialogs : public ::testing::Test {
  protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        ResetServices();
        ResetFileDialogs();
        platform::ResetScriptedFileDialogs();
    }
    // Holds real files for the open dialogs, since choosing a file that does not exist gives 0
    // just as a cancel does.
    test::TempDir dir_;
};

// The first argument tells whether the slot has a library, the last is a list of endings split at
// ";". One entry that equals the end of the name is enough: "A.stl" fails on ".DMF" but matches
// ".STL", while "A.dmf2" merely contains ".dmf" and does not match.
TEST(MatchExtensionList, EntriesCompareTheNameEndIgnoringCase) {
    EXPECT_EQ(MatchExtensionList(1, "A.stl", ".DMF;.STL"), 1);
    EXPECT_EQ(MatchExtensionList(1, "A.dmf2", ".dmf"), 0);
    EXPECT_EQ(MatchExtensionList(0, "A.dmf", ".dmf"), 0);  // no library in the slot
    EXPECT_EQ(MatchExtensionList(1, "part.xz", ".xyz;.xz"), 1);
    // A name shorter than the entry cannot match; the comparison must not begin before the name's
    // first character.
    EXPECT_EQ(MatchExtensionList(1, "z", ".xz"), 0);
    // A stray ";" must not make a plug-in claim every file.
    EXPECT_EQ(MatchExtensionList(1, "a.dmf", ".xyz;"), 0);
    EXPECT_EQ(MatchExtensionList(1, "a.dmf", ""), 0);
    // An empty entry is passed over without ending the search, so the ".xyz" after it still
    // matches.
    EXPECT_EQ(MatchExtensionList(1, "b.XYZ", ";.xyz;"), 1);
}

// A star goes in front of each entry of the list. The folder is cut at the last separator of
// either style and loses that separator; a bare name has no folder.
TEST(FileDialogPaths, FilterPatternAndFolder) {
    EXPECT_EQ(MakeFilterPattern(".xyz;.xz"), "*.xyz;*.xz");
    EXPECT_EQ(MakeFilterPattern(".abc"), "*.abc");
    EXPECT_EQ(DirectoryPart("C:\\nc\\part.nc"), "C:\\nc");
    EXPECT_EQ(DirectoryPart("/home/me/nc/part.nc"), "/home/me/nc");
    EXPECT_EQ(DirectoryPart("part.nc"), "");
}

// Opening and saving number their plug-in kinds separately: here the loader at index 1 gives 7 and
// the saver at index 2 gives 9.
TEST(FileDialogPaths, KindByEnding) {
    PluginFileTypes loaders;
    loaders.loaded[1] = true;
    loaders.suffixes[1] = ".xyz;.xz";
    EXPECT_EQ(WorkFileKindByName("a.DMF", loaders), 1);
    EXPECT_EQ(WorkFileKindByName("a.xz", loaders), 7);
    EXPECT_EQ(WorkFileKindByName("a.dme", loaders), 101);
    EXPECT_EQ(WorkFileKindByName("a.stl", loaders), 2);
    // With no loader registered the same name gets 2, the kind that ".stl" gets.
    EXPECT_EQ(WorkFileKindByName("a.xz", PluginFileTypes{}), 2);

    PluginFileTypes savers;
    savers.loaded[2] = true;
    savers.suffixes[2] = ".q";
    struct Row {
        const char* name;
        int kind;
        const char* stored;
    };
    // A tail after a comma picks a variant of the format and is cut from the name: "a.stl,b" gives
    // 3 and "a.stl,b2" gives 4, both stored as "a.stl". A name without an ending becomes a DMF
    // file, but "a,z" has no known ending before its comma and stays whole.
    for (const Row& row :
         {Row{"a.stl,b", 3, "a.stl"}, Row{"a.stl,b2", 4, "a.stl"}, Row{"a.wrl,Z", 6, "a.wrl"},
          Row{"a.Q", 9, "a.Q"}, Row{"a", 1, "a.DMF"}, Row{"a,z", 1, "a,z"}}) {
        // The function rewrites the name in place, so each row works on its own copy.
        std::string name = row.name;
        EXPECT_EQ(OutputWorkKindByName(name, savers), row.kind) << row.name;
        EXPECT_EQ(name, row.stored) << row.name;
    }
}

// The built-in types fill these many bytes of the filter buffers (counted in the Japanese code
// page, without the last NUL); the plug-in types go after them.
TEST(FileDialogPaths, BuiltInFiltersTakeTheirKnownBytes) {
    g_englishUi = 1;
    EXPECT_EQ(FilterBytes(ModelOpenFilters(true)), 71u);
    EXPECT_EQ(FilterBytes(ModelOpenFilters(false)), 77u);
    // This test runs without the fixture, so it puts the language back itself.
    g_englishUi = 0;
}

// Each language makes two requests, save first and NC second. So requests 0 and 2 are the saves in
// English and Japanese, and 1 and 3 are the NC dialogs.
TEST_F(FileDialogs, SaveAndNcBuiltInFiltersTakeTheirKnownBytes) {
    for (int english : {1, 0}) {
        g_englishUi = english;
        std::string folder, path = "x.dmf";
        ScriptFileDialogCancel();
        ShowSaveDialog(SAVE_WORK_MODEL, folder, path);
        ScriptFileDialogCancel();
        ShowOpenNcDialog(folder, path);
    }
    const auto& asked = AskedFileDialogs();
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(FilterBytes(asked[0].filters), 179u);
    EXPECT_EQ(FilterBytes(asked[2].filters), 194u);
    // Without the leading pair of the user's pattern.
    auto builtIn = [](std::vector<FileDialogFilter> f) {
        // The user's pair depends on the pattern passed in, so it is left out of the fixed count.
        // The list is taken by value, which leaves the recorded request as it was.
        f.erase(f.begin());
        return FilterBytes(f);
    };
    EXPECT_EQ(builtIn(asked[1].filters), 31u);
    EXPECT_EQ(builtIn(asked[3].filters), 43u);
}

// Nothing is scripted, so the dialog is cancelled, yet its request is still recorded. The three
// model types come first and the loader's type is the fourth.
TEST_F(FileDialogs, WorkOpenListsTheLoaderTypesAfterTheModelTypes) {
    g_loaderFileTypes.loaded[1] = true;
    g_loaderFileTypes.names[1] = "XYZ model";
    g_loaderFileTypes.suffixes[1] = ".xyz;.xz";
    std::string folder = "/start", path;
    ShowOpenDialog(OPEN_WORK_MODEL, folder, path);
    ASSERT_EQ(AskedFileDialogs().size(), 1u);
    const auto& r = AskedFileDialogs()[0];
    EXPECT_EQ(r.title, "被切削材定義ファイル");
    ASSERT_EQ(r.filters.size(), 4u);
    EXPECT_EQ(r.filters[0].description, "DMFﾌｧｲﾙ(*.DMF)");
    EXPECT_EQ(r.filters[2].pattern, "*.DMF;*.STL");
    EXPECT_EQ(r.filters[3].description, "XYZ model");
    EXPECT_EQ(r.filters[3].pattern, "*.xyz;*.xz");
    // The index counts from 1, so 3 stands for filters[2].
    EXPECT_EQ(r.filterIndex, 3);  // the combined model type
    EXPECT_EQ(r.initialFolder, "/start");
    EXPECT_TRUE(r.fileMustExist);
    EXPECT_EQ(r.okLabel, "");
}

// Choosing type 2 for the work model makes the next work dialog start there, while the basic model
// dialog still starts at its default of 3.
TEST_F(FileDialogs, ChosenTypeIsRememberedPerDialogType) {
    const std::string file = dir_.write("part.stl", "solid\n");
    std::string folder, path;
    ScriptFileDialogChoice(file, 2);
    ASSERT_EQ(ShowOpenDialog(OPEN_WORK_MODEL, folder, path), 1);
    EXPECT_EQ(path, file);
    // The folder comes back without its final separator, whereas the temporary directory's path
    // ends with one.
    EXPECT_EQ(folder + "/", dir_.path());
    EXPECT_EQ(g_workFileKind, 2);
    ShowOpenDialog(OPEN_WORK_MODEL, folder, path);
    ShowOpenDialog(OPEN_BASIC_MODEL, folder, path);
    const auto& asked = AskedFileDialogs();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[1].filterIndex, 2);
    EXPECT_EQ(asked[2].filterIndex, 3);
    EXPECT_EQ(asked[2].title, "基準形状ファイル");
}

// Cancelling, choosing an absent file and having no answer queued all return 0 and must leave both
// strings untouched.
TEST_F(FileDialogs, CancelAndMissingFilesLeavePathAndFolder) {
    std::string folder = "/keep", path = "/keep/a.ttl";
    ScriptFileDialogCancel();
    EXPECT_EQ(ShowOpenDialog(OPEN_TOOL_FILE, folder, path), 0);
    ScriptFileDialogChoice(dir_.file("absent.ttl"));
    EXPECT_EQ(ShowOpenDialog(OPEN_TOOL_FILE, folder, path), 0);
    EXPECT_EQ(ShowOpenDialog(OPEN_TOOL_FILE, folder, path), 0);  // nothing scripted: cancelled
    EXPECT_EQ(folder, "/keep");
    EXPECT_EQ(path, "/keep/a.ttl");
}

TEST_F(FileDialogs, SpecialLoadsRelabelTheOkButton) {
    struct Row {
        int rotary, reverse, basic, merge, english;
        const char* label;
    };
    // Several flags may be set at once, so the rows fix which label wins: rotary over reverse,
    // reverse over basic, and basic over merge. The third row sets basic and merge and expects
    // "&OK", not "&Merge".
    for (const Row& row : {Row{1, 1, 0, 0, 1, "&GO"}, Row{0, 1, 1, 0, 1, "&Reverse"},
                           Row{0, 0, 1, 1, 1, "&OK"}, Row{0, 0, 0, 1, 1, "&Merge"},
                           Row{1, 0, 0, 0, 0, "これを振る"}, Row{0, 0, 1, 0, 0, "これを基準に"}}) {
        g_rotaryLoad = row.rotary;
        g_reverseLoad = row.reverse;
        g_choosingBasicModel = row.basic;
        g_mergeLoading = row.merge;
        g_englishUi = row.english;
        // Clears the requests of the row before, so that entry 0 below belongs to this row.
        platform::ResetScriptedFileDialogs();
        std::string folder, path;
        ShowOpenDialog(OPEN_WORK_MODEL, folder, path);
        ASSERT_EQ(AskedFileDialogs().size(), 1u);
        EXPECT_EQ(AskedFileDialogs()[0].okLabel, row.label);
        EXPECT_TRUE(AskedFileDialogs()[0].resizable);
    }
}

TEST_F(FileDialogs, WorkSaveChoosesTheFormatBySlot) {
    g_englishUi = 1;
    // Slot 2 is empty: the types of slots 1 and 3 follow the six built-in ones.
    g_saverFileTypes.loaded = {true, false, true};
    g_saverFileTypes.names = {"Saver A", "", "Saver C"};
    g_saverFileTypes.suffixes = {".sa", "", ".sc"};
    std::string folder, path = "result.dmf";
    ScriptFileDialogChoice(dir_.file("r.stl"), 3);
    ASSERT_EQ(ShowSaveDialog(SAVE_WORK_MODEL, folder, path), 1);
    EXPECT_EQ(g_saveWorkKind, 3);  // STL Format/Binary/Intel
    // Type 8 is the second plug-in type in the list, but the kind follows the slot and not the
    // position: the empty slot 2 still counts, which gives 9 and not 8.
    ScriptFileDialogChoice(dir_.file("r.sc"), 8);
    ASSERT_EQ(ShowSaveDialog(SAVE_WORK_MODEL, folder, path), 1);
    EXPECT_EQ(g_saveWorkKind, 9);  // saver slot 3
    EXPECT_EQ(path, dir_.file("r.sc"));
    const auto& first = AskedFileDialogs()[0];
    EXPECT_EQ(first.title, "Save Work");
    EXPECT_EQ(first.fileName, "result.dmf");
    EXPECT_TRUE(first.overwritePrompt);
    ASSERT_EQ(first.filters.size(), 8u);
    EXPECT_EQ(first.filters[2].description, "STL Format/Binary/Intel(*.STL)");
    EXPECT_EQ(first.filters[7].pattern, "*.sc");
    EXPECT_EQ(AskedFileDialogs()[1].filterIndex, 3);  // remembered
    // An image save leaves the work format alone.
    ScriptFileDialogChoice(dir_.file("view.png"));
    ASSERT_EQ(ShowSaveDialog(SAVE_IMAGE, folder, path), 1);
    EXPECT_EQ(g_saveWorkKind, 9);
    // Type 12 lies past the six built-in types and the two listed slots, so the kind falls back to
    // 1.
    EXPECT_EQ(SaveWorkKindOfFilter(12, {0, 2}), 1);
}

// "Big" would need a pattern of 392 characters with its star and is skipped, but the search goes
// on and the two shorter types are still added.
TEST_F(FileDialogs, PluginTypesThatDoNotFitAreLeftOut) {
    PluginFileTypes types;
    types.loaded = {true, true, true};
    types.names = {"Big", "Small", "Next"};
    types.suffixes = {"." + std::string(390, 'b'), ".s", ".n"};
    std::vector<FileDialogFilter> filters = ModelOpenFilters(true);
    std::vector<int> slots;
    AppendPluginFilters(filters, types, kFilterBufferSize, slots);
    ASSERT_EQ(filters.size(), 5u);
    EXPECT_EQ(filters[3].description, "Small");
    // Holds the slot index of each type that was added, so a chosen type can be traced back to its
    // plug-in even when slots are skipped.
    EXPECT_EQ(slots, (std::vector<int>{1, 2}));
    // The list must fit with two bytes to spare beyond those counted.
    EXPECT_LE(FilterBytes(filters) + 2, kFilterBufferSize);
}

// The second argument works both ways: it brings in the user's pattern and takes out the chosen
// file. When empty it is offered as "*.NC".
TEST_F(FileDialogs, NcDialogOffersTheUserPatternFirst) {
    g_englishUi = 1;
    const std::string file = dir_.write("p.nc", "G0\n");
    std::string folder, pattern;
    ScriptFileDialogChoice(file, 3);
    ASSERT_EQ(ShowOpenNcDialog(folder, pattern), 1);
    EXPECT_EQ(pattern, file);
    EXPECT_EQ(g_ncFilterIndex, 3);
    const auto& r = AskedFileDialogs()[0];
    EXPECT_EQ(r.title, "NC DATA FILE");
    ASSERT_EQ(r.filters.size(), 3u);
    EXPECT_EQ(r.filters[0].description, "user specified files(*.NC)");
    EXPECT_EQ(r.filters[0].pattern, "*.NC");
    EXPECT_EQ(r.filterIndex, 1);
    std::string mine = "*.MIN";
    ShowOpenNcDialog(folder, mine);
    EXPECT_EQ(AskedFileDialogs()[1].filters[0].description, "user specified files(*.MIN)");
    // The list starts at type 3, chosen in the first dialog, although the user's own pattern is
    // still the first entry.
    EXPECT_EQ(AskedFileDialogs()[1].filterIndex, 3);
    EXPECT_EQ(mine, "*.MIN");  // cancelled: the pattern stays
}

}  // namespace
}  // namespace kx
