#pragma once
// Dialogs on templates: a template lists the controls (labels, edit and number fields, buttons,
// check boxes, radio groups, list and combo boxes, group boxes, tab strips and colour swatches)
// with their places; a dialog procedure answers WM_INITDIALOG, the controls' notifications
// (WM_COMMAND with the code in the high word, WM_NOTIFY for spin steps and tab changes), its timers
// and Enter (the default button) and Escape (IDCANCEL). The controls' values live here, in the
// host; a back end shows them and reports what the user does through the DialogUser... calls.
// A modal dialog runs a modal loop of the host, so other windows keep painting and their timers
// keep running; a modeless one lives beside the main window until it is destroyed.
//
// Headless, a modal dialog takes the next scripted answer (headless_dialogs.h): each named field
// is filled as a user would fill it, then the answer's button is pressed; a dialog with no answer
// left is cancelled and recorded.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/surface.h"

namespace kx::platform {

enum class ControlKind { label, edit, button, defaultButton, checkBox, radio, list, combo, group, number, tabs, swatch };

struct ControlTemplate {
    ControlKind kind = ControlKind::label;
    int id = 0;
    const char* name = "";  // the name a script fills it by
    const char* text = "";  // caption, or the first text of an edit field
    int x = 0, y = 0, width = 0, height = 0;
    bool groupStart = false;  // a radio button that starts its group
    double minimum = 0.0, maximum = 0.0, step = 1.0;  // number fields
    int decimals = 0;
    int value = 0;  // radio buttons that share a name: the value a script picks this one by
};

struct DialogTemplate {
    int id = 0;
    const char* caption = "";
    int width = 0, height = 0;
    std::span<const ControlTemplate> controls;
    bool topmost = true;  // stays above the program's other windows
    // The procedure paints the dialog's window image itself and takes its mouse messages; back
    // ends show the image under the controls and pass the mouse on.
    bool ownPicture = false;
};

using DialogProc = LResult (*)(WindowId dialog, unsigned message, WParam wParam, LParam lParam);

// Notification codes (high word of WM_COMMAND's wParam; code of a DialogNotify).
constexpr unsigned BN_CLICKED = 0;
constexpr unsigned LBN_SELCHANGE = 1;  // also of combo boxes
constexpr unsigned EN_CHANGE = 0x0300;
constexpr unsigned EN_KILLFOCUS = 0x0200;  // the user left an edit or number field
constexpr unsigned WM_NOTIFY = 0x004E;
constexpr unsigned UDN_DELTAPOS = 0xFFFFFD2Eu;  // a spin step: delta in steps
constexpr unsigned TCN_SELCHANGE = 0xFFFFFDD9u;  // another tab was chosen
// WM_NOTIFY's lParam points to this; a procedure answering 1 to UDN_DELTAPOS refuses the step.
struct DialogNotify {
    int id = 0;
    unsigned code = 0;
    int delta = 0;
};

// Runs a modal dialog; answers the result given to EndDialog (-1 when it could not be made).
int DialogBox(const DialogTemplate& dialog, WindowId owner, DialogProc proc, LParam initParam = 0);
// Makes a modeless dialog (shown); NO_WINDOW when it could not be made.
WindowId CreateDialog(const DialogTemplate& dialog, WindowId owner, DialogProc proc, LParam initParam = 0);
// Ends a modal dialog with the result; a modeless dialog is destroyed.
bool EndDialog(WindowId dialog, int result);
bool IsDialog(WindowId dialog);
// A modal dialog that was ended (or a dialog that is gone).
bool DialogEnded(WindowId dialog);
const DialogTemplate* GetDialogTemplate(WindowId dialog);

// The system colour chooser (the back end's; headless: the next scripted answer): true with the
// chosen colour, false when closed without a choice (colour unchanged).
bool ChooseColour(WindowId owner, Colour& colour, std::array<std::uint32_t, 16>& customColours);

// ---- the controls' values, as the procedure reads and sets them -----------------------------
bool SetDlgItemText(WindowId dialog, int id, std::string_view text);
std::string GetDlgItemText(WindowId dialog, int id);
// A number field's or edit field's text as a number; false when it is none.
bool GetDlgItemNumber(WindowId dialog, int id, double& value);
bool SetDlgItemNumber(WindowId dialog, int id, double value);
bool CheckDlgButton(WindowId dialog, int id, bool checked);
bool IsDlgButtonChecked(WindowId dialog, int id);
// Checks one radio button of first..last and clears the others.
bool CheckRadioButton(WindowId dialog, int first, int last, int checked);
// List, combo and tab items.
int AddDlgItemString(WindowId dialog, int id, std::string_view text);
bool ClearDlgItemStrings(WindowId dialog, int id);
int GetDlgItemCount(WindowId dialog, int id);
std::string GetDlgItemString(WindowId dialog, int id, int index);
int GetDlgItemSelection(WindowId dialog, int id);  // -1 none
bool SetDlgItemSelection(WindowId dialog, int id, int index);
bool SetDlgItemColour(WindowId dialog, int id, Colour colour);
Colour GetDlgItemColour(WindowId dialog, int id);
bool EnableDlgItem(WindowId dialog, int id, bool enabled);
bool IsDlgItemEnabled(WindowId dialog, int id);
// The control of a name (-1 none).
int FindDlgItem(WindowId dialog, std::string_view name);

// ---- what the user does (the back ends and scripts report it) -------------------------------
void DialogUserSetText(WindowId dialog, int id, std::string_view text);  // EN_CHANGE
void DialogUserClick(WindowId dialog, int id);  // a button, check box, radio button or swatch
void DialogUserSelect(WindowId dialog, int id, int index);  // a list, combo or tab strip
void DialogUserSpin(WindowId dialog, int id, int delta);    // a number field's arrows
void DialogUserLeaveField(WindowId dialog, int id);         // EN_KILLFOCUS
void DialogUserEnter(WindowId dialog);                      // the default button
void DialogUserEscape(WindowId dialog);                     // IDCANCEL

// Fills a named control from text as a script gives it: edit and number fields take it as typed,
// check boxes "1" or "0", radio buttons and swatches "1" to press (radio buttons that share a name: the value
// of the one to press), lists, combos and tabs an item's text or its
// index. False when the dialog has no such control or the value does not fit it.
bool DialogFillByName(WindowId dialog, std::string_view name, std::string_view value);

// The window class of dialogs (back ends show dialogs their own way, not as plain windows).
constexpr const char* kDialogClassName = "#32770";
bool IsDialogClassWindow(WindowId window);

// Drops every dialog's state (part of the tests' reset).
void ResetDialogs();

}  // namespace kx::platform
