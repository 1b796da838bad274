// The dialogs of the marking and model commands: removed volume (220), clearing a pen (219), pen
// or penki emphasis (272), difference paint (271), merge (273), thinning (274) and the sizes of the
// repair tools (137).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/output_files.h"
#include "definitions/define_settings.h"
#include "model/basic_compare.h"
#include "model/basic_model.h"
#include "model/common.h"
#include "model/dmf_file.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "model/view_settings.h"
#include "model/work_grid.h"
#include "platform/cp932.h"
#include "platform/messages.h"
#include "resources/dialog_ids.h"
#include "ui/dialog_runner.h"
#include "ui/marking_dialogs.h"
#include "ui/number_entry.h"

namespace kx {

namespace {

using platform::WindowId;

// Takes the stored colour apart and rebuilds it in the platform's form. The slot is not
// range-checked, so callers must pass a valid index of g_colours.
platform::Colour PenColour(int slot) {
    const std::uint32_t c = g_colours[static_cast<std::size_t>(slot)];
    return platform::MakeColour(ColourRed(c), ColourGreen(c), ColourBlue(c));
}

// The buttons or radios of pens 1-7 and their swatches.
constexpr int kPenButton[8] = {0, 1020, 1021, 1022, 1047, 1044, 1045, 1046};
// Entry 0 is a filler in both tables so that the pen number is the index. The ids do not rise with
// the pen (pen 4 has button 1047), so going from id to pen needs a search.
constexpr int kPenSwatch[8] = {0, 1030, 1031, 1032, 1040, 1041, 1042, 1043};

// Finds the pen that owns a button or a swatch: 1047 and 1040 both give 4. The result 0 means that
// the control belongs to no pen, which callers test before using it.
int PenOfControl(int id) {
    for (int pen = 1; pen <= 7; ++pen)
        if (kPenButton[pen] == id || kPenSwatch[pen] == id) return pen;
    return 0;
}

// Paints the seven swatches from the current colour table; the penki swatch of the emphasis dialog
// is painted separately.
void ShowPenSwatches(WindowId d) {
    for (int pen = 1; pen <= 7; ++pen) platform::SetDlgItemColour(d, kPenSwatch[pen], PenColour(pen));
}

// ---- 220: removed volume ---------------------------------------------------------------------------

// The text is cut to 24 bytes as the code page of the Japanese texts counts them.
std::string CutToFieldBytes(const std::string& text) {
    std::string out;
    // Walks the UTF-8 text one whole character at a time, taking the length from the lead byte, so
    // that a cut never leaves half a character. substr stops at the end of the text, so a broken
    // last sequence does no harm.
    for (std::size_t i = 0; i < text.size();) {
        std::size_t len = 1;
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead >= 0xF0) len = 4;
        else if (lead >= 0xE0) len = 3;
        else if (lead >= 0xC0) len = 2;
        const std::string next = out + text.substr(i, len);
        // The limit counts code page bytes, not UTF-8 bytes: a kanji is three bytes here but two
        // there. With 23 bytes used, a kanji would make 25, so it is left out whole and the loop
        // ends.
        if (platform::Cp932ByteCount(next) > kFieldReadLimit) break;
        out = next;
        i += len;
    }
    return out;
}

platform::LResult CuttingVolumeDlgProc(WindowId d, unsigned message, platform::WParam wParam, platform::LParam) {
    if (message == platform::WM_INITDIALOG) {
        RelabelDialog(d);
        char text[96];
        // The volume is held in cubic mm and a cubic m is 1e9 of them: 2500000 shows as 0.002500
        // in cubic m. The buffer size bounds the formatting, and the result is then cut again to
        // the field's limit.
        if (g_volumeUnitM3 != 0)
            std::snprintf(text, sizeof text, Tr("%f (Cubic m)", "%f (立方m)"), g_removedVolume * 1.0e-9);
        else
            std::snprintf(text, sizeof text, Tr("%.3f (Cubic mm)", "%.3f (立法mm)"), g_removedVolume);
        platform::SetDlgItemText(d, 1036, CutToFieldBytes(text));
        return 1;
    }
    if (message != platform::WM_COMMAND) return 0;
    if (CommandId(wParam) == platform::IDOK) platform::EndDialog(d, 1);
    if (CommandId(wParam) == platform::IDCANCEL) platform::EndDialog(d, 0);
    return 1;
}

// ---- 219: clear a pen colour ---------------------------------------------------------------------------

platform::LResult ClearPenkiDlgProc(WindowId d, unsigned message, platform::WParam wParam, platform::LParam) {
    if (message == platform::WM_INITDIALOG) {
        RelabelDialog(d);
        // Cleared on opening, so after Cancel the choice reads 0. Otherwise it ends as 1-7 for a
        // pen or 8 for button 1024.
        g_clearPenChoice = 0;
        ShowPenSwatches(d);
        return 1;
    }
    if (message != platform::WM_COMMAND || !Clicked(wParam)) return 0;
    const int id = static_cast<int>(CommandId(wParam));
    // A pen's button or swatch ends the dialog with that pen at once.
    if (const int pen = PenOfControl(id); pen != 0) {
        g_clearPenChoice = pen;
        platform::EndDialog(d, 1);
    } else if (id == 1024) {
        g_clearPenChoice = 8;
        platform::EndDialog(d, 1);
    } else if (id == platform::IDCANCEL) {
        platform::EndDialog(d, 0);
    }
    return 1;
}

// ---- 272: emphasis of a pen or the penki ----------------------------------------------------------------

int s_emphasisPen = 99;

// Sets all eight boxes from the one draft value, so they act as a radio group: 1-7 checks that
// pen, 99 checks the penki box 1025.
void CheckEmphasisPen(WindowId d) {
    for (int pen = 1; pen <= 7; ++pen) platform::CheckDlgButton(d, kPenButton[pen], s_emphasisPen == pen);
    platform::CheckDlgButton(d, 1025, s_emphasisPen == 99);
}

// Edits a draft of the pen choice and stores pen and width together on OK, once the width has been
// read as a number. Cancel leaves the stored settings as they were.
platform::LResult EmphasisDlgProc(WindowId d, unsigned message, platform::WParam wParam, platform::LParam) {
    if (message == platform::WM_INITDIALOG) {
        RelabelDialog(d);
        // A stored value outside 1-7 is taken as the penki: 0 or 8 opens with 99, so one box is
        // checked from the start.
        s_emphasisPen = (g_emphasisPen >= 1 && g_emphasisPen <= 7) ? g_emphasisPen : 99;
        CheckEmphasisPen(d);
        ShowPenSwatches(d);
        platform::SetDlgItemColour(d, 1029, PenColour(COLOUR_PENKI));
        SetDlgItemDouble(d, 1341, "%8.3f", g_emphasisWidth);
        return 1;
    }
    if (message != platform::WM_COMMAND) return 0;
    const int id = static_cast<int>(CommandId(wParam));
    if (Clicked(wParam)) {
        if (const int pen = PenOfControl(id); pen != 0) s_emphasisPen = pen;
        if (id == 1025 || id == 1029) s_emphasisPen = 99;
        // The boxes are set again after each click because a click may have landed on a swatch,
        // which has no check mark of its own.
        CheckEmphasisPen(d);
    }
    if (id == platform::IDOK) {
        double width = 0.0;
        // A bad width leaves the dialog open for correction, with nothing stored yet.
        if (!ReadNumberField(d, {1341, NumberKind::real, 1340}, width)) return 1;
        g_emphasisPen = s_emphasisPen;
        g_emphasisWidth = width;
        platform::EndDialog(d, 1);
    } else if (id == platform::IDCANCEL) {
        platform::EndDialog(d, 0);
    }
    return 1;
}

// ---- 271: difference paint ------------------------------------------------------------------------------

int s_diffArea = 1;
// Kept at 0 or 1 so that adding it to 1325 gives the radio button to check; s_diffUsePen works the
// same way from 1336.
int s_diffDirection = 0;
int s_diffUsePen = 0;
// The sense is the reverse of the check box: 0 keeps cells of the same colour and checks the box,
// 1 does not.
int s_diffKeep = 1;

// The order fixes the slots of v on OK: margin, width, pen. The pen must stay last, since it is
// skipped by reading two fields instead of three.
constexpr std::array<NumberField, 3> kDifferenceFields = {{
    {1324, NumberKind::real, 1328},
    {1341, NumberKind::real, 1340},
    {1338, NumberKind::integer, 0, "Pen No"},
}};

// Loads the settings into drafts, lets clicks change the drafts, and copies them back on OK after
// the fields have been checked. Cancel throws the drafts away.
platform::LResult DifferencePaintDlgProc(WindowId d, unsigned message, platform::WParam wParam, platform::LParam) {
    if (message == platform::WM_INITDIALOG) {
        RelabelDialog(d);
        // Any value but -1 becomes 1, so one of the two area radios is always checked.
        s_diffArea = g_diffArea == -1 ? -1 : 1;
        s_diffDirection = g_diffDirection == 1 ? 1 : 0;
        s_diffUsePen = g_diffUsePen != 0 ? 1 : 0;
        s_diffKeep = g_diffKeepColour;
        platform::CheckRadioButton(d, 1322, 1323, s_diffArea == 1 ? 1322 : 1323);
        platform::CheckRadioButton(d, 1325, 1326, 1325 + s_diffDirection);
        platform::CheckRadioButton(d, 1336, 1337, 1336 + s_diffUsePen);
        // The box says "keep": checked while the cells of the same colour are kept (flag 0).
        platform::CheckDlgButton(d, 1352, s_diffKeep == 0);
        SetDlgItemDouble(d, 1324, "%8.3f", g_diffMargin);
        platform::SetDlgItemText(d, 1338, std::to_string(g_diffPen));
        SetDlgItemDouble(d, 1341, "%8.3f", g_diffWidth);
        // This state also matters on OK, where it decides whether the pen field is read, so it
        // must follow each change of s_diffUsePen.
        platform::EnableDlgItem(d, 1338, s_diffUsePen != 0);
        return 1;
    }
    if (message != platform::WM_COMMAND) return 0;
    const unsigned id = CommandId(wParam);
    if (Clicked(wParam)) {
        if (id == 1322 || id == 1323) s_diffArea = id == 1322 ? 1 : -1;
        if (id == 1325 || id == 1326) s_diffDirection = static_cast<int>(id) - 1325;
        if (id == 1336 || id == 1337) {
            s_diffUsePen = static_cast<int>(id) - 1336;
            platform::EnableDlgItem(d, 1338, s_diffUsePen != 0);
        }
        // Swaps 0 and 1. The draft is copied from g_diffKeepColour as it stands, so that flag must
        // hold 0 or 1.
        if (id == 1352) s_diffKeep = 1 - s_diffKeep;
    }
    if (id == platform::IDOK) {
        // The pen field is read only while it is enabled ("Pen" chosen): with "Penki" whatever
        // is left in it is not the user's to correct, and the pen number stays as it was.
        std::array<double, 3> v{0.0, 0.0, static_cast<double>(g_diffPen)};
        const std::size_t count = platform::IsDlgItemEnabled(d, 1338) ? 3 : 2;
        if (!ReadNumberFields(d, std::span(kDifferenceFields.data(), count), std::span(v.data(), count)))
            return 1;
        const int pen = static_cast<int>(v[2]);
        // The range matters just when a pen is chosen. A stored number outside 1-7 does not block
        // OK while the penki is in use.
        if (s_diffUsePen != 0 && (pen < 1 || pen > 7)) {
            ShowBox(d, "Pen No = 1-7", "Warning", platform::MB_OK | platform::MB_ICONEXCLAMATION | platform::MB_TOPMOST);
            return 1;
        }
        // From here on nothing can fail, so the settings change together or, after a rejected
        // field, not at all.
        g_diffArea = s_diffArea;
        g_diffPen = pen;
        g_diffMargin = v[0];
        g_diffUsePen = s_diffUsePen;
        g_diffDirection = s_diffDirection;
        g_diffWidth = v[1];
        g_diffKeepColour = s_diffKeep;
        platform::EndDialog(d, 1);
    } else if (id == platform::IDCANCEL) {
        platform::EndDialog(d, 0);
    }
    return 1;
}

// ---- 273: merge -----------------------------------------------------------------------------------------

int s_mergeHigher = 1;

// Holds the choice as 1 or -1 in a draft until OK. A stored value other than -1 opens as 1, so one
// radio is always checked.
platform::LResult MergeDlgProc(WindowId d, unsigned message, platform::WParam wParam, platform::LParam) {
    if (message == platform::WM_INITDIALOG) {
        RelabelDialog(d);
        s_mergeHigher = g_mergeHigher == -1 ? -1 : 1;
        platform::CheckRadioButton(d, 1342, 1343, s_mergeHigher == 1 ? 1342 : 1343);
        return 1;
    }
    if (message != platform::WM_COMMAND) return 0;
    const unsigned id = CommandId(wParam);
    if ((id == 1342 || id == 1343) && Clicked(wParam)) s_mergeHigher = id == 1342 ? 1 : -1;
    if (id == platform::IDOK) {
        g_mergeHigher = s_mergeHigher;
        platform::EndDialog(d, 1);
    } else if (id == platform::IDCANCEL) {
        platform::EndDialog(d, 0);
    }
    return 1;
}

// ---- 274: thinning --------------------------------------------------------------------------------------

constexpr std::uintptr_t kThinTimer = 1;
// The count the spin arrows step from. On OK the field's own text is read instead, so a typed
// count wins over this one.
int s_thinCount = 2;
int s_thinXEdge = 1;
int s_thinYEdge = 1;

// Grid points along an axis of last index last after keeping every n-th.
std::int64_t ThinnedPoints(std::int64_t last, std::int64_t n, bool add) {
    // Index of the last kept point in steps of n, rounded down: last = 10 and n = 3 give 3, for
    // points 0, 3, 6 and 9.
    const std::int64_t kept = last / n;
    // Point 0 adds one, making 4 in that example. With add set, 3 * 3 = 9 falls short of 10, so
    // the last point is counted too and the result is 5. If n divides last exactly, nothing is
    // added twice.
    std::int64_t points = kept + 1 + (add && n * kept < last ? 1 : 0);
    // An axis never goes below two points, even when n is larger than last and no edge is added.
    return std::max<std::int64_t>(points, 2);
}

}  // namespace

