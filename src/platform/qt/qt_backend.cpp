/*
 * Puts the program's windows, dialogs, menus, cursors, boxes and printing on the screen with Qt
 * widgets and turns what the user does into messages for the host. Keys and mouse events are
 * posted at once, while dialog actions, moves and activations are noted in queues that
 * ApplyPlacements empties from WaitForEvents. In the other direction, calls such as WindowChanged
 * and DialogControlChanged copy the host's state onto the widgets, with guards that keep such a
 * copy from coming back as user input. Boxes, popups and the print dialog open without blocking
 * and run under RunModalLoop until a flag is set. Where a scripted answer is waiting, it is taken
 * before any Qt window opens.
 */
#include "platform/qt/qt_backend.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QClipboard>
#include <QColorDialog>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QGridLayout>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <chrono>
#include <type_traits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/clock.h"
#include "platform/close_signals.h"
#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/surface.h"

namespace kx::platform {

namespace {

// The back end the widgets report to. The constructor sets it and the destructor clears it, so
// widget handlers test it for null before they call it.
QtBackend* g_qt = nullptr;

// The file the print dialog proposes when there is no printer and it writes a PDF.
constexpr const char* kDefaultPdfName = "kirvex.pdf";

// The font of every text the program draws: 13 pixels, a face that has the Japanese characters.
QFont& ProgramFont() {
    // Built on the first call and shared from then on; a font at namespace level would be made
    // before main runs, ahead of the QApplication.
    static QFont font = [] {
        QFont f(QStringLiteral("IPAGothic"));
        f.setPixelSize(13);
        // The hint matters when the named family is not installed: Qt then looks for a sans serif
        // face instead.
        f.setStyleHint(QFont::SansSerif);
        return f;
    }();
    return font;
}

// Wraps the surface's pixels without copying them, so the result is good only while the surface
// lives and keeps its buffer. Callers whose image must outlast the surface add copy(). An empty
// surface has no row 0 to point at and gives a null image.
QImage ImageOf(const Surface& s) {
    if (s.width() <= 0 || s.height() <= 0) return {};
    // The explicit stride is four bytes a pixel with no padding, so a surface 320 pixels wide has
    // rows 1280 bytes apart.
    return QImage(reinterpret_cast<const uchar*>(s.row(0)), s.width(), s.height(), s.width() * 4,
                  QImage::Format_RGB32);
}

void DrawQtText(Surface& s, const PixelRect& clip, int x, int y, std::string_view text, Colour c) {
    if (s.width() <= 0 || s.height() <= 0 || clip.empty()) return;
    // The non-const pointer makes the painter write straight into the surface. Over const data Qt
    // would detach to a private copy, and the text would be lost with it.
    QImage image(reinterpret_cast<uchar*>(s.row(0)), s.width(), s.height(), s.width() * 4, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setClipRect(QRect(clip.left, clip.top, clip.width(), clip.height()));
    painter.setFont(ProgramFont());
    painter.setPen(QColor(ColourRed(c), ColourGreen(c), ColourBlue(c)));
    const QFontMetrics metrics(ProgramFont());
    // The caller's y is the top of the text while Qt wants the baseline. With y = 10 and an ascent
    // of 11 the text is drawn on baseline 21.
    painter.drawText(x, y + metrics.ascent(), QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

// Measures with the font DrawQtText uses, so a layout built on these numbers fits what is drawn.
// The height is that of the font's line whatever the text, an empty one included.
void MeasureQtText(std::string_view text, int* width, int* height) {
    const QFontMetrics metrics(ProgramFont());
    *width = metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    *height = metrics.height();
}

const TextBackend kQtText{DrawQtText, MeasureQtText};

// The key of a Qt event as the program's key number.
int VirtualKeyOf(const QKeyEvent& e) {
    const int key = e.key();
    // Qt gives a keypad key and its main-row twin the same code, and this flag tells them apart:
    // Key_5 becomes VK_NUMPAD0 + 5 with it and stays plain 5 without it.
    const bool keypad = (e.modifiers() & Qt::KeypadModifier) != 0;
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return keypad ? VK_NUMPAD0 + (key - Qt::Key_0) : key;
    // Qt's codes for digits and letters are their ASCII values, which virtual key numbers share,
    // so no table is needed here.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
    // Both sets number these keys in sequence: F5 is Key_F1 + 4 and becomes VK_F1 + 4. F13 and up
    // fall through to the switch and give 0.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Tab:
        // Qt reports Shift+Tab as a key of its own. It is folded back into Tab, and the Shift
        // state travels separately.
        case Qt::Key_Backtab:
            return VK_TAB;
        case Qt::Key_Backspace:
            return VK_BACK;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Space:
            return VK_SPACE;
        case Qt::Key_Shift:
            return VK_SHIFT;
        case Qt::Key_Control:
            return VK_CONTROL;
        case Qt::Key_Alt:
            return VK_MENU;
        case Qt::Key_Pause:
            return VK_PAUSE;
        case Qt::Key_Cancel:
            return VK_CANCEL;
        case Qt::Key_PageUp:
            return VK_PRIOR;
        case Qt::Key_PageDown:
            return VK_NEXT;
        case Qt::Key_End:
            return VK_END;
        case Qt::Key_Home:
            return VK_HOME;
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_Insert:
            return VK_INSERT;
        case Qt::Key_Delete:
            return VK_DELETE;
        // Off the keypad, '*', '+', '=' and ';' all become VK_OEM_PLUS. The result names a key,
        // not the character typed, so these characters cannot be told apart by it.
        case Qt::Key_Asterisk:
            return keypad ? VK_MULTIPLY : VK_OEM_PLUS;
        case Qt::Key_Plus:
            return keypad ? VK_ADD : VK_OEM_PLUS;
        case Qt::Key_Minus:
            return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
        case Qt::Key_Period:
            return keypad ? VK_DECIMAL : VK_OEM_PERIOD;
        case Qt::Key_Slash:
            return keypad ? VK_DIVIDE : VK_OEM_2;
        case Qt::Key_Comma:
            return VK_OEM_COMMA;
        case Qt::Key_Equal:
        case Qt::Key_Semicolon:
            return VK_OEM_PLUS;
        case Qt::Key_At:
        case Qt::Key_QuoteLeft:
            return VK_OEM_3;
        default:
            // Zero means there is no matching key, and Key() drops the event.
            return 0;
    }
}

// Qt's button set describes the state after the event, so a press includes its own button and a
// release does not. Dragging with the left button and Shift held gives MK_LBUTTON | MK_SHIFT;
// other buttons add no bit.
unsigned KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    unsigned flags = 0;
    if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
    if (modifiers & Qt::ShiftModifier) flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) flags |= MK_CONTROL;
    return flags;
}

// A steady clock does not jump when the system time is set, which would otherwise stall or flood
// the polling.
std::int64_t SteadyMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A frame of the screen: drawing is shown at least this often during a long job.
constexpr std::int64_t kFrameMicros = 16000;

}  // namespace

// ---- the widget of one host window ----------------------------------------------------------

class QtHostWidget : public QWidget {
  public:
    // A QWidget with a parent is normally embedded in it. The Qt::Window flag keeps an owned
    // window a separate top-level window that still belongs to its owner.
    QtHostWidget(WindowId id, QWidget* owner) : QWidget(owner, owner != nullptr ? Qt::Window : Qt::WindowFlags()), id_(id) {
        // This lets Qt skip erasing the background, so paintEvent must cover the whole area below
        // the menu bar itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
        // Without tracking, Qt would report mouse moves only while a button is held.
        setMouseTracking(true);
        // The style is read once, here; a change of WS_EX_ACCEPTFILES after creation does not
        // reach the widget.
        setAcceptDrops((GetWindowExStyle(id) & WS_EX_ACCEPTFILES) != 0);
    }
    WindowId id() const { return id_; }
    // Null while the window has no menu. RebuildMenuBar makes and deletes it, and as a Qt child it
    // also goes with the widget.
    QMenuBar* bar = nullptr;
    int top = 0;  // the image starts below the menu bar

