/*
 * Reads the number behind an address letter of an NC line and applies the decimal-point rules to
 * it. The caller passes the column just after the letter; the number text runs from there to the
 * next letter, opening bracket or line feed, and is then parsed. The integer, coordinate and plain
 * readers move the column past that text, while the divided and unit readers leave it where it is.
 * The versions ending in With take their settings as arguments, and the short ones at the end
 * supply the controller's unit divisor and the shared decimal mode.
 */
#include "nc/word_readers.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "nc/controller_view.h"
#include "nc/modal_state.h"

namespace kx {

namespace {

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Keeps the column within 0 and the line length, since substr throws when it starts beyond the
// end.
int ClampColumn(const int* column, std::string_view line) {
    if (*column < 0) return 0;
    if (static_cast<std::size_t>(*column) > line.size()) return static_cast<int>(line.size());
    return *column;
}

// Leading blanks and one sign, as the standard decimal conversion accepts them. Returns the
// position of the digits and whether the number is negative.
std::size_t SkipSpaceAndSign(std::string_view text, bool* negative) {
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    *negative = false;
    // from_chars does not accept a plus sign, so the sign is taken off here and applied by the
    // callers.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        *negative = text[i] == '-';
        ++i;
    }
    return i;
}

double ParseDouble(std::string_view text) {
    bool negative = false;
    const std::size_t i = SkipSpaceAndSign(text, &negative);
    // Only a digit or a point may follow the sign, so a second sign as in --5 reads as 0.
    if (i >= text.size() || !(IsDigit(text[i]) || text[i] == '.')) return 0.0;
    double value = 0.0;
    // Parsing ends at the first character that does not belong to the number: "10 20" reads as 10.
    const auto [ptr, ec] =
        std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::fixed);
    // A number too large for a double is no coordinate: it reads as 0 rather than as infinity.
    if (ec != std::errc() || !std::isfinite(value)) return 0.0;
    (void)ptr;
    return negative ? -value : value;
}

// A fraction is cut off, so 1.9 reads as 1, and a value outside the int range is held at the
// nearest limit.
int ParseInt(std::string_view text) {
    bool negative = false;
    const std::size_t i = SkipSpaceAndSign(text, &negative);
    if (i >= text.size() || !IsDigit(text[i])) return 0;
    unsigned long long value = 0;
    const auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    (void)ptr;
    // The negative range reaches one further than the positive one, and the negation below goes
    // through long long so that INT_MIN does not overflow.
    const unsigned long long limit = negative ? static_cast<unsigned long long>(INT_MAX) + 1 : INT_MAX;
    if (ec == std::errc::result_out_of_range || value > limit) return negative ? INT_MIN : INT_MAX;
    return negative ? static_cast<int>(-static_cast<long long>(value)) : static_cast<int>(value);
}

// The column must already be clamped to the line.
std::string_view NumberText(std::string_view line, int column) {
    const int end = NumberTextEnd(line, column);
    return line.substr(static_cast<std::size_t>(column), static_cast<std::size_t>(end - column));
}

bool HasPoint(std::string_view text) {
    return text.find('.') != std::string_view::npos;
}

}  // namespace

// For X10.5Y20 and column 1 the answer is 5, the position of the Y. Blanks and signs do not end
// the text.
int NumberTextEnd(std::string_view line, int column) {
    std::size_t i = column < 0 ? 0 : static_cast<std::size_t>(column);
    while (i < line.size() && !IsLetter(line[i]) && line[i] != '(' && line[i] != '\n') ++i;
    return static_cast<int>(std::min(i, line.size()));
}

// A word without number text gives 0 and sends the column to the end of the line, which ends the
// caller's scan; the coordinate and plain readers leave the column in place in that case.
void ReadIntWord(int* column, std::string_view line, int* out) {
    const int col = ClampColumn(column, line);
    const std::string_view text = NumberText(line, col);
    *out = ParseInt(text);
    *column = text.empty() ? static_cast<int>(line.size()) : col + static_cast<int>(text.size());
}

