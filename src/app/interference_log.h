#pragma once
// Interference during a run: which kinds a sub-step met (rapid into material, too fast, the
// holder, the taper, the attachment, the part above the flute length, the tip width, a cut with
// the spindle standing), whether the run ends with its alarm or pauses at the next block, and the
// two logs: interference.txt (one entry per move) and, only when that file already exists,
// interference2.txt (one line per interfering sub-step). GUI thread only.

#include <cstdint>
#include <cstdio>

namespace kx {

// The kinds met in the current move, one byte each in this order.
struct InterferenceKinds {
    std::uint8_t rapid = 0;
    std::uint8_t arbor = 0;
    std::uint8_t overLength = 0;
    std::uint8_t overChip = 0;
    std::uint8_t taper = 0;
    std::uint8_t tooFast = 0;
    std::uint8_t spindleStop = 0;
    std::uint8_t attachment = 0;
};
extern InterferenceKinds g_interferenceKinds;

extern std::FILE* g_interferenceLog;  // the one open log, either file
extern int g_interference2Active;     // 1 while the log is interference2.txt
extern int g_lastInterference2Line;   // line of the last entry head in interference2.txt

constexpr const char* kInterferenceLogName = "interference.txt";
constexpr const char* kInterference2LogName = "interference2.txt";

// 1 when a kind met at this sub-step has its check at the alarm value.
int IsInterferenceAlarm();
// 1 when the run must end with an alarm, 0 when it may pause and log (notes the kinds met).
int EvaluateInterference();
// The entry of the move in interference.txt (the log is created at the run's first entry).
void WriteInterferenceEntry();
// Opens interference2.txt for this run when a pause-form kind is met and the file exists;
// answers 1 when the second-form log is active and open.
int OpenInterference2Log();
// The entry head (once per NC line), the kind words, ":", and the sub-step's position.
void WriteInterference2Entry(int step, int count, const double point[3]);
// The end of a run (and of the abort of a paused one): the kinds are cleared, the log closed and
// opened in its viewer (with a display and unless the command line asked not to), and the choice
// of the second form is dropped, so the next run (a fast one too) starts from interference.txt.
// The interpreter's reset at every run start calls it through the core's hook.
void CloseInterferenceLogFile();

void InstallInterferenceLog();
void ResetInterferenceLog();

}  // namespace kx
