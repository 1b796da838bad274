/*
 * Pins the exact wording of the alarms and the two ways ShowAlarm delivers them: as a message box
 * or as text appended to an open log. The first test is a plain table run through AlarmMessage and
 * needs no set-up. The fixture tests call ShowAlarm against a headless backend that records boxes,
 * and feed it through globals such as g_englishUi, g_lineNo and g_ncErrorName, which must be set
 * before the call because the text is built from their values at that moment.
 */
#include "app/alarms.h"

#include <gtest/gtest.h>

#include "nc/nc_errors.h"

#include "app/output_files.h"
#include "run/run_state.h"
#include "definitions/controller_file.h"
#include "model/services.h"
#include "nc/line_source.h"
#include "nc/nc_reset.h"
#include "platform/clock.h"
#include "platform/headless/headless_backend.h"
#include "platform/host.h"
#include "support/test_support.h"

namespace kx {
namespace {

using namespace platform;

// One expected result. Texts are compared character for character, spelling and spacing included,
// so any change to the wording has to be made here as well.
struct Row {
    int code;
    AlarmContext ctx;
    // The log form can differ from the box form: code 106 loses its "(42Line)" suffix there, while
    // 107 keeps it.
    bool logForm;
    const char* english;
    const char* japanese;
};

// Arguments are positional, so reaching a late one means filling those before it: Ctx(0, 0, 0, 0,
// ' ', 12, '$') sets only the bad column and character.
AlarmContext Ctx(int line = 0, int g00 = 0, int axial = 0, int kind = 0, char start = ' ', int col = 0,
                 char bad = 0) {
    AlarmContext c;
    c.lineNo = line;
    c.g00Mode = g00;
    c.axialMove = axial;
    c.cutKind = kind;
    c.startChar = start;
    c.badColumn = col;
    c.badChar = bad;
    return c;
}

TEST(AlarmCatalogue, EveryCodeHasItsTextsInBothLanguages) {
    // Code 7 picks its suffix by cutKind: 1, 2 and 3 have their own, while 0 and -1 both give the
    // general one. A blank startChar in code 103 leaves the parentheses empty.
    const Row rows[] = {
        {1, Ctx(), false, "The tool was dameged. (G00 interference)", "工具が破損しました(G00干渉)"},
        // UNKNOWN G00 mode: an axial rapid is a certain interference, any other only possible.
        {1, Ctx(0, 9, 1), false, "The tool was dameged. (G00 interference)", "工具が破損しました(G00干渉)"},
        {1, Ctx(0, 9, 0), false, "G00 interference or it's possible",
         "G00干渉、もしくはその可能性があります"},
        {2, Ctx(), false, "Arbor interfered.", "工具保持具が干渉しました"},
        {3, Ctx(), false, "Cut in an invalid part of tool length.", "有効刃長を越えて切削しました"},
        {4, Ctx(), false, "Cut in an invalid part of bottom.", "内径の無効部分で切削しました"},
        {5, Ctx(), false, "Tool side (*tapa*) interfered.", "工具側テーパ部が干渉しました"},
        {6, Ctx(), false, "RAPID Interference(Too fast Feedrate).", "早送り干渉(送り速度が速すぎます)"},
        {7, Ctx(0, 0, 0, 1), false, "Too heavy Cutting. Tool was dameged.(Vertical-Cut)",
         "工具が過負荷で破損しました(垂直加工部)"},
        {7, Ctx(0, 0, 0, 2), false, "Too heavy Cutting. Tool was dameged.(Up-Cut)",
         "工具が過負荷で破損しました(アップカット部)"},
        {7, Ctx(0, 0, 0, 3), false, "Too heavy Cutting. Tool was dameged.(Down-Cut)",
         "工具が過負荷で破損しました(ダウンカット部)"},
        {7, Ctx(0, 0, 0, 0), false, "Too heavy Cutting. Tool was dameged.(General-Cut)",
         "工具が過負荷で破損しました(全面加工部)"},
        {7, Ctx(0, 0, 0, -1), false, "Too heavy Cutting. Tool was dameged.(General-Cut)",
         "工具が過負荷で破損しました(全面加工部)"},
        {8, Ctx(), false, "Attachment interfered", "アタッチメントが干渉しました"},
        {9, Ctx(), false, "Spindle Stop", "主軸回転停止中に干渉しました"},
        {101, Ctx(), false, "G02/G03 IJK Error - Invalid IJK Value.",
         "G02/G03 IJK Error - 始点の半径と終点の半径が大きく異なる"},
        {102, Ctx(), false, "Zero Feedrate!", "送り速度が0です!"},
        {103, Ctx(0, 0, 0, 0, '%'), false, "Start Code(%) is not Fonud !", "開始コード(%)が見つかりません!"},
        {103, Ctx(0, 0, 0, 0, '%'), true, "Start Code(%) is Not Found !", "開始コード(%)が見つかりません!"},
        {103, Ctx(0, 0, 0, 0, ' '), false, "Start Code() is not Fonud !", "開始コード()が見つかりません!"},
        {104, Ctx(0, 0, 0, 0, ' ', 12, '$'), false, "12\"$\" - Invalid Character!",
         "12文字目\"$\" - 不正文字検出!"},
        {105, Ctx(0, 0, 0, 0, ' ', 7), false, "7th - Double decimal points!", "7文字目 - 小数点重複!"},
        {106, Ctx(42), false, "Over Offset - Reverse Arc!(42Line)", "過剰オフセット - 円弧が反転!(42行目)"},
        {106, Ctx(42), true, "Over Offset - Reverse Arc!", "過剰オフセット - 円弧が反転!"},
        {107, Ctx(42), false, "Over Offset - Alarm(42Line)", "過剰オフセット - アラーム(42行目)"},
        {107, Ctx(42), true, "Over Offset - Alarm(42Line)", "過剰オフセット - アラーム(42行目)"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(AlarmMessage(r.code, true, r.logForm, r.ctx), r.english) << r.code;
        // Several rows share a code, so the printed code narrows a failure down and the compared
        // texts identify the row.
        EXPECT_EQ(AlarmMessage(r.code, false, r.logForm, r.ctx), r.japanese) << r.code;
    }
    // Codes below, between and above the two catalogue ranges give an empty string.
    for (int code : {0, 10, 100, 150, -1}) EXPECT_EQ(AlarmMessage(code, true, false, Ctx()), "") << code;
}

class ShowAlarmTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetHost();
        UseVirtualClock(1000);
        // The host is handed the address of a fixture member, so TearDown must detach it before
        // the fixture is destroyed.
        SetHostBackend(&backend_);
        ResetServices();
        ResetRunState();
        ResetOutputFiles();
        ResetNcSubsystem();
        ResetControllerDef();
    }
    void TearDown() override {
        ResetNcSubsystem();
        ResetControllerDef();
        ResetOutputFiles();
        // Drops the service that the last test installs, so it cannot leak into other tests.
        ResetServices();
        ResetHost();
        SetHostBackend(nullptr);
        UseRealClock();
    }
    HeadlessBackend backend_;
};

TEST_F(ShowAlarmTest, BoxCarriesThePathAsTextAndTheMessageAsCaption) {
    g_englishUi = 1;
    ShowAlarm(NO_WINDOW, 0, "/nc/part.nc", ALARM_ARBOR);
    ASSERT_EQ(backend_.Boxes().size(), 1u);
    EXPECT_EQ(backend_.Boxes()[0].text, "/nc/part.nc");
    EXPECT_EQ(backend_.Boxes()[0].caption, "Arbor interfered.");
    // Only this bit is checked; the other flags are left open.
    EXPECT_NE(backend_.Boxes()[0].flags & MB_TOPMOST, 0u);
    // Codes outside the catalogue and the interpreter's errors show nothing.
    ShowAlarm(NO_WINDOW, 0, "/nc/part.nc", 0);
    ShowAlarm(NO_WINDOW, 0, "/nc/part.nc", 150);
    EXPECT_EQ(backend_.Boxes().size(), 1u);
}

// The interpreter's errors past the catalogue's codes still reach the user with their own text.
TEST_F(ShowAlarmTest, LaterNcErrorsAreShownWithTheInterpretersText) {
    g_englishUi = 1;
    g_ncErrorName = "O1234";
    // Interpreter errors travel as 100 plus their own number, and the name in g_ncErrorName ends
    // up in the parentheses.
    ShowAlarm(NO_WINDOW, 0, "/nc/part.nc", 100 + NC_ERR_SUBPROGRAM_NOT_FOUND);
    g_ncErrorName = "G20";
    // Set only for the second alarm, whose caption ends in "(12Line)"; the first caption carries
    // no line number.
    g_lineNo = 12;
    ShowAlarm(NO_WINDOW, 0, "/nc/part.nc", 100 + NC_ERR_UNSUPPORTED_CODE);
    ASSERT_EQ(backend_.Boxes().size(), 2u);
    EXPECT_EQ(backend_.Boxes()[0].caption, "Subprogram Not Found! (O1234)");
    EXPECT_EQ(backend_.Boxes()[1].caption, "Unsupported Code! (G20)(12Line)");
}

TEST_F(ShowAlarmTest, LogFormAppendsLineNumberAndMessageWithoutLineEnd) {
    test::TempDir dir;
    // OpenLog takes no path, so the current directory decides where the log lands. Declared after
    // dir, this is destroyed first.
    test::ScopedCurrentDir cd(dir.path());
    g_englishUi = 1;
    // No log open: nothing is written and nothing is shown.
    ShowAlarm(NO_WINDOW, 1, "a.nc", ALARM_ZERO_FEED);
    EXPECT_TRUE(backend_.Boxes().empty());
    OpenLog();
    // Must stop the test here, since fputs on a null stream is undefined.
    ASSERT_NE(g_logFile, nullptr);
    // Text without a line end, to show that the alarm continues the current line.
    std::fputs("head", g_logFile);
    g_lineNo = 17;
    ShowAlarm(NO_WINDOW, 1, "a.nc", ALARM_ZERO_FEED);
    // A "%" of the message is written as it stands.
    g_eorChar = '%';
    ShowAlarm(NO_WINDOW, 1, "a.nc", ALARM_START_CODE);
    // Closing flushes the buffered text, so the file is complete before it is read.
    CloseLog();
    // "head", then "(17) - " and the message for each of the two calls, with no line end between
    // or after them.
    EXPECT_EQ(test::ReadFileBytes(dir.file("kirvex.log")),
              "head(17) - Zero Feedrate!(17) - Start Code(%) is Not Found !");
    EXPECT_TRUE(backend_.Boxes().empty());
}

TEST_F(ShowAlarmTest, InstalledServiceFollowsTheAutomaticFlag) {
    InstallAlarmService();
    g_englishUi = 0;
    // Zero here makes the one-argument call end in a box, not in the log.
    g_runSession.automaticRun = 0;
    kx::ShowAlarm(ALARM_SPINDLE_STOP);
    ASSERT_EQ(backend_.Boxes().size(), 1u);
    EXPECT_EQ(backend_.Boxes()[0].caption, "主軸回転停止中に干渉しました");
}

}  // namespace
}  // namespace kx
