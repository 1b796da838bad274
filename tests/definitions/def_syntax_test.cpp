/*
 * Pins down how definition text is read: number fields, keywords, line splitting and the search
 * for files. The field readers share a column passed by reference; one that finds a number leaves
 * the column on its first character, not behind it, and the next call searches on from there for a
 * comma or semicolon. Line splitting turns raw bytes into UTF-8 pieces of at most 1023 bytes. The
 * lookup tests use temporary folders and the global program folder to show which place wins.
 */
#include "definitions/def_syntax.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>

#include "platform/cp932.h"
#include "platform/files.h"
#include "support/test_support.h"

namespace kx {
namespace {

// The 1 stands in column 5, the comma in 7 and the 2 in 9. A list is read with one ReadFloatField
// and then ReadFloatAfterComma for the rest; with no further comma the result is 0 and the column
// stays.
TEST(FieldReaders, ListOfValuesReadsAndLeavesColumn) {
    std::string_view line = "BULL 10, 2\n";
    int pos = 4;
    EXPECT_FLOAT_EQ(ReadFloatField(pos, line), 10.0f);
    EXPECT_EQ(pos, 5);
    EXPECT_FLOAT_EQ(ReadFloatAfterComma(pos, line), 2.0f);
    EXPECT_EQ(pos, 9);  // on the number behind the comma
    EXPECT_FLOAT_EQ(ReadFloatAfterComma(pos, line), 0.0f);

    std::string_view single = "BULL 10\n";
    pos = 4;
    EXPECT_FLOAT_EQ(ReadFloatField(pos, single), 10.0f);
    EXPECT_FLOAT_EQ(ReadFloatAfterComma(pos, single), 0.0f);
    EXPECT_EQ(pos, 5);  // stays on the 1 of 10
}

// The search runs past the second comma to the 3, so an empty field does not count as a value and
// later values move up one place.
TEST(FieldReaders, EmptyFieldIsPassedNotZero) {
    std::string_view line = "1,,3\n";
    int pos = 0;
    EXPECT_FLOAT_EQ(ReadFloatField(pos, line), 1.0f);
    EXPECT_FLOAT_EQ(ReadFloatAfterComma(pos, line), 3.0f);
    EXPECT_EQ(pos, 3);
    EXPECT_FLOAT_EQ(ReadFloatAfterComma(pos, line), 0.0f);
    EXPECT_EQ(pos, 3);
}

TEST(FieldReaders, CommaWithoutNumberMovesToLineFeed) {
    std::string_view line = "5, abc, 7\n";
    int pos = 0;
    EXPECT_FLOAT_EQ(ReadFloatField(pos, line), 5.0f);
    // Letters are passed over on the way to the next number.
    EXPECT_FLOAT_EQ(ReadFloatAfterComma(pos, line), 7.0f);
    std::string_view noNumber = "5, abc\n";
    pos = 0;
    ReadFloatField(pos, noNumber);
    // A comma was found, so the column moves although the result is 0. No comma follows the line
    // feed, so the next call gives 0 as well.
    EXPECT_FLOAT_EQ(ReadFloatAfterComma(pos, noNumber), 0.0f);
    EXPECT_EQ(pos, 6);  // on the line feed
    EXPECT_FLOAT_EQ(ReadFloatAfterComma(pos, noNumber), 0.0f);
}

// Overflow is clamped to the largest finite value and underflow gives 0, so no infinity comes out.
// An exponent without digits is dropped, and 0x10 ends at the x.
TEST(FieldReaders, NumberForms) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"+7\n", 7.0},      {"-.5\n", -0.5},      {"1e3\n", 1000.0}, {"2.5E-1,", 0.25},
        {"12abc", 12.0},    {"-\n", 0.0},         {"1e\n", 1.0},     {"0x10", 0.0},
        {"1e999", DBL_MAX}, {"-1e999", -DBL_MAX}, {"1e-999", 0.0},   {"3.", 3.0},
    };
    for (const auto& c : cases) {
        int pos = 0;
        EXPECT_DOUBLE_EQ(ReadDoubleField(pos, c.text), c.value) << c.text;
    }
    int pos = 0;
    // 1e300 fits a double but not a float, so the float reader needs a limit of its own.
    EXPECT_FLOAT_EQ(ReadFloatField(pos, "1e300"), FLT_MAX);
    EXPECT_EQ(ConvertNumberText("  -2.5x"), -2.5);
    // These words give 0 here, although strtod would accept them.
    EXPECT_EQ(ConvertNumberText("inf"), 0.0);
    EXPECT_EQ(ConvertNumberText("nan"), 0.0);
}