ThinEstimate EstimateThinnedSizes(int count, int xEdge, int yEdge) {
    const WorkGrid& grid = g_workGrid;
    // Also keeps a count of 0 or less from reaching the divisions below.
    const std::int64_t n = count < 2 ? 1 : count;
    const std::int64_t nx = ThinnedPoints(grid.lastCol, n, xEdge == 1);
    const std::int64_t ny = ThinnedPoints(grid.lastRow, n, yEdge == 1);
    // Bytes for each grid point in the DMF size. A save level other than 2 or 3 counts 4.
    const std::int64_t k = g_dmfSaveLevel == 3 ? 9 : g_dmfSaveLevel == 2 ? 5 : 4;
    const double height = grid.modelMax[2] - grid.floorZ;
    // The height in steps of n, rounded up, plus one, and at least 2: a height of 10.5 with n = 2
    // gives 6 + 1 = 7.
    const std::int64_t v = std::max<std::int64_t>(2, static_cast<std::int64_t>(std::ceil(height / static_cast<double>(n))) + 1);
    // With nx = 51, ny = 26, k = 4 and v = 7 the grid has 1326 points: the DMF size is 1326 * 4 +
    // 168 = 5472 and the DME size 30 * (1326 + 77 * 7) + 152 = 56102. The 64-bit types keep large
    // grids from overflowing an int.
    return {nx, ny, nx * ny * k + 168, 30 * (nx * ny + (nx + ny) * v) + 152};
}

