// The display and environment dialogs: the colours (218), the discoloration band (217), fitting the
// picture again after resizing (127), the zoom keys' expand rate (162) and what the program restores
// at start (207).

#include <algorithm>
#include <array>

#include "app/main_window.h"
#include "definitions/current_tool.h"
#include "definitions/define_settings.h"
#include "definitions/settings.h"
#include "definitions/tool_settings.h"
#include "display/colours.h"
#include "model/repair_tools.h"
#include "model/settings_values.h"
#include "model/view_settings.h"
#include "model/view_values.h"
#include "model/work_grid.h"
#include "platform/messages.h"
#include "resources/dialog_ids.h"
#include "ui/dialog_runner.h"
#include "ui/number_entry.h"

namespace kx {

namespace {

using platform::WindowId;

// True means the dialog is already ending. It reads no fields, so a procedure that can refuse its
// input must do so before calling this with OK.
bool EndOnOkOrCancel(WindowId d, unsigned id) {
    if (id != platform::IDOK && id != platform::IDCANCEL) return false;
    platform::EndDialog(d, id == platform::IDOK ? 1 : 0);
    return true;
}

// ---- 218: colours ---------------------------------------------------------------------------------

struct ColourRow {
    // Either control identifies the row in ColourEntryOf, so a click on the swatch opens the
    // chooser as the button does. Only the swatch shows the colour.
    int button;
    int swatch;
};
// By edit-copy entry.
constexpr std::array<ColourRow, kEditColourCount> kColourRows = {{
    {1023, 1027}, {1020, 1030}, {1021, 1031}, {1022, 1032}, {1047, 1040}, {1044, 1041},
    {1045, 1042}, {1046, 1043}, {1024, 1028}, {1025, 1029}, {1037, 1034}, {1038, 1035},
    {1039, 1036}, {1049, 1048}, {1053, 1052}, {1051, 1050}, {1055, 1054}, {1061, 1059},
    {1063, 1062}, {1065, 1064}, {1067, 1066}, {1058, 1056}, {1060, 1057}, {1026, 1033},
}};
constexpr int kToolTopEntry = 13;
// The button of row 13 of kColourRows, {1049, 1048}. ShowToolTopMode enables it by this number, so
// the two must change together.
constexpr int kToolTopButton = 1049;
constexpr int kPenColourCheck = 1351;

int s_toolTopMode = 1;  // the mode as the dialog shows it, committed by OK

// The row found is also the index into g_editColours. Button 1020 and swatch 1030 both give 1; a
// control outside the table gives -1, which the caller must test before indexing.
int ColourEntryOf(int id) {
    for (std::size_t e = 0; e < kColourRows.size(); ++e)
        if (kColourRows[e].button == id || kColourRows[e].swatch == id) return static_cast<int>(e);
    return -1;
}

// The box means "use the pen colour", so it is ticked for mode 0, and the button for a specified
// colour is enabled only for mode 1.
void ShowToolTopMode(WindowId d) {
    platform::CheckDlgButton(d, kPenColourCheck, s_toolTopMode == 0);
    platform::EnableDlgItem(d, kToolTopButton, s_toolTopMode == 1);
}

// The tool-top colour in effect for a mode: the specified one, or the current tool's pen colour.
platform::Colour EffectiveToolTopColour(int mode) {
    if (mode == 1) return g_colours[COLOUR_TOOL_TOP];
    // The clamp keeps the index within the first eight colours: pen 9 would take entry 7 and pen
    // -1 entry 0.
    return g_colours[static_cast<std::size_t>(std::clamp(g_currentTool.pen, 0, 7))];
}

platform::LResult ColourDlgProc(WindowId d, unsigned message, platform::WParam wParam, platform::LParam) {
    if (message == platform::WM_INITDIALOG) {
        RelabelDialog(d);
        // Has to come before the loop below, which paints the swatches from g_editColours.
        CopyColoursToEdit();
        s_toolTopMode = g_toolTopColourMode;
        ShowToolTopMode(d);
        for (std::size_t e = 0; e < kColourRows.size(); ++e)
            platform::SetDlgItemColour(d, kColourRows[e].swatch, g_editColours[e]);
        return 1;
    }
    if (message != platform::WM_COMMAND) return 0;
    const unsigned id = CommandId(wParam);
    if (EndOnOkOrCancel(d, id)) {
        if (id != platform::IDOK) return 1;
        // Cancel has returned above, so only OK applies the edited colours. This comes before
        // EffectiveToolTopColour, which reads g_colours.
        display::ApplyColourChanges();
        if (s_toolTopMode != g_toolTopColourMode) {
            g_toolTopColourMode = s_toolTopMode;
            display::SetToolTopColour(EffectiveToolTopColour(g_toolTopColourMode));
        }
        return 1;
    }
    if (!Clicked(wParam)) return 1;
    if (id == kPenColourCheck) {
        s_toolTopMode = 1 - s_toolTopMode;
        ShowToolTopMode(d);
    } else if (const int e = ColourEntryOf(static_cast<int>(id)); e >= 0) {
        // The chooser works on a local value, so when it is cancelled neither the entry nor its
        // swatch changes.
        platform::Colour colour = g_editColours[static_cast<std::size_t>(e)];
        if (platform::ChooseColour(d, colour, g_customColours)) {
            g_editColours[static_cast<std::size_t>(e)] = colour;
            platform::SetDlgItemColour(d, kColourRows[static_cast<std::size_t>(e)].swatch, colour);
        }
    }
    return 1;
}

// ---- 217: discoloration band --------------------------------------------------------------------------

constexpr int kBandModeCheck = 1017;
constexpr int kUpperField = 1019, kLowerField = 1018;
constexpr int kUpperFromMeasured = 1169, kLowerFromMeasured = 1170;
// Working copy of the check box. It reaches g_discolorationMode only through an OK whose two
// numbers were accepted.
int s_bandMode = 0;

void ShowBandMode(WindowId d) {
    platform::CheckDlgButton(d, kBandModeCheck, s_bandMode != 0);
    for (int id : {kUpperField, kLowerField, kUpperFromMeasured, kLowerFromMeasured})
        platform::EnableDlgItem(d, id, s_bandMode != 0);
}

platform::LResult DiscolorationDlgProc(WindowId d, unsigned message, platform::WParam wParam, platform::LParam) {
    if (message == platform::WM_INITDIALOG) {
        RelabelDialog(d);
        // Any nonzero mode becomes 1, because the toggle computes 1 - s_bandMode: a 2 would turn
        // into -1 and still count as on.
        s_bandMode = g_discolorationMode != 0 ? 1 : 0;
        SetDlgItemDouble(d, kUpperField, "%9.3f", g_shadeBandTop);
        SetDlgItemDouble(d, kLowerField, "%9.3f", g_shadeBandBottom);
        ShowBandMode(d);
        return 1;
    }
    if (message != platform::WM_COMMAND) return 0;
    const unsigned id = CommandId(wParam);
    if (id == platform::IDOK) {
        constexpr std::array<NumberField, 2> fields = {
            {{kUpperField, NumberKind::single, 1204}, {kLowerField, NumberKind::single, 1205}}};
        std::array<double, 2> levels{};
        // Nothing is stored until both numbers are accepted. After a refusal the dialog stays open
        // with the mode and both levels as they were. The results follow the order of fields,
        // upper first.
        if (!ReadNumberFields(d, fields, levels)) return 1;
        g_discolorationMode = s_bandMode;
        g_shadeBandTop = static_cast<float>(levels[0]);
        g_shadeBandBottom = static_cast<float>(levels[1]);
    }
    // OK arrives here with its values stored, Cancel with nothing stored. What remains below is
    // clicks on the other controls.
    if (EndOnOkOrCancel(d, id) || !Clicked(wParam)) return 1;
    if (id == kBandModeCheck) {
        s_bandMode = 1 - s_bandMode;
        ShowBandMode(d);
    } else if (id == kUpperFromMeasured || id == kLowerFromMeasured) {
        // Only fills the field with the third coordinate of g_lastEditPoint. The level itself
        // changes when OK reads the text back.
        SetDlgItemDouble(d, id == kUpperFromMeasured ? kUpperField : kLowerField, "%9.3f",
                         static_cast<float>(g_lastEditPoint[2]));
    }
    return 1;
}

// ---- 127: fit the picture again after resizing ----------------------------------------------------------

int s_autoResize = 0;

platform::LResult ResizeWorkDlgProc(WindowId d, unsigned message, platform::WParam wParam, platform::LParam) {
    if (message == platform::WM_INITDIALOG) {
        RelabelDialog(d);
        s_autoResize = g_autoResizeWork != 0 ? 1 : 0;
        // Button 126 stands for 1 and 124 for 0; the click branch below maps them back the same
        // way.
        platform::CheckRadioButton(d, 124, 126, s_autoResize != 0 ? 126 : 124);
        return 1;
    }
    if (message != platform::WM_COMMAND) return 0;
    const unsigned id = CommandId(wParam);
    // Must run before EndOnOkOrCancel, which returns for OK as well as Cancel. Cancel skips the
    // store and so drops the choice.
    if (id == platform::IDOK) g_autoResizeWork = s_autoResize;
    if (EndOnOkOrCancel(d, id)) return 1;
    if (Clicked(wParam) && (id == 124 || id == 126)) s_autoResize = id == 126 ? 1 : 0;
    return 1;
}

// ---- 162: expand rate -----------------------------------------------------------------------------------

platform::LResult ExpandRateDlgProc(WindowId d, unsigned message, platform::WParam wParam, platform::LParam) {
    if (message == platform::WM_INITDIALOG) {
        RelabelDialog(d);
        SetDlgItemDouble(d, 164, "%4.2f", g_expandRate);
        return 1;
    }
    if (message != platform::WM_COMMAND) return 0;
    const unsigned id = CommandId(wParam);
    if (id == platform::IDOK) {
        double rate = 0.0;
        if (!ReadNumberField(d, {164, NumberKind::real, 1198}, rate)) return 1;
        // The zoom keys multiply and divide the view scale by the rate.
        if (rate <= 0.0) {
            // A rate of 0 cannot be divided by, and a negative one would turn the sign of the
            // scale. The dialog stays open and g_expandRate keeps its old value; a rate between 0
            // and 1 is accepted.
            ShowDialogWarning(d, "The expand rate must be greater than 0.", "拡大／縮小率は0より大きい値にしてください。");
            return 1;
        }
        g_expandRate = rate;
    }
    // The result is not needed, since no other control of this dialog has a click to handle.
    EndOnOkOrCancel(d, id);
    return 1;
}

// ---- 207: what the program restores at start --------------------------------------------------------------

struct StartFlag {
    // Ties a check box to the global it edits, so that loading, toggling and storing are loops
    // over one table.
    int check;
    int* value;
};
// The position in this table is also the index into s_startFlags. The check box ids are matched by
// value, so they may stand in any order.
const std::array<StartFlag, 7> kStartFlags = {{
    {209, &g_savePlacement}, {210, &g_commandMenuShown}, {213, &g_toolDialogVisible}, {211, &g_saveWorkColours},
    {214, &g_saveToolColours}, {215, &g_saveLineColours}, {212, &g_saveBackground},
}};
// Working copies, written back together by OK and dropped by Cancel.
std::array<int, 7> s_startFlags{};

platform::LResult InitialConditionDlgProc(WindowId d, unsigned message, platform::WParam wParam, platform::LParam) {
    if (message == platform::WM_INITDIALOG) {
        RelabelDialog(d);
        for (std::size_t k = 0; k < kStartFlags.size(); ++k) {
            // Reduced to 0 or 1 so that the toggle 1 - flag only swaps these two values.
            s_startFlags[k] = *kStartFlags[k].value != 0 ? 1 : 0;
            platform::CheckDlgButton(d, kStartFlags[k].check, s_startFlags[k] != 0);
        }
        return 1;
    }
    if (message != platform::WM_COMMAND) return 0;
    const unsigned id = CommandId(wParam);
    if (id == platform::IDOK)
        for (std::size_t k = 0; k < kStartFlags.size(); ++k) *kStartFlags[k].value = s_startFlags[k];
    if (EndOnOkOrCancel(d, id) || !Clicked(wParam)) return 1;
    // A click on a control that is not in the table matches no row and changes nothing.
    for (std::size_t k = 0; k < kStartFlags.size(); ++k)
        if (static_cast<unsigned>(kStartFlags[k].check) == id) s_startFlags[k] = 1 - s_startFlags[k];
    return 1;
}

// A dialog of this family is reachable only through its row here. Without one FindProc returns
// null, and RunDialog gives the script's answer or 0 instead of opening the box.
constexpr DialogEntry kDialogs[] = {{IDD_COLOURS, ColourDlgProc},     {IDD_DISCOLORATION, DiscolorationDlgProc}, {IDD_RESIZE_WORK, ResizeWorkDlgProc},
                                    {IDD_EXPAND_RATE, ExpandRateDlgProc}, {IDD_INITIAL_CONDITION, InitialConditionDlgProc}};

}  // namespace

// The span points at a table with static storage, so callers may keep it.
std::span<const DialogEntry> DisplayDialogs() {
    return kDialogs;
}

}  // namespace kx
