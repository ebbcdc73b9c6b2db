// A dialog template as a QDialog: the live window of one modal run on the
// Qt side. Its controls are mapped from their window class and style bits,
// and every user action reaches the dialog as the window message Windows
// would send.
#pragma once

#include <QDialog>
#include <QPainter>
#include <optional>
#include <vector>

#include "platform/afxwin.h"
#include "platform/qt/dialog_font.h"
#include "platform/resources.h"
#include "platform/window_system.h"

class QMenu;

namespace platform {

class QtDialogWindow final : public QDialog, public Window {
public:
    QtDialogWindow(const DialogTemplate& layout, CDialog& dialog, const DialogFont& font, QWidget* owner);

    // The modal loop, unless the dialog ended while it was being set up;
    // the result given to End either way. With focusFirstTabStop the
    // first tab stop takes the focus, as the dialog manager gives it.
    int RunModal(bool focusFirstTabStop);

    const DialogTemplate& Layout() const { return m_layout; }
    CDialog& Dialog() { return m_dialog; }
    // The widget of the template's first control with this id; null when none has it.
    QWidget* Control(int id) const;
    // The widget of the template's control at this position.
    QWidget* ControlAt(size_t index) const { return m_controls.at(index).widget; }
    // The system menu: shown as the dialog's context menu.
    QMenu* SystemMenuWidget() const { return m_systemMenu; }

    CString GetItemText(int id) const override;
    void SetItemText(int id, const CString& text) override;
    void End(int result) override;
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) override;
    HMENU SystemMenu() override;
    bool Iconic() const override { return isMinimized(); }
    RECT ClientRect() const override;
    HDC BeginPaint() override;
    void EndPaint(HDC dc) override;
    void DrawIconAt(HDC dc, int x, int y, HICON icon) override;
    LRESULT Default() override;

    // Qt's own ways to end a dialog go through the message map instead.
    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct LiveControl {
        const ControlTemplate* layout;
        QWidget* widget;
        CString text;  // what the dialog last set, byte for byte
    };

    QWidget* CreateControl(const ControlTemplate& control, const DialogFont& font);
    void GiveLabelsTheirMnemonics();
    const LiveControl* Find(int id) const;
    int IndexOf(const QObject* widget) const;
    int DefaultButtonId() const;
    void MoveFocusInGroup(int index, bool forward);
    void FocusFirstTabStop();

    void Command(int id);
    void SysCommand(UINT id);
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    const DialogTemplate& m_layout;
    CDialog& m_dialog;
    std::vector<LiveControl> m_controls;
    QMenu* m_systemMenu;
    HICON m_bigIcon = nullptr;
    HICON m_smallIcon = nullptr;
    // The message being dispatched, for Default.
    UINT m_message = 0;
    WPARAM m_wParam = 0;
    std::optional<QPainter> m_painter;
    bool m_ended = false;
};

}  // namespace platform
