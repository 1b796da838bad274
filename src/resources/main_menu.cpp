/*
 * Holds the main menu as one flat table and turns it into two things: the live menu, built with
 * the Japanese texts, and the English translation file. A popup entry opens a level and the next
 * unmatched MENU_END closes it, so both walks follow the nesting while reading the table once from
 * top to bottom. Because they share the table, the lines of the translation file keep the same
 * order as the texts in the menu. The accelerators, palette buttons and tool captions are constant
 * tables handed out as spans, and the palette's English labels also end the translation file.
 */
#include "resources/main_menu.h"

#include <vector>

namespace kx::resources {
namespace {

// Menu resource 109. The order of the entries matters: the translation file and the greying of a
// paused run address the menu by position.
constexpr MenuEntry kMainMenu[] = {
    {MENU_POPUP, 0, "NCデータ(&N)", "NC Data(&N)", false},
    {MENU_ITEM, 32771, "選択（&S）", "Select(&S)", false},
    {MENU_ITEM, 32772, "選択して最適被切削材定義(&W)", "Select && Define Optimal Work(&W)", false},
    {MENU_ITEM, 32773, "帳票出力（&V）", "Verify Report(&V)", true},
    {MENU_ITEM, 32813, "エディター編集(&E)", "Edit with Editor(&E)", true},
    {MENU_SEPARATOR, 0, nullptr, nullptr, false},
    {MENU_ITEM, 105, "終了（&X）", "Exit(&X)", false},
    {MENU_END, 0, nullptr, nullptr, false},
    {MENU_POPUP, 0, "被切削材(&W)", "Work(&W)", false},
    {MENU_ITEM, 32784, "DMF,STL,,,読み込み(&L)", "Load DMF,STL,,,(&L)", false},
    {MENU_ITEM, 32850, "DMF,STL,,, → 軸振り(&R)", "DMF,STL,,, -> Rotary Axis(&R)", false},
    {MENU_ITEM, 32785, "DMF,STL,,, → 反転/プレス(&H)", "DMF,STL,,, -> Reverse/Press(&H)", false},
    {MENU_ITEM, 32787, "２点指示定義(&D)", "Define by 2 Points(&D)", false},
    {MENU_ITEM, 32901, "ワーク座標原点基準定義(&W)", "Define by Work Origin(&W)", false},
    {MENU_SEPARATOR, 0, nullptr, nullptr, false},
    {MENU_ITEM, 32786, "DMF,STL,VRML,,,保存(&S)", "Save DMF,STL,VRML,,,(&S)", true},
    {MENU_SEPARATOR, 0, nullptr, nullptr, false},
    {MENU_ITEM, 32895, "マージ(&G)", "Merge(&G)", true},
    {MENU_ITEM, 32826, "回転／ミラー(&K)", "Rotate/Mirror(&K)", true},
    {MENU_ITEM, 32827, "移動(&M)", "Move(&M)", true},
    {MENU_ITEM, 32788, "オフセット(&O)", "Offset(&O)", true},
    {MENU_ITEM, 32817, "XYZ値カット(&Z)", "XYZ Value Cut(&Z)", true},
    {MENU_ITEM, 32896, "間引き(&T)", "Thinning(&T)", true},
    {MENU_SEPARATOR, 0, nullptr, nullptr, false},
    {MENU_ITEM, 32789, "ペンキの全面塗り(&A)", "Paint All(&A)", true},
    {MENU_ITEM, 32790, "ペンキをはがす(&C)", "Peel Paint(&C)", true},
    {MENU_ITEM, 32820, "ペンの色をはがす(&E)", "Peel Pen Color(&E)", true},
    {MENU_ITEM, 32894, "ペン/ペンキの強調表示(&X)", "Highlight Pen/Paint(&X)", true},
    {MENU_SEPARATOR, 0, nullptr, nullptr, false},
    {MENU_ITEM, 32822, "除去体積算出(&V)", "Removed Volume(&V)", true},
    {MENU_SEPARATOR, 0, nullptr, nullptr, false},
    {MENU_ITEM, 32851, "基準形状指定(&B)", "Basic Model(&B)", true},
    {MENU_ITEM, 32893, "差分塗り(&F)", "Paint Difference(&F)", true},
    {MENU_SEPARATOR, 0, nullptr, nullptr, false},
    {MENU_ITEM, 32815, "印刷(&P)", "Print(&P)", true},
    {MENU_ITEM, 32889, "画像保存(&I)", "Save Image(&I)", true},
    {MENU_END, 0, nullptr, nullptr, false},
    {MENU_POPUP, 0, "加工(&R)", "Run(&R)", false},
    {MENU_ITEM, 32774, "実加工(&R)", "Real Cutting(&R)", true},
    {MENU_ITEM, 32775, "スキップ加工(&S)", "Skip Cutting(&S)", true},
    {MENU_ITEM, 32776, "加工して結果表示(&T or F5キー)", "Cut && Show Result(&T or F5)", true},
    {MENU_SEPARATOR, 0, nullptr, nullptr, false},
    {MENU_ITEM, 32881, "高速版／スキップ加工(&P)", "Fast/Skip Cutting(&P)", true},
    {MENU_ITEM, 32882, "高速版／加工して結果表示(&F or F7キー)", "Fast/Cut && Show Result(&F or F7)", true},
    {MENU_SEPARATOR, 0, nullptr, nullptr, false},
    {MENU_ITEM, 32777, "工具先端パス表示(&D or F6キー)", "Tool Tip Path(&D or F6)", true},
    {MENU_ITEM, 32778, "指令点パス表示(&E)", "Command Point Path(&E)", true},
    {MENU_SEPARATOR, 0, nullptr, nullptr, false},
    {MENU_ITEM, 32852, "オプショナルブロックスキップ設定(&B)", "Optional Block Skip(&B)", false},
    {MENU_POPUP, 0, "停止位置の指定(&N)", "Stop Mode(&N)", false},
    {MENU_ITEM, 32854, "M00停止(&M)　通常モード", "Stop at M00(&M) Normal", false},
    {MENU_ITEM, 32855, "M01も停止(&O) ｵﾌﾟｼｮﾅﾙｽﾄｯﾌﾟ", "Stop at M01 too(&O) Optional Stop", false},
    {MENU_ITEM, 32856, "シングルブロック(&S)", "Single Block(&S)", false},
    {MENU_ITEM, 32857, "指定位置で停止(&D) CTLファイルで定義", "Stop at Defined Position(&D) by CTL", false},
    {MENU_SEPARATOR, 0, nullptr, nullptr, false},
    {MENU_ITEM, 32853, "ノンストップ(&N)", "Non Stop(&N)", false},
    {MENU_END, 0, nullptr, nullptr, false},
    {MENU_SEPARATOR, 0, nullptr, nullptr, false},
    {MENU_POPUP, 0, "早送り干渉チェック(&I)", "Rapid Interference Check(&I)", false},
    {MENU_ITEM, 32837, "しない/強行切削(&N)", "No/Force Cutting(&N)", false},
    {MENU_ITEM, 32833, "する/干渉時中断(&Y）", "Yes/Abort at Interference(&Y)", false},
    {MENU_ITEM, 32897, "する/干渉時一時停止(&S)", "Yes/Pause at Interference(&S)", false},
    {MENU_END, 0, nullptr, nullptr, false},
    {MENU_POPUP, 0, "アーバー/テーパー干渉チェック(&A)", "Arbor/Taper Interference Check(&A)", false},
    {MENU_ITEM, 32838, "しない/定義形状無視(&N)", "No/Ignore Defined Shape(&N)", false},
    {MENU_ITEM, 32880, "しない/定義形状で強行切削(&C) - 高速版では一部対応",
     "No/Force Cutting with Defined Shape(&C) - Fast: partly", false},
    {MENU_ITEM, 32874, "しない/必要な突き出し長算出(&O) - 高速版では無効",
     "No/Calculate Needed Length(&O) - Fast: none", false},
    {MENU_ITEM, 32839, "する/干渉時中断(&Y) - 高速版では一部対応",
     "Yes/Abort at Interference(&Y) - Fast: partly", false},
    {MENU_ITEM, 32898, "する/干渉時一時停止(&S) - 高速版では一部対応",
     "Yes/Pause at Interference(&S) - Fast: partly", false},
    {MENU_END, 0, nullptr, nullptr, false},
    {MENU_POPUP, 0, "有効刃長チェック(&H)", "Flute Length Check(&H)", false},
    {MENU_ITEM, 32845, "しない/強行切削(&N)", "No/Force Cutting(&N)", false},
    {MENU_ITEM, 32847, "しない/必要な有効刃長算出(&O) - 高速版では無効",
     "No/Calculate Needed Flute Length(&O) - Fast: none", false},
    {MENU_ITEM, 32846, "する/干渉時中断(&Y) - 高速版では一部対応",
     "Yes/Abort at Interference(&Y) - Fast: partly", false},
    {MENU_ITEM, 32899, "する/干渉時一時停止(&S) - 高速版では一部対応",
     "Yes/Pause at Interference(&S) - Fast: partly", false},
    {MENU_END, 0, nullptr, nullptr, false},
    {MENU_POPUP, 0, "チップチェック/VERTICAL or RADIUS用(&V)", "Tip Check/for VERTICAL or RADIUS(&V)", false},
    {MENU_ITEM, 32875, "しない/強行切削(&N)", "No/Force Cutting(&N)", false},
    {MENU_ITEM, 32876, "しない/必要なチップ幅or中心高さ(&O) - 高速版では無効",
     "No/Needed Tip Width or Center Height(&O) - Fast: none", false},
    {MENU_ITEM, 32877, "する/干渉時中断(&Y) - 高速版では一部対応",
     "Yes/Abort at Interference(&Y) - Fast: partly", false},
    {MENU_ITEM, 32900, "する/干渉時一時停止(&S) - 高速版では一部対応",
     "Yes/Pause at Interference(&S) - Fast: partly", false},
    {MENU_END, 0, nullptr, nullptr, false},
    {MENU_SEPARATOR, 0, nullptr, nullptr, false},
    {MENU_ITEM, 154, "制御点座標値設定(&X)", "Control Point(&X)", false},
    {MENU_ITEM, 32841, "工具径補正値設定(&K)", "D-Code Offsets(&K)", false},
    {MENU_ITEM, 32842, "工具長補正値設定(&L)", "H-Code Offsets(&L)", false},
    {MENU_ITEM, 32884, "ワーク座標系設定(&W)", "Work Coordinates(&W)", false},
    {MENU_SEPARATOR, 0, nullptr, nullptr, false},
    {MENU_ITEM, 32831, "加工＆最適化NC出力(&O)", "Cut && Optimized NC Output(&O)", true},
    {MENU_END, 0, nullptr, nullptr, false},
    {MENU_POPUP, 0, "設定ファイル(&T)", "Definition Files(&T)", false},
    {MENU_ITEM, 32781, "工具設定ファイルの指定(&T or F2キー)", "Tool File(&T or F2)", false},
    {MENU_SEPARATOR, 0, nullptr, nullptr, false},
    {MENU_ITEM, 32782, "コントローラー定義ファイルの指定(&C or F3キー)",
     "Controller Definition File(&C or F3)", false},
    {MENU_SEPARATOR, 0, nullptr, nullptr, false},
    {MENU_ITEM, 32783, "機械定義ファイルの指定(&M or F4キー)", "Machine Definition File(&M or F4)", false},
    {MENU_END, 0, nullptr, nullptr, false},
    {MENU_POPUP, 0, "表示制御(&P)", "Display(&P)", false},
    {MENU_ITEM, 213, "コマンドメニュー表示(&M)", "Command Menu(&M)", false},
    {MENU_ITEM, 32883, "工具表示(&T)", "Tool Display(&T)", false},
    {MENU_ITEM, 32816, "工具表示ダイアログ表示(&C)", "Tool Display Dialog(&C)", false},
    {MENU_ITEM, 32828, "座標軸／スタート点表示(&O)", "Axis/Start Point(&O)", false},
    {MENU_ITEM, 32829, "進行状況(プログレスバー)表示(&B)", "Progress Bar(&B)", false},
    {MENU_ITEM, 32840, "バウンダリーボックスの表示(&X)", "Boundary Box(&X)", false},
    {MENU_ITEM, 32796, "加工時のパス表示(&D)", "Path while Cutting(&D)", false},
    {MENU_ITEM, 32798, "結果表示時のパス表示(&P)", "Path with Result(&P)", false},
    {MENU_ITEM, 32800, "パスの構成点表示(&C)", "Path Construction Points(&C)", false},
    {MENU_ITEM, 32819, "被切削材変色域の指定(&A)", "Discoloration Band(&A)", false},
    {MENU_SEPARATOR, 0, nullptr, nullptr, false},
    {MENU_ITEM, 32779, "色の設定(&W)", "Colors(&W)", false},
    {MENU_POPUP, 0, "色分けモード(&Y)", "Color Mode(&Y)", false},
    {MENU_ITEM, 32843, "切削工具別/PEN1～7(&P)", "By Tool/PEN1-7(&P)", false},
    {MENU_ITEM, 32844, "切削方向別/ｱｯﾌﾟ,ﾀﾞｳﾝ,垂直(&C)", "By Cut Direction/Up,Down,Vertical(&C)", false},
    {MENU_END, 0, nullptr, nullptr, false},
    {MENU_ITEM, 32872, "メッシュ表示(&H) - 高速", "Mesh Display(&H) - Fast", false},
    {MENU_ITEM, 32879, "表示精度最適化(&N) - 高速", "Optimize Drawing(&N) - Fast", false},
    {MENU_POPUP, 0, "差分表示モード(&S)", "Difference Display Mode(&S)", false},
    {MENU_ITEM, 32891, "一時表示(&T)", "Temporary(&T)", false},
    {MENU_ITEM, 32892, "常時表示(&A)", "Always(&A)", false},
    {MENU_END, 0, nullptr, nullptr, false},
    {MENU_SEPARATOR, 0, nullptr, nullptr, false},
    {MENU_ITEM, 122, "画面サイズ変更時のサイズ調整(&R)", "Size Adjustment on Resize(&R)", false},
    {MENU_SEPARATOR, 0, nullptr, nullptr, false},
    {MENU_ITEM, 32812, "拡大縮小率の設定(&E)", "Expand Rate(&E)", false},
    {MENU_END, 0, nullptr, nullptr, false},
    {MENU_POPUP, 0, "オプション(&O)", "Option(&O)", false},
    {MENU_ITEM, 32794, "音の出力(&S)", "Sound(&S)", false},
    {MENU_SEPARATOR, 0, nullptr, nullptr, false},
    {MENU_ITEM, 138, "ピッチ（精度）指定(&P)", "Pitch (Precision)(&P)", false},
    {MENU_ITEM, 128, "道具パラメータ設定(&T)", "Tool Parameters(&T)", false},
    {MENU_POPUP, 0, "被切削材保存レベル(&D)", "Work Save Level(&D)", false},
    {MENU_ITEM, 32864, "レベル&1：形状のみ", "Level &1: Shape Only", false},
    {MENU_ITEM, 32865, "レベル&2：ペンキ,ペン,切削方向含む", "Level &2: with Paint,Pen,Cut Direction", false},
    {MENU_ITEM, 32866, "レベル&3：切削行番号含む", "Level &3: with Cut Line Numbers", false},
    {MENU_END, 0, nullptr, nullptr, false},
    {MENU_POPUP, 0, "被切削材データ保持レベル(&L)", "Work Data Retention Level(&L)", false},
    {MENU_ITEM, 32867, "&1：「C」ｷｰ(ﾊﾞｯｸｱｯﾌﾟ)有効,NC検索可能", "&1: C Key (Backup) On, NC Search On", false},
    {MENU_ITEM, 32868, "&2：「C」ｷｰ有効,NC検索不能(消費ﾒﾓﾘ22%減)",
     "&2: C Key On, NC Search Off (Memory -22%)", false},
    {MENU_ITEM, 32869, "&3：「C」ｷｰ無効,NC検索可能(消費ﾒﾓﾘ28%減)",
     "&3: C Key Off, NC Search On (Memory -28%)", false},
    {MENU_ITEM, 32870, "&4：「C」ｷｰ無効,NC検索不能(消費ﾒﾓﾘ50%減)",
     "&4: C Key Off, NC Search Off (Memory -50%)", false},
    {MENU_END, 0, nullptr, nullptr, false},
    {MENU_SEPARATOR, 0, nullptr, nullptr, false},
    {MENU_ITEM, 208, "起動時の状態設定(&I)", "Initial Condition(&I)", false},
    {MENU_END, 0, nullptr, nullptr, false},
    {MENU_POPUP, 0, "出力(&A)", "Output(&A)", false},
    {MENU_ITEM, 32793, "NCデータ出力(&O)", "NC Data Output(&O)", false},
    {MENU_END, 0, nullptr, nullptr, false},
    {MENU_POPUP, 0, "ヘルプ(&H)", "Help(&H)", false},
    {MENU_ITEM, 801, "ヘルプ(&H or F1キー)", "Help(&H or F1)", false},
    {MENU_ITEM, 32821, "ホームページへ(&G)", "Home Page(&G)", false},
    {MENU_SEPARATOR, 0, nullptr, nullptr, false},
    {MENU_ITEM, 104, "バージョン/環境情報(&A)", "Version/Environment(&A)", false},
    {MENU_END, 0, nullptr, nullptr, false},
};

// Both characters lead to command 104, the id that the Version/Environment entry of the help menu
// carries, so a new id for that entry has to be entered here as well.
constexpr platform::Accelerator kAccelerators[] = {{'?', 104}, {'/', 104}};

// The key in the last column repeats the letter or digit after the ampersand in the Japanese
// label, for example "(&R)" and 'R', so the two must be changed together. The English labels are
// padded with blanks to exactly four characters, as in "Up  " or " XZ ", which is the width the
// translation file announces. With fewer rows than kPaletteButtonCount the array would still
// compile, its tail filled with default entries.
constexpr PaletteButton kPalette[kPaletteButtonCount] = {
    {165, "初期(&R)", "Init", 'R'}, {184, "最大(&F)", "Full", 'F'}, {223, "ｽﾞｰﾑ(&Z)", "Zoom", 'Z'},
    {218, "拡大(&W)", "Wide", 'W'}, {222, "縮小(&S)", "Shrk", 'S'}, {175, "第１(&1)", "1st ", '1'},
    {176, "第２(&2)", "2nd ", '2'}, {177, "第３(&3)", "3rd ", '3'}, {178, "第４(&4)", "4th ", '4'},
    {217, "-15 (&5)", "-15 ", '5'}, {214, "+15 (&6)", "+15 ", '6'}, {215, "後ろ(&7)", "Back", '7'},
    {216, " XZ (&8)", " XZ ", '8'}, {219, " YZ (&9)", " YZ ", '9'}, {224, " XY (&0)", " XY ", '0'},
    {182, "上側(&U)", "Up  ", 'U'}, {183, "下側(&D)", "Down", 'D'}, {185, "描画(&P)", "Draw", 'P'},
    {221, "戻す(&C)", "Undo", 'C'}, {220, "保存(&B)", "Save", 'B'},
};

// The rows carry no id, so a caption is known just by its position, and a row inserted in the
// middle shifts the ones after it. Blanks are part of the texts: "Dia " and " H  " take up the
// same four characters as "BotA".
constexpr ToolParamCaption kToolCaptions[kToolParamCaptionCount] = {
    {"直径", "Dia "}, {"角Ｒ", "C-r "}, {"Ｅ幅", "E-w "}, {"Ｆ高", "F-h "}, {"底角", "BotA"},
    {"側角", "SidA"}, {"有効", " H  "}, {"突出", "Len "}, {"TopR", "TopR"}, {"Cp-w", "Cp-w"},
    {"首下", " Lu "}, {"Tp-L", " Lt "}, {"Ｓ径", " Ds "}, {"ARad", "ARad"}, {"BRad", "BRad"},
    {"Aang", "Aang"}, {"Bang", "Bang"}, {"内高", "内高"}, {"上径", " Du "},
};

}  // namespace

// The span includes the separators and the MENU_END entries, so a caller that needs the nesting
// has to track it in the same way as BuildMainMenu.
std::span<const MenuEntry> MainMenuEntries() {
    return kMainMenu;
}

// Builds the menu in one pass with a stack of open menus, whose top receives the next entry. Just
// the Japanese texts are used here. The menu is not attached to a window; the caller gets the
// handle of the finished bar.
platform::MenuId BuildMainMenu() {
    using namespace platform;
    const MenuId bar = CreateMenu();
    // The bar lies at the bottom of the stack for the whole walk, so titles met outside any popup
    // are appended to it.
    std::vector<MenuId> stack{bar};
    for (const MenuEntry& e : kMainMenu) {
        // Taken before the switch so that a popup's title goes into its parent: the push below
        // changes the top of the stack only for the entries that follow.
        const MenuId into = stack.back();
        switch (e.kind) {
            case MENU_ITEM:
                // The grey flag sets just the starting state. "Select(&S)", 32771, is usable at
                // once, while "Verify Report(&V)", 32773, starts greyed.
                AppendMenu(into, MF_STRING | (e.grey ? MF_GRAYED : 0u), e.id, e.japanese);
                break;
            case MENU_SEPARATOR:
                AppendMenu(into, MF_SEPARATOR, 0, "");
                break;
            case MENU_POPUP: {
                // The popup is hung into its parent while still empty and filled through its
                // handle on later passes. With MF_POPUP the third argument is that handle and not
                // a command id, which is why popup entries have 0 in their id column.
                const MenuId popup = CreatePopupMenu();
                AppendMenu(into, MF_POPUP, popup, e.japanese);
                stack.push_back(popup);
                break;
            }
            case MENU_END:
                // The size check keeps the bar on the stack even if the table had one MENU_END too
                // many, since back() on an empty vector is undefined.
                if (stack.size() > 1) stack.pop_back();
                break;
        }
    }
    // Popups still open at this point would need no closing step, because each was attached to its
    // parent when it was created.
    return bar;
}

// Counts the entries that have a text, which equals the number of menu lines EnglishMessageFile
// writes, without its comment lines and the command menu part. The first popup, for example, takes
// 8 table entries but counts 6: its title and five items, without the separator and the MENU_END.
int MainMenuTextCount() {
    int count = 0;
    for (const MenuEntry& e : kMainMenu)
        if (e.kind == MENU_ITEM || e.kind == MENU_POPUP) ++count;
    return count;
}

// Like the two getters below, this returns a view of a constant table that lives as long as the
// program, so nothing is copied or released.
std::span<const platform::Accelerator> MainAccelerators() {
    return kAccelerators;
}

// The order of the span is also the order of the button lines at the end of the translation file,
// so moving a button moves its line there.
std::span<const PaletteButton> PaletteButtons() {
    return kPalette;
}

// Callers have to pick a caption by its index, as the entries hold just the Japanese and English
// text.
std::span<const ToolParamCaption> ToolParamCaptions() {
    return kToolCaptions;
}

// Walks the same table as BuildMainMenu but needs just a depth counter instead of a stack of
// handles. The start of the result shows the form: "[NC Data(&N)]", then " Select(&S)" with one
// leading blank. Ampersands are copied as they stand, including the doubled ones that a menu shows
// as a single character.
std::string EnglishMessageFile() {
    std::string out;
    out += "# kirvex translation file: English texts of the menus and the command menu.\n";
    out += "# Menu texts in menu order: [title], \" item\", \"  item of a nested popup\".\n";
    // Number of popups open around the current entry: 0 at a title of the bar, 1 inside its popup,
    // 2 inside a nested one.
    int depth = 0;
    for (const MenuEntry& e : kMainMenu) {
        switch (e.kind) {
            case MENU_ITEM:
                // The indent stops at two blanks, which is enough for this table, as its popups
                // nest no deeper than two levels. "Single Block(&S)" inside "Stop Mode(&N)" gets
                // two blanks, while "Real Cutting(&R)" gets one.
                out += depth >= 2 ? "  " : " ";
                out += e.english;
                out += '\n';
                break;
            case MENU_POPUP:
                // Brackets are kept for the titles on the bar. A nested popup such as "Stop
                // Mode(&N)" is written with one blank, like an item of the popup that contains it,
                // and can be told apart just by the deeper lines that follow.
                if (depth == 0) {
                    out += '[';
                    out += e.english;
                    out += "]\n";
                } else {
                    out += ' ';
                    out += e.english;
                    out += '\n';
                }
                // Raised after the title is written, so that the title is still formatted at the
                // level of its parent and just its contents move one level in.
                ++depth;
                break;
            case MENU_END:
                // Relies on the table having exactly one MENU_END for each popup. There is no
                // lower limit as in BuildMainMenu, and a depth other than 0 at the next bar title
                // would cost it its brackets.
                --depth;
                break;
            // Separators leave no line, not even an empty one, so the position of a line counts
            // texts and not menu entries.
            case MENU_SEPARATOR:
                break;
        }
    }
    out += "# Command menu: the caption, then the first four characters of each button.\n";
    out += kPaletteCaptionEnglish;
    out += '\n';
    // Writes one line per button, in table order. The padding blanks are written too, so " XY "
    // keeps its four characters and must not be trimmed if the file is edited.
    for (const PaletteButton& b : kPalette) {
        out += b.english;
        out += '\n';
    }
    return out;
}

}  // namespace kx::resources
