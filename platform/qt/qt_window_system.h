// The Qt side of the window seam: dialogs as QDialogs, Qt's message box and
// directory chooser, icons from the program's Qt resources.
#pragma once

#include <QIcon>
#include <QString>
#include <functional>
#include <map>
#include <vector>

#include "platform/resources.h"
#include "platform/window_system.h"

namespace platform {

class QtDialogWindow;

class QtWindowSystem final : public WindowSystem {
public:
    // The dialogs' positions and sizes come from `layouts`; every text that
    // the resources give is the one of `sourceTexts` (the same dialogs and
    // strings in the texts' source language) as Qt's translators render it.
    QtWindowSystem(const ResourceTable& layouts, const ResourceTable& sourceTexts);

    // Stand-ins for the user at the folder browser (an empty answer cancels,
    // as with Qt's chooser) and at the message boxes; while unset, Qt's own
    // dialogs ask the user.
    std::function<QString(const QString& title)> answerFolderBrowser;
    std::function<void(const QString& text, const QString& caption)> answerMessageBox;

    // The icon resource id as Qt shows it; null when the program has none.
    QIcon Icon(int id);
    // The dialog now in front; null when none is open.
    QtDialogWindow* InnermostDialog() const { return m_open.empty() ? nullptr : m_open.back(); }

    int RunModal(CDialog& dialog) override;
    void ShowMessageBox(const CString& text, const CString& caption, UINT type) override;
    bool BrowseForFolder(const CString& title, CString& folder) override;
    bool AppendMenuItem(HMENU menu, UINT flags, UINT id, const char* text) override;
    HICON LoadIconResource(int id) override;
    bool LoadStringResource(unsigned id, CString& text) override;
    int SystemMetric(int index) override;
    void EndWaitCursor() override;
    CString ApplicationName() override;

private:
    const ResourceTable& m_layouts;
    const ResourceTable& m_sourceTexts;
    std::map<int, QIcon> m_icons;  // by id, loaded on first use; HICONs point here
    std::vector<QtDialogWindow*> m_open;  // innermost last
};

}  // namespace platform
