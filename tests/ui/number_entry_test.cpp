// Number entry: atof reading, the two-number expressions, the OK's one-number rule and the
// thousands separators.

#include <gtest/gtest.h>

#include <string>

#include "platform/dialog.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "ui/number_entry.h"

namespace kx {
namespace {

using namespace platform;

// The field applied is the expected return value: 1 when an operator joined two numbers, 0 when
// the text was read as a single number.
struct ExpressionCase {
    const char* text;
    double value;
    int applied;
};

TEST(NumberEntry, ExpressionsApplyOneOperatorBetweenTwoNumbersAndAOneNumberTextIsThatNumber) {
    // A sign or exponent belongs to its number: "-5-3" is -5 minus 3, "1e2-1" is 100 minus 1, and
    // "1e-3" holds no operator. Division by zero keeps the first number but still returns 1.
    const ExpressionCase cases[] = {
        {"12.5+0.3", 12.8, 1}, {"-5-3", -8.0, 1}, {"7/0", 7.0, 1},  {"3", 3.0, 0},     {"", 0.0, 0},
        {"12,5", 12.0, 0},     {"1e-3", 0.001, 0}, {"2*4", 8.0, 1}, {"1e2-1", 99.0, 1}, {"abc+3", 0.0, 0},
        {"  10+2.5", 12.5, 1}, {"1+2+3", 3.0, 1},  // the text after the second number is ignored
    };
    for (const ExpressionCase& c : cases) {
        // No case expects -1, so a call that leaves v unwritten fails.
        double v = -1.0;
        EXPECT_EQ(EvaluateSimpleExpression(c.text, v), c.applied) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
}

TEST(NumberEntry, CommasGroupThreeCharactersFromTheRightUpToTheLimit) {
    // Fifteen characters are still grouped and sixteen are not. In "-1234" the comma goes before
    // the last three of five characters.
    const std::pair<const char*, const char*> cases[] = {
        {"1234567", "1,234,567"}, {"123", "123"}, {"123456", "123,456"}, {"1000", "1,000"}, {"", ""},
        {"-1234", "-1,234"},  // every character counts as a digit
        {"123456789012345", "123,456,789,012,345"},
        {"1234567890123456", "1234567890123456"},  // beyond the limit: left as it is
    };
    for (const auto& [digits, grouped] : cases) EXPECT_EQ(InsertThousandsCommas(digits), grouped) << digits;
}

TEST(NumberEntry, OneNumberAndExpressionTextsAreTellable) {
    // Blanks around the number are allowed but not inside it. The forms nan, inf and 0x10 are
    // refused although strtod would read them.
    const std::pair<const char*, bool> one[] = {
        {" 12.5 ", true}, {"1e-3", true}, {"+4", true},  {"-0.5", true}, {".5", true},  {"12,5", false},
        {"abc", false},   {"", false},    {"  ", false}, {"nan", false}, {"inf", false}, {"0x10", false},
        {"- 3", false},   {"3 4", false}, {"10+2", false},
    };
    for (const auto& [text, good] : one) {
        double v = 0.0;
        EXPECT_EQ(ParseOneNumber(text, v), good) << text;
    }
    // Blanks may surround the operator, and the second number may have its own sign, as in "2*-1".
    const std::pair<const char*, double> expressions[] = {{"10+2.5", 12.5}, {"-5-3", -8.0}, {"7/0", 7.0},
                                                          {"1e-3", 0.001},  {" 4 * 2 ", 8.0}, {"2*-1", -2.0}};
    for (const auto& [text, value] : expressions) {
        double v = 0.0;
        EXPECT_TRUE(ParseNumberOrExpression(text, v)) << text;
        EXPECT_DOUBLE_EQ(v, value) << text;
    }
    // Stricter than EvaluateSimpleExpression: "1+2+3" is refused here instead of giving 3, and so
    // is "abc" instead of giving 0.
    for (const char* bad : {"1+2+3", "10+", "abc", "", "12,5", "+", "1e-3-"}) {
        double v = 0.0;
        EXPECT_FALSE(ParseNumberOrExpression(bad, v)) << bad;
    }
}

// A field of a dialog that is open while the test looks at it.
LResult IdleProc(WindowId, unsigned, WParam, LParam) {
    return 0;
}
const ControlTemplate kFieldControls[] = {{ControlKind::edit, 10, "f", "", 0, 0, 50, 20}};
const DialogTemplate kFieldDialog{900, "field", 100, 50, kFieldControls};

TEST(NumberEntry, FieldsReadLikeAtofFromTheirFirst24CharactersAndShowThroughTheFormat) {
    HeadlessBackend backend;
    SetHostBackend(&backend);
    const WindowId d = CreateDialog(kFieldDialog, NO_WINDOW, IdleProc);
    ASSERT_NE(d, NO_WINDOW);
    // Reading all 25 digits would give a value about ten times larger, so the last case shows
    // where the reading stops.
    const std::pair<const char*, double> reads[] = {
        {"", 0.0}, {"12,5", 12.0}, {"abc", 0.0}, {"  7.5xyz", 7.5}, {"1e-3", 0.001},
        {"1234567890123456789012345", 123456789012345678901234.0},  // the 25th digit is not read
    };
    for (const auto& [text, value] : reads) {
        SetDlgItemText(d, 10, text);
        EXPECT_DOUBLE_EQ(GetDlgItemDouble(d, 10), value) << text;
    }
    // A plain atof reading of this text would stop at the plus and give 10.
    SetDlgItemText(d, 10, "10+2.5");
    EXPECT_DOUBLE_EQ(GetDlgItemExpression(d, 10), 12.5);
    SetDlgItemText(d, 10, "");
    EXPECT_DOUBLE_EQ(GetDlgItemExpression(d, 10), 0.0);
    // "12.500" has six characters, so the width of 10 puts four blanks before it.
    SetDlgItemDouble(d, 10, "%10.3f", 12.5);
    EXPECT_EQ(GetDlgItemText(d, 10), "    12.500");
    // A format wider than any field still comes out whole.
    SetDlgItemDouble(d, 10, "%40.3f", 1.0);
    EXPECT_EQ(GetDlgItemText(d, 10).size(), 40u);
    // The dialog is destroyed while its backend is still installed, and the backend is
    // unregistered before the local object goes out of scope.
    DestroyWindow(d);
    ResetHost();
    SetHostBackend(nullptr);
}

}  // namespace
}  // namespace kx
