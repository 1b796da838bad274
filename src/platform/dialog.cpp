/*
 * Keeps the state of each open dialog in a table keyed by its window and runs the dialog's
 * procedure on it. MakeDialog creates the window, stores the state and informs the back end;
 * DialogBox and CreateDialog then send WM_INITDIALOG. The program's setters change the state and
 * report it to the back end, while the DialogUser functions change it as a user would and send the
 * procedure the matching message. DialogFillByName is built on those, so filled values take the
 * same path. WM_DESTROY removes the state, so any procedure call may invalidate pointers into it.
 */
#include "platform/dialog.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "platform/host_backend.h"

namespace kx::platform {

namespace {

struct ControlState {
    // Points into the caller's template, which therefore has to outlive the dialog.
    const ControlTemplate* t = nullptr;
    std::string text;
    bool checked = false;
    std::vector<std::string> items;
    int selection = -1;
    Colour colour = MakeColour(255, 255, 255);
    bool enabled = true;
};

struct DialogState {
    const DialogTemplate* tmpl = nullptr;
    DialogProc proc = nullptr;
    bool modal = false;
    // Set by EndDialog for modal dialogs only; a modeless one is destroyed at once instead.
    bool ended = false;
    int result = 0;
    std::vector<ControlState> controls;
};

// Map entries do not move when others are added or removed, so a DialogState pointer survives a
// procedure that opens a second dialog. It does not survive the end of its own dialog.
std::map<WindowId, DialogState> g_dialogs;

DialogState* FindDialog(WindowId dialog) {
    auto it = g_dialogs.find(dialog);
    return it == g_dialogs.end() ? nullptr : &it->second;
}

ControlState* FindControl(WindowId dialog, int id) {
    DialogState* d = FindDialog(dialog);
    if (d == nullptr) return nullptr;
    for (ControlState& c : d->controls)
        if (c.t->id == id) return &c;
    return nullptr;
}

LResult CallProc(WindowId dialog, unsigned message, WParam wParam, LParam lParam) {
    DialogState* d = FindDialog(dialog);
    if (d == nullptr || d->proc == nullptr) return 0;
    // The procedure may destroy its own dialog. A caller that goes on afterwards must look the
    // dialog or control up again.
    return d->proc(dialog, message, wParam, lParam);
}

void Command(WindowId dialog, int id, unsigned code) {
    // The control number goes in the low word and the notification code in the high word, as in
    // Win32.
    CallProc(dialog, WM_COMMAND, MakeWParam(static_cast<unsigned>(id), code), 0);
}

void Changed(WindowId dialog, int id) {
    Backend().DialogControlChanged(dialog, id);
}

LResult DialogWindowProc(WindowId window, unsigned message, WParam wParam, LParam lParam) {
    DialogState* d = FindDialog(window);
    // Covers messages that arrive before MakeDialog has stored the state or after WM_DESTROY has
    // erased it.
    if (d == nullptr) return DefWindowProc(window, message, wParam, lParam);
    if (message == WM_CLOSE) {
        // A procedure that answers 0 has not handled the close, so it gets a click on Cancel
        // instead. Nothing is destroyed here: the dialog stays open unless the procedure ends it.
        if (CallProc(window, message, wParam, lParam) == 0) Command(window, IDCANCEL, BN_CLICKED);
        return 0;
    }
    if (message == WM_DESTROY) {
        // The procedure runs before the erase, so it can still read the controls for the last
        // time.
        CallProc(window, message, wParam, lParam);
        g_dialogs.erase(window);
        return 0;
    }
    // Nonzero means handled and only suppresses the default processing; the value itself is not
    // passed on to the sender.
    if (CallProc(window, message, wParam, lParam) != 0) return 0;
    return DefWindowProc(window, message, wParam, lParam);
}

void RegisterDialogClass() {
    RegisterWindowClass({kDialogClassName, DialogWindowProc});  // a second registration is refused
}

std::string FormatNumber(double value, int decimals) {
    char buffer[64];
    // The clamp keeps the precision valid whatever the template says. A value of 2.5 with 3
    // decimals becomes "2.500".
    std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(decimals, 0, 9), value);
    return buffer;
}

bool ParseNumber(std::string_view text, double& value) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "12mm" is refused, and so are "+5", which from_chars does
    // not accept, and "inf". The value may have been overwritten even when the answer is false, so
    // callers must test the answer first.
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

WindowId MakeDialog(const DialogTemplate& dialog, WindowId owner, DialogProc proc, bool modal) {
    RegisterDialogClass();
    CreateParams p;
    p.className = kDialogClassName;
    p.title = dialog.caption;
    p.style = WS_POPUP;
    p.exStyle = dialog.topmost ? WS_EX_TOPMOST : 0;
    // An owner that no longer exists is treated as none, and the dialog is then centred on the
    // desktop.
    p.parent = IsWindow(owner) ? owner : NO_WINDOW;
    const Rect around = p.parent != NO_WINDOW ? GetWindowRect(p.parent) : DesktopRect();
    p.width = dialog.width;
    p.height = dialog.height;
    // For an owner at 100 that is 800 wide, a dialog 300 wide is placed at 100 + 500 / 2 = 350. A
    // dialog wider than its owner sticks out on both sides.
    p.x = around.left + (around.width() - dialog.width) / 2;
    p.y = around.top + (around.height() - dialog.height) / 2;
    const WindowId window = CreateWindow(p);
    if (window == NO_WINDOW) return NO_WINDOW;
    DialogState state;
    state.tmpl = &dialog;
    state.proc = proc;
    state.modal = modal;
    for (const ControlTemplate& c : dialog.controls) {
        ControlState control;
        control.t = &c;
        // These kinds show their items, which start empty and are added by AddDlgItemString, so
        // the template text is not taken over.
        if (c.kind != ControlKind::list && c.kind != ControlKind::combo && c.kind != ControlKind::tabs)
            control.text = c.text;
        state.controls.push_back(std::move(control));
    }
    g_dialogs[window] = std::move(state);
    // Comes after the state is stored, so the back end can already query the dialog, but before
    // WM_INITDIALOG, so the contents are still those of the template.
    Backend().DialogCreated(window);
    return window;
}

}  // namespace