    // The items of a menu model into a Qt menu or menu bar; a separator on the bar is left out.
    template <typename Target>
    void AddMenuItems(Target* target, MenuId model) {
        // clear() removes the actions but leaves the submenus alive as children, so they would
        // pile up with each rebuild. They go through deleteLater because a rebuild can run while a
        // menu is handling an event.
        for (QMenu* child : target->template findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) child->deleteLater();
        target->clear();
        const int count = GetMenuItemCount(model);
        for (int i = 0; i < count; ++i) {
            const MenuItem* item = FindMenuItem(model, static_cast<unsigned>(i), MF_BYPOSITION);
            if (item == nullptr) continue;
            const QString text = QString::fromUtf8(item->text.c_str());
            const bool enabled = (item->flags & (MF_GRAYED | MF_DISABLED)) == 0;
            if (item->flags & MF_SEPARATOR) {
                if constexpr (std::is_same_v<Target, QMenu>) target->addSeparator();
            } else if (item->flags & MF_POPUP) {
                auto* sub = new QMenu(text, target);
                sub->setEnabled(enabled);
                target->addMenu(sub);
                // Fills the submenu at once and, through AddMenuItems, everything below it. The
                // model must therefore be a tree: a submenu that contained itself would recurse
                // without end.
                AttachPopup(sub, item->submenu);
            } else {
                QAction* action = target->addAction(text);
                action->setEnabled(enabled);
                if (item->flags & MF_CHECKED) {
                    // Checkable has to come first, since setChecked does nothing on an action that
                    // is not checkable. If Qt flips the mark on a click, the next opening of the
                    // popup rebuilds it from the model.
                    action->setCheckable(true);
                    action->setChecked(true);
                }
                // The lambda takes copies of the id and window, not the item pointer, because the
                // model may have changed by the time the user clicks.
                const unsigned command = item->id;
                const WindowId window = id_;
                QObject::connect(action, &QAction::triggered,
                                 [window, command] { PostMessage(window, WM_COMMAND, command, 0); });
            }
        }
    }

    // A popup takes its items from the model each time it opens, so checks and greying are current.
    void AttachPopup(QMenu* popup, MenuId model) {
        AddMenuItems(popup, model);
        const WindowId window = id_;
        // Using the popup as the context object ends the connection when a rebuild of its parent
        // menu deletes it.
        QObject::connect(popup, &QMenu::aboutToShow, popup, [this, popup, model, window] {
            PostMessage(window, WM_MENUSELECT, 0, 0);
            AddMenuItems(popup, model);
        });
    }

