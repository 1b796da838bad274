// Progress, title, log and output files, the synchronisation area and the exit code.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>
#include <unistd.h>

#include <cstring>

#include "app/title.h"
#include "app_test_support.h"
#include "definitions/define_settings.h"
#include "definitions/machine_file.h"
#include "platform/files.h"
#include "platform/message_pump.h"
#include "platform/shared_memory.h"
#include "support/test_support.h"

namespace kx {
namespace {

using namespace platform;

// Registers the window class but leaves the main window to each test, so that g_noDisplay can be
// set before the window is made.
class RunControlTest : public test::AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(RegisterWindowClass({"KIRVEX", MainWndProc}));
    }
    WindowId MakeMain() {
        EXPECT_EQ(CreateMainWindow(SW_SHOWDEFAULT), 1);
        return g_mainWindow;
    }
    // Tells by window class whether g_progress.window is a live progress box. The result is 1 or
    // 0, not a count of open windows, and an ended progress gives 0.
    int ProgressBoxes() {
        const WindowClass* c = GetWindowClass(g_progress.window);
        return c != nullptr && c->name == kProgressClassName ? 1 : 0;
    }
};

// ---- progress -----------------------------------------------------------------------------------

TEST_F(RunControlTest, ProgressPerMilleRoundsHalfUp) {
    // The second argument is the per mille worth of one unit: with 2000 units it is 0.5, and one
    // unit rounds up to 1.
    EXPECT_EQ(ProgressPerMille(1, 1000.0 / 2000), 1);
    EXPECT_EQ(ProgressPerMille(0, 1000.0), 0);
    EXPECT_EQ(ProgressPerMille(125, 1.0), 125);
    // The number is padded to five characters, so the text keeps its width from 0.0 to 100.0.
    EXPECT_EQ(FormatPercent(0), "  0.0%");
    EXPECT_EQ(FormatPercent(1), "  0.1%");
    EXPECT_EQ(FormatPercent(1000), "100.0%");
}

TEST_F(RunControlTest, ACountOfZeroMeansOneAndTheBoxShowsZeroOnceThenAHundred) {
    MakeMain();
    StartProgress(PROGRESS_COUNT, 0, nullptr, "加工中", "Cutting");
    // The total is used as a divisor, so zero is raised to one; a single step then completes the
    // progress.
    EXPECT_EQ(g_progress.total, 1u);
    ASSERT_EQ(ProgressBoxes(), 1);
    EXPECT_EQ(GetWindowText(g_progress.window), "加工中");
    UpdateProgress(0);
    EXPECT_EQ(g_progress.text, "  0.0%");
    EXPECT_EQ(g_progress.zeroShown, 1);
    // A marker in place of the text: it survives the next update only if that update writes
    // nothing.
    g_progress.text = "seen";
    UpdateProgress(0);
    EXPECT_EQ(g_progress.text, "seen");  // zero is shown once
    StepProgress();
    UpdateProgress(0);
    EXPECT_EQ(g_progress.text, "100.0%");
    EXPECT_EQ(g_progress.barPosition, 1000);
    EndProgress();
    EXPECT_EQ(ProgressBoxes(), 0);
}

TEST_F(RunControlTest, AFileSizeTotalCountsBytes) {
    test::TempDir dir;
    // With 2000 bytes one step is worth 0.5 per mille, which rounds up to 1 and shows as 0.1%.
    const std::string path = dir.write("prog.nc", std::string(2000, 'x'));
    MakeMain();
    StartProgress(PROGRESS_FILE_SIZE, 0, path.c_str(), "加工中", "Cutting");
    EXPECT_EQ(g_progress.total, 2000u);
    StepProgress();
    UpdateProgress(0);
    EXPECT_EQ(g_progress.text, "  0.1%");
}

TEST_F(RunControlTest, NoDisplayProgressGoesToTheTitleWithTheProgressName) {
    g_noDisplay = 1;
    const WindowId w = MakeMain();
    // The progress name takes the place of both labels, and the title starts as the bare name
    // without a percentage.
    g_progressName = "JOB7";
    StartProgress(PROGRESS_COUNT, 1000, nullptr, "加工中", "Cutting");
    EXPECT_EQ(GetWindowText(w), "JOB7");
    EXPECT_EQ(ProgressBoxes(), 0);
    // 125 of 1000 is 125 per mille, shown as 12.5%.
    AddProgress(125);
    UpdateProgress(0);  // the first rise is shown: the interval starts at one tick
    EXPECT_EQ(GetWindowText(w), "JOB7: 12.5%");
    EndProgress();
    EXPECT_EQ(GetWindowText(w), "JOB7: 12.5%");  // the title keeps the last text
}

