// The table dialogs: the D or H offset memories (234, twenty entries a page) and the work
// coordinate systems (263, ten a page). Both edit scratch copies, page by page, and on OK can
// write the changed table back into the controller definition file.

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "app/commands.h"
#include "definitions/controller_file.h"
#include "definitions/ctl_rewrite.h"
#include "model/service_hooks.h"
#include "platform/messages.h"
#include "resources/dialog_ids.h"
#include "ui/dialog_runner.h"
#include "ui/number_entry.h"
#include "ui/table_dialogs.h"

namespace kx {

// The check box 1131 in both dialogs changes this at the click, not at OK, so the choice outlasts
// a Cancel and shows in the other dialog too.
int g_modifyCtlFile = 1;

namespace {

using platform::WindowId;

// Formats with a single conversion, such as "%d", leave b unused; printf ignores surplus
// arguments.
std::string Format(const char* format, int a, int b = 0) {
    char text[32];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Reads the fields of a page; the warning names a field by its row label and its column.
bool ReadPage(WindowId d, std::span<const int> ids, std::span<const std::string> names, NumberKind kind,
              std::span<double> values) {
    // Stops at the first field that is refused, when the earlier values are already written. The
    // callers therefore pass a local buffer and copy from it only after success. ids, names and
    // values run in parallel and need the same length.
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (!ReadNumberField(d, {ids[i], kind, 0, names[i].c_str()}, values[i])) return false;
    return true;
}

// Another tab of the page strip 1070: the page is left only when every field on it holds a number
// (the fields go into the scratch copy), otherwise the tab goes back. False for other notices.
bool TurnPage(WindowId d, platform::LParam lParam, int& page, int pages, bool (*take)(WindowId),
              void (*fill)(WindowId)) {
    auto* notify = reinterpret_cast<platform::DialogNotify*>(lParam);
    if (notify == nullptr || notify->id != 1070 || notify->code != platform::TCN_SELCHANGE) return false;
    // The strip already shows the new tab, while page still names the old one. That order matters:
    // take files the fields under page, so page may change only after take has run and before fill
    // shows the new entries.
    const int chosen = platform::GetDlgItemSelection(d, 1070);
    if (!take(d)) {
        platform::SetDlgItemSelection(d, 1070, page);
        return true;
    }
    // A selection outside the strip, such as -1, keeps the old page; it is simply shown again.
    if (chosen >= 0 && chosen < pages) page = chosen;
    fill(d);
    return true;
}

// ---- 234: D or H offset memories ------------------------------------------------------------------------

constexpr int kOffsetRows = 20;
// 50 pages of 20 rows reach entries 1 to 1000; rows from kOffsetMemorySize on are blanked and
// disabled.
constexpr int kOffsetPages = 50;

// Counted from 0: page 2 shows entries 41 to 60.
int s_offsetPage = 0;
std::vector<float> s_offsetValues;
std::vector<float> s_offsetWear;

// When this is false, the wear fields are disabled, not read and not copied on OK, so the live
// wear table stays as it was.
bool WearInUse() {
    return g_offsetMemoryType > 1;
}
// The flag is looked up at each call, also at OK. It has to keep its value while the dialog is
// open, or the scratch copy of one table would land in the other.
std::array<float, kOffsetMemorySize>& LiveValues() {
    return g_offsetTableIsH != 0 ? g_hLength : g_dRadius;
}
std::array<float, kOffsetMemorySize>& LiveWear() {
    return g_offsetTableIsH != 0 ? g_hLengthWear : g_dRadiusWear;
}

void FillOffsetPage(WindowId d) {
    for (int r = 1; r <= kOffsetRows; ++r) {
        const int n = kOffsetRows * s_offsetPage + r;
        const bool exists = n < kOffsetMemorySize;
        // Row r uses label 1070 + r, value 1090 + r and wear 1110 + r. Counting r from 1 to 20
        // keeps clear of the strip, which is 1070 itself, and of the check box 1131.
        platform::SetDlgItemText(d, 1070 + r, exists ? Format(g_offsetTableIsH != 0 ? "H%02d" : "D%02d", n) : "");
        platform::EnableDlgItem(d, 1070 + r, exists);
        char text[32] = "";
        if (exists) std::snprintf(text, sizeof text, "%9.3f", static_cast<double>(s_offsetValues[static_cast<std::size_t>(n)]));
        platform::SetDlgItemText(d, 1090 + r, text);
        platform::EnableDlgItem(d, 1090 + r, exists);
        // The buffer still holds the value text; clearing it leaves an unused wear field blank.
        text[0] = '\0';
        if (exists && WearInUse())
            std::snprintf(text, sizeof text, "%9.3f", static_cast<double>(s_offsetWear[static_cast<std::size_t>(n)]));
        platform::SetDlgItemText(d, 1110 + r, text);
        platform::EnableDlgItem(d, 1110 + r, exists && WearInUse());
    }
}

// The page's fields into the scratch tables; false (nothing taken) when one is not a number.
bool TakeOffsetPage(WindowId d) {
    std::vector<int> ids;
    std::vector<std::string> names;
    std::vector<int> entries;
    const std::string offset = platform::GetDlgItemText(d, 1194);
    const std::string wear = platform::GetDlgItemText(d, 1195);
    for (int r = 1; r <= kOffsetRows; ++r) {
        const int n = kOffsetRows * s_offsetPage + r;
        // Skipped rows make the lists shorter than the page, so entries records which table entry
        // each field belongs to.
        if (n >= kOffsetMemorySize) continue;
        const std::string row = platform::GetDlgItemText(d, 1070 + r);
        ids.push_back(1090 + r);
        names.push_back(row + " " + offset);
        entries.push_back(n);
        if (WearInUse()) {
            ids.push_back(1110 + r);
            names.push_back(row + " " + wear);
            // A negative number marks a wear field: -25 is the wear of entry 25. This works
            // because n starts at 1, so no entry is 0.
            entries.push_back(-n);
        }
    }
    std::vector<double> values(ids.size());
    if (!ReadPage(d, ids, names, NumberKind::single, values)) return false;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const float v = static_cast<float>(values[i]);
        if (entries[i] > 0)
            s_offsetValues[static_cast<std::size_t>(entries[i])] = v;
        else
            s_offsetWear[static_cast<std::size_t>(-entries[i])] = v;
    }
    return true;
}

// Swapping with an empty vector gives the memory back, which clear() need not do. A second call,
// when WM_DESTROY follows OK or Cancel, finds empty vectors and changes nothing.
void FreeOffsetScratch() {
    std::vector<float>().swap(s_offsetValues);
    std::vector<float>().swap(s_offsetWear);
}

platform::LResult OffsetTableDlgProc(WindowId d, unsigned message, platform::WParam wParam, platform::LParam lParam) {
    if (message == platform::WM_INITDIALOG) {
        RelabelDialog(d);
        const bool h = g_offsetTableIsH != 0;
        platform::SetWindowText(d, h ? Tr("Setting of H-CODE", "工具長補正値(H-CODE)設定")
                                     : Tr("Setting of D-CODE", "工具径補正値(D-CODE)設定"));
        s_offsetPage = 0;
        s_offsetValues.assign(LiveValues().begin(), LiveValues().end());
        s_offsetWear.assign(LiveWear().begin(), LiveWear().end());
        platform::ClearDlgItemStrings(d, 1070);
        // Each tab carries the first entry of its page: 01, 21, 41, 61, 81, 101 and so on to 981.
        for (int i = 0; i < kOffsetPages; ++i) platform::AddDlgItemString(d, 1070, Format(i < 5 ? "%02d" : "%d", 20 * i + 1));
        platform::SetDlgItemSelection(d, 1070, 0);
        platform::CheckDlgButton(d, 1131, g_modifyCtlFile != 0);
        FillOffsetPage(d);
        return 1;
    }
    if (message == platform::WM_NOTIFY)
        return TurnPage(d, lParam, s_offsetPage, kOffsetPages, TakeOffsetPage, FillOffsetPage) ? 1 : 0;
    if (message == platform::WM_DESTROY) {
        FreeOffsetScratch();
        return 0;
    }
    if (message != platform::WM_COMMAND) return 0;
    const unsigned id = platform::LoWord(wParam);
    if (id == 1131 && platform::HiWord(wParam) == platform::BN_CLICKED) {
        g_modifyCtlFile = 1 - g_modifyCtlFile;
    } else if (id == platform::IDOK) {
        // The page on show is the only one still to be taken; TurnPage stored the others as they
        // were left.
        if (!TakeOffsetPage(d)) return 1;
        auto& values = LiveValues();
        auto& wear = LiveWear();
        bool changed = false;
        // The comparison has to come before the copy below, which would make the tables equal.
        // With the check box off the loop does not run and changed stays false. Entry 0 is left
        // out, as no page shows it.
        for (std::size_t n = 1; g_modifyCtlFile != 0 && n < values.size(); ++n)
            changed = changed || values[n] != s_offsetValues[n] || (WearInUse() && wear[n] != s_offsetWear[n]);
        for (std::size_t n = 0; n < values.size(); ++n) {
            values[n] = s_offsetValues[n];
            if (WearInUse()) wear[n] = s_offsetWear[n];
        }
        if (changed) RewriteCtlOffsetMemory(g_offsetTableIsH != 0 ? CTL_REWRITE_H : CTL_REWRITE_D);
        FreeOffsetScratch();
        platform::EndDialog(d, 1);
    } else if (id == platform::IDCANCEL) {
        FreeOffsetScratch();
        platform::EndDialog(d, 0);
    }
    return 1;
}

// ---- 263: work coordinate systems ----------------------------------------------------------------------

constexpr int kWorkRows = 10;
// 20 pages of 10 rows index entries 1 to 200 without a check, so kWorkOffsetCount has to be at
// least 201.
constexpr int kWorkPages = 20;
constexpr int kFirstWorkField = 1290;

int s_workPage = 0;
std::vector<std::array<double, 3>> s_workOffsets;

// Three fields, one per axis, make a row. On page 2, field 1297 gives 20 + 7 / 3 + 1 = 23, and
// callers take the axis as 7 % 3 = 1.
int WorkEntry(int field) {
    return kWorkRows * s_workPage + (field - kFirstWorkField) / 3 + 1;
}

void FillWorkPage(WindowId d) {
    for (int r = 1; r <= kWorkRows; ++r) {
        const int n = kWorkRows * s_workPage + r;
        std::string label = Format("%d", n);
        // In dialect 0 the label adds a code: 1 to 6 get G54 to G59, as in "1(G54)", and from 7 on
        // P numbers count from 1, as in "7(P1)".
        if (g_dialectCode == 0) label = n <= 6 ? Format("%d(G5%d)", n, n + 3) : Format("%d(P%d)", n, n - 6);
        platform::SetDlgItemText(d, 1279 + r, label);
        for (int a = 0; a < 3; ++a)
            SetDlgItemDouble(d, kFirstWorkField + 3 * (r - 1) + a, "%10.3f", s_workOffsets[static_cast<std::size_t>(n)][static_cast<std::size_t>(a)]);
    }
}

bool TakeWorkPage(WindowId d) {
    std::array<int, 3 * kWorkRows> ids{};
    std::array<std::string, 3 * kWorkRows> names;
    for (int k = 0; k < 3 * kWorkRows; ++k) {
        ids[static_cast<std::size_t>(k)] = kFirstWorkField + k;
        names[static_cast<std::size_t>(k)] =
            platform::GetDlgItemText(d, 1280 + k / 3) + " " + std::string(1, g_axisLetters[k % 3]);
    }
    std::array<double, 3 * kWorkRows> values{};
    // Read into a local array first, so a refused field leaves s_workOffsets as it was.
    if (!ReadPage(d, ids, names, NumberKind::expression, values)) return false;
    for (int k = 0; k < 3 * kWorkRows; ++k)
        s_workOffsets[static_cast<std::size_t>(WorkEntry(kFirstWorkField + k))][static_cast<std::size_t>(k % 3)] =
            values[static_cast<std::size_t>(k)];
    return true;
}

platform::LResult WorkCoordinateDlgProc(WindowId d, unsigned message, platform::WParam wParam, platform::LParam lParam) {
    if (message == platform::WM_INITDIALOG) {
        RelabelDialog(d);
        for (int a = 0; a < 3; ++a) platform::SetDlgItemText(d, 1189 + a, std::string(1, g_axisLetters[a]) + " ");
        s_workPage = 0;
        s_workOffsets.resize(kWorkOffsetCount);
        for (int n = 0; n < kWorkOffsetCount; ++n)
            for (int a = 0; a < 3; ++a)
                s_workOffsets[static_cast<std::size_t>(n)][static_cast<std::size_t>(a)] = g_workOffsets[n][a];
        platform::ClearDlgItemStrings(d, 1070);
        for (int i = 0; i < kWorkPages; ++i) platform::AddDlgItemString(d, 1070, Format("%d", 10 * i + 1));
        platform::SetDlgItemSelection(d, 1070, 0);
        platform::CheckDlgButton(d, 1131, g_modifyCtlFile != 0);
        FillWorkPage(d);
        return 1;
    }
    if (message == platform::WM_NOTIFY)
        return TurnPage(d, lParam, s_workPage, kWorkPages, TakeWorkPage, FillWorkPage) ? 1 : 0;
    if (message == platform::WM_DESTROY) {
        // The one place where this copy is freed; OK and Cancel only end the dialog.
        std::vector<std::array<double, 3>>().swap(s_workOffsets);
        return 0;
    }
    if (message != platform::WM_COMMAND) return 0;
    const int id = static_cast<int>(platform::LoWord(wParam));
    const unsigned code = platform::HiWord(wParam);
    // The range covers the 30 edit fields, 1290 to 1319.
    if (id >= kFirstWorkField && id < kFirstWorkField + 3 * kWorkRows && code == platform::EN_KILLFOCUS) {
        // A field left with a number or an expression shows its value; other text waits for OK.
        double v = 0.0;
        if (ParseNumberOrExpression(platform::GetDlgItemText(d, id), v)) {
            s_workOffsets[static_cast<std::size_t>(WorkEntry(id))][static_cast<std::size_t>((id - kFirstWorkField) % 3)] = v;
            SetDlgItemDouble(d, id, "%10.3f", v);
        }
    } else if (id == 1131 && code == platform::BN_CLICKED) {
        g_modifyCtlFile = 1 - g_modifyCtlFile;
    } else if (id == platform::IDOK) {
        if (!TakeWorkPage(d)) return 1;
        bool changed = false;
        // As in the offset dialog, compared before the copy and only while the check box is on.
        for (int n = 1; g_modifyCtlFile != 0 && n < kWorkOffsetCount; ++n)
            for (int a = 0; a < 3; ++a)
                changed = changed || g_workOffsets[n][a] != s_workOffsets[static_cast<std::size_t>(n)][static_cast<std::size_t>(a)];
        for (int n = 0; n < kWorkOffsetCount; ++n)
            for (int a = 0; a < 3; ++a) g_workOffsets[n][a] = s_workOffsets[static_cast<std::size_t>(n)][static_cast<std::size_t>(a)];
        if (changed) RewriteCtlWorkOffsets();
        platform::EndDialog(d, 1);
    } else if (id == platform::IDCANCEL) {
        platform::EndDialog(d, 0);
    }
    return 1;
}

constexpr DialogEntry kDialogs[] = {{IDD_OFFSET_TABLE, OffsetTableDlgProc}, {IDD_WORK_COORDINATES, WorkCoordinateDlgProc}};

}  // namespace

void ResetTableDialogs() {
    g_modifyCtlFile = 1;
}

std::span<const DialogEntry> TableDialogs() {
    return kDialogs;
}

}  // namespace kx
