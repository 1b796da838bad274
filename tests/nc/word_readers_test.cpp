/*
 * Checks how the number behind an address letter is read from a block: its value, the scaling when
 * it has no decimal point, and the column afterwards. The column is a zero-based index into the
 * line. The coordinate, integer and plain readers move it to the first character they did not use,
 * while the unit and divided readers leave it where it was.
 */
#include "nc/word_readers.h"

#include <string>
#include <vector>

#include "nc/modal_state.h"
#include "nc_fixture.h"

namespace kx {
namespace {

using WordReaders = test::NcTest;

struct CoordCase {
    std::string line;  // the column starts at 1, behind the address letter
    int mode;          // decimal mode before
    double expected;
    int modeAfter;
    int columnAfter;
};

// Outside DECIMAL_NORMAL a number without a point counts in thousandths, so X100 gives 100 / 1000
// = 0.1 and sets DECIMAL_YES; with a point it is taken as written and sets DECIMAL_OTHER.
// DECIMAL_NORMAL takes both forms as written and stays set. A doubled sign reads as 0, yet the
// column still passes the whole text.
TEST_F(WordReaders, CoordinateFormsUnderUnit1000) {
    const std::vector<CoordCase> cases = {
        {"X100\n", DECIMAL_NO, 0.1, DECIMAL_YES, 4},
        {"X100.\n", DECIMAL_NO, 100.0, DECIMAL_OTHER, 5},
        {"X-5\n", DECIMAL_NO, -0.005, DECIMAL_YES, 3},
        {"X100Y2\n", DECIMAL_OTHER, 0.1, DECIMAL_YES, 4},  // each word decides by its own text
        {"X1.5(c)\n", DECIMAL_YES, 1.5, DECIMAL_OTHER, 4},
        {"X 12\n", DECIMAL_NO, 0.012, DECIMAL_YES, 4},
        {"X+.5\n", DECIMAL_NO, 0.5, DECIMAL_OTHER, 4},
        {"X100\n", DECIMAL_NORMAL, 100.0, DECIMAL_NORMAL, 4},
        {"X-2.5\n", DECIMAL_NORMAL, -2.5, DECIMAL_NORMAL, 5},
        {"XY\n", DECIMAL_NO, 0.0, DECIMAL_YES, 1},
        {"X--5\n", DECIMAL_NO, 0.0, DECIMAL_YES, 4},
    };
    for (const auto& c : cases) {
        int column = 1;
        int mode = c.mode;
        // No row expects -99, so the rows expecting 0 also prove that the reader wrote a value.
        double v = -99;
        ReadCoordinateWordWith(&column, c.line, 1000, &mode, &v);
        EXPECT_DOUBLE_EQ(v, c.expected) << c.line;
        EXPECT_EQ(mode, c.modeAfter) << c.line;
        EXPECT_EQ(column, c.columnAfter) << c.line;
    }
}

TEST_F(WordReaders, IntegerWords) {
    int column = 1;
    int v = -1;
    const std::string g54 = "G54.1P2\n";
    ReadIntWord(&column, g54, &v);
    EXPECT_EQ(v, 54);
    EXPECT_EQ(column, 5);  // at the P; the caller looks back for ".1"

    const std::string gx = "GX10\n";
    column = 1;
    ReadIntWord(&column, gx, &v);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(column, static_cast<int>(gx.size()));  // the rest of the block is not read

    // Too many digits for an int give the largest int instead of wrapping round.
    const std::string big = "N99999999999999999999\n";
    column = 1;
    ReadIntWord(&column, big, &v);
    EXPECT_EQ(v, 2147483647);
    const std::string neg = "M -7 \n";
    column = 1;
    ReadIntWord(&column, neg, &v);
    EXPECT_EQ(v, -7);
}

TEST_F(WordReaders, UnitAndDividedWords) {
    double v = 0;
    int column = 1;
    // Without a point the value is divided by 1000, with one it is kept. The column stays at 1, so
    // the calls below need no reset between them.
    ReadUnitWord(&column, "P1000\n", &v);
    EXPECT_DOUBLE_EQ(v, 1.0);
    EXPECT_EQ(column, 1);
    ReadUnitWord(&column, "P1.5\n", &v);
    EXPECT_DOUBLE_EQ(v, 1.5);
    ReadUnitWordDecimalModeWith(&column, "P2000\n", DECIMAL_NORMAL, &v);
    EXPECT_DOUBLE_EQ(v, 2000.0);
    ReadUnitWordDecimalModeWith(&column, "P2000\n", DECIMAL_YES, &v);
    EXPECT_DOUBLE_EQ(v, 2.0);
    // The divisor applies only to a number without a point: 45000 / 1000 = 45, but 4.5 stays 4.5
    // whatever the divisor.
    ReadDividedWord(&column, "R45000\n", 1000, &v);
    EXPECT_DOUBLE_EQ(v, 45.0);
    ReadDividedWord(&column, "R4.5\n", 100000, &v);
    EXPECT_DOUBLE_EQ(v, 4.5);
    EXPECT_EQ(column, 1);
    // This reader does not scale, and it does move the column, here to the X at index 4.
    ReadPlainNumber(&column, "F250X1\n", &v);
    EXPECT_DOUBLE_EQ(v, 250.0);
    EXPECT_EQ(column, 4);
}

TEST_F(WordReaders, LongNumberTextIsReadFromTheLine) {
    // Longer than any copy buffer: 120 digits after the point still give the number.
    std::string line = "X1." + std::string(120, '5') + "Y\n";
    int column = 1;
    int mode = DECIMAL_NO;
    double v = 0;
    ReadCoordinateWordWith(&column, line, 1000, &mode, &v);
    EXPECT_NEAR(v, 1.5555555555, 1e-9);
    // The line holds 125 characters, so this is index 123, the Y behind the last digit.
    EXPECT_EQ(column, static_cast<int>(line.size()) - 2);
    // A number too large for a double reads as 0, not as infinity.
    std::string huge = "X" + std::string(400, '9') + "\n";
    column = 1;
    ReadCoordinateWordWith(&column, huge, 1000, &mode, &v);
    EXPECT_EQ(v, 0.0);
}

// Halves round away from zero: 0.0005 * 1000 = 0.5 gives 1, and -0.5 gives -1. A product beyond
// the int range is held at the largest int.
TEST_F(WordReaders, RoundToResolution) {
    EXPECT_EQ(RoundToResolutionWith(0.0004, 1000), 0);
    EXPECT_EQ(RoundToResolutionWith(0.0005, 1000), 1);
    EXPECT_EQ(RoundToResolutionWith(-0.0005, 1000), -1);
    EXPECT_EQ(RoundToResolutionWith(12.3456, 1000), 12346);
    EXPECT_EQ(RoundToResolutionWith(0.0, 1000), 0);
    EXPECT_EQ(RoundToResolutionWith(1e300, 1000), 2147483647);
}

TEST_F(WordReaders, BlanksAndComments) {
    const std::string line = "G01 ( note ) X1\n";
    // The search begins behind the given column: from the 1 at index 2 it passes the blank and
    // finds the bracket at 4. If the next non-blank is another character, the result is -1.
    EXPECT_EQ(SkipBlanks(line, 2, '('), 4);
    EXPECT_EQ(SkipBlanks(line, 2, 'X'), -1);
    int column = 4;
    SkipComment(&column, line);
    // The closing bracket is at 11, so the column lands just behind it; an unclosed comment runs
    // to the end of the line.
    EXPECT_EQ(column, 12);
    const std::string open = "G01 (never closed\n";
    column = 4;
    SkipComment(&column, open);
    EXPECT_EQ(column, static_cast<int>(open.size()));
}

}  // namespace
}  // namespace kx
