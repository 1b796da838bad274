// The dialogs of the load variants and the grid edits: rotary load (235), reverse load (159),
// rotate or mirror (223), move (224), offset (201) and the XYZ cut (216).

#include <array>
#include <cmath>
#include <string>

#include "app/output_files.h"
#include "app/main_window.h"
#include "app/work_load.h"
#include "model/command_line_request.h"
#include "model/edit_buffers.h"
#include "model/grid_edits.h"
#include "model/offset.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "model/run_values.h"
#include "model/work_grid.h"
#include "platform/messages.h"
#include "resources/dialog_ids.h"
#include "ui/dialog_runner.h"
#include "ui/number_entry.h"

namespace kx {

namespace {

using platform::WindowId;

// ---- 235: rotary load -------------------------------------------------------------------------------

int s_rotaryAxis = 0;

// The kind of the file being loaded: the dialogs open before the load records it.
int LoadingFileKind() {
    // With a path set, the kind comes from the file's name, because g_workFileKind does not
    // describe this file yet. Without a path the recorded kind is used.
    return g_workFilePath.empty() ? g_workFileKind : WorkFileKindOfName(g_workFilePath);
}

// The centre along the axis of rotation is not asked for.
void ShowRotaryCentre(WindowId d) {
    // Axis 0, 1 or 2 closes field 1146, 1147 or 1149. Only the enabling changes: the text stays,
    // and OK still hands all four fields to ReadNumberFields.
    platform::EnableDlgItem(d, 1146, s_rotaryAxis != 0);
    platform::EnableDlgItem(d, 1147, s_rotaryAxis != 1);
    platform::EnableDlgItem(d, 1149, s_rotaryAxis != 2);
}

// The OK branch relies on this order: entries 0 to 2 are the centre by axis and entry 3 is the
// angle. The ids do not ascend, as 1149 stands before 1148, so sorting them would swap the angle
// with a coordinate.
constexpr std::array<NumberField, 4> kRotaryFields = {{
    {1146, NumberKind::single, 1213}, {1147, NumberKind::single, 1214},
    {1149, NumberKind::single, 1215}, {1148, NumberKind::single, 1211},
}};

platform::LResult RotaryDlgProc(WindowId d, unsigned message, platform::WParam wParam, platform::LParam) {
    if (message == platform::WM_INITDIALOG) {
        RelabelDialog(d);
        // A stored axis outside 0 to 2 is taken as 2, which the file kind below may still turn
        // into 0.
        s_rotaryAxis = g_rotaryAxis >= 0 && g_rotaryAxis <= 2 ? g_rotaryAxis : 2;
        // A DMF file or a loader's work (DME, plug-ins) turns about X or Y only.
        if (const int kind = LoadingFileKind(); kind == WORK_FILE_DMF || kind > 5) {
            // Button 1143 is axis 2. Disabling it would not unselect an axis 2 kept from an
            // earlier load, so the working axis moves to 0 before the radio buttons are set.
            platform::EnableDlgItem(d, 1143, false);
            if (s_rotaryAxis == 2) s_rotaryAxis = 0;
        }
        // The ids run with the axis: axis 1 selects 1142, and a click on 1142 gives 1142 - 1141 =
        // 1 again.
        platform::CheckRadioButton(d, 1141, 1143, 1141 + s_rotaryAxis);
        SetDlgItemDouble(d, 1148, "%8.3f", g_rotaryAngle);
        SetDlgItemDouble(d, 1146, "%8.3f", g_rotaryCentre[0]);
        SetDlgItemDouble(d, 1147, "%8.3f", g_rotaryCentre[1]);
        SetDlgItemDouble(d, 1149, "%8.3f", g_rotaryCentre[2]);
        ShowRotaryCentre(d);
        return 1;
    }
    if (message != platform::WM_COMMAND) return 0;
    const unsigned id = CommandId(wParam);
    if (id >= 1141 && id <= 1143 && Clicked(wParam)) {
        s_rotaryAxis = static_cast<int>(id) - 1141;
        ShowRotaryCentre(d);
    } else if (id == platform::IDOK) {
        std::array<double, 4> v{};
        // A refused number leaves the dialog open before the axis, centre or angle is stored, so
        // the load never gets a mixture of old and new values.
        if (!ReadNumberFields(d, kRotaryFields, v)) return 1;
        g_rotaryAxis = s_rotaryAxis;
        for (std::size_t a = 0; a < 3; ++a) g_rotaryCentre[a] = static_cast<float>(v[a]);
        g_rotaryAngle = static_cast<float>(v[3]);
        platform::EndDialog(d, 1);
    } else if (id == platform::IDCANCEL) {
        platform::EndDialog(d, 0);
    }
    return 1;
}

// ---- 159: reverse (press) load -----------------------------------------------------------------------

int s_reverseDirection = 1;
int s_keep[3] = {0, 0, 0};  // penki, pen colour, cutting direction
// Entry k belongs to s_keep[k] and to check box 1330 + k. The pointers are fixed; the flags behind
// them are what OK writes.
int* const kKeepTargets[3] = {&g_keepPenki, &g_keepPenColour, &g_keepCutDirection};

platform::LResult ReverseDlgProc(WindowId d, unsigned message, platform::WParam wParam, platform::LParam) {
    if (message == platform::WM_INITDIALOG) {
        RelabelDialog(d);
        // Anything but 2 counts as 1, so that 160 + s_reverseDirection below is 161 or 162, the
        // ids of the two radio buttons.
        s_reverseDirection = g_reverseDirection == 2 ? 2 : 1;
        const int kind = LoadingFileKind();
        // STL takes up a range of kinds, from WORK_FILE_STL up to 4, so a test for equality would
        // miss part of it.
        const bool stl = kind >= WORK_FILE_STL && kind <= 4;
        platform::CheckRadioButton(d, 161, 162, 160 + s_reverseDirection);
        for (int k = 0; k < 3; ++k) {
            // The flags are loaded for an STL file too, though their boxes are disabled. OK writes
            // all three back, so the choices made for other files survive an STL load.
            s_keep[k] = *kKeepTargets[k] != 0 ? 1 : 0;
            platform::CheckDlgButton(d, 1330 + k, s_keep[k] != 0);
            // An STL file has no colours to keep.
            platform::EnableDlgItem(d, 1330 + k, !stl);
        }
        return 1;
    }
    if (message != platform::WM_COMMAND) return 0;
    const unsigned id = CommandId(wParam);
    if ((id == 161 || id == 162) && Clicked(wParam)) {
        s_reverseDirection = static_cast<int>(id) - 160;
    } else if (id >= 1330 && id <= 1332 && Clicked(wParam)) {
        // The id range tested above keeps the index within 0 to 2: box 1331 toggles s_keep[1]. The
        // global is not touched before OK.
        int& keep = s_keep[id - 1330];
        keep = 1 - keep;
    } else if (id == platform::IDOK) {
        g_reverseDirection = s_reverseDirection;
        for (int k = 0; k < 3; ++k) *kKeepTargets[k] = s_keep[k];
        platform::EndDialog(d, 1);
    } else if (id == platform::IDCANCEL) {
        platform::EndDialog(d, 0);
    }
    return 1;
}

// ---- 223: rotate or mirror ----------------------------------------------------------------------------

// The radio of each choice 1-5.
constexpr int kRotateRadio[6] = {0, 1040, 1041, 1042, 1038, 1039};
int s_rotateChoice = 1;

platform::LResult RotateMirrorDlgProc(WindowId d, unsigned message, platform::WParam wParam, platform::LParam) {
    if (message == platform::WM_INITDIALOG) {
        RelabelDialog(d);
        // A mode outside 1 to 5 becomes 1. This also keeps the index off entry 0 of kRotateRadio,
        // which is only a filler and no control.
        s_rotateChoice = g_rotateMirrorMode >= 1 && g_rotateMirrorMode <= 5 ? g_rotateMirrorMode : 1;
        // The choices do not follow the ids: choice 1 is button 1040 and choice 4 is 1038. The
        // range therefore names the lowest and highest id, not the first and last choice.
        platform::CheckRadioButton(d, 1038, 1042, kRotateRadio[s_rotateChoice]);
        return 1;
    }
    if (message != platform::WM_COMMAND) return 0;
    const unsigned id = CommandId(wParam);
    for (int c = 1; c <= 5; ++c)
        if (static_cast<int>(id) == kRotateRadio[c] && Clicked(wParam)) s_rotateChoice = c;
    if (id == platform::IDOK) {
        g_rotateMirrorMode = s_rotateChoice;
        platform::EndDialog(d, 1);
    } else if (id == platform::IDCANCEL) {
        platform::EndDialog(d, 0);
    }
    return 1;
}

// ---- 224: move ---------------------------------------------------------------------------------------

constexpr std::array<NumberField, 3> kShiftFields = {{
    {1045, NumberKind::real, 1224}, {1046, NumberKind::real, 1225}, {1047, NumberKind::real, 1226},
}};
// Indexed by axis like kShiftFields, but 1050 comes before 1049, so the id cannot be computed from
// the axis.
constexpr std::array<NumberField, 3> kPositionFields = {{
    {1048, NumberKind::real, 1227}, {1050, NumberKind::real, 1228}, {1049, NumberKind::real, 1229},
}};

// Reads g_moveMode directly, so it has to be called after each change of the mode. The fields of
// the other mode are disabled but keep their text.
void ShowMoveMode(WindowId d) {
    for (int k = 0; k < 3; ++k) {
        platform::EnableDlgItem(d, kShiftFields[static_cast<std::size_t>(k)].id, g_moveMode == 1);
        platform::EnableDlgItem(d, kPositionFields[static_cast<std::size_t>(k)].id, g_moveMode == 2);
    }
}

platform::LResult MoveWorkDlgProc(WindowId d, unsigned message, platform::WParam wParam, platform::LParam) {
    const WorkGrid& grid = g_workGrid;
    if (message == platform::WM_INITDIALOG) {
        RelabelDialog(d);
        // The mode has no working copy here. It is corrected and switched in the global itself, so
        // Cancel does not bring the former mode back.
        if (g_moveMode != 2) g_moveMode = 1;
        platform::CheckRadioButton(d, 1043, 1044, 1042 + g_moveMode);
        // The position fields open with the corner where the work stands now, not with the last
        // g_movePosition. An OK in mode 2 without typing thus asks for the present place, as
        // rounded to three decimals by the format.
        const double corner[3] = {grid.origin[0], grid.origin[1], grid.bottomZ};
        for (std::size_t a = 0; a < 3; ++a) {
            SetDlgItemDouble(d, kShiftFields[a].id, "%8.3f", g_moveShift[a]);
            SetDlgItemDouble(d, kPositionFields[a].id, "%8.3f", corner[a]);
        }
        ShowMoveMode(d);
        return 1;
    }
    if (message != platform::WM_COMMAND) return 0;
    const unsigned id = CommandId(wParam);
    if ((id == 1043 || id == 1044) && Clicked(wParam)) g_moveMode = static_cast<int>(id) - 1042;  // at once
    if (id == platform::IDOK) {
        std::array<double, 3> v{};
        // Only the three fields of the chosen mode are read, so text left in the disabled ones
        // cannot hold up OK. The target below is picked by the same test and must stay in step
        // with this one.
        if (!ReadNumberFields(d, g_moveMode == 1 ? kShiftFields : kPositionFields, v)) return 1;
        double* target = g_moveMode == 1 ? g_moveShift : g_movePosition;
        for (std::size_t a = 0; a < 3; ++a) target[a] = v[a];
        platform::EndDialog(d, 1);
        return 1;
    }
    if (id == platform::IDCANCEL) {
        platform::EndDialog(d, 0);
        return 1;
    }
    // Commands other than OK and Cancel all end here, not just the radio buttons. Setting the same
    // enabling again changes nothing.
    ShowMoveMode(d);
    return 1;
}

// ---- 201: offset ---------------------------------------------------------------------------------------

int s_offsetDirection = OFFSET_Z_AXIS;

// "Obscure on Boundary" only means something for painted cells moved along a normal or sideways.
void ShowObscure(WindowId d) {
    // Depends on two values, so it has to be called after a change of the direction as well as of
    // the paint-only option.
    platform::EnableDlgItem(d, 1265, g_offsetPaintOnly != 0 && s_offsetDirection != OFFSET_Z_AXIS);
}

platform::LResult OffsetDlgProc(WindowId d, unsigned message, platform::WParam wParam, platform::LParam) {
    if (message == platform::WM_INITDIALOG) {
        RelabelDialog(d);
        // The normal and the horizontal offsets work from the undo copy: without one (DATA LEVEL
        // 3 and 4) only the Z offset is offered, as the command would refuse the other two.
        s_offsetDirection = g_keepUndo != 0 ? g_offsetDirection : OFFSET_Z_AXIS;
        // The test treats the directions as one range from OFFSET_NORMAL to OFFSET_HORIZON. A
        // value outside it falls back to the Z axis, whose button 205 is the one that stays
        // enabled without an undo copy.
        if (s_offsetDirection < OFFSET_NORMAL || s_offsetDirection > OFFSET_HORIZON) s_offsetDirection = OFFSET_Z_AXIS;
        platform::EnableDlgItem(d, 204, g_keepUndo != 0);
        platform::EnableDlgItem(d, 207, g_keepUndo != 0);
        // Id 206 between the radio buttons is the value field, so the button cannot be computed
        // from the direction and each case is spelled out.
        platform::CheckRadioButton(d, 204, 207, s_offsetDirection == OFFSET_NORMAL ? 204
                                                : s_offsetDirection == OFFSET_Z_AXIS    ? 205
                                                                                   : 207);
        SetDlgItemDouble(d, 206, "%8.3f", g_offsetValue);
        platform::CheckDlgButton(d, 1264, g_offsetPaintOnly != 0);
        platform::CheckDlgButton(d, 1265, g_offsetObscureBoundary != 0);
        ShowObscure(d);
        return 1;
    }
    if (message != platform::WM_COMMAND) return 0;
    const unsigned id = CommandId(wParam);
    // Drops notifications that are not clicks, such as those of the value field. OK and Cancel
    // pass whatever notification code they carry.
    if (!Clicked(wParam) && id != platform::IDOK && id != platform::IDCANCEL) return 1;
    if (id == 204 || id == 205 || id == 207) {
        s_offsetDirection = id == 204 ? OFFSET_NORMAL : id == 205 ? OFFSET_Z_AXIS : OFFSET_HORIZON;
        ShowObscure(d);
    } else if (id == 1264) {
        // The paint-part options act on the live values at once.
        g_offsetPaintOnly = 1 - g_offsetPaintOnly;
        // Turning paint-only off clears the boundary option with it. The box is unticked here
        // because ShowObscure changes only whether it is enabled.
        if (g_offsetPaintOnly == 0) {
            g_offsetObscureBoundary = 0;
            platform::CheckDlgButton(d, 1265, false);
        }
        ShowObscure(d);
    } else if (id == 1265) {
        // Also a live value: Cancel does not take this change back.
        g_offsetObscureBoundary = 1 - g_offsetObscureBoundary;
    } else if (id == platform::IDOK) {
        double value = 0.0;
        // The direction and the value, unlike the two options, wait for an accepted number. A
        // refusal or Cancel leaves both as they were.
        if (!ReadNumberField(d, {206, NumberKind::single, 1230}, value)) return 1;
        g_offsetDirection = s_offsetDirection;
        g_offsetValue = static_cast<float>(value);
        platform::EndDialog(d, 1);
    } else if (id == platform::IDCANCEL) {
        platform::EndDialog(d, 0);
    }
    return 1;
}

// ---- 216: XYZ cut -------------------------------------------------------------------------------------

// One XY limit: its field (whose arrows are its scroll bar), its check box, its slot of g_cutLimits
// (min X, min Y, max X, max Y), whether it is a maximum, its axis and the other limit of the axis.
struct CutLimit {
    int field;
    int check;
    int slot;
    bool maximum;
    int axis;
    // A slot of g_cutLimits, not a row of this table. For max X, row 0 and slot 2, the partner 0
    // means min X.
    int partner;
};
// In the order they are snapped.
constexpr CutLimit kCutLimits[4] = {
    {1016, 1255, 2, true, 0, 0},
    {1018, 1256, 3, true, 1, 1},
    {1015, 1257, 0, false, 0, 2},
    {1017, 1258, 1, false, 1, 3},
};
// Indexed by row of kCutLimits, not by slot: s_limitOn[0] belongs to max X, which is slot 2.
int s_limitOn[4] = {0, 0, 0, 0};

// The value a limit has while its box is not ticked: the far edge of the model for a maximum, the
// grid origin for a minimum.
double ModelBound(const CutLimit& l) {
    return l.maximum ? g_workGrid.modelMax[l.axis] : g_workGrid.origin[l.axis];
}

void WarnCannotEnlarge(WindowId d) {
    ShowBox(d, Tr("It cannot enlarge.", "大きくすることは出来ません"), "KIRVEX2000", platform::MB_OK | platform::MB_TOPMOST);
}

// A typed limit stays inside the model and a pitch away from its partner, on the grid.
void SnapLimit(WindowId d, const CutLimit& l, double typed) {
    const WorkGrid& grid = g_workGrid;
    const double p = grid.pitch;
    const double origin = grid.origin[l.axis];
    const double partner = g_cutLimits[l.partner];
    // Rounds to the nearest whole pitch counted from the origin. With origin 0 and pitch 0.5, a
    // typed 1.3 gives trunc(2.6 + 0.5) = 3 pitches, so 1.5. The pitch must not be 0.
    double v = origin + p * std::trunc((typed - origin) / p + 0.5);
    // The tests below use the typed number, not the rounded one, and look at the model's edge
    // first. With a minimum of 2.0 and pitch 0.5, a typed maximum of 2.1 becomes 2.5, one pitch
    // away from its partner.
    if (l.maximum) {
        if (typed > grid.modelMax[l.axis])
            v = grid.modelMax[l.axis];
        else if (typed < partner + p)
            v = partner + p;
    } else {
        if (typed < origin)
            v = origin;
        else if (typed > partner - p)
            v = partner - p;
    }
    g_cutLimits[l.slot] = v;
    // The field is rewritten only if the number changed, so an accepted entry keeps the form in
    // which it was typed.
    if (v != typed) SetDlgItemDouble(d, l.field, "%9.3f", v);
}

// Snaps an enabled limit whose text is a number; any other text waits for OK to refuse it.
void SnapTypedLimit(WindowId d, int k) {
    // A limit whose box is not ticked stays at the model's edge, whatever its field shows.
    if (s_limitOn[k] == 0) return;
    double typed = 0.0;
    if (ParseOneNumber(platform::GetDlgItemText(d, kCutLimits[k].field), typed)) SnapLimit(d, kCutLimits[k], typed);
}

// One scroll step of a limit: up enlarges a maximum and shrinks a minimum's distance to it.
void StepLimit(WindowId d, int k, bool up) {
    const CutLimit& l = kCutLimits[k];
    const WorkGrid& grid = g_workGrid;
    const double p = grid.pitch;
    double& limit = g_cutLimits[l.slot];
    const double partner = g_cutLimits[l.partner];
    // The limits lie on the grid, so half a pitch tells "at" from "one pitch away".
    const bool atBound = l.maximum ? limit >= grid.modelMax[l.axis] - p / 2 : limit <= grid.origin[l.axis] + p / 2;
    // A maximum going up and a minimum going down both make the box larger. The other two
    // combinations bring the limit closer to its partner.
    const bool outward = l.maximum == up;
    if (outward) {
        if (atBound) {
            WarnCannotEnlarge(d);
            return;
        }
        limit += up ? p : -p;
    } else if (std::fabs(limit - partner) > 1.5 * p) {
        // The limits must stay one pitch apart. From a distance of two pitches the step goes
        // through and leaves one; from one pitch it does not happen. The threshold of 1.5 lies
        // between the two, so rounding errors do not decide.
        limit += up ? p : -p;
    }
    // This also replaces text that was no number with the stored limit, except after the refusal
    // at the model's edge, which returns earlier.
    SetDlgItemDouble(d, l.field, "%9.3f", limit);
}

// Gives the row in kCutLimits, or -1 for another control, which callers test before they index
// with it.
int LimitOfField(int id) {
    for (int k = 0; k < 4; ++k)
        if (kCutLimits[k].field == id) return k;
    return -1;
}

// Runs at each change of the text, so a half-typed entry that is no number is passed over and the
// last good level stays. The bound of 3.0e38 keeps the cast within the range of a float, which
// ends near 3.4e38.
void TakeCutLevel(WindowId d, int id) {
    double v = 0.0;
    if (ParseOneNumber(platform::GetDlgItemText(d, id), v) && std::fabs(v) <= 3.0e38)
        g_cutLevels[id == 1014 ? 0 : 1] = static_cast<float>(v);
}

// The levels, limits and both bottom options are globals that change while the dialog is open, so
// Cancel does not restore them. Opening the dialog sets all of them anew, and a caller should use
// them only after a result of 1.
platform::LResult XyzCutDlgProc(WindowId d, unsigned message, platform::WParam wParam, platform::LParam lParam) {
    if (message == platform::WM_INITDIALOG) {
        RelabelDialog(d);
        g_cutLevels[0] = static_cast<float>(g_workGrid.modelMax[2]);
        g_cutLevels[1] = static_cast<float>(g_workGrid.floorZ);
        g_xyzCutToBottom = 0;
        g_xyzCutBottomToMin = 0;
        SetDlgItemDouble(d, 1014, "%12.5f", g_cutLevels[0]);
        SetDlgItemDouble(d, 1019, "%12.5f", g_cutLevels[1]);
        for (int k = 0; k < 4; ++k) {
            const CutLimit& l = kCutLimits[k];
            s_limitOn[k] = 0;
            // All four limits open at the model's edges with their fields closed, so a cut without
            // ticked boxes is not narrowed in X or Y.
            g_cutLimits[l.slot] = ModelBound(l);
            SetDlgItemDouble(d, l.field, "%9.3f", g_cutLimits[l.slot]);
            platform::EnableDlgItem(d, l.field, false);
        }
        return 1;
    }
    if (message == platform::WM_NOTIFY) {
        auto* notify = reinterpret_cast<platform::DialogNotify*>(lParam);
        const int k = notify == nullptr ? -1 : LimitOfField(notify->id);
        if (k < 0 || notify->code != platform::UDN_DELTAPOS) return 0;
        // Takes over typed text first, so the arrows step from the number on show and not from the
        // older stored limit.
        SnapTypedLimit(d, k);
        // Steps one pitch at a time so that each step meets the checks in StepLimit: a delta of 3
        // is three steps up, -2 two steps down. One notification makes at most 100 steps.
        for (int n = 0; n < std::abs(notify->delta) && n < 100; ++n) StepLimit(d, k, notify->delta > 0);
        return 1;  // the dialog stepped the field itself
    }
    if (message != platform::WM_COMMAND) return 0;
    const int id = static_cast<int>(CommandId(wParam));
    const unsigned code = platform::HiWord(wParam);
    if ((id == 1014 || id == 1019) && code == platform::EN_CHANGE) {
        TakeCutLevel(d, id);
    } else if (LimitOfField(id) >= 0 && code == platform::EN_KILLFOCUS) {
        SnapTypedLimit(d, LimitOfField(id));
    } else if (id == 1181 && code == platform::BN_CLICKED) {
        g_xyzCutToBottom = 1 - g_xyzCutToBottom;
    } else if (id == 1182 && code == platform::BN_CLICKED) {
        g_xyzCutBottomToMin = 1 - g_xyzCutBottomToMin;
    } else if (id >= 1255 && id <= 1258 && code == platform::BN_CLICKED) {
        for (int k = 0; k < 4; ++k) {
            const CutLimit& l = kCutLimits[k];
            if (l.check != id) continue;
            s_limitOn[k] = 1 - s_limitOn[k];
            // Unticking returns the limit to the model's edge, so no value from the closed field
            // stays in force. Ticking keeps the present value and only opens the field.
            if (s_limitOn[k] == 0) {
                g_cutLimits[l.slot] = ModelBound(l);
                SetDlgItemDouble(d, l.field, "%9.3f", g_cutLimits[l.slot]);
            }
            platform::EnableDlgItem(d, l.field, s_limitOn[k] != 0);
        }
    } else if (id == platform::IDOK) {
        std::array<NumberField, 6> fields{};
        std::size_t n = 0;
        // The two levels are always read and come first, so they are v[0] and v[1]. The ticked
        // limits follow from v[2] on in the order of kCutLimits, and n tells how many of the six
        // entries are in use.
        fields[n++] = {1014, NumberKind::single, 1202};
        fields[n++] = {1019, NumberKind::single, 1204};
        for (int k = 0; k < 4; ++k)
            if (s_limitOn[k] != 0) fields[n++] = {kCutLimits[k].field, NumberKind::real, kCutLimits[k].check};
        std::array<double, 6> v{};
        if (!ReadNumberFields(d, std::span(fields.data(), n), v)) return 1;
        // A box turned inside out is no box: the snapping would quietly make a sliver of it.
        std::size_t next = 2;
        // Indexed by slot. A limit that is not ticked keeps its stored value, so a single typed
        // minimum is still compared with the model's maximum.
        double typed[4] = {g_cutLimits[0], g_cutLimits[1], g_cutLimits[2], g_cutLimits[3]};
        for (int k = 0; k < 4; ++k)
            if (s_limitOn[k] != 0) typed[kCutLimits[k].slot] = v[next++];
        for (int axis = 0; axis < 2; ++axis) {
            // Slots 0 and 1 are the minima and slots 2 and 3 the maxima, so axis + 2 is the
            // maximum of the same axis. Equal numbers are refused as well: 5 and 5 leave no box.
            if (typed[axis + 2] > typed[axis]) continue;
            ShowBox(d,
                    axis == 0
                        ? Tr("X max must be greater than X min.", "X最大値はX最小値より大きくしてください")
                        : Tr("Y max must be greater than Y min.", "Y最大値はY最小値より大きくしてください"),
                    Tr("Warning", "警告"), platform::MB_OK | platform::MB_ICONEXCLAMATION | platform::MB_TOPMOST);
            return 1;
        }
        // The values are walked a second time in the same order, so next goes back to the first
        // limit. The maxima are snapped first, and the minima are then held against the maxima
        // already stored.
        next = 2;
        for (int k = 0; k < 4; ++k)
            if (s_limitOn[k] != 0) SnapLimit(d, kCutLimits[k], v[next++]);
        // The levels are stored as typed, without being moved onto the grid as the limits are.
        g_cutLevels[0] = static_cast<float>(v[0]);
        g_cutLevels[1] = static_cast<float>(v[1]);
        platform::EndDialog(d, 1);
    } else if (id == platform::IDCANCEL) {
        platform::EndDialog(d, 0);
    }
    return 1;
}

// The display dialogs have a table of the same name; the unnamed namespaces keep the two apart.
constexpr DialogEntry kDialogs[] = {
    {IDD_ROTARY, RotaryDlgProc},       {IDD_REVERSE, ReverseDlgProc}, {IDD_WORK_ROTATE, RotateMirrorDlgProc},
    {IDD_WORK_MOVE, MoveWorkDlgProc},     {IDD_WORK_OFFSET, OffsetDlgProc},  {IDD_XYZ_CUT, XyzCutDlgProc},
};

}  // namespace

// FindProc walks this span to get from a number to its procedure, so the order of the rows matters
// only if a number occurs twice.
std::span<const DialogEntry> LoadAndEditDialogs() {
    return kDialogs;
}

}  // namespace kx