TEST_F(RunControlTest, NoDisplayTitleChangesAboutEveryPointSevenSeconds) {
    g_noDisplay = 1;
    const WindowId w = MakeMain();
    g_englishUi = 1;
    StartProgress(PROGRESS_COUNT, 100000, nullptr, "加工中", "Cutting");
    UpdateProgress(0);
    EXPECT_EQ(GetWindowText(w), "Cutting:  0.0%");
    // One unit every millisecond: 1000 units (one per mille) per second.
    int changes = 0;
    std::string last = GetWindowText(w);
    // Each turn adds 10 of 100000, so the percentage gains a tenth every ten turns and the last
    // turn lands exactly on the total. Without the throttle the title would change about a
    // thousand times.
    for (int i = 0; i < 10000; ++i) {
        AddProgress(10);
        AdvanceVirtualClock(1);
        UpdateProgress(0);
        if (GetWindowText(w) != last) {
            ++changes;
            last = GetWindowText(w);
        }
    }
    // About 10 s of work (plus the 10 ms after each change): roughly one change per 0.7 s.
    EXPECT_GE(changes, 8);
    // The range is wide because the interval adapts while the work runs; the test holds the rough
    // rate, not an exact count.
    EXPECT_LE(changes, 25);
    EXPECT_EQ(last, "Cutting:100.0%");  // the end is always shown
}

TEST_F(RunControlTest, NoDisplayProgressOnATerminalIsOneLineRewrittenAtMostFourTimesASecond) {
    g_noDisplay = 1;
    MakeMain();
    g_englishUi = 1;
    // A temporary file stands in for the terminal, so that the control characters can be read back
    // afterwards.
    std::FILE* terminal = std::tmpfile();
    ASSERT_NE(terminal, nullptr);
    g_progressTerminal = 1;
    g_progressTerminalStream = terminal;
    StartProgress(PROGRESS_COUNT, 1000, nullptr, "加工中", "Cutting");
    UpdateProgress(0);  // 0.0%, the first line
    // One per mille every 10 ms for 2 s: the line may change every 250 ms, so 8 times, plus the
    // end, which always shows.
    for (int i = 0; i < 199; ++i) {
        AddProgress(1);
        AdvanceVirtualClock(10);
        UpdateProgress(0);
    }
    // 199 + 801 makes exactly 1000. The clock does not move here, so this line appears only
    // because the end is exempt from the 250 ms wait.
    AddProgress(801);
    UpdateProgress(0);
    EndProgress();
    // The stream was last written to, and C requires a repositioning call before it may be read.
    std::rewind(terminal);
    std::string text;
    for (int c; (c = std::fgetc(terminal)) != EOF;) text += static_cast<char>(c);
    std::fclose(terminal);
    // The file is closed, so the global must not keep pointing at it.
    g_progressTerminalStream = nullptr;
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each rewrite begins with a carriage return, and its text runs to the next return or newline.
    // Setting start to end leaves it on that next return, which the following search finds again.
    // With no terminator left, end is npos and the loop stops.
    while ((start = text.find('\r', start)) != std::string::npos) {
        const std::size_t end = text.find_first_of("\r\n", start + 1);
        lines.push_back(text.substr(start + 1, end - start - 1));
        start = end;
    }
    // Ten lines: the zero at the start, eight timed changes and the final 100.0%.
    ASSERT_EQ(lines.size(), 10u) << text;
    EXPECT_EQ(lines.front(), "Cutting:  0.0%\033[K");
    // At least 250 ms apart, one per mille per 10 ms: 25 per mille, less the clock the title's
    // short sleeps take.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        // Skips the eight characters of "Cutting:"; stod then stops by itself at the percent sign.
        const double step = std::stod(lines[i].substr(8)) - std::stod(lines[i - 1].substr(8));
        EXPECT_GE(step, 2.0) << lines[i];
        // The small margin covers the rounding error of subtracting two decimal fractions.
        EXPECT_LE(step, 2.5 + 1e-9) << lines[i];
    }
    EXPECT_EQ(lines.back(), "Cutting:100.0%\033[K");
    EXPECT_EQ(text.back(), '\n');  // the line ends with the progress
}

