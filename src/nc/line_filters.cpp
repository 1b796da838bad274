/*
 * Edits and tests a single NC line before it is interpreted. The functions that take their tables
 * as arguments do the work; the short ones at the end pass in the controller's settings or the
 * current line. Replacement changes the line and its length, while the character check and the
 * skip test just read it. A refusal is reported through the return value and g_ncError, and a
 * refused replacement leaves the line as it was.
 */
#include "nc/line_filters.h"

#include <algorithm>
#include <vector>

#include "model/settings_values.h"
#include "nc/controller_view.h"
#include "nc/line_source.h"
#include "nc/nc_errors.h"

namespace kx {

namespace {

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

struct Match {
    int column;
    std::size_t pair;
};

}  // namespace

// A source length that runs past the end is cut to what is left of the line, and a position equal
// to the line's size appends the target.
void ReplaceTextAt(std::string& line, int position, int sourceLength, std::string_view target) {
    if (position < 0 || sourceLength < 0 || static_cast<std::size_t>(position) > line.size()) return;
    const std::size_t n = std::min(static_cast<std::size_t>(sourceLength), line.size() - position);
    line.replace(static_cast<std::size_t>(position), n, target);
}

int ApplyReplacementPairs(int* length, std::string& line, std::span<const std::string> from,
                          std::span<const std::string> to) {
    const std::size_t pairs = std::min(from.size(), to.size());
    if (pairs == 0) return 1;
    // Sources must end within this limit, so text behind *length is never matched even when the
    // string is longer.
    const int end = std::clamp(*length, 0, static_cast<int>(line.size()));
    // Matches are collected on the unchanged line, so a target text is never matched again.
    // Every match is kept: a line has room for at most one match per two characters.
    std::vector<Match> matches;
    int column = 0;
    while (column < end) {
        bool found = false;
        for (std::size_t p = 0; p < pairs; ++p) {
            const std::string& src = from[p];
            // An empty source would match at every column, so it is passed over.
            if (src.empty() || column + static_cast<int>(src.size()) > end) continue;
            if (EqualsIgnoringCase(std::string_view(line).substr(column, src.size()), src)) {
                matches.push_back({column, p});
                column += static_cast<int>(src.size()) + 1;
                found = true;
                break;
            }
        }
        if (!found) ++column;
    }
    if (matches.empty()) return 1;

    // Replace into a copy: the line stays as it was when the result does not fit the line buffer
    // (a source text may even match the line end).
    std::string result = line;
    // Columns were noted on the old line, so each one is moved by the growth so far. With "G5" to
    // "G05" on "G5 G5", the matches are at 0 and 3; the first replacement adds 1, the second is
    // made at 4, and the result is "G05 G05".
    int shift = 0;
    for (const Match& m : matches) {
        const std::string& src = from[m.pair];
        const std::string& dst = to[m.pair];
        ReplaceTextAt(result, m.column + shift, static_cast<int>(src.size()), dst);
        shift += static_cast<int>(dst.size()) - static_cast<int>(src.size());
    }
    // The line end does not count towards the limit: 255 characters of text followed by CR and LF
    // still fit.
    std::size_t textLen = result.size();
    if (textLen > 0 && result[textLen - 1] == '\n') --textLen;
    if (textLen > 0 && result[textLen - 1] == '\r') --textLen;
    if (textLen > static_cast<std::size_t>(NC_LINE_TEXT_MAX)) {
        g_ncError = NC_ERR_LINE_TOO_LONG;
        return 0;
    }
    line.swap(result);
    *length += shift;
    return 1;
}

int CheckLineCharacters(std::string_view line, std::string_view allowed, int* column) {
    int len = static_cast<int>(line.size());
    // The check runs on the raw line, whose CR and LF would otherwise be looked up in the allowed
    // list.
    for (int k = 0; k < 2 && len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r'); ++k) --len;
    if (len <= 0) return 0;
    bool inComment = false;
    int points = 0;
    for (int i = 0; i < len; ++i) {
        const char c = line[i];
        if (inComment) {
            if (c != ')') continue;
            inComment = false;  // the closing bracket is then checked like any character outside
        }
        // An opening bracket passes through here before it starts a comment, so it has to be in a
        // non-empty list as well.
        if (!allowed.empty() && !(c >= '0' && c <= '9') && allowed.find(c) == std::string_view::npos) {
            g_ncError = NC_ERR_BAD_CHAR;
            g_badCharPos = i + 1;
            g_badChar = c;
            if (column != nullptr) *column = i + 1;
            return 1;
        }
        if (c == '(') {
            inComment = true;
        } else if (c == '.') {
            // Points are counted since the last capital letter or "#". "X1.5Y2.5" passes because Y
            // starts the count again; "X1.5.2" stops at its second point, column 5.
            if (++points >= 2) {
                g_ncError = NC_ERR_DOUBLE_POINT;
                g_badCharPos = i + 1;
                if (column != nullptr) *column = i + 1;
                return 1;
            }
        } else if ((c >= 'A' && c <= 'Z') || c == '#') {
            points = 0;
        }
    }
    return 0;
}

int IsLineBlockSkipped(std::string_view line, std::span<const int> switches) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || line[i] != '/') return 0;
    int sw = 0;
    if (i + 1 < line.size() && line[i + 1] >= '1' && line[i + 1] <= '9') sw = line[i + 1] - '0';
    // A switch number beyond the given switches counts as off, so a short list is no error.
    return (static_cast<std::size_t>(sw) < switches.size() && switches[sw] != 0) ? 1 : 0;
}

}  // namespace kx

namespace kx {

int ApplyReplacementTable(int* length, std::string& line) {
    return ApplyReplacementPairs(length, line, ncfg::ReplaceFrom(), ncfg::ReplaceTo());
}

int CheckNcLineCharacters(std::string_view line, int* column) {
    return CheckLineCharacters(line, ncfg::CheckChars(), column);
}

int IsBlockSkipped() {
    return IsLineBlockSkipped(g_ncLine, std::span<const int>(g_blockSkipSwitches));
}

}  // namespace kx
