/*
 * Runs the program's dialogs, message boxes and folder chooser through Qt. A modal run looks up a
 * dialog's layout and its source-language twin by id, merges them into one translated template and
 * builds the window from that. The stack of open windows is the shared state: its top becomes the
 * parent of the next dialog or box, and menu entries reach their window by a search through it.
 * Icons are cached by id, and the handles given out refer into that cache.
 */
#include "platform/qt/qt_window_system.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <string>

#include "platform/qt/dialog_font.h"
#include "platform/qt/qt_conversions.h"
#include "platform/qt/qt_dialog_window.h"
#include "platform/qt/qt_translation.h"

namespace platform {
namespace {

constexpr int kIconSize = 32;  // SM_CXICON, SM_CYICON

int LogicalDpi() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
}

// A dialog's layout with the texts of its source-language template, translated.
class TranslatedTemplate {
public:
    // Controls are paired by position, so both templates must have the same number of them;
    // RunModal checks that first. With 3 controls, 4 texts are reserved: the caption and one for
    // each control.
    TranslatedTemplate(const DialogTemplate& layout, const DialogTemplate& source)
        : m_controls(layout.controls.begin(), layout.controls.end()), m_dialog(layout) {
        // Reserved whole, so that no text moves once pointed at.
        m_texts.reserve(m_controls.size() + 1);
        m_texts.push_back(Translated(source.caption).toStdString());
        m_dialog.caption = m_texts.back().c_str();
        for (size_t i = 0; i < m_controls.size(); ++i) {
            m_texts.push_back(Translated(source.controls[i].text).toStdString());
            m_controls[i].text = m_texts.back().c_str();
        }
        m_dialog.controls = m_controls;
    }
    // A copy would keep text pointers and a control span into the original's vectors.
    TranslatedTemplate(const TranslatedTemplate&) = delete;
    TranslatedTemplate& operator=(const TranslatedTemplate&) = delete;

    const DialogTemplate& Dialog() const { return m_dialog; }

private:
    std::vector<std::string> m_texts;
    std::vector<ControlTemplate> m_controls;
    DialogTemplate m_dialog;
};

}  // namespace

QtWindowSystem::QtWindowSystem(const ResourceTable& layouts, const ResourceTable& sourceTexts)
    : m_layouts(layouts), m_sourceTexts(sourceTexts) {}

QIcon QtWindowSystem::Icon(int id) {
    HICON handle = LoadIconResource(id);
    return handle ? IconOf(handle) : QIcon();
}

int QtWindowSystem::RunModal(CDialog& dialog) {
    const int id = static_cast<int>(dialog.m_nIDTemplate);
    const DialogTemplate* layout = m_layouts.FindDialog(id);
    const DialogTemplate* source = m_sourceTexts.FindDialog(id);
    // Both come from the one resource script: a mismatch is no template.
    if (!layout || !source || layout->controls.size() != source->controls.size()) return -1;
    // Declared before the window, which keeps a reference to the template, so that it is destroyed
    // after the window.
    TranslatedTemplate translated(*layout, *source);
    DialogFont font = ChooseDialogFont(layout->fontName, layout->pointSize, LogicalDpi());
    // Owned by the dialog in front, which Qt centres it on.
    QtDialogWindow window(translated.Dialog(), dialog, font, InnermostDialog());
    dialog.m_pWindow = &window;
    // Pushed before OnInitDialog, so that menu entries added and message boxes shown there find
    // this window. The parent was read before the push, so it is the enclosing dialog, or null for
    // the first one.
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
    // Cancelling leaves the caller's folder as it was.
    if (chosen.isEmpty()) return false;
    folder = ToBytes(chosen);
    return true;
}

bool QtWindowSystem::AppendMenuItem(HMENU menu, UINT flags, UINT id, const char* text) {
    for (QtDialogWindow* window : m_open) {
        // The menu handle identifies the window; a handle that belongs to no open dialog ends in
        // false.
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
        // A map's elements stay in place as others are added, so handles given out earlier remain
        // valid.
        found = m_icons.emplace(id, QIcon(path)).first;
    }
    return HandleOf(found->second);
}

// The source-language text is the translator's key; without a translation the caller gets that
// text itself. An unknown id leaves `text` untouched.
bool QtWindowSystem::LoadStringResource(unsigned id, CString& text) {
    const char* found = m_sourceTexts.FindString(id);
    if (!found) return false;
    text = ToBytes(Translated(found));
    return true;
}

int QtWindowSystem::SystemMetric(int index) { return index == SM_CXICON || index == SM_CYICON ? kIconSize : 0; }

void QtWindowSystem::EndWaitCursor() {
    if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

// Only the last suffix is dropped: "a.b.exe" gives "a.b".
CString QtWindowSystem::ApplicationName() {
    return ToBytes(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
}

}  // namespace platform
