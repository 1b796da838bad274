// Dialogs on templates, with a template of every kind of control, on both back ends: the values a
// user (or a script) gives arrive in the dialog procedure, Enter presses the default button,
// Escape cancels, and a modal dialog lets the other windows' timers run.

#include "platform/dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/headless_dialogs.h"
#include "qt_shared.h"

namespace kx::platform {
namespace {

using CK = ControlKind;
// The pitch row's last values drive the spin test: the range is 0.001 to 0.26, a step is 0.005 and
// the text has 3 decimals. From "0.250" one step shows "0.255"; five more would be 0.280, so the
// text stops at "0.260". The names in the third column are the keys that both kinds of user fill
// controls by.
constexpr ControlTemplate kControls[] = {
    {CK::group, 100, "frame", "設定", 5, 5, 290, 160},
    {CK::label, 101, "caption", "名前", 10, 20, 60, 20},
    {CK::edit, 102, "name", "part", 80, 20, 100, 22},
    {CK::number, 103, "pitch", "0.250", 80, 50, 100, 22, false, 0.001, 0.26, 0.005, 3},
    {CK::checkBox, 104, "mesh", "Mesh", 10, 80, 100, 20},
    {CK::radio, 105, "mm", "mm", 10, 105, 60, 20, true},
    {CK::radio, 106, "inch", "inch", 80, 105, 60, 20},
    {CK::list, 107, "tools", "", 190, 20, 100, 60},
    {CK::combo, 108, "mode", "", 190, 90, 100, 22},
    {CK::swatch, 110, "colour", "", 190, 120, 40, 20},
    {CK::tabs, 109, "pages", "", 5, 170, 290, 24},
    {CK::defaultButton, IDOK, "ok", "OK", 120, 200, 80, 24},
    {CK::button, IDCANCEL, "cancel", "キャンセル", 210, 200, 80, 24},
};
constexpr DialogTemplate kDialog{301, "Every control", 300, 230, kControls};

// What the dialog procedure saw and committed.
struct Seen {
    int ticks = 0;
    // An input, unlike the other fields: a test sets it, and the procedure returns it for each
    // UDN_DELTAPOS. A nonzero value refuses the step.
    int refuseSpin = 0;
    std::vector<int> spins;
    // Stays -1 until the first TCN_SELCHANGE, so a tab click that never arrives cannot pass for
    // page 0.
    int tab = -1;
    // This and the fields below, the colour included, are written only by the OK command. After a
    // cancel they keep these starting values, and that is how the tests tell that nothing was
    // committed.
    std::string name;
    double pitch = 0;
    bool mesh = false, mm = false, inch = false;
    int tool = -1, mode = -1;
    Colour colour = 0;
};
// Global because the dialog procedure is a plain function with no object of its own. It must be
// reset before each test.
Seen g_seen;

// Fills the controls on WM_INITDIALOG, notes timer ticks, spins and tab changes as they come, and
// copies the rest into g_seen only on OK. EndDialog's second argument is what DialogBox returns: 1
// for OK, 0 for cancel.
LResult EveryControlProc(WindowId d, unsigned message, WParam wParam, LParam lParam) {
    switch (message) {
        case WM_INITDIALOG:
            // Starts the group of 105 and 106 on mm, so a test that picks inch also shows that mm
            // is released.
            CheckRadioButton(d, 105, 106, 105);
            // The template holds no items, so they are added here, before the user acts. "T2" and
            // "B" can then be chosen by text and both read back as index 1.
            for (const char* t : {"T1", "T2", "T3"}) AddDlgItemString(d, 107, t);
            for (const char* m : {"A", "B"}) AddDlgItemString(d, 108, m);
            for (const char* p : {"Work", "Tool"}) AddDlgItemString(d, 109, p);
            SetDlgItemSelection(d, 108, 0);
            // Red at the start and blue after a click, so a blue swatch at OK shows that
            // BN_CLICKED arrived.
            SetDlgItemColour(d, 110, MakeColour(255, 0, 0));
            SetTimer(d, 1, 10);
            return 1;
        case WM_TIMER:
            ++g_seen.ticks;
            return 1;
        case WM_NOTIFY: {
            const auto* n = reinterpret_cast<const DialogNotify*>(lParam);
            if (n->code == UDN_DELTAPOS) {
                // Noted before the answer is given, so refused steps are in the list too.
                g_seen.spins.push_back(n->delta);
                return g_seen.refuseSpin;
            }
            // The page is read when the notice comes, not at OK, so it checks the notice itself.
            if (n->code == TCN_SELCHANGE) g_seen.tab = GetDlgItemSelection(d, 109);
            return 1;
        }
        case WM_COMMAND: {
            const int id = static_cast<int>(LoWord(wParam));
            if (id == 110 && HiWord(wParam) == BN_CLICKED) SetDlgItemColour(d, 110, MakeColour(0, 0, 255));
            if (id == IDOK) {
                // Read into a local first: if the text is no number, the procedure returns before
                // g_seen is touched and no half of the values is committed.
                double pitch = 0;
                if (!GetDlgItemNumber(d, 103, pitch)) return 1;  // stays open until it is a number
                g_seen.name = GetDlgItemText(d, 102);
                g_seen.pitch = pitch;
                g_seen.mesh = IsDlgButtonChecked(d, 104);
                g_seen.mm = IsDlgButtonChecked(d, 105);
                g_seen.inch = IsDlgButtonChecked(d, 106);
                g_seen.tool = GetDlgItemSelection(d, 107);
                g_seen.mode = GetDlgItemSelection(d, 108);
                g_seen.colour = GetDlgItemColour(d, 110);
                // Comes after all the reads, which need the dialog's controls.
                EndDialog(d, 1);
            }
            if (id == IDCANCEL) EndDialog(d, 0);
            return 1;
        }
        default:
            return 0;
    }
}

// A user at the dialog: fills controls by name and presses a button (1 Enter, 0 Escape, else
// the button of that id).
class DialogUser {
  public:
    virtual ~DialogUser() = default;
    virtual HostBackend& backend() = 0;
    // The value depends on the control: "1" for a ticked check box, the item's text for a list or
    // combo, the index for tabs, the text itself for an edit. Buttons and radio buttons on Qt are
    // just clicked, whatever the value.
    virtual void Fill(const std::string& name, const std::string& value) = 0;
    // Completes what the Fill calls gathered, so it comes last. It must also come before
    // DialogBox, which does not return until the dialog has ended.
    virtual void Press(int result) = 0;
};

// Gathers the fields in one scripted answer and hands it over on Press, before the dialog exists.
class HeadlessUser : public DialogUser {
  public:
    HostBackend& backend() override { return backend_; }
    void Fill(const std::string& name, const std::string& value) override { answer_.fields.emplace_back(name, value); }
    void Press(int result) override {
        answer_.result = result;
        ScriptDialogAnswer(answer_);
        // Starts the next answer empty; otherwise a second dialog would get this one's fields
        // again.
        answer_ = {};
    }
    HeadlessBackend backend_;