// Columns outside the text are tolerated: one past the end reads as 0, and a negative one starts
// from 0.
TEST(FieldReaders, NoNumberLeavesColumn) {
    int pos = 2;
    EXPECT_EQ(ReadFloatField(pos, "abcdef"), 0.0f);
    EXPECT_EQ(pos, 2);
    pos = 100;  // past the end: nothing is read
    EXPECT_EQ(ReadFloatField(pos, "12"), 0.0f);
    EXPECT_EQ(ReadFloatAfterComma(pos, "1,2"), 0.0f);
    pos = -5;
    EXPECT_EQ(ReadFloatField(pos, "12"), 12.0f);
    EXPECT_EQ(pos, 0);
}

// A semicolon counts only ahead of the next comma. In 30;6, 10 it belongs to the first field; in
// 30, 10;6 it belongs to the second, so reading from column 0 gives 0 and does not move.
TEST(FieldReaders, AfterSemicolon) {
    std::string_view a = "30;6, 10\n";
    int pos = 0;
    EXPECT_FLOAT_EQ(ReadFloatAfterSemicolon(pos, a), 6.0f);
    EXPECT_EQ(pos, 3);
    std::string_view b = "30, 10;6\n";
    pos = 0;
    EXPECT_FLOAT_EQ(ReadFloatAfterSemicolon(pos, b), 0.0f);
    EXPECT_EQ(pos, 0);
    pos = 0;
    EXPECT_FLOAT_EQ(ReadFloatAfterSemicolon(pos, "30"), 0.0f);
    EXPECT_EQ(pos, 0);
}

// On success the column ends on the closing quote. Without a complete quoted text it goes to the
// next blank, or to the end of the text if there is none.
TEST(FieldReaders, QuotedText) {
    std::string_view line = "10, 50 \"END MILL\" more\n";
    int pos = 0;
    auto t = ReadQuotedText(pos, line);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(*t, "END MILL");
    EXPECT_EQ(line[pos], '"');
    EXPECT_EQ(pos, 16);

    std::string_view open = "x \"abc def\n";
    pos = 0;
    EXPECT_FALSE(ReadQuotedText(pos, open).has_value());
    EXPECT_EQ(pos, 6);  // the blank behind the opening quote

    std::string_view none = "10, 50 tail\n";
    pos = 1;
    EXPECT_FALSE(ReadQuotedText(pos, none).has_value());
    EXPECT_EQ(pos, 3);
    std::string_view noBlank = "abc";
    pos = 0;
    EXPECT_FALSE(ReadQuotedText(pos, noBlank).has_value());
    EXPECT_EQ(pos, 3);
}

TEST(FieldReaders, SkipsAndKeywords) {
    int pos = 5;
    SkipBlanksAndEquals(pos, "SHIFT = =\t3");
    EXPECT_EQ(pos, 9);  // stops on the tab
    pos = 3;
    // The full-width blank takes three bytes, columns 6 to 8, and has to be passed as a whole.
    SkipFieldSeparators(pos, "ATL =\t\xE3\x80\x80name.atl\n");
    EXPECT_EQ(pos, 9);
    EXPECT_TRUE(MatchKeyword("magazine 3", 0, "MAGAZINE"));
    // A keyword matches as a prefix, so ARBOR also accepts ARBOR3; a caller that needs the
    // difference must try the longer word first or look at the next character.
    EXPECT_TRUE(MatchKeyword("ARBOR3 1", 0, "ARBOR"));
    EXPECT_FALSE(MatchKeyword("ARBO", 0, "ARBOR"));
    EXPECT_FALSE(MatchKeyword("ARBOR", 6, "A"));
    EXPECT_FALSE(MatchKeyword("ARBOR", -1, "A"));
    EXPECT_TRUE(MatchKeyword("x ball", 2, "BALL"));
}