TEST_F(RunControlTest, AJumpOfMoreThanTwentyPercentIsShownAtOnce) {
    g_noDisplay = 1;
    const WindowId w = MakeMain();
    g_progressName = "J";
    StartProgress(PROGRESS_COUNT, 1000, nullptr, "", "");
    AddProgress(10);
    UpdateProgress(0);
    ASSERT_EQ(GetWindowText(w), "J:  1.0%");
    // Makes the wait long enough that no tick can come due here, so only the size of a jump can
    // bring the title up to date.
    g_progress.interval = 1000;  // a slow operation would wait for many ticks
    AddProgress(100);
    UpdateProgress(0);
    EXPECT_EQ(GetWindowText(w), "J:  1.0%");  // 10 percent: waits for its tick
    // The count goes from 110 to 311, a rise of 201 per mille, just over the limit of 200.
    AddProgress(201);
    UpdateProgress(0);
    EXPECT_EQ(GetWindowText(w), "J: 31.1%");  // more than 20 percent above the last rise
}

TEST_F(RunControlTest, AReaderPluginWithoutATotalShowsNoBoxDuringARun) {
    MakeMain();
    // Plugin 0 is selected while it offers no block total. The update and end calls must still
    // work with no box open.
    g_readerPlugin = 0;
    StartRunProgress(g_mainWindow, "prog.nc", "加工中", "Cutting");
    EXPECT_EQ(ProgressBoxes(), 0);
    UpdateRunProgress(0);
    EndRunProgress();
    static int blocks = 0;
    // The variable is static so that the lambda can use it without a capture. The 40 blocks it
    // reports become the total, and with a total known the box opens.
    g_readerPluginSet[0].totalBlock = [](const char*, int* total) { *total = blocks = 40; };
    StartRunProgress(g_mainWindow, "prog.nc", "加工中", "Cutting");
    EXPECT_EQ(ProgressBoxes(), 1);
    EXPECT_EQ(g_progress.total, 40u);
    EndRunProgress();
    EXPECT_EQ(ProgressBoxes(), 0);
}

// ---- title ------------------------------------------------------------------------------------

TitleInputs Base() {
    // Shared starting point: no program, no model, English. The definition paths are shown as bare
    // names, so C:\defs\hanuc.ctl becomes hanuc.
    TitleInputs in;
    in.machineName = "MC-1";
    in.ttlPath = "atc.ttl";
    in.ctlPath = "C:\\defs\\hanuc.ctl";
    in.mtlPath = "oguma.mtl";
    in.english = 1;
    return in;
}

TEST_F(RunControlTest, TitleExamples) {
    TitleInputs in = Base();
    EXPECT_EQ(BuildMainTitle(in).value(), "MC-1 - Not Selected(atc,hanuc,oguma)");
    in.english = 0;
    EXPECT_EQ(BuildMainTitle(in).value(), "MC-1 - NCデータ未選択(atc,hanuc,oguma)");
    in.english = 1;
    // Program and work file lose their folder, with either kind of separator, but keep their
    // extension. The colour and skip part comes with the model, and the skip shown is the lattice
    // step less one: 3 gives 2.
    in.ncSelected = 1;
    in.ncPath = "C:\\nc\\part.nc";
    in.workFilePath = "/work/block.dmf";
    in.modelExists = true;
    in.latticeStep = 3;
    EXPECT_EQ(BuildMainTitle(in).value(), "MC-1 - part.nc/block.dmf(atc,hanuc,oguma) Pen Color/Skip:2");
    in.english = 0;
    // Colouring by direction replaces the pen colour text; the rest of the title stays the same.
    in.colourByDirection = 1;
    EXPECT_EQ(BuildMainTitle(in).value(), "MC-1 - part.nc/block.dmf(atc,hanuc,oguma) 方向色/粗さ:2");
}

