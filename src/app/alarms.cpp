/*
 * Turns an alarm code into a message and brings it to the user. CurrentAlarmContext copies the
 * run's globals into one struct, AlarmMessage words the code with the help of that struct, and
 * ShowAlarm builds both languages and hands them to ShowAlarmText, which picks one and sends it to
 * the run log or to a box. An empty message is the sign of an unknown code and ends the report.
 * The core reaches this path through the hook set by InstallAlarmService, so that call has to come
 * before the first alarm raised there.
 */
#include "app/alarms.h"

#include <cstdio>

#include "app/main_window.h"
#include "app/output_files.h"
#include "run/run_state.h"
#include "cutting/cut_results.h"
#include "definitions/controller_file.h"
#include "model/nc_services.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "nc/line_source.h"
#include "nc/nc_errors.h"

namespace kx {

using namespace platform;

namespace {

// The pattern must hold exactly one %d, because nothing checks it against the argument at run
// time. A text longer than 255 bytes is cut and still ends with a zero.
std::string Format(const char* pattern, int value) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

// The pattern must take the column first and the character second: column 12 and '#' with the
// English pattern start the message with 12"#".
std::string FormatColumnChar(const char* pattern, int column, char c) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, column, c);
    return buffer;
}

std::string StartCharText(char c) {
    // A blank start character means none: the brackets stay empty.
    return (c == ' ' || c == '\0') ? std::string() : std::string(1, c);
}

}  // namespace

// Taken once per alarm, so that the English and Japanese texts built by ShowAlarm describe the
// same moment.
AlarmContext CurrentAlarmContext() {
    AlarmContext ctx;
    ctx.lineNo = g_lineNo;
    ctx.g00Mode = g_g00Mode;
    ctx.axialMove = g_runSession.axialMove;
    ctx.cutKind = g_contact.direction;
    ctx.startChar = g_eorChar;
    ctx.badColumn = g_badCharPos;
    ctx.badChar = g_badChar;
    return ctx;
}

std::string AlarmMessage(int code, bool english, bool logForm, const AlarmContext& ctx) {
    const auto pick = [english](const char* e, const char* j) { return std::string(english ? e : j); };
    switch (code) {
        case ALARM_G00:
            // The milder wording needs both conditions, mode 9 and a move that changes X or Y.
            // Either one alone falls through to the message of a broken tool.
            if (ctx.g00Mode == 9 && ctx.axialMove == 0)
                return pick("G00 interference or it's possible", "G00干渉、もしくはその可能性があります");
            return pick("The tool was dameged. (G00 interference)", "工具が破損しました(G00干渉)");
        case ALARM_ARBOR:
            return pick("Arbor interfered.", "工具保持具が干渉しました");
        case ALARM_TOOL_LENGTH:
            return pick("Cut in an invalid part of tool length.", "有効刃長を越えて切削しました");
        case ALARM_BOTTOM:
            return pick("Cut in an invalid part of bottom.", "内径の無効部分で切削しました");
        case ALARM_TAPER:
            return pick("Tool side (*tapa*) interfered.", "工具側テーパ部が干渉しました");
        case ALARM_RAPID_FEED:
            return pick("RAPID Interference(Too fast Feedrate).", "早送り干渉(送り速度が速すぎます)");
        case ALARM_OVERLOAD:
            // Directions 1 to 3 have their own wording. The context's starting value 0 and every
            // other value take the general text.
            switch (ctx.cutKind) {
                case 1:
                    return pick("Too heavy Cutting. Tool was dameged.(Vertical-Cut)",
                                "工具が過負荷で破損しました(垂直加工部)");
                case 2:
                    return pick("Too heavy Cutting. Tool was dameged.(Up-Cut)",
                                "工具が過負荷で破損しました(アップカット部)");
                case 3:
                    return pick("Too heavy Cutting. Tool was dameged.(Down-Cut)",
                                "工具が過負荷で破損しました(ダウンカット部)");
                default:
                    return pick("Too heavy Cutting. Tool was dameged.(General-Cut)",
                                "工具が過負荷で破損しました(全面加工部)");
            }
        case ALARM_ATTACHMENT:
            return pick("Attachment interfered", "アタッチメントが干渉しました");
        case ALARM_SPINDLE_STOP:
            return pick("Spindle Stop", "主軸回転停止中に干渉しました");
        case ALARM_IJK:
            return pick("G02/G03 IJK Error - Invalid IJK Value.",
                        "G02/G03 IJK Error - 始点の半径と終点の半径が大きく異なる");
        case ALARM_ZERO_FEED:
            return pick("Zero Feedrate!", "送り速度が0です!");
        case ALARM_START_CODE: {
            const std::string c = StartCharText(ctx.startChar);
            if (logForm)
                return english ? "Start Code(" + c + ") is Not Found !"
                               : "開始コード(" + c + ")が見つかりません!";
            return english ? "Start Code(" + c + ") is not Fonud !"
                           : "開始コード(" + c + ")が見つかりません!";
        }
        case ALARM_BAD_CHAR:
            return english ? FormatColumnChar("%d\"%c\" - Invalid Character!", ctx.badColumn, ctx.badChar)
                           : FormatColumnChar("%d文字目\"%c\" - 不正文字検出!", ctx.badColumn, ctx.badChar);
        case ALARM_DOUBLE_POINT:
            return english ? Format("%dth - Double decimal points!", ctx.badColumn)
                           : Format("%d文字目 - 小数点重複!", ctx.badColumn);
        case ALARM_REVERSE_ARC:
            // The log form leaves out the line number, since ShowAlarmText already puts it in
            // front of the message.
            if (logForm) return pick("Over Offset - Reverse Arc!", "過剰オフセット - 円弧が反転!");
            return english ? Format("Over Offset - Reverse Arc!(%dLine)", ctx.lineNo)
                           : Format("過剰オフセット - 円弧が反転!(%d行目)", ctx.lineNo);
        case ALARM_OVER_OFFSET:
            return english ? Format("Over Offset - Alarm(%dLine)", ctx.lineNo)
                           : Format("過剰オフセット - アラーム(%d行目)", ctx.lineNo);
        default:
            // NC errors past the catalogue's own codes (missing or badly named subprograms,
            // numbers out of range, codes the simulation does not support, ...) end a run too,
            // so they are shown with the interpreter's own text instead of nothing.
            if (code > 107 && code < 200)
                return FormatNcErrorMessage(code - 100, english, ctx.lineNo, ctx.startChar);
            return std::string();
    }
}