  private:
    ScriptedDialogAnswer answer_;
};

class QtUser : public DialogUser {
  public:
    HostBackend& backend() override { return SharedQt(); }
    // Each action is done once the dialog is on screen, as a user's hand on its widgets.
    void Fill(const std::string& name, const std::string& value) override {
        // Name and value are captured by copy, because the action runs long after Fill has
        // returned.
        actions_.push_back([name, value](QDialog* dialog) {
            QWidget* w = dialog->findChild<QWidget*>(QString::fromStdString(name));
            // The assertion leaves just this action when the control is missing; the actions after
            // it still run.
            ASSERT_NE(w, nullptr) << name;
            const QString v = QString::fromStdString(value);
            if (auto* cb = qobject_cast<QCheckBox*>(w)) {
                // A click toggles the box, so it is made only when the state differs from the one
                // wanted.
                if (cb->isChecked() != (value == "1")) cb->click();
            } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
                r->click();
            } else if (auto* l = qobject_cast<QListWidget*>(w)) {
                // With no match, value(0) gives a null item instead of reading past the end of the
                // list.
                l->setCurrentRow(l->row(l->findItems(v, Qt::MatchExactly).value(0)));
            } else if (auto* c = qobject_cast<QComboBox*>(w)) {
                c->setCurrentIndex(c->findText(v));
                // Setting the index from code does not emit activated, which Qt keeps for a user's
                // choice, so the signal is sent by hand.
                emit c->activated(c->currentIndex());
            } else if (auto* t = qobject_cast<QTabBar*>(w)) {
                emit t->tabBarClicked(v.toInt());
            } else if (auto* p = qobject_cast<QPushButton*>(w)) {
                p->click();
            } else if (auto* e = w->findChild<QLineEdit*>(); e != nullptr || qobject_cast<QLineEdit*>(w) != nullptr) {
                // findChild looks only below a widget. A plain line edit therefore gives a null e
                // and is used itself, while a control that wraps a line edit gives the inner one.
                QLineEdit* edit = e != nullptr ? e : qobject_cast<QLineEdit*>(w);
                edit->setText(v);
                // setText does not emit textEdited, the signal that stands for typing, so it is
                // sent by hand.
                emit edit->textEdited(v);
            }
        });
    }
    void Press(int result) override {
        actions_.push_back([result](QDialog* dialog) {
            if (result == 1 || result == 0) {
                QKeyEvent key(QEvent::KeyPress, result == 1 ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
                // Sent to the dialog itself, so the test covers the dialog's own handling of Enter
                // and Escape rather than a button click.
                QCoreApplication::sendEvent(dialog, &key);
            } else {
                // Buttons are found by their caption here, and just the cancel button is known; a
                // result other than 1, 0 or IDCANCEL presses nothing.
                for (QPushButton* b : dialog->findChildren<QPushButton*>())
                    if (b->text() == "キャンセル" && result == IDCANCEL) b->click();
            }
        });
        std::vector<std::function<void(QDialog*)>> actions = std::move(actions_);
        // A moved-from vector has no promised contents, so it is cleared before the next dialog's
        // actions are gathered.
        actions_.clear();
        // The user starts a moment after the dialog shows: long enough for a few timer ticks.
        QTimer::singleShot(150, [actions] {
            // The timer fires inside the modal loop of DialogBox, so by then the dialog must be
            // the active modal widget. The owner window is not modal and is not found here.
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            for (const auto& a : actions) a(dialog);
        });
    }

  private:
    std::vector<std::function<void(QDialog*)>> actions_;
};

// Ticks of the owner window's timer, kept apart from the dialog's own to show that a modal dialog
// does not hold up other windows.
int g_ownerTicks = 0;
LResult OwnerProc(WindowId w, unsigned message, WParam wParam, LParam lParam) {
    if (message == WM_TIMER) ++g_ownerTicks;
    return DefWindowProc(w, message, wParam, lParam);
}

// Runs each test on the back end named by the parameter. The user object owns the headless back
// end, so it has to live until TearDown has taken that back end away from the host.
class Dialogs : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        qt = std::string(GetParam()) == "qt";
        if (qt)
            user = std::make_unique<QtUser>();
        else
            user = std::make_unique<HeadlessUser>();
        // The old state is cleared before the new back end is set, so windows, dialogs and
        // scripted answers of an earlier test do not reach this one.
        ResetHost();
        ResetDialogs();
        ResetScriptedDialogs();
        SetHostBackend(&user->backend());
        g_seen = Seen{};
        g_ownerTicks = 0;
        ASSERT_TRUE(RegisterWindowClass({"OWNER", OwnerProc}));
        CreateParams p;
        p.className = "OWNER";
        owner = CreateWindow(p);
        ShowWindow(owner, SW_SHOW);
    }
    void TearDown() override {
        ResetHost();
        ResetDialogs();
        ResetScriptedDialogs();
        // Qt handles the events that the closed windows left behind while the back end is still in
        // place.
        if (qt) QCoreApplication::processEvents();
        SetHostBackend(nullptr);
    }
    bool qt = false;
    std::unique_ptr<DialogUser> user;
    WindowId owner = NO_WINDOW;
};

