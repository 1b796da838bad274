/*
 * Tests the INI reader in memory and the writer on disk. Text goes through Parse or Load into a
 * ProfileFile, and Find returns an optional that tells a missing key from an empty one. GetString
 * and GetInt add the default and the field size on top of that. The writer tests compare the whole
 * file byte for byte, so line ends and the spacing of untouched lines count too.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace kx::platform {
namespace {

TEST(ProfileTest, SectionsAndKeysIgnoreCaseAndBlanks) {
    ProfileFile p;
    // The first value wins, both for a key repeated in one section and for one in a second
    // [define] block: "On" stands against "second" and "third". The key before any header belongs
    // to no section.
    p.Parse(
        "; comment=1\n"
        "top=ignored\n"
        "[Define]\r\n"
        "  SOUND  =  On  \r\n"
        "Path(Start)=YES\n"
        "quoted=\"  spaced  \"\n"
        "half=\"open\n"
        "sound=second\n"
        "[define]\n"
        "SOUND=third\n"
        "[ Table ]\n"
        "TOOL_TABLE=atc.ttl\n");
    EXPECT_EQ(p.Find("DEFINE", "sound"), "On");
    EXPECT_EQ(p.Find("Define", "PATH(START)"), "YES");
    EXPECT_EQ(p.Find("Define", "quoted"), "  spaced  ");
    // Only a matching pair of quotes is stripped; a lone opening quote stays part of the value.
    EXPECT_EQ(p.Find("Define", "half"), "\"open");
    EXPECT_EQ(p.Find("table", "tool_table"), "atc.ttl");
    EXPECT_FALSE(p.Find("Define", "top").has_value());
    EXPECT_FALSE(p.Find("Define", "; comment").has_value());
    EXPECT_FALSE(p.Find("Other", "SOUND").has_value());
}

TEST(ProfileTest, DefaultsAndFieldSizes) {
    ProfileFile p;
    p.Parse("[S]\nname=ABCDEFGHIJ\nempty=\njp=\xE3\x81\x82\xE3\x81\x84\nn=-12abc\nx=abc\n");
    // The default loses its trailing blanks too.
    EXPECT_EQ(p.GetString("S", "missing", "def  "), "def");
    EXPECT_EQ(p.GetString("S", "empty", "def"), "");  // present but empty is not missing
    // The size counts a terminator, so 5 leaves four characters; 0 means no limit. The default is
    // cut in the same way.
    EXPECT_EQ(p.GetString("S", "name", "", 5), "ABCD");
    EXPECT_EQ(p.GetString("S", "name", "", 0), "ABCDEFGHIJ");
    EXPECT_EQ(p.GetString("S", "missing", "ABCDEFGHIJ", 4), "ABC");
    // Two 3-byte characters in a 5-byte field: only the first fits whole.
    EXPECT_EQ(p.GetString("S", "jp", "", 5), "\xE3\x81\x82");
    // Reading stops at the first character that is no digit. A key without a number gives 0, not
    // the default, which stands only for a missing key.
    EXPECT_EQ(p.GetInt("S", "n", 7), -12);
    EXPECT_EQ(p.GetInt("S", "x", 7), 0);
    EXPECT_EQ(p.GetInt("S", "missing", 7), 7);
}

TEST(ProfileTest, Cp932LinesAreConverted) {
    ProfileFile p;
    // "あ" in CP932 is 0x82 0xA0.
    p.Parse("[S]\nname=\x82\xA0x\n");
    EXPECT_EQ(p.Find("S", "name"), "\xE3\x81\x82x");
}

TEST(ProfileTest, MissingFileGivesDefaults) {
    test::TempDir dir;
    ProfileFile p;
    EXPECT_FALSE(p.Load(dir.file("none.ini")));
    EXPECT_EQ(p.GetString("S", "k", "d"), "d");
    EXPECT_EQ(ReadProfileInt("S", "k", -1, dir.file("none.ini")), -1);
}

TEST(ProfileWriteTest, ReplacesOneKeyAndKeepsEveryOtherByte) {
    test::TempDir dir;
    const std::string original =
        "; kept comment\r\n"
        "[Save]\r\n"
        "DISPLAY = 0\r\n"
        "x=5   \r\n"
        "\r\n"
        "[Define]\r\n"
        "SOUND=OFF\r\n";
    const std::string path = dir.write("k.ini", original);
    // Section and key match without case. The line takes the caller's spelling of the key and
    // keeps its CRLF.
    ASSERT_TRUE(WriteProfileString("save", "X", "120", path));
    EXPECT_EQ(test::ReadFileBytes(path),
              "; kept comment\r\n"
              "[Save]\r\n"
              "DISPLAY = 0\r\n"
              "X=120\r\n"
              "\r\n"
              "[Define]\r\n"
              "SOUND=OFF\r\n");
    EXPECT_EQ(ReadProfileString("Save", "x", "", 0, path), "120");
}

TEST(ProfileWriteTest, AddsKeysAndSections) {
    test::TempDir dir;
    const std::string path = dir.write("k.ini", "[Save]\nDISPLAY=1\n\n[Define]\nSOUND=OFF");
    // The new key goes after the section's last filled line, ahead of the blank one.
    ASSERT_TRUE(WriteProfileString("Save", "SHOW", "1", path));
    ASSERT_TRUE(WriteProfileString("Define", "BACKGROUND", "(1,2,3)", path));
    ASSERT_TRUE(WriteProfileString("DMFdata", "INITIAL SIZE", "(0,0,0,100,100,30)", path));
    EXPECT_EQ(test::ReadFileBytes(path),
              "[Save]\nDISPLAY=1\nSHOW=1\n\n[Define]\nSOUND=OFF\nBACKGROUND=(1,2,3)\n"
              "[DMFdata]\nINITIAL SIZE=(0,0,0,100,100,30)\n");
}

TEST(ProfileWriteTest, CreatesTheFileAndRefusesBadNames) {
    test::TempDir dir;
    const std::string path = dir.file("new.ini");
    ASSERT_TRUE(WriteProfileString("Save", "X", "-1", path));
    EXPECT_EQ(test::ReadFileBytes(path), "[Save]\nX=-1\n");
    // Each of these would read back as something else: a newline starts another line, and "A=B"
    // splits at its first equals sign.
    EXPECT_FALSE(WriteProfileString("Save", "X", "a\nb", path));
    EXPECT_FALSE(WriteProfileString("Save", "A=B", "1", path));
    EXPECT_FALSE(WriteProfileString("Sa]ve", "A", "1", path));
    EXPECT_FALSE(WriteProfileString("", "A", "1", path));
    EXPECT_EQ(test::ReadFileBytes(path), "[Save]\nX=-1\n");
    // A folder that does not exist cannot take the file; nothing is created.
    EXPECT_FALSE(WriteProfileString("Save", "X", "1", dir.file("no/such.ini")));
}

}  // namespace
}  // namespace kx::platform
