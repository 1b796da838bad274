// What every dialog shares: its caption and texts in both languages, which dialogs stay on top,
// Cancel leaving the settings alone, and number fields that refuse what is not a number.

#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "definitions/define_settings.h"
#include "definitions/settings.h"
#include "model/basic_compare.h"
#include "model/basic_model.h"
#include "model/command_line_request.h"
#include "model/grid_edits.h"
#include "model/offset.h"
#include "model/settings_values.h"
#include "model/work_define.h"
#include "app/commands.h"
#include "platform/messages.h"
#include "dialog_fixture.h"

namespace kx {
namespace {

using namespace platform;
using test::DialogTest;
using test::Ok;
using test::Type;

// One row of the table below. Each row is checked twice, once per language, while topmost is a
// single value because the style must not change with the language.
struct CommonCase {
    int id;
    const char* japanese;
    const char* english;
    bool topmost;
    const char* okJapanese;  // the commit button's text in each language ("" where it has none)
    const char* okEnglish;
};

// Rows with topmost false are 271, 273, 274 and 263, the four that the test's name speaks of. A
// dialog that joins or leaves that group needs its row and the name changed together. Dialog 219
// is expected to give an empty commit text in both languages.
const CommonCase kCommon[] = {
    {148, "２点指示による被切削材の定義", "Define Work by 2-Points", true, "&OK", "&OK"},
    {275, "ワーク座標原点基準による被切削材定義", "Define Work by Origin Point", true, "&OK", "&OK"},
    {139, "ピッチの設定", "Setting of Pitch", true, "&OK", "&OK"},
    {155, "制御点座標値の設定", "Control Point", true, "&OK", "&OK"},
    {235, "振り指定", "Rotary Method", true, "実行(&G)", "GO(&O)"},
    {159, "反転（プレス）設定", "Reverse Setting", true, "実行(&G)", "GO(&G)"},
    {223, "回転／ミラー", "Rotation and Mirror", true, "&OK", "&OK"},
    {224, "移動", "Move", true, "&OK", "&OK"},
    {201, "ワークのオフセット", "Offset", true, "実行(&G)", "GO(&G)"},
    {216, "XYZ値カット", "XYZ-Cut", true, "&OK", "&OK"},
    {220, "除去体積算出", "Cutting Volume", true, "&OK", "OK(&O)"},
    {219, "はがすペンの色を指定", "Clear Penki", true, "", ""},
    {272, "ペン/ペンキの強調表示", "Emphasis Pen or Penki Color", true, "&OK", "&OK"},
    {271, "差分塗り", "Penki of Difference", false, "OK(&O)", "OK(&O)"},
    {273, "マージ処理", "Merge Work", false, "&OK", "&OK"},
    {274, "間引き", "Thin", false, "&OK", "&OK"},
    {137, "各パラメータの設定", "Tool Parameter", true, "&OK", "&OK"},
    {227, "NCデータ最適化", "Optimize NC-Data", true, "実行(&G)", "GO(&G)"},
    {236, "オプショナルブロックスキップ", "Optional Block Skip", true, "&OK", "&OK"},
    {234, "工具径補正値(D-CODE)設定", "Setting of D-CODE", true, "&OK", "&OK"},
    {263, "ワーク座標系の設定", "Setting of Workpiece Coordinate", false, "&OK", "&OK"},
};

// The callback only reads the dialog and copies what it finds into locals, so the checks run after
// Open has returned. Nothing is pressed, and the expected result of such an opening is 0.
TEST_F(DialogTest, EveryDialogHasItsCaptionAndCommitTextInBothLanguagesAndAllButFourStayOnTop) {
    for (const int english : {0, 1}) {
        for (const CommonCase& c : kCommon) {
            // The language is set before Open so that the dialog is built under it.
            g_englishUi = english;
            std::string caption, ok;
            unsigned exStyle = 0;
            EXPECT_EQ(Open(c.id,
                           [&](WindowId d) {
                               caption = GetWindowText(d);
                               ok = GetDlgItemText(d, IDOK);
                               exStyle = GetWindowExStyle(d);
                           }),
                      0);
            EXPECT_EQ(caption, english ? c.english : c.japanese) << c.id;
            EXPECT_EQ(ok, english ? c.okEnglish : c.okJapanese) << c.id;
            // Masking and comparing with 0 turns the style bit into a bool, so other extended
            // style bits do not affect the comparison with topmost.
            EXPECT_EQ((exStyle & WS_EX_TOPMOST) != 0, c.topmost) << c.id;
        }
    }
}

TEST_F(DialogTest, LabelsAreRelabelledOnlyInEnglishAndSymbolLabelsKeepTheirText) {
    // The rows for "XMAX" and "/9" carry the same text twice: these are the symbol labels, which
    // must read alike in both languages. The other rows must change.
    const struct {
        int dialog, id;
        const char* japanese;
        const char* english;
    } labels[] = {
        {148, 1183, "X座標値の最大値    :", "XMAX :"},     {148, 1245, "座標値設定と保存", "Control Point"},
        {139, 1171, "精度の自動設定(&W)", "Auto Setting(&W)"}, {275, 1366, "後端", "Back"},
        {216, 1255, "XMAX", "XMAX"},                      {236, 1177, "/9", "/9"},
        {227, 1074, "バイナリ出力して開く", "Binary+Open"}, {274, 1346, "DMEサイズ >", "DME Size >"},
        {137, 1223, "へら幅                  [HERA(WIDTH)] (&R)：", "Hera Width(&R):"},
        {201, 1265, "境界部外側にも影響させる", "Obscure on Boundary"},
    };
    for (const int english : {0, 1})
        for (const auto& l : labels) {
            g_englishUi = english;
            std::string text;
            Open(l.dialog, [&](WindowId d) { text = GetDlgItemText(d, l.id); });
            EXPECT_EQ(text, english ? l.english : l.japanese) << l.dialog << " " << l.id;
        }
}

TEST_F(DialogTest, CancelLeavesTheScratchChoicesUncommittedAndOnlyTheLiveControlsAct) {
    // Each start value differs from what the clicks below would choose, so a choice that leaked
    // through Cancel would show. g_keepPenki is not set here, so its check for 0 relies on the
    // value it has when the test starts.
    g_rotateMirrorMode = 1;
    g_mergeHigher = 1;
    g_diffArea = 1;
    g_diffUsePen = 0;
    g_blockSkipSwitches[0] = 0;
    g_reverseDirection = 1;
    g_newControlPointMode = 0;
    g_offsetPaintOnly = 0;
    g_moveMode = 1;
    const struct {
        int dialog;
        std::vector<int> clicks;
    } cases[] = {
        {223, {1039}},       {273, {1343}}, {271, {1323, 1337, 1352}}, {236, {1168}},
        {159, {162, 1330}},  {148, {1244}}, {201, {1264}},             {224, {1044}},
    };
    // Every case makes its clicks and then leaves by Escape, so Open must return 0 even for the
    // dialogs whose controls act at once.
    for (const auto& c : cases)
        EXPECT_EQ(Open(c.dialog, [&](WindowId d) {
                      for (int id : c.clicks) DialogUserClick(d, id);
                      DialogUserEscape(d);
                  }),
                  0);
    EXPECT_EQ(g_rotateMirrorMode, 1);
    EXPECT_EQ(g_mergeHigher, 1);
    EXPECT_EQ(g_diffArea, 1);
    EXPECT_EQ(g_diffUsePen, 0);
    EXPECT_EQ(g_blockSkipSwitches[0], 0);
    EXPECT_EQ(g_reverseDirection, 1);
    EXPECT_EQ(g_keepPenki, 0);
    // The control-point radios, the paint-part box and the move mode act at once.
    EXPECT_EQ(g_newControlPointMode, 2);
    // These live values survive the Escape: the click on 1264 took this one from 0 to 1, and the
    // click on 1044 took g_moveMode from 1 to 2.
    EXPECT_EQ(g_offsetPaintOnly, 1);
    EXPECT_EQ(g_moveMode, 2);
}

// ---- number fields refuse what is not a number --------------------------------------------------

struct FieldCase {
    // Control ids repeat between dialogs (140 is a field of 139, 148 and 275), so a field is known
    // only by the pair of dialog and id.
    int dialog;
    int field;
    std::function<void()> setup;  // live values that let the field be typed into
    int click = 0;                // a control to press first (a scratch choice)
};

// Folds the bit pattern of every grid cell into one number by xor and multiply. The result depends
// on the order of the cells as well as their values, unsigned overflow simply wraps, and an empty
// grid gives the start constant.
std::uint64_t GridHash() {
    std::uint64_t h = 1469598103934665603ull;
    for (std::int32_t c = 0; c < g_gridCells; ++c) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &g_workZ[c], sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
    }
    return h;
}

// Every value a number field of these dialogs commits.
std::vector<double> LiveValues() {
    // Two snapshots are compared element by element, so the order here must stay fixed but has no
    // other meaning. A new number field in these dialogs needs its value added here, or a wrong
    // commit of it would go unseen. The grid hash is rounded to a double's precision to fit the
    // list.
    std::vector<double> v = {g_requestedPitch, g_pitch, g_movePitch, g_minWorkPitch, g_movePitchRate,
                             static_cast<double>(g_autoPitchCellLimit), g_rotaryAngle, g_offsetValue,
                             g_cutLevels[0], g_cutLevels[1], g_emphasisWidth, g_diffMargin, g_diffWidth,
                             static_cast<double>(g_diffPen), static_cast<double>(g_thinCount), g_escapeHeight,
                             g_dRadius[1], g_dRadiusWear[1], static_cast<double>(GridHash())};
    for (int a = 0; a < 3; ++a) {
        v.insert(v.end(), {g_workBoxMin[a], g_workBoxMax[a], g_controlPointEdit[a], g_originBlock.size[a],
                           g_originBlock.minus[a], g_originBlock.plus[a], g_rotaryCentre[a], g_moveShift[a],
                           g_movePosition[a], g_workOffsets[1][a], g_workOffsets[10][a]});
    }
    for (double limit : g_cutLimits) v.push_back(limit);
    for (float size : g_repairToolSizes) v.push_back(size);
    return v;
}

TEST_F(DialogTest, EveryNumberFieldRefusesLettersAnEmptyTextAndADecimalCommaAndCommitsNothing) {
    const double mn[3] = {0.0, 0.0, 0.0};
    const double mx[3] = {20.0, 10.0, 5.0};
    // ASSERT stops the test here if no work could be defined, since the cases below are meant to
    // run on an existing one.
    ASSERT_EQ(DefineWorkFromBox(mn, mx, 0.5), 1);
    // The inner lambda copies its argument because it is stored in a FieldCase and runs long after
    // this call has returned.
    auto workAuto = [](int on) { return [on] { g_autoWorkPitch = on; }; };
    auto moveAuto = [](int on) { return [on] { g_autoMovePitch = on; }; };
    auto axis = [](int a) { return [a] { g_rotaryAxis = a; }; };
    auto none = [] {};
    // The setup picks the state in which a field takes input. In dialog 139, for example, field
    // 140 is typed into with the automatic work pitch off, but 1172 and 142 with it on. Where a
    // fourth value is given, as 1255 for field 1016, that control is clicked inside the dialog
    // first.
    std::vector<FieldCase> cases = {
        {139, 140, workAuto(0)}, {139, 1172, workAuto(1)}, {139, 142, workAuto(1)}, {139, 141, moveAuto(0)},
        {139, 1174, moveAuto(1)},
        {155, 156, none}, {155, 157, none}, {155, 158, none},
        {235, 1146, axis(2)}, {235, 1147, axis(2)}, {235, 1149, axis(0)}, {235, 1148, none},
        {224, 1045, [] { g_moveMode = 1; }}, {224, 1046, [] { g_moveMode = 1; }}, {224, 1047, [] { g_moveMode = 1; }},
        {224, 1048, [] { g_moveMode = 2; }}, {224, 1050, [] { g_moveMode = 2; }}, {224, 1049, [] { g_moveMode = 2; }},
        {201, 206, none},
        {216, 1014, none}, {216, 1019, none}, {216, 1016, none, 1255}, {216, 1018, none, 1256},
        {216, 1015, none, 1257}, {216, 1017, none, 1258},
        {272, 1341, none}, {271, 1324, none}, {271, 1338, none, 1337}, {271, 1341, none},
        {274, 1000, none},
        {227, 1261, [] { g_optNcMode = 1; }},
        {234, 1091, none}, {234, 1111, [] { g_offsetMemoryType = 3; }},
        {263, 1290, none}, {263, 1319, none},
    };
    for (int f : {145, 146, 147, 142, 143, 144, 140}) cases.push_back({148, f, workAuto(0)});
    for (int f : {1358, 1360, 1362, 1368, 1370, 1372, 1378, 1380, 1382, 140}) cases.push_back({275, f, workAuto(0)});
    for (int f = 129; f <= 136; ++f) cases.push_back({137, f, none});

    for (const FieldCase& c : cases) {
        // "12,5" matters most: it starts with a valid number, so a reader that stops at the first
        // bad character would take it as 12 and commit it.
        for (const char* text : {"abc", "", "12,5"}) {
            c.setup();
            // A first opening settles what opening itself sets (the XYZ cut's levels and limits).
            Open(c.dialog, [](WindowId) {});
            // Taken after the setup and the first opening, so that a difference later can come
            // only from the second opening with its typing and OK.
            const std::vector<double> before = LiveValues();
            const int boxes = BoxCount();
            bool stayedOpen = false;
            bool typed = false;
            const int result = Open(c.dialog, [&](WindowId d) {
                // The click has to come before the enabled check, because it is what opens the
                // field for typing.
                if (c.click != 0) DialogUserClick(d, c.click);
                // Recorded before typing, so a case whose setup fails to enable its field is
                // reported as such.
                typed = IsDlgItemEnabled(d, c.field);
                Type(d, c.field, text);
                Ok(d);
                // Read inside the callback, while the dialog handle is still in use: a refused OK
                // must leave the dialog open for correction.
                stayedOpen = !DialogEnded(d);
            });
            const std::string where = std::to_string(c.dialog) + "/" + std::to_string(c.field) + " \"" + text + "\"";
            EXPECT_TRUE(typed) << where;
            EXPECT_TRUE(stayedOpen) << where;
            EXPECT_EQ(result, 0) << where;
            // Exactly one box more: a field that is refused must warn once, not once per check.
            // The Japanese caption below holds because this test leaves g_englishUi as it found
            // it.
            EXPECT_EQ(BoxCount(), boxes + 1) << where;
            EXPECT_EQ(LastBoxCaption(), "警告") << where;
            EXPECT_EQ(LiveValues(), before) << where;
        }
    }
}

TEST_F(DialogTest, TheWarningNamesTheFieldInTheDialogsLanguage) {
    for (const int english : {0, 1}) {
        g_englishUi = english;
        Open(148, [](WindowId d) {
            // The text is the digit one followed by a capital letter O, so it looks like 10 but is
            // not a number.
            Type(d, 146, "1O");
            Ok(d);
        });
        EXPECT_EQ(LastBoxText(), english ? "\"YMAX\" must be a number." : "「Y座標値の最大値」には数値を入力して下さい。");
        EXPECT_EQ(LastBoxCaption(), english ? "Warning" : "警告");
    }
    // Blanks around a number are no fault.
    EXPECT_EQ(Open(155, [](WindowId d) {
                  // This opening must commit: Open returns 1 and the value arrives without its
                  // blanks. 2.5 has an exact binary form, so the plain equality check below is
                  // enough.
                  Type(d, 156, "  2.5  ");
                  Ok(d);
              }),
              1);
    EXPECT_EQ(g_controlPointEdit[0], 2.5);
}

}  // namespace
}  // namespace kx
