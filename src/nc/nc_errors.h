#pragma once
// NC error codes of the interpreter and their texts. Any code above 0 in g_ncError ends the run
// or the pre-scan; the alarm catalogue shows code n as alarm 100 + n.

#include <string>

namespace kx {

enum NcErrorCode : int {
    NC_ERR_NONE = 0,
    NC_ERR_ARC_RADIUS = 1,
    NC_ERR_ZERO_FEED = 2,
    NC_ERR_NO_START_CODE = 3,
    NC_ERR_BAD_CHAR = 4,
    NC_ERR_DOUBLE_POINT = 5,
    NC_ERR_REVERSE_ARC = 6,
    NC_ERR_OVER_OFFSET = 7,
    // NC text is outside input: what does not fit the interpreter's limits is refused with one of
    // these instead of being cut short or read past its end.
    NC_ERR_SUBPROGRAM_NOT_FOUND = 8,   // a called subprogram file does not exist or cannot be opened
    NC_ERR_SUBPROGRAM_NAME = 9,        // a subprogram name that is too long or not a plain file name
    NC_ERR_TOO_MANY_SUBPROGRAMS = 10,  // more stored subprograms in one file than the index holds
    NC_ERR_LINE_TOO_LONG = 11,         // a text replacement made the line longer than the line buffer
    NC_ERR_PROGRAM_LOAD = 12,          // the program could not be read into memory
    // Raised by the block interpreter: a number from the program that indexes a table (offset,
    // work system, F code, reference point, subprogram, repeat count) is outside it, or a code
    // changes the meaning of the program in a way the simulation does not follow (inch input).
    // g_ncErrorName holds the word ("D1200", "G20").
    NC_ERR_NUMBER_RANGE = 20,
    NC_ERR_UNSUPPORTED_CODE = 21,
    // A NURBS curve the program does not give whole and sound (order, point and knot counts,
    // knots that go down, weights not above 0); g_ncErrorName says what.
    NC_ERR_NURBS_DATA = 22,
    // More blocks without plane motion follow each other under cutter compensation than the
    // compensation can hold back while it looks for the next element.
    NC_ERR_COMP_QUEUE_FULL = 23,
};

// The error of the last block; 0 none. Reset by ResetInterpreter.
extern int g_ncError;
// Column (1-based) and character of errors 4 and 5, read by the alarm catalogue.
extern int g_badCharPos;
extern char g_badChar;
// The name the run and the alarm catalogue use for the column.
inline int& g_badCharColumn = g_badCharPos;
// The subprogram name of errors 8 and 9 (for the message).
extern std::string g_ncErrorName;

// The message of an NC error in the language picked by `english`, filled with the column,
// character, line number or name it needs ("%d"%c" - Invalid Character!"). `lineNo` is the main
// program line for the codes that show it, `startChar` the start code of code 3. Empty for a
// code without a message.
std::string FormatNcErrorMessage(int code, bool english, int lineNo, char startChar);

}  // namespace kx
