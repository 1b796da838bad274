/*
 * Exercises the saving of settings into kirvex.ini, from the formatting of single numbers up to
 * the bytes left on disk. The fixture points the global state at a temporary folder and records
 * message boxes instead of showing them. A typical test fills settings globals, creates a window,
 * calls SaveSettings and then either reads the file back through ReadSettings or compares its
 * text. Since the settings, hooks and host state are global, they are reset before and after each
 * fixture test, and the settings path has to be in place before a save.
 */
#include "definitions/settings_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <string>
#include <vector>

#include "definitions/def_syntax.h"
#include "definitions/settings.h"
#include "definitions/tool_settings.h"
#include "definitions/tool_tables.h"
#include "model/services.h"
#include "model/work_grid.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/profile.h"
#include "support/test_support.h"

namespace kx {
namespace {

using platform::WindowId;

struct Box {
    std::string text;
    std::string caption;
};
// Lives at namespace scope so that the captureless message box hook can append to it; tests that
// save more than once clear it between rounds.
std::vector<Box> g_boxes;

// Sets both corners of the global work box. No ordering of lo and hi is checked, so callers pass
// the smaller corner first.
void SetWorkBox(const std::array<double, 3>& lo, const std::array<double, 3>& hi) {
    for (int a = 0; a < 3; ++a) {
        g_workBoxMin[a] = lo[static_cast<std::size_t>(a)];
        g_workBoxMax[a] = hi[static_cast<std::size_t>(a)];
    }
}

class SettingsWriterTest : public ::testing::Test {
protected:
    // The reset comes first, so that nothing it clears can take away the hook, window class and
    // program path set after it.
    void SetUp() override {
        Reset();
        g_boxes.clear();
        // Records the box and answers 1 at once, so a save that reports an error does not wait for
        // a user. The third argument is not recorded.
        g_serviceHooks.messageBox = [](const char* text, const char* caption, int) {
            g_boxes.push_back({text, caption});
            return 1;
        };
        // Window() creates its windows by this class name, so the class must be registered before
        // the first call.
        platform::RegisterWindowClass({"KXSAVETEST", &platform::DefWindowProc});
        // The program path lies in bin, one level below the folder that holds kirvex.ini; Read
        // therefore makes that upper folder the current one.
        g_programPath = dir_.file("bin/kirvex");
    }
    void TearDown() override { Reset(); }
    // Shared by SetUp and TearDown: the first call protects a test from what ran before it, the
    // second protects later tests from this one.
    static void Reset() {
        ResetServices();
        ResetSettings();
        ResetDefinitionFiles();
        ResetToolTables();
        platform::ResetHost();
    }
    // A window whose outer rectangle is (x, y) and w x h.
    static WindowId Window(int x, int y, int w, int h) {
        platform::CreateParams p;
        p.className = "KXSAVETEST";
        p.x = x;
        p.y = y;
        p.width = w;
        p.height = h;
        const WindowId window = platform::CreateWindow(p);
        platform::ShowWindow(window, platform::SW_SHOWNORMAL);
        return window;
    }
    // The folder is current only for the duration of the read. The round-trip test relies on this
    // call before its saves, where the other save tests assign g_settingsPath themselves.
    void Read() {
        test::ScopedCurrentDir here(dir_.path());
        g_runSettings = ReadSettings();
    }
    // Returns the raw bytes, so line ends and CP932 text are compared exactly.
    std::string Ini() const { return test::ReadFileBytes(dir_.file("kirvex.ini")); }
    test::TempDir dir_;
};

// A whole value is written as an integer, and negative zero loses its sign. Other values go
// through "%f" and lose their trailing zeros: 0.1 becomes 0.100000 and then 0.1. A value that is
// not whole but rounds to six zero decimals takes the second path, which is why 1e-7 ends as "0."
// and not as "0".
TEST(FormatSettingNumber, WholeValuesAsIntegersOthersWithoutTrailingZeros) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {100.0, "100"},
        {-10.5, "-10.5"},
        {120.25, "120.25"},
        {0.1, "0.1"},
        // Whole values beyond the int range keep every digit.
        {3000000000.0, "3000000000"},
        {-1e15, "-1000000000000000"},
        // Six zero decimals leave the point.
        {1e-7, "0."},
        {-2.0000001, "-2."},
        // "%f" gives 21 characters; the 20-byte field keeps 19, then the zeros go.
        {12345678901234.5, "12345678901234.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatSettingNumber(20, c.value), c.text) << c.value;
}

// The first form lists the minimum corner and then the maximum. The second lists alignment, size,
// minus and plus for x, y and z in turn. Its sizes come from g_originBlock and not from the box: y
// shows 200 although the box is only 50 deep.
TEST(FormatInitialSize, BothFormsOfTheWorkBox) {
    ResetSettings();
    SetWorkBox({0.0, 0.0, -10.5}, {100.0, 50.0, 0.0});
    EXPECT_EQ(FormatInitialSize(), "(0,0,-10.5,100,50,0)");
    g_originBlock.align[0] = 0;
    g_originBlock.size[0] = 120.25;
    g_originBlock.minus[0] = 5.0;
    g_originBlock.plus[0] = 0.0;
    g_originBlock.align[1] = 1;
    g_originBlock.align[2] = 1;
    g_originBlock.minus[2] = 1.5;
    EXPECT_EQ(FormatInitialSize2(), "(CENTER,120.25,5,0,BACK,200,0,0,TOP,50,1.5,0)");
    g_originBlock = OriginBlock{};
    EXPECT_EQ(FormatInitialSize2(), "(LEFT,100,0,0,FRONT,200,0,0,BOTTOM,50,0,0)");
    // This test runs without the fixture, so it has to clear the globals it changed itself.
    ResetSettings();
}

// Saves a state, wipes it from memory and reads it back. It then saves once more with the other
// tool-top mode, so both values of that mode make the trip.
TEST_F(SettingsWriterTest, EveryKeyWrittenReadsBackAsItWas) {
    // The save writes placement and colours only for groups whose flag is on, so the starting file
    // switches all of them on; otherwise there would be nothing to read back.
    dir_.write("kirvex.ini",
               "[Save]\nDISPLAY=1\nWORK COLOR=1\nTOOL COLOR=1\nLINE COLOR=2\nBACKGROUND=1\n"
               "[Define]\nTOOL-TOP COLOR MODE=SPECIFIED\n");
    Read();
    ASSERT_EQ(g_saveLineColours, 2);
    // A state unlike the defaults in every key the save writes.
    for (int slot = 0; slot < kLiveColourCount; ++slot)
        if (slot != COLOUR_TOOL_TOP_EFFECTIVE) g_colours[slot] = MakeColour(slot * 10, slot * 10 + 1, 255 - slot);
    g_toolTopColourMode = 0;
    g_commandMenuShown = 1;
    g_toolDialogVisible = 1;
    // The fractions used here are exact in binary and fit in six decimals, so the values read back
    // can be compared with EXPECT_EQ and need no tolerance.
    const double lo[3] = {-5.5, 2.0, -30.0}, hi[3] = {120.0, 80.25, 0.125};
    SetWorkBox({lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]});
    // The three axes take the alignments 1, 0 and -1, so each of the words for them is written and
    // parsed. Sizes become 10.5, 20.5 and 30.5, different per axis to expose a mix-up.
    OriginBlock block;
    block.align[0] = 1;
    block.align[1] = 0;
    block.align[2] = -1;
    for (int a = 0; a < 3; ++a) {
        block.size[a] = 10.0 * (a + 1) + 0.5;
        block.minus[a] = a;
        block.plus[a] = 0.75 * a;
    }
    g_originBlock = block;
    const WindowId window = Window(30, 40, 700, 500);
    SaveSettings(window);
    EXPECT_TRUE(g_boxes.empty());
    const auto colours = g_colours;

