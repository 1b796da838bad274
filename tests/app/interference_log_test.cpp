/*
 * Checks how interference hits found during a cut become a verdict, either ending the run or
 * pausing and logging, and what the two log files then contain. Most tests skip the cutting: they
 * write the check settings, the hit flags and the current block straight into the globals, call
 * the evaluation or the entry writers, and compare the file byte for byte. Because that state is
 * global, a test that evaluates several times has to clear or overwrite what the last step left. A
 * log is closed before it is read back. The last test drives a real program through the run to tie
 * the pieces together.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/interference_log.h"
#include "app/run_outputs.h"
#include "run_fixture.h"

namespace kx {
namespace {

using test::ReadFileBytes;
using test::RunTest;

class InterferenceTest : public RunTest {
  protected:
    void SetUp() override {
        RunTest::SetUp();
        InstallRunOutputServices();
        g_checkPauses = 1;
        // So high that no feed in these tests reaches it; SetHits lowers it to 1000 where a feed
        // is meant to count as a rapid.
        g_rapidFeedrate = 999999999.0;
    }
    struct Hits {
        bool rapid = false, tooFast = false, taper = false, attachment = false, arbor = false, length = false,
             chip = false, spindleStop = false;
    };
    // Overwrites every flag on each call, so nothing carries over from an earlier one. A fast feed
    // is 5000 against the rapid feedrate of 1000 set here, a normal one 100, and a standing
    // spindle is spindle 0.
    static void SetHits(const Hits& h) {
        g_move.motion = h.rapid ? MOVE_RAPID : MOVE_LINE;
        g_move.feed = h.tooFast ? 5000.0 : 100.0;
        g_rapidFeedrate = 1000.0;
        g_hitTaper = h.taper;
        g_hitBeyondHolder = h.attachment;
        g_hitArbor = h.arbor;
        g_hitLength = h.length;
        g_hitChip = h.chip;
        g_move.spindle = h.spindleStop ? 0 : 1;
        g_cutHappened = 1;
    }
    // Puts every check on its pause value, so any flagged kind gives verdict 0 as long as
    // g_checkPauses is set.
    static void AllPause() {
        g_interferenceMode = 2;
        g_arborCheckMode = ARBOR_CHECK_STOP;
        g_heightCheckMode = TOOL_CHECK_STOP;
        g_chipCheckMode = TOOL_CHECK_STOP;
        g_spindleCheckMode = 2;
    }
    static void Block(int line, const char* text) {
        g_lineNo = line;
        g_ncLine = text;
    }
};

TEST_F(InterferenceTest, VerdictBetweenAlarmAndPause) {
    struct Row {
        int interference, arbor, height, chip, spindle, pauses;
        Hits hits;
        int verdict;  // 1 end the run, 0 pause and log
        const char* why;
    };
    // Verdict 0 needs g_checkPauses set, at least one kind flagged, and every flagged kind on its
    // pause value. In the third row the rapid would pause under 2, but the length check at 2 is
    // not a pause value, so the run ends. Taper and arbor hits both go by the arbor setting, and a
    // fast feed goes by the interference setting.
    const Row rows[] = {
        {2, 0, 0, 0, 0, 1, {.rapid = true}, 0, "rapid under pause-and-log"},
        {1, 4, 0, 0, 0, 1, {.rapid = true}, 1, "rapid under the alarm setting"},
        {2, 0, 2, 0, 0, 1, {.rapid = true, .length = true}, 1, "an alarm-form kind beside a pause-form one"},
        {2, 4, 3, 3, 2, 1, {}, 1, "nothing flagged (an overload): the run ends"},
        {2, 4, 3, 3, 2, 0, {.rapid = true}, 1, "no check pauses at all"},
        {0, 4, 0, 0, 0, 1, {.arbor = true}, 0, "holder under STOP"},
        {0, 3, 0, 0, 0, 1, {.taper = true}, 1, "taper under the alarm value"},
        {0, 2, 0, 0, 0, 1, {.arbor = true}, 1, "CUT is no pause value"},
        {0, 0, 3, 0, 0, 1, {.length = true}, 0, "too short a tool under STOP"},
        {0, 0, 0, 3, 0, 1, {.chip = true}, 0, "tip width under STOP"},
        {0, 0, 0, 0, 2, 1, {.spindleStop = true}, 0, "standing spindle under STOP"},
        {0, 0, 0, 0, 1, 1, {.spindleStop = true}, 1, "standing spindle under the alarm value"},
        {2, 0, 0, 0, 0, 1, {.tooFast = true}, 0, "feed at or above RAPID FEEDRATE"},
    };
    for (const Row& r : rows) {
        g_interferenceMode = r.interference;
        g_arborCheckMode = r.arbor;
        g_heightCheckMode = r.height;
        g_chipCheckMode = r.chip;
        g_spindleCheckMode = r.spindle;
        g_checkPauses = r.pauses;
        // State and kinds are cleared for each row, so a state of 1 after a pause verdict comes
        // from this evaluation.
        g_interferenceState = 0;
        g_interferenceKinds = InterferenceKinds{};
        SetHits(r.hits);
        EXPECT_EQ(EvaluateInterference(), r.verdict) << r.why;
        EXPECT_EQ(g_interferenceState, r.verdict == 0 ? 1 : g_interferenceState) << r.why;
    }
}

// When several holder flags are set, a taper or an attachment hit is kept and the arbor hit beside
// it is dropped.
TEST_F(InterferenceTest, OneHolderKindPerSubStep) {
    AllPause();
    SetHits({.taper = true, .arbor = true});
    EXPECT_EQ(EvaluateInterference(), 0);
    EXPECT_EQ(g_interferenceKinds.taper, 1);
    EXPECT_EQ(g_interferenceKinds.arbor, 0);
    // Cleared by hand so that the taper of the first half cannot show up in the second.
    g_interferenceKinds = InterferenceKinds{};
    SetHits({.attachment = true, .arbor = true});
    EXPECT_EQ(EvaluateInterference(), 0);
    EXPECT_EQ(g_interferenceKinds.attachment, 1);
    EXPECT_EQ(g_interferenceKinds.arbor, 0);
}

TEST_F(InterferenceTest, FirstLogHasOneEntryPerMove) {
    AllPause();
    Block(12, "G00X10.Z-1.\n");
    SetHits({.rapid = true, .arbor = true});
    EvaluateInterference();
    WriteInterferenceEntry();
    // The state is 1 after a pause verdict and 2 once the entry has been written.
    EXPECT_EQ(g_interferenceState, 2);
    EXPECT_EQ(g_stepState, STEP_RAPID);
    // The same line again, then a standing spindle with an attachment in the next one.
    SetHits({.arbor = true});
    EvaluateInterference();
    WriteInterferenceEntry();
    Block(13, "G01X20.F100\n");
    SetHits({.attachment = true, .spindleStop = true});
    EvaluateInterference();
    WriteInterferenceEntry();
    CloseInterferenceLogFile();
    EXPECT_EQ(ReadFileBytes(dir_.file("interference.txt")),
              "<<< INTERFERENCE INFORMATION >>>\n--------------\n"
              "RAPID(G00) + ARBOR\n12:G00X10.Z-1.\n\n"
              "ARBOR\n12:G00X10.Z-1.\n\n"
              "SPINDLE STOP + ATTATCHMENT\n13:G01X20.F100\n");
}

TEST_F(InterferenceTest, SecondLogOnlyWhenItExistsWithOneHeadPerLine) {
    AllPause();
    // The file must already be there for this form to be used; its old text is replaced, as the
    // expected bytes begin with the heading.
    dir_.write("interference2.txt", "old content");
    Block(7, "G01X5.Z-30.F100\n");
    const double p1[3] = {1.0, 2.0, -3.5};
    SetHits({.taper = true, .length = true});
    ASSERT_EQ(OpenInterference2Log(), 1);
    WriteInterference2Entry(3, 10, p1);
    // A second move of the same line: no new head.
    SetHits({.attachment = true, .arbor = true});
    // Opening again for the same run keeps the entries written so far.
    ASSERT_EQ(OpenInterference2Log(), 1);
    WriteInterference2Entry(1, 4, p1);
    // The first log gets nothing while the second form is in use.
    WriteInterferenceEntry();
    Block(8, "G00Z5.\n");
    SetHits({.rapid = true, .spindleStop = true});
    WriteInterference2Entry(2, 2, p1);
    CloseInterferenceLogFile();
    // An entry gives the kinds, the two numbers passed in, such as 3/10, and the point with six
    // decimals. Each block head starts with a line break, which leaves an empty line between the
    // groups. With attachment and arbor both set this form names ARBOR, whereas the evaluation for
    // the first form keeps the attachment.
    EXPECT_EQ(ReadFileBytes(dir_.file("interference2.txt")),
              "<<< INTERFERENCE2 INFORMATION >>>\n--------------"
              "\n7:G01X5.Z-30.F100\n"
              "LENGTH+TAPER:3/10:X1.000000Y2.000000Z-3.500000\n"
              "ARBOR:1/4:X1.000000Y2.000000Z-3.500000\n"
              "\n8:G00Z5.\n"
              "RAPID(G00)+SPINDLE:2/2:X1.000000Y2.000000Z-3.500000\n");
    EXPECT_FALSE(platform::FileExists(dir_.file("interference.txt")));
}

TEST_F(InterferenceTest, NextRunLogsToTheFirstFormAgain) {
    // The choice of the second form ends with its run: a later run whose interference2.txt is
    // gone (or a fast run, which never opens it) writes interference.txt.
    AllPause();
    // An empty file is enough to select the second form.
    dir_.write("interference2.txt", "");
    Block(3, "G00Z-1.\n");
    SetHits({.rapid = true});
    ASSERT_EQ(OpenInterference2Log(), 1);
    CloseInterferenceLogFile();
    // Closing drops the choice even though interference2.txt still exists, so the entry below goes
    // to the first log.
    EXPECT_EQ(g_interference2Active, 0);
    EvaluateInterference();
    WriteInterferenceEntry();
    CloseInterferenceLogFile();
    EXPECT_EQ(ReadFileBytes(dir_.file("interference.txt")),
              "<<< INTERFERENCE INFORMATION >>>\n--------------\nRAPID(G00)\n3:G00Z-1.\n");
}

TEST_F(InterferenceTest, LogThatCannotBeCreatedIsReportedOnce) {
    AllPause();
    // A folder of that name stands where the log would be created.
    ASSERT_TRUE(platform::MakeDirectory(dir_.file("interference.txt")));
    g_unattendedJob = 1;
    Block(3, "G00Z-1.\n");
    SetHits({.rapid = true});
    WriteInterferenceEntry();
    WriteInterferenceEntry();
    // The state still moves on to 2 although nothing could be written, and two failed entries add
    // only one logged box.
    EXPECT_EQ(g_interferenceState, 2);
    EXPECT_EQ(g_loggedBoxCount, 1);
    EXPECT_EQ(g_exitStatus, -1);
}

// A rapid into the block through the real run: the alarm and the log line of each setting.
TEST_F(InterferenceTest, RapidIntoMaterialThroughTheRun) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 4.0f);
    WriteProgram("T1 M06\nG00 Z5.\nX5. Y5.\nZ-2.\nG00 Z5.\nM30\n");
    g_interferenceMode = 1;
    g_checkPauses = 0;
    Run(IDM_RUN_RESULT);
    // Under the alarm setting the run ends with an alarm code and no log is made.
    EXPECT_EQ(g_runSession.alarmCode, 1);
    EXPECT_FALSE(platform::FileExists(dir_.file("interference.txt")));

    // Pause and log, in a run that does not pause (started by the command line).
    ResetWorkModel();
    g_interferenceMode = 2;
    g_checkPauses = 1;
    // With a command line run the pause verdict logs the hit, and the run goes on until it is idle
    // without anyone resuming it.
    g_commandLineRun = 5;
    Run(IDM_RUN_RESULT);
    PumpUntilIdle(1000);
    EXPECT_EQ(ReadFileBytes(dir_.file("interference.txt")),
              "<<< INTERFERENCE INFORMATION >>>\n--------------\nRAPID(G00)\n4:Z-2.\n");
}

}  // namespace
}  // namespace kx