    // Keeps `top` in step with the bar: 0 without a menu, otherwise the bar's height. Painting and
    // mouse coordinates both rely on it. An existing bar is kept and just its items are replaced.
    void RebuildMenuBar() {
        const MenuId model = GetMenu(id_);
        if (model == NO_MENU) {
            delete bar;
            bar = nullptr;
            top = 0;
            return;
        }
        if (bar == nullptr) bar = new QMenuBar(this);
        AddMenuItems(bar, model);
        // Style 0 has no WS_CHILD bit, so FrameInsets returns the same menu height it reports for
        // any non-child window with a menu. The host and the widget thus agree on where the client
        // area starts.
        top = g_qt != nullptr ? g_qt->FrameInsets(0, true).top : bar->sizeHint().height();
        bar->setGeometry(0, 0, width(), top);
        // A child added to a widget that is already visible stays hidden until it is shown
        // explicitly.
        bar->show();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const Surface* image = GetWindowImage(id_);
        int w = 0, h = 0;
        if (image != nullptr && image->width() > 0) {
            painter.drawImage(0, top, ImageOf(*image));
            w = image->width();
            h = image->height();
        }
        // Whatever the image does not cover yet (a window just made larger) is the face colour.
        const QColor face(240, 240, 240);
        // The right strip runs the full height and the bottom strip stops at the image's width, so
        // they do not overlap. In a widget of 800 x 620 with top 20 and an image of 700 x 500,
        // they are 100 x 600 at (700, 20) and 700 x 100 at (0, 520). Without an image w is 0 and
        // the first fill covers everything.
        if (width() > w) painter.fillRect(w, top, width() - w, height() - top, face);
        if (height() - top > h) painter.fillRect(0, top + h, w, height() - top - h, face);
    }
    void resizeEvent(QResizeEvent*) override {
        // The bar is in no layout, so its width has to follow the window by hand.
        if (bar != nullptr) bar->setGeometry(0, 0, width(), top);
        // The change is just noted here. The host hears of it in ApplyPlacements, once Qt has
        // finished delivering the event.
        if (g_qt != nullptr) g_qt->NotePlacement(id_);
    }
    void moveEvent(QMoveEvent*) override {
        if (g_qt != nullptr) g_qt->NotePlacement(id_);
    }
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::WindowStateChange && g_qt != nullptr) g_qt->NotePlacement(id_);
        // Qt sends ActivationChange on losing activation as well as on gaining it;
        // isActiveWindow() keeps the gain.
        if (e->type() == QEvent::ActivationChange && isActiveWindow() && g_qt != nullptr) g_qt->NoteActivation(id_);
        QWidget::changeEvent(e);
    }
    void closeEvent(QCloseEvent* e) override {
        // The program decides: the close becomes its WM_CLOSE.
        e->ignore();
        PostMessage(id_, WM_CLOSE, 0, 0);
    }
    void keyPressEvent(QKeyEvent* e) override { Key(*e, true); }
    void keyReleaseEvent(QKeyEvent* e) override { Key(*e, false); }
    void mousePressEvent(QMouseEvent* e) override {
        // Any other button becomes WM_NULL, which Mouse() drops.
        const unsigned message = e->button() == Qt::RightButton ? WM_RBUTTONDOWN
                                 : e->button() == Qt::LeftButton ? WM_LBUTTONDOWN
                                                                 : WM_NULL;
        Mouse(*e, message);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        const unsigned message = e->button() == Qt::RightButton ? WM_RBUTTONUP
                                 : e->button() == Qt::LeftButton ? WM_LBUTTONUP
                                                                 : WM_NULL;
        Mouse(*e, message);
    }
    void mouseMoveEvent(QMouseEvent* e) override { Mouse(*e, WM_MOUSEMOVE); }
    void wheelEvent(QWheelEvent* e) override {
        const int delta = e->angleDelta().y();
        // A purely horizontal scroll has a vertical delta of 0 and is left out.
        if (delta == 0) return;
        const QPoint screen = e->globalPosition().toPoint();
        const unsigned flags = KeyFlags(e->buttons(), e->modifiers());
        // The signed delta goes into the upper 16 bits. The cast through uint16_t keeps a negative
        // one from spreading: -120 becomes 0xFF88 and then 0xFF880000 plus the flags. The position
        // is in screen coordinates, unlike the client coordinates Mouse() sends.
        PostInput(id_, WM_MOUSEWHEEL, (static_cast<WParam>(static_cast<std::uint16_t>(delta)) << 16) | flags,
                  MakeLParam(screen.x(), screen.y()));
    }
    // Qt delivers no drop unless the drag was accepted on entering. Any URL is let in here, and
    // dropEvent sorts out the local files.
    void dragEnterEvent(QDragEnterEvent* e) override {
        if (e->mimeData()->hasUrls()) e->acceptProposedAction();
    }
    void dropEvent(QDropEvent* e) override {
        std::vector<std::string> files;
        for (const QUrl& url : e->mimeData()->urls())
            if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
        // The drop is acknowledged when it brought at least one local file and PostDroppedFiles
        // returned true. Other URLs in the same drop are passed over.
        if (!files.empty() && PostDroppedFiles(id_, std::move(files))) e->acceptProposedAction();
    }

  private:
    void Key(const QKeyEvent& e, bool down) {
        const int vk = VirtualKeyOf(e);
        if (vk == 0) return;
        unsigned character = 0;
        const QString text = e.text();
        // Learns which character the keyboard layout puts on this key, for KeyCharacter. Shift and
        // Control are excluded because they change the text: Shift+1 may give '!', which is not
        // the key's own character. Letters are stored in upper case, so 'a' is kept as 0x41.
        if (text.size() == 1 && text[0].unicode() > 0x20 && text[0].unicode() < 0x7F &&
            !(e.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
            character = static_cast<unsigned>(QChar(text[0]).toUpper().unicode());
        // The key table is updated before the message is posted, so a program that handles
        // WM_KEYDOWN and asks KeyDown sees the key as down.
        if (g_qt != nullptr) g_qt->NoteKey(vk, down, character);
        // Follows the Win32 layout: the low word is a repeat count of 1, bit 30 says the key was
        // already down, and bit 31 marks a release. A first press is 1, an auto-repeat 0x40000001
        // and a release 0xC0000001, sign-extended through int32_t to -1073741823.
        const LParam lParam = down ? (e.isAutoRepeat() ? static_cast<LParam>(0x40000001) : 1)
                                   : static_cast<LParam>(static_cast<std::int32_t>(0xC0000001u));
        PostInput(id_, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WParam>(vk), lParam);
    }
    void Mouse(const QMouseEvent& e, unsigned message) {
        if (message == WM_NULL) return;
        const QPoint p = e.position().toPoint();
        // Client coordinates start below the menu bar: with top = 22, a click at widget y 50 is
        // sent as y 28. A drag that leaves upwards gives a negative y.
        PostInput(id_, message, KeyFlags(e.buttons(), e.modifiers()), MakeLParam(p.x(), p.y() - top));
    }

    WindowId id_;
};

// ---- a dialog on its template ----------------------------------------------------------------

namespace {

// A number field whose arrows ask the dialog procedure instead of stepping by themselves.
class QtNumberField : public QDoubleSpinBox {
  public:
    QtNumberField(QWidget* parent, std::function<void(int)> onStep) : QDoubleSpinBox(parent), onStep_(std::move(onStep)) {}
    // The value is not changed here. The callback asks the dialog procedure, and the field moves
    // when Show() next writes the number.
    void stepBy(int steps) override { onStep_(steps); }

  protected:
    // Qt would disable an arrow once the value reaches the end of its range, and the procedure
    // would no longer be asked. Both therefore stay enabled.
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

  private:
    std::function<void(int)> onStep_;
};

QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The Qt window of one dialog. The host keeps the state of the controls: Show() copies it onto the
// widgets, and the widgets' signals go back as queued DialogUser calls. Code that changes a
// control should change it in the host and let Show() follow.
class QtDialogWidget : public QDialog {
  public:
    // The template must already be attached to the dialog when this runs, since the caption, size
    // and controls are all read from it.
    QtDialogWidget(WindowId id, QWidget* owner) : QDialog(owner), id_(id) {
        const DialogTemplate* t = GetDialogTemplate(id);
        setWindowTitle(Q(GetWindowText(id)));
        if ((GetWindowExStyle(id) & WS_EX_TOPMOST) != 0) setWindowFlag(Qt::WindowStaysOnTopHint);
        // A dialog without a caption is a bare popup: no frame, and showing it takes nothing from
        // the window the user is working in.
        if (t->caption[0] == '\0') {
            setWindowFlag(Qt::FramelessWindowHint);
            setAttribute(Qt::WA_ShowWithoutActivating);
        }
        // The controls have fixed positions from the template and no layout, so resizing would
        // only cut them off or add empty space.
        setFixedSize(t->width, t->height);
        // The order matters: Show() looks up widgets that Make() has registered, and LinkMnemonics
        // reads the label texts that Show() has set.
        for (const ControlTemplate& c : t->controls) Make(c);
        for (const ControlTemplate& c : t->controls) Show(c.id);
        LinkMnemonics(*t);
    }
    // A label's "&" marks its access key, as in the menus: the key goes to the control that
    // follows the label (the field it names), and the "&" shows as the underlined letter. A label
    // with no control after it to take the key shows its text without the mark.
    void LinkMnemonics(const DialogTemplate& t) {
        // For each label with an access key, finds the next control in template order that is
        // neither a label nor a group. With "&Width", a group and then an edit field, the edit
        // field becomes the buddy.
        for (std::size_t i = 0; i < t.controls.size(); ++i) {
            if (t.controls[i].kind != ControlKind::label) continue;
            const auto found = widgets_.find(t.controls[i].id);
            auto* label = found == widgets_.end() ? nullptr : qobject_cast<QLabel*>(found->second);
            if (label == nullptr || !HasMnemonic(label->text())) continue;
            QWidget* buddy = nullptr;
            for (std::size_t j = i + 1; j < t.controls.size() && buddy == nullptr; ++j) {
                const ControlKind k = t.controls[j].kind;
                if (k == ControlKind::label || k == ControlKind::group) continue;
                const auto next = widgets_.find(t.controls[j].id);
                if (next != widgets_.end()) buddy = next->second;
            }
            if (buddy != nullptr) {
                label->setBuddy(buddy);
            } else {
                // Remembered so that Show() strips the mark again when the program changes the
                // text later.
                plainLabels_[t.controls[i].id] = true;
                label->setText(WithoutMnemonic(label->text()));
            }
        }
    }
    // Looks for an "&" followed by something other than another "&". A doubled "&&" stands for a
    // literal ampersand and is skipped as a pair, so "R&&D" has no access key while "&Width" has
    // one. An "&" at the very end does not count.
    static bool HasMnemonic(const QString& text) {
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != u'&') continue;
            if (text[i + 1] != u'&') return true;
            ++i;
        }
        return false;
    }
    // Drops each "&" and keeps the character after it without looking at it: "&Width" becomes
    // "Width" and "R&&D" becomes "R&D". A lone "&" at the end stays.
    static QString WithoutMnemonic(const QString& text) {
        QString out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u'&' && i + 1 < text.size()) ++i;
            out += text[i];
        }
        return out;
    }
    // Copies the host's state of one control onto its widget. An id without a widget is ignored.
    // The widget's type decides what is copied, as the template's kind is not kept here.
    void Show(int id) {
        auto it = widgets_.find(id);
        if (it == widgets_.end()) return;
        QWidget* w = it->second;
        // Without the blocker, calls such as setCurrentRow below would emit the signals of a
        // user's choice and send the program's own change back to it.
        const QSignalBlocker block(w);
        w->setEnabled(IsDlgItemEnabled(id_, id));
        const QString text = Q(GetDlgItemText(id_, id));
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // Setting even the same text would move the cursor to the end and drop the selection
            // while the user is typing.
            if (e->text() != text) e->setText(text);
        } else if (auto* n = dynamic_cast<QtNumberField*>(w)) {
            // If the host has no number to give, the field keeps what it shows.
            double v = 0.0;
            if (GetDlgItemNumber(id_, id, v)) n->setValue(v);
        } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
            b->setText(text);
            b->setChecked(IsDlgButtonChecked(id_, id));
        } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
            r->setText(text);
            r->setChecked(IsDlgButtonChecked(id_, id));
        } else if (auto* l = qobject_cast<QListWidget*>(w)) {
            // Lists, combos and tabs are emptied and refilled on each call. Clearing loses the
            // selection, so it is set last.
            l->clear();
            for (int i = 0; i < GetDlgItemCount(id_, id); ++i) l->addItem(Q(GetDlgItemString(id_, id, i)));
            l->setCurrentRow(GetDlgItemSelection(id_, id));
        } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
            cb->clear();
            for (int i = 0; i < GetDlgItemCount(id_, id); ++i) cb->addItem(Q(GetDlgItemString(id_, id, i)));
            cb->setCurrentIndex(GetDlgItemSelection(id_, id));
        } else if (auto* tb = qobject_cast<QTabBar*>(w)) {
            while (tb->count() > 0) tb->removeTab(0);
            for (int i = 0; i < GetDlgItemCount(id_, id); ++i) tb->addTab(Q(GetDlgItemString(id_, id, i)));
            tb->setCurrentIndex(GetDlgItemSelection(id_, id));
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            g->setTitle(text);
        } else if (auto* lab = qobject_cast<QLabel*>(w)) {
            lab->setText(plainLabels_.count(id) != 0 ? WithoutMnemonic(text) : text);
        } else if (auto* pb = qobject_cast<QPushButton*>(w)) {
            // A swatch is a button whose background is the value; its text is left alone.
            if (swatches_.count(id) != 0) {
                const Colour c = GetDlgItemColour(id_, id);
                pb->setStyleSheet(QStringLiteral("background-color: rgb(%1,%2,%3)")
                                      .arg(ColourRed(c))
                                      .arg(ColourGreen(c))
                                      .arg(ColourBlue(c)));
            } else {
                pb->setText(text);
            }
        }
    }
    // Where the program last put the dialog.
    QPoint placed{-1000000, -1000000};
    // The user's Escape and the window's close button cancel through the dialog procedure.
    void reject() override { Later([d = id_] { DialogUserEscape(d); }); }
    // Decides whether the dialog takes mouse input and draws an image. With no template it answers
    // false and the dialog acts as a plain one.
    bool OwnPicture() const {
        const DialogTemplate* t = GetDialogTemplate(id_);
        return t != nullptr && t->ownPicture;
    }

  protected:
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        // Closing takes the same queued path as Escape. The ignored event keeps the window open
        // until the dialog procedure ends the dialog.
        reject();
    }
    // A click on a modeless dialog (a palette beside the main window) makes it the program's
    // foreground window, as the keys it sends must know.
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::ActivationChange && isActiveWindow() && !isModal() && g_qt != nullptr)
            g_qt->NoteActivation(id_);
        QDialog::changeEvent(e);
    }
    // A dialog that paints itself shows its image under the controls and takes the mouse.
    void paintEvent(QPaintEvent* e) override {
        const Surface* image = GetWindowImage(id_);
        // Until there is an image with pixels, Qt paints the usual background. The controls are
        // child widgets and are painted after this, on top of the image.
        if (!OwnPicture() || image == nullptr || image->width() <= 0) return QDialog::paintEvent(e);
        QPainter painter(this);
        painter.drawImage(0, 0, ImageOf(*image));
    }
    void mousePressEvent(QMouseEvent* e) override {
        Mouse(*e, e->button() == Qt::LeftButton ? WM_LBUTTONDOWN : e->button() == Qt::RightButton ? WM_RBUTTONDOWN : WM_NULL);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        Mouse(*e, e->button() == Qt::LeftButton ? WM_LBUTTONUP : e->button() == Qt::RightButton ? WM_RBUTTONUP : WM_NULL);
    }
    void mouseMoveEvent(QMouseEvent* e) override { Mouse(*e, WM_MOUSEMOVE); }
    void wheelEvent(QWheelEvent* e) override {
        const int delta = e->angleDelta().y();
        // Dialogs without their own picture leave the wheel to Qt; the same test in Mouse() drops
        // their clicks and moves.
        if (!OwnPicture() || delta == 0) return QDialog::wheelEvent(e);
        const QPoint screen = e->globalPosition().toPoint();
        PostInput(id_, WM_MOUSEWHEEL,
                  (static_cast<WParam>(static_cast<std::uint16_t>(delta)) << 16) | KeyFlags(e->buttons(), e->modifiers()),
                  MakeLParam(screen.x(), screen.y()));
    }

  private:
    // Queues the action for ApplyPlacements instead of running it inside the widget's signal,
    // where the dialog procedure could end the dialog beneath it. The wake-up makes a blocked wait
    // return, so the action runs soon. Without a back end the action is dropped.
    void Later(std::function<void()> action) {
        if (g_qt != nullptr) {
            g_qt->Defer(std::move(action));
            g_qt->WakeUp();
        }
    }
    void Mouse(const QMouseEvent& e, unsigned message) {
        if (message == WM_NULL || !OwnPicture()) return;
        const QPoint p = e.position().toPoint();
        PostInput(id_, message, KeyFlags(e.buttons(), e.modifiers()), MakeLParam(p.x(), p.y()));
    }
    // Creates one control and connects its signals. The queued lambdas hold the dialog id and
    // control id by value, since they may run after the widget is gone. The dialog is each
    // control's Qt parent and deletes it.
    void Make(const ControlTemplate& c) {
        QWidget* w = nullptr;
        const int id = c.id;
        const WindowId d = id_;
        switch (c.kind) {
            case ControlKind::label:
                w = new QLabel(this);
                break;
            case ControlKind::edit: {
                auto* e = new QLineEdit(this);
                // textEdited fires for the user's typing and not for setText, so Show() cannot set
                // off a loop. The text is copied into its own string because the queued action
                // outlives the reference.
                QObject::connect(e, &QLineEdit::textEdited, [this, d, id](const QString& t) {
                    Later([d, id, text = t.toStdString()] { DialogUserSetText(d, id, text); });
                });
                QObject::connect(e, &QLineEdit::editingFinished, [this, d, id] { Later([d, id] { DialogUserLeaveField(d, id); }); });
                w = e;
                break;
            }
            case ControlKind::number: {
                auto* n = new QtNumberField(this, [this, d, id](int steps) { Later([d, id, steps] { DialogUserSpin(d, id, steps); }); });
                n->setDecimals(c.decimals);
                // A maximum that is not above the minimum means no limits: 1 to 100 is used as
                // given, while 0 and 0 gives -1e12 to 1e12.
                n->setRange(c.maximum > c.minimum ? c.minimum : -1e12, c.maximum > c.minimum ? c.maximum : 1e12);
                n->setKeyboardTracking(true);
                // Listens to the line edit inside the spin box, so the dialog procedure gets the
                // raw text, such as an unfinished "1.", and not a parsed value.
                QObject::connect(n->findChild<QLineEdit*>(), &QLineEdit::textEdited, [this, d, id](const QString& t) {
                    Later([d, id, text = t.toStdString()] { DialogUserSetText(d, id, text); });
                });
                QObject::connect(n, &QAbstractSpinBox::editingFinished, [this, d, id] { Later([d, id] { DialogUserLeaveField(d, id); }); });
                w = n;
                break;
            }
            case ControlKind::button:
            case ControlKind::defaultButton:
            case ControlKind::swatch: {
                auto* b = new QPushButton(this);
                // In a QDialog push buttons are auto-default, so the one with the focus would take
                // Enter. Turning that off leaves Enter to the button made the default below.
                b->setAutoDefault(false);
                if (c.kind == ControlKind::defaultButton) b->setDefault(true);
                if (c.kind == ControlKind::swatch) swatches_[id] = true;
                QObject::connect(b, &QPushButton::clicked, [this, d, id] { Later([d, id] { DialogUserClick(d, id); }); });
                w = b;
                break;
            }
            case ControlKind::checkBox: {
                auto* b = new QCheckBox(this);
                QObject::connect(b, &QCheckBox::clicked, [this, d, id] { Later([d, id] { DialogUserClick(d, id); }); });
                w = b;
                break;
            }
            case ControlKind::radio: {
                auto* b = new QRadioButton(this);
                // The radio buttons share one parent, so Qt would otherwise treat all of them in
                // the dialog as a single group.
                b->setAutoExclusive(false);  // the host keeps the groups
                QObject::connect(b, &QRadioButton::clicked, [this, d, id] { Later([d, id] { DialogUserClick(d, id); }); });
                w = b;
                break;
            }
            case ControlKind::list: {
                auto* l = new QListWidget(this);
                // Fires for mouse and keyboard alike, and with row -1 when no row is current.
                QObject::connect(l, &QListWidget::currentRowChanged, [this, d, id](int row) {
                    Later([d, id, row] { DialogUserSelect(d, id, row); });
                });
                w = l;
                break;
            }
            case ControlKind::combo: {
                auto* cb = new QComboBox(this);
                // activated is emitted for a choice by the user, even of the item already
                // selected, and not for changes made in code.
                QObject::connect(cb, QOverload<int>::of(&QComboBox::activated), [this, d, id](int i) {
                    Later([d, id, i] { DialogUserSelect(d, id, i); });
                });
                w = cb;
                break;
            }
            case ControlKind::group:
                w = new QGroupBox(this);
                break;
            case ControlKind::tabs: {
                auto* tb = new QTabBar(this);
                // Fires on a click on the current tab too, and gives -1 when the click hits no
                // tab.
                QObject::connect(tb, &QTabBar::tabBarClicked, [this, d, id](int i) {
                    Later([d, id, i] { DialogUserSelect(d, id, i); });
                });
                w = tb;
                break;
            }
        }
        w->setObjectName(QString::fromUtf8(c.name));
        w->setGeometry(c.x, c.y, c.width, c.height);
        // Siblings stack in the order they are made, so a group listed after its contents would
        // cover them and take their clicks.
        if (c.kind == ControlKind::group) w->lower();
        widgets_[id] = w;
    }

    WindowId id_;
    // Finds widgets by control id without owning them. If two controls share an id, the later one
    // takes the entry and Show() no longer reaches the earlier.
    std::map<int, QWidget*> widgets_;
    std::map<int, bool> swatches_;
    std::map<int, bool> plainLabels_;  // labels with an access key but no control to take it
};