void ShowAlarmText(WindowId window, int logFlag, const std::string& ncPath, const std::string& english,
                   const std::string& japanese) {
    const std::string& message = g_englishUi ? english : japanese;
    if (logFlag != 0) {
        // Without an open log line the alarm is dropped and no box takes its place, so a logged
        // run does not stop here for a click.
        if (!LogLineOpen()) return;
        // The message goes out as text: a "%" in it is written as it stands.
        WriteLogText(std::string("(").append(std::to_string(g_lineNo)).append(") - ") + message);
        return;
    }
    ShowBox(window, ncPath, message, MB_OK | MB_TOPMOST);
}

void ShowAlarm(WindowId window, int logFlag, const std::string& ncPath, int code) {
    const AlarmContext ctx = CurrentAlarmContext();
    const std::string english = AlarmMessage(code, true, logFlag != 0, ctx);
    // The English text doubles as the test for a known code. Returning here keeps an empty box or
    // a bare line number from being output.
    if (english.empty()) return;
    ShowAlarmText(window, logFlag, ncPath, english, AlarmMessage(code, false, logFlag != 0, ctx));
}

void ShowNcMissing(WindowId window, int logFlag, const std::string& ncPath) {
    if (logFlag != 0) {
        if (!LogLineOpen()) return;
        // Unlike an alarm, this entry carries no line number; the text begins with its own
        // separator and simply continues the open log line.
        WriteLogText(Tr(" - The NC data does not exist.", " - NCデータが存在しません"));
        return;
    }
    ShowBox(window, Tr("The NC data does not exist.", "NCデータが存在しません"), ncPath, MB_OK | MB_TOPMOST);
}

void InstallAlarmService() {
    // The window, the path and the run mode are read when the alarm is raised, not when the hook
    // is installed, so a program chosen later is reported under its own path. Any nonzero
    // automaticRun sends the alarm to the log.
    g_serviceHooks.showAlarm = [](int code) {
        ShowAlarm(g_mainWindow, g_runSession.automaticRun, g_ncPath, code);
    };
}

}  // namespace kx