// The actions are queued first, because DialogBox blocks. Each value chosen differs from its
// start: pitch 0.250 becomes 0.255, mm becomes inch, and mode 0 becomes 1.
TEST_P(Dialogs, EveryControlsValueReachesTheProcedureAndEnterCommitsThem) {
    user->Fill("name", "gear");
    user->Fill("pitch", "0.255");
    user->Fill("mesh", "1");
    user->Fill("inch", "1");
    user->Fill("tools", "T2");
    user->Fill("mode", "B");
    user->Fill("pages", "1");
    if (qt) user->Fill("colour", "");  // a click on the swatch
    user->Press(1);
    SetTimer(owner, 4, 10);
    EXPECT_EQ(DialogBox(kDialog, owner, EveryControlProc), 1);
    EXPECT_EQ(g_seen.name, "gear");
    EXPECT_DOUBLE_EQ(g_seen.pitch, 0.255);
    EXPECT_TRUE(g_seen.mesh);
    EXPECT_FALSE(g_seen.mm);  // the radio group keeps one button pressed
    EXPECT_TRUE(g_seen.inch);
    EXPECT_EQ(g_seen.tool, 1);
    EXPECT_EQ(g_seen.mode, 1);
    EXPECT_EQ(g_seen.tab, 1);
    if (qt) {
        EXPECT_EQ(g_seen.colour, MakeColour(0, 0, 255));
        // Modal, yet the dialog's and the owner's timers went on.
        EXPECT_GT(g_seen.ticks, 0);
        EXPECT_GT(g_ownerTicks, 0);
    }
}

