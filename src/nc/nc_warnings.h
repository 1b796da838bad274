#pragma once
// Warnings of the interpreter: words it reads past without evaluating them (macro calls, "#"
// variables, "[" expressions), feed modes it does not follow (inverse time, per revolution), and
// compensated paths it could not check. The program still runs, but its moves, feeds or times may
// differ from the machine's, so the run reports the first such event with its line.

#include <string>

namespace kx {

enum NcWarningCode : int {
    NC_WARN_NONE = 0,
    NC_WARN_MACRO_CALL = 1,  // G65, G66, G67: the rest of the block is not interpreted
    NC_WARN_VARIABLE = 2,    // "#": the word reads as 0
    NC_WARN_EXPRESSION = 3,  // "[": the word reads as 0
    // G93, G95: the path is cut as programmed, its F words are taken as mm/min
    NC_WARN_INVERSE_TIME_FEED = 4,
    NC_WARN_FEED_PER_REVOLUTION = 5,
    // G00MODE ASYNC2 with a rapid rate or acceleration of 0 for a moving axis: the rapid is
    // moved straight
    NC_WARN_RAPID_PROFILE = 6,
    // Cutter compensation without its checks: an offset arc whose radius turned negative (CHECK
    // REVERSE ARC off) is cut reversed; an inside corner whose offset elements do not meet (CHECK
    // RADIUS OFFSET off) is bridged by a straight move. The path is the machine's, but unchecked.
    NC_WARN_REVERSE_OFFSET_ARC = 7,
    NC_WARN_UNCHECKED_INTERFERENCE = 8,
};

extern int g_ncWarning;       // the first warning of the run, 0 none
extern int g_ncWarningLine;   // its line (main program or subprogram level counter)
extern int g_ncWarningCount;  // blocks that raised one

// Records a warning; the first one of a run is kept with its line.
void NoteNcWarning(int code);
// The text of the kept warning in the picked language, empty when there is none.
std::string FormatNcWarningMessage(bool english);
void ResetNcWarnings();

}  // namespace kx
