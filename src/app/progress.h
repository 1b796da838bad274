#pragma once
// Progress of long operations. With the display on, a small box at the top-left corner of the view
// shows a bar and the percentage; in no-display mode the main window's title carries the label and
// the percentage, changed about every 0.7 seconds whatever the speed of the operation. The
// operation counts units into the counter of the core services (StepProgress, AddProgress); the
// display turns it into tenths of a percent.

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/host.h"
#include "platform/surface.h"

namespace kx {

// Kinds of StartProgress: the total is the given count, the reader plug-in's block count, the
// line count of the program held in memory, or (any other kind) the file's size in bytes.
constexpr int PROGRESS_FILE_SIZE = 0;
constexpr int PROGRESS_COUNT = 1;
constexpr int PROGRESS_READER_BLOCKS = 2;
constexpr int PROGRESS_MEMORY_LINES = 1000;

constexpr int kProgressRange = 1001;  // the bar's range is 0..kProgressRange
// The bar's colours: the part done and the part still to come.
constexpr platform::Colour kProgressFill = platform::MakeColour(0, 120, 215);
constexpr platform::Colour kProgressTrough = platform::MakeColour(230, 230, 230);

constexpr int PROGRESS_UPDATE_COMMAND = 1;  // the box's update command
constexpr int PROGRESS_ESCAPE_COMMAND = 2;

struct ProgressState {
    platform::WindowId window = platform::NO_WINDOW;  // the box, or the window whose title shows it
    platform::WindowId owner = platform::NO_WINDOW;
    std::uint32_t total = 1;
    double factor = 1000.0;
    int perMille = 0;
    int lastShown = 0;
    int zeroShown = 0;
    std::string label;
    int ticks = 0;
    int interval = 1;
    std::int64_t lastClock = 0;
    platform::Point position;
    std::string text;  // the percentage the box shows
    int barPosition = 0;
    bool active = false;
};
extern ProgressState g_progress;

// In no-display mode the progress also goes to standard error when that is a terminal: one line
// rewritten in place, at most four times a second, ended when the progress ends, so that a long
// unattended run is seen to be alive. g_progressTerminal: -1 ask the system (the start), 0 no,
// 1 yes; g_progressTerminalStream replaces standard error when set (tests).
extern int g_progressTerminal;
extern std::FILE* g_progressTerminalStream;

// The per mille of a counter, rounded half up.
int ProgressPerMille(std::uint32_t counter, double factor);
// "%5.1f%c" of per mille x 0.1 and "%".
std::string FormatPercent(int perMille);

void StartProgressFor(platform::WindowId owner, int kind, int count, const char* path, const char* japanese,
                      const char* english);
void UpdateProgressNow();
void EndProgressNow();
void ReshowProgress(platform::WindowId owner);
// The run variants choose the kind from the NC source.
void StartRunProgress(platform::WindowId owner, const char* ncPath, const char* japanese,
                      const char* english);
void UpdateRunProgress(int ignored);
void EndRunProgress();

// The window procedure of the progress box.
platform::LResult ProgressDlgProc(platform::WindowId window, unsigned message, platform::WParam wParam,
                                  platform::LParam lParam);
constexpr const char* kProgressClassName = "KXPROGRESS";
// Installs the progress functions as the core's progress services.
void InstallProgressServices();
void ResetProgress();

}  // namespace kx