TEST_F(RunControlTest, APausedTitleBlinks) {
    TitleInputs in = Base();
    in.modelExists = true;
    in.runPaused = 1;
    // The two blink phases differ only in the suffix: phase 0 is the ordinary title, phase 1 adds
    // the reason for the stop.
    in.pauseBlink = 0;
    const std::string plain = BuildMainTitle(in).value();
    in.pauseBlink = 1;
    EXPECT_EQ(plain, "MC-1 - Not Selected(atc,hanuc,oguma) Pen Color");
    EXPECT_EQ(BuildMainTitle(in).value(),
              "MC-1 - Not Selected(atc,hanuc,oguma) Pen Color --- STOP! (G or ESC)");
    in.interferenceState = 1;
    EXPECT_EQ(BuildMainTitle(in).value(),
              "MC-1 - Not Selected(atc,hanuc,oguma) Pen Color --- INTERFERENCE! (G or ESC)");
    // The interference state is still set, so this also fixes the order: an offset alarm hides
    // interference, which in turn hides the plain stop.
    in.radiusOffsetAlarm = 1;
    in.english = 0;
    EXPECT_EQ(BuildMainTitle(in).value(),
              "MC-1 - NCデータ未選択(atc,hanuc,oguma) ペン色 --- OFFSET ALARM! (G or ESC)");
    // Waiting for a handshake replaces the whole title. The M code shows in one phase and the
    // machine name alone in the other, although the alarm flags are still set.
    in.handshakeWaiting = 1;
    in.handshakeMCode = 100;
    EXPECT_EQ(BuildMainTitle(in).value(), "MC-1 - M100");
    in.pauseBlink = 0;
    EXPECT_EQ(BuildMainTitle(in).value(), "MC-1");
    // In sync mode no title is built at all, so a caller must check for a value before using it.
    in.syncMode = 1;
    EXPECT_FALSE(BuildMainTitle(in).has_value());
}

TEST_F(RunControlTest, WindowHelpers) {
    g_lastMouse = {10, 20};
    // Left and top edges belong to the rectangle, right and bottom do not: with the mouse at 10,20
    // a right edge of 10 or a bottom edge of 20 already misses.
    EXPECT_EQ(PointInRect(10, 20, 11, 21), 1);
    EXPECT_EQ(PointInRect(0, 0, 10, 30), 0);
    EXPECT_EQ(PointInRect(0, 0, 30, 20), 0);
    EXPECT_EQ(GetFileNamePart("C:\\nc\\part.nc", true), "part.nc");
    EXPECT_EQ(GetFileNamePart("C:\\nc\\part.nc", false), "part");
    EXPECT_EQ(GetFileNamePart("noext", false), "noext");
    struct Case {
        int v, b, vertical, horizontal;
    };
    for (const Case c : {Case{50, 8, -4, -12}, Case{70, 8, 2, 7}, Case{265, 8, -5, -15}, Case{61, 4, 0, 0},
                         Case{100, 3, 1, 3}}) {
        // 99 is none of the expected results, so the 0,0 case passes only if both outputs are
        // really written.
        int vertical = 99, horizontal = 99;
        GetFrameOffsets(c.v, c.b, vertical, horizontal);
        EXPECT_EQ(vertical, c.vertical) << c.v;
        EXPECT_EQ(horizontal, c.horizontal) << c.v;
    }
}

// ---- log and output files --------------------------------------------------------------------

TEST_F(RunControlTest, LogLinesAreStampedWithAFullWidthColonAndAppended) {
    test::TempDir dir;
    test::ScopedCurrentDir in(dir.path());
    // A fixed clock makes the stamp, and so the whole file, comparable byte for byte.
    SetLocalTimeSource([] { return LocalTime{2026, 3, 4, 5, 6, 7}; });
    WriteLogEvent("C:/nc/a.nc");
    OpenLog();
    // WriteLog leaves its line open, so the text that follows joins it and supplies the newline.
    // WriteLogEvent, by contrast, writes a complete line without an open or close around it.
    WriteLog("/work/b.nc");
    WriteLogText(" - The NC data does not exist.\n");
    CloseLog();
    // The expected text is split after the first colon because the C of "C:/nc" is a hex digit and
    // would be read as part of the escape. The log is read only after CloseLog.
    EXPECT_EQ(test::ReadFileBytes(dir.file("kirvex.log")),
              "2026/03/04 05:06:07\xEF\xBC\x9A"
              "C:/nc/a.nc\n"
              "2026/03/04 05:06:07\xEF\xBC\x9A/work/b.nc - The NC data does not exist.\n");
    // The logs folder does not exist yet; writing the event has to create it.
    g_settings.logFolder = dir.path() + "logs";
    WriteLogEvent("x");
    EXPECT_TRUE(FileExists(dir.file("logs/kirvex.log")));
}

