// Drives real dialogs of the Qt side from a test: runs one modally with a
// script acting while it is open, stands in for the user at the folder
// browser and the message boxes, and acts on windows as Qt shows them.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "app/resources.h"
#include "platform/afxwin.h"
#include "platform/qt/qt_dialog_window.h"
#include "platform/qt/qt_window_system.h"

namespace testing_support {

class DialogDriver {
public:
    // The Qt side with these layouts and source texts (QtWindowSystem's).
    explicit DialogDriver(const platform::ResourceTable& layouts = app::Resources(),
                          const platform::ResourceTable& sourceTexts = app::Resources(platform::Language::Chinese));
    ~DialogDriver();
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    // The folder browser's next answers, in order; none left cancels.
    QStringList browserAnswers;
    QStringList browserTitles;
    QStringList messages;
    QStringList captions;

    platform::QtWindowSystem side;

    // Runs `action` on the next window of type T that Qt shows, from inside
    // that window's own loop, and closes the window afterwards if it is
    // still open, so that a failed check never leaves a test waiting.
    template <class T>
    void WhenShown(std::function<void(T&)> action) {
        WhenShownIf([](QWidget* window) { return dynamic_cast<T*>(window) != nullptr; },
                    [action](QWidget& window) { action(dynamic_cast<T&>(window)); });
    }

    // Runs `dialog` modally with `script` acting once it is shown; the result.
    int Run(CDialog& dialog, std::function<void(platform::QtDialogWindow&)> script);

private:
    void WhenShownIf(std::function<bool(QWidget*)> matches, std::function<void(QWidget&)> action);

    QObject m_watchers;  // pending WhenShown actions; they go with the driver
};

// The widget of a control, as the class the Qt side makes of it.
template <class T>
T* ControlOf(const platform::QtDialogWindow& window, int id) {
    return qobject_cast<T*>(window.Control(id));
}

// Saves a picture of the window for a person to look at.
void SaveScreenshot(QWidget& window, const QString& name);

}  // namespace testing_support
