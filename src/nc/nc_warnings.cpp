/*
 * Keeps the first warning of a run with its line, counts all of them, and builds the text for the
 * kept one. NoteNcWarning fills the three globals, FormatNcWarningMessage reads them, and
 * ResetNcWarnings must run between two runs, or the old warning would hide the first one of the
 * new run.
 */
#include "nc/nc_warnings.h"

#include <cstdio>

#include "nc/line_source.h"

namespace kx {

int g_ncWarning = 0;
int g_ncWarningLine = 0;
int g_ncWarningCount = 0;

namespace {

std::string Unchecked(bool english, const char* what) {
    char buf[200];
    if (english)
        std::snprintf(buf, sizeof buf, "Not Checked: %s (%dLine)", what, g_ncWarningLine);
    else
        std::snprintf(buf, sizeof buf, "チェックされません: %s(%d行目)", what, g_ncWarningLine);
    return buf;
}

}  // namespace

void NoteNcWarning(int code) {
    // The count rises before the early return: three warnings in a run give a count of 3, with the
    // code and line of the first.
    ++g_ncWarningCount;
    if (g_ncWarning != NC_WARN_NONE) return;
    g_ncWarning = code;
    const int level = g_subStack.level;
    // A level outside 1 to SUB_LEVEL_MAX falls back to the main program line, which also keeps the
    // index within the levels in use.
    g_ncWarningLine = (level > 0 && level <= SUB_LEVEL_MAX)
                          ? g_subStack.levels[static_cast<std::size_t>(level)].lineCounter
                          : g_lineNo;
}

std::string FormatNcWarningMessage(bool english) {
    const char* what = nullptr;
    switch (g_ncWarning) {
        case NC_WARN_MACRO_CALL:
            what = english ? "macro call G65-G67" : "マクロ呼び出し G65-G67";
            break;
        case NC_WARN_VARIABLE:
            what = english ? "variable #" : "変数 #";
            break;
        case NC_WARN_EXPRESSION:
            what = english ? "expression [ ]" : "演算式 [ ]";
            break;
        case NC_WARN_INVERSE_TIME_FEED:
            what = english ? "inverse-time feed G93" : "逆時間送り G93";
            break;
        case NC_WARN_FEED_PER_REVOLUTION:
            what = english ? "feed per revolution G95" : "毎回転送り G95";
            break;
        case NC_WARN_RAPID_PROFILE:
            what = english ? "ASYNC2 rapid path (rapid rate or acceleration 0)"
                           : "ASYNC2 早送り経路(早送り速度または加速度が0)";
            break;
        // These two return directly, since their path is cut but not checked; the cases above
        // share the "Not Simulated" wording below.
        case NC_WARN_REVERSE_OFFSET_ARC:
            return Unchecked(english, english ? "reversed offset arc" : "オフセット円弧の反転");
        case NC_WARN_UNCHECKED_INTERFERENCE:
            return Unchecked(english, english ? "interference in radius offset" : "径補正の干渉");
        // No warning and unknown codes leave here, so what is set whenever the text below is
        // built.
        default:
            return {};
    }
    char buf[200];
    if (english)
        std::snprintf(buf, sizeof buf, "Not Simulated: %s (%dLine)", what, g_ncWarningLine);
    else
        std::snprintf(buf, sizeof buf, "シミュレートされません: %s(%d行目)", what, g_ncWarningLine);
    return buf;
}

void ResetNcWarnings() {
    g_ncWarning = NC_WARN_NONE;
    g_ncWarningLine = 0;
    g_ncWarningCount = 0;
}

}  // namespace kx
