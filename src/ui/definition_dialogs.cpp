// The workpiece definition dialogs: the block between two corners (148), the block around the
// work-coordinate origin (275), the pitches (139) and the control point (155).

#include <array>
#include <cstdio>
#include <string>

#include "app/commands.h"
#include "app/main_window.h"
#include "app/output_files.h"
#include "app/status_panel.h"
#include "definitions/controller_file.h"
#include "definitions/current_tool.h"
#include "definitions/define_settings.h"
#include "definitions/settings.h"
#include "definitions/tool_tables.h"
#include "model/service_hooks.h"
#include "model/work_grid.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "ui/dialog_runner.h"
#include "ui/number_entry.h"
#include "resources/dialog_ids.h"

namespace kx {

namespace {

using platform::WindowId;

// ---- 139: the pitches -------------------------------------------------------------------------------

// Which fields the two automatic modes leave to the user, and the provisional marks.
void ShowPitchModes(WindowId d) {
    // Reads the two flags as they stand, so a handler must flip its flag before calling here. With
    // the work pitch automatic, field 140 is locked, and the cell limit 1172 and the smallest
    // pitch 142 are open; otherwise it is the other way round. The move pitch 141 and its rate
    // 1174 swap in the same manner.
    const bool workAuto = g_autoWorkPitch != 0;
    const bool moveAuto = g_autoMovePitch != 0;
    platform::EnableDlgItem(d, 140, !workAuto);
    platform::EnableDlgItem(d, 1172, workAuto);
    platform::EnableDlgItem(d, 142, workAuto);
    platform::EnableDlgItem(d, 141, !moveAuto);
    platform::EnableDlgItem(d, 1174, moveAuto);
    // The marks say that the shown pitch is provisional; the English dialog has none.
    platform::SetDlgItemText(d, 1175, workAuto && !g_englishUi ? "(仮)" : "");
    // The move pitch is provisional only when it is derived from a work pitch that is itself
    // provisional, hence both flags.
    platform::SetDlgItemText(d, 1176, workAuto && moveAuto && !g_englishUi ? "(仮)" : "");
}

// The automatic move pitch is the work pitch times the rate.
void RecomputeMovePitch(WindowId d) {
    // With the automatic mode off, the number in 141 belongs to the user and must not be
    // overwritten.
    if (g_autoMovePitch == 0) return;
    // A work pitch of 0.500 and a rate of 0.800 put 0.400 into field 141. Only the field changes
    // here; g_movePitch takes it over when OK reads the fields.
    SetDlgItemDouble(d, 141, "%5.3f", GetDlgItemDouble(d, 140) * GetDlgItemDouble(d, 1174));
}

// The order fixes the indexes used at OK: v[0] work pitch, v[1] cell limit, v[2] smallest pitch,
// v[3] move pitch, v[4] rate. Moving a row means changing those indexes too.
constexpr std::array<NumberField, 5> kPitchFields = {{
    {140, NumberKind::real, 1236},
    {1172, NumberKind::integer, 1238},
    {142, NumberKind::real, 1241},
    {141, NumberKind::real, 1237},
    {1174, NumberKind::single, 1239},
}};

// The numbers stay in the fields until OK, but the two automatic flags are written as their boxes
// are clicked, because ShowPitchModes and RecomputeMovePitch work from the globals. The dialog
// ends with 1 for OK and 0 for Cancel, which DetailPitch tests.
platform::LResult PitchDlgProc(WindowId d, unsigned message, platform::WParam wParam, platform::LParam) {
    if (message == platform::WM_INITDIALOG) {
        RelabelDialog(d);
        SetDlgItemDouble(d, 140, "%5.3f", g_requestedPitch);
        SetDlgItemDouble(d, 142, "%5.3f", g_minWorkPitch);
        SetDlgItemDouble(d, 141, "%5.3f", g_movePitch);
        SetDlgItemDouble(d, 1174, "%5.3f", g_movePitchRate);
        char cells[32];
        std::snprintf(cells, sizeof cells, "%10u", static_cast<unsigned>(g_autoPitchCellLimit));
        platform::SetDlgItemText(d, 1172, cells);
        platform::CheckDlgButton(d, 1171, g_autoWorkPitch != 0);
        platform::CheckDlgButton(d, 1173, g_autoMovePitch != 0);
        ShowPitchModes(d);
        return 1;
    }
    if (message != platform::WM_COMMAND) return 0;
    const unsigned id = platform::LoWord(wParam);
    const unsigned code = platform::HiWord(wParam);
    if (id == 1171 && code == platform::BN_CLICKED) {
        // The flip relies on the flag being 0 or 1. The check box is then set from the flag, so
        // the two cannot drift apart.
        g_autoWorkPitch = 1 - g_autoWorkPitch;
        platform::CheckDlgButton(d, 1171, g_autoWorkPitch != 0);
        ShowPitchModes(d);
    } else if (id == 1173 && code == platform::BN_CLICKED) {
        g_autoMovePitch = 1 - g_autoMovePitch;
        platform::CheckDlgButton(d, 1173, g_autoMovePitch != 0);
        ShowPitchModes(d);
        // Switching the mode on replaces the move pitch at once; switching it off leaves the last
        // computed number as the user's starting value.
        RecomputeMovePitch(d);
    } else if ((id == 140 || id == 1174) && code == platform::EN_CHANGE) {
        RecomputeMovePitch(d);
    } else if (id == platform::IDOK) {
        std::array<double, kPitchFields.size()> v{};
        // A failed read returns with the dialog still open and none of the numbers stored.
        if (!ReadNumberFields(d, kPitchFields, v)) return 1;
        // Written as a negated "greater than" so that a value that is not a number is refused
        // along with zero and negative ones.
        if (!(v[0] > 0.0) || !(v[3] > 0.0)) {
            ShowDialogWarning(d, "The pitch is 0.0 or less.", "ピッチが0.0以下になっています。");
            return 1;
        }
        // Converting a negative double to an unsigned type is undefined in C++, so a limit of zero
        // or below is stored as 0: -5 gives 0, 2000 gives 2000.
        g_autoPitchCellLimit = v[1] > 0.0 ? static_cast<std::uint32_t>(v[1]) : 0u;
        g_requestedPitch = v[0];
        g_minWorkPitch = v[2];
        g_movePitch = v[3];
        g_movePitchRate = static_cast<float>(v[4]);
        platform::EndDialog(d, 1);
    } else if (id == platform::IDCANCEL) {
        platform::EndDialog(d, 0);
    }
    return 1;
}

// ---- 155: the control point ---------------------------------------------------------------------------

constexpr std::array<NumberField, 3> kPointFields = {{
    {156, NumberKind::real, 1189}, {157, NumberKind::real, 1190}, {158, NumberKind::real, 1191},
}};

// Works on g_controlPointEdit alone: the caller fills it beforehand and copies it back only when
// the dialog ends with 1, as EditSpecifiedPoint does. On Cancel the array is left as it was
// filled.
platform::LResult ControlPointDlgProc(WindowId d, unsigned message, platform::WParam wParam, platform::LParam) {
    if (message == platform::WM_INITDIALOG) {
        RelabelDialog(d);
        for (int a = 0; a < 3; ++a) {
            // The controller's own letters, in either language.
            platform::SetDlgItemText(d, 1189 + a, std::string(1, g_axisLetters[a]) + " :");
            SetDlgItemDouble(d, 156 + a, "%9.3f", g_controlPointEdit[a]);
        }
        return 1;
    }
    if (message != platform::WM_COMMAND) return 0;
    const unsigned id = platform::LoWord(wParam);
    if (id == platform::IDOK) {
        // The three values go through a local array, so one unreadable field leaves the whole
        // point unchanged.
        std::array<double, 3> v{};
        if (!ReadNumberFields(d, kPointFields, v)) return 1;
        for (int a = 0; a < 3; ++a) g_controlPointEdit[a] = v[static_cast<std::size_t>(a)];
        platform::EndDialog(d, 1);
    } else if (id == platform::IDCANCEL) {
        platform::EndDialog(d, 0);
    }
    return 1;
}

// ---- what 148 and 275 share: the pitch and the new control point ---------------------------------------

void ShowSpecifiedPoint(WindowId d, const char* format) {
    // The format must take exactly three doubles. A text longer than the buffer is cut, not
    // written past its end.
    char text[128];
    std::snprintf(text, sizeof text, format, g_specifiedPoint[0], g_specifiedPoint[1], g_specifiedPoint[2]);
    platform::SetDlgItemText(d, 1246, text);
}

void InitPitchAndPoint(WindowId d) {
    SetDlgItemDouble(d, 140, "%5.3f", g_requestedPitch);
    platform::EnableDlgItem(d, 140, g_autoWorkPitch == 0);
    // Mode 1 checks button 1243. A mode outside 0 to 2 has no button, so none is checked here.
    if (g_newControlPointMode >= 0 && g_newControlPointMode <= 2)
        platform::CheckRadioButton(d, 1242, 1244, 1242 + g_newControlPointMode);
    ShowSpecifiedPoint(d, "( %.3f, %.3f, %.3f )");
}

// "Detail": the pitch dialog over this one; a new pitch takes effect at once while there is no
// workpiece, so that the tool's footprint follows it.
void DetailPitch(WindowId d) {
    if (RunDialog(IDD_PITCH, d) == 1) {
        // Once a workpiece exists, only the requested pitch changes here and the pitch in force is
        // left alone.
        if (g_modelKind == MODEL_NONE) {
            // The move pitch is the one the pitch dialog just took.
            SetWorkPitch(g_requestedPitch, MovePitchRule::keep);
            // Must follow SetWorkPitch: g_pitch is read at this point, and the tool is to be set
            // up with the new pitch.
            SelectCurrentTool(g_currentToolNo, 0, g_pitch);
        }
        SetDlgItemDouble(d, 140, "%5.3f", g_requestedPitch);
    }
    // Done after Cancel as well, since the pitch dialog changes the automatic flag on the click
    // and not at OK.
    platform::EnableDlgItem(d, 140, g_autoWorkPitch == 0);
    RedrawPitchCell(g_mainWindow);
}

// "Control Point": the specified point is edited and saved in the settings at once.
void EditSpecifiedPoint(WindowId d) {
    for (int a = 0; a < 3; ++a) g_controlPointEdit[a] = g_specifiedPoint[a];
    if (RunDialog(IDD_CONTROL_POINT, d) != 1) return;
    for (int a = 0; a < 3; ++a) g_specifiedPoint[a] = g_controlPointEdit[a];
    // This has to come before the save, which takes its text from control 1246. The point 10, 0,
    // -5.5 is written as "(10.000,0.000,-5.500)", without the blanks that the opening display
    // uses.
    ShowSpecifiedPoint(d, "(%.3f,%.3f,%.3f)");
    if (!platform::WriteProfileString("Define", "SPECIFIED POINT", platform::GetDlgItemText(d, 1246), g_settingsPath))
        ShowBox(d, Tr("Write Error", "書き込みエラー"), g_settingsPath, platform::MB_OK | platform::MB_TOPMOST);
}

// The commands both dialogs share; true when the message was one of them.
bool PitchAndPointCommand(WindowId d, unsigned id) {
    // The button's distance from 1242 is the mode, so 1244 stores 2; InitPitchAndPoint does the
    // reverse.
    if (id >= 1242 && id <= 1244) {
        g_newControlPointMode = static_cast<int>(id) - 1242;
    } else if (id == 1245) {
        EditSpecifiedPoint(d);
    } else if (id == 1350) {
        DetailPitch(d);
    } else {
        return false;
    }
    return true;
}

// ---- 148: the block between two corners -------------------------------------------------------------------

constexpr std::array<NumberField, 7> kCornerFields = {{
    {145, NumberKind::real, 1183}, {146, NumberKind::real, 1184}, {147, NumberKind::real, 1185},
    {142, NumberKind::real, 1186}, {143, NumberKind::real, 1187}, {144, NumberKind::real, 1188},
    {140, NumberKind::real, 1236},
}};

// Control ids count per dialog: 142 is the X of the minimum corner here but the smallest pitch in
// the pitch dialog. The maximum corner has 145 to 147, the minimum 142 to 144.
platform::LResult TwoPointWorkDlgProc(WindowId d, unsigned message, platform::WParam wParam, platform::LParam) {
    if (message == platform::WM_INITDIALOG) {
        RelabelDialog(d);
        for (int a = 0; a < 3; ++a) {
            SetDlgItemDouble(d, 145 + a, "%8.3f", g_workBoxMax[a]);
            SetDlgItemDouble(d, 142 + a, "%8.3f", g_workBoxMin[a]);
        }
        InitPitchAndPoint(d);
        return 1;
    }
    if (message != platform::WM_COMMAND) return 0;
    const unsigned id = platform::LoWord(wParam);
    // OK and Cancel are not among the shared commands, so they fall through to the tests below.
    if (platform::HiWord(wParam) == platform::BN_CLICKED && PitchAndPointCommand(d, id)) return 1;
    if (id == platform::IDOK) {
        std::array<double, kCornerFields.size()> v{};
        if (!ReadNumberFields(d, kCornerFields, v)) return 1;
        for (std::size_t a = 0; a < 3; ++a) {
            g_workBoxMax[a] = v[a];
            g_workBoxMin[a] = v[3 + a];
        }
        // Field 140 is read even while the automatic mode has it locked, so the number shown there
        // is stored back.
        g_requestedPitch = v[6];
        platform::EndDialog(d, 1);
    } else if (id == platform::IDCANCEL) {
        platform::EndDialog(d, 0);
    }
    return 1;
}

// ---- 275: the block around the work-coordinate origin --------------------------------------------------

// The axes' group ids; each group's radios, fields and labels follow it in the numbering.
constexpr int kAxisGroup[3] = {1353, 1363, 1373};

// The side chosen for each axis while dialog 275 is open: -1, 0 or 1. It is refilled at each
// opening and reaches g_originBlock only at OK, so Cancel drops the choice.
int s_originSides[3] = {-1, -1, -1};

// Grouped by quantity, not by axis: three sizes, three minus values, three plus values, then the
// pitch. Axis a is therefore found at a, 3 + a and 6 + a.
constexpr std::array<NumberField, 10> kOriginFields = {{
    {1358, NumberKind::real, 1357}, {1368, NumberKind::real, 1367}, {1378, NumberKind::real, 1377},
    {1360, NumberKind::real, 1359}, {1370, NumberKind::real, 1369}, {1380, NumberKind::real, 1379},
    {1362, NumberKind::real, 1361}, {1372, NumberKind::real, 1371}, {1382, NumberKind::real, 1381},
    {140, NumberKind::real, 1236},
}};

platform::LResult OriginWorkDlgProc(WindowId d, unsigned message, platform::WParam wParam, platform::LParam) {
    if (message == platform::WM_INITDIALOG) {
        RelabelDialog(d);
        for (int a = 0; a < 3; ++a) {
            const int g = kAxisGroup[a];
            const int side = g_originBlock.align[a];
            // A stored side outside -1 to 1 becomes -1; otherwise the next line would compute an
            // id outside the group's three radios.
            s_originSides[a] = side < -1 || side > 1 ? -1 : side;
            // For the second axis the group is 1363 and its radios are 1364 to 1366, so side 0
            // checks 1365.
            platform::CheckRadioButton(d, g + 1, g + 3, g + 2 + s_originSides[a]);
            SetDlgItemDouble(d, g + 5, "%8.3f", g_originBlock.size[a]);
            SetDlgItemDouble(d, g + 7, "%8.3f", g_originBlock.minus[a]);
            SetDlgItemDouble(d, g + 9, "%8.3f", g_originBlock.plus[a]);
        }
        InitPitchAndPoint(d);
        return 1;
    }
    if (message != platform::WM_COMMAND) return 0;
    const unsigned id = platform::LoWord(wParam);
    if (platform::HiWord(wParam) == platform::BN_CLICKED) {
        if (PitchAndPointCommand(d, id)) return 1;
        for (int a = 0; a < 3; ++a) {
            const int g = kAxisGroup[a];
            // The reverse of the opening's sum: a click on 1374 in group 1373 gives -1, and one on
            // 1376 gives 1. Ids outside a group's three radios leave its side alone.
            if (static_cast<int>(id) > g && static_cast<int>(id) <= g + 3) s_originSides[a] = static_cast<int>(id) - g - 2;
        }
    }
    if (id == platform::IDOK) {
        std::array<double, kOriginFields.size()> v{};
        if (!ReadNumberFields(d, kOriginFields, v)) return 1;
        for (std::size_t a = 0; a < 3; ++a) {
            g_originBlock.align[a] = s_originSides[a];
            g_originBlock.size[a] = v[a];
            g_originBlock.minus[a] = v[3 + a];
            g_originBlock.plus[a] = v[6 + a];
        }
        g_requestedPitch = v[9];
        platform::EndDialog(d, 1);
    } else if (id == platform::IDCANCEL) {
        platform::EndDialog(d, 0);
    }
    return 1;
}

// Pairs each dialog id with its procedure; a new dialog of this group needs its row here to be
// included in DefinitionDialogs.
constexpr DialogEntry kDialogs[] = {
    {IDD_WORK_TWO_POINT, TwoPointWorkDlgProc},
    {IDD_WORK_ORIGIN, OriginWorkDlgProc},
    {IDD_PITCH, PitchDlgProc},
    {IDD_CONTROL_POINT, ControlPointDlgProc},
};

}  // namespace

// The span owns nothing, but the table has static storage, so it stays valid for as long as the
// program runs.
std::span<const DialogEntry> DefinitionDialogs() {
    return kDialogs;
}

}  // namespace kx
