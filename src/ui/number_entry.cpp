/*
 * Moves numbers between dialog fields and doubles. Reading comes in two kinds. The lenient one
 * takes whatever number starts the text, gives 0 when there is none and never warns. The strict
 * one must use up the whole text, checks the field's kind and shows a warning that names the
 * field. Both can work out a single operation between two numbers. Callers that store settings
 * read strictly first and store after success.
 */
#include "ui/number_entry.h"

#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/output_files.h"
#include "model/service_hooks.h"
#include "platform/dialog.h"
#include "platform/messages.h"

namespace kx {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// atof with where the number ended (0 when there was none).
double ConvertLikeAtof(const std::string& text, std::size_t& end) {
    // strtod leaves stop at the start of the text when it finds no number, which gives an end of 0
    // and a value of 0.
    char* stop = nullptr;
    const double value = std::strtod(text.c_str(), &stop);
    end = static_cast<std::size_t>(stop - text.c_str());
    return value;
}

// A signed decimal number at the start of text; the characters it took, 0 when none.
std::size_t LeadingNumber(std::string_view text, double& value) {
    // The sign is handled here because from_chars does not accept a leading plus.
    std::size_t sign = 0;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) sign = 1;
    const std::string_view rest = text.substr(sign);
    // A sign must be followed by the number itself: "+-3" and "- 3" are not numbers.
    if (rest.empty() || !(std::isdigit(static_cast<unsigned char>(rest[0])) || rest[0] == '.')) return 0;
    double magnitude = 0.0;
    const auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), magnitude);
    // A number too large for a double, such as 1e999, counts as no number.
    if (ec != std::errc() || !std::isfinite(magnitude)) return 0;
    value = text[0] == '-' ? -magnitude : magnitude;
    // The sign is included in the count: "-12.5mm" gives 5, which leaves "mm" for the caller to
    // judge.
    return sign + static_cast<std::size_t>(ptr - rest.data());
}

// Dividing by zero returns the first number, so 8/0 is 8. Anything but + - * is treated as a
// division, so callers must pass one of the four operators.
double Apply(double first, char op, double second) {
    switch (op) {
        case '+': return first + second;
        case '-': return first - second;
        case '*': return first * second;
        default: return second == 0.0 ? first : first / second;
    }
}

// The lenient readers see at most kFieldReadLimit bytes of a field; ReadNumberField takes the full
// text.
std::string ReadField(platform::WindowId dialog, int id) {
    std::string text = platform::GetDlgItemText(dialog, id);
    if (text.size() > kFieldReadLimit) text.resize(kFieldReadLimit);
    return text;
}

// The name a warning gives a field: its label without the accelerator and the closing colon.
std::string FieldName(platform::WindowId dialog, const NumberField& field) {
    // A fixed name wins over the label, as for the pen number field, whose labelId is 0.
    if (field.name != nullptr) return field.name;
    std::string text = platform::GetDlgItemText(dialog, field.labelId);
    // Removes a bracketed accelerator as a whole: "Width(&W):" becomes "Width:". A plain one, as
    // in "&Width", loses just its ampersand below.
    if (const std::size_t amp = text.find("(&"); amp != std::string::npos && amp + 3 < text.size() + 1)
        text.erase(amp, std::min<std::size_t>(4, text.size() - amp));
    std::erase(text, '&');
    // Repeats until nothing more comes off, since removing a colon can expose a blank or another
    // mark: "Width :" ends as "Width".
    for (;;) {
        const std::string_view t = Trim(text);
        text = std::string(t);
        if (!text.empty() && (text.back() == ':' || text.back() == '(')) {
            text.pop_back();
        } else if (text.size() >= 3 && text.compare(text.size() - 3, 3, "：") == 0) {
            text.resize(text.size() - 3);
        } else {
            break;
        }
    }
    return text;
}

}  // namespace

void SetDlgItemDouble(platform::WindowId dialog, int id, const char* format, double value) {
    // The first call only measures, so a value of any length fits. The extra byte is for the
    // terminator snprintf writes, and it is dropped again before the text is set.
    const int size = std::snprintf(nullptr, 0, format, value);
    if (size < 0) return;
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, value);
    text.resize(static_cast<std::size_t>(size));
    platform::SetDlgItemText(dialog, id, text);
}

double GetDlgItemDouble(platform::WindowId dialog, int id) {
    std::size_t end = 0;
    return ConvertLikeAtof(ReadField(dialog, id), end);
}

