/*
 * Feeds small programs through ReadNextNcLine and checks the lines handed out, the line counters
 * and the end state. Lines come from a program file, from subprogram files beside it, from
 * subprograms held in memory behind M30, or from a reader plugin. The tests take the interpreter's
 * part: they push a subprogram after its M98 line was read and return from it at M99. Path,
 * counters, subprogram stack and error code are globals, so a program is loaded and opened before
 * it is read, and error codes are cleared between cases.
 */
#include "nc/line_source.h"

#include <filesystem>
#include <string>
#include <vector>

#include "nc/modal_state.h"
#include "nc/move_queues.h"
#include "nc/nc_errors.h"
#include "nc_fixture.h"
#include "support/test_support.h"

namespace kx {
namespace {

struct EditorCall {
    char kind;  // 'f' follow, 'j' jump
    int line;
};
// The recorders are free functions without access to the fixture, so the calls are gathered at
// file level and SetUp has to empty the list for each test.
std::vector<EditorCall> g_editorCalls;
void RecordFollow(int, int line) {
    g_editorCalls.push_back({'f', line});
}
void RecordJump(int, int line, int) {
    g_editorCalls.push_back({'j', line});
}

class LineSource : public test::NcTest {
  protected:
    // This override replaces the base version, which therefore has to be called explicitly.
    void SetUp() override {
        NcTest::SetUp();
        g_editorCalls.clear();
    }
    // Opens a main program written into the temporary folder.
    void OpenMain(const std::string& text) {
        g_ncPath = dir.write("main.nc", text);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(OpenNcProgram(), 1);
    }
    // The lines handed out until the main program ends (a 0 answer inside a subprogram is
    // recorded as "<0>").
    std::vector<std::string> ReadAll(int limit = 100) {
        // The limit counts calls, not lines, so "<0>" answers use it up too. It keeps a reader
        // that never ends from hanging the test.
        std::vector<std::string> out;
        while (limit-- > 0) {
            if (ReadNextNcLine() == 1) {
                out.push_back(g_ncLine);
            } else if (g_ncEndState != 0 || g_ncError != 0) {
                break;
            } else {
                out.push_back("<0>");
            }
        }
        return out;
    }
    test::TempDir dir;
};

TEST_F(LineSource, SplitsLongLinesAndNormalisesLineEnds) {
    // The text has four lines but five are handed out: the 300 As are cut into 255 and 45, each
    // piece gets its own line feed, and the counter takes each piece as a line. A carriage return
    // is dropped, and the last line gets the line feed it lacks.
    OpenMain(std::string(300, 'A') + "\r\nB\r\n\nABC");
    const std::vector<std::string> expected = {std::string(255, 'A') + "\n", std::string(45, 'A') + "\n",
                                               "B\n", "\n", "ABC\n"};
    EXPECT_EQ(ReadAll(), expected);
    EXPECT_EQ(g_lineNo, 5);
    EXPECT_EQ(g_move.lineNo, 5);
    EXPECT_EQ(g_ncEndState, NC_END);
    EXPECT_EQ(g_ncError, 0);
}

TEST_F(LineSource, EndIsPendingWhileACycleSequenceRemains) {
    OpenMain("G01\n");
    ASSERT_EQ(ReadNextNcLine(), 1);
    g_distanceMode = 1;
    // With steps of a cycle still waiting, running out of lines gives only the pending end state.
    // The distance mode is reset to 0 by that same read.
    g_cycleSeq.count = 3;
    EXPECT_EQ(ReadNextNcLine(), 0);
    EXPECT_EQ(g_ncEndState, NC_END_PENDING);
    EXPECT_EQ(g_distanceMode, 0);
}

TEST_F(LineSource, SubprogramFileWithoutM99EndsAtItsEndOfFile) {
    dir.write("SUB1", "X1\nX2");
    OpenMain("G01\nM98<SUB1>\nG02\n");
    ASSERT_EQ(ReadNextNcLine(), 1);
    ASSERT_EQ(ReadNextNcLine(), 1);
    // Reading the M98 line does not call anything; the level is opened by this push.
    ASSERT_EQ(PushSubprogramFile("sub1", true), SUB_PUSHED);  // matched ignoring case
    // The "<0>" is the read that finds the subprogram's end and closes its level; the next read
    // goes on in the main program.
    const std::vector<std::string> expected = {"X1\n", "X2\n", "<0>", "G02\n"};
    EXPECT_EQ(ReadAll(), expected);
    // The main counter sees only G01, M98 and G02; X1 and X2 bring the counter in g_move to 5.
    EXPECT_EQ(g_lineNo, 3);
    EXPECT_EQ(g_move.lineNo, 5);  // every line at any level
    EXPECT_EQ(g_subStack.level, 0);
    EXPECT_EQ(g_ncError, 0);
}

TEST_F(LineSource, SubprogramNamesArePlainNamesInTheProgramFolder) {
    std::filesystem::create_directory(dir.path() + "inner");
    // The file really exists, so "inner/SUB" is refused for its name and not because nothing was
    // found.
    dir.write("inner/SUB", "X1\n");
    OpenMain("G01\n");
    struct Case {
        std::string name;
        int result;
        int error;
    };
    const std::vector<Case> cases = {
        {"../main.nc", SUB_REFUSED, NC_ERR_SUBPROGRAM_NAME},
        {"inner/SUB", SUB_REFUSED, NC_ERR_SUBPROGRAM_NAME},
        {"inner\\SUB", SUB_REFUSED, NC_ERR_SUBPROGRAM_NAME},
        {"..", SUB_REFUSED, NC_ERR_SUBPROGRAM_NAME},
        {"inner", SUB_NOT_PUSHED, NC_ERR_SUBPROGRAM_NOT_FOUND},  // a folder is no subprogram
        {std::string(32, 'S'), SUB_REFUSED, NC_ERR_SUBPROGRAM_NAME},
        {"MISSING", SUB_NOT_PUSHED, NC_ERR_SUBPROGRAM_NOT_FOUND},
    };
    for (const auto& c : cases) {
        g_ncError = 0;
        EXPECT_EQ(PushSubprogramFile(c.name, true), c.result) << c.name;
        EXPECT_EQ(g_ncError, c.error) << c.name;
        EXPECT_EQ(g_subStack.level, 0) << c.name;
    }
    g_ncError = 0;
    // With false as second argument a missing file gives the same answer but sets no error, so a
    // caller can try a name quietly.
    EXPECT_EQ(PushSubprogramFile("MISSING", false), SUB_NOT_PUSHED);
    EXPECT_EQ(g_ncError, 0);
    // Only the error code is passed in; the name in brackets is the one kept from the failed push.
    EXPECT_EQ(FormatNcErrorMessage(NC_ERR_SUBPROGRAM_NOT_FOUND, true, 0, ' '),
              "Subprogram Not Found! (MISSING)");
}

TEST_F(LineSource, AFifthLevelIsIgnored) {
    dir.write("S", "X1\n");
    OpenMain("G01\n");
    // The same file may be open on several levels at once.
    for (int i = 0; i < SUB_LEVEL_MAX; ++i) ASSERT_EQ(PushSubprogramFile("S", true), SUB_PUSHED);
    // A push beyond the last level is dropped without an error, so the caller has only the answer
    // to go by.
    EXPECT_EQ(PushSubprogramFile("S", true), SUB_NOT_PUSHED);
    EXPECT_EQ(g_ncError, 0);
    EXPECT_EQ(g_subStack.level, SUB_LEVEL_MAX);
    ReturnFromSubprogram();
    EXPECT_EQ(g_subStack.level, SUB_LEVEL_MAX - 1);
    // A new run of the program starts at its main level.
    ASSERT_EQ(OpenNcProgram(), 1);
    EXPECT_EQ(g_subStack.level, 0);
    ASSERT_EQ(ReadNextNcLine(), 1);
    EXPECT_EQ(g_ncLine, "G01\n");
}

TEST_F(LineSource, PausedRunServesTheSameLineAgain) {
    OpenMain("G01\nG02\n");
    ASSERT_EQ(ReadNextNcLine(), 1);
    // The pause flag works for one read: that read repeats the current line, leaves the counter at
    // 1 and clears the flag, so the next read moves on to G02.
    g_runPaused = 1;
    ASSERT_EQ(ReadNextNcLine(), 1);
    EXPECT_EQ(g_ncLine, "G01\n");
    EXPECT_EQ(g_runPaused, 0);
    EXPECT_EQ(g_lineNo, 1);
    ASSERT_EQ(ReadNextNcLine(), 1);
    EXPECT_EQ(g_ncLine, "G02\n");
}

TEST_F(LineSource, BlockSkippedLinesAreCountedAndDropped) {
    OpenMain("G01\n/1 X1\n/X2\n G02\n");
    // Only switch 1 is set, so "/1 X1" is dropped, while "/X2" belongs to switch 0 and stays. The
    // dropped line still counts, which keeps g_lineNo equal to the line in the file.
    g_blockSkipSwitches[1] = 1;
    g_blockSkipAny = 1;
    const std::vector<std::string> expected = {"G01\n", "/X2\n", " G02\n"};
    EXPECT_EQ(ReadAll(), expected);
    EXPECT_EQ(g_lineNo, 4);
}

TEST_F(LineSource, EditorFollowsMainLinesDuringARun) {
    g_serviceHooks.editorFollowLine = RecordFollow;
    OpenMain("G01\nG02\n");
    ReadNextNcLine();  // no run: no editor call
    g_runMode = RUN_REAL;
    g_editorWindowOpen = 1;
    ReadNextNcLine();
    ASSERT_EQ(g_editorCalls.size(), 1u);
    EXPECT_EQ(g_editorCalls[0].kind, 'f');
    EXPECT_EQ(g_editorCalls[0].line, 2);
}

int g_readerCall = 0;
// Stands in for a reader with three records. The fourth call answers "no more" but still fills its
// outputs with other values (code 99, target 4), so the test can tell whether they leak into the
// last record.
void FakeReadPath(int* lineNo, int* code, double*, double target[3], double*, int* plane, double* feed,
                  unsigned char*, int* colour, int* more) {
    ++g_readerCall;
    *more = g_readerCall <= 3 ? 1 : 0;
    *lineNo = g_readerCall == 2 ? 0 : 10 * g_readerCall;  // the second record has no number
    *code = g_readerCall <= 3 ? 1 : 99;
    target[0] = g_readerCall;
    *plane = 17;
    *feed = 100.0;
    *colour = g_readerCall;
}
void FakeTotal(const char*, int* total) {
    *total = 3;
}

TEST_F(LineSource, ReaderPluginRecords) {
    g_readerCall = 0;
    g_readerPluginSet[1].path = FakeReadPath;
    g_readerPluginSet[1].totalBlock = FakeTotal;
    g_readerPlugin = 1;
    // Progress is compared as a difference, as the counter need not start at 0. The final call
    // without a record counts too, which makes 4.
    const int progressBefore = ProgressCount();
    ASSERT_EQ(ReadNextNcLine(), 1);
    EXPECT_EQ(g_lineNo, 10);
    ASSERT_EQ(ReadNextNcLine(), 1);
    // A record with line number 0 takes the previous number plus one: 10 becomes 11. The third
    // record's own 30 then replaces the count.
    EXPECT_EQ(g_lineNo, 11);  // counted on
    ASSERT_EQ(ReadNextNcLine(), 1);
    EXPECT_EQ(g_lineNo, 30);
    EXPECT_EQ(g_move.lineNo, 30);
    EXPECT_EQ(ReadNextNcLine(), 0);
    EXPECT_EQ(g_ncEndState, NC_END);
    // The call that reported no record changed nothing of the last record.
    EXPECT_EQ(g_readerRecord.code, 1);
    EXPECT_EQ(g_readerRecord.target[0], 3.0);
    EXPECT_EQ(g_pluginPathColour, 3);
    EXPECT_EQ(g_lineNo, 30);
    EXPECT_EQ(ProgressCount() - progressBefore, 4);
}

TEST_F(LineSource, ReaderSlotWithoutPathEntryEndsTheProgram) {
    // No function is installed in slot 0 here; the read ends the program as if the reader had no
    // more records.
    g_readerPlugin = 0;
    EXPECT_EQ(ReadNextNcLine(), 0);
    EXPECT_EQ(g_ncEndState, NC_END);
}

TEST_F(LineSource, LookAheadQueueAdvancesAndCollapses) {
    LookAheadLineQueue& q = g_lookAheadLines;
    q.count = 3;
    q.lines[0] = "A\n", q.lines[1] = "B\n", q.lines[2] = "C\n";
    q.lineNos = {5, 6, 7};
    g_lookAheadServing = 1;
    g_runMode = RUN_REAL;
    g_editorWindowOpen = 1;
    g_serviceHooks.editorFollowLine = RecordFollow;
    AdvanceLookAheadLine();
    EXPECT_EQ(q.readIndex, 1);
    AdvanceLookAheadLine();
    EXPECT_EQ(q.readIndex, 2);
    AdvanceLookAheadLine();  // past the last: collapsed to it
    EXPECT_EQ(q.count, 1);
    EXPECT_EQ(q.readIndex, 0);
    EXPECT_EQ(q.lines[0], "C\n");
    EXPECT_EQ(q.lineNos[0], 7);
    EXPECT_EQ(g_lookAheadServing, 0);
    ASSERT_EQ(g_editorCalls.size(), 2u);
    EXPECT_EQ(g_editorCalls[0].line, 6);
    EXPECT_EQ(g_editorCalls[1].line, 7);
}

// A main program with O and M30, then stored subprograms after M30.
const char* const kMemoryProgram =
    "O1000 (main)\n"  // 1: an O line before M30 belongs to the main program
    "G00 X0\n"        // 2
    "M98 P10\n"       // 3
    "M30\n"           // 4
    "O10\n"           // 5: offset 32
    "G01 X1\n"        // 6
    "M99\n"           // 7: length 15
    "N5 O20\r\n"      // 8: offset 47
    "G01 X2\n"        // 9
    "/M99\n"          // 10: length 19 (its M99 may be skipped)
    "O30\n"           // 11: offset 66
    "X3\n"            // 12
    "M99";            // 13: no line feed (one is added)

TEST_F(LineSource, InFileIndexOfSubprogramsAfterM30) {
    g_ncPath = dir.write("mem.nc", kMemoryProgram);
    ASSERT_EQ(LoadProgramIntoMemory(), 1);
    ASSERT_EQ(g_inFileSubs.count, 3);
    EXPECT_EQ(g_inFileSubs.oNumbers, (std::vector<int>{10, 20, 30}));
    // Offsets refer to the text as loaded, without carriage returns: "N5 O20\r\n" takes 7
    // characters instead of 8, so O20 has 7 + 7 + 5 = 19 and O30 starts at 47 + 19 = 66.
    EXPECT_EQ(g_inFileSubs.offsets, (std::vector<int>{32, 47, 66}));
    EXPECT_EQ(g_inFileSubs.lineNos, (std::vector<int>{4, 7, 10}));
    EXPECT_EQ(g_inFileSubs.lengths, (std::vector<int>{15, 19, 11}));  // the last line gets its line feed
    EXPECT_EQ(g_inFileSubs.mainLength, 32);
    EXPECT_EQ(g_subprogramFolder, dir.path());
    EXPECT_EQ(FindInFileSubprogram(20), 1);
    EXPECT_EQ(FindInFileSubprogram(99), -1);
    // In memory a zero stands where the line feed was. The explicit length 4 is needed, since a
    // plain string literal would end at that zero.
    EXPECT_EQ(g_inFileSubs.text.substr(32, 4), std::string("O10\0", 4));
}

TEST_F(LineSource, InMemorySubprogramJumpsThenFollowsAndReturns) {
    g_ncPath = dir.write("mem.nc", kMemoryProgram);
    ASSERT_EQ(LoadProgramIntoMemory(), 1);
    ASSERT_EQ(OpenNcProgram(), 1);
    g_serviceHooks.editorFollowLine = RecordFollow;
    g_serviceHooks.editorJumpToLine = RecordJump;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(ReadNextNcLine(), 1);
    // Switched on only after the three main lines, so their reads leave no editor calls.
    g_runMode = RUN_REAL;
    g_editorWindowOpen = 1;
    g_editorCanJump = 1;
    ASSERT_EQ(PushInFileSubprogram(FindInFileSubprogram(10), "O0010"), SUB_PUSHED);
    ASSERT_EQ(ReadNextNcLine(), 1);
    EXPECT_EQ(g_ncLine, "O10\n");
    ASSERT_EQ(ReadNextNcLine(), 1);
    EXPECT_EQ(g_ncLine, "G01 X1\n");
    ASSERT_EQ(ReadNextNcLine(), 1);
    EXPECT_EQ(g_ncLine, "M99\n");
    EXPECT_EQ(g_editorLineNo, 7);
    ReturnFromSubprogram();  // the interpreter's M99
    EXPECT_EQ(g_editorLineNo, 3);
    ASSERT_EQ(ReadNextNcLine(), 1);
    EXPECT_EQ(g_ncLine, "M30\n");
    const std::vector<std::pair<char, int>> expected = {{'j', 5}, {'f', 6}, {'f', 7}, {'j', 3}, {'f', 4}};
    ASSERT_EQ(g_editorCalls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(g_editorCalls[i].kind, expected[i].first) << i;
        EXPECT_EQ(g_editorCalls[i].line, expected[i].second) << i;
    }
}

TEST_F(LineSource, InMemorySubprogramIsNeverReadPastItsLength) {
    g_ncPath = dir.write("mem.nc", kMemoryProgram);
    ASSERT_EQ(LoadProgramIntoMemory(), 1);
    ASSERT_EQ(OpenNcProgram(), 1);
    // Switch 0 covers the slash without a digit in "/M99", so the subprogram loses its return.
    g_blockSkipSwitches[0] = 1;
    g_blockSkipAny = 1;
    ASSERT_EQ(ReadNextNcLine(), 1);
    ASSERT_EQ(PushInFileSubprogram(FindInFileSubprogram(20), "O0020"), SUB_PUSHED);
    // Its M99 is skipped: the level ends at the end of its text instead of running into O30.
    const std::vector<std::string> expected = {"N5 O20\n", "G01 X2\n", "<0>", "G00 X0\n"};
    std::vector<std::string> got = ReadAll(4);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(g_subStack.level, 0);
}

TEST_F(LineSource, ProgramInMemoryIsReloadedWhenSizeOrTimeChange) {
    const std::string path = dir.write("mem.nc", kMemoryProgram);
    g_ncPath = path;
    ASSERT_EQ(LoadProgramIntoMemory(), 1);
    // A false number as marker: it survives only if the next load keeps the index in memory.
    g_inFileSubs.oNumbers[0] = 777;  // marks the loaded index
    ASSERT_EQ(LoadProgramIntoMemory(), 1);
    EXPECT_EQ(g_inFileSubs.oNumbers[0], 777);  // unchanged file: not reloaded

    const auto time = std::filesystem::last_write_time(path);
    // The leading line feed ends the last "M99", which has none of its own; without it O40 would
    // be glued to that line.
    dir.write("mem.nc", std::string(kMemoryProgram) + "\nO40\nM99\n");
    std::filesystem::last_write_time(path, time);  // same time, other size
    ASSERT_EQ(LoadProgramIntoMemory(), 1);
    EXPECT_EQ(g_inFileSubs.oNumbers[0], 10);
    EXPECT_EQ(g_inFileSubs.count, 4);

    g_inFileSubs.fileTime = 0;  // the caller forces a reload
    g_inFileSubs.oNumbers[0] = 777;
    ASSERT_EQ(LoadProgramIntoMemory(), 1);
    EXPECT_EQ(g_inFileSubs.oNumbers[0], 10);
}

TEST_F(LineSource, FailedLoadsAreReported) {
    g_ncPath = dir.file("absent.nc");
    EXPECT_EQ(LoadProgramIntoMemory(), 0);
    EXPECT_EQ(g_ncError, NC_ERR_PROGRAM_LOAD);
    EXPECT_EQ(g_inFileSubs.loaded, 0);

    std::string many = "M30\n";
    // The "<=" writes one subprogram more than the limit. The load then fails as a whole and
    // leaves a count of 0, not a partly filled index.
    for (int i = 0; i <= IN_FILE_SUB_MAX; ++i) many += "O" + std::to_string(i) + "\nM99\n";
    g_ncPath = dir.write("many.nc", many);
    g_ncError = 0;
    EXPECT_EQ(LoadProgramIntoMemory(), 0);
    EXPECT_EQ(g_ncError, NC_ERR_TOO_MANY_SUBPROGRAMS);
    EXPECT_EQ(g_inFileSubs.count, 0);
    EXPECT_EQ(g_inFileSubs.loaded, 0);

    // Exactly the limit still loads.
    many = "M30\n";
    for (int i = 0; i < IN_FILE_SUB_MAX; ++i) many += "O" + std::to_string(i) + "\nM99\n";
    g_ncPath = dir.write("limit.nc", many);
    g_ncError = 0;
    EXPECT_EQ(LoadProgramIntoMemory(), 1);
    EXPECT_EQ(g_inFileSubs.count, IN_FILE_SUB_MAX);
}

TEST_F(LineSource, FirstWordDecidesTheIndex) {
    // G00 ... M30 does not end the main program; N10 M30 does; OSP RTS closes only in OSP.
    g_ncPath = dir.write("w.nc", "G00 M30\nO5\nM99\nN10 M30\nO6\nX1\nM99\n");
    ASSERT_EQ(LoadProgramIntoMemory(), 1);
    // O5 stands before the M30 that counts, so it is part of the main program and is not indexed.
    EXPECT_EQ(g_inFileSubs.oNumbers, (std::vector<int>{6}));
}

TEST_F(LineSource, SubprogramNumbersWithASecondSignReadAsZero) {
    // One sign may lead the number; a second one is no number (and "--2147483648" would
    // negate the smallest int).
    g_ncPath = dir.write("w.nc", "M30\nO--2147483648\nM99\nO--7\nM99\nO-8\nM99\nO99999999999\nM99\n");
    ASSERT_EQ(LoadProgramIntoMemory(), 1);
    // A number that cannot be read keeps its entry under 0 instead of being left out. The last one
    // does not fit into an int and also reads as 0.
    EXPECT_EQ(g_inFileSubs.oNumbers, (std::vector<int>{0, 0, -8, 0}));
}

}  // namespace
}  // namespace kx