// ---- the back end ----------------------------------------------------------------------------

QtBackend::QtBackend(int& argc, char** argv) {
    // Has to come first, as the widgets and fonts below need a running application. Qt keeps
    // referring to argc and argv, so both must outlive it.
    app_ = std::make_unique<QApplication>(argc, argv);
    // Numbers are read and written in the C locale whatever Qt set up.
    std::setlocale(LC_NUMERIC, "C");
    dispatcher_ = QAbstractEventDispatcher::instance();
    // A bar with one item, never shown, made to learn its height. FrameInsets can then answer
    // before any window exists.
    QMenuBar probe;
    probe.addMenu(QStringLiteral("X"));
    menuHeight_ = probe.sizeHint().height();
    QApplication::setFont(ProgramFont());
    g_qt = this;
    lastPollUs_ = SteadyMicros();
}

QtBackend::~QtBackend() {
    signalNotifier_.reset();
    for (auto& [id, widget] : widgets_) {
        (void)id;
        delete widget;
    }
    widgets_.clear();
    // Cleared only if still set to this object, so destroying an older back end does not unset a
    // newer one.
    if (g_qt == this) g_qt = nullptr;
}

// Collects each character the font in use cannot draw, once, in order of first appearance. Control
// characters and the space are passed over.
std::u32string QtBackend::MissingCharacters(std::string_view text) const {
    const QFontMetrics metrics(ProgramFont());
    std::u32string missing;
    // Converting to UCS-4 makes a character beyond the 16-bit range one value instead of two
    // surrogates, which would both look missing.
    for (char32_t c : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUcs4()) {
        if (c <= 0x20 || c == 0x7F) continue;
        if (!metrics.inFontUcs4(c) && missing.find(c) == std::u32string::npos) missing += c;
    }
    return missing;
}

std::string QtBackend::FontFamily() const {
    // QFontInfo reports the face Qt really chose, which differs from the requested name when that
    // font is not installed.
    return QFontInfo(ProgramFont()).family().toStdString();
}

// A second call changes nothing, and a negative descriptor leaves signals unwatched.
void QtBackend::EnableCloseOnSignals() {
    if (signalNotifier_ != nullptr) return;
    const int fd = CloseSignalDescriptor();
    if (fd < 0) return;
    // The notifier makes the descriptor part of Qt's own wait, so a signal ends a blocked
    // WaitForEvents.
    signalNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(signalNotifier_.get(), &QSocketNotifier::activated, [this] {
        // Drained first because the notifier fires for as long as the descriptor stays readable.
        // The first top-level window then gets the same WM_CLOSE as from its close button.
        DrainCloseSignals();
        if (firstTopLevel_ != NO_WINDOW) PostMessage(firstTopLevel_, WM_CLOSE, 0, 0);
    });
}