bool IsDialogClassWindow(WindowId window) {
    const WindowClass* cls = GetWindowClass(window);
    return cls != nullptr && cls->name == kDialogClassName;
}

int DialogBox(const DialogTemplate& dialog, WindowId owner, DialogProc proc, LParam initParam) {
    const WindowId window = MakeDialog(dialog, owner, proc, true);
    // A procedure that ends its dialog with -1 cannot be told apart from this failure.
    if (window == NO_WINDOW) return -1;
    CallProc(window, WM_INITDIALOG, 0, initParam);
    DialogState* d = FindDialog(window);
    // The procedure may have ended or destroyed the dialog during WM_INITDIALOG; the modal loop is
    // then not entered.
    if (d != nullptr && !d->ended) Backend().RunModalDialog(window);
    d = FindDialog(window);
    // Read before DestroyWindow, whose WM_DESTROY erases the state. A dialog destroyed without
    // EndDialog gives 0.
    const int result = d != nullptr ? d->result : 0;
    DestroyWindow(window);
    return result;
}

WindowId CreateDialog(const DialogTemplate& dialog, WindowId owner, DialogProc proc, LParam initParam) {
    const WindowId window = MakeDialog(dialog, owner, proc, false);
    if (window == NO_WINDOW) return NO_WINDOW;
    CallProc(window, WM_INITDIALOG, 0, initParam);
    // Shown only after WM_INITDIALOG, so that it appears already filled in. The procedure may have
    // destroyed the window by then, hence the test here and in the return.
    if (IsWindow(window)) ShowWindow(window, SW_SHOW);
    return IsWindow(window) ? window : NO_WINDOW;
}

bool EndDialog(WindowId dialog, int result) {
    DialogState* d = FindDialog(dialog);
    if (d == nullptr) return false;
    // A modeless dialog has nobody waiting for a result, so the result is dropped.
    if (!d->modal) return DestroyWindow(dialog);
    d->ended = true;
    d->result = result;
    // The dialog is only marked as ended and its controls stay readable until DialogBox destroys
    // it. The wake-up gives the waiting modal loop the chance to notice the mark.
    Backend().WakeUp();
    return true;
}

bool ChooseColour(WindowId owner, Colour& colour, std::array<std::uint32_t, 16>& customColours) {
    // The back end works on a copy, so a cancelled choice leaves the caller's colour as it was.
    Colour chosen = colour;
    if (!Backend().ChooseColour(owner, chosen, customColours)) return false;
    colour = chosen & 0x00FFFFFFu;
    return true;
}

