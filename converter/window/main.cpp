// trelvane: the converter's window.

#include "common/paths.h"
#include "converter/window/skincnv.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trelvane"));
    // Ties the window to its menu entry and icon on desktops that match by name.
    QGuiApplication::setDesktopFileName(QStringLiteral("trelvane"));

    const QString programFolder = QCoreApplication::applicationDirPath();
    converter::SkinCnv window(programFolder, common::defaultSkinsFolder(programFolder));
    window.show();
    return app.exec();
}