void QtBackend::SetScriptDescriptor(int fd) {
    // This just connects the input. The script's events run from WaitForEvents, once the queue is
    // dry.
    script_.SetDescriptor(fd);
    scriptNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(scriptNotifier_.get(), &QSocketNotifier::activated, [this] {
        // A descriptor at end of input stays readable, so a notifier left enabled would fire
        // without pause.
        script_.ReadDescriptor();
        // At the script's end nothing more comes from it.
        if (script_.Descriptor() < 0 && scriptNotifier_ != nullptr) scriptNotifier_->setEnabled(false);
    });
}

// Marks the key in both tables. KeyDown reads most keys from keys_, but asks Qt for Shift, Control
// and Alt, where a scripted key does not show; scriptKeys_ fills that gap. Numbers outside 1 to
// KEY_COUNT - 1 are ignored.
void QtBackend::ScriptKey(WindowId window, int virtualKey, bool down) {
    if (virtualKey <= 0 || virtualKey >= KEY_COUNT) return;
    scriptKeys_[static_cast<std::size_t>(virtualKey)] = down;
    keys_[static_cast<std::size_t>(virtualKey)] = down;
    PostInput(window, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WParam>(virtualKey),
              down ? 1 : static_cast<LParam>(0xC0000001u));
}

void QtBackend::SetCursorPictures(std::span<const CursorPicture> pictures) {
    // A later picture for the same resource replaces the earlier one. ApplyCursor reads the rows
    // through the copied pointer, so the row strings must stay alive.
    for (const CursorPicture& p : pictures) cursorPictures_[p.resource] = p;
}

Rect QtBackend::Desktop() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return {0, 0, 1920, 1080};
    const QRect g = screen->geometry();
    // Right and bottom are one past the last pixel, so a screen 1920 wide at x 0 ends at 1920.
    // QRect::right() would give 1919.
    return {g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

// At most 1024 x 768, placed 32 pixels in from the corner, with at least 32 left on the far side.
// A 1920 x 1080 desktop gives (32, 32) to (1056, 800); one of 800 x 600 gives a window of 736 x
// 536.
Rect QtBackend::DefaultWindowRect() {
    const Rect d = Desktop();
    const int w = std::min(1024, d.width() - 64);
    const int h = std::min(768, d.height() - 64);
    return {d.left + 32, d.top + 32, d.left + 32 + w, d.top + 32 + h};
}

// Title bar and borders belong to the window manager and lie outside the widget's geometry, so the
// menu bar is the only inset. Child windows have none.
Rect QtBackend::FrameInsets(unsigned style, bool hasMenu) {
    if (style & WS_CHILD) return {};
    return {0, hasMenu ? menuHeight_ : 0, 0, 0};
}

namespace {

// The client windows an X window manager lists on the root window (_NET_CLIENT_LIST), other than
// own; -1 without an X connection or without the list (a server with no window manager).
int X11ClientWindowCount(xcb_connection_t* connection, xcb_window_t own) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_screen_iterator_t screen = xcb_setup_roots_iterator(setup);
    if (screen.rem == 0 || screen.data == nullptr) return -1;
    static constexpr char kName[] = "_NET_CLIENT_LIST";
    // The argument 1 asks for the atom only if it already exists, so an unknown name comes back as
    // XCB_ATOM_NONE instead of being created. The length leaves out the string's closing zero.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof kName - 1, kName), nullptr);
    if (atom == nullptr) return -1;
    const xcb_atom_t list = atom->atom;
    // xcb allocates replies with malloc and the caller frees them, so the atom is copied out
    // first.
    std::free(atom);
    if (list == XCB_ATOM_NONE) return -1;
    // A window manager lists a few hundred windows at most; a longer list is read in part.
    constexpr std::uint32_t kMaxWindows = 65536;
    // The length limit counts 32-bit units, so up to 65536 window ids, or 256 KB, are read.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, screen.data->root, list, XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxWindows),
        nullptr);
    if (reply == nullptr) return -1;
    int count = -1;
    // Type none means the root window has no such property. Format 32 must hold before the data
    // can be read as 32-bit ids. Otherwise count stays -1, which is distinct from an empty list's
    // 0.
    if (reply->type != XCB_ATOM_NONE && reply->format == 32) {
        // The length is in bytes: 12 bytes hold 3 windows.
        const int length = xcb_get_property_value_length(reply) / 4;
        const auto* windows = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        count = 0;
        for (int i = 0; i < length; ++i) count += windows[i] != own ? 1 : 0;
    }
    std::free(reply);
    return count;
}

}  // namespace

int QtBackend::DesktopWindowCount(WindowId own) {
    auto* x11 = app_ != nullptr ? app_->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Null when the application does not run on X11, for instance on Wayland.
    if (x11 == nullptr || x11->connection() == nullptr) return -1;
    const QWidget* widget = WidgetOf(own);
    // winId() would create a native window if there were none yet; internalWinId() gives 0 then.
    // No X window has id 0, so nothing is left out of the count.
    const auto ownId = widget != nullptr ? static_cast<xcb_window_t>(widget->internalWinId()) : xcb_window_t{0};
    return X11ClientWindowCount(x11->connection(), ownId);
}

QWidget* QtBackend::WidgetOf(WindowId window) const {
    // Dialogs and host windows are kept in separate tables and looked up in turn. An unknown id,
    // such as NO_WINDOW for a window without an owner, gives null.
    if (auto d = dialogs_.find(window); d != dialogs_.end()) return d->second;
    auto it = widgets_.find(window);
    return it == widgets_.end() ? nullptr : it->second;
}

void QtBackend::WindowCreated(WindowId window) {
    if (IsDialogClassWindow(window)) return;  // shown as a dialog once its template is known
    // The first top-level window the host has (one left over from a host that was reset is none).
    const bool firstGone = firstTopLevel_ == NO_WINDOW || !IsWindow(firstTopLevel_) ||
                           GetParent(firstTopLevel_) != NO_WINDOW || firstTopLevel_ == window;
    // Remembers where EnableCloseOnSignals sends its WM_CLOSE. Windows with a parent do not
    // qualify.
    if (firstGone && GetParent(window) == NO_WINDOW) firstTopLevel_ = window;
    QWidget* owner = WidgetOf(GetParent(window));
    auto* widget = new QtHostWidget(window, owner);
    // Entered in the table before Sync(), which finds the widget by its id.
    widgets_[window] = widget;
    ApplyCursor(widget);
    widget->RebuildMenuBar();
    Sync(window);
}

void QtBackend::WindowDestroyed(WindowId window) {
    if (auto d = dialogs_.find(window); d != dialogs_.end()) {
        if (activationPending_ == window) activationPending_ = NO_WINDOW;
        d->second->hide();
        // Hidden at once but deleted later, because the call may come from inside one of this
        // widget's own event handlers.
        d->second->deleteLater();
        dialogs_.erase(d);
        return;
    }
    auto it = widgets_.find(window);
    if (it == widgets_.end()) return;
    QtHostWidget* widget = it->second;
    widgets_.erase(it);
    // Pending changes are forgotten with the window, so ApplyPlacements does not act on a dead id.
    placementPending_.erase(window);
    if (activationPending_ == window) activationPending_ = NO_WINDOW;
    if (firstTopLevel_ == window) firstTopLevel_ = NO_WINDOW;
    // Owned windows were destroyed first, so nothing below this widget is still in the table.
    widget->hide();
    widget->deleteLater();
}

void QtBackend::Sync(WindowId window) {
    // The cast holds because both callers here keep dialogs away: WindowCreated returns early for
    // them and WindowChanged handles them itself.
    QtHostWidget* widget = static_cast<QtHostWidget*>(WidgetOf(window));
    if (widget == nullptr || syncing_) return;
    // While this is set, a nested Sync() returns and NotePlacement ignores the move and resize
    // events raised by the calls below. Otherwise the host's own change would come back as the
    // user's.
    syncing_ = true;
    widget->setWindowTitle(QString::fromUtf8(GetWindowText(window).c_str()));
    const Rect outer = GetWindowRect(window);
    const bool visible = IsWindowVisible(window);
    // Position and size are pushed in the normal state alone, so a minimized or maximized widget
    // is not pulled out of it. Here and below, Qt is called only where the widget differs from
    // what is wanted.
    if (!IsIconic(window) && !IsZoomed(window)) {
        const QRect wanted(outer.left, outer.top, outer.width(), outer.height());
        if (widget->geometry() != wanted) widget->setGeometry(wanted);
    }
    if (!visible) {
        widget->hide();
    } else if (IsIconic(window)) {
        if (!widget->isMinimized()) widget->showMinimized();
    } else if (IsZoomed(window)) {
        if (!widget->isMaximized()) widget->showMaximized();
    } else if (!widget->isVisible() || widget->isMinimized() || widget->isMaximized()) {
        widget->showNormal();
    }
    syncing_ = false;
}