    // Without this reset the checks below would pass on values still in memory, even if the file
    // lacked them.
    ResetSettings();
    Read();
    EXPECT_EQ(g_savePlacement, 1);
    EXPECT_EQ(g_settings.showState, platform::SW_SHOWNORMAL);
    EXPECT_EQ(g_cmdWindowRect[0], 30);
    EXPECT_EQ(g_cmdWindowRect[1], 40);
    // The rectangle is stored as x, y, height, width, so the 700 by 500 window gives 500 here and
    // 700 in the next element.
    EXPECT_EQ(g_cmdWindowRect[2], 500);
    EXPECT_EQ(g_cmdWindowRect[3], 700);
    EXPECT_EQ(g_commandMenuShown, 1);
    EXPECT_EQ(g_toolDialogVisible, 1);
    EXPECT_EQ(g_saveWorkColours, 1);
    EXPECT_EQ(g_saveToolColours, 1);
    EXPECT_EQ(g_saveLineColours, 2);
    EXPECT_EQ(g_saveBackground, 1);
    EXPECT_EQ(g_toolTopColourMode, 0);
    for (int slot = 0; slot < kLiveColourCount; ++slot)
        if (slot != COLOUR_TOOL_TOP_EFFECTIVE) {
            // Slot n was given the colour (10n, 10n+1, 255-n), so two keys confused on one side of
            // the trip would show up as a difference.
            EXPECT_EQ(g_colours[slot], colours[slot]) << slot;
        }
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(g_workBoxMin[a], lo[a]);
        EXPECT_EQ(g_workBoxMax[a], hi[a]);
        EXPECT_EQ(g_originBlock.align[a], block.align[a]);
        EXPECT_EQ(g_originBlock.size[a], block.size[a]);
        EXPECT_EQ(g_originBlock.minus[a], block.minus[a]);
        EXPECT_EQ(g_originBlock.plus[a], block.plus[a]);
    }
    // The mode the other way round, with a colour in the plain form.
    g_toolTopColourMode = 1;
    SaveSettings(window);
    ResetSettings();
    Read();
    EXPECT_EQ(g_toolTopColourMode, 1);
}

