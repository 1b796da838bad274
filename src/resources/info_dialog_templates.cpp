// Templates of the information dialogs: the control-origin popup 225 and the version dialog 103.

#include "resources/dialog_resources.h"
#include "resources/dialog_ids.h"

namespace kx::resources {

namespace {

// ---- 225: where the control origin lies against the machine origin (no caption) ------------------

constexpr std::array<ControlTemplate, 9> kOriginPopupControls = {{
    Label(1192, "現在の制御座標系の原点位置は、", 10, 6, 250),
    Label(1049, "機械座標系と同一です。", 10, 30, 250),
    Label(1189, "Ｘ値＝", 20, 56, 60), Label(1050, "", 84, 56, 120),
    Label(1190, "Ｙ値＝", 20, 80, 60), Label(1051, "", 84, 80, 120),
    Label(1191, "Ｚ値＝", 20, 104, 60), Label(1052, "", 84, 104, 120),
    Label(1193, "※機械座標系での位置", 10, 130, 250),
}};
// Entries are tied to the controls above by control id, so an id changed in one list must be
// changed in the other. The value labels 1050, 1051 and 1052 have no entry because their template
// text is empty in either language.
constexpr std::array<EnglishText, 6> kOriginPopupEnglish = {{
    {1192, "Control Basis Point is"}, {1049, "same as Machine Basis Point."}, {1189, "X :"},
    {1190, "Y :"}, {1191, "Z :"}, {1193, "in Machine Coordinate."},
}};

// ---- 103: version and environment ----------------------------------------------------------------

constexpr std::array<ControlTemplate, 19> kVersionControls = {{
    Label(1088, "", 16, 12, 460),
    Label(1087, "（No Wheel）", 16, 36, 460),
    Label(1089, "", 16, 60, 460),
    Label(kStaticId + 0, "Total(KB)", 140, 92, 130), Label(kStaticId + 1, "Free(KB)", 290, 92, 130),
    Label(kStaticId + 2, "Physical", 16, 116, 120), Label(1274, "", 140, 116, 130), Label(1275, "", 290, 116, 130),
    Label(kStaticId + 3, "Virtual", 16, 140, 120), Label(1276, "", 140, 140, 130), Label(1277, "", 290, 140, 130),
    Label(kStaticId + 4, "Top Level Windows", 16, 172, 200), Label(1278, "", 290, 172, 130),
    Label(kStaticId + 5, "Work Size", 16, 196, 200), Label(1279, "", 290, 196, 100),
    Label(kStaticId + 6, "(KB)", 392, 196, 40),
    Label(kStaticId + 7, "Revision 0.1", 16, 228, 200), Label(kStaticId + 8, "Linux x86-64 build", 16, 252, 250),
    OkButton("&OK", 190, 286),
}};

// Each row joins a template with its Japanese caption, the English caption and the English control
// texts. The version dialog passes an empty list because its labels carry the same text in both
// languages, so just its caption has an English twin.
constexpr DialogResource kDialogs[] = {
    {{IDD_ORIGIN_POPUP, "", 270, 160, kOriginPopupControls}, "", kOriginPopupEnglish},
    {{IDD_VERSION, "バージョン/環境情報", 490, 330, kVersionControls}, "Version/Environment", {}},
};

}  // namespace

// The returned span views a constant table with static storage, so it stays valid for the whole
// run and callers need not copy it. The popup 225 comes first, then the version dialog 103.
std::span<const DialogResource> InfoDialogResources() {
    return kDialogs;
}

}  // namespace kx::resources
