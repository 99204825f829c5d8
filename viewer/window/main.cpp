#include "viewer/window/viewerwindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace {

// The skin named on the command line, as an absolute path; empty for none. Runs
// before the window system is reached, so that --help and --version work
// without a display; exits on them and on errors.
QString skinArgument(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Orlenda"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TRELVANE_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Shows the fifteen bitmaps of a Winamp skin in one window; a double click on one\n"
        "opens it in the image editor. With SKIN, opens on that skin."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("SKIN"),
                                 QStringLiteral("A skin folder or a .wsz or .zip skin archive."),
                                 QStringLiteral("[SKIN]"));
    parser.process(app);
    const QStringList skins = parser.positionalArguments();
    if (skins.size() > 1) {
        std::fprintf(stderr, "orlenda: one skin at a time\n\n%s", qPrintable(parser.helpText()));
        std::exit(2);
    }
    if (skins.isEmpty())
        return {};
    const QFileInfo info(skins.first());
    if (!info.isDir() && !info.isFile()) {
        std::fprintf(stderr, "orlenda: %s: no such skin folder or archive\n", qPrintable(skins.first()));
        std::exit(1);
    }
    return QDir::toNativeSeparators(QDir::cleanPath(info.absoluteFilePath()));
}

} // namespace

int main(int argc, char **argv)
{
    const QString skin = skinArgument(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orlenda"));
    QApplication::setApplicationVersion(QStringLiteral(TRELVANE_VERSION));
    // Ties the window to its menu entry and icon on desktops that match by name.
    QGuiApplication::setDesktopFileName(QStringLiteral("orlenda"));

    viewer::ViewerWindow window;
    if (!skin.isEmpty())
        window.openSkin(skin);
    window.show();
    return app.exec();
}
