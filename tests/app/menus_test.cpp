/*
 * Checks the texts, check marks and greying of a main menu that SetUp builds anew for each case.
 * The text cases pass a message file through a reader, which serves the menu's 114 texts in menu
 * order first and the command palette's lines after them. The state cases set global settings and
 * then call UpdateMenuChecks, EnableModelMenus or the pause and resume functions, since the menu
 * shows a setting only after such a call. Settings and translated texts are globals, so SetUp
 * resets them before it builds the menu.
 */
#include "app/menus.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <vector>

#include "app/model_state.h"
#include "definitions/def_syntax.h"
#include "definitions/define_settings.h"
#include "definitions/settings.h"
#include "definitions/tool_settings.h"
#include "definitions/work_settings.h"
#include "model/services.h"
#include "platform/files.h"
#include "support/test_support.h"

namespace kx {
namespace {

using namespace platform;

// Finds a file of the source tree from the fixture folder, two levels up.
std::string SourceFile(const std::string& relative) {
    return test::ReadFileBytes(FolderPart(test::FixturePath("x")) + "../../" + relative);
}

// Every text of the menu in translation order.
std::vector<std::string> AllTexts(MenuId bar) {
    // Walks the menu depth first: a bar title, the items of its popup, and below an item its own
    // submenu. The message file lists its lines in the same order, so an index here is also a line
    // number among the menu's texts.
    std::vector<std::string> out;
    for (int p = 0; p < GetMenuItemCount(bar); ++p) {
        out.push_back(GetMenuString(bar, static_cast<unsigned>(p), MF_BYPOSITION));
        const MenuId popup = GetSubMenu(bar, p);
        for (int i = 0; i < GetMenuItemCount(popup); ++i) {
            const MenuItem* item = FindMenuItem(popup, static_cast<unsigned>(i), MF_BYPOSITION);
            // Separators have no text and take no line of the file.
            if (item->flags & MF_SEPARATOR) continue;
            out.push_back(item->text);
            if (item->flags & MF_POPUP) {
                for (int k = 0; k < GetMenuItemCount(item->submenu); ++k) {
                    // Separators of the third level are left out by their id of 0.
                    if (GetMenuItemID(item->submenu, k) != 0)
                        out.push_back(GetMenuString(item->submenu, static_cast<unsigned>(k), MF_BYPOSITION));
                }
            }
        }
    }
    return out;
}

std::string ToCp932(const std::string& utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    // Two bytes for each UTF-8 byte, plus four, leave more room than CP932 needs.
    std::string out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size(), outLeft = out.size();
    char* o = out.data();
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    // iconv lowers outLeft by the bytes it writes, so the difference is the length of the result.
    out.resize(out.size() - outLeft);
    return out;
}

class MenusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The host is reset before the menu is built, as the menu belongs to it.
        ResetHost();
        ResetServices();
        ResetSettings();
        ResetToolSettings();
        ResetWorkSettings();
        ResetMenuTexts();
        SetModelKindForTest(0);
        menu = resources::BuildMainMenu();
    }
    void TearDown() override {
        ResetHost();
        ResetServices();
        // Cleared so that a later case does not find a message file through an old program folder.
        g_programDir.clear();
    }
    void Translate(const std::string& bytes) {
        MessageFileReader r = MakeMessageFileReader(bytes);
        TranslateFromMessageFile(menu, r);
    }
    // Looks the item up by id, which also finds it inside popups and after others were inserted
    // before it.
    unsigned State(unsigned id) { return GetMenuState(menu, id, MF_BYCOMMAND); }
    bool Checked(unsigned id) { return (State(id) & MF_CHECKED) != 0; }
    bool Greyed(unsigned id) { return (State(id) & MF_GRAYED) != 0; }
    MenuId menu = NO_MENU;
};

