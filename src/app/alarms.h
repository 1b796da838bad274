#pragma once
// The alarm catalogue: every condition that ends a run or makes an NC program unusable is
// reported through one code. The message exists in English and Japanese; the report is a topmost
// box (the NC path as its text, the message as its caption) or, in unattended runs, the rest of
// the run's line in kirvex.log.

#include <string>

#include "platform/host.h"
#include "run/run_context.h"

namespace kx {

// The values a message depends on, as they stand when the alarm is shown.
struct AlarmContext {
    int lineNo = 0;        // main program line
    int g00Mode = 0;       // G00MODE of the controller (9 UNKNOWN)
    int axialMove = 0;     // the move changed neither X nor Y
    int cutKind = 0;       // cut direction of the overloading position
    char startChar = ' ';  // EOR of the controller; blank when none
    int badColumn = 0;     // 1-based column of an invalid character or a second decimal point
    char badChar = 0;
};
// The context from the program's state now.
AlarmContext CurrentAlarmContext();

// The message of a code in one language, in its box form or its log form; empty for a code that
// is not in the catalogue.
std::string AlarmMessage(int code, bool english, bool logForm, const AlarmContext& ctx);

// Shows the alarm: logFlag 0 a box owned by window, 1 the text "(line) - message" appended to
// the open run log without a line end (nothing when no log is open). A code outside the
// catalogue does nothing.
void ShowAlarm(platform::WindowId window, int logFlag, const std::string& ncPath, int code);
// The common output step for a message already chosen.
void ShowAlarmText(platform::WindowId window, int logFlag, const std::string& ncPath,
                   const std::string& english, const std::string& japanese);

// The report of an NC program that does not open: "The NC data does not exist." as a box with the
// path as its caption, or the rest of the run's log line.
void ShowNcMissing(platform::WindowId window, int logFlag, const std::string& ncPath);

// Installs ShowAlarm as the core's alarm service (owner: the main window; form: by the run).
void InstallAlarmService();

}  // namespace kx
