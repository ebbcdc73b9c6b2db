/*
 * Shows a Windows dialog template as a Qt dialog, while the dialog's logic stays in a CDialog. The
 * constructor makes a widget for each template control and keeps the two in m_controls, in
 * template order, with the text the dialog last set. Clicks, keys, the menu and the close box
 * become WM_COMMAND or WM_SYSCOMMAND messages for CDialog::OnWndMsg, and Dispatch falls back to
 * Default when a message is not handled. Qt's accept and reject are led into the same path, which
 * leaves ending the dialog to End; after that no more commands are sent.
 */
#include "platform/qt/qt_dialog_window.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <string_view>

#include "platform/qt/qt_conversions.h"
#include "platform/qt/qt_texts.h"

namespace platform {
namespace {

bool IsLabel(const QWidget* widget) { return qobject_cast<const QLabel*>(widget) != nullptr; }

QPushButton* CreateButton(uint32_t style, QWidget* parent) {
    auto* button = new QPushButton(parent);
    // Button types are numbers in the low bits, not separate flags, so they have to be compared
    // under the mask.
    button->setDefault((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
    return button;
}

QWidget* CreateEdit(uint32_t style, QWidget* parent) {
    bool readOnly = style & ES_READONLY;
    QWidget* edit;
    if (style & ES_MULTILINE) {
        auto* box = new QPlainTextEdit(parent);
        box->setLineWrapMode((style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        // Windows keeps a scroll bar that the style asks for, disabled while
        // nothing needs it, and shows none that it does not ask for.
        box->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        box->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        // Otherwise Tab would be typed into the box and the keyboard could not leave it.
        box->setTabChangesFocus(true);
        box->setReadOnly(readOnly);
        // Must come after setReadOnly, which sets the interaction flags itself and would leave out
        // selection by keyboard.
        if (readOnly) box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        if (!(style & WS_BORDER)) box->setFrameShape(QFrame::NoFrame);
        edit = box;
    } else {
        auto* line = new QLineEdit(parent);
        line->setReadOnly(readOnly);
        line->setFrame(style & WS_BORDER);
        edit = line;
    }
    if (readOnly) {
        // A read-only box shows the dialog's face, as on Windows.
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        edit->setPalette(palette);
    }
    return edit;
}

QLabel* CreateLabel(uint32_t style, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Keeps Qt from taking a text that contains tags for rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    Qt::Alignment across = (style & SS_TYPEMASK) == SS_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
    label->setAlignment(Qt::AlignTop | across);
    return label;
}

void ShowText(QWidget* widget, const CString& text) {
    QString shown = FromBytes(text);
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        line->setText(shown);
        // Clearing the modified flag marks the text as the dialog's own; TypedText reports only
        // what changes after this.
        line->setModified(false);
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) {
        box->setPlainText(shown);
        box->document()->setModified(false);
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        button->setText(shown);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        // Only the shown copy loses its CRs; the stored text that GetItemText returns keeps them.
        label->setText(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
}

// What the user typed over the text the dialog set, with the CR LF line
// ends of a Windows edit box; nothing when the user has not changed it.
std::optional<CString> TypedText(const QWidget* widget) {
    // A box that the user has emptied is modified too, and gives an empty text, not nullopt.
    if (auto* line = qobject_cast<const QLineEdit*>(widget); line && line->isModified()) return ToBytes(line->text());
    if (auto* box = qobject_cast<const QPlainTextEdit*>(widget); box && box->document()->isModified())
        return ToBytes(box->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    return std::nullopt;
}

}  // namespace

QtDialogWindow::QtDialogWindow(const DialogTemplate& layout, CDialog& dialog, const DialogFont& font, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      m_layout(layout),
      m_dialog(dialog),
      m_systemMenu(new QMenu(this)) {
    setWindowTitle(QString::fromUtf8(layout.caption));
    setFont(font.font);
    PixelRect client = DialogUnitsToPixels(0, 0, layout.cx, layout.cy, font.units);
    setFixedSize(client.cx, client.cy);
    // Widgets join the focus chain as they are made, so the template's
    // order is the tab order.
    m_controls.reserve(layout.controls.size());
    for (const ControlTemplate& control : layout.controls) {
        QWidget* widget = CreateControl(control, font);
        // The entry keeps the address of the template's control, so the controls of `layout` must
        // outlive this window.
        m_controls.push_back({&control, widget, CString(control.text)});
        ShowText(widget, m_controls.back().text);
    }
    // Has to wait until each control exists, since a label's buddy usually comes after it.
    GiveLabelsTheirMnemonics();
    // The action's data is the command that contextMenuEvent sends when the entry is chosen.
    m_systemMenu->addAction(QString::fromUtf8(qt_texts::kCloseEntry.Get()))->setData(SC_CLOSE);
}

QWidget* QtDialogWindow::CreateControl(const ControlTemplate& control, const DialogFont& font) {
    std::string_view windowClass(control.windowClass);
    QWidget* widget;
    if (windowClass == "Button") {
        QPushButton* button = CreateButton(control.style, this);
        int id = control.id;
        connect(button, &QPushButton::clicked, this, [this, id] { Command(id); });
        widget = button;
    } else if (windowClass == "Edit") {
        widget = CreateEdit(control.style, this);
    } else {
        // Any class other than "Button" and "Edit" becomes a label.
        widget = CreateLabel(control.style, this);
    }
    if (!IsLabel(widget)) {
        // Without WS_TABSTOP a control is skipped by Tab but still takes the focus on a click.
        widget->setFocusPolicy((control.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
        // Keys and input that a Windows dialog treats otherwise than Qt: see eventFilter.
        widget->installEventFilter(this);
    }
    // Every control has the dialog's font, whatever Qt's style gives its class.
    widget->setFont(font.font);
    PixelRect place = DialogUnitsToPixels(control.x, control.y, control.cx, control.cy, font.units);
    widget->setGeometry(place.x, place.y, place.cx, place.cy);
    // The explicit hide is needed because showing a window also shows the children that were not
    // hidden by name.
    if (!(control.style & WS_VISIBLE)) widget->hide();
    widget->setEnabled(!(control.style & WS_DISABLED));
    return widget;
}

void QtDialogWindow::GiveLabelsTheirMnemonics() {
    // A label's mnemonic moves the focus to the next tab stop after it;
    // with SS_NOPREFIX its '&' is plain text.
    size_t count = m_controls.size();
    for (size_t i = 0; i < count; ++i) {
        auto* label = qobject_cast<QLabel*>(m_controls[i].widget);
        if (!label || (m_controls[i].layout->style & SS_NOPREFIX)) continue;
        // The search wraps round the end: with 4 controls, a label at index 3 tries 0, 1 and 2.
        // Stopping before `count` keeps it from coming back to the label itself.
        for (size_t step = 1; step < count; ++step) {
            const LiveControl& next = m_controls[(i + step) % count];
            if ((next.layout->style & WS_TABSTOP) && !IsLabel(next.widget)) {
                label->setBuddy(next.widget);
                break;
            }
        }
    }
}

// When an id occurs more than once, the first control in template order wins, as in SetItemText.
const QtDialogWindow::LiveControl* QtDialogWindow::Find(int id) const {
    for (const LiveControl& control : m_controls) {
        if (control.layout->id == id) return &control;
    }
    return nullptr;
}

QWidget* QtDialogWindow::Control(int id) const {
    const LiveControl* control = Find(id);
    return control ? control->widget : nullptr;
}

int QtDialogWindow::IndexOf(const QObject* widget) const {
    for (size_t i = 0; i < m_controls.size(); ++i) {
        if (m_controls[i].widget == widget) return static_cast<int>(i);
    }
    return -1;
}

// Goes by the template's style, not by Qt's own idea of the default button, and gives IDOK when
// the template names none.
int QtDialogWindow::DefaultButtonId() const {
    for (const LiveControl& control : m_controls) {
        if (std::string_view(control.layout->windowClass) == "Button" &&
            (control.layout->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return control.layout->id;
    }
    return IDOK;
}

void QtDialogWindow::MoveFocusInGroup(int index, bool forward) {
    // A group runs from a control with WS_GROUP up to the next one; the
    // arrows go round it, past the controls that take no focus.
    auto startsGroup = [this](int i) { return (m_controls[static_cast<size_t>(i)].layout->style & WS_GROUP) != 0; };
    int count = static_cast<int>(m_controls.size());
    // Without any WS_GROUP the group is the whole dialog.
    int first = index;
    while (first > 0 && !startsGroup(first)) --first;
    int end = index + 1;
    while (end < count && !startsGroup(end)) ++end;
    int size = end - first;
    for (int step = 1; step < size; ++step) {
        // Going back adds `size - step`, so the remainder never turns negative. In a group of 3
        // that starts at index 2, going back from index 2 gives (0 + 3 - 1) % 3 = 2, which is the
        // control at index 4.
        int offset = (index - first + (forward ? step : size - step)) % size;
        QWidget* widget = m_controls[static_cast<size_t>(first + offset)].widget;
        if (widget->focusPolicy() != Qt::NoFocus && widget->isEnabled() && !widget->isHidden()) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void QtDialogWindow::FocusFirstTabStop() {
    for (const LiveControl& control : m_controls) {
        // isHidden asks whether the control itself was hidden. isVisible would be false for each
        // control here, as RunModal calls this before the window is shown.
        if ((control.layout->style & WS_TABSTOP) && !IsLabel(control.widget) && control.widget->isEnabled() &&
            !control.widget->isHidden()) {
            control.widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

int QtDialogWindow::RunModal(bool focusFirstTabStop) {
    // The dialog may have called End before it was shown; exec would then open a window that is
    // already finished.
    if (m_ended) return result();
    if (focusFirstTabStop) FocusFirstTabStop();
    return exec();
}

CString QtDialogWindow::GetItemText(int id) const {
    const LiveControl* control = Find(id);
    if (!control) return CString();
    // What the user typed goes before the stored text, but it is not stored. An unknown id gives
    // an empty text.
    return TypedText(control->widget).value_or(control->text);
}

void QtDialogWindow::SetItemText(int id, const CString& text) {
    for (LiveControl& control : m_controls) {
        if (control.layout->id != id) continue;
        // The stored text and the widget change together, and anything the user typed there is
        // dropped. An unknown id changes nothing.
        control.text = text;
        ShowText(control.widget, text);
        return;
    }
}

void QtDialogWindow::End(int result) {
    // Set before done, so that code which done sets off already finds the dialog ended and sends
    // no more commands.
    m_ended = true;
    QDialog::done(result);
}

LRESULT QtDialogWindow::Send(UINT message, WPARAM wParam, LPARAM lParam) {
    // Handled here without asking the dialog. As on Windows, the caller gets the previous icon
    // back.
    if (message == WM_SETICON) {
        HICON& slot = wParam == ICON_BIG ? m_bigIcon : m_smallIcon;
        HICON previous = slot;
        // The handle is the address of a QIcon and is read again on later changes, so that icon
        // must live as long as a slot holds it.
        slot = reinterpret_cast<HICON>(lParam);
        // One Qt icon serves every size: the big one, else the small one.
        HICON shown = m_bigIcon ? m_bigIcon : m_smallIcon;
        setWindowIcon(shown ? IconOf(shown) : QIcon());
        return reinterpret_cast<LRESULT>(previous);
    }
    return Dispatch(message, wParam, lParam);
}

HMENU QtDialogWindow::SystemMenu() { return reinterpret_cast<HMENU>(m_systemMenu); }

RECT QtDialogWindow::ClientRect() const { return RECT{0, 0, width(), height()}; }

HDC QtDialogWindow::BeginPaint() {
    // The returned HDC is the address of this painter and is valid until EndPaint. Qt paints on a
    // widget only during its paint event, so the pair belongs in the handling of WM_PAINT.
    m_painter.emplace(this);
    return reinterpret_cast<HDC>(&*m_painter);
}

void QtDialogWindow::EndPaint(HDC) { m_painter.reset(); }

void QtDialogWindow::DrawIconAt(HDC dc, int x, int y, HICON icon) {
    if (!dc || !icon) return;
    reinterpret_cast<QPainter*>(dc)->drawPixmap(x, y, IconOf(icon).pixmap(GetSystemMetrics(SM_CXICON)));
}

// Reads the message from the members that Dispatch sets, so it has meaning only while a message is
// being dispatched. Windows keeps the low four bits of the command for itself, hence the mask:
// 0xF063 still counts as SC_CLOSE, 0xF060.
LRESULT QtDialogWindow::Default() {
    // The close entry and the close box end the dialog as Escape does.
    if (m_message == WM_SYSCOMMAND && (m_wParam & 0xFFF0) == SC_CLOSE) Command(IDCANCEL);
    return 0;
}

void QtDialogWindow::accept() { Command(DefaultButtonId()); }

// QDialog turns a click on the close box into reject. The dialog sees WM_SYSCOMMAND first, and
// Default makes it IDCANCEL if the dialog does not handle it.
void QtDialogWindow::reject() { SysCommand(SC_CLOSE); }

void QtDialogWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A focused push button takes Enter itself; anywhere else it is the default button's.
        Command(DefaultButtonId());
        return;
    case Qt::Key_Escape:
        // Escape goes straight to IDCANCEL, without a WM_SYSCOMMAND before it.
        Command(IDCANCEL);
        return;
    default:
        // Past QDialog's own handling, which would end the dialog itself.
        QWidget::keyPressEvent(event);
    }
}

void QtDialogWindow::contextMenuEvent(QContextMenuEvent* event) {
    // exec gives null when the menu is dismissed, and then nothing is sent.
    if (QAction* chosen = m_systemMenu->exec(event->globalPos())) SysCommand(chosen->data().toUInt());
}

void QtDialogWindow::paintEvent(QPaintEvent*) { Dispatch(WM_PAINT, 0, 0); }

// True swallows the event; false lets the control handle it as usual.
bool QtDialogWindow::eventFilter(QObject* watched, QEvent* event) {
    int index = IndexOf(watched);
    if (index < 0) return QDialog::eventFilter(watched, event);
    const ControlTemplate& control = *m_controls[static_cast<size_t>(index)].layout;
    bool isEdit = std::string_view(control.windowClass) == "Edit";
    // Qt lets an input method commit into a read-only box; Windows does not.
    if (event->type() == QEvent::InputMethod) return isEdit && (control.style & ES_READONLY);
    if (event->type() != QEvent::KeyPress) return false;
    int key = static_cast<QKeyEvent*>(event)->key();
    if (isEdit) {
        // Without ES_WANTRETURN, Enter in a multi-line box is the dialog's.
        bool enterIsTheDialogs = (control.style & ES_MULTILINE) && !(control.style & ES_WANTRETURN);
        // A single-line box needs no help here: it lets Enter through to its parent, where
        // keyPressEvent sends the default command.
        if (!enterIsTheDialogs || (key != Qt::Key_Return && key != Qt::Key_Enter)) return false;
        Command(DefaultButtonId());
        return true;
    }
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        // The arrow is swallowed even when no other control can take the focus, since a Qt button
        // would otherwise move the focus by its own rules.
        MoveFocusInGroup(index, false);
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
        MoveFocusInGroup(index, true);
        return true;
    default:
        // Space and Enter stay with the button, which turns them into a click.
        return false;
    }
}

void QtDialogWindow::Command(int id) {
    if (m_ended) return;
    LRESULT result;
    // The message goes straight to the dialog and not through Dispatch, so a command it does not
    // handle has no default action.
    m_dialog.OnWndMsg(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), BN_CLICKED), 0, &result);
}

void QtDialogWindow::SysCommand(UINT id) {
    if (!m_ended) Dispatch(WM_SYSCOMMAND, id, 0);
}

LRESULT QtDialogWindow::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    // Dispatches can nest: a handler may call Send or cause a repaint. Putting the outer values
    // back lets a later Default see its own message, for instance WM_SYSCOMMAND and not the
    // WM_PAINT that came in between.
    UINT outerMessage = m_message;
    WPARAM outerWParam = m_wParam;
    m_message = message;
    m_wParam = wParam;
    LRESULT result = 0;
    if (!m_dialog.OnWndMsg(message, wParam, lParam, &result)) result = Default();
    m_message = outerMessage;
    m_wParam = outerWParam;
    return result;
}

}  // namespace platform