TEST_F(MenusTest, TheEnglishFileHasOneTwentyOneAndFourteenLinesInMenuOrder) {
    const std::string file = resources::EnglishMessageFile();
    // The example file in the source tree and the text built into the program must stay byte for
    // byte the same; whoever changes one changes both.
    EXPECT_EQ(SourceFile("examples/kirvex.mes"), file);
    EXPECT_EQ(resources::MainMenuTextCount(), 114);
    MessageFileReader r = MakeMessageFileReader(file);
    std::string text;
    // The loop tests the count before it reads, so it stops at 114 without taking the first
    // palette line. The 21 counted next are therefore complete.
    int menuLines = 0;
    while (menuLines < 114 && ClassifyMessageLine(r, text) != MESSAGE_END) ++menuLines;
    EXPECT_EQ(menuLines, 114);
    int paletteLines = 0;
    while (ReadMessageFileLine(r, text)) ++paletteLines;
    EXPECT_EQ(paletteLines, 21);
    // No line needs a second piece.
    MessageFileReader raw = MakeMessageFileReader(file);
    while (ReadRawMessageLine(raw, text)) EXPECT_EQ(text.back(), '\n') << text;
}

TEST_F(MenusTest, TranslationReplacesEveryTextAndKeepsTheGreying) {
    Translate(resources::EnglishMessageFile());
    EXPECT_EQ(GetMenuString(menu, 0, MF_BYPOSITION), "NC Data(&N)");
    EXPECT_EQ(GetMenuString(menu, 2, MF_BYPOSITION), "Run(&R)");
    EXPECT_EQ(GetMenuString(GetSubMenu(menu, 2), 11, MF_BYPOSITION), "Stop Mode(&N)");
    EXPECT_EQ(GetMenuString(menu, 32853, MF_BYCOMMAND), "Non Stop(&N)");
    EXPECT_EQ(GetMenuString(menu, 32841, MF_BYCOMMAND), "D-Code Offsets(&K)");
    EXPECT_EQ(GetMenuString(menu, 104, MF_BYCOMMAND), "Version/Environment(&A)");
    EXPECT_EQ(GetSubMenu(GetSubMenu(menu, 2), 11) != NO_MENU, true);
    const std::vector<std::string> texts = AllTexts(menu);
    // Checked before the loop, which indexes texts without a check of its own.
    ASSERT_EQ(texts.size(), 114u);
    // Counts only entries that carry a text, so it keeps step with AllTexts while the loop passes
    // over separators.
    int i = 0;
    for (const resources::MenuEntry& e : resources::MainMenuEntries())
        if (e.kind == resources::MENU_ITEM || e.kind == resources::MENU_POPUP) {
            EXPECT_EQ(texts[i++], e.english);
        }
    // 32773 starts greyed and 32771 does not; a new text must change neither.
    EXPECT_TRUE(Greyed(32773));
    EXPECT_EQ(State(32773) & MF_DISABLED, MF_DISABLED);
    EXPECT_FALSE(Greyed(32771));
    EXPECT_EQ(g_commandMenuLabels[0], "Menu");
    EXPECT_EQ(g_commandMenuLabels[1], "Init(&R)");
    EXPECT_EQ(g_commandMenuLabels[13], " XZ (&8)");
    EXPECT_EQ(g_toolParamCaptions[0], "Dia ");
    EXPECT_EQ(g_toolParamCaptions[17], "内高");
}

TEST_F(MenusTest, CrlfGivesTheSameResult) {
    std::string crlf;
    for (char c : resources::EnglishMessageFile()) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    Translate(resources::EnglishMessageFile());
    const auto lf = AllTexts(menu);
    const auto labels = g_commandMenuLabels;
    // Builds an untranslated menu and resets the labels, so the second half cannot pass on results
    // left by the first.
    ResetHost();
    ResetMenuTexts();
    menu = resources::BuildMainMenu();
    Translate(crlf);
    EXPECT_EQ(AllTexts(menu), lf);
    EXPECT_EQ(g_commandMenuLabels, labels);
}

TEST_F(MenusTest, AShortFileLeavesTheRestUntranslated) {
    // Two lines fill two texts. From the third on the Japanese ones stay, and the palette, which
    // comes after the menu, gets nothing.
    Translate("[NC Data(&N)]\n Select(&S)\n");
    const auto texts = AllTexts(menu);
    EXPECT_EQ(texts[0], "NC Data(&N)");
    EXPECT_EQ(texts[1], "Select(&S)");
    EXPECT_EQ(texts[2], "選択して最適被切削材定義(&W)");
    EXPECT_EQ(texts[6], "被切削材(&W)");
    EXPECT_EQ(g_commandMenuLabels[0], "メニュー");
    EXPECT_EQ(g_commandMenuLabels[1], "初期(&R)");
    EXPECT_EQ(g_toolParamCaptions[0], "Dia ");
}