bool IsDialog(WindowId dialog) {
    return FindDialog(dialog) != nullptr;
}

bool DialogEnded(WindowId dialog) {
    const DialogState* d = FindDialog(dialog);
    // An unknown window counts as ended, so a loop that polls this also stops when the dialog was
    // destroyed.
    return d == nullptr || d->ended;
}

const DialogTemplate* GetDialogTemplate(WindowId dialog) {
    const DialogState* d = FindDialog(dialog);
    return d == nullptr ? nullptr : d->tmpl;
}

bool SetDlgItemText(WindowId dialog, int id, std::string_view text) {
    ControlState* c = FindControl(dialog, id);
    if (c == nullptr) return false;
    // The procedure gets no EN_CHANGE from here, unlike in DialogUserSetText, so it can set a text
    // while handling a change without calling itself again.
    c->text = std::string(text);
    Changed(dialog, id);
    return true;
}

std::string GetDlgItemText(WindowId dialog, int id) {
    const ControlState* c = FindControl(dialog, id);
    return c == nullptr ? std::string() : c->text;
}

bool GetDlgItemNumber(WindowId dialog, int id, double& value) {
    const ControlState* c = FindControl(dialog, id);
    return c != nullptr && ParseNumber(c->text, value);
}

bool SetDlgItemNumber(WindowId dialog, int id, double value) {
    const ControlState* c = FindControl(dialog, id);
    if (c == nullptr) return false;
    // The control keeps only the formatted text, so reading it back gives the rounded number:
    // 1.23456 with 3 decimals returns as 1.235.
    return SetDlgItemText(dialog, id, FormatNumber(value, c->t->decimals));
}

bool CheckDlgButton(WindowId dialog, int id, bool checked) {
    ControlState* c = FindControl(dialog, id);
    if (c == nullptr) return false;
    c->checked = checked;
    Changed(dialog, id);
    return true;
}

bool IsDlgButtonChecked(WindowId dialog, int id) {
    const ControlState* c = FindControl(dialog, id);
    return c != nullptr && c->checked;
}

bool CheckRadioButton(WindowId dialog, int first, int last, int checked) {
    DialogState* d = FindDialog(dialog);
    if (d == nullptr) return false;
    for (ControlState& c : d->controls) {
        if (c.t->id < first || c.t->id > last) continue;
        // The range goes by control number, not by groups in the template. A number outside the
        // range clears every button in it.
        c.checked = c.t->id == checked;
        Changed(dialog, c.t->id);
    }
    return true;
}

int AddDlgItemString(WindowId dialog, int id, std::string_view text) {
    ControlState* c = FindControl(dialog, id);
    if (c == nullptr) return -1;
    c->items.emplace_back(text);
    Changed(dialog, id);
    return static_cast<int>(c->items.size()) - 1;
}

bool ClearDlgItemStrings(WindowId dialog, int id) {
    ControlState* c = FindControl(dialog, id);
    if (c == nullptr) return false;
    c->items.clear();
    // The old index would refer to an item that is gone.
    c->selection = -1;
    Changed(dialog, id);
    return true;
}

int GetDlgItemCount(WindowId dialog, int id) {
    const ControlState* c = FindControl(dialog, id);
    return c == nullptr ? 0 : static_cast<int>(c->items.size());
}

std::string GetDlgItemString(WindowId dialog, int id, int index) {
    const ControlState* c = FindControl(dialog, id);
    if (c == nullptr || index < 0 || index >= static_cast<int>(c->items.size())) return {};
    return c->items[static_cast<std::size_t>(index)];
}

int GetDlgItemSelection(WindowId dialog, int id) {
    const ControlState* c = FindControl(dialog, id);
    return c == nullptr ? -1 : c->selection;
}

bool SetDlgItemSelection(WindowId dialog, int id, int index) {
    ControlState* c = FindControl(dialog, id);
    // An index of -1 is allowed and removes the selection, which DialogUserSelect does not permit.
    if (c == nullptr || index < -1 || index >= static_cast<int>(c->items.size())) return false;
    c->selection = index;
    Changed(dialog, id);
    return true;
}

bool SetDlgItemColour(WindowId dialog, int id, Colour colour) {
    ControlState* c = FindControl(dialog, id);
    if (c == nullptr) return false;
    c->colour = colour;
    Changed(dialog, id);
    return true;
}

