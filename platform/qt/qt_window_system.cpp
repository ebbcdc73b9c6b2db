#include "platform/qt/qt_window_system.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>

#include "platform/qt/dialog_font.h"
#include "platform/qt/qt_conversions.h"
#include "platform/qt/qt_dialog_window.h"

namespace platform {
namespace {

constexpr int kIconSize = 32;  // SM_CXICON, SM_CYICON

int LogicalDpi() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
}

}  // namespace

QtWindowSystem::QtWindowSystem(const ResourceTable& resources) : m_resources(resources) {}

QIcon QtWindowSystem::Icon(int id) {
    HICON handle = LoadIconResource(id);
    return handle ? IconOf(handle) : QIcon();
}

int QtWindowSystem::RunModal(CDialog& dialog) {
    const DialogTemplate* layout = m_resources.FindDialog(static_cast<int>(dialog.m_nIDTemplate));
    if (!layout) return -1;
    DialogFont font = ChooseDialogFont(layout->fontName, layout->pointSize, LogicalDpi());
    // Owned by the dialog in front, which Qt centres it on.
    QtDialogWindow window(*layout, dialog, font, InnermostDialog());
    dialog.m_pWindow = &window;
    m_open.push_back(&window);
    bool focusFirstTabStop = dialog.OnInitDialog() != FALSE;
    int result = window.RunModal(focusFirstTabStop);
    m_open.pop_back();
    dialog.m_pWindow = nullptr;
    return result;
}

void QtWindowSystem::ShowMessageBox(const CString& text, const CString& caption, UINT) {
    // The program's message boxes all have the one OK button.
    if (answerMessageBox) {
        answerMessageBox(FromBytes(text), FromBytes(caption));
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, FromBytes(caption), FromBytes(text), QMessageBox::Ok, InnermostDialog());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtWindowSystem::BrowseForFolder(const CString& title, CString& folder) {
    QString chosen = answerFolderBrowser ? answerFolderBrowser(FromBytes(title))
                                         : QFileDialog::getExistingDirectory(InnermostDialog(), FromBytes(title),
                                                                             QString(), QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty()) return false;
    folder = ToBytes(chosen);
    return true;
}

bool QtWindowSystem::AppendMenuItem(HMENU menu, UINT flags, UINT id, const char* text) {
    for (QtDialogWindow* window : m_open) {
        if (window->SystemMenu() != menu) continue;
        QMenu* entries = window->SystemMenuWidget();
        if (flags & MF_SEPARATOR)
            entries->addSeparator();
        else
            entries->addAction(QString::fromUtf8(text ? text : ""))->setData(id);
        return true;
    }
    return false;
}

HICON QtWindowSystem::LoadIconResource(int id) {
    auto found = m_icons.find(id);
    if (found == m_icons.end()) {
        // The build puts each icon of the resource script at ":/icons/<id>".
        QString path = QStringLiteral(":/icons/%1").arg(id);
        if (!QFile::exists(path)) return nullptr;
        found = m_icons.emplace(id, QIcon(path)).first;
    }
    return HandleOf(found->second);
}

bool QtWindowSystem::LoadStringResource(unsigned id, CString& text) {
    const char* found = m_resources.FindString(id);
    if (!found) return false;
    text = found;
    return true;
}

int QtWindowSystem::SystemMetric(int index) { return index == SM_CXICON || index == SM_CYICON ? kIconSize : 0; }

void QtWindowSystem::EndWaitCursor() {
    if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

CString QtWindowSystem::ApplicationName() {
    return ToBytes(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
}

}  // namespace platform