// Runs four flag combinations and checks which colour keys appear in [Define]. BACKGROUND, like
// WORK COLOR and TOOL COLOR, needs exactly 1: the last row sets it to 2 and expects no key, while
// LINE COLOR -1 still counts as on.
TEST_F(SettingsWriterTest, EachColourGroupOnlyWithItsFlag) {
    const struct {
        int work, tool, line, background;
        bool workKeys, toolKeys, lineKeys, backgroundKey;
    } cases[] = {
        {1, 0, 0, 0, true, false, false, false},
        // Any non-zero LINE COLOR keeps the path colours; WORK COLOR and TOOL COLOR need 1.
        {2, 2, 2, 0, false, false, true, false},
        {0, 1, 0, 1, false, true, false, true},
        {0, 0, -1, 2, false, false, true, false},
    };
    const char* workKeys[] = {"WORK COLOR", "PEN1 COLOR", "PEN7 COLOR", "UP-CUT COLOR", "DOWN-CUT COLOR",
                              "VERTICAL-CUT COLOR", "PENKI COLOR", "WORK COLOR2"};
    const char* toolKeys[] = {"TOOL-TOP COLOR MODE", "TOOL-TOP COLOR", "TOOL-SIDE COLOR", "ARBOR COLOR",
                              "ATTACHMENT COLOR"};
    const char* lineKeys[] = {"TOP-PATH COLOR", "CONTROL-PATH COLOR", "CUT-PATH COLOR", "CONSTRUCTION COLOR",
                              "PLUS COLOR", "MINUS COLOR"};
    const WindowId window = Window(0, 0, 400, 300);
    g_settingsPath = dir_.file("kirvex.ini");
    for (const auto& c : cases) {
        // A save leaves keys it does not write as they are, so colours from the previous round
        // would stay and spoil the checks for absent keys.
        platform::RemoveFile(g_settingsPath);
        g_saveWorkColours = c.work;
        g_saveToolColours = c.tool;
        g_saveLineColours = c.line;
        g_saveBackground = c.background;
        g_colours[COLOUR_BACKGROUND] = MakeColour(255, 0, 0);
        SaveSettings(window);
        platform::ProfileFile ini;
        ASSERT_TRUE(ini.Load(g_settingsPath));
        // The default 99 differs from the flags in the table, so a key that was not written fails.
        // The flags are stored unchanged, even 2 and -1, whether or not their group is written.
        EXPECT_EQ(ini.GetInt("Save", "WORK COLOR", 99), c.work);
        EXPECT_EQ(ini.GetInt("Save", "LINE COLOR", 99), c.line);
        for (const char* k : workKeys) EXPECT_EQ(ini.Find("Define", k).has_value(), c.workKeys) << k << c.work;
        for (const char* k : toolKeys) EXPECT_EQ(ini.Find("Define", k).has_value(), c.toolKeys) << k << c.tool;
        for (const char* k : lineKeys) EXPECT_EQ(ini.Find("Define", k).has_value(), c.lineKeys) << k << c.line;
        EXPECT_EQ(ini.Find("Define", "BACKGROUND").has_value(), c.backgroundKey);
        if (c.backgroundKey) {
            EXPECT_EQ(*ini.Find("Define", "BACKGROUND"), "(255,0,0)");
        }
    }
}