Colour GetDlgItemColour(WindowId dialog, int id) {
    const ControlState* c = FindControl(dialog, id);
    return c == nullptr ? MakeColour(0, 0, 0) : c->colour;
}

bool EnableDlgItem(WindowId dialog, int id, bool enabled) {
    ControlState* c = FindControl(dialog, id);
    if (c == nullptr) return false;
    c->enabled = enabled;
    Changed(dialog, id);
    return true;
}

bool IsDlgItemEnabled(WindowId dialog, int id) {
    const ControlState* c = FindControl(dialog, id);
    return c != nullptr && c->enabled;
}

int FindDlgItem(WindowId dialog, std::string_view name) {
    const DialogState* d = FindDialog(dialog);
    if (d == nullptr || name.empty()) return -1;
    // The first match in template order wins, so for a name shared by radio buttons this finds
    // only the first of them.
    for (const ControlState& c : d->controls)
        if (name == c.t->name) return c.t->id;
    return -1;
}

// ---- what the user does ---------------------------------------------------------------------

void DialogUserSetText(WindowId dialog, int id, std::string_view text) {
    ControlState* c = FindControl(dialog, id);
    if (c == nullptr || !c->enabled) return;
    // The back end is not told of the text here; only the procedure is.
    c->text = std::string(text);
    Command(dialog, id, EN_CHANGE);
}

void DialogUserClick(WindowId dialog, int id) {
    DialogState* d = FindDialog(dialog);
    ControlState* c = FindControl(dialog, id);
    if (d == nullptr || c == nullptr || !c->enabled) return;
    if (c->t->kind == ControlKind::checkBox) {
        c->checked = !c->checked;
        Changed(dialog, id);
    } else if (c->t->kind == ControlKind::radio) {
        // The group: from the radio button that starts it up to the next group or other control.
        const auto self = static_cast<std::size_t>(c - d->controls.data());
        std::size_t first = self;
        // Walks back until it meets a group start or a control that is no radio button. With A
        // (start), B, C, D (start), E, a click on C goes back to A, and the loop below stops at D,
        // so D and E keep their state.
        while (first > 0 && !d->controls[first].t->groupStart &&
               d->controls[first - 1].t->kind == ControlKind::radio)
            --first;
        for (std::size_t i = first; i < d->controls.size(); ++i) {
            ControlState& other = d->controls[i];
            if (other.t->kind != ControlKind::radio || (i > first && other.t->groupStart)) break;
            other.checked = i == self;
            Changed(dialog, other.t->id);
        }
    }
    // Sent last, when the new state is in place, because the procedure may read the buttons or
    // destroy the dialog. Every enabled control sends it, whatever its kind.
    Command(dialog, id, BN_CLICKED);
}

void DialogUserSelect(WindowId dialog, int id, int index) {
    ControlState* c = FindControl(dialog, id);
    if (c == nullptr || !c->enabled || index < 0 || index >= static_cast<int>(c->items.size())) return;
    c->selection = index;
    if (c->t->kind == ControlKind::tabs) {
        // Lives on the stack, so the procedure may use the pointer only during the call.
        DialogNotify notify{id, TCN_SELCHANGE, 0};
        CallProc(dialog, WM_NOTIFY, static_cast<WParam>(id), reinterpret_cast<LParam>(&notify));
    } else {
        Command(dialog, id, LBN_SELCHANGE);
    }
}

void DialogUserSpin(WindowId dialog, int id, int delta) {
    ControlState* c = FindControl(dialog, id);
    if (c == nullptr || !c->enabled || c->t->kind != ControlKind::number || delta == 0) return;
    DialogNotify notify{id, UDN_DELTAPOS, delta};
    // The procedure can veto the step with a nonzero answer, or change notify.delta, which is read
    // again below.
    if (CallProc(dialog, WM_NOTIFY, static_cast<WParam>(id), reinterpret_cast<LParam>(&notify)) != 0) return;
    // Looked up anew because the procedure may have destroyed the dialog.
    c = FindControl(dialog, id);
    if (c == nullptr) return;
    double value = 0.0;
    // An unreadable text counts as the minimum, and the step is still added to it.
    if (!ParseNumber(c->text, value)) value = c->t->minimum;
    value += notify.delta * c->t->step;
    // A maximum not above the minimum means no limits. With limits 0 to 10 and step 0.5, a delta
    // of 3 from "9" gives 10.5, which is cut to 10.
    if (c->t->maximum > c->t->minimum) value = std::clamp(value, c->t->minimum, c->t->maximum);
    c->text = FormatNumber(value, c->t->decimals);
    Changed(dialog, id);
    Command(dialog, id, EN_CHANGE);
}