TEST_F(MenusTest, CommentsAndUnindentedLinesAreSkippedByTheMenuReader) {
    // The comment, the line without a blank in front and the empty line use up no menu entry, so
    // Define becomes the third text. Its two leading blanks are both removed.
    Translate("# comment\n[NC Data(&N)]\nnot indented\n\n Select(&S)\n  Define(&W)\n");
    const auto texts = AllTexts(menu);
    EXPECT_EQ(texts[0], "NC Data(&N)");
    EXPECT_EQ(texts[1], "Select(&S)");
    EXPECT_EQ(texts[2], "Define(&W)");  // the kind is not compared with the entry's
}

TEST_F(MenusTest, PaletteLinesTakeFourCharactersBeforeTheAccessKey) {
    std::string file;
    // Uses up the 114 menu texts, so the next line is the first one of the palette.
    for (int i = 0; i < 114; ++i) file += " x\n";
    file += "Commands long\n# skipped\n\nRset\nAb\n[Zm]\n日本語\n";
    Translate(file);
    EXPECT_EQ(g_commandMenuLabels[0], "Commands");  // cut to eight
    EXPECT_EQ(g_commandMenuLabels[1], "Rset(&R)");
    // A short text is filled with blanks to four columns before the access key is added, which
    // keeps the keys in line.
    EXPECT_EQ(g_commandMenuLabels[2], "Ab  (&F)");
    EXPECT_EQ(g_commandMenuLabels[3], "[Zm](&Z)");
    // These characters are two columns wide in CP932, so four columns hold two of them and the
    // third is dropped.
    EXPECT_EQ(g_commandMenuLabels[4], "日本(&W)");
    EXPECT_EQ(g_commandMenuLabels[5], "縮小(&S)");  // the file ended
}

TEST_F(MenusTest, LongLinesAreReadInPiecesAndCp932FilesAreDecoded) {
    // One blank, 100 letters and the line end are too long for one piece. The first piece holds 79
    // characters, and without the blank 78 remain.
    const std::string longItem = " " + std::string(100, 'a') + "\n";
    MessageFileReader r = MakeMessageFileReader("[T]\n" + longItem);
    std::string text;
    ASSERT_EQ(ClassifyMessageLine(r, text), MESSAGE_POPUP);
    ASSERT_EQ(ClassifyMessageLine(r, text), MESSAGE_ITEM);
    EXPECT_EQ(text, std::string(78, 'a'));
    // The second piece begins with "a": not a menu text.
    EXPECT_EQ(ClassifyMessageLine(r, text), MESSAGE_END);

    // The same reader must recognise CP932 bytes and turn them into UTF-8, the encoding the menu
    // texts are compared in.
    Translate(ToCp932("[ＮＣデータ]\n 選択\n"));
    EXPECT_EQ(GetMenuString(menu, 0, MF_BYPOSITION), "ＮＣデータ");
    EXPECT_EQ(GetMenuString(menu, 32771, MF_BYCOMMAND), "選択");
    // Half-width katakana count one column each, the sound mark included: 4 + 4 for the access key
    // is 8. The next line has two wide characters: 2 * 2 + 4 is also 8.
    EXPECT_EQ(Cp932Width("ｽﾞｰﾑ(&Z)"), 8);
    EXPECT_EQ(Cp932Width("初期(&R)"), 8);
    // Three columns hold one wide character; the second would need a fourth column and is left out
    // instead of being cut in half.
    EXPECT_EQ(Cp932Prefix("初期(&R)", 3), "初");
}

TEST_F(MenusTest, TheFileInTheCurrentFolderWinsAndNoFileKeepsJapanese) {
    test::TempDir current, program;
    g_programDir = program.path();
    {
        // Inside this block the current folder is one directory and the program folder another.
        // First neither has a file, then both, then only the program folder.
        test::ScopedCurrentDir in(current.path());
        LoadMessageFile(menu);
        EXPECT_EQ(g_englishUi, 0);
        EXPECT_EQ(GetMenuString(menu, 0, MF_BYPOSITION), "NCデータ(&N)");
        program.write("kirvex.mes", "[Program]\n");
        current.write("kirvex.mes", "[Current]\n");
        LoadMessageFile(menu);
        EXPECT_EQ(g_englishUi, 1);
        EXPECT_EQ(GetMenuString(menu, 0, MF_BYPOSITION), "Current");
        // With the nearer file gone, the same call must fall back to the program folder.
        RemoveFile(current.file("kirvex.mes"));
        LoadMessageFile(menu);
        EXPECT_EQ(GetMenuString(menu, 0, MF_BYPOSITION), "Program");
    }
}

