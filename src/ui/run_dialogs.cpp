// The run dialogs: the choices of the optimised NC and the cutting data (227), asked before an
// optimising run, and the optional block skip switches (236).

#include <array>

#include "app/cut_data.h"
#include "app/optimised_nc.h"
#include "definitions/settings.h"
#include "model/settings_values.h"
#include "platform/messages.h"
#include "resources/dialog_ids.h"
#include "ui/dialog_runner.h"
#include "ui/number_entry.h"

namespace kx {

namespace {

using platform::WindowId;

// ---- 227: optimised NC and cutting data --------------------------------------------------------------

// The radios of each group, by value.
constexpr std::array<int, 3> kCutRadios = {1060, 1061, 1062};
// The index in the array is the stored value, so the order differs from that of the ids: value 0
// is 1055, 1 is 1054, 2 is 1057 and 3 is 1056. Sorting the list would change what a stored setting
// selects.
constexpr std::array<int, 4> kAirCutRadios = {1055, 1054, 1057, 1056};
constexpr std::array<int, 5> kCutDataRadios = {1067, 1068, 1069, 1073, 1074};
constexpr std::array<int, 3> kOptNcRadios = {1070, 1071, 1072};

// A working copy of six settings. OptimizeNcDlgProc fills it with a braced list in member order,
// and since each member is an int, swapping two of them here would mix up settings without a
// compile error.
struct OptimiseChoices {
    int cut = 0;
    int airCut = 0;
    int cutData = 0;
    int optNc = 0;
    int cutDataAuto = 0;
    int optNcAuto = 0;
};
// Lives between messages, as the dialog procedure keeps nothing of its own. Clicks change this
// copy alone; the globals follow on OK, so Cancel needs no undo.
OptimiseChoices s_opt;

// Sets the radio whose index equals value and clears the others. A value outside 0 to N-1 leaves
// the whole group clear.
template <std::size_t N>
void CheckGroup(WindowId d, const std::array<int, N>& radios, int value) {
    for (std::size_t v = 0; v < N; ++v) platform::CheckDlgButton(d, radios[v], static_cast<int>(v) == value);
}

// The inverse of CheckGroup: 1057 in kAirCutRadios gives 2. An id from outside the group gives -1,
// which lets the dialog procedure try a click against one group after another.
template <std::size_t N>
int ValueOf(const std::array<int, N>& radios, int id) {
    for (std::size_t v = 0; v < N; ++v)
        if (radios[v] == id) return static_cast<int>(v);
    return -1;
}

void CheckOptimiseChoices(WindowId d) {
    CheckGroup(d, kCutRadios, s_opt.cut);
    CheckGroup(d, kAirCutRadios, s_opt.airCut);
    CheckGroup(d, kCutDataRadios, s_opt.cutData);
    CheckGroup(d, kOptNcRadios, s_opt.optNc);
    platform::CheckDlgButton(d, 1259, s_opt.cutDataAuto != 0);
    platform::CheckDlgButton(d, 1260, s_opt.optNcAuto != 0);
}

// Each output's "No" can be chosen only while the other output is on, so that the optimising run
// always writes something; the feed choices and the escape height belong to the optimised NC.
void ShowCutDataChoice(WindowId d) {
    // With cutData at 0, radio 1070 (optNc value 0) is disabled, which keeps the user from
    // switching the second output off as well.
    const bool on = s_opt.cutData != 0;
    platform::EnableDlgItem(d, 1257, on);
    platform::EnableDlgItem(d, 1259, on);
    platform::EnableDlgItem(d, 1070, on);
    platform::SetDlgItemText(d, 1257, MakeCutDataName(s_opt.cutDataAuto != 0, s_opt.cutData));
}

void ShowOptNcChoice(WindowId d) {
    const bool on = s_opt.optNc != 0;
    for (int id : {1261, 1262, 1067, 1258, 1260}) platform::EnableDlgItem(d, id, on);
    for (int id : kCutRadios) platform::EnableDlgItem(d, id, on);
    for (int id : kAirCutRadios) platform::EnableDlgItem(d, id, on);
    platform::SetDlgItemText(d, 1258, MakeOptimisedNcName(s_opt.optNcAuto != 0));
}

platform::LResult OptimizeNcDlgProc(WindowId d, unsigned message, platform::WParam wParam, platform::LParam) {
    if (message == platform::WM_INITDIALOG) {
        RelabelDialog(d);
        s_opt = {g_optCutMode, g_optAirCutMode, g_cutDataMode, g_optNcMode, g_cutDataAutoName, g_optNcAutoName};
        CheckOptimiseChoices(d);
        ShowCutDataChoice(d);
        ShowOptNcChoice(d);
        SetDlgItemDouble(d, 1261, "%8.3f", g_escapeHeight);
        return 1;
    }
    if (message != platform::WM_COMMAND) return 0;
    const int id = static_cast<int>(platform::LoWord(wParam));
    if (platform::HiWord(wParam) == platform::BN_CLICKED) {
        // The four groups share no id, so a click matches at most one of them.
        if (const int v = ValueOf(kCutRadios, id); v >= 0) s_opt.cut = v;
        if (const int v = ValueOf(kAirCutRadios, id); v >= 0) s_opt.airCut = v;
        if (const int v = ValueOf(kCutDataRadios, id); v >= 0) {
            s_opt.cutData = v;
            ShowCutDataChoice(d);
        }
        if (const int v = ValueOf(kOptNcRadios, id); v >= 0) {
            s_opt.optNc = v;
            ShowOptNcChoice(d);
        }
        if (id == 1259) {
            s_opt.cutDataAuto = 1 - s_opt.cutDataAuto;
            ShowCutDataChoice(d);
        }
        if (id == 1260) {
            s_opt.optNcAuto = 1 - s_opt.optNcAuto;
            ShowOptNcChoice(d);
        }
    }
    if (id == platform::IDOK) {
        double escape = 0.0;
        // The height is read before any global is written: if it is refused, the dialog stays open
        // and none of the settings has changed.
        if (!ReadNumberField(d, {1261, NumberKind::single, 1262}, escape)) return 1;
        g_escapeHeight = static_cast<float>(escape);
        g_optCutMode = s_opt.cut;
        g_optAirCutMode = s_opt.airCut;
        g_cutDataMode = s_opt.cutData;
        g_optNcMode = s_opt.optNc;
        g_cutDataAutoName = s_opt.cutDataAuto;
        g_optNcAutoName = s_opt.optNcAuto;
        platform::EndDialog(d, 1);
        return 1;
    }
    if (id == platform::IDCANCEL) {
        platform::EndDialog(d, 0);
        return 1;
    }
    // The radios always show the choices, whatever the click did to them.
    CheckOptimiseChoices(d);
    return 1;
}

// ---- 236: optional block skip --------------------------------------------------------------------------

std::array<int, 10> s_skip{};

platform::LResult BlockSkipDlgProc(WindowId d, unsigned message, platform::WParam wParam, platform::LParam) {
    if (message == platform::WM_INITDIALOG) {
        RelabelDialog(d);
        for (int k = 0; k < 10; ++k) {
            // Reduced to 0 or 1, because the click handler toggles with 1 - s: a stored 5 becomes
            // 1 here and 0 after a click.
            s_skip[static_cast<std::size_t>(k)] = g_blockSkipSwitches[k] != 0 ? 1 : 0;
            platform::CheckDlgButton(d, 1168 + k, s_skip[static_cast<std::size_t>(k)] != 0);
        }
        return 1;
    }
    if (message != platform::WM_COMMAND) return 0;
    const unsigned id = platform::LoWord(wParam);
    // Ids 1168 to 1177 map to switches 0 to 9, so 1170 toggles s_skip[2].
    if (id >= 1168 && id <= 1177 && platform::HiWord(wParam) == platform::BN_CLICKED) {
        int& s = s_skip[id - 1168];
        s = 1 - s;
    } else if (id == platform::IDOK) {
        int any = 0;
        for (int k = 0; k < 10; ++k) {
            g_blockSkipSwitches[k] = s_skip[static_cast<std::size_t>(k)];
            any |= s_skip[static_cast<std::size_t>(k)];
        }
        // Written together with the switches, so that the summary agrees with them: 1 when at
        // least one is on, 0 otherwise.
        g_blockSkipAny = any != 0 ? 1 : 0;
        platform::EndDialog(d, 1);
    } else if (id == platform::IDCANCEL) {
        platform::EndDialog(d, 0);
    }
    return 1;
}

constexpr DialogEntry kDialogs[] = {{IDD_OPTIMISE, OptimizeNcDlgProc}, {IDD_BLOCK_SKIP, BlockSkipDlgProc}};

}  // namespace

// The span refers to a constant array with static storage, so it stays valid after the return.
std::span<const DialogEntry> RunDialogs() {
    return kDialogs;
}

}  // namespace kx
