/*
 * Supplies the interpreter with its next NC line in g_ncLine, or with the next record of a reader
 * plug-in. The top of the subprogram stack decides where a line comes from: the main file at level
 * 0, otherwise a subprogram file or text stored in memory. Loading the program builds the index
 * that stored subprograms are found and pushed from, so it has to come before those calls. At the
 * end of a subprogram's text its level is run again or dropped. ReadNextNcLine returns 0 there
 * too, so a 0 means the end of the program only when g_ncEndState says so.
 */
#include "nc/line_source.h"

#include <algorithm>
#include <charconv>
#include <new>
#include <stdexcept>

#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "nc/controller_view.h"
#include "nc/line_filters.h"
#include "nc/modal_state.h"
#include "nc/move_queues.h"
#include "nc/nc_errors.h"
#include "platform/files.h"

namespace kx {

std::string g_ncLine;
int g_lineLen = 0;
// Counts lines of the main program; lines inside a subprogram are counted in the lineCounter of
// their level.
int g_lineNo = 0;
int g_editorLineNo = 0;
std::FILE* g_ncFile = nullptr;
SubprogramStack g_subStack;
std::string g_subprogramFolder;
std::string g_subprogramPath;
// The line number just before the current subprogram's first line: 0 for a subprogram file, the
// line above the O word for a stored one.
int g_subprogramBaseLine = 0;
InFileSubprogramIndex g_inFileSubs;
LookAheadLineQueue g_lookAheadLines;
int g_lookAheadServing = 0;
PluginPathRecord g_runReaderRecord;

namespace {

// Leaves exactly one line feed at the end, whether the line came with CR and LF, with LF alone or,
// like the last line of some files, with neither.
void NormaliseLineEnd(std::string& line) {
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line.push_back('\n');
}

// Cycle moves or look-ahead lines that are still queued keep the end pending, although the source
// has no more to read.
bool EndIsPending() {
    return g_cycleSeq.count != 0 || g_lookAheadLines.count != 0;
}

void SetEndOfProgram() {
    g_distanceMode = 0;
    g_ncEndState = EndIsPending() ? NC_END_PENDING : NC_END;
}

bool EditorMayJump() {
    return g_runCore.runMode > 0 && g_editorWindowOpen != 0 && g_editorCanJump != 0;
}

// Leaves the current subprogram level: its file is closed and its entry cleared.
void PopSubprogramLevel() {
    // Level 0 is the main program, which has no entry to close here. A stored subprogram has no
    // file of its own, so for it just the entry is cleared.
    const int level = g_subStack.level;
    if (level <= 0) return;
    SubprogramLevel& entry = g_subStack.levels[static_cast<std::size_t>(level)];
    if (entry.file != nullptr) std::fclose(entry.file);
    entry = SubprogramLevel{};
    g_subStack.level = level - 1;
}

// Starts the level's subprogram again at its first line when the call asked for more runs.
bool RestartSubprogramLevel(SubprogramLevel& entry) {
    // repeatsLeft holds the runs still to come after the present one, so 0 means that the level is
    // finished.
    if (entry.repeatsLeft <= 0) return false;
    if (entry.inMemory != 0) {
        const int idx = entry.subIndex;
        if (idx < 0 || idx >= g_inFileSubs.count) return false;
        entry.offset = 0;
        // The stored number is one less than that of the O line, because the counter is raised
        // before each line is used.
        entry.lineCounter = g_inFileSubs.lineNos[static_cast<std::size_t>(idx)];
    } else {
        if (entry.file == nullptr || std::fseek(entry.file, 0, SEEK_SET) != 0) return false;
        std::clearerr(entry.file);
        entry.lineCounter = 0;
    }
    --entry.repeatsLeft;
    g_subprogramBaseLine = entry.lineCounter;
    return true;
}

// The end of a level's text (a file or stored subprogram without M99): the next run, or back to
// the calling level.
void EndSubprogramText(SubprogramLevel& entry) {
    if (!RestartSubprogramLevel(entry)) PopSubprogramLevel();
}

// With loaded back at 0, the next LoadProgramIntoMemory reads the file again even if its time and
// size are the same.
void ClearIndex() {
    g_inFileSubs.text.clear();
    g_inFileSubs.text.shrink_to_fit();
    g_inFileSubs.count = 0;
    g_inFileSubs.oNumbers.clear();
    g_inFileSubs.offsets.clear();
    g_inFileSubs.lineNos.clear();
    g_inFileSubs.lengths.clear();
    g_inFileSubs.mainLength = 0;
    g_inFileSubs.loaded = 0;
    g_inFileSubs.fileTime = 0;
    g_inFileSubs.fileSize = 0;
}

// The next line of an in-memory level into g_ncLine. False when the subprogram's stored text is
// used up (its M99 may have been skipped): the level then ends like a subprogram file.
bool ReadInMemoryLine(SubprogramLevel& entry) {
    // The offset counts from the start of the subprogram, and a zero byte ends each stored line.
    // For "O10", "G1X5" and "M99" the stored length is 4 + 5 + 4 = 13; the offset goes 0, 4, 9,
    // 13, and at 13 the text is used up.
    const int idx = entry.subIndex;
    if (idx < 0 || idx >= g_inFileSubs.count) return false;
    const std::size_t start = static_cast<std::size_t>(g_inFileSubs.offsets[static_cast<std::size_t>(idx)]);
    const std::size_t length = static_cast<std::size_t>(g_inFileSubs.lengths[static_cast<std::size_t>(idx)]);
    const std::size_t end = std::min(start + length, g_inFileSubs.text.size());
    const std::size_t pos = start + static_cast<std::size_t>(entry.offset);
    if (entry.offset < 0 || pos >= end) return false;
    std::size_t zero = g_inFileSubs.text.find('\0', pos);
    if (zero == std::string::npos || zero > end) zero = end;
    const std::size_t n = std::min(zero - pos, static_cast<std::size_t>(NC_LINE_TEXT_MAX));
    g_ncLine.assign(g_inFileSubs.text, pos, n);
    g_ncLine.push_back('\n');
    g_lineLen = static_cast<int>(g_ncLine.size());
    ++entry.lineCounter;
    g_editorLineNo = entry.lineCounter;
    // With compensation on, the move being handed out lies behind the line being read, so its line
    // number must not advance with the reading.
    if (g_compState == COMP_OFF) ++g_move.lineNo;
    if (EditorMayJump()) {
        // Offset 0 is the start of a run of the subprogram, where the editor has to jump; later
        // lines just follow on.
        if (entry.offset == 0)
            EditorJumpToLine(g_editorKind, g_editorLineNo, 0);
        else
            EditorFollowLine(g_editorKind, g_editorLineNo);
    }
    entry.offset += static_cast<int>(zero - pos) + 1;  // the line and its zero byte
    return true;
}

bool IsWordLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Position of the first letter, "(" or ";" of a line, or of its line feed; npos when none.
std::size_t FirstWordPosition(std::string_view line, std::size_t from) {
    for (std::size_t i = from; i < line.size(); ++i) {
        const char c = line[i];
        if (IsWordLetter(c) || c == '(' || c == ';' || c == '\n') return i;
    }
    return std::string_view::npos;
}

// Reads the number behind an address letter: " 0010 (" gives 10 and "-12" gives -12. No digits, a
// second sign or a value too large for an int gives 0.
int LeadingInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Digits must follow the one sign: from_chars would take a second "-" itself.
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return 0;
    int value = 0;
    const auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    (void)ptr;
    if (ec != std::errc()) return 0;
    return negative ? -value : value;
}

// The main program lasts until a line with M30 or M02. After that an O word opens a subprogram,
// and M99, or RTS in the OSP dialect, closes and records it. An O word or M99 before the first end
// code therefore creates no entry.
enum class IndexState { Main, Between, Inside };

// Reads the program file into the index. Returns 0 with g_ncError set on failure.
int BuildIndex(std::FILE* file) {
    std::string line;
    IndexState state = IndexState::Main;
    int lineCount = 0;
    int subStart = 0;
    int subLength = 0;
    int subONumber = 0;
    int subOLine = 0;
    while (ReadRawNcLine(file, line)) {
        ++lineCount;
        // Takes the raw length before replacement, and includes the line with the end code because
        // the state changes further down.
        if (g_inFileSubs.count == 0 && state == IndexState::Main)
            g_inFileSubs.mainLength += static_cast<long long>(line.size());
        int len = static_cast<int>(line.size());
        // Replaced before the line is examined, so that O and M words are recognised in their
        // final form and the stored text needs no replacement when it is read later.
        if (ApplyReplacementPairs(&len, line, ncfg::ReplaceFrom(), ncfg::ReplaceTo()) == 0) return 0;
        NormaliseLineEnd(line);
        // Offsets and lengths are kept as int, so the whole text must stay within that range.
        if (g_inFileSubs.text.size() + line.size() > static_cast<std::size_t>(INT32_MAX)) {
            g_ncError = NC_ERR_PROGRAM_LOAD;
            return 0;
        }
        const int offset = static_cast<int>(g_inFileSubs.text.size());
        const int lineLength = static_cast<int>(line.size());
        g_inFileSubs.text += line;

        std::size_t pos = FirstWordPosition(line, 0);
        char c = pos == std::string::npos ? '\n' : line[pos];
        // A sequence number is stepped over: "N100 O2000" is judged by its O word, with "2000" as
        // the rest.
        if (c == 'N' || c == 'n') {
            pos = FirstWordPosition(line, pos + 1);
            c = pos == std::string::npos ? '\n' : line[pos];
        }
        const std::string_view rest =
            pos == std::string::npos ? std::string_view() : std::string_view(line).substr(pos + 1);
        if (c == 'O' && state != IndexState::Main) {
            // The O line belongs to the stored text. Another O word before the closing word starts
            // afresh here, and the unfinished subprogram gets no entry.
            subONumber = LeadingInt(rest);
            subLength = lineLength;
            subStart = offset;
            subOLine = lineCount;
            state = IndexState::Inside;
            continue;
        }
        bool closes = false;
        if (c == 'M') {
            subLength += lineLength;
            if (rest.substr(0, 2) == "30" || rest.substr(0, 2) == "02") {
                state = IndexState::Between;
            } else if (rest.substr(0, 2) == "99" && state == IndexState::Inside) {
                closes = true;
            }
        } else if (c == 'R' && rest.substr(0, 2) == "TS" && state == IndexState::Inside &&
                   ncfg::OspDialect()) {
            closes = true;  // RTS closes the subprogram without its own line
        } else {
            subLength += lineLength;
        }
        // An M99 line is part of the stored length and reaches the interpreter. RTS is left out,
        // so such a subprogram ends when its text runs out.
        if (closes) {
            if (g_inFileSubs.count >= IN_FILE_SUB_MAX) {
                g_ncError = NC_ERR_TOO_MANY_SUBPROGRAMS;
                return 0;
            }
            g_inFileSubs.oNumbers.push_back(subONumber);
            g_inFileSubs.offsets.push_back(subStart);
            g_inFileSubs.lineNos.push_back(subOLine - 1);
            g_inFileSubs.lengths.push_back(subLength);
            ++g_inFileSubs.count;
            state = IndexState::Between;
        }
    }
    if (std::ferror(file) != 0) {
        g_ncError = NC_ERR_PROGRAM_LOAD;
        return 0;
    }
    // Each line end becomes one zero byte of the same size, so the offsets and lengths recorded
    // above stay valid.
    for (char& ch : g_inFileSubs.text)
        if (ch == '\r' || ch == '\n') ch = '\0';
    return 1;
}

}  // namespace

