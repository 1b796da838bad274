// Templates of the workpiece definition dialogs: the two-point block 148, the block by the
// work-coordinate origin 275, the pitches 139 and the control point 155.

#include "resources/dialog_resources.h"
#include "resources/dialog_ids.h"

namespace kx::resources {

namespace {

// The pitch field and the new control point, shared by 148 and 275, from the top y.
constexpr std::array<ControlTemplate, 11> PitchAndPointControls(int y, int width) {
    // The passed width has to be the dialog's own, or the right-hand buttons lose their margin.
    // With y 196 and width 520 the group is 500 wide, button 1245 is 170 wide and ends at x 500,
    // and OK stands at x 280, y 338. The three radios share the name "point" and give 0, 1 or 2.
    return {{
        Label(1236, "被切削材の精度 :", 16, y, 200),
        Field(140, "pitch", 230, y, 90),
        Button(1350, "詳細設定", 340, y - 3, 130),
        Group(1241, "初期制御点座標値（保存）", 10, y + 34, width - 20, 94),
        Radio(1242, "point", 0, "XY最小Ｚ最大位置", 24, y + 58, 170, true),
        Radio(1243, "point", 1, "現在の位置", 200, y + 58, 130),
        Radio(1244, "point", 2, "指定位置", 340, y + 58, 130),
        Label(1246, "", 24, y + 90, 300),
        Button(1245, "座標値設定と保存", 330, y + 87, width - 350),
        OkButton("&OK", width - 240, y + 142),
        Button(2, "&CANCEL", width - 122, y + 142),
    }};
}
// A control without an entry keeps the template's text. That holds here for field 140, for label
// 1246, which is empty, and for OK, which reads the same in both languages.
constexpr std::array<EnglishText, 8> kPitchAndPointEnglish = {{
    {1236, "Pitch :"},
    {1350, "Detail"},
    {1241, "Initial Control Point(Saved)"},
    {1242, "XY-min,Z-max"},
    {1243, "Current Position"},
    {1244, "Specify"},
    {1245, "Control Point"},
    {2, "&CANCEL"},
}};

// ---- 148: the block between two corners --------------------------------------------------------

constexpr std::array<ControlTemplate, 12> kCornerControls = {{
    Label(1183, "X座標値の最大値    :", 16, 14, 200), Field(145, "xmax", 230, 14),
    Label(1184, "Y座標値の最大値    :", 16, 42, 200), Field(146, "ymax", 230, 42),
    Label(1185, "Z座標値の最大値    :", 16, 70, 200), Field(147, "zmax", 230, 70),
    Label(1186, "X座標値の最小値    :", 16, 98, 200), Field(142, "xmin", 230, 98),
    Label(1187, "Y座標値の最小値    :", 16, 126, 200), Field(143, "ymin", 230, 126),
    Label(1188, "Z座標値の最小値    :", 16, 154, 200), Field(144, "zmin", 230, 154),
}};
// The last corner row ends at 154 + 24 = 178, so the shared part can start at 196. The 520 repeats
// the width of dialog 148 in kDialogs, and both must change together. The ids of the two parts
// must not meet: the corner fields use 142 to 147, the pitch 140.
constexpr auto kTwoPointControls = Join(kCornerControls, PitchAndPointControls(196, 520));
constexpr std::array<EnglishText, 6> kCornerEnglish = {{
    {1183, "XMAX :"}, {1184, "YMAX :"}, {1185, "ZMAX :"}, {1186, "XMIN :"}, {1187, "YMIN :"}, {1188, "ZMIN :"},
}};
constexpr auto kTwoPointEnglish = Join(kCornerEnglish, kPitchAndPointEnglish);

// ---- 275: the block around the work-coordinate origin -----------------------------------------

// One axis: its group, the three side radios (-1, 0, 1), the size and the two allowances.
constexpr std::array<ControlTemplate, 10> AxisControls(int first, const char* group, const char* side,
                                                       const char* low, const char* centre,
                                                       const char* high, const char* sizeName,
                                                       const char* sizeLabel, const char* minusName,
                                                       const char* minusLabel, const char* plusName,
                                                       const char* plusLabel, int y) {
    // first is the group's id; the radios and the fields follow it in the dialog's numbering.
    return {{
        Group(first, group, 10, y, 640, 92),
        Radio(first + 1, side, -1, low, 24, y + 24, 90, true),
        Radio(first + 2, side, 0, centre, 118, y + 24, 90),
        Radio(first + 3, side, 1, high, 212, y + 24, 90),
        Label(first + 4, sizeLabel, 320, y + 24, 110),
        Field(first + 5, sizeName, 432, y + 24, 100),
        Label(first + 6, minusLabel, 24, y + 56, 150),
        Field(first + 7, minusName, 176, y + 56, 100),
        Label(first + 8, plusLabel, 320, y + 56, 110),
        Field(first + 9, plusName, 432, y + 56, 100),
    }};
}
// Each axis takes ten ids from its group's onwards: with 1353 the radios are 1354 to 1356, the
// size field is 1358 and the margin fields are 1360 and 1362, so the next axis starts at 1363. A
// group is 92 high and the tops lie 98 apart, which leaves a gap of 6. Names such as "xside" and
// "yside" keep the radios of the axes apart. Join takes two arrays, hence the nesting.
constexpr auto kOriginAxes =
    Join(Join(AxisControls(1353, "X軸方向の位置と幅", "xside", "左端", "中心", "右端", "xsize", "幅：", "xminus",
                           "左端マージン：", "xplus", "右端マージン：", 8),
              AxisControls(1363, "Y軸方向の位置と幅", "yside", "前端", "中心", "後端", "ysize", "幅：", "yminus",
                           "前端マージン：", "yplus", "後端マージン：", 106)),
         AxisControls(1373, "Z軸方向の位置と高さ", "zside", "底面", "中心", "上面", "zsize", "高さ：", "zminus",
                      "底面マージン：", "zplus", "上面マージン：", 204));
// The Z group ends at 204 + 92 = 296, above the shared part at 312; 660 is the width of dialog
// 275.
constexpr auto kOriginControls = Join(kOriginAxes, PitchAndPointControls(312, 660));
// Seven texts per axis. The steps from 1357 to 1359 and 1361 pass over the edit fields, which
// carry no text. A change to the numbering in AxisControls has to be repeated here by hand.
constexpr std::array<EnglishText, 21> kOriginAxisEnglish = {{
    {1353, "X Position and Width"}, {1354, "Left"}, {1355, "Center"}, {1356, "Right"},
    {1357, "Width:"}, {1359, "Left Margin:"}, {1361, "Right Margin:"},
    {1363, "Y Position and Width"}, {1364, "Front"}, {1365, "Center"}, {1366, "Back"},
    {1367, "Width:"}, {1369, "Front Margin:"}, {1371, "Back Margin:"},
    {1373, "Z Position and Height"}, {1374, "Bottom"}, {1375, "Center"}, {1376, "Top"},
    {1377, "Height:"}, {1379, "Bottom Margin:"}, {1381, "Top Margin:"},
}};
constexpr auto kOriginEnglish = Join(kOriginAxisEnglish, kPitchAndPointEnglish);

// ---- 139: the pitches -------------------------------------------------------------------------

constexpr std::array<ControlTemplate, 17> kPitchControls = {{
    Label(1236, "被切削材の精度   [PITCH(WORK)] (&D)：", 16, 14, 330),
    Field(140, "pitch", 350, 14, 90),
    Label(1175, "", 450, 14, 60),
    Check(1171, "workauto", "精度の自動設定(&W)", 36, 44, 240),
    Label(1238, "（　全格子点数(&N)：", 56, 72, 190),
    Field(1172, "maxcells", 250, 72, 110),
    Label(1240, "以下　、", 370, 72, 100),
    Label(1241, "最小精度[MINIMUM PITCH(WORK)] (&E)：", 56, 100, 290),
    Field(142, "minpitch", 350, 100, 90),
    Label(1237, "工具の移動ピッチ[PITCH(MOVE)] (&T)：", 16, 140, 330),
    Field(141, "movepitch", 350, 140, 90),
    Label(1176, "", 450, 140, 60),
    Check(1173, "moveauto", "移動ピッチの自動設定(&M)", 36, 170, 260),
    Label(1239, "（　被切削材精度との比率(&R)：", 56, 198, 290),
    Field(1174, "rate", 350, 198, 90),
    OkButton("&OK", 280, 240),
    Button(2, "&CANCEL", 400, 240),
}};
// Ids are unique within one dialog only: 1241 is the minimum pitch label here but the control
// point group in 148, and 142 is the minimum pitch here but the least X there. The letters after &
// match the Japanese texts, so the keys stay the same in both languages.
constexpr std::array<EnglishText, 8> kPitchEnglish = {{
    {1236, "Work Pitch(&D) :"},
    {1171, "Auto Setting(&W)"},
    {1238, "( Maximum(&N) :"},
    {1240, "Under ,"},
    {1241, "Minimum Pitch(&E) :"},
    {1237, "Moving Pitch(&T) :"},
    {1173, "Auto Setting(&M)"},
    {1239, "( Rate per Work Pitch(&R) :"},
}};

// ---- 155: the control point ---------------------------------------------------------------------

constexpr std::array<ControlTemplate, 8> kControlPointControls = {{
    Label(1189, "X :", 20, 16, 60), Field(156, "x", 90, 16, 120),
    Label(1190, "Y :", 20, 46, 60), Field(157, "y", 90, 46, 120),
    Label(1191, "Z :", 20, 76, 60), Field(158, "z", 90, 76, 120),
    OkButton("&OK", 20, 116, 95), Button(2, "&CANCEL", 125, 116, 95),
}};

// Dialog 155 has an empty English list because its labels and buttons read the same in both
// languages; just its caption changes. A size has to enclose its controls: in 139 the buttons end
// at 240 + 30 = 270 of 284.
constexpr DialogResource kDialogs[] = {
    {{IDD_WORK_TWO_POINT, "２点指示による被切削材の定義", 520, 384, kTwoPointControls}, "Define Work by 2-Points", kTwoPointEnglish},
    {{IDD_WORK_ORIGIN, "ワーク座標原点基準による被切削材定義", 660, 500, kOriginControls}, "Define Work by Origin Point",
     kOriginEnglish},
    {{IDD_PITCH, "ピッチの設定", 530, 284, kPitchControls}, "Setting of Pitch", kPitchEnglish},
    {{IDD_CONTROL_POINT, "制御点座標値の設定", 240, 160, kControlPointControls}, "Control Point", {}},
};

}  // namespace

std::span<const DialogResource> DefinitionDialogResources() {
    return kDialogs;
}

}  // namespace kx::resources