TEST_F(SettingsWriterTest, PlacementKeysStayWithoutDisplayOrWhenMinimisedAndFollowAMaximisedWindow) {
    // These values differ from the window's position and size, so an untouched placement can be
    // told from a rewritten one.
    const std::string placement = "SHOW=1\nX=1\nY=2\nHEIGHT=3\nWIDE=4\n";
    const struct {
        int display;
        int show;  // how the window is shown at shutdown
        const char* expected;
    } cases[] = {
        {0, platform::SW_SHOWNORMAL, "SHOW=1\nX=1\nY=2\nHEIGHT=3\nWIDE=4\n"},
        {1, platform::SW_MINIMIZE, "SHOW=1\nX=1\nY=2\nHEIGHT=3\nWIDE=4\n"},
        {2, platform::SW_SHOWNORMAL, "SHOW=1\nX=1\nY=2\nHEIGHT=3\nWIDE=4\n"},
        // Maximised: the state, and the rectangle it is restored to.
        {1, platform::SW_MAXIMIZE, "SHOW=3\nX=50\nY=60\nHEIGHT=300\nWIDE=400\n"},
        {1, platform::SW_SHOWNORMAL, "SHOW=1\nX=50\nY=60\nHEIGHT=300\nWIDE=400\n"},
    };
    g_settingsPath = dir_.file("kirvex.ini");
    for (const auto& c : cases) {
        dir_.write("kirvex.ini", "[Save]\n" + placement);
        g_savePlacement = c.display;
        // A marker: a save that writes no placement must leave it at 7, and one that does replaces
        // it with the window's x, 50.
        g_cmdWindowRect[0] = 7;
        const WindowId window = Window(50, 60, 400, 300);
        // The window was shown normally first, so a minimised or maximised one has a restored
        // rectangle of 50, 60, 400 by 300 to fall back on.
        platform::ShowWindow(window, c.show);
        SaveSettings(window);
        const std::string written = Ini();
        // 7 is the length of "[Save]" with its line end. Only the start of the file is compared,
        // as other keys follow.
        EXPECT_EQ(written.substr(0, 7 + std::string(c.expected).size()), "[Save]\n" + std::string(c.expected))
            << c.display << " " << c.show;
        // DISPLAY was not in the file, so it is added straight after the placement keys. In the
        // first row these take 31 characters, which puts it at offset 38.
        EXPECT_EQ(written.find("DISPLAY=" + std::to_string(c.display) + "\n"), 7 + std::string(c.expected).size());
        EXPECT_EQ(g_cmdWindowRect[0], c.expected == cases[0].expected ? 7 : 50);
        platform::DestroyWindow(window);
    }
}

TEST_F(SettingsWriterTest, AHandEditedFileChangesOnlyInTheWrittenKeys) {
    // CRLF lines, comments, blank lines, unknown sections and keys, mixed-case keys, CP932 text
    // ("テスト") and a last line without its line end.
    const std::string cp932 = "\x83\x65\x83\x58\x83\x67";
    // The section and key names are in other cases than the save uses, and "Wide" has spaces
    // around its equals sign. With display=0 that line must survive as typed.
    const std::string before =
        "; kirvex settings, edited by hand\r\n"
        "\r\n"
        "[Table]\r\n"
        "TOOL_TABLE=atc.ttl\r\n"
        "[save]\r\n"
        "display=0\r\n"
        "; the window\r\n"
        "Wide = 800\r\n"
        "UNKNOWN KEY=keep me\r\n"
        "\r\n"
        "[Vendor]\r\n"
        "note=" + cp932 + "\r\n"
        "[Define]\r\n"
        "Work Color=(1,2,3)\r\n"
        "COMMENT=" + cp932;
    dir_.write("kirvex.ini", before);
    g_settingsPath = dir_.file("kirvex.ini");
    g_toolDialogVisible = 1;
    SetWorkBox({0.0, 0.0, -10.5}, {100.0, 50.0, 0.0});
    // With the flag off, the existing "Work Color" line in [Define] must keep its value and its
    // spelling.
    g_saveWorkColours = 0;
    SaveSettings(Window(0, 0, 400, 300));
    // An existing key is replaced in place, taking the save's spelling. Missing keys go behind the
    // last entry of their section, before the blank line, and a missing section goes to the end of
    // the file. The former last line gets its line end first, and added lines use CRLF like the
    // rest.
    EXPECT_EQ(Ini(),
              "; kirvex settings, edited by hand\r\n"
              "\r\n"
              "[Table]\r\n"
              "TOOL_TABLE=atc.ttl\r\n"
              "[save]\r\n"
              "DISPLAY=0\r\n"
              "; the window\r\n"
              "Wide = 800\r\n"
              "UNKNOWN KEY=keep me\r\n"
              "VIEW_P=0\r\n"
              "VIEW_T=1\r\n"
              "WORK COLOR=0\r\n"
              "TOOL COLOR=0\r\n"
              "LINE COLOR=0\r\n"
              "BACKGROUND=0\r\n"
              "\r\n"
              "[Vendor]\r\n"
              "note=" + cp932 + "\r\n"
              "[Define]\r\n"
              "Work Color=(1,2,3)\r\n"
              "COMMENT=" + cp932 + "\r\n"
              "[DMFdata]\r\n"
              "INITIAL SIZE=(0,0,-10.5,100,50,0)\r\n"
              "INITIAL SIZE2=(LEFT,100,0,0,FRONT,200,0,0,BOTTOM,50,0,0)\r\n");
    EXPECT_TRUE(g_boxes.empty());
}