TEST_F(RunControlTest, OutputFilesCreateOneMissingFolderLevel) {
    test::TempDir dir;
    MakeMain();
    std::FILE* f = OpenOutputFile(false, dir.file("out/a.txt"), dir.file("out"), true);
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(backend.Boxes().empty());
    // Two levels are missing here and only one would be made, so the open fails and a box names
    // the file in its caption.
    f = OpenOutputFile(false, dir.file("x/y/a.txt"), dir.file("x/y"), true);
    EXPECT_EQ(f, nullptr);
    ASSERT_EQ(backend.Boxes().size(), 1u);
    EXPECT_EQ(backend.Boxes()[0].text, "書き込み保護されています");
    EXPECT_EQ(backend.Boxes()[0].caption, dir.file("x/y/a.txt"));
    // With the last argument false the same failure stays silent: the count of boxes remains at
    // one and the caller sees only the null pointer.
    EXPECT_EQ(OpenOutputFile(false, dir.file("x/y/a.txt"), dir.file("x/y"), false), nullptr);
    EXPECT_EQ(backend.Boxes().size(), 1u);
}

TEST_F(RunControlTest, UnattendedBoxesBecomeLogLines) {
    test::TempDir dir;
    test::ScopedCurrentDir in(dir.path());
    SetLocalTimeSource([] { return LocalTime{2026, 1, 2, 3, 4, 5}; });
    g_noDisplay = 1;
    // Nobody can answer in this mode, so the call returns 1 at once and the text goes to the log
    // with the caption in front.
    EXPECT_EQ(ShowMessageBox("The Work data does not exist.", "w.dmf", MB_OK_ONLY), 1);
    EXPECT_TRUE(backend.Boxes().empty());
    EXPECT_EQ(test::ReadFileBytes(dir.file("kirvex.log")),
              "2026/01/02 03:04:05\xEF\xBC\x9Aw.dmf - The Work data does not exist.\n");
}

TEST_F(RunControlTest, AskDetailDisplayByTheGuidanceSetting) {
    MakeMain();
    // Setting 2 answers yes and setting 0 answers no, both without a box; only setting 1 asks.
    g_displayGuidance = 2;
    EXPECT_EQ(AskDetailDisplay(g_mainWindow), 1);
    g_displayGuidance = 0;
    EXPECT_EQ(AskDetailDisplay(g_mainWindow), 0);
    EXPECT_TRUE(backend.Boxes().empty());
    g_displayGuidance = 1;
    g_englishUi = 1;
    // One answer is queued for two questions. The first call takes the No, and the second gets the
    // backend's default, which counts as yes.
    backend.QueueBoxAnswer(IDNO);
    EXPECT_EQ(AskDetailDisplay(g_mainWindow), 0);
    EXPECT_EQ(AskDetailDisplay(g_mainWindow), 1);
    ASSERT_EQ(backend.Boxes().size(), 2u);
    EXPECT_EQ(backend.Boxes()[0].text, "Detail Display?");
    EXPECT_EQ(backend.Boxes()[0].caption, "Skip Displaying");
}

// ---- synchronisation area ------------------------------------------------------------------

class SyncAreaTest : public test::AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        // Process id and test name keep tests that run at the same time from opening each other's
        // area.
        name = "KXSYNCTEST" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        g_settings.syncShareName = name;
    }
    void TearDown() override {
        partner.Close();
        AppFixture::TearDown();
    }
    std::string name;
    // A second opening of the same name, playing the other program that shares the area.
    SharedMemoryRegion partner;
};

TEST_F(SyncAreaTest, SyncModeClearsThePartnersBytesAsEveryStartingInstanceDoes) {
    ASSERT_EQ(partner.CreateOrOpen(name, SYNC_BLOCK_SIZE), SharedMemoryStatus::ok);
    // Filled with a value other than zero, so that zeros found later can only come from
    // CreateSyncArea.
    std::memset(partner.data(), 2, SYNC_BLOCK_SIZE);
    g_syncMode = 1;
    ASSERT_EQ(CreateSyncArea(), 1);
    ASSERT_NE(g_syncShared, nullptr);
    for (int i = 0; i < SYNC_BLOCK_SIZE; ++i) EXPECT_EQ(static_cast<std::uint8_t*>(partner.data())[i], 0);
    g_syncShared[3] = 7;
    EXPECT_EQ(static_cast<std::uint8_t*>(partner.data())[3], 7);  // one area, shared
    CloseSyncArea();
    EXPECT_EQ(g_syncShared, nullptr);
}