TEST_F(MenusTest, AnEmptyFileSwitchesToEnglishButKeepsTheMenuTexts) {
    test::TempDir current;
    test::ScopedCurrentDir in(current.path());
    // An empty file still counts as found, so the language switches although there is no line to
    // translate with.
    current.write("kirvex.mes", "");
    LoadMessageFile(menu);
    EXPECT_EQ(g_englishUi, 1);
    EXPECT_EQ(GetMenuString(menu, 0, MF_BYPOSITION), "NCデータ(&N)");
    EXPECT_EQ(g_commandMenuLabels[1], "初期(&R)");
    EXPECT_EQ(g_toolParamCaptions[0], "Dia ");
    // The language flag alone decides here: Tr returns its first text when the interface is
    // English.
    EXPECT_STREQ(Tr("Write protect", "書き込み保護されています"), "Write protect");
}

TEST_F(MenusTest, TranslationDropsChecks) {
    // Greying survives a translation but a check does not, so checks have to be set after the
    // texts are loaded.
    CheckMenuItem(menu, 32853, MF_BYCOMMAND | MF_CHECKED);
    Translate(resources::EnglishMessageFile());
    EXPECT_FALSE(Checked(32853));
}

TEST_F(MenusTest, ChecksFollowTheSettings) {
    struct Case {
        int value;
        unsigned arbor, height, chip;
    };
    // Each row gives the item to be checked for one value. Values 3 and 4 share an item for height
    // and chips but have their own for the arbor. The ids do not rise with the value: height 1 is
    // 32847 and height 2 is 32846.
    for (const Case c :
         {Case{0, 32838, 32845, 32875}, Case{1, 32874, 32847, 32876}, Case{2, 32880, 32846, 32877},
          Case{3, 32839, 32899, 32900}, Case{4, 32898, 32899, 32900}}) {
        g_arborCheckMode = g_heightCheckMode = g_chipCheckMode = c.value;
        UpdateMenuChecks(menu);
        // Goes through the whole group, so an old check left beside the new one fails as well.
        for (unsigned id : {32838u, 32874u, 32880u, 32839u, 32898u})
            EXPECT_EQ(Checked(id), id == c.arbor) << c.value;
        for (unsigned id : {32845u, 32847u, 32846u, 32899u})
            EXPECT_EQ(Checked(id), id == c.height) << c.value;
        for (unsigned id : {32875u, 32876u, 32877u, 32900u}) EXPECT_EQ(Checked(id), id == c.chip) << c.value;
    }
    g_stopMode = STOP_SINGLE;
    g_soundsOn = 1;
    g_meshMode = 1;
    g_colourMode = 1;
    g_dmfSaveLevel = 2;
    g_keepUndo = 0;
    g_keepCellLines = 1;
    g_differenceMode = 1;
    UpdateMenuChecks(menu);
    EXPECT_TRUE(Checked(32856));
    EXPECT_FALSE(Checked(32853));
    EXPECT_TRUE(Checked(32794));
    EXPECT_TRUE(Checked(32844));
    EXPECT_FALSE(Checked(32843));
    // The mesh greys both colour items, yet the check of the current colour mode stays visible.
    EXPECT_TRUE(Greyed(32843));
    EXPECT_TRUE(Greyed(32844));
    EXPECT_TRUE(Checked(32865));
    EXPECT_TRUE(Checked(32869));
    EXPECT_TRUE(Checked(32892));
    EXPECT_FALSE(Checked(32891));
    g_meshMode = 0;
    UpdateMenuChecks(menu);
    EXPECT_FALSE(Greyed(32844));
}

