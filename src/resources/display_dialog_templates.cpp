// Templates of the display and environment dialogs: the colours 218, the discoloration band 217,
// the resizing 127, the expand rate 162 and the initial condition 207.

#include "resources/dialog_resources.h"
#include "resources/dialog_ids.h"

namespace kx::resources {

namespace {

// ---- 218: colours, a swatch and its button per edit entry ---------------------------------------------

constexpr std::array<ControlTemplate, 51> kColourControls = {{
    Swatch(1027, "work", 16, 13), Button(1023, "← 被切削材(&W)", 50, 10, 200),
    Swatch(1030, "pen1", 16, 45), Button(1020, "← ペン１(&1)", 50, 42, 200),
    Swatch(1031, "pen2", 16, 77), Button(1021, "← ペン２(&2)", 50, 74, 200),
    Swatch(1032, "pen3", 16, 109), Button(1022, "← ペン３(&3)", 50, 106, 200),
    Swatch(1040, "pen4", 16, 141), Button(1047, "← ペン４(&4)", 50, 138, 200),
    Swatch(1041, "pen5", 16, 173), Button(1044, "← ペン５(&5)", 50, 170, 200),
    Swatch(1042, "pen6", 16, 205), Button(1045, "← ペン６(&6)", 50, 202, 200),
    Swatch(1043, "pen7", 16, 237), Button(1046, "← ペン７(&7)", 50, 234, 200),
    Swatch(1028, "band", 16, 269), Button(1024, "← 変色域(&Q)", 50, 266, 200),
    Swatch(1029, "penki", 16, 301), Button(1025, "← ペンキ(&P)", 50, 298, 200),
    Swatch(1034, "vertical", 16, 333), Button(1037, "← 垂直加工部(&V)　", 50, 330, 200),
    Swatch(1035, "upcut", 16, 365), Button(1038, "← ｱｯﾌﾟｶｯﾄ部(&U)　", 50, 362, 200),
    Swatch(1036, "downcut", 276, 13), Button(1039, "← ﾀﾞｳﾝｶｯﾄ部(&D)　", 310, 10, 200),
    Swatch(1048, "tooltop", 276, 45), Button(1049, "← 工具有効刃(&T)", 310, 42, 200),
    Swatch(1052, "toolside", 276, 77), Button(1053, "← 工具無効部(&S)", 310, 74, 200),
    Swatch(1050, "arbor", 276, 109), Button(1051, "← 工具保持具(&H)", 310, 106, 200),
    Swatch(1054, "attachment", 276, 141), Button(1055, "← アタッチメント(&A)", 310, 138, 200),
    Swatch(1059, "toppath", 276, 173), Button(1061, "← 先端パス(&I)", 310, 170, 200),
    Swatch(1062, "controlpath", 276, 205), Button(1063, "← 制御点パス(&J)", 310, 202, 200),
    Swatch(1064, "cutpath", 276, 237), Button(1065, "← 加工時パス(&K)", 310, 234, 200),
    Swatch(1066, "construction", 276, 269), Button(1067, "← パス構成点(&C)", 310, 266, 200),
    Swatch(1056, "plus", 276, 301), Button(1058, "← 差分+側(&+)　", 310, 298, 200),
    Swatch(1057, "minus", 276, 333), Button(1060, "← 差分-側(&-)　", 310, 330, 200),
    Swatch(1033, "background", 276, 365), Button(1026, "← 背景(&B)　", 310, 362, 200),
    Check(1351, "pencolour", "工具有効刃をペン番号色で表示", 16, 400, 480),
    OkButton("&OK", 270, 436), Button(2, "&CANCEL", 390, 436),
}};
// The ids can't be computed from the pen number: pens 1 to 3 have the buttons 1020 to 1022, pen 4
// has 1047 and pens 5 to 7 have 1044 to 1046, while their swatches are 1030 to 1032 and 1040 to
// 1043. The 24 swatches carry no text, which leaves the 24 buttons and the check box to translate.
// In the controls above, a swatch sits 3 lower than its button, since (30 - 24) / 2 = 3 centres it
// in the row.
constexpr std::array<EnglishText, 25> kColourEnglish = {{
    {1023, "<- Work(&W)"}, {1020, "<- Pen1(&1)"}, {1021, "<- Pen2(&2)"},
    {1022, "<- Pen3(&3)"}, {1047, "<- Pen4(&4)"}, {1044, "<- Pen5(&5)"},
    {1045, "<- Pen6(&6)"}, {1046, "<- Pen7(&7)"}, {1024, "<- Changing(&C)"},
    {1025, "<- Penki(&P)"}, {1037, "<- Vertical-Cut(&V)"}, {1038, "<- Up-Cut(&U)"},
    {1039, "<- Down-Cut(&D)"}, {1049, "<- Tool-Top(&T)"}, {1053, "<- Tool-Side(&S)"},
    {1051, "<- Arbor(&H)"}, {1055, "<- Attachment(&A)"}, {1061, "<- Top Path(&I)"},
    {1063, "<- Control Path(&J)"}, {1065, "<- Cut Path(&K)"}, {1067, "<- Construction(&C)"},
    {1058, "<- PLUS(&+)"}, {1060, "<- MINUS(&-)"}, {1026, "<- Background(&B)"},
    {1351, "Tool-Top is painted in Pen-color"},
}};

// ---- 217: discoloration band -----------------------------------------------------------------------------

constexpr std::array<ControlTemplate, 9> kDiscolorationControls = {{
    Check(1017, "mode", "変色域を指定する", 16, 12, 300),
    Label(1204, "変色範囲の上限Ｚ値", 16, 48, 160), Field(1019, "upper", 180, 48, 100),
    Button(1169, "← 計測値より設定", 290, 45, 170),
    Label(1205, "変色範囲の下限Ｚ値", 16, 84, 160), Field(1018, "lower", 180, 84, 100),
    Button(1170, "← 計測値より設定", 290, 81, 170),
    OkButton("&OK", 230, 124), Button(2, "&CANCEL", 350, 124),
}};
// Both buttons get the same text, so the id tells them apart: 1169 stands in the row of the upper
// level, 1170 in that of the lower. The fields run the other way, with 1019 for the upper and 1018
// for the lower level.
constexpr std::array<EnglishText, 5> kDiscolorationEnglish = {{
    {1017, "Discoloration Mode"}, {1204, "Upper Level"}, {1205, "Lower Level"},
    {1169, "from Measured Data"}, {1170, "from Measured Data"},
}};

// ---- 127: fit the picture again after resizing -------------------------------------------------------------

constexpr std::array<ControlTemplate, 5> kResizeControls = {{
    Group(123, "自動サイズ調整", 10, 8, 300, 70),
    Radio(124, "resize", 0, "しない(&N)", 24, 34, 120, true), Radio(126, "resize", 1, "する(&Y)", 160, 34, 120),
    OkButton("&OK", 70, 90), Button(2, "&CANCEL", 190, 90),
}};
// The radio ids are 124 and 126 with no 125 between them, so the values 0 for no and 1 for yes
// can't be had by subtracting ids.
constexpr std::array<EnglishText, 3> kResizeEnglish = {{{123, "Auto Resize Work"}, {124, "No(&N)"}, {126, "Yes(&Y)"}}};

// ---- 162: expand rate --------------------------------------------------------------------------------------

constexpr std::array<ControlTemplate, 4> kExpandRateControls = {{
    Label(1198, "拡大／縮小率  EXPAND RATE (&R)：", 16, 14, 250), Field(164, "rate", 270, 14, 80),
    OkButton("&OK", 110, 54), Button(2, "&CANCEL", 230, 54),
}};
// A single entry, still kept as an array so that it converts to the same span as the longer lists.
// The rate's field starts at 270, just past the label's end at 16 + 250 = 266.
constexpr std::array<EnglishText, 1> kExpandRateEnglish = {{{1198, "Expand Rate :"}}};

// ---- 207: what the program restores at start -----------------------------------------------------------------

constexpr std::array<ControlTemplate, 11> kInitialConditionControls = {{
    Group(1200, "起動時のウィンドウの状態", 10, 8, 330, 112),
    Check(209, "placement", "前回のウィンドウ位置とサイズを反映", 24, 30, 300),
    Check(210, "commandmenu", "コマンドメニューを表示", 24, 58, 300),
    Check(213, "tooldialog", "工具表示ダイアログを表示", 24, 86, 300),
    Group(1201, "色設定の保存", 10, 128, 330, 140),
    Check(211, "workcolour", "被切削材関連色", 24, 150, 300),
    Check(214, "toolcolour", "工具関連色", 24, 178, 300),
    Check(215, "linecolour", "線表示関連色", 24, 206, 300),
    Check(212, "background", "背景色", 24, 234, 300),
    OkButton("&OK", 100, 280), Button(2, "&CANCEL", 220, 280),
}};
// The list follows the screen, not the ids: the colour group holds 211, 214, 215 and 212 from top
// to bottom. The seven check boxes have a name each, unlike radios, which share one. A further box
// needs 28 more in its group's height, and what lies below moves by as much: the second group
// starts at 128 because the first ends at 8 + 112 = 120.
constexpr std::array<EnglishText, 9> kInitialConditionEnglish = {{
    {1200, "Window"}, {209, "Position and Size"}, {210, "Command Menu"}, {213, "Tool Dialog"}, {1201, "Save Color"},
    {211, "Work Color"}, {214, "Tool Color"}, {215, "Line Color"}, {212, "Background"},
}};

// The inner braces hold the template with its number, Japanese caption, width, height and
// controls; the English caption and texts follow. In these five dialogs the height leaves 10 below
// the buttons, as in 218, where 436 + 30 + 10 = 476, so a new row of controls means a new height
// here too. A number used in an earlier family would hide the entry here, because
// FindDialogResource stops at its first match.
constexpr DialogResource kDialogs[] = {
    {{IDD_COLOURS, "色の設定", 530, 476, kColourControls}, "Setting of Color", kColourEnglish},
    {{IDD_DISCOLORATION, "被切削材変色域の指定", 480, 164, kDiscolorationControls}, "Discoloration Region in Work",
     kDiscolorationEnglish},
    {{IDD_RESIZE_WORK, "画面サイズ変更時のサイズ調整", 320, 130, kResizeControls}, "Resize Work by Resizing Window",
     kResizeEnglish},
    {{IDD_EXPAND_RATE, "拡大／縮小率の設定", 370, 94, kExpandRateControls}, "Expand Rate", kExpandRateEnglish},
    {{IDD_INITIAL_CONDITION, "起動時の状態設定", 350, 320, kInitialConditionControls}, "Initial Condition", kInitialConditionEnglish},
};

}  // namespace

std::span<const DialogResource> DisplayDialogResources() {
    return kDialogs;
}

}  // namespace kx::resources