TEST_F(SyncAreaTest, MapFileModeLeavesTheRecordAsItIs) {
    ASSERT_EQ(partner.CreateOrOpen(name, MAP_FILE_RECORD_SIZE), SharedMemoryStatus::ok);
    std::memset(partner.data(), 5, MAP_FILE_RECORD_SIZE);
    g_syncMode = 2;
    ASSERT_EQ(CreateSyncArea(), 1);
    ASSERT_NE(g_mapFileShared, nullptr);
    // The record still holds the partner's 5s: unlike sync mode, this mode must not clear what the
    // partner has already written.
    EXPECT_EQ(g_mapFileShared[0], 5);
    EXPECT_EQ(g_mapFileShared[119], 5);
}

TEST_F(SyncAreaTest, AnAreaOfAnotherSizeIsNeitherWipedNorUsed) {
    ASSERT_EQ(partner.CreateOrOpen(name, MAP_FILE_RECORD_SIZE), SharedMemoryStatus::ok);
    std::memset(partner.data(), 5, MAP_FILE_RECORD_SIZE);
    g_syncMode = 1;
    EXPECT_EQ(CreateSyncArea(), 0);
    EXPECT_EQ(g_syncShared, nullptr);
    // The size has to be checked before the clearing, or a record of another kind would be lost
    // even though the call fails.
    for (int i = 0; i < MAP_FILE_RECORD_SIZE; ++i)
        ASSERT_EQ(static_cast<std::uint8_t*>(partner.data())[i], 5);
    // The first area is released before the name is opened again with a new size. Four bytes are
    // too few for the record, so mode 2 must refuse as well.
    partner.Close();
    ASSERT_EQ(partner.CreateOrOpen(name, 4), SharedMemoryStatus::ok);
    g_syncMode = 2;
    EXPECT_EQ(CreateSyncArea(), 0);
    EXPECT_EQ(g_mapFileShared, nullptr);
}

TEST_F(SyncAreaTest, NoModeNoArea) {
    g_syncMode = 0;
    // Having nothing to create counts as success, so a return of 1 does not promise an area; the
    // pointers tell.
    EXPECT_EQ(CreateSyncArea(), 1);
    EXPECT_EQ(g_syncShared, nullptr);
    EXPECT_EQ(g_mapFileShared, nullptr);
}

// ---- command line and exit code -------------------------------------------------------------

TEST_F(RunControlTest, TheExitCodeFailsOnlyForAnAbortedUnattendedRun) {
    struct Case {
        const char* line;
        int noDisplay, failOnAbort;
    };
    for (const Case c : {Case{"-X6 prog.nc", 1, 1}, Case{"-X7", 1, 1}, Case{"-X5 p.nc", 0, 1},
                         Case{"-X4 p.nc", 0, 0}, Case{"-V6 p.nc", 1, 0}, Case{"", 0, 0}}) {
        // Both flags are cleared for each case, or one set by an earlier line could hide an option
        // that no longer works.
        g_noDisplay = 0;
        g_exitFailureOnAbort = 0;
        ParseMinimalCommandLine(c.line);
        EXPECT_EQ(g_noDisplay, c.noDisplay) << c.line;
        EXPECT_EQ(g_exitFailureOnAbort, c.failOnAbort) << c.line;
    }
    ParseMinimalCommandLine("-I other");
    // The option's value is given without an extension, and .INI is added to it.
    EXPECT_EQ(g_iniFileArg, "other.INI");
    g_exitFailureOnAbort = 1;
    NoteRunEnd(0);
    EXPECT_EQ(ProcessExitCode(), 0);
    NoteRunEnd(1);
    EXPECT_EQ(ProcessExitCode(), -1);
    // The failure recorded by the run above would otherwise remain and decide the next result.
    // With the flag off an aborted run leaves the code at 0.
    g_exitStatus = 0;
    g_exitFailureOnAbort = 0;
    NoteRunEnd(1);
    EXPECT_EQ(ProcessExitCode(), 0);
}