namespace {

// Reads the count leniently and shows no warning, because it runs on each timer tick while the
// user may be halfway through typing.
void ShowThinEstimates(WindowId d) {
    const double typed = GetDlgItemDouble(d, 1000);
    // Below 2 the sizes are those of the unthinned grid. The negated test also catches NaN, so the
    // cast to int stays in range; 3.7 counts as 3.
    const int n = typed < 2.0 || !(typed < 1e9) ? 1 : static_cast<int>(typed);
    const ThinEstimate e = EstimateThinnedSizes(n, s_thinXEdge, s_thinYEdge);
    platform::SetDlgItemText(d, 1008, InsertThousandsCommas(std::to_string(e.dmfBytes)));
    platform::SetDlgItemText(d, 1009, InsertThousandsCommas(std::to_string(e.dmeBytes)));
}

// Keeps the edge choices in drafts, refreshes the estimates by timer and stores the three settings
// on OK. Cancel stops the timer and stores nothing.
platform::LResult ThinDlgProc(WindowId d, unsigned message, platform::WParam wParam, platform::LParam lParam) {
    if (message == platform::WM_INITDIALOG) {
        RelabelDialog(d);
        s_thinCount = std::max(g_thinCount, 2);
        s_thinXEdge = g_thinXEdge == 0 ? 0 : 1;
        s_thinYEdge = g_thinYEdge == 0 ? 0 : 1;
        platform::SetDlgItemText(d, 1000, std::to_string(s_thinCount));
        platform::CheckRadioButton(d, 1004, 1005, s_thinXEdge == 1 ? 1004 : 1005);
        platform::CheckRadioButton(d, 1006, 1007, s_thinYEdge == 1 ? 1006 : 1007);
        ShowThinEstimates(d);
        // Polling the field ten times a second makes typed text, arrow steps and edge choices show
        // up in the estimates without handling each one.
        platform::SetTimer(d, kThinTimer, 100);
        return 1;
    }
    if (message == platform::WM_TIMER) {
        ShowThinEstimates(d);
        return 1;
    }
    if (message == platform::WM_NOTIFY) {
        auto* notify = reinterpret_cast<platform::DialogNotify*>(lParam);
        if (notify == nullptr || notify->id != 1000 || notify->code != platform::UDN_DELTAPOS) return 0;
        double typed = 0.0;
        // The arrows step from what was typed: with 12 in the field, up gives 13. If the text is
        // no number or is out of range, they go on from the last count.
        if (ParseOneNumber(platform::GetDlgItemText(d, 1000), typed) && typed >= 2.0 && typed < 1e9)
            s_thinCount = static_cast<int>(typed);
        if (notify->delta > 0) s_thinCount += 1;
        // The arrows stop at 2, the smallest count that OK accepts.
        if (notify->delta < 0 && s_thinCount > 2) s_thinCount -= 1;
        platform::SetDlgItemText(d, 1000, std::to_string(s_thinCount));
        return 1;
    }
    if (message != platform::WM_COMMAND) return 0;
    const unsigned id = CommandId(wParam);
    if (Clicked(wParam)) {
        if (id == 1004 || id == 1005) s_thinXEdge = id == 1004 ? 1 : 0;
        if (id == 1006 || id == 1007) s_thinYEdge = id == 1006 ? 1 : 0;
    }
    if (id == platform::IDOK) {
        double count = 0.0;
        if (!ReadNumberField(d, {1000, NumberKind::integer, 1343}, count)) return 1;
        // A count that is a whole number but too small is put back to 2 and the dialog stays open,
        // so OK has to be pressed again.
        if (count < 2.0) {
            ShowBox(d, "2以上の値を設定して下さい。", "間引き数エラー", platform::MB_OK | platform::MB_ICONEXCLAMATION | platform::MB_TOPMOST);
            s_thinCount = 2;
            platform::SetDlgItemText(d, 1000, "2");
            return 1;
        }
        g_thinCount = static_cast<int>(count);
        g_thinXEdge = s_thinXEdge;
        g_thinYEdge = s_thinYEdge;
        // The timer is stopped on both ways out, so no tick is left to refresh a dialog that has
        // ended.
        platform::KillTimer(d, kThinTimer);
        platform::EndDialog(d, 1);
    } else if (id == platform::IDCANCEL) {
        platform::KillTimer(d, kThinTimer);
        platform::EndDialog(d, 0);
    }
    return 1;
}

// ---- 137: sizes of the repair tools -----------------------------------------------------------------------

platform::LResult RepairToolDlgProc(WindowId d, unsigned message, platform::WParam wParam, platform::LParam) {
    if (message == platform::WM_INITDIALOG) {
        RelabelDialog(d);
        // The fields 129-136 follow the order of g_repairToolSizes, and OK reads them back by the
        // same index.
        for (int k = 0; k < 8; ++k) SetDlgItemDouble(d, 129 + k, "%4.2f", g_repairToolSizes[static_cast<std::size_t>(k)]);
        return 1;
    }
    if (message != platform::WM_COMMAND) return 0;
    const unsigned id = CommandId(wParam);
    if (id == platform::IDOK) {
        std::array<NumberField, 8> fields{};
        // Field 129 + k takes its name in a warning from label 1216 + k. The kind "single" rejects
        // values beyond float range, which keeps the cast to float below in range.
        for (int k = 0; k < 8; ++k) fields[static_cast<std::size_t>(k)] = {129 + k, NumberKind::single, 1216 + k};
        std::array<double, 8> v{};
        // The eight sizes are read into v first, so one bad field leaves the stored sizes
        // untouched.
        if (!ReadNumberFields(d, fields, v)) return 1;
        for (std::size_t k = 0; k < 8; ++k) g_repairToolSizes[k] = static_cast<float>(v[k]);
        platform::EndDialog(d, 1);
    } else if (id == platform::IDCANCEL) {
        platform::EndDialog(d, 0);
    }
    return 1;
}

// Ties each resource id to its procedure; a dialog added to this group needs an entry here to be
// handed out by MarkingDialogs.
constexpr DialogEntry kDialogs[] = {
    {IDD_REMOVED_VOLUME, CuttingVolumeDlgProc}, {IDD_PEEL_PEN, ClearPenkiDlgProc}, {IDD_HIGHLIGHT_PEN, EmphasisDlgProc}, {IDD_DIFFERENCE_PAINT, DifferencePaintDlgProc},
    {IDD_WORK_MERGE, MergeDlgProc},         {IDD_WORK_THIN, ThinDlgProc},       {IDD_TOOL_PARAMETERS, RepairToolDlgProc},
};

}  // namespace

// The span refers to a table that lasts as long as the program, so callers may keep it.
std::span<const DialogEntry> MarkingDialogs() {
    return kDialogs;
}

}  // namespace kx