void QtBackend::WindowChanged(WindowId window) {
    if (auto d = dialogs_.find(window); d != dialogs_.end()) {
        d->second->setWindowTitle(QString::fromUtf8(GetWindowText(window).c_str()));
        // A modeless dialog stands where the program puts it (a popup at the pointer); between
        // the program's moves the user may move it.
        if (!d->second->isModal()) {
            const Rect r = GetWindowRect(window);
            // Compares with the program's last position, not with where the dialog stands now. If
            // the program put it at (100, 100) and the user dragged it to (300, 200), a change of
            // title leaves it there until the host's position changes. The far-off starting value
            // of `placed` makes the first call move it.
            if (d->second->placed != QPoint(r.left, r.top)) {
                d->second->placed = QPoint(r.left, r.top);
                d->second->move(d->second->placed);
            }
        }
        // A modal dialog stays on screen whatever the host's visible flag says; RunModalDialog
        // shows and hides it.
        d->second->setVisible(IsWindowVisible(window) || d->second->isModal());
        return;
    }
    Sync(window);
}

void QtBackend::DialogCreated(WindowId dialog) {
    // Made but not shown: WindowChanged shows a modeless dialog and RunModalDialog a modal one.
    auto* widget = new QtDialogWidget(dialog, WidgetOf(GetParent(dialog)));
    dialogs_[dialog] = widget;
}

void QtBackend::DialogControlChanged(WindowId dialog, int id) {
    if (auto d = dialogs_.find(dialog); d != dialogs_.end()) d->second->Show(id);
}

void QtBackend::RunModalDialog(WindowId dialog) {
    const DialogTemplate* t = GetDialogTemplate(dialog);
    ScriptedDialogAnswer scripted;
    if (t != nullptr && ScriptedDialogAnswerWaiting() && TakeScriptedDialogAnswer(t->id, scripted)) {
        // The script fills and presses it as it would without the window.
        bool filled = true;
        // After the first field that cannot be filled, && skips the remaining ones.
        for (const auto& [name, value] : scripted.fields)
            filled = filled && DialogFillByName(dialog, name, value);
        // Result 1 presses Enter, 0 cancels, and any other number clicks the control with that id.
        // A failed fill cancels too.
        if (filled && scripted.result == 1)
            DialogUserEnter(dialog);
        else if (filled && scripted.result != 0)
            DialogUserClick(dialog, scripted.result);
        else
            DialogUserEscape(dialog);
        // Lets the messages caused by the answer be handled before asking whether the dialog
        // ended. If it did not, Escape is tried next and EndDialog with 0 last.
        PumpReadyMessages();
        if (!DialogEnded(dialog)) {
            DialogUserEscape(dialog);
            PumpReadyMessages();
        }
        if (!DialogEnded(dialog)) EndDialog(dialog, 0);
        if (!filled) script_.NoteError("dialog " + std::to_string(t->id));
        return;
    }
    auto d = dialogs_.find(dialog);
    if (d == dialogs_.end()) {
        // Without a widget the user could not answer, so the dialog ends with 0 instead of
        // waiting.
        EndDialog(dialog, 0);
        return;
    }
    // Modality must be set before the dialog is shown; on a visible window the change would not
    // take effect.
    d->second->setWindowModality(Qt::ApplicationModal);
    d->second->show();
    RunModalLoop([dialog] { return DialogEnded(dialog); });
    ProgramResumes();
    if (!DialogEnded(dialog)) EndDialog(dialog, 0);  // the program is quitting
    // Looked up afresh because the loop may have run WindowDestroyed, which erases the entry and
    // leaves `d` dangling.
    if (auto again = dialogs_.find(dialog); again != dialogs_.end()) again->second->hide();
}

// Nothing to do per window: ShowDrawing schedules the repaints, after dispatched messages or from
// a poll.
void QtBackend::WindowInvalidated(WindowId) {}

void QtBackend::MenuBarChanged(WindowId window) {
    if (auto* widget = static_cast<QtHostWidget*>(WidgetOf(window))) widget->RebuildMenuBar();
}

// Prefers the program's own picture for the current slot and falls back to a Qt shape. Slots known
// to neither get the arrow.
void QtBackend::ApplyCursor(QWidget* widget) const {
    auto it = cursorPictures_.find(cursor_);
    if (it != cursorPictures_.end() && it->second.rows != nullptr && it->second.height > 0) {
        const CursorPicture& p = it->second;
        // The first row sets the width. A shorter row ends at its closing zero and leaves the rest
        // transparent, and a longer one is cut off.
        const int w = static_cast<int>(std::strlen(p.rows[0]));
        QImage image(w, p.height, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < w && p.rows[y][x] != '\0'; ++x) {
                // '#' is opaque black and '+' opaque white; any other character leaves the pixel
                // transparent.
                if (p.rows[y][x] == '#') image.setPixel(x, y, 0xFF000000u);
                if (p.rows[y][x] == '+') image.setPixel(x, y, 0xFFFFFFFFu);
            }
        widget->setCursor(QCursor(QPixmap::fromImage(image), p.hotX, p.hotY));
        return;
    }
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (cursor_) {
        case IDC_WAIT:
            shape = Qt::WaitCursor;
            break;
        case IDC_CROSS:
            shape = Qt::CrossCursor;
            break;
        case IDC_IBEAM:
            shape = Qt::IBeamCursor;
            break;
        case IDC_SIZEALL:
            shape = Qt::SizeAllCursor;
            break;
        case IDC_NO:
            shape = Qt::ForbiddenCursor;
            break;
        case IDC_HAND:
            shape = Qt::PointingHandCursor;
            break;
        default:
            break;
    }
    widget->setCursor(QCursor(shape));
}

void QtBackend::CursorChanged(int slot) {
    // Kept so that windows created later start with the same cursor through WindowCreated.
    cursor_ = slot;
    for (auto& [id, widget] : widgets_) {
        (void)id;
        ApplyCursor(widget);
    }
}

void QtBackend::NoteKey(int virtualKey, bool down, unsigned character) {
    if (virtualKey <= 0 || virtualKey >= KEY_COUNT) return;
    keys_[static_cast<std::size_t>(virtualKey)] = down;
    // A key pressed and released within a single poll would already be up in keys_ when the
    // program asks. This mark survives the release, so KeyDown can still report the tap.
    if (down && polling_) pressedDuringPoll_[static_cast<std::size_t>(virtualKey)] = true;
    // Zero means the event told nothing about the layout, and an earlier character is kept.
    if (character != 0) layoutChars_[static_cast<std::size_t>(virtualKey)] = character;
}

void QtBackend::NotePlacement(WindowId window) {
    // The table is keyed by window, so a long drag with many move events leaves one entry.
    if (!syncing_) placementPending_[window] = true;
}

void QtBackend::NoteActivation(WindowId window) {
    // A single slot is enough, as the last activation is the one that counts.
    activationPending_ = window;
}

// Hands the host what the user did since the last call, in order: activation, dialog actions, then
// moves and changes of state. Activation is applied again at the end because the steps between may
// have noted a new one.
void QtBackend::ApplyPlacements() {
    // A click activates the window it lands on before the click itself is handled.
    ApplyActivation();
    while (!deferred_.empty()) {
        // Taken off the queue before it runs: the action may defer others or open a modal loop
        // that comes back here, and must not be run twice.
        std::function<void()> action = std::move(deferred_.front());
        deferred_.pop_front();
        action();
    }
    // Each change goes to the host as the user made it; the host's answers may change the table.
    while (!placementPending_.empty()) {
        // Erased before the host is called, and begin() is read anew each round, because the calls
        // below can add or remove entries.
        const WindowId window = placementPending_.begin()->first;
        placementPending_.erase(placementPending_.begin());
        QWidget* widget = WidgetOf(window);
        if (widget == nullptr) continue;
        // Each branch tests whether widget and host disagree and tells the host just then. A
        // change that came from the host already matches and ends here.
        if (widget->isMinimized() && !IsIconic(window)) {
            ShowWindow(window, SW_MINIMIZE);
        } else if (!widget->isMinimized() && IsIconic(window) && widget->isVisible()) {
            ShowWindow(window, SW_RESTORE);
        } else if (!widget->isMinimized() && !widget->isMaximized() && !IsZoomed(window)) {
            const QRect g = widget->geometry();
            const Rect outer = GetWindowRect(window);
            if (g.x() != outer.left || g.y() != outer.top || g.width() != outer.width() ||
                g.height() != outer.height())
                MoveWindow(window, g.x(), g.y(), g.width(), g.height(), true);
        }
    }
    ApplyActivation();
    // The program gave the keyboard back from a modeless dialog (the command menu does after each
    // button): the toolkit's active window follows the program's foreground window.
    QWidget* active = QApplication::activeWindow();
    // Only one window can be active, so the loop stops at the first match. Modal dialogs are left
    // alone, and nothing happens if the active dialog is itself the program's foreground window.
    for (const auto& [id, dialog] : dialogs_) {
        if (dialog != active || dialog->isModal()) continue;
        QWidget* wanted = WidgetOf(GetForegroundWindow());
        if (wanted != nullptr && wanted != active && wanted->isVisible()) wanted->activateWindow();
        break;
    }
}