// Values outside the int range are clamped. For doubles this matters because C++ leaves such a
// conversion undefined; NaN becomes 0.
TEST(FieldReaders, IntegerConversions) {
    EXPECT_EQ(ConvertIntegerText("  12x"), 12);
    EXPECT_EQ(ConvertIntegerText("=3"), 0);
    EXPECT_EQ(ConvertIntegerText("-7"), -7);
    EXPECT_EQ(ConvertIntegerText("99999999999999999999"), INT_MAX);
    EXPECT_EQ(ConvertIntegerText("-99999999999999999999"), INT_MIN);
    EXPECT_EQ(ReadIntegerAt("MAGAZINE 5", 8), 5);
    EXPECT_EQ(ReadIntegerAt("MAGAZINE", 8), 0);
    EXPECT_EQ(ReadIntegerAt("MAG", 8), 0);
    EXPECT_EQ(TruncateToInt(7.9), 7);
    EXPECT_EQ(TruncateToInt(-7.9), -7);
    EXPECT_EQ(TruncateToInt(1e30), INT_MAX);
    EXPECT_EQ(TruncateToInt(-1e30), INT_MIN);
    EXPECT_EQ(TruncateToInt(std::nan("")), 0);
}

// A carriage return is dropped wherever it stands and does not end a line, so B 2 and C join. The
// line feed stays part of its line, and a last line without one is kept.
TEST(DefinitionLines, SplitsDropsCarriageReturnsAndPieces) {
    auto lines = SplitDefinitionLines("A 1\r\nB 2\rC\n\nlast");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "A 1\n");
    EXPECT_EQ(lines[1], "B 2C\n");
    EXPECT_EQ(lines[2], "\n");
    EXPECT_EQ(lines[3], "last");

    // 1023 bytes fit without their line feed; the line feed then forms a line of its own.
    std::string exact(1023, 'x');
    lines = SplitDefinitionLines(exact + "\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 1023u);
    EXPECT_EQ(lines[1], "\n");
    // 1022 bytes and the line feed just fill the 1023.
    std::string fits(1022, 'x');
    lines = SplitDefinitionLines(fits + "\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 1023u);

    // 2500 = 1023 + 1023 + 454.
    std::string longLine(2500, 'y');
    lines = SplitDefinitionLines(longLine + "\nZ\n");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].size(), 1023u);
    EXPECT_EQ(lines[1].size(), 1023u);
    EXPECT_EQ(lines[2], std::string(454, 'y') + "\n");
    EXPECT_EQ(lines[3], "Z\n");
}

// The character would take bytes 1022 to 1024 and cross the limit, so the first piece ends one
// byte early and the character opens the next.
TEST(DefinitionLines, PiecesNeverSplitCharacters) {
    std::string text = std::string(1022, 'a') + "\xE3\x81\x82" + "b\n";  // a 3-byte character at 1022
    auto lines = SplitDefinitionLines(text);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 1022u);
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // escape before it.
    EXPECT_EQ(lines[1],
              "\xE3\x81\x82"
              "b\n");
}

TEST(DefinitionLines, Cp932IsConverted) {
    // "工具" in CP932 followed by the full-width blank.
    const std::string cp932 = "NAME \x8D\x48\x8B\xEF\x81\x40X\n";
    auto lines = SplitDefinitionLines(cp932);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "NAME \xE5\xB7\xA5\xE5\x85\xB7\xE3\x80\x80X\n");
    EXPECT_TRUE(platform::IsValidUtf8(lines[0]));
    // NAME and its blank take 5 bytes and the two characters 3 each, so the full-width blank
    // starts at 11.
    int pos = 11;
    SkipFieldSeparators(pos, lines[0]);
    EXPECT_EQ(lines[0][pos], 'X');
    // Bytes that are neither: replaced, the rest kept.
    auto bad = SplitDefinitionLines(
        "A\xFF"
        "B\n");
    // The one bad byte becomes the three-byte replacement character U+FFFD.
    EXPECT_EQ(bad[0],
              "A\xEF\xBF\xBD"
              "B\n");
}

