/*
 * Shows two information dialogs and formats the figures in them. The origin popup is created
 * modeless straight from its resource, filled once from the work offset, and ended by a command or
 * mouse button message. The version dialog goes through the dialog runner by way of the table
 * here. It writes its fixed figures once, then a timer rewrites the changing ones through the same
 * helper until OK or Cancel stops it. Memory figures pass from doubles in KB through a guarded
 * conversion to grouped digits.
 */
#include "ui/info_dialogs.h"

#include <cmath>
#include <limits>

#include "app/main_window.h"
#include "app/system_info.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/work_grid.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "resources/dialog_ids.h"
#include "resources/dialog_resources.h"
#include "ui/dialog_runner.h"
#include "ui/number_entry.h"

namespace kx {

namespace {

using platform::WindowId;

// ---- 225: the control origin against the machine origin ----------------------------------------

constexpr int kSameOrDifferent = 1049;
// Indexed by axis in step with g_workOffset, so the order of the ids must match the order of the
// offsets.
constexpr int kOffsetValues[3] = {1050, 1051, 1052};

platform::LResult OriginPopupDlgProc(WindowId d, unsigned message, platform::WParam wParam, platform::LParam) {
    switch (message) {
        case platform::WM_INITDIALOG: {
            RelabelDialog(d);
            bool differs = false;
            for (int a = 0; a < 3; ++a) {
                SetDlgItemDouble(d, kOffsetValues[a], "%9.3f", g_workOffset[a]);
                // The test is exact while the field shows three decimals: an offset of 0.0001
                // appears as 0.000 and still counts as different.
                differs = differs || g_workOffset[a] != 0.0;
            }
            // With all three offsets at zero the control keeps the text it already has.
            if (differs)
                platform::SetDlgItemText(d, kSameOrDifferent, Tr("different from Machine One.", "下記のようにズレがあります"));
            return 1;
        }
        // Whatever the user does in the popup ends it.
        case platform::WM_COMMAND:
            platform::EndDialog(d, CommandId(wParam) == platform::IDOK ? 1 : 0);
            return 1;
        case platform::WM_LBUTTONDOWN:
        case platform::WM_LBUTTONUP:
        case platform::WM_RBUTTONDOWN:
        case platform::WM_RBUTTONUP:
            platform::EndDialog(d, 0);
            return 1;
        default:
            return 0;
    }
}

// ---- 103: version and environment -----------------------------------------------------------------

constexpr int kProductText = 1088, kWheelText = 1087, kOsText = 1089;
constexpr int kTotalPhysical = 1274, kFreePhysical = 1275, kTotalSwap = 1276, kFreeSwap = 1277;
constexpr int kWindowCount = 1278, kWorkSize = 1279;

// The figures that change while the dialog is open: free memory and the other windows.
void ShowChangingFigures(WindowId d, const double figures[6]) {
    // Slots 1 and 3 hold the free amounts; the totals in 0 and 2 are written once when the dialog
    // opens.
    platform::SetDlgItemText(d, kFreePhysical, FormatKbFigure(figures[1]));
    platform::SetDlgItemText(d, kFreeSwap, FormatKbFigure(figures[3]));
    platform::SetDlgItemText(d, kWindowCount, std::to_string(CountTopLevelWindows(d)));
}

platform::LResult VersionDlgProc(WindowId d, unsigned message, platform::WParam wParam, platform::LParam) {
    if (message == platform::WM_INITDIALOG) {
        RelabelDialog(d);
        platform::SetDlgItemText(d, kProductText, std::string(kProductName) + " " + kProductEdition);
        if (g_wheelSupport == 1) platform::SetDlgItemText(d, kWheelText, "(Wheel Type/98)");
        if (g_wheelSupport == 2) platform::SetDlgItemText(d, kWheelText, "(Wheel Type/NT)");
        // Whole KB by integer division, so an estimate under 1024 bytes also gives 0 and shows
        // kNoWorkSize.
        const std::uint64_t workKb = EstimateWorkMemory() / 1024;
        platform::SetDlgItemText(d, kWorkSize, workKb == 0 ? std::string(kNoWorkSize) : FormatThousands(workKb));
        platform::SetDlgItemText(d, kOsText, "OS: " + g_osName);
        // Zeroed first, so a slot that is not filled in shows as 0 and not as stray memory.
        double figures[6] = {};
        GetMemoryStatusKb(figures);
        platform::SetDlgItemText(d, kTotalPhysical, FormatKbFigure(figures[0]));
        platform::SetDlgItemText(d, kTotalSwap, FormatKbFigure(figures[2]));
        ShowChangingFigures(d, figures);
        platform::SetTimer(d, kVersionRefreshTimer, kVersionRefreshMs);
        return 1;
    }
    if (message == platform::WM_TIMER && wParam == kVersionRefreshTimer) {
        double figures[6] = {};
        GetMemoryStatusKb(figures);
        ShowChangingFigures(d, figures);
        return 1;
    }
    if (message != platform::WM_COMMAND) return 0;
    const unsigned id = CommandId(wParam);
    if (id == platform::IDOK || id == platform::IDCANCEL) {
        // Both ways out stop the timer started at WM_INITDIALOG before the dialog ends.
        platform::KillTimer(d, kVersionRefreshTimer);
        platform::EndDialog(d, id == platform::IDOK ? 1 : 0);
    }
    return 1;
}

// The popup is modeless (OpenOriginPopup); only the version dialog runs through the dialog runner.
constexpr DialogEntry kDialogs[] = {{IDD_VERSION, VersionDlgProc}};

}  // namespace

std::span<const DialogEntry> InfoDialogs() {
    return kDialogs;
}

std::string FormatThousands(std::uint64_t value) {
    return InsertThousandsCommas(std::to_string(value));
}

std::string FormatKbFigure(double kb) {
    // Written as a negated comparison because comparisons with NaN are false; kb <= 0.0 would let
    // NaN through to the cast below.
    if (!(kb > 0.0)) return FormatThousands(0);
    constexpr double kLimit = 18446744073709551615.0;  // rounds to 2^64
    // Converting a double of 2^64 or more to a 64-bit integer is undefined, so such figures show
    // the largest count instead.
    if (kb >= kLimit) return FormatThousands(std::numeric_limits<std::uint64_t>::max());
    // The fraction is dropped, not rounded: 1234567.9 gives "1,234,567".
    return FormatThousands(static_cast<std::uint64_t>(std::floor(kb)));
}

WindowId OpenOriginPopup(WindowId owner, platform::Point screen) {
    const resources::DialogResource* resource = resources::FindDialogResource(225);
    if (resource == nullptr) return platform::NO_WINDOW;
    const WindowId popup = platform::CreateDialog(resource->dialog, owner, OriginPopupDlgProc);
    // The call sets position and size together, so the resource's own width and height are passed
    // along with the new corner.
    if (popup != platform::NO_WINDOW)
        platform::MoveWindow(popup, screen.x, screen.y, resource->dialog.width, resource->dialog.height, true);
    return popup;
}

}  // namespace kx
