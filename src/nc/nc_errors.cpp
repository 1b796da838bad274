/*
 * Keeps the details of the last NC error in globals and turns an error code into message text.
 * FormatNcErrorMessage combines two sources: column, character and name come from the globals,
 * while line number and start code come in as arguments. The globals must therefore still belong
 * to the error being reported when the message is built. Texts with values in them go through
 * Printf, the others are returned as they stand.
 */
#include "nc/nc_errors.h"

#include <cstdio>

namespace kx {

int g_ncError = 0;
int g_badCharPos = 0;
char g_badChar = 0;
std::string g_ncErrorName;

namespace {

// snprintf returns the length the whole text needs, without the terminator. A result of 600
// therefore means the text was cut, and the 511 characters that fit are kept; a negative result
// gives an empty string. The arguments pass through C varargs, so a std::string has to be handed
// over as c_str().
std::string Printf(const char* format, auto... args) {
    char buf[512];
    const int n = std::snprintf(buf, sizeof buf, format, args...);
    if (n < 0) return {};
    return std::string(
        buf, static_cast<std::size_t>(n) < sizeof buf ? static_cast<std::size_t>(n) : sizeof buf - 1);
}

}  // namespace

std::string FormatNcErrorMessage(int code, bool english, int lineNo, char startChar) {
    // %s needs a terminated string, so the single character gets its own; a startChar of 0 prints
    // as empty parentheses.
    const char start[2] = {startChar, 0};
    switch (code) {
        case NC_ERR_ARC_RADIUS:
            return english ? "G02/G03 IJK Error - Invalid IJK Value."
                           : "G02/G03 IJK Error - 始点の半径と終点の半径が大きく異なる";
        case NC_ERR_ZERO_FEED:
            return english ? "Zero Feedrate!" : "送り速度が0です!";
        case NC_ERR_NO_START_CODE:
            return english ? Printf("Start Code(%s) is Not Found !", start)
                           : Printf("開始コード(%s)が見つかりません!", start);
        case NC_ERR_BAD_CHAR:
            // Column 5 with the character ? reads: 5"?" - Invalid Character!
            return english ? Printf("%d\"%c\" - Invalid Character!", g_badCharPos, g_badChar)
                           : Printf("%d文字目\"%c\" - 不正文字検出!", g_badCharPos, g_badChar);
        case NC_ERR_DOUBLE_POINT:
            return english ? Printf("%dth - Double decimal points!", g_badCharPos)
                           : Printf("%d文字目 - 小数点重複!", g_badCharPos);
        case NC_ERR_REVERSE_ARC:
            return english ? Printf("Over Offset - Reverse Arc!(%dLine)", lineNo)
                           : Printf("過剰オフセット - 円弧が反転!(%d行目)", lineNo);
        case NC_ERR_OVER_OFFSET:
            return english ? Printf("Over Offset - Alarm(%dLine)", lineNo)
                           : Printf("過剰オフセット - アラーム(%d行目)", lineNo);
        case NC_ERR_SUBPROGRAM_NOT_FOUND:
            return english ? Printf("Subprogram Not Found! (%s)", g_ncErrorName.c_str())
                           : Printf("サブプログラムが見つかりません!(%s)", g_ncErrorName.c_str());
        case NC_ERR_SUBPROGRAM_NAME:
            return english ? Printf("Invalid Subprogram Name! (%s)", g_ncErrorName.c_str())
                           : Printf("サブプログラム名が不正です!(%s)", g_ncErrorName.c_str());
        case NC_ERR_TOO_MANY_SUBPROGRAMS:
            return english ? std::string("Too Many Subprograms! (max 1000)")
                           : std::string("サブプログラムが多すぎます!(最大1000)");
        case NC_ERR_LINE_TOO_LONG:
            return english ? Printf("Line Too Long after Replace!(%dLine)", lineNo)
                           : Printf("置換後の行が長すぎます!(%d行目)", lineNo);
        case NC_ERR_PROGRAM_LOAD:
            return english ? std::string("NC Program Could Not Be Read into Memory!")
                           : std::string("NCプログラムをメモリに読み込めません!");
        // With g_ncErrorName "D1200" and lineNo 15 the English text ends in (D1200)(15Line).
        case NC_ERR_NUMBER_RANGE:
            return english ? Printf("Number Out of Range! (%s)(%dLine)", g_ncErrorName.c_str(), lineNo)
                           : Printf("番号が範囲外です!(%s)(%d行目)", g_ncErrorName.c_str(), lineNo);
        case NC_ERR_UNSUPPORTED_CODE:
            return english ? Printf("Unsupported Code! (%s)(%dLine)", g_ncErrorName.c_str(), lineNo)
                           : Printf("対応していないコードです!(%s)(%d行目)", g_ncErrorName.c_str(), lineNo);
        case NC_ERR_NURBS_DATA:
            return english ? Printf("Invalid NURBS Data! (%s)(%dLine)", g_ncErrorName.c_str(), lineNo)
                           : Printf("NURBSデータが不正です!(%s)(%d行目)", g_ncErrorName.c_str(), lineNo);
        case NC_ERR_COMP_QUEUE_FULL:
            return english ? Printf("Too Many Blocks Held by Radius Compensation!(%dLine)", lineNo)
                           : Printf("径補正で保留するブロックが多すぎます!(%d行目)", lineNo);
        // NC_ERR_NONE and the unused numbers 13 to 19 end here too.
        default:
            return {};
    }
}

}  // namespace kx
