/*
 * Hands single lines straight to the line filters, so no program file is opened. Replacement
 * changes the line and its length in place and answers 1 for a usable line, 0 for a refused one.
 * The character check answers the other way round: 1 means an error, whose code and column stay in
 * globals for the message text. The block skip test gets its switches as an argument, or through
 * IsBlockSkipped from the globals.
 */
#include "nc/line_filters.h"

#include <string>
#include <vector>

#include "nc/line_source.h"
#include "nc/nc_errors.h"
#include "nc_fixture.h"

namespace kx {
namespace {

using LineFilters = test::NcTest;

struct ReplaceCase {
    std::vector<std::string> from, to;
    std::string line, expected;
};

TEST_F(LineFilters, ReplacementTable) {
    const std::vector<ReplaceCase> cases = {
        {{"A"}, {"B"}, "AAA\n", "BAB\n"},                 // the character behind a match never starts one
        {{"G0", "G01"}, {"X", "Y"}, "G01\n", "X1\n"},     // first pair in table order wins
        {{"g0"}, {"G00"}, "G0X1G0Y2\n", "G00X1G00Y2\n"},  // case ignored, longer target
        {{"M6"}, {""}, "T1M6\n", "T1\n"},                 // empty target deletes
        {{"Q"}, {"R"}, "G01\n", "G01\n"},                 // no match
    };
    for (const auto& c : cases) {
        std::string line = c.line;
        int len = static_cast<int>(line.size());
        // An answer of 1 does not mean that something was replaced: the row with "Q" finds nothing
        // and gets 1 as well. The length counts the line feed, so "T1M6\n" goes in with 5 and
        // comes out with 3.
        ASSERT_EQ(ApplyReplacementPairs(&len, line, c.from, c.to), 1) << c.line;
        EXPECT_EQ(line, c.expected) << c.line;
        EXPECT_EQ(len, static_cast<int>(c.expected.size())) << c.line;
    }
}

TEST_F(LineFilters, ReplacementMatchesAllOnTheUnchangedLine) {
    // Forty matches: every one is replaced, none is matched in a target text.
    std::string line;
    // The blank behind each A is needed, because the character behind a match is copied unchecked:
    // forty As in a row would give only twenty matches. The line grows from 81 to 121 characters.
    for (int i = 0; i < 40; ++i) line += "A ";
    line += "\n";
    int len = static_cast<int>(line.size());
    const std::vector<std::string> from = {"A"}, to = {"AA"};
    ASSERT_EQ(ApplyReplacementPairs(&len, line, from, to), 1);
    std::string expected;
    for (int i = 0; i < 40; ++i) expected += "AA ";
    expected += "\n";
    EXPECT_EQ(line, expected);
    EXPECT_EQ(len, static_cast<int>(expected.size()));
}

TEST_F(LineFilters, ReplacementThatOverflowsTheLineIsRefused) {
    // Every second A matches, so the result would need 100 * 3 + 100 + 1 = 401 characters.
    std::string line(200, 'A');
    line += "\n";
    const std::string before = line;
    int len = static_cast<int>(line.size());
    const std::vector<std::string> from = {"A"}, to = {"BBB"};
    EXPECT_EQ(ApplyReplacementPairs(&len, line, from, to), 0);
    EXPECT_EQ(g_ncError, NC_ERR_LINE_TOO_LONG);
    EXPECT_EQ(line, before);
    EXPECT_EQ(len, static_cast<int>(before.size()));

    // A source text that matches the line end itself is measured on the result.
    const std::vector<std::string> lineEnd = {"\n"}, longText = {std::string(254, 'X')};
    line = "AB\n";
    len = 3;
    // The first refusal left the same code, which would satisfy the check below on its own.
    g_ncError = 0;
    EXPECT_EQ(ApplyReplacementPairs(&len, line, lineEnd, longText), 0);
    EXPECT_EQ(g_ncError, NC_ERR_LINE_TOO_LONG);
    EXPECT_EQ(line, "AB\n");
    // One character less: 1 + 254 = 255 still fits, while "AB" came to 256.
    line = "A\n";
    len = 2;
    EXPECT_EQ(ApplyReplacementPairs(&len, line, lineEnd, longText), 1);
    EXPECT_EQ(line.size(), 255u);
}

// Columns count from 1: the blank in "G01 X1.0" is in column 4. The column is compared only in
// rows with an error, badChar only for NC_ERR_BAD_CHAR.
struct CheckCase {
    std::string allowed, line;
    int error, column;
    char badChar;
};

TEST_F(LineFilters, CharacterCheckWithColumnsAndMessages) {
    const std::vector<CheckCase> cases = {
        {"XYZGM.", "G01 X1.0\n", NC_ERR_BAD_CHAR, 4, ' '},
        {"XYZGM. ", "G01 X1.0\n", 0, 0, 0},
        {"", "X1.2.3\n", NC_ERR_DOUBLE_POINT, 5, 0},
        {"", "X1.2Y3.4\r\n", 0, 0, 0},
        {"", "X1.2#3.4\n", 0, 0, 0},                    // "#" starts a new word
        {"", "x1.2y3.4\n", NC_ERR_DOUBLE_POINT, 7, 0},  // lower case does not
        {"XG()", "G1(any $ text.. )X1\n", 0, 0, 0},     // comments are not checked
        {"XG(", "G1(a)X1\n", NC_ERR_BAD_CHAR, 5, ')'},  // the closing bracket is
        {"X", "\r\n", 0, 0, 0},
    };
    for (const auto& c : cases) {
        g_ncError = 0;
        int column = 0;
        EXPECT_EQ(CheckLineCharacters(c.line, c.allowed, &column), c.error != 0 ? 1 : 0) << c.line;
        EXPECT_EQ(g_ncError, c.error) << c.line;
        if (c.error != 0) {
            EXPECT_EQ(column, c.column) << c.line;
            EXPECT_EQ(g_badCharPos, c.column) << c.line;
        }
        if (c.error == NC_ERR_BAD_CHAR) {
            EXPECT_EQ(g_badChar, c.badChar) << c.line;
        }
    }

    int column = 0;
    // The formatter is not given the column, it takes it from what this check left behind, so the
    // check has to come first.
    CheckLineCharacters("G01 X1.0\n", "XYZGM.", &column);
    EXPECT_EQ(FormatNcErrorMessage(g_ncError, true, 0, ' '), "4\" \" - Invalid Character!");
    EXPECT_EQ(FormatNcErrorMessage(g_ncError, false, 0, ' '), "4文字目\" \" - 不正文字検出!");
    CheckLineCharacters("X1.2.3\n", "", &column);
    EXPECT_EQ(FormatNcErrorMessage(g_ncError, true, 0, ' '), "5th - Double decimal points!");
    EXPECT_EQ(FormatNcErrorMessage(g_ncError, false, 0, ' '), "5文字目 - 小数点重複!");
}

// The digit behind the slash picks the switch, and a slash without a digit belongs to switch 0.
// Only blanks or tabs may stand before the slash, so "G01 /2" runs even with switch 2 on.
TEST_F(LineFilters, BlockSkipSwitches) {
    int switches[10] = {};
    switches[2] = 1;
    EXPECT_EQ(IsLineBlockSkipped(" /2 G01 X1\n", switches), 1);
    EXPECT_EQ(IsLineBlockSkipped("/3 G01 X1\n", switches), 0);
    EXPECT_EQ(IsLineBlockSkipped("G01 /2\n", switches), 0);
    EXPECT_EQ(IsLineBlockSkipped("/ G01\n", switches), 0);
    switches[0] = 1;
    EXPECT_EQ(IsLineBlockSkipped("/ G01\n", switches), 1);
    EXPECT_EQ(IsLineBlockSkipped("\t/0G01\n", switches), 1);
    EXPECT_EQ(IsLineBlockSkipped("/", switches), 1);

    g_ncLine = "/2 X1\n";
    g_blockSkipSwitches[2] = 1;
    EXPECT_EQ(IsBlockSkipped(), 1);
}

}  // namespace
}  // namespace kx
