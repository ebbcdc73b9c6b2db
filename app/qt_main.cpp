// moltravik: the dialog on a Linux desktop, through Qt 6 Widgets.
#include <QApplication>

#include "app/resource.h"
#include "app/resources.h"
#include "platform/afxwin.h"
#include "platform/qt/qt_window_system.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The installed moltravik.desktop names the program to the desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("moltravik"));
    platform::QtWindowSystem side(app::Resources());
    QApplication::setWindowIcon(side.Icon(IDI_MAIN));
    return platform::RunApplication(side);
}
