// moltravik: the dialog on a Linux desktop, through Qt 6 Widgets.
#include <QApplication>
#include <QTranslator>

#include "app/resource.h"
#include "app/resources.h"
#include "platform/afxwin.h"
#include "platform/language.h"
#include "platform/qt/qt_translation.h"
#include "platform/qt/qt_window_system.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The installed moltravik.desktop names the program to the desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("moltravik"));
    // The language is chosen once. The English comes from Qt's translator;
    // without its file the program keeps to Chinese throughout, layouts and
    // messages alike, rather than mix the two.
    QTranslator english;
    platform::Language language = platform::SystemLanguage();
    if (language == platform::Language::English && !platform::InstallEnglishTranslation(english)) {
        qWarning("moltravik: no English translation in %s; the texts stay Chinese",
                 qPrintable(platform::TranslationFolder()));
        language = platform::Language::Chinese;
    }
    platform::SetCurrentLanguage(language);
    platform::QtWindowSystem side(app::Resources(), app::Resources(platform::Language::Chinese));
    QApplication::setWindowIcon(side.Icon(IDI_MAIN));
    return platform::RunApplication(side);
}