void DialogUserLeaveField(WindowId dialog, int id) {
    const ControlState* c = FindControl(dialog, id);
    if (c == nullptr || (c->t->kind != ControlKind::edit && c->t->kind != ControlKind::number)) return;
    // The text was stored when it was entered, so only the message is left to send.
    Command(dialog, id, EN_KILLFOCUS);
}

void DialogUserEnter(WindowId dialog) {
    const DialogState* d = FindDialog(dialog);
    if (d == nullptr) return;
    int id = IDOK;
    for (const ControlState& c : d->controls)
        if (c.t->kind == ControlKind::defaultButton) {
            id = c.t->id;
            break;
        }
    DialogUserClick(dialog, id);
    // Reached in effect when the dialog has no control with this number, so Enter still works as
    // OK. A disabled button exists and so swallows the key. If the click destroyed the dialog, the
    // command finds no state and does nothing.
    if (FindControl(dialog, id) == nullptr) Command(dialog, id, BN_CLICKED);
}

void DialogUserEscape(WindowId dialog) {
    if (FindDialog(dialog) != nullptr) Command(dialog, IDCANCEL, BN_CLICKED);
}

// The radio button of a shared name whose value is the text; -1 when the name is not shared.
int SharedNameRadio(WindowId dialog, std::string_view name, std::string_view value) {
    const DialogState* d = FindDialog(dialog);
    if (d == nullptr) return -1;
    int count = 0;
    // Stays -2 when the name is shared but no value fits, as for "3" among buttons with values 1
    // and 2. DialogFillByName then refuses the value instead of falling back to the first button.
    int chosen = -2;
    for (const ControlState& c : d->controls) {
        if (c.t->kind != ControlKind::radio || name != c.t->name) continue;
        ++count;
        if (value == std::to_string(c.t->value)) chosen = c.t->id;
    }
    return count > 1 ? chosen : -1;
}

bool DialogFillByName(WindowId dialog, std::string_view name, std::string_view value) {
    if (const int radio = SharedNameRadio(dialog, name, value); radio != -1) {
        const ControlState* c = FindControl(dialog, radio);
        if (c == nullptr || !c->enabled) return false;
        DialogUserClick(dialog, radio);
        return true;
    }
    const int id = FindDlgItem(dialog, name);
    ControlState* c = FindControl(dialog, id);
    if (c == nullptr || !c->enabled) return false;
    switch (c->t->kind) {
        case ControlKind::edit:
        case ControlKind::number: {
            double number = 0.0;
            // Checked before anything is stored, so a bad number leaves the field untouched.
            if (c->t->kind == ControlKind::number && !ParseNumber(value, number)) return false;
            DialogUserSetText(dialog, id, value);
            return true;
        }
        case ControlKind::checkBox:
            if (value != "0" && value != "1") return false;
            // Clicks only when the state differs, so the procedure hears nothing if the box is
            // already right.
            if (c->checked != (value == "1")) DialogUserClick(dialog, id);
            return true;
        case ControlKind::radio:
        case ControlKind::swatch:
            // A single radio button or swatch can only be clicked; a click does not switch a radio
            // button off, so "0" is refused.
            if (value != "1") return false;
            DialogUserClick(dialog, id);
            return true;
        case ControlKind::list:
        case ControlKind::combo:
        case ControlKind::tabs: {
            // Item texts take precedence over indexes. With the items "10", "20" and "1", the
            // value "1" selects the third item, while "0" matches no text and selects the first by
            // its index.
            for (std::size_t i = 0; i < c->items.size(); ++i)
                if (c->items[i] == value) {
                    DialogUserSelect(dialog, id, static_cast<int>(i));
                    return true;
                }
            int index = -1;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), index);
            if (ec != std::errc() || end != value.data() + value.size() || index < 0 ||
                index >= static_cast<int>(c->items.size()))
                return false;
            DialogUserSelect(dialog, id, index);
            return true;
        }
        default:
            return false;
    }
}

void ResetDialogs() {
    // Drops the state without destroying windows, so the procedures get no WM_DESTROY. A window
    // still open afterwards has only the default processing.
    g_dialogs.clear();
}

}  // namespace kx::platform
