// Templates of the workpiece load and edit dialogs: rotary 235 and reverse 159 loads, rotate or
// mirror 223, move 224, offset 201, XYZ cut 216, removed volume 220, clearing a pen 219, emphasis
// 272, difference paint 271, merge 273, thinning 274 and the repair tools 137.

#include "resources/dialog_resources.h"
#include "resources/dialog_ids.h"

namespace kx::resources {

namespace {

// ---- 235: rotary load ---------------------------------------------------------------------------

constexpr std::array<ControlTemplate, 16> kRotaryControls = {{
    Group(1209, "軸指定(&A)", 10, 8, 330, 56),
    Radio(1141, "axis", 0, "Ｘ軸", 24, 30, 90, true),
    Radio(1142, "axis", 1, "Ｙ軸", 124, 30, 90),
    Radio(1143, "axis", 2, "Z軸", 224, 30, 90),
    Group(1210, "軸中心", 10, 72, 330, 112),
    Label(1213, "Ｘ値(&X)：", 24, 94, 110), Field(1146, "cx", 140, 94),
    Label(1214, "Ｙ値(&Y)：", 24, 122, 110), Field(1147, "cy", 140, 122),
    Label(1215, "Ｚ値(&Z)：", 24, 150, 110), Field(1149, "cz", 140, 150),
    Label(1211, "振り角(&D)：", 24, 196, 110), Field(1148, "angle", 140, 196),
    Label(1212, "度", 256, 196, 50),
    OkButton("実行(&G)", 110, 236), Button(2, "&CANCEL", 230, 236),
}};
// OkButton gives its control the id 1 by itself, so the entry for 1 is what turns the Japanese
// text of that button into GO. The axis radios give 0, 1 and 2 for X, Y and Z. The field ids break
// the order of the screen: the centre's Z is 1149, and the angle below it is 1148.
constexpr std::array<EnglishText, 12> kRotaryEnglish = {{
    {1209, "Axis(&A)"}, {1141, "X"}, {1142, "Y"}, {1143, "Z"}, {1210, "Center"}, {1213, "X :"},
    {1214, "Y :"}, {1215, "Z :"}, {1211, "Angle(&D)"}, {1212, "Deg)"}, {1, "GO(&O)"}, {2, "&CANCEL"},
}};

// ---- 159: reverse (press) load ------------------------------------------------------------------

constexpr std::array<ControlTemplate, 8> kReverseControls = {{
    Group(160, "方向", 10, 8, 300, 56),
    Radio(161, "direction", 1, "Ｘ方向(&X)", 24, 30, 130, true),
    Radio(162, "direction", 2, "Ｙ方向(&Y)", 160, 30, 130),
    Check(1330, "keeppenki", "ペンキ部を残す", 24, 76, 270),
    Check(1331, "keeppen", "ペン番号色を残す", 24, 104, 270),
    Check(1332, "keepdir", "切削方向色を残す", 24, 132, 270),
    OkButton("実行(&G)", 80, 172), Button(2, "&CANCEL", 200, 172),
}};
// The directions count from 1 here, X being 1 and Y 2, while the axes of the rotary dialog count
// from 0, so a value can't be carried from one to the other. Id 162 is a control's here;
// IDD_EXPAND_RATE has the same value but numbers a dialog.
constexpr std::array<EnglishText, 7> kReverseEnglish = {{
    {160, "Direction"}, {161, "X(&X)"}, {162, "Y(&Y)"}, {1330, "Keep penki"},
    {1331, "Keep pen color"}, {1332, "Keep cut-direction"}, {1, "GO(&G)"},
}};

// ---- 223: rotate or mirror ------------------------------------------------------------------------

constexpr std::array<ControlTemplate, 7> kRotateControls = {{
    Radio(1040, "mode", 1, "９０度回転", 24, 14, 200, true),
    Radio(1041, "mode", 2, "１８０度回転", 24, 42, 200),
    Radio(1042, "mode", 3, "－９０度回転", 24, 70, 200),
    Radio(1038, "mode", 4, "Ｘ方向ミラー", 24, 98, 200),
    Radio(1039, "mode", 5, "Ｙ方向ミラー", 24, 126, 200),
    OkButton("&OK", 20, 166, 100), Button(2, "&CANCEL", 130, 166, 100),
}};
// The values follow the screen and the ids don't: 1040 to 1042 are the turns with 1 to 3, 1038 and
// 1039 the mirrors with 4 and 5. The five share the name "mode", so the dialog yields either a
// turn or a mirror, not both.
constexpr std::array<EnglishText, 5> kRotateEnglish = {{
    {1040, "90(Deg)"}, {1041, "180(Deg)"}, {1042, "-90(Deg)"}, {1038, "X-Mirror"}, {1039, "Y-Mirror"},
}};

// ---- 224: move ------------------------------------------------------------------------------------

constexpr std::array<ControlTemplate, 16> kMoveControls = {{
    Radio(1043, "mode", 1, "移動量指定", 24, 12, 200, true),
    Radio(1044, "mode", 2, "最小位置指定", 250, 12, 200),
    Label(1224, "Ｘ軸移動量", 24, 44, 100), Field(1045, "dx", 130, 44),
    Label(1225, "Ｙ軸移動量", 24, 72, 100), Field(1046, "dy", 130, 72),
    Label(1226, "Ｚ軸移動量", 24, 100, 100), Field(1047, "dz", 130, 100),
    Label(1227, "Ｘ軸最小値", 250, 44, 100), Field(1048, "x", 356, 44),
    Label(1228, "Ｙ軸最小値", 250, 72, 100), Field(1050, "y", 356, 72),
    Label(1229, "Ｚ軸最小値", 250, 100, 100), Field(1049, "z", 356, 100),
    OkButton("&OK", 240, 142), Button(2, "&CANCEL", 360, 142),
}};
// Mode 1 goes with the left column, the shifts dx, dy and dz, and mode 2 with the right one, the
// least positions x, y and z. In the right column Y has the id 1050 and Z has 1049, so code that
// walks the ids upwards would mix up these axes.
constexpr std::array<EnglishText, 8> kMoveEnglish = {{
    {1043, "Shift"}, {1044, "Position"}, {1224, "X-Move"}, {1225, "Y-Move"},
    {1226, "Z-Move"}, {1227, "MIN-X"}, {1228, "MIN-Y"}, {1229, "MIN-Z"},
}};

// ---- 201: offset ----------------------------------------------------------------------------------

constexpr std::array<ControlTemplate, 10> kOffsetControls = {{
    Group(203, "オフセットの方向", 10, 8, 400, 56),
    Radio(204, "direction", 1, "法線方向(&N)", 24, 30, 125, true),
    Radio(205, "direction", 2, "Ｚ軸方向(&Z)", 152, 30, 125),
    Radio(207, "direction", 3, "水平方向(&H)", 280, 30, 125),
    Label(1230, "オフセット値 :", 24, 76, 130), Field(206, "value", 160, 76),
    Check(1264, "paint", "ペンキ塗装部のみ対象", 24, 108, 370),
    Check(1265, "obscure", "境界部外側にも影響させる", 44, 136, 350),
    OkButton("実行(&G)", 180, 176), Button(2, "&CANCEL", 300, 176),
}};
// The third direction has the id 207, since 206 is taken by the value's field; the values 1, 2 and
// 3 are what runs without a gap. The boundary box is indented by 20 beneath the paint box, at 44
// against 24.
constexpr std::array<EnglishText, 8> kOffsetEnglish = {{
    {203, "Offset Direction"}, {204, "Normal(&N)"}, {205, "Z-Axis(&Z)"}, {207, "Horizon(&H)"},
    {1230, "Offset Value:"}, {1264, "Only Paint Part"}, {1265, "Obscure on Boundary"}, {1, "GO(&G)"},
}};

// ---- 216: XYZ cut ---------------------------------------------------------------------------------
// The limits' scroll bars are the arrows of their fields.

constexpr std::array<ControlTemplate, 18> kXyzCutControls = {{
    Label(1202, "Ｚ値カットレベル", 16, 14, 150), Field(1014, "zcut", 170, 14, 140),
    Label(1204, "Ｚ最小値", 16, 44, 150), Field(1019, "zmin", 170, 44, 140),
    Check(1181, "tobottom", "カット部を最下点まで下げる", 16, 76, 330),
    Check(1182, "bottomtomin", "下げる場合、底面を追従させる", 36, 104, 310),
    Check(1255, "usemaxx", "XMAX", 16, 144, 80), Stepper(1016, "maxx", 100, 144, 130, 3),
    Check(1256, "usemaxy", "YMAX", 16, 174, 80), Stepper(1018, "maxy", 100, 174, 130, 3),
    Check(1257, "useminx", "XMIN", 16, 204, 80), Stepper(1015, "minx", 100, 204, 130, 3),
    Check(1258, "useminy", "YMIN", 16, 234, 80), Stepper(1017, "miny", 100, 234, 130, 3),
    OkButton("&OK", 110, 276), Button(2, "&CANCEL", 230, 276),
}};
// XMAX, YMAX, XMIN and YMIN read the same in both languages, so their check boxes have no entry.
// Each of these limits is a pair, a box such as "usemaxx" and a stepper such as "maxx" with 3
// decimals. The stepper ids go by axis, 1015 and 1016 for the X minimum and maximum, 1017 and 1018
// for those of Y, while the screen shows both maxima first.
constexpr std::array<EnglishText, 4> kXyzCutEnglish = {{
    {1202, "Z-Cut VALUE"}, {1204, "Z-Min VALUE"}, {1181, "Cut-Part to Bottom"}, {1182, "Bottom-Part to Minimum"},
}};

// ---- 220: removed volume ---------------------------------------------------------------------------

constexpr std::array<ControlTemplate, 5> kVolumeControls = {{
    Label(1206, "差分：", 16, 16, 70), Label(1036, "", 90, 16, 250),
    Label(1207, "※＋値は、増加分", 16, 48, 300), Label(1208, "※－値は、減少分", 16, 74, 300),
    OkButton("&OK", 120, 110),
}};
// Label 1036 is empty in the template, with a width of 250 kept for it beside the caption, so it
// has no twin here. OK is the sole button, with the id 1 from OkButton.
constexpr std::array<EnglishText, 4> kVolumeEnglish = {{
    {1206, "Volume:"}, {1207, "+ :Increase"}, {1208, "- :Decrease"}, {1, "OK(&O)"},
}};

// ---- 219: clear a pen colour ------------------------------------------------------------------------

constexpr std::array<ControlTemplate, 16> kClearPenControls = {{
    Button(1020, "ペン１(&1)", 16, 10, 140), Swatch(1030, "", 164, 13),
    Button(1021, "ペン２(&2)", 16, 44, 140), Swatch(1031, "", 164, 47),
    Button(1022, "ペン３(&3)", 16, 78, 140), Swatch(1032, "", 164, 81),
    Button(1047, "ペン４(&4)", 16, 112, 140), Swatch(1040, "", 164, 115),
    Button(1044, "ペン５(&5)", 16, 146, 140), Swatch(1041, "", 164, 149),
    Button(1045, "ペン６(&6)", 16, 180, 140), Swatch(1042, "", 164, 183),
    Button(1046, "ペン７(&7)", 16, 214, 140), Swatch(1043, "", 164, 217),
    Button(1024, "全てはがす(&A)", 16, 256, 176), Button(2, "&CANCEL", 16, 292, 176),
}};
// The pens' buttons and swatches have the same ids as in the colour dialog 218, pen 4 being 1047
// and 1040, but 1024 means all pens here and the discoloration band there. There is no OK button,
// and a button carries no value, so the pen has to be told from the id of the button pressed.
constexpr std::array<EnglishText, 8> kClearPenEnglish = {{
    {1020, "Pen1(&1)"}, {1021, "Pen2(&2)"}, {1022, "Pen3(&3)"}, {1047, "Pen4(&4)"},
    {1044, "Pen5(&5)"}, {1045, "Pen6(&6)"}, {1046, "Pen7(&7)"}, {1024, "Clear All(&A)"},
}};

// ---- 272: emphasis of a pen or the penki ------------------------------------------------------------

constexpr std::array<ControlTemplate, 20> kEmphasisControls = {{
    Radio(1020, "pen", 1, "ペン1(&1)", 16, 10, 120, true),
    Radio(1021, "pen", 2, "ペン2(&2)", 16, 38, 120),
    Radio(1022, "pen", 3, "ペン3(&3)", 16, 66, 120),
    Radio(1047, "pen", 4, "ペン4(&4)", 16, 94, 120),
    Radio(1044, "pen", 5, "ペン5(&5)", 16, 122, 120),
    Radio(1045, "pen", 6, "ペン6(&6)", 16, 150, 120),
    Radio(1046, "pen", 7, "ペン7(&7)", 16, 178, 120),
    Radio(1025, "pen", 99, "ペンキ(&P)", 16, 206, 120),
    Swatch(1030, "", 144, 10), Swatch(1031, "", 144, 38), Swatch(1032, "", 144, 66), Swatch(1040, "", 144, 94),
    Swatch(1041, "", 144, 122), Swatch(1042, "", 144, 150), Swatch(1043, "", 144, 178), Swatch(1029, "", 144, 206),
    Label(1340, "強調範囲:", 16, 244, 90), Field(1341, "width", 110, 244, 90),
    OkButton("&OK", 16, 284, 90), Button(2, "&CANCEL", 112, 284, 90),
}};
// The pens' ids are those of the clearing dialog, yet here they belong to radios, which give the
// pen number as their value: 1047 gives 4 and 1044 gives 5. The penki gives 99, outside the pens'
// 1 to 7, so one value under the name "pen" covers both. A swatch has the same y as its radio, as
// with pen 5 at 10 + 4 * 28 = 122, and the two have to move together.
constexpr std::array<EnglishText, 9> kEmphasisEnglish = {{
    {1020, "Pen1(&1)"}, {1021, "Pen2(&2)"}, {1022, "Pen3(&3)"}, {1047, "Pen4(&4)"}, {1044, "Pen5(&5)"},
    {1045, "Pen6(&6)"}, {1046, "Pen7(&7)"}, {1025, "Penki(&P)"}, {1340, "Width : "},
}};

// ---- 271: difference paint --------------------------------------------------------------------------

constexpr std::array<ControlTemplate, 19> kDifferenceControls = {{
    Group(1327, "塗る場所", 10, 8, 400, 56),
    Radio(1322, "area", 1, "プラス側", 24, 30, 150, true),
    Radio(1323, "area", -1, "マイナス側", 200, 30, 150),
    Label(1328, "指定値を越える差分を対象", 16, 74, 240), Field(1324, "margin", 260, 74),
    Group(1329, "チェック方向", 10, 106, 400, 56),
    Radio(1325, "direction", 0, "高さ", 24, 128, 150, true),
    Radio(1326, "direction", 1, "法線", 200, 128, 150),
    Group(1330, "色", 10, 170, 400, 56),
    Radio(1336, "usepen", 0, "ペンキ", 24, 192, 100, true),
    Radio(1337, "usepen", 1, "ペン", 130, 192, 70),
    Label(kStaticId, " : No(", 200, 192, 50), Field(1338, "pen", 252, 192, 50), Label(kStaticId + 1, ")", 306, 192, 20),
    Check(1352, "keep", "元の同色部分は維持", 16, 236, 300),
    Label(1340, "強調範囲:", 16, 266, 120), Field(1341, "width", 140, 266, 90),
    OkButton("OK(&O)", 180, 306), Button(2, "CANCEL(&C)", 300, 306),
}};
// The choices are coded differently: the area gives 1 or -1, the direction 0 or 1, and the colour
// 0 for penki or 1 for pen. Each has a name and a first radio of its own, which keeps the three
// groups apart. The pieces around the pen's field are labels without ids of their own and take
// 60000 and 60001; a further one in this dialog needs the next number. They read the same in both
// languages and have no entry.
constexpr std::array<EnglishText, 12> kDifferenceEnglish = {{
    {1327, "Area"}, {1322, "Plus"}, {1323, "Minus"}, {1328, "Difference Margin"}, {1329, "Check Direction"},
    {1325, "Height"}, {1326, "Normal"}, {1330, "Color"}, {1336, "Penki"}, {1337, "Pen"},
    {1352, "Keep Original Color"}, {1340, "Width : "},
}};

// ---- 273: merge -------------------------------------------------------------------------------------

constexpr std::array<ControlTemplate, 4> kMergeControls = {{
    Radio(1342, "higher", 1, "高いほう優先", 24, 14, 200, true),
    Radio(1343, "higher", -1, "低いほう優先", 24, 42, 200),
    OkButton("&OK", 16, 82, 100), Button(2, "&CANCEL", 124, 82, 100),
}};
// Lower gives -1, not 0, under the name "higher", so a plain test for non-zero would take both
// radios for the higher one.
constexpr std::array<EnglishText, 2> kMergeEnglish = {{{1342, "Higher"}, {1343, "Lower"}}};

// ---- 274: thinning (the count's scroll bar is the arrows of its field) -----------------------------

constexpr std::array<ControlTemplate, 17> kThinControls = {{
    Label(1343, "間引き数：", 16, 14, 120), Stepper(1000, "count", 140, 14, 100, 0),
    Group(1344, "間引き後の終端調整", 10, 48, 360, 88),
    Label(1347, "X方向終端:", 24, 72, 110),
    Radio(1004, "xedge", 1, "付加", 140, 72, 90, true), Radio(1005, "xedge", 0, "カット", 240, 72, 100),
    Label(1348, "Y方向終端:", 24, 102, 110),
    Radio(1006, "yedge", 1, "付加", 140, 102, 90, true), Radio(1007, "yedge", 0, "カット", 240, 102, 100),
    Label(1345, "DMFサイズ =", 16, 148, 120), Label(1008, "", 140, 148, 150), Label(kStaticId, "Bytes", 300, 148, 60),
    Label(1346, "DMEサイズ >", 16, 176, 120), Label(1009, "", 140, 176, 150), Label(kStaticId + 1, "Bytes", 300, 176, 60),
    OkButton("&OK", 140, 214), Button(2, "&CANCEL", 260, 214),
}};
// At both ends adding gives 1 and cutting 0, although adding comes first on the screen. The names
// "xedge" and "yedge" keep the two choices apart inside the one group box. The size labels 1008
// and 1009 are empty in the template and the word Bytes behind them suits both languages, so those
// four are not listed. The count's stepper has 0 decimals, as it counts whole lines or points.
constexpr std::array<EnglishText, 10> kThinEnglish = {{
    {1343, "Thin Count : "}, {1344, "End Condition"}, {1347, "X-End"}, {1004, "Add"}, {1005, "Cut"},
    {1348, "Y-End"}, {1006, "Add"}, {1007, "Cut"}, {1345, "DMF Size ="}, {1346, "DME Size >"},
}};

// ---- 137: sizes of the repair tools -----------------------------------------------------------------

constexpr std::array<ControlTemplate, 18> kRepairControls = {{
    Label(1216, "溶接盛り高さ    [WELDING(HEIGHT)] (&Y)：", 16, 14, 360), Field(129, "weldheight", 380, 14, 80),
    Label(1217, "溶接盛り幅       [WELDING(DEPTH)] (&U)：", 16, 42, 360), Field(130, "weldwidth", 380, 42, 80),
    Label(1218, "グラインダー深さ[GRINDER(DEPTH)] (&G)：", 16, 70, 360), Field(131, "grinddepth", 380, 70, 80),
    Label(1219, "グラインダー幅   [GRINDER(WIDTH)] (&I)：", 16, 98, 360), Field(132, "grindwidth", 380, 98, 80),
    Label(1220, "ペーパー深さ          [PAPER(DEPTH)] (&F)：", 16, 126, 360), Field(133, "paperdepth", 380, 126, 80),
    Label(1221, "ペーパー幅            [PAPER(WIDTH)] (&E)：", 16, 154, 360), Field(134, "paperwidth", 380, 154, 80),
    Label(1222, "ペンキ幅             [BRUSH(WIDTH)] (&K)：", 16, 182, 360), Field(135, "brush", 380, 182, 80),
    Label(1223, "へら幅                  [HERA(WIDTH)] (&R)：", 16, 210, 360), Field(136, "hera", 380, 210, 80),
    OkButton("&OK", 230, 252), Button(2, "&CANCEL", 350, 252),
}};
// The letters after & are those of the Japanese texts and differ from row to row, so a new text
// has to keep its row's letter. The rows follow the field ids 129 to 136 at 28 apart: the last
// starts at 14 + 7 * 28 = 210 and ends at 234, above the buttons at 252.
constexpr std::array<EnglishText, 8> kRepairEnglish = {{
    {1216, "Welding Height(&Y):"}, {1217, "Welding Depth(&U):"}, {1218, "Grinder Depth(&G):"},
    {1219, "Grinder Width(&I):"}, {1220, "Sander Depth(&F):"}, {1221, "Sander Width(&E):"},
    {1222, "Brush Width(&K):"}, {1223, "Hera Width(&R):"},
}};

// The difference, merge and thinning dialogs pass false after their controls; the other ten leave
// that member at its default, so a changed default would reach them alone. In 271 the buttons end
// at 306 + 30 = 336 of 348, and CANCEL at 300 + 110 = 410 of 420. The order of the entries is
// free, since they are found by number.
constexpr DialogResource kDialogs[] = {
    {{IDD_ROTARY, "振り指定", 350, 280, kRotaryControls}, "Rotary Method", kRotaryEnglish},
    {{IDD_REVERSE, "反転（プレス）設定", 320, 214, kReverseControls}, "Reverse Setting", kReverseEnglish},
    {{IDD_WORK_ROTATE, "回転／ミラー", 250, 208, kRotateControls}, "Rotation and Mirror", kRotateEnglish},
    {{IDD_WORK_MOVE, "移動", 480, 184, kMoveControls}, "Move", kMoveEnglish},
    {{IDD_WORK_OFFSET, "ワークのオフセット", 420, 218, kOffsetControls}, "Offset", kOffsetEnglish},
    {{IDD_XYZ_CUT, "XYZ値カット", 350, 318, kXyzCutControls}, "XYZ-Cut", kXyzCutEnglish},
    {{IDD_REMOVED_VOLUME, "除去体積算出", 350, 152, kVolumeControls}, "Cutting Volume", kVolumeEnglish},
    {{IDD_PEEL_PEN, "はがすペンの色を指定", 208, 334, kClearPenControls}, "Clear Penki", kClearPenEnglish},
    {{IDD_HIGHLIGHT_PEN, "ペン/ペンキの強調表示", 218, 326, kEmphasisControls}, "Emphasis Pen or Penki Color", kEmphasisEnglish},
    {{IDD_DIFFERENCE_PAINT, "差分塗り", 420, 348, kDifferenceControls, false}, "Penki of Difference", kDifferenceEnglish},
    {{IDD_WORK_MERGE, "マージ処理", 240, 124, kMergeControls, false}, "Merge Work", kMergeEnglish},
    {{IDD_WORK_THIN, "間引き", 380, 256, kThinControls, false}, "Thin", kThinEnglish},
    {{IDD_TOOL_PARAMETERS, "各パラメータの設定", 480, 294, kRepairControls}, "Tool Parameter", kRepairEnglish},
};

}  // namespace

// The table has static storage, so a pointer that FindDialogResource takes from it outlives the
// span.
std::span<const DialogResource> EditDialogResources() {
    return kDialogs;
}

}  // namespace kx::resources