// A slash is added only where the folder does not end in a separator, and backslashes become
// slashes.
TEST(DefinitionPaths, JoinPath) {
    EXPECT_EQ(JoinPath("", "a.ttl"), "a.ttl");
    EXPECT_EQ(JoinPath("/x/", "a.ttl"), "/x/a.ttl");
    EXPECT_EQ(JoinPath("/x", "a.ttl"), "/x/a.ttl");
    EXPECT_EQ(JoinPath("C:\\tools\\", "a.ttl"), "C:/tools/a.ttl");
}

// The lookup reads the global program folder, so the state is reset both before and after a test.
class LocateTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetDefinitionFiles(); }
    void TearDown() override { ResetDefinitionFiles(); }
};

// Files are added from the last place searched to the first, so each new one must win over those
// before: key folder, then current folder, then program folder.
TEST_F(LocateTest, SearchOrder) {
    test::TempDir keyDir, cwd, progDir;
    g_programDir = progDir.path();
    test::ScopedCurrentDir here(cwd.path());
    std::string out;

    // Neither folder has it: the program folder's path, untested.
    ASSERT_EQ(LocateDefinitionFile(keyDir.path(), "atc.ttl", out), 1);
    EXPECT_EQ(out, progDir.path() + "atc.ttl");

    cwd.write("atc.ttl", "x");
    ASSERT_EQ(LocateDefinitionFile(keyDir.path(), "atc.ttl", out), 1);
    EXPECT_EQ(out, platform::CurrentFolder() + "atc.ttl");

    keyDir.write("atc.ttl", "x");
    ASSERT_EQ(LocateDefinitionFile(keyDir.path(), "atc.ttl", out), 1);
    EXPECT_EQ(out, keyDir.path() + "atc.ttl");

    // Case of the name does not matter when the file is looked for.
    keyDir.write("Upper.MTL", "x");
    ASSERT_EQ(LocateDefinitionFile(keyDir.path(), "upper.mtl", out), 1);
    // The path keeps the spelling that was asked for; ResolveDefinitionPath turns it into the name
    // on disk.
    EXPECT_EQ(out, keyDir.path() + "upper.mtl");
    EXPECT_EQ(ResolveDefinitionPath(out), keyDir.path() + "Upper.MTL");
}

// A name with a folder part skips the search. A relative one goes behind the current folder, not
// the key folder, and the result 1 does not mean that the file exists.
TEST_F(LocateTest, NameWithFolderIsTakenUntested) {
    test::TempDir cwd, progDir;
    g_programDir = progDir.path();
    test::ScopedCurrentDir here(cwd.path());
    std::string out;
    ASSERT_EQ(LocateDefinitionFile("/elsewhere/", "sub\\none.ttl", out), 1);
    EXPECT_EQ(out, platform::CurrentFolder() + "sub/none.ttl");
    ASSERT_EQ(LocateDefinitionFile("/elsewhere/", "/abs/none.ttl", out), 1);
    EXPECT_EQ(out, "/abs/none.ttl");
}

// The limit holds for a path given in full and for one built from a folder and a name. Refusal
// empties the output, so an old path cannot be used by mistake.
TEST_F(LocateTest, OverlongPathIsRefused) {
    std::string out = "old";
    EXPECT_EQ(LocateDefinitionFile("/d/", "/" + std::string(300, 'n'), out), 0);
    EXPECT_TRUE(out.empty());
    g_programDir = "/p/";
    EXPECT_EQ(LocateDefinitionFile("/d/", std::string(260, 'n'), out), 0);
}

// A missing file leaves the old time in place, so the time alone does not tell the caller that the
// file is gone.
TEST_F(LocateTest, FileTimesAreTakenOrLeft) {
    test::TempDir dir;
    const std::string p = dir.write("a.mtl", "x");
    std::int64_t t = 0;
    TakeDefinitionFileTime(p, t);
    EXPECT_NE(t, 0);
    std::int64_t kept = 1234;
    TakeDefinitionFileTime(dir.file("missing.mtl"), kept);
    EXPECT_EQ(kept, 1234);
    std::vector<std::string> lines;
    EXPECT_FALSE(ReadDefinitionLines(dir.file("missing.mtl"), lines));
    EXPECT_FALSE(ReadDefinitionLines(dir.path(), lines));  // a folder is not a file
    EXPECT_TRUE(ReadDefinitionLines(dir.file("A.MTL"), lines));
    ASSERT_EQ(lines.size(), 1u);
}

}  // namespace
}  // namespace kx
