#pragma once
// The NC line source: hands the interpreter one block at a time from the main program file,
// subprogram files, subprograms stored in the same file (MEMORY run type) or, when a reader
// plug-in owns the program, one path record of that plug-in. Every text line it hands out has
// passed the text replacement, the character check and the block skip, and ends in exactly one
// line feed. Runs on the GUI thread only.

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "model/nc_services.h"

namespace kx {

// The line buffer: at most NC_LINE_MAX characters, always ending in one line feed after a
// successful read. Lines are read at most 255 characters at a time; the rest of a longer line
// arrives as the next line.
extern std::string g_ncLine;
extern int g_lineLen;       // length of g_ncLine as last measured
extern int g_lineNo;        // lines read from the main file (1-based)
extern int g_editorLineNo;  // the main-file line to show in the external editor
// The main program stream of the built-in reader.
extern std::FILE* g_ncFile;

// ---- subprogram levels -------------------------------------------------------------------
constexpr int SUB_LEVEL_MAX = 4;
constexpr int SUB_REPEAT_MAX = 9999;  // runs of one call, as the controllers take them
constexpr std::size_t SUB_NAME_MAX = 31;

struct SubprogramLevel {
    std::string name;           // at most SUB_NAME_MAX characters
    std::FILE* file = nullptr;  // none for an in-memory level
    int inMemory = 0;
    int subIndex = -1;  // entry of g_inFileSubs
    int offset = 0;     // byte offset of the next line inside the subprogram's text
    int lineCounter = 0;
    int repeatsLeft = 0;  // runs still to come after this one (the L word of the call)
};
struct SubprogramStack {
    int level = 0;                                          // 0 main program .. SUB_LEVEL_MAX
    std::array<SubprogramLevel, SUB_LEVEL_MAX + 1> levels;  // entries 1..SUB_LEVEL_MAX are used
};
extern SubprogramStack g_subStack;
extern std::string g_subprogramFolder;  // drive and folder of the NC program, with its separator
extern std::string g_subprogramPath;    // the subprogram file last tried
extern int g_subprogramBaseLine;

// Results of the subprogram pushes.
constexpr int SUB_PUSHED = 1;
constexpr int SUB_NOT_PUSHED = 0;  // all levels in use, or (file calls) the file did not open
constexpr int SUB_REFUSED = -1;    // the name is no plain name of at most 31 characters (NC error 9)

// Opens a subprogram file from the NC program's folder and pushes a file level. Only a plain name
// is taken (no folder separators, not "." or ".."), at most 31 characters, matched
// case-insensitively when the exact name is missing. When the file does not open and
// reportMissing is set, g_ncError becomes NC_ERR_SUBPROGRAM_NOT_FOUND.
int PushSubprogramFile(std::string_view name, bool reportMissing);
// Pushes an in-memory level for entry index of g_inFileSubs.
int PushInFileSubprogram(int index, std::string_view name);
// The subprogram just pushed runs `count` times in all; 0 takes it off again unrun.
void SetSubprogramRepeatCount(int count);
// Return from a subprogram (M99, RTS): a subprogram with runs to come starts again at its first
// line; otherwise its level is popped and the editor shows the line the program goes on at.
// Nothing at level 0.
void ReturnFromSubprogram();

// ---- subprograms stored in the program file ----------------------------------------------
constexpr int IN_FILE_SUB_MAX = 1000;

struct InFileSubprogramIndex {
    // The whole program text, each line (after replacement) followed by one zero byte.
    std::string text;
    int count = 0;
    std::vector<int> oNumbers;  // at most IN_FILE_SUB_MAX entries each
    std::vector<int> offsets;   // of the O line in text
    std::vector<int> lineNos;   // line number of the O line minus one
    std::vector<int> lengths;   // bytes of the subprogram in text
    long long mainLength = 0;   // bytes of the main program (before replacement)
    int loaded = 0;
    std::int64_t fileTime = 0;   // last-write time and size of the file when it was loaded;
    std::uint64_t fileSize = 0;  // clear fileTime to force a reload
};
extern InFileSubprogramIndex g_inFileSubs;

// Builds or refreshes g_inFileSubs from g_ncPath (reloaded when the file's size or last-write
// time changed). Returns 1 when the index is current, 0 with g_ncError set when the program
// could not be read (NC_ERR_PROGRAM_LOAD, NC_ERR_TOO_MANY_SUBPROGRAMS, NC_ERR_LINE_TOO_LONG); the
// index is then empty and the next call tries again.
int LoadProgramIntoMemory();
// Index of the first stored subprogram with that O number, -1 when none.
int FindInFileSubprogram(int oNumber);
// Frees the index and the program text and empties the subprogram stack. The controller
// definition calls it through ResetSubprogramState when it is read (InstallNcHooks).
void FreeSubprogramState();

// ---- look-ahead line queue of the compensation -------------------------------------------
constexpr int LOOK_AHEAD_MAX = 10;
struct LookAheadLineQueue {
    std::array<std::string, LOOK_AHEAD_MAX> lines;
    std::array<int, LOOK_AHEAD_MAX> lineNos{};
    int count = 0;
    int readIndex = 0;
};
extern LookAheadLineQueue g_lookAheadLines;
extern int g_lookAheadServing;  // 1 while the queue hands out pre-read lines
void AdvanceLookAheadLine();

// ---- main program and reader records -----------------------------------------------------
// Opens g_ncPath ("rb") as the main program and takes its folder for the subprogram files; levels
// left open by an earlier run are closed first. Returns 1, or 0 when it does not open.
int OpenNcProgram();
// Closes the main program and every subprogram file.
void CloseNcProgram();

// One KXREADPATH record of the active reader into g_readerRecord; *more 0 when there is none.
void FetchReadPluginRecord(int* more);
// The same into the run's display record.
extern PluginPathRecord g_runReaderRecord;
void FetchReadPluginRecordForRun(int* more);

// The next line (or reader record, or queued look-ahead line): 1 when one is ready, 0 when none
// is (end of a subprogram file, an NC error with g_ncError set, or the end of the program with
// g_ncEndState set).
int ReadNextNcLine();

// Reads one raw line of at most NC_LINE_TEXT_MAX bytes (its line feed included when it fits).
// False at the end of the file with nothing read.
bool ReadRawNcLine(std::FILE* file, std::string& out);

// Puts the line source back to its start-up state (closes the files, empties the index).
void ResetLineSource();

}  // namespace kx
