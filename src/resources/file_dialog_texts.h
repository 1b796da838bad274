#pragma once
// Texts of the file dialogs: titles, file types and OK-button labels, each with its English and
// Japanese twin. The Japanese descriptions keep their half-width katakana: the filter buffers are
// sized for these texts in the Japanese code page.

namespace kx::resources {

struct TextPair {
    const char* english;
    const char* japanese;
};

struct FilterText {
    TextPair description;
    const char* pattern;
};

// Open dialog, types 0-5.
inline constexpr FilterText kToolFileFilters[] = {{{"TTL(*.TTL)", "工具設定ﾌｧｲﾙ(*.TTL)"}, "*.TTL"}};
inline constexpr FilterText kControllerFileFilters[] = {{{"CTL(*.CTL)", "ｺﾝﾄﾛ-ﾗ定義ﾌｧｲﾙ(*.CTL)"}, "*.CTL"}};
inline constexpr FilterText kModelFileFilters[] = {
    {{"DMF(*.DMF)", "DMFﾌｧｲﾙ(*.DMF)"}, "*.DMF"},
    {{"STL Format(*.STL)", "STLﾌｫｰﾏｯﾄ(*.STL)"}, "*.STL"},
    {{"MODEL(*.DMF;*.STL)", "形状ﾌｧｲﾙ(*.DMF;*.STL)"}, "*.DMF;*.STL"},
};
inline constexpr FilterText kOutputNcFilters[] = {
    {{"Output NC-data File(*.NC)", "出力NCﾃﾞ-ﾀﾌｧｲﾙ(*.NC)"}, "*.NC"}};
inline constexpr FilterText kMachineFileFilters[] = {{{"MTL(*.MTL)", "機械定義ﾌｧｲﾙ(*.MTL)"}, "*.MTL"}};

inline constexpr TextPair kOpenTitles[6] = {
    {"TTL", "工具設定ファイル"},     {"CTL", "コントローラ定義ファイル"},
    {"DMF", "被切削材定義ファイル"}, {"", ""},
    {"MTL", "機械定義ファイル"},     {"Basis Model", "基準形状ファイル"},
};

// Save dialog, types 1-3.
inline constexpr FilterText kSaveWorkFilters[] = {
    {{"DMF(*.DMF)", "被切削材定義ﾌｧｲﾙ(*.DMF)"}, "*.DMF"},
    {{"STL Format/Text(*.STL)", "STLﾌｫｰﾏｯﾄ/ﾃｷｽﾄ(*.STL)"}, "*.STL"},
    {{"STL Format/Binary/Intel(*.STL)", "STLﾌｫｰﾏｯﾄ/ﾊﾞｲﾅﾘ/ｲﾝﾃﾙ系(*.STL)"}, "*.STL"},
    {{"STL Format/Binary/Motolora系(*.STL)", "STLﾌｫｰﾏｯﾄ/ﾊﾞｲﾅﾘ/ﾓﾄﾛｰﾗ系(*.STL)"}, "*.STL"},
    {{"VRML2.0/Facet(*.WRL)", "VRML2.0/多面体出力(*.WRL)"}, "*.WRL"},
    {{"VRML2.0/Points(*.WRL)", "VRML2.0/格子点出力(*.WRL)"}, "*.WRL"},
};
inline constexpr FilterText kSaveNcFilters[] = {{{"NC-data File(*.NC)", "出力NCﾃﾞ-ﾀﾌｧｲﾙ(*.NC)"}, "*.NC"}};
inline constexpr FilterText kSaveImageFilters[] = {{{"Image File(*.PNG)", "画像ﾌｧｲﾙ(*.PNG)"}, "*.PNG"}};
inline constexpr TextPair kSaveTitles[3] = {
    {"Save Work", "形状データを保存"}, {"Save NC-data", "NCデータを保存"}, {"Save Image", "画像保存"}};

// NC program dialog.
inline constexpr FilterText kNcFilters[] = {
    {{"NC-File(*.NC)", "NCファイル(*.NC)"}, "*.NC"},
    {{"All(*.*)", "すべてのﾌｧｲﾙ(*.*)"}, "*.*"},
};
inline constexpr TextPair kNcUserFilter = {"user specified files", "ユーザー指定"};
inline constexpr TextPair kNcTitle = {"NC DATA FILE", "NCデータファイル"};

// OK-button labels of the special loads.
inline constexpr TextPair kRotaryLoadOk = {"&GO", "これを振る"};
inline constexpr TextPair kReverseLoadOk = {"&Reverse", "これを反転"};
inline constexpr TextPair kBasicModelOk = {"&OK", "これを基準に"};
inline constexpr TextPair kMergeLoadOk = {"&Merge", "これをマージ"};

}  // namespace kx::resources
