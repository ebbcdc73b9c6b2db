/*
 * Lets a test act inside a modal dialog, whose call returns only after the dialog has closed. The
 * driver installs its Qt side as the current window system and answers message boxes and folder
 * browsers from its own lists. A watcher registered before the window opens filters the
 * application's events, and queues the test's action on the first matching window shown.
 */
#include "tests/qt/dialog_driver.h"

#include <QApplication>
#include <QDir>
#include <QEvent>

namespace testing_support {
namespace {

// Serves one window, then deletes itself.
class ShowWatcher final : public QObject {
public:
    ShowWatcher(std::function<bool(QWidget*)> matches, std::function<void(QWidget&)> action, QObject* parent)
        : QObject(parent), m_matches(std::move(matches)), m_action(std::move(action)) {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::Show || !window || !window->isWindow() || !m_matches(window)) return false;
        // Dropped before the action is queued, so a later window of the same kind is left to
        // another watcher.
        qApp->removeEventFilter(this);
        // Queued, so that it runs once the window's own loop is going.
        QMetaObject::invokeMethod(
            window,
            [self = QPointer<ShowWatcher>(this), target = QPointer<QWidget>(window)] {
                // Neither the driver nor the window may have outlived the wait.
                if (!self || !target) return;
                // A shown window becomes the active one as its platform's
                // events come in: let them, so that keys reach it as a user's do.
                if (target->windowType() != Qt::Popup && !target->isActiveWindow()) QCoreApplication::processEvents();
                self->m_action(*target);
                // The action may have closed or even destroyed the window, so the pointer is
                // tested again.
                if (target && target->isVisible()) target->close();
                self->deleteLater();
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    std::function<bool(QWidget*)> m_matches;
    std::function<void(QWidget&)> m_action;
};

}  // namespace

DialogDriver::DialogDriver(const platform::ResourceTable& layouts, const platform::ResourceTable& sourceTexts)
    : side(layouts, sourceTexts) {
    side.answerMessageBox = [this](const QString& text, const QString& caption) {
        messages << text;
        captions << caption;
    };
    side.answerFolderBrowser = [this](const QString& title) {
        browserTitles << title;
        return browserAnswers.isEmpty() ? QString() : browserAnswers.takeFirst();
    };
    platform::SetCurrentWindowSystem(&side);
}

// From here CurrentWindowSystem aborts until another side is installed.
DialogDriver::~DialogDriver() { platform::SetCurrentWindowSystem(nullptr); }

void DialogDriver::WhenShownIf(std::function<bool(QWidget*)> matches, std::function<void(QWidget&)> action) {
    new ShowWatcher(std::move(matches), std::move(action), &m_watchers);
}

int DialogDriver::Run(CDialog& dialog, std::function<void(platform::QtDialogWindow&)> script) {
    // Registered first, because DoModal blocks until the dialog ends.
    WhenShown<platform::QtDialogWindow>(std::move(script));
    return static_cast<int>(dialog.DoModal());
}

void SaveScreenshot(QWidget& window, const QString& name) {
    QDir artifacts(QStringLiteral(MOLTRAVIK_ARTIFACTS_DIR));
    // Making the path "." creates the folder itself when it is missing.
    artifacts.mkpath(QStringLiteral("."));
    window.grab().save(artifacts.filePath(name));
}

}  // namespace testing_support