void QtBackend::ApplyActivation() {
    if (activationPending_ == NO_WINDOW) return;
    const WindowId window = activationPending_;
    // Cleared before the call, so that an activation noted during SetForegroundWindow is kept for
    // the next round.
    activationPending_ = NO_WINDOW;
    // The window may have been destroyed or hidden since it was noted.
    if (IsWindow(window) && GetForegroundWindow() != window && IsWindowVisible(window)) SetForegroundWindow(window);
}

void QtBackend::ShowDrawing() {
    for (auto& [id, widget] : widgets_) {
        (void)id;
        // update() just schedules a paint and merges repeated requests; the painting happens when
        // Qt next processes events.
        if (widget->isVisible()) widget->update();
    }
    for (auto& [id, dialog] : dialogs_) {
        (void)id;
        // Plain dialogs are skipped, as Qt repaints their controls when they change.
        if (dialog->isVisible() && dialog->OwnPicture()) dialog->update();
    }
}

// Keeps the windows alive while a long job runs without returning to the message loop. KeyDown
// calls it, so a job that checks a key now and then also repaints and takes input.
void QtBackend::PollToolkit() {
    const std::int64_t now = SteadyMicros();
    // A call less than 16000 microseconds after the last poll returns at once, which allows at
    // most about 62 polls a second however often the job asks.
    if (now - lastPollUs_ < kFrameMicros) return;
    lastPollUs_ = now;
    // Scheduled before processEvents, so that the paints are carried out in this same poll.
    ShowDrawing();
    // Tells NoteKey to mark presses that arrive while the job is running.
    polling_ = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    polling_ = false;
    // The job goes on drawing without a message being dispatched; the host's next wait shows it.
    ProgramResumes();
}

// Runs what is pending and then waits for Qt events until the deadline; a negative deadline means
// no limit. It returns false in one case: no deadline, no host windows and no script still
// pending, when nothing is left to wait for. A timeout also returns true.
bool QtBackend::WaitForEvents(std::int64_t deadlineMs) {
    // Back in the message loop: the job that could have missed a tap has ended or paused.
    pressedDuringPoll_.fill(false);
    ApplyPlacements();
    // The script's next event, once the queue has run dry, as the headless back end does.
    if (script_.Run(*this)) return true;
    // Brings the deadline forward to the script's next event. With a deadline of 5000 and a resume
    // time of 3200 the wait ends at 3200, and with no deadline the resume time becomes one.
    if (script_.Started() && script_.Pending() && script_.ResumeAt() >= 0 &&
        (deadlineMs < 0 || script_.ResumeAt() < deadlineMs))
        deadlineMs = script_.ResumeAt();
    // Repaints only if messages were dispatched since the last time, so waiting idly causes no
    // drawing.
    if (DispatchCount() != shownDispatchCount_) {
        shownDispatchCount_ = DispatchCount();
        ShowDrawing();
    }
    if (deadlineMs < 0 && widgets_.empty() && !script_.Pending()) return false;
    const std::int64_t now = NowMs();
    // Under the virtual clock there is no real waiting: with now = 1000 and a deadline of 1500 the
    // clock is moved on by 500 and the call returns.
    if (IsVirtualClock() && deadlineMs >= 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (deadlineMs > now) AdvanceVirtualClock(deadlineMs - now);
        ApplyPlacements();
        return true;
    }
    // -1 waits without limit, 0 just handles what is ready, and a positive value arms the timer.
    const std::int64_t left = deadlineMs < 0 ? -1 : std::max<std::int64_t>(0, deadlineMs - now);
    if (left == 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } else {
        // The timer's expiry is itself an event, which ends the blocked processEvents call. The
        // wait is capped at 1000000 ms, about 16.7 minutes, so the value fits an int; a longer
        // deadline returns early.
        QTimer timer;
        timer.setSingleShot(true);
        if (left > 0) {
            QObject::connect(&timer, &QTimer::timeout, [] {});
            timer.start(static_cast<int>(std::min<std::int64_t>(left, 1000000)));
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    // Events have just been served, so the next KeyDown need not poll again for a frame.
    lastPollUs_ = SteadyMicros();
    ApplyPlacements();
    return true;
}

// Makes a processEvents call blocked in WaitForEvents return, so a queued action or a closed box
// is noticed without waiting for other input.
void QtBackend::WakeUp() {
    if (dispatcher_ != nullptr) dispatcher_->wakeUp();
}

bool QtBackend::KeyDown(int virtualKey) {
    // Polls before the range check, so the windows stay alive whatever key is asked for.
    PollToolkit();
    if (virtualKey <= 0 || virtualKey >= KEY_COUNT) return false;
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    // Reads the tap mark and clears it in one step, so one tap is reported once.
    const bool tapped = std::exchange(pressedDuringPoll_[static_cast<std::size_t>(virtualKey)], false);
    // Modifiers and mouse buttons come from Qt's current state. A modifier released while another
    // program had the focus would still be down in keys_, and mouse buttons are not recorded there
    // by the widgets.
    switch (virtualKey) {
        case VK_SHIFT:
            return (modifiers & Qt::ShiftModifier) != 0 || scriptKeys_[VK_SHIFT] || tapped;
        case VK_CONTROL:
            return (modifiers & Qt::ControlModifier) != 0 || scriptKeys_[VK_CONTROL] || tapped;
        case VK_MENU:
            return (modifiers & Qt::AltModifier) != 0 || scriptKeys_[VK_MENU] || tapped;
        case VK_LBUTTON:
            return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
        case VK_RBUTTON:
            return (QGuiApplication::mouseButtons() & Qt::RightButton) != 0;
        default:
            return keys_[static_cast<std::size_t>(virtualKey)] || tapped;
    }
}

// Answers with the character learned from real presses on the user's layout. Until a key has given
// one, the US layout stands in.
unsigned QtBackend::KeyCharacter(int virtualKey) {
    if (virtualKey > 0 && virtualKey < KEY_COUNT && layoutChars_[static_cast<std::size_t>(virtualKey)] != 0)
        return layoutChars_[static_cast<std::size_t>(virtualKey)];
    return UsKeyCharacter(virtualKey);
}

const TextBackend& QtBackend::Text() {
    return kQtText;
}

bool QtBackend::SetClipboardImage(const Surface& picture) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr || picture.width() <= 0) return false;
    // ImageOf only borrows the pixels, and the clipboard keeps the image long after the surface
    // may have changed, hence the copy.
    clipboard->setImage(ImageOf(picture).copy());
    return true;
}

bool QtBackend::ChooseColour(WindowId owner, Colour& colour, std::array<std::uint32_t, 16>& custom) {
    if (!colourAnswers_.empty()) {
        // An empty answer stands for Cancel: the function returns false and leaves the colour as
        // it was.
        const std::optional<Colour> answer = colourAnswers_.front();
        colourAnswers_.pop_front();
        if (answer) colour = *answer;
        return answer.has_value();
    }
    // The chooser's custom colours are the program's own: set before it opens, read back after.
    for (int k = 0; k < 16; ++k) {
        const Colour c = custom[static_cast<std::size_t>(k)];
        QColorDialog::setCustomColor(k, QColor(ColourRed(c), ColourGreen(c), ColourBlue(c)));
    }
    const QColor chosen = QColorDialog::getColor(QColor(ColourRed(colour), ColourGreen(colour), ColourBlue(colour)),
                                                 WidgetOf(owner));
    ProgramResumes();
    // Read back before the test for Cancel, so custom colours the user edited are kept either way.
    for (int k = 0; k < 16; ++k) {
        const QColor c = QColorDialog::customColor(k);
        custom[static_cast<std::size_t>(k)] = MakeColour(c.red(), c.green(), c.blue());
    }
    // Qt returns an invalid colour when the user cancels; the caller's colour stays untouched.
    if (!chosen.isValid()) return false;
    colour = MakeColour(chosen.red(), chosen.green(), chosen.blue());
    return true;
}