// Reads up to 255 characters, line feed included. A line of 300 characters comes back as 255 and
// then as 45 with the line feed, and callers count two lines. A last line without a line feed is
// still returned. A read error ends the input just as the end of the file does, which is why
// BuildIndex asks ferror afterwards.
bool ReadRawNcLine(std::FILE* file, std::string& out) {
    out.clear();
    if (file == nullptr) return false;
    // The stream is locked once for the line: a lock taken for every character was a large part
    // of reading a program of short lines.
    flockfile(file);
    while (out.size() < static_cast<std::size_t>(NC_LINE_TEXT_MAX)) {
        const int c = getc_unlocked(file);
        if (c == EOF) break;
        out.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    funlockfile(file);
    return !out.empty();
}

// SUB_REFUSED means that the name itself is unusable and an error is set. SUB_NOT_PUSHED covers a
// full stack, which sets no error, and a file that cannot be opened, which sets one only when
// reportMissing is on. The stack changes only after the file is open, so a failed call leaves the
// current level in force.
int PushSubprogramFile(std::string_view name, bool reportMissing) {
    if (g_subStack.level >= SUB_LEVEL_MAX) return SUB_NOT_PUSHED;
    if (name.size() > SUB_NAME_MAX || !platform::IsPlainFileName(name)) {
        g_ncError = NC_ERR_SUBPROGRAM_NAME;
        g_ncErrorName.assign(name.substr(0, kNcPathMax));
        return SUB_REFUSED;
    }
    g_subprogramPath = platform::JoinPaths(g_subprogramFolder, name);
    std::FILE* file = nullptr;
    if (const auto onDisk = platform::ResolveCaseInsensitive(g_subprogramPath)) {
        // A folder of that name is no subprogram.
        if (platform::FileExists(*onDisk)) file = platform::OpenForRead(*onDisk);
    }
    if (file == nullptr) {
        if (reportMissing) {
            g_ncError = NC_ERR_SUBPROGRAM_NOT_FOUND;
            g_ncErrorName.assign(name);
        }
        return SUB_NOT_PUSHED;
    }
    const int level = ++g_subStack.level;
    SubprogramLevel& entry = g_subStack.levels[static_cast<std::size_t>(level)];
    entry = SubprogramLevel{};
    entry.name.assign(name);
    entry.file = file;
    g_subprogramBaseLine = 0;
    return SUB_PUSHED;
}

// The level keeps an index and an offset into g_inFileSubs, not a copy of the text, so the index
// must not be rebuilt while the level is in use.
int PushInFileSubprogram(int index, std::string_view name) {
    if (g_subStack.level >= SUB_LEVEL_MAX) return SUB_NOT_PUSHED;
    if (index < 0 || index >= g_inFileSubs.count) return SUB_NOT_PUSHED;
    if (name.size() > SUB_NAME_MAX) {
        g_ncError = NC_ERR_SUBPROGRAM_NAME;
        g_ncErrorName.assign(name.substr(0, kNcPathMax));
        return SUB_REFUSED;
    }
    const int level = ++g_subStack.level;
    SubprogramLevel& entry = g_subStack.levels[static_cast<std::size_t>(level)];
    entry = SubprogramLevel{};
    entry.name.assign(name);
    entry.inMemory = 1;
    entry.subIndex = index;
    entry.lineCounter = g_inFileSubs.lineNos[static_cast<std::size_t>(index)];
    g_subprogramBaseLine = entry.lineCounter;
    return SUB_PUSHED;
}

// Applies to the level on top, so it has to follow the push directly. A count of 3 stores 2: the
// ends of the first and second runs each use one up, and the end of the third returns to the
// caller. A count of 0 or less drops the level before any line of it is read.
void SetSubprogramRepeatCount(int count) {
    const int level = g_subStack.level;
    if (level <= 0 || level > SUB_LEVEL_MAX) return;
    if (count <= 0) {
        PopSubprogramLevel();
        return;
    }
    g_subStack.levels[static_cast<std::size_t>(level)].repeatsLeft = count - 1;
}

void ReturnFromSubprogram() {
    if (g_subStack.level <= 0 || g_subStack.level > SUB_LEVEL_MAX) return;
    // While runs are left the level stays on the stack, and the next line read is its first one
    // again.
    if (RestartSubprogramLevel(g_subStack.levels[static_cast<std::size_t>(g_subStack.level)])) return;
    PopSubprogramLevel();
    const int level = g_subStack.level;
    // Back at the caller, the editor line is taken from the counter that belongs to that level.
    // When the caller is itself a subprogram file, the editor stays where it is.
    if (level == 0) {
        g_editorLineNo = g_lineNo;
    } else if (g_subStack.levels[static_cast<std::size_t>(level)].inMemory != 0) {
        g_editorLineNo = g_subStack.levels[static_cast<std::size_t>(level)].lineCounter;
    } else {
        return;
    }
    if (EditorMayJump()) EditorJumpToLine(g_editorKind, g_editorLineNo, 0);
}

int LoadProgramIntoMemory() {
    if (ActiveReaderPlugin() != nullptr) return 1;
    // Time and size are taken before the file is read, so a change made during the reading shows
    // up as a difference at the next call and the file is loaded again.
    const auto time = platform::LastWriteTime(g_ncPath);
    const auto size = platform::FileSize(g_ncPath);
    if (!time || !size || !platform::FileExists(g_ncPath)) {
        ClearIndex();
        g_ncError = NC_ERR_PROGRAM_LOAD;
        return 0;
    }
    if (g_inFileSubs.loaded != 0 && g_inFileSubs.fileTime == *time && g_inFileSubs.fileSize == *size)
        return 1;
    ClearIndex();
    std::FILE* file = platform::OpenForRead(g_ncPath);
    if (file == nullptr) {
        g_ncError = NC_ERR_PROGRAM_LOAD;
        return 0;
    }
    GetFolderPart(platform::NormalizeSeparators(g_ncPath), g_subprogramFolder);
    int ok = 0;
    // Growing the text or the lists can run out of memory. Catching that here lets the file be
    // closed below and turns the failure into an ordinary load error.
    try {
        g_inFileSubs.text.reserve(static_cast<std::size_t>(*size) + 1);
        ok = BuildIndex(file);
    } catch (const std::bad_alloc&) {
        g_ncError = NC_ERR_PROGRAM_LOAD;
        ok = 0;
    } catch (const std::length_error&) {
        g_ncError = NC_ERR_PROGRAM_LOAD;
        ok = 0;
    }
    std::fclose(file);
    if (ok == 0) {
        // A failed build leaves part of the entries behind; they are dropped so that no call can
        // find them.
        ClearIndex();
        return 0;
    }
    g_inFileSubs.loaded = 1;
    g_inFileSubs.fileTime = *time;
    g_inFileSubs.fileSize = *size;
    return 1;
}

// When an O number occurs twice, the first one in the file is found; -1 means none.
int FindInFileSubprogram(int oNumber) {
    for (int i = 0; i < g_inFileSubs.count; ++i)
        if (g_inFileSubs.oNumbers[static_cast<std::size_t>(i)] == oNumber) return i;
    return -1;
}

void FreeSubprogramState() {
    ClearIndex();
    while (g_subStack.level > 0) PopSubprogramLevel();
    // The levels are popped first because that closes their files; overwriting the stack earlier
    // would lose the open handles.
    g_subStack = SubprogramStack{};
    g_subprogramFolder.clear();
    g_subprogramPath.clear();
    g_subprogramBaseLine = 0;
}

void AdvanceLookAheadLine() {
    LookAheadLineQueue& q = g_lookAheadLines;
    if (q.count <= 0) return;
    if (q.count == 1) {
        g_lookAheadServing = 0;
        q.readIndex = 0;
    } else {
        ++q.readIndex;
        if (q.readIndex > q.count - 1 || q.readIndex >= LOOK_AHEAD_MAX) {
            const int last = std::min(q.count, LOOK_AHEAD_MAX) - 1;
            q.lines[0] = q.lines[static_cast<std::size_t>(last)];
            q.lineNos[0] = q.lineNos[static_cast<std::size_t>(last)];
            q.count = 1;
            q.readIndex = 0;
            g_lookAheadServing = 0;
        }
    }
    if (g_runCore.runMode > 0 && g_editorWindowOpen != 0 && q.readIndex > 0)
        EditorFollowLine(g_editorKind, q.lineNos[static_cast<std::size_t>(q.readIndex)]);
}

int OpenNcProgram() {
    // A program starts at its main level: levels left by an abandoned run are closed, not read on.
    CloseNcProgram();
    if (!platform::FileExists(g_ncPath)) return 0;
    g_ncFile = platform::OpenForRead(g_ncPath);
    if (g_ncFile == nullptr) return 0;
    GetFolderPart(platform::NormalizeSeparators(g_ncPath), g_subprogramFolder);
    return 1;
}

// Closes the files of all levels and of the main program but keeps the in-memory index, so
// reopening an unchanged program needs no new load.
void CloseNcProgram() {
    while (g_subStack.level > 0) PopSubprogramLevel();
    if (g_ncFile != nullptr) {
        std::fclose(g_ncFile);
        g_ncFile = nullptr;
    }
}

namespace {

void FetchRecordInto(PluginPathRecord& record, int* more) {
    *more = 0;
    const ReaderPluginEntries* reader = ActiveReaderPlugin();
    if (reader == nullptr || reader->path == nullptr) return;
    // Stays 0 when the plug-in gives no line number; ReadNextNcLine then counts the records
    // itself.
    int lineNo = 0;
    int colour = g_pluginPathColour;
    // The plug-in writes into a copy that starts with the previous values, so fields it leaves
    // alone carry over from record to record.
    PluginPathRecord r = record;
    reader->path(&lineNo, &r.code, r.point, r.target, r.centre, &r.plane, &r.feed, g_pluginMoveData.data(),
                 &colour, more);
    // A call that reports no record leaves the record of the previous call in force.
    if (*more == 0) return;
    record = r;
    g_readerLineNo = lineNo;
    g_pluginPathColour = colour;
}

}  // namespace

void FetchReadPluginRecord(int* more) {
    FetchRecordInto(g_readerRecord, more);
}

// Works on a record of its own, so the values carried over do not mix with those in
// g_readerRecord; line number and colour are shared by both.
void FetchReadPluginRecordForRun(int* more) {
    FetchRecordInto(g_runReaderRecord, more);
}

int ReadNextNcLine() {
    // The first call after a pause reads nothing: it clears the flag, and the line already in
    // g_ncLine is used again.
    if (g_runCore.runPaused != 0) {
        g_runCore.runPaused = 0;
        return 1;
    }
    if (const ReaderPluginEntries* reader = ActiveReaderPlugin()) {
        int more = 0;
        FetchReadPluginRecord(&more);
        if (reader->totalBlock != nullptr) AddProgress(1);
        if (more == 0) {
            SetEndOfProgram();
            return 0;
        }
        if (g_readerLineNo != 0)
            g_lineNo = g_readerLineNo;
        else
            ++g_lineNo;
        if (g_compState == COMP_OFF) {
            if (g_readerLineNo != 0)
                g_move.lineNo = g_readerLineNo;
            else
                ++g_move.lineNo;
        }
        return 1;
    }
    const bool preRead = ncfg::PreReadOn();
    if (preRead) {
        LookAheadLineQueue& q = g_lookAheadLines;
        // While queued lines are left behind the read position, no new line is needed. At the last
        // one the queue is folded to a single entry and reading goes on below.
        if (g_compState == COMP_LOOKAHEAD_ON && g_lookAheadServing != 0) {
            if (q.count > 1 && q.readIndex < q.count - 1) return 1;
            if (q.readIndex == q.count - 1) AdvanceLookAheadLine();
        }
        // The cancel element needs no new line; a pending cancel still reads on to its move.
        if (g_compState == COMP_LOOKAHEAD_CANCEL_NEXT) return 1;
    }
    for (;;) {
        bool inMemoryLine = false;
        const int level = g_subStack.level;
        if (level > 0) {
            SubprogramLevel& entry = g_subStack.levels[static_cast<std::size_t>(level)];
            if (entry.inMemory != 0) {
                // The level is restarted or popped, and 0 is returned without an error or an end
                // state. The next call reads from whichever level is then on top.
                if (!ReadInMemoryLine(entry)) {
                    EndSubprogramText(entry);
                    return 0;
                }
                inMemoryLine = true;
            } else {
                if (!ReadRawNcLine(entry.file, g_ncLine)) {
                    EndSubprogramText(entry);
                    return 0;
                }
                ++entry.lineCounter;
                if (g_compState == COMP_OFF) ++g_move.lineNo;
                g_lineLen = static_cast<int>(g_ncLine.size());
            }
        } else {
            if (!ReadRawNcLine(g_ncFile, g_ncLine)) {
                SetEndOfProgram();
                return 0;
            }
            ++g_lineNo;
            if (g_compState == COMP_OFF) ++g_move.lineNo;
            // With look-ahead lines queued, the line being read is ahead of the one being worked
            // on, so AdvanceLookAheadLine moves the editor instead.
            if (g_runCore.runMode > 0 && g_editorWindowOpen != 0 && (!preRead || g_lookAheadLines.count == 0))
                EditorFollowLine(g_editorKind, g_lineNo);
            if (ncfg::ProgressBarOn()) AddProgress(static_cast<int>(g_ncLine.size()));
            g_lineLen = static_cast<int>(g_ncLine.size());
        }
        // Lines held in memory were replaced when the program was loaded; replacing them again
        // would apply a lengthening pair twice.
        if (!inMemoryLine && ApplyReplacementTable(&g_lineLen, g_ncLine) == 0) {
            // The refused line still gets its line end and a matching length, so g_ncLine and
            // g_lineLen agree when the error is handled.
            NormaliseLineEnd(g_ncLine);
            g_lineLen = static_cast<int>(g_ncLine.size());
            return 0;
        }
        if (ncfg::CodeCheckOn()) {
            int column = 0;
            // Comes before the skip test, so a line that the block skip would leave out must pass
            // the check as well.
            if (CheckNcLineCharacters(g_ncLine, &column) != 0) {
                NormaliseLineEnd(g_ncLine);
                g_lineLen = static_cast<int>(g_ncLine.size());
                return 0;
            }
        }
        // A skipped line has already been counted in the line numbers, so the numbering still
        // matches the file.
        if (g_blockSkipAny != 0 && IsBlockSkipped() != 0) continue;
        NormaliseLineEnd(g_ncLine);
        g_lineLen = static_cast<int>(g_ncLine.size());
        return 1;
    }
}

// Goes further than CloseNcProgram: the index is dropped too, so the next load reads the program
// from disk again.
void ResetLineSource() {
    CloseNcProgram();
    FreeSubprogramState();
    g_ncLine.clear();
    g_lineLen = 0;
    g_lineNo = 0;
    g_editorLineNo = 0;
    g_lookAheadLines = LookAheadLineQueue{};
    g_lookAheadServing = 0;
    g_runReaderRecord = PluginPathRecord{};
}

}  // namespace kx
