#pragma once
// Output files in configured folders, the log file kirvex.log (one line per event of an unattended
// job, in place of message boxes), the program's message boxes, and the question asked before a
// thinned picture is copied, saved or printed.

#include <cstdio>
#include <string>

#include "platform/host.h"

namespace kx {

constexpr const char* kLogFileName = "kirvex.log";

extern std::string g_logPath;
extern std::FILE* g_logFile;

// Opens path for appending or writing; when its folder is missing and folder is given, creates
// that one folder level and tries once more. A failure with message set shows "Write protect".
std::FILE* OpenOutputFile(bool append, const std::string& path, const std::string& folder, bool message);
// Opens kirvex.log in the log folder for appending (no message when it cannot be opened) and
// begins a log line.
void OpenLog();
// A log line has been begun by OpenLog and not yet ended by CloseLog (also when the log itself
// could not be opened: the line then goes to standard error at the close).
bool LogLineOpen();
// Writes the time-stamped head of a log line ("%04d/%02d/%02d %02d:%02d:%02d：%s"), no line end.
void WriteLog(const std::string& text);
// Writes more of the current line (the rest and its line end come from the caller).
void WriteLogText(const std::string& text);
// Ends the line and closes the log. When the log could not be opened or not take the line whole,
// the line goes to standard error with the reason.
void CloseLog();
// One whole line: open, head, line end, close.
void WriteLogEvent(const std::string& text);

// 1 when the picture must first be redrawn at full precision, 0 when it may be used as it is.
int AskDetailDisplay(platform::WindowId owner);

// Set by the command-line batch while an unattended job (an edit job, -X5..-X7, -V5, -V6) runs:
// nobody is there to answer a box.
extern int g_unattendedJob;
// Boxes that became log lines so far (the batch tells a failed unattended save by them).
extern int g_loggedBoxCount;
// The file an unattended command works on (the work file loaded, the file saved); while set, a
// box that becomes a log line names it first ("path - caption - text"), since the box texts
// ("Disk Over? - Write Error", "Data error - Data Destroyed!") do not.
extern std::string g_logBoxSubject;

// The program's message box. In no-display mode and in unattended jobs no box is shown: it
// becomes a line of kirvex.log ("caption - text") and the box's default button is the answer. A
// run's pending log line (opened at its start, ended by the batch) is left open and whole: the
// box's line is written through a stream of its own and lands before it.
int ShowBox(platform::WindowId owner, const std::string& text, const std::string& caption, unsigned flags);

// A run output or report that could not be created ("Write protect") or not be written whole
// ("Write Error"), with its path as the caption: a box, or a log line in an unattended job, which
// then fails with exit status -1 (whoever started it learns of the lost file from the status).
void ReportOutputFailure(platform::WindowId owner, const std::string& path, bool created);

// Installs the message box and log services of the core.
void InstallOutputServices();
void ResetOutputFiles();

}  // namespace kx