TEST_F(RunControlTest, WinMainRunsTheLoopAndShutsDownInOrder) {
    test::TempDir dir;
    test::ScopedCurrentDir in(dir.path());
    // Static so that the service lambdas can reach it without captures, and cleared because it
    // outlives a single run of the test.
    static std::vector<std::string> order;
    order.clear();
    g_appServices.describeWindows = [] { order.push_back("describe"); };
    g_appServices.loadPlugins = [](const std::string&) { order.push_back("plugins"); };
    g_appServices.allocThreadBuffers = [] { order.push_back("threads"); };
    g_appServices.freeThreadBuffers = [] { order.push_back("free threads"); };
    g_appServices.freeThemeLibrary = [] { order.push_back("free theme"); };
    g_appServices.freeSounds = [] { order.push_back("free sounds"); };
    g_appServices.unloadPlugins = [] { order.push_back("unload"); };
    // Recorded like the others but missing from the expected order: with -X7 no settings are
    // saved, which is also why no kirvex.ini may exist at the end.
    g_appServices.saveSettings = [](WindowId) { order.push_back("save"); };
    // Queued beforehand, since WinMain returns to the test only after its message loop has ended.
    backend.AddScript("command 105\n");
    ResetHost();  // WinMain registers its own class
    EXPECT_EQ(WinMain("-X7", SW_SHOWDEFAULT), 0);
    // The definition readers, pens and the release of what the lower parts own are plain calls
    // between these services; the order of the services themselves is the start-up's.
    EXPECT_EQ(order, (std::vector<std::string>{"describe", "plugins", "threads", "free threads", "free theme",
                                               "free sounds", "unload"}));
    EXPECT_EQ(g_pathPoints, nullptr);
    EXPECT_FALSE(QueueIdleForever());
    EXPECT_FALSE(FileExists(dir.file("kirvex.ini")));
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

using namespace platform;

class ServicesInstallTest : public test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(RegisterWindowClass({"KIRVEX", MainWndProc}));
        ASSERT_EQ(CreateMainWindow(SW_SHOWDEFAULT), 1);
        // Handles the messages left by creating the window, so that each test starts with none
        // waiting.
        PumpReadyMessages();
    }
};

TEST_F(ServicesInstallTest, TheCoreReachesTheTitleAndTheBoxesThroughItsServices) {
    g_machine.machineName = "MC-1";
    g_englishUi = 1;
    UpdateMainTitle();
    // Searching backwards from position 0 can match only at the start, so this checks the
    // beginning of the title and leaves the definition names open.
    EXPECT_EQ(GetWindowText(g_mainWindow).rfind("MC-1 - Not Selected(", 0), 0u);
    backend.QueueBoxAnswer(IDNO);
    // The answer comes back as 0 or 1, not as a button id: No gives 0 and a plain OK gives 1.
    EXPECT_EQ(ShowMessageBox("Overwrite?", "a.dmf", MB_YES_NO), 0);
    EXPECT_EQ(ShowMessageBox("Done", "a.dmf", MB_OK_ONLY), 1);
    ASSERT_EQ(backend.Boxes().size(), 2u);
    EXPECT_EQ(backend.Boxes()[0].caption, "a.dmf");
}

TEST_F(ServicesInstallTest, LongJobsLetOneMessageThroughButNeverATimer) {
    SetTimer(g_mainWindow, TIMER_RUN, 10);
    // The timer is now overdue, yet the dispatch must report nothing and leave it set; handling it
    // inside a long job would start a run step within another.
    AdvanceVirtualClock(20);
    EXPECT_FALSE(DispatchOnePendingMessage());
    EXPECT_TRUE(HasTimer(g_mainWindow, TIMER_RUN));
    // The posted command is let through although a timer is due as well, so a stop can reach the
    // program during a long job.
    PostMessage(g_mainWindow, WM_COMMAND, 32856, 0);
    EXPECT_TRUE(DispatchOnePendingMessage());
    EXPECT_EQ(g_stopMode, STOP_SINGLE);
    Message msg;
    // Looks without removing, so the timer message stays for the main loop.
    ASSERT_TRUE(PeekMessage(msg, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_TIMER);  // still waiting for the loop
}

}  // namespace
}  // namespace kx