int QtBackend::MessageBox(WindowId owner, std::string_view text, std::string_view caption, unsigned flags) {
    if (!boxAnswers_.empty()) {
        // The script answers this box as it would without the window.
        int answer = boxAnswers_.front();
        boxAnswers_.pop_front();
        // An answer that is no button of this box is replaced by the box's default, so the caller
        // gets a result it can expect.
        if (!HeadlessBackend::IsButtonOf(flags, answer)) answer = HeadlessBackend::DefaultAnswer(flags);
        return answer;
    }
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (flags & 0xF0) {
        case MB_ICONHAND:
            icon = QMessageBox::Critical;
            break;
        case MB_ICONQUESTION:
            icon = QMessageBox::Question;
            break;
        case MB_ICONEXCLAMATION:
            icon = QMessageBox::Warning;
            break;
        case MB_ICONASTERISK:
            icon = QMessageBox::Information;
            break;
        default:
            break;
    }
    // Pairs Qt's button with the id the program expects. The order in the list is also the order
    // by which the flags number the default button.
    struct Button {
        QMessageBox::StandardButton qt;
        int id;
    };
    std::vector<Button> buttons;
    switch (flags & MB_TYPEMASK) {
        case MB_OKCANCEL:
            buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
            break;
        case MB_ABORTRETRYIGNORE:
            buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
            break;
        case MB_YESNOCANCEL:
            buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
            break;
        case MB_YESNO:
            buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
            break;
        case MB_RETRYCANCEL:
            buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
            break;
        default:
            buttons = {{QMessageBox::Ok, IDOK}};
            break;
    }
    QMessageBox box(icon, QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())),
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QMessageBox::NoButton,
                    WidgetOf(owner));
    for (const Button& b : buttons) box.addButton(b.qt);
    // The default button is a zero-based index in bits 8 to 11: MB_DEFBUTTON2 is 0x100 and gives
    // 1, which is No in a Yes/No box. An index beyond the list falls back to the first button.
    const std::size_t def = (flags & MB_DEFMASK) >> 8;
    box.setDefaultButton(buttons[def < buttons.size() ? def : 0].qt);
    if (flags & MB_TOPMOST) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setWindowModality(Qt::ApplicationModal);
    bool done = false;
    // `done` is captured by reference, so the loop below must finish before this function returns.
    // The wake-up makes the loop test it at once.
    QObject::connect(&box, &QMessageBox::finished, [this, &done](int) {
        done = true;
        WakeUp();
    });
    // open() returns immediately, unlike exec(), so the program's own message loop runs while the
    // box is up.
    box.open();
    RunModalLoop([&done] { return done; });
    ProgramResumes();
    QAbstractButton* clicked = box.clickedButton();
    // The pressed button is translated back to the program's id by the loop that follows; without
    // a button, no entry matches.
    const QMessageBox::StandardButton pressed = clicked != nullptr ? box.standardButton(clicked) : QMessageBox::NoButton;
    for (const Button& b : buttons)
        if (b.qt == pressed) return b.id;
    // Closed without a button: as the Escape key, the cancel button where there is one.
    for (const Button& b : buttons)
        if (b.id == IDCANCEL) return IDCANCEL;
    return DefaultBoxAnswer(flags);
}

unsigned QtBackend::TrackPopupMenu(MenuId menu, WindowId owner, Point screen) {
    if (!popupAnswers_.empty()) {
        const unsigned answer = popupAnswers_.front();
        popupAnswers_.pop_front();
        return answer;
    }
    QMenu popup(WidgetOf(owner));
    // Stays 0 when the popup is closed without a choice. The command is returned and not posted to
    // the owner.
    unsigned chosen = 0;
    // Items after a column break go into the next column: a grid of picture buttons.
    auto* grid = new QWidget(&popup);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    int column = 0, row = 0;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        const MenuItem* item = FindMenuItem(menu, static_cast<unsigned>(i), MF_BYPOSITION);
        if (item == nullptr || (item->flags & MF_SEPARATOR)) continue;
        // The item that carries the break opens the new column itself. With five items and a break
        // on the fourth, the first three fill column 0 and the last two take rows 0 and 1 of
        // column 1.
        if (item->flags & (MF_MENUBARBREAK | MF_MENUBREAK)) {
            ++column;
            row = 0;
        }
        auto* button = new QToolButton(grid);
        button->setAutoRaise(true);
        Surface picture;
        if ((item->flags & MF_BITMAP) && menuPictures_ != nullptr && menuPictures_(item->bitmap, picture)) {
            // The surface is local to this pass of the loop, so the icon needs its own copy of the
            // pixels.
            button->setIcon(QIcon(QPixmap::fromImage(ImageOf(picture).copy())));
            button->setIconSize(QSize(picture.width(), picture.height()));
        } else {
            button->setText(QString::fromUtf8(item->text.c_str()));
        }
        button->setEnabled((item->flags & (MF_GRAYED | MF_DISABLED)) == 0);
        const unsigned command = item->id;
        // A button inside a widget action does not close the menu by itself, so close() is called
        // here. It leads to aboutToHide, which ends the loop below.
        QObject::connect(button, &QToolButton::clicked, &popup, [&popup, &chosen, command] {
            chosen = command;
            popup.close();
        });
        layout->addWidget(button, row++, column);
    }
    // A QMenu holds actions, not widgets; the widget action lets the whole grid sit in the menu as
    // one entry.
    auto* action = new QWidgetAction(&popup);
    action->setDefaultWidget(grid);
    popup.addAction(action);
    bool done = false;
    QObject::connect(&popup, &QMenu::aboutToHide, [this, &done] {
        done = true;
        WakeUp();
    });
    popup.popup(QPoint(screen.x, screen.y));
    RunModalLoop([&done] { return done; });
    ProgramResumes();
    return chosen;
}

bool QtBackend::PrintDefaults(PrintSetup& setup) {
    // Starts from defaults, so nothing from an earlier printout remains in the caller's setup.
    setup = PrintSetup{};
    if (ScriptedPrintAnswerPending()) return true;  // a scripted answer prints to its file
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        // No printer set up: the print dialog still offers its PDF output, proposed as a file in
        // the current folder.
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        setup.outputFile = JoinPaths(CurrentFolder(), kDefaultPdfName);
        // The resolution comes from a throwaway printer object. PrintPicture sets the same value
        // again, so sizes worked out from these dpi fit the page.
        setup.dpiX = setup.dpiY = pdf.resolution();
        return true;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    setup.printer = info.printerName().toStdString();
    setup.dpiX = setup.dpiY = printer.resolution();
    return true;
}

bool QtBackend::PrintDialog(WindowId owner, PrintSetup& setup) {
    ScriptedPrintAnswer answer;
    // A scripted answer sets the copies and the output file and leaves the rest of the setup
    // alone. One that is not ok counts as Cancel.
    if (TakeScriptedPrintAnswer(answer)) {
        if (!answer.ok) return false;
        setup.copies = answer.copies;
        setup.outputFile = answer.outputFile;
        return true;
    }
    QPrinter printer(QPrinter::HighResolution);
    if (!setup.printer.empty()) printer.setPrinterName(QString::fromStdString(setup.printer));
    // Set after the printer name, so that the file decides where the output goes when both are
    // given.
    if (!setup.outputFile.empty()) printer.setOutputFileName(QString::fromStdString(setup.outputFile));
    printer.setPageOrientation(setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setCopyCount(setup.copies);
    QPrintDialog dialog(&printer, WidgetOf(owner));
    // PrintPicture sends one whole picture, so a page range or a selection would have no meaning.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    bool done = false;
    QObject::connect(&dialog, &QDialog::finished, [this, &done](int) {
        done = true;
        WakeUp();
    });
    dialog.open();
    RunModalLoop([&done] { return done; });
    ProgramResumes();
    // On Cancel the caller's setup is returned unchanged; everything below copies the user's
    // choices back.
    if (dialog.result() != QDialog::Accepted) return false;
    setup.copies = std::max(1, printer.copyCount());
    setup.printer = printer.printerName().toStdString();
    setup.outputFile = printer.outputFileName().toStdString();
    setup.landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    setup.dpiX = setup.dpiY = printer.resolution();
    return true;
}

// Draws the picture once per copy and returns the number of copies sent, or 0 if printing could
// not start. An output file takes precedence over a printer name.
int QtBackend::PrintPicture(const PrintSetup& setup, const PrintJob& job) {
    QPrinter printer(QPrinter::HighResolution);
    if (!setup.outputFile.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(setup.outputFile));
    } else if (!setup.printer.empty()) {
        printer.setPrinterName(QString::fromStdString(setup.printer));
    }
    // The job's width and height are device pixels, so the resolution must be the one they were
    // worked out for: 4800 pixels are 8 inches at 600 dpi. It is set before begin(), as Qt does
    // not change it during a print.
    printer.setResolution(setup.dpiX);
    // Puts the origin at the corner of the paper instead of the corner of the printable area.
    printer.setFullPage(true);
    printer.setPageOrientation(setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(QString::fromStdString(job.documentName));
    // The loop below makes the copies itself; passing on a count of 3 here as well would print 9
    // pages.
    printer.setCopyCount(1);  // one page per copy is sent
    QPainter painter;
    if (!painter.begin(&printer)) return 0;
    // Borrows the job's pixels, so job.picture must stay valid and unchanged until the loop has
    // ended.
    const QImage picture = ImageOf(*job.picture);
    for (int copy = 0; copy < setup.copies; ++copy) {
        // A new page comes before every copy but the first: 3 copies need 2 calls, and no blank
        // page is left over.
        if (copy > 0) printer.newPage();
        // Colour on colour: every printer pixel takes the colour of one picture pixel.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRect(0, 0, job.width, job.height), picture);
    }
    painter.end();
    return setup.copies;
}

}  // namespace kx::platform