TEST_F(MenusTest, AnyCheckSetToPauseSetsCheckPauses) {
    g_interferenceMode = 1;
    // These are values that do not pause yet. One step more pauses: spindle 2 and height 3 are
    // tried below.
    g_arborCheckMode = 3;
    g_heightCheckMode = 2;
    g_chipCheckMode = 2;
    g_spindleCheckMode = 1;
    UpdateMenuChecks(menu);
    EXPECT_EQ(g_checkPauses, 0);
    g_spindleCheckMode = 2;
    UpdateMenuChecks(menu);
    EXPECT_EQ(g_checkPauses, 1);
    // Takes the spindle back first, so the height check alone must keep the flag at 1.
    g_spindleCheckMode = 0;
    g_heightCheckMode = 3;
    UpdateMenuChecks(menu);
    EXPECT_EQ(g_checkPauses, 1);
}

TEST_F(MenusTest, TheRetentionPopupIsGreyedOnceAModelExistsAndStaysGreyed) {
    // The retention entry is a popup, so it is addressed by its position, 5, and not by a command
    // id.
    const MenuId options = GetSubMenu(menu, 5);
    UpdateMenuChecks(menu);
    EXPECT_EQ(GetMenuState(options, 5, MF_BYPOSITION) & MF_GRAYED, 0u);
    SetModelKindForTest(1);
    UpdateMenuChecks(menu);
    EXPECT_EQ(GetMenuState(options, 5, MF_BYPOSITION) & MF_GRAYED, MF_GRAYED);
    // Taking the model away does not bring the popup back, since UpdateMenuChecks greys it but
    // does not enable it.
    SetModelKindForTest(0);
    UpdateMenuChecks(menu);
    EXPECT_EQ(GetMenuState(options, 5, MF_BYPOSITION) & MF_GRAYED, MF_GRAYED);
}

TEST_F(MenusTest, PausingGreysTheDOffsetItemByIdWhateverWasInserted) {
    const MenuId run = GetSubMenu(menu, 2);
    // Three plug-in items go in at positions 6 to 8 and move what follows down by three.
    for (unsigned slot = 0; slot < 3; ++slot)
        InsertMenu(run, 6 + slot, MF_BYPOSITION | MF_STRING | MF_GRAYED, 32941 + slot, "sim");
    g_insertedSimulatorItems = 3;
    // Makes sure that position 19 now holds another item. Greying by position would hit that one,
    // which the check below rules out.
    ASSERT_NE(GetMenuItemID(run, 19), 32841u);
    GreyMenusWhilePaused(NO_WINDOW, menu);
    EXPECT_TRUE(Greyed(32841));
    EXPECT_EQ(GetMenuState(run, 19, MF_BYPOSITION) & MF_GRAYED, 0u);
    EXPECT_TRUE(Greyed(32771));
    EXPECT_TRUE(Greyed(32773));
    EXPECT_TRUE(Greyed(32784));
    EXPECT_TRUE(Greyed(32895));
    EXPECT_FALSE(Greyed(32901));  // position 4 of the work popup is left alone
    EXPECT_FALSE(Greyed(105));
    EXPECT_EQ(GetMenuState(menu, 3, MF_BYPOSITION) & MF_GRAYED, MF_GRAYED);
    // The resume has to undo the greying for single items as well as for the whole popup at bar
    // position 3.
    EnableMenusOnResume(NO_WINDOW, menu);
    EXPECT_FALSE(Greyed(32841));
    EXPECT_FALSE(Greyed(32771));
    EXPECT_EQ(GetMenuState(menu, 3, MF_BYPOSITION) & MF_GRAYED, 0u);
}

TEST_F(MenusTest, ModelMenusFollowTheColourModeTheRetentionAndTheBasicModel) {
    // Starts with the conditions against the last three items: colour mode 1, no undo copy and no
    // basic model.
    g_colourMode = 1;
    g_keepUndo = 0;
    EnableModelMenus(menu);
    EXPECT_FALSE(Greyed(32786));
    EXPECT_FALSE(Greyed(32889));
    EXPECT_TRUE(Greyed(32820));
    EXPECT_TRUE(Greyed(32822));
    EXPECT_TRUE(Greyed(32893));
    // Turns all three conditions round, so the same call must now enable what it greyed before.
    g_colourMode = 0;
    g_keepUndo = 1;
    g_basicModelPath = "ref.dmf";
    EnableModelMenus(menu);
    EXPECT_FALSE(Greyed(32820));
    EXPECT_FALSE(Greyed(32822));
    EXPECT_FALSE(Greyed(32893));
}

}  // namespace
}  // namespace kx