// The name is filled in before Escape, so an empty g_seen.name shows that the edit was dropped and
// not merely absent.
TEST_P(Dialogs, EscapeCancelsAndCommitsNothing) {
    user->Fill("name", "gear");
    user->Press(0);
    EXPECT_EQ(DialogBox(kDialog, owner, EveryControlProc), 0);
    EXPECT_EQ(g_seen.name, "");
}

// Uses a modeless dialog, so the test can spin the control and read its text between steps without
// a user object.
TEST_P(Dialogs, SpinStepsAskTheProcedureAndStayInTheRange) {
    const WindowId d = CreateDialog(kDialog, owner, EveryControlProc);
    ASSERT_NE(d, NO_WINDOW);
    EXPECT_TRUE(IsWindowVisible(d));
    DialogUserSpin(d, 103, 1);
    EXPECT_EQ(GetDlgItemText(d, 103), "0.255");
    g_seen.refuseSpin = 1;
    DialogUserSpin(d, 103, 1);
    EXPECT_EQ(GetDlgItemText(d, 103), "0.255");
    g_seen.refuseSpin = 0;
    DialogUserSpin(d, 103, 5);  // the maximum is 0.26
    EXPECT_EQ(GetDlgItemText(d, 103), "0.260");
    // The last entry is the 5 that was asked for, not the 2 or so steps that the range allowed,
    // and the refused step is the second 1.
    EXPECT_EQ(g_seen.spins, (std::vector<int>{1, 1, 5}));
    // A modeless dialog goes when it ends.
    EXPECT_TRUE(EndDialog(d, 1));
    EXPECT_FALSE(IsWindow(d));
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, Dialogs, ::testing::Values("headless", "qt"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Three ways to fail come one after the other: no answer queued, a text that is no number, and a
// control name that the template lacks. Each returns 0 and adds the id 301 to both lists.
TEST(HeadlessDialogs, AnUnscriptedDialogOrAFieldThatDoesNotFitIsCancelledAndRecorded) {
    HeadlessBackend backend;
    ResetHost();
    ResetDialogs();
    ResetScriptedDialogs();
    SetHostBackend(&backend);
    g_seen = Seen{};
    EXPECT_EQ(DialogBox(kDialog, NO_WINDOW, EveryControlProc), 0);
    ScriptDialogAnswer({1, {{"pitch", "abc"}}});
    EXPECT_EQ(DialogBox(kDialog, NO_WINDOW, EveryControlProc), 0);
    ScriptDialogAnswer({1, {{"nosuch", "1"}}});
    EXPECT_EQ(DialogBox(kDialog, NO_WINDOW, EveryControlProc), 0);
    EXPECT_EQ(backend.CancelledDialogs(), (std::vector<int>{301, 301, 301}));
    EXPECT_EQ(AskedDialogs(), (std::vector<int>{301, 301, 301}));
    EXPECT_EQ(g_seen.name, "");
    // The cancel button by its number.
    ScriptDialogAnswer({IDCANCEL, {{"name", "x"}}});
    EXPECT_EQ(DialogBox(kDialog, NO_WINDOW, EveryControlProc), 0);
    // Still three: a cancel that the script asked for is not recorded as a failed dialog.
    EXPECT_EQ(backend.CancelledDialogs().size(), 3u);
    // The host lets go of its windows while the local back end still exists, and only then is the
    // back end taken away.
    ResetHost();
    SetHostBackend(nullptr);
}

}  // namespace
}  // namespace kx::platform