void ReadCoordinateWordWith(int* column, std::string_view line, int unitDivisor, int* decimalMode,
                            double* out) {
    const int col = ClampColumn(column, line);
    const std::string_view text = NumberText(line, col);
    double value = ParseDouble(text);
    // Outside DECIMAL_NORMAL the point decides, word by word. With a divisor of 1000, 1500 becomes
    // 1.5 and 1500. stays 1500. The mode records which form was met last, but it does not affect
    // the next coordinate, because both recorded values lead into this branch again.
    if (*decimalMode != DECIMAL_NORMAL) {
        if (HasPoint(text)) {
            *decimalMode = DECIMAL_OTHER;
        } else {
            *decimalMode = DECIMAL_YES;
            if (unitDivisor != 0) value /= unitDivisor;
        }
    }
    *out = value;
    *column = col + static_cast<int>(text.size());
}

void ReadPlainNumber(int* column, std::string_view line, double* out) {
    const int col = ClampColumn(column, line);
    const std::string_view text = NumberText(line, col);
    *out = ParseDouble(text);
    *column = col + static_cast<int>(text.size());
}

// Only a number without a point is divided; a divisor of 0 leaves it as written.
void ReadDividedWord(int* column, std::string_view line, int divisor, double* out) {
    const std::string_view text = NumberText(line, ClampColumn(column, line));
    double value = ParseDouble(text);
    if (!HasPoint(text) && divisor != 0) value /= divisor;
    *out = value;
}

void ReadUnitWord(int* column, std::string_view line, double* out) {
    const std::string_view text = NumberText(line, ClampColumn(column, line));
    const double value = ParseDouble(text);
    *out = HasPoint(text) ? value : value * 0.001;
}

// Unlike ReadUnitWord, a number without a point is kept whole under DECIMAL_NORMAL; otherwise 500
// becomes 0.5.
void ReadUnitWordDecimalModeWith(int* column, std::string_view line, int decimalMode, double* out) {
    const std::string_view text = NumberText(line, ClampColumn(column, line));
    const double value = ParseDouble(text);
    *out = (HasPoint(text) || decimalMode == DECIMAL_NORMAL) ? value : value * 0.001;
}

// The search starts behind position, so -1 means the start of the line. For "X =5", position 0 and
// '=', the answer is 2; any other character after the blanks gives -1.
int SkipBlanks(std::string_view line, int position, char c) {
    if (position < -1) return -1;
    std::size_t i = static_cast<std::size_t>(position + 1);
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    return (i < line.size() && line[i] == c) ? static_cast<int>(i) : -1;
}

// The first closing bracket ends the comment, so nested brackets are not matched up. An unclosed
// comment takes the rest of the line.
void SkipComment(int* column, std::string_view line) {
    const int col = ClampColumn(column, line);
    const std::size_t close = line.find(')', static_cast<std::size_t>(col));
    *column = close == std::string_view::npos ? static_cast<int>(line.size()) : static_cast<int>(close + 1);
}

int RoundToResolutionWith(double length, int unitDivisor) {
    // The self-comparison fails only for NaN, which must not reach the cast to int.
    if (!(length == length) || length == 0.0) return 0;
    // Half a count is added away from zero because the cast truncates: with a divisor of 1000,
    // 0.0026 gives 3 and -0.0026 gives -3.
    const double counts = length > 0 ? length * unitDivisor + 0.5 : length * unitDivisor - 0.5;
    // Beyond the int range a length is not a position of this machine; clamp instead of overflowing.
    if (counts >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (counts <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(counts);
}

}  // namespace kx

namespace kx {

// The shared decimal mode is passed by address, so a coordinate read here can change how
// ReadUnitWordDecimalMode scales later words.
void ReadCoordinateWord(int* column, std::string_view line, double* out) {
    ReadCoordinateWordWith(column, line, ncfg::UnitDivisor(), &g_decimalMode, out);
}

void ReadUnitWordDecimalMode(int* column, std::string_view line, double* out) {
    ReadUnitWordDecimalModeWith(column, line, g_decimalMode, out);
}

int RoundToResolution(double length) {
    return RoundToResolutionWith(length, ncfg::UnitDivisor());
}

}  // namespace kx