double GetDlgItemExpression(platform::WindowId dialog, int id) {
    double value = 0.0;
    EvaluateSimpleExpression(ReadField(dialog, id), value);
    return value;
}

// Returns 1 when an operator was applied and 0 when value is just the leading number, or 0.0 if
// there is none. For "10-3" the first number ends at 2, the operator is found there and value
// becomes 7.
int EvaluateSimpleExpression(std::string_view text, double& value) {
    const std::string s(text);
    std::size_t numberEnd = 0;
    value = ConvertLikeAtof(s, numberEnd);
    double single = 0.0;
    if (ParseOneNumber(text, single)) {
        value = single;
        return 0;
    }
    const std::size_t first = s.find_first_of("1234567890-.\n");
    if (first == std::string::npos) return 0;
    // The operator comes after the first number, so an exponent's sign is never taken for one.
    const std::size_t from = std::max(first + 1, numberEnd);
    const std::size_t op = s.find_first_of("-+*/", from);
    if (op == std::string::npos) return 0;
    std::size_t secondEnd = 0;
    // A missing second number reads as 0, so "5*" gives 0 and "5/" gives 5.
    const double second = ConvertLikeAtof(s.substr(op + 1), secondEnd);
    value = Apply(value, s[op], second);
    return 1;
}

std::string InsertThousandsCommas(std::string_view digits) {
    if (digits.size() > kMaxGroupedDigits) return std::string(digits);
    std::string out;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(digits[i]);
        // A comma follows when the characters left form whole groups of three: in "1234567" after
        // the 1 (6 left) and the 4 (3 left). A sign would be counted as a digit, so the text must
        // hold digits alone.
        const std::size_t left = n - 1 - i;  // characters still to come
        if (left > 0 && left % 3 == 0) out.push_back(',');
    }
    return out;
}

bool ParseOneNumber(std::string_view text, double& value) {
    text = Trim(text);
    double v = 0.0;
    // The number must reach the end of the trimmed text, so "12mm" fails. On failure value keeps
    // what it had.
    if (text.empty() || LeadingNumber(text, v) != text.size()) return false;
    value = v;
    return true;
}

bool ParseNumberOrExpression(std::string_view text, double& value) {
    if (ParseOneNumber(text, value)) return true;
    text = Trim(text);
    double first = 0.0;
    const std::size_t taken = LeadingNumber(text, first);
    if (taken == 0) return false;
    std::string_view rest = Trim(text.substr(taken));
    // Just one operator is allowed: in "1+2+3" the rest, "2+3", is not a single number and the
    // text is refused. A signed second number is fine, so "5--2" gives 7.
    if (rest.empty() || std::string_view("-+*/").find(rest.front()) == std::string_view::npos) return false;
    const char op = rest.front();
    double second = 0.0;
    if (!ParseOneNumber(rest.substr(1), second)) return false;
    const double v = Apply(first, op, second);
    // Two valid numbers can still overflow, as in 1e308*10; that is refused and value stays
    // unchanged.
    if (!std::isfinite(v)) return false;
    value = v;
    return true;
}

// Parses, checks the kind, and on failure warns and returns false. A number that parses but fails
// the kind check has already been written to value, so callers must use value only after true.
bool ReadNumberField(platform::WindowId dialog, const NumberField& field, double& value) {
    const std::string text = platform::GetDlgItemText(dialog, field.id);
    bool good = field.kind == NumberKind::expression ? ParseNumberOrExpression(text, value)
                                                     : ParseOneNumber(text, value);
    if (good && field.kind == NumberKind::single) good = std::fabs(value) <= FLT_MAX;
    if (good && field.kind == NumberKind::integer)
        good = value == std::trunc(value) && value >= INT_MIN && value <= INT_MAX;
    if (good) return true;
    const std::string name = FieldName(dialog, field);
    const std::string message =
        g_englishUi ? "\"" + name + "\" must be a number." : "「" + name + "」には数値を入力して下さい。";
    ShowBox(dialog, message, Tr("Warning", "警告"), platform::MB_OK | platform::MB_ICONEXCLAMATION | platform::MB_TOPMOST);
    return false;
}

bool ReadNumberFields(platform::WindowId dialog, std::span<const NumberField> fields, std::span<double> values) {
    // Stops at the first bad field, so the user gets one warning at a time. Values before it are
    // already written, which is why callers read into temporaries.
    for (std::size_t i = 0; i < fields.size() && i < values.size(); ++i)
        if (!ReadNumberField(dialog, fields[i], values[i])) return false;
    return true;
}

}  // namespace kx
