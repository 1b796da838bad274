// Templates of the run and NC dialogs: the NC optimisation 227, the optional block skip 236, the
// offset tables 234 and the work coordinate systems 263.

#include "resources/dialog_resources.h"
#include "resources/dialog_ids.h"

namespace kx::resources {

namespace {

// ---- 227: optimised NC and cutting data ---------------------------------------------------------

constexpr std::array<ControlTemplate, 27> kOptimiseControls = {{
    Group(1231, "切削部", 10, 8, 300, 112),
    Radio(1060, "cut", 0, "そのまま", 24, 30, 270, true),
    Radio(1061, "cut", 1, "送り速度（Ｆ値）を最適化", 24, 58, 270),
    Radio(1062, "cut", 2, "逃げ動作に変換(特殊用途)", 24, 86, 270),
    Group(1232, "空転部", 320, 8, 300, 140),
    Radio(1055, "aircut", 0, "そのまま", 334, 30, 270, true),
    Radio(1054, "aircut", 1, "逃げ動作に変換", 334, 58, 270),
    Radio(1057, "aircut", 2, "最適化最高速で", 334, 86, 270),
    Radio(1056, "aircut", 3, "マシン最高速で", 334, 114, 270),
    Label(1262, "回避高さ", 24, 132, 120), Field(1261, "escape", 150, 132, 100),
    Group(1233, "切削モニタリングデータ", 10, 164, 300, 196),
    Radio(1067, "cutdata", 0, "出力しない", 24, 186, 270, true),
    Radio(1068, "cutdata", 1, "出力する", 24, 212, 270),
    Radio(1069, "cutdata", 2, "出力して開く", 24, 238, 270),
    Radio(1073, "cutdata", 3, "バイナリ出力", 24, 264, 270),
    Radio(1074, "cutdata", 4, "バイナリ出力して開く", 24, 290, 270),
    Label(1257, "", 24, 320, 180), Check(1259, "cutdataauto", "自動ネーミング", 206, 320, 100),
    Group(1234, "最適化ＮＣデータ", 320, 164, 300, 140),
    Radio(1070, "optnc", 0, "出力しない", 334, 186, 270, true),
    Radio(1071, "optnc", 1, "出力する", 334, 212, 270),
    Radio(1072, "optnc", 2, "出力して開く", 334, 238, 270),
    Label(1258, "", 334, 268, 180), Check(1260, "optncauto", "自動ネーミング", 516, 268, 100),
    OkButton("実行(&G)", 390, 326), Button(2, "&CANCEL", 510, 326),
}};
// Texts are tied to controls by id. The field 1261 and the labels 1257 and 1258, which start
// empty, have no entry, which is why 27 controls need only 24 texts. Id 1 is the OK button, here
// with a caption of its own.
constexpr std::array<EnglishText, 24> kOptimiseEnglish = {{
    {1231, "Cut Path"}, {1060, "Not Change"}, {1061, "Optimize F"}, {1062, "Escape(Special usage)"},
    {1232, "Aircut Path"}, {1055, "Not Change"}, {1054, "Escape"}, {1057, "Max Optimize F"},
    {1056, "Max Machine F"}, {1262, "Escape-H"}, {1233, "Cut-Data"}, {1067, "No"}, {1068, "Output"},
    {1069, "Output+Open"}, {1073, "Binary File"}, {1074, "Binary+Open"}, {1259, "Auto Naming"},
    {1234, "Optimized NC-Data"}, {1070, "No"}, {1071, "Output"}, {1072, "Output+Open"},
    {1260, "Auto Naming"}, {1, "GO(&G)"}, {2, "&CANCEL"},
}};

// ---- 236: optional block skip (the texts are the same in both languages) -------------------------

constexpr std::array<ControlTemplate, 12> kBlockSkipControls = {{
    Check(1168, "skip0", "/", 20, 14, 60),   Check(1169, "skip1", "/1", 90, 14, 60),
    Check(1170, "skip2", "/2", 160, 14, 60), Check(1171, "skip3", "/3", 230, 14, 60),
    Check(1172, "skip4", "/4", 300, 14, 60), Check(1173, "skip5", "/5", 20, 44, 60),
    Check(1174, "skip6", "/6", 90, 44, 60),  Check(1175, "skip7", "/7", 160, 44, 60),
    Check(1176, "skip8", "/8", 230, 44, 60), Check(1177, "skip9", "/9", 300, 44, 60),
    OkButton("&OK", 140, 84), Button(2, "&CANCEL", 256, 84),
}};

// ---- 234: D or H offset memories, twenty rows a page ------------------------------------------------

constexpr const char* kValueNames[20] = {"v1",  "v2",  "v3",  "v4",  "v5",  "v6",  "v7",  "v8",  "v9",  "v10",
                                         "v11", "v12", "v13", "v14", "v15", "v16", "v17", "v18", "v19", "v20"};
// Runs parallel to kValueNames: row r takes index r - 1 in both, so row 11 has the fields v11 and
// w11.
constexpr const char* kWearNames[20] = {"w1",  "w2",  "w3",  "w4",  "w5",  "w6",  "w7",  "w8",  "w9",  "w10",
                                        "w11", "w12", "w13", "w14", "w15", "w16", "w17", "w18", "w19", "w20"};

// Builds the list at compile time, in the order of the n++ steps. The size must match what is
// added: 1 tab control, 4 headings, 20 rows of 3 and 3 closing controls make 68. One control too
// many fails to compile, while one too few leaves a default entry at the end.
constexpr std::array<ControlTemplate, 68> OffsetTableControls() {
    std::array<ControlTemplate, 68> c{};
    std::size_t n = 0;
    c[n++] = Tabs(1070, "page", 10, 8, 600);
    c[n++] = Label(1194, "補正値", 80, 46, 100);
    c[n++] = Label(1195, "磨耗値", 190, 46, 100);
    c[n++] = Label(1196, "補正値", 380, 46, 100);
    c[n++] = Label(1197, "磨耗値", 490, 46, 100);
    for (int r = 1; r <= 20; ++r) {
        // Rows 1-10 in the left column, 11-20 in the right one; each row its label, value, wear.
        const int x = r <= 10 ? 16 : 316;
        // The height starts again with the second column: row 10 lies at 72 + 9 * 28 = 324 and row
        // 11 is back at 72. The check box at 360 stays below the last row.
        const int y = 72 + ((r - 1) % 10) * 28;
        // Three id ranges lie end to end: labels 1071-1090, values 1091-1110 and wear 1111-1130,
        // between the tabs at 1070 and the check box at 1131. More than twenty rows would make
        // them overlap.
        c[n++] = Label(1070 + r, "", x, y, 60);
        c[n++] = Field(1090 + r, kValueNames[r - 1], x + 64, y, 100);
        c[n++] = Field(1110 + r, kWearNames[r - 1], x + 174, y, 100);
    }
    c[n++] = Check(1131, "modifyctl", "コントローラー定義ファイルに反映", 16, 360, 330);
    c[n++] = OkButton("&OK", 380, 394);
    c[n++] = Button(2, "&CANCEL", 500, 394);
    return c;
}
constexpr auto kOffsetTableControls = OffsetTableControls();
constexpr std::array<EnglishText, 5> kOffsetTableEnglish = {{
    {1194, "Offset"}, {1195, "Wear"}, {1196, "Offset"}, {1197, "Wear"}, {1131, "Modify CTL-File"},
}};

// ---- 263: work coordinate systems, ten a page ---------------------------------------------------------

constexpr const char* kAxisNames[30] = {"x1", "y1", "z1", "x2", "y2", "z2", "x3",  "y3",  "z3",  "x4",
                                        "y4", "z4", "x5", "y5", "z5", "x6", "y6",  "z6",  "x7",  "y7",
                                        "z7", "x8", "y8", "z8", "x9", "y9", "z9", "x10", "y10", "z10"};

// Same scheme as OffsetTableControls but in a single column, with a label and three axis fields
// per row.
constexpr std::array<ControlTemplate, 50> WorkCoordinateControls() {
    std::array<ControlTemplate, 50> c{};
    std::size_t n = 0;
    c[n++] = Tabs(1070, "page", 10, 8, 500);
    c[n++] = Label(1320, "ワーク座標系", 16, 44, 200);
    c[n++] = Label(1321, "番号", 16, 70, 100);
    c[n++] = Label(1189, "X ", 130, 70, 110);
    c[n++] = Label(1190, "Y ", 250, 70, 110);
    c[n++] = Label(1191, "Z ", 370, 70, 110);
    for (int r = 1; r <= 10; ++r) {
        const int y = 96 + (r - 1) * 28;
        // Row labels take the ids 1280-1289, which end right below the first field at 1290.
        c[n++] = Label(1279 + r, "", 16, y, 110);
        for (int a = 0; a < 3; ++a) {
            // Fields are counted row by row, and k gives both the id and the name: row 4 with a =
            // 1 gives k = 10, so id 1300 and name y4. The last one, k = 29, is id 1319 and z10,
            // just below the heading 1320.
            const int k = 3 * (r - 1) + a;
            // The columns at 130, 250 and 370 line up with the X, Y and Z headings above.
            c[n++] = Field(1290 + k, kAxisNames[k], 130 + 120 * a, y, 110);
        }
    }
    // The offset table dialog uses 1131 and 1070 too, and 1070 is also a radio button of the
    // optimise dialog: an id is unique only within its own dialog.
    c[n++] = Check(1131, "modifyctl", "コントローラー定義ファイルに反映", 16, 384, 330);
    c[n++] = OkButton("&OK", 280, 418);
    c[n++] = Button(2, "&CANCEL", 400, 418);
    return c;
}
constexpr auto kWorkCoordinateControls = WorkCoordinateControls();
constexpr std::array<EnglishText, 3> kWorkCoordinateEnglish = {{
    {1320, "Workpiece Coordnate"}, {1321, "No"}, {1131, "Modify CTL-File"},
}};

// One row per dialog: the template with its Japanese caption, size and controls, then the English
// caption and texts. The control lists differ in length, so a row can only refer to them, and they
// have to stay constants that live as long as the table.
constexpr DialogResource kDialogs[] = {
    {{IDD_OPTIMISE, "NCデータ最適化", 630, 366, kOptimiseControls}, "Optimize NC-Data", kOptimiseEnglish},
    {{IDD_BLOCK_SKIP, "オプショナルブロックスキップ", 380, 124, kBlockSkipControls}, "Optional Block Skip", {}},
    // The caption is the table's (D or H): the dialog sets it when it opens.
    {{IDD_OFFSET_TABLE, "工具径補正値(D-CODE)設定", 620, 434, kOffsetTableControls}, "Setting of D-CODE", kOffsetTableEnglish},
    {{IDD_WORK_COORDINATES, "ワーク座標系の設定", 520, 458, kWorkCoordinateControls, false}, "Setting of Workpiece Coordinate",
     kWorkCoordinateEnglish},
};

}  // namespace

// The view covers a constant table with static lifetime, so a caller may keep it.
std::span<const DialogResource> RunDialogResources() {
    return kDialogs;
}

}  // namespace kx::resources