// The old file must survive whole, neither truncated nor half written, when the disk write cannot
// be completed.
TEST_F(SettingsWriterTest, AFailedWriteLeavesTheOldFileAndIsReported) {
    // A file of 300 bytes; the save would make it longer than the 320 bytes the limit allows.
    const std::string before = "[Save]\n; " + std::string(290, 'x') + "\n";
    dir_.write("kirvex.ini", before);
    g_settingsPath = dir_.file("kirvex.ini");
    const WindowId window = Window(0, 0, 400, 300);
    {
        // Leaves 20 bytes of room, less than the INITIAL SIZE line alone takes. The block ends the
        // limit before the results are checked.
        test::ScopedFileSizeLimit limit(320);
        SaveSettings(window);
    }
    EXPECT_EQ(Ini(), before);
    // A single name in the folder shows that the failed save left no temporary file behind.
    EXPECT_EQ(test::FolderNames(dir_.path()), (std::vector<std::string>{"kirvex.ini"}));
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].text, g_settingsPath);
    EXPECT_EQ(g_boxes[0].caption, "Write Error");
}

TEST_F(SettingsWriterTest, AWriteProtectedFileIsLeftAsItIsAndTheBoxSaysSo) {
    const std::string before = "[Save]\nDISPLAY=0\n";
    dir_.write("kirvex.ini", before);
    // Replacing a file by rename needs write permission on the folder, not on the file, so the
    // mode alone would not stop such a save; the protection has to be noticed beforehand.
    ASSERT_EQ(::chmod(dir_.file("kirvex.ini").c_str(), 0444), 0);
    g_settingsPath = dir_.file("kirvex.ini");
    for (int english : {1, 0}) {
        SCOPED_TRACE(english);
        // Both rounds share the list, so it is emptied to let the size check count the box of this
        // round alone.
        g_boxes.clear();
        g_englishUi = english;
        SaveSettings(Window(0, 0, 400, 300));
        EXPECT_EQ(Ini(), before);
        EXPECT_EQ(test::FolderNames(dir_.path()), (std::vector<std::string>{"kirvex.ini"}));
        ASSERT_EQ(g_boxes.size(), 1u);
        if (english) {
            EXPECT_EQ(g_boxes[0].text, g_settingsPath + " is write-protected; it was left as it is.");
            EXPECT_EQ(g_boxes[0].caption, "Write protect");
        } else {
            EXPECT_EQ(g_boxes[0].text, g_settingsPath + " は書き込み保護されているため、変更していません。");
            EXPECT_EQ(g_boxes[0].caption, "書き込み保護されています");
        }
    }
    g_englishUi = 0;
    ::chmod(dir_.file("kirvex.ini").c_str(), 0644);
}

// Several keys go into the file in one call: A is replaced, B joins the end of its section and T
// is created behind it. The second call checks that one unusable entry rejects the whole list, so
// the valid A=5 in front of it is not applied either.
TEST(WriteProfileStrings, OneRenameForAllKeysAndNoneWhenAnEntryIsUnusable) {
    test::TempDir dir;
    const std::string path = dir.write("a.ini", "[S]\nA=1\n");
    const std::vector<platform::ProfileSetting> keys = {{"S", "A", "2"}, {"S", "B", "3"}, {"T", "C", "4"}};
    EXPECT_EQ(platform::WriteProfileStrings(keys, path), platform::WriteStatus::ok);
    EXPECT_EQ(test::ReadFileBytes(path), "[S]\nA=2\nB=3\n[T]\nC=4\n");
    // A value with a line break would make two lines of one: nothing is written.
    const std::vector<platform::ProfileSetting> bad = {{"S", "A", "5"}, {"S", "B", "x\ny"}};
    EXPECT_EQ(platform::WriteProfileStrings(bad, path), platform::WriteStatus::failed);
    EXPECT_EQ(test::ReadFileBytes(path), "[S]\nA=2\nB=3\n[T]\nC=4\n");
}

}  // namespace
}  // namespace kx
