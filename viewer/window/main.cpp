#include "viewer/window/viewerwindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orlenda"));
    // Ties the window to its menu entry and icon on desktops that match by name.
    QGuiApplication::setDesktopFileName(QStringLiteral("orlenda"));
    viewer::ViewerWindow window;
    window.show();
    return app.exec();
}
