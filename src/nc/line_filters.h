#pragma once
// The three filters between a raw NC line and the interpreter, in the order the line source
// applies them: the controller's text replacement, the character check and the optional block
// skip. None of them runs for a reader plug-in's records.

#include <span>
#include <string>
#include <string_view>

namespace kx {

// Characters a line in g_ncLine may hold, its line feed included: 255 of text and the line end.
constexpr int NC_LINE_TEXT_MAX = 255;
constexpr int NC_LINE_MAX = NC_LINE_TEXT_MAX + 1;

// Replaces the sourceLength characters at position by the target text, keeping the rest of the
// line behind it. Positions outside the line change nothing.
void ReplaceTextAt(std::string& line, int position, int sourceLength, std::string_view target);

// Applies replacement pairs (sources matched ignoring ASCII case) to the line: all matches are
// found first on the unchanged line, left to right, the first pair in table order winning at a
// column and the character right behind a match never starting another; then they are replaced
// and *length grows by the change. Returns 0, with the line unchanged and g_ncError set to
// NC_ERR_LINE_TOO_LONG, when the result would not fit the line buffer; else 1.
int ApplyReplacementPairs(int* length, std::string& line, std::span<const std::string> from,
                          std::span<const std::string> to);
// The same with the controller's REPLACE pairs.
int ApplyReplacementTable(int* length, std::string& line);

// Checks a line against the allowed characters (digits are always allowed; an empty list allows
// everything) and the one-decimal-point-per-word rule; comments are not checked. Returns 1 and
// sets g_ncError (NC_ERR_BAD_CHAR or NC_ERR_DOUBLE_POINT), g_badCharPos, g_badChar and *column
// (1-based) when the line breaks a rule; else 0.
int CheckLineCharacters(std::string_view line, std::string_view allowed, int* column);
// The same with the controller's CHECK CHAR list.
int CheckNcLineCharacters(std::string_view line, int* column);

// 1 when the line begins (after blanks and tabs) with "/" and the switch it selects is on: "/1"
// to "/9" select switches 1-9, a slash followed by anything else switch 0.
int IsLineBlockSkipped(std::string_view line, std::span<const int> switches);
// The same for g_ncLine with the block-skip switches.
int IsBlockSkipped();

}  // namespace kx
