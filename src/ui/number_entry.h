#pragma once
// Numbers in dialog fields: showing a double through a printf format, reading a field as the C
// library's atof would, reading a number or a two-number expression ("12.5+0.3"), and grouping
// digits with commas. The OK of a dialog takes a field only when its text is one number (blanks
// around it allowed), so letters or "12,5" never become a value nobody typed.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace kx {

// A field is read with at most this many characters.
constexpr std::size_t kFieldReadLimit = 24;
// InsertThousandsCommas groups texts up to this many characters; a longer one is left as it is.
constexpr std::size_t kMaxGroupedDigits = 15;

void SetDlgItemDouble(platform::WindowId dialog, int id, const char* format, double value);
// atof of the field's first 24 characters: blanks skipped, the longest number prefix, else 0.0.
double GetDlgItemDouble(platform::WindowId dialog, int id);
// EvaluateSimpleExpression of the field's first 24 characters.
double GetDlgItemExpression(platform::WindowId dialog, int id);

// 1 when an operator was applied, 0 otherwise; value always gets a number. A text that is one
// number is that number ("1e-3" is 0.001). Otherwise the first number (atof) is joined with the
// number after the first of - + * / that follows it: "-5-3" is -8, "7/0" stays 7.
int EvaluateSimpleExpression(std::string_view text, double& value);

// "1234567" becomes "1,234,567": every character counts as a digit.
std::string InsertThousandsCommas(std::string_view digits);

// The whole text (blanks around it allowed) is one finite number.
bool ParseOneNumber(std::string_view text, double& value);
// One number, or two numbers joined by one of - + * / (blanks allowed around each), valued as
// EvaluateSimpleExpression values it.
bool ParseNumberOrExpression(std::string_view text, double& value);

// How a number field is taken on OK.
enum class NumberKind {
    real,        // any finite number
    single,      // a number that fits a float
    integer,     // a whole number in the int range
    expression,  // a number or a two-number expression
};

struct NumberField {
    int id = 0;
    NumberKind kind = NumberKind::real;
    int labelId = 0;             // the control whose text names the field in the warning
    const char* name = nullptr;  // or this name, when the field has no label of its own
};

// Reads every field into values (same order). At the first field that is not what its kind
// asks for, a warning owned by the dialog names it and false comes back; values are then
// meaningless and the caller commits nothing.
bool ReadNumberFields(platform::WindowId dialog, std::span<const NumberField> fields, std::span<double> values);
// Reads one field as ReadNumberFields does.
bool ReadNumberField(platform::WindowId dialog, const NumberField& field, double& value);

}  // namespace kx
