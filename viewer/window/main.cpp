// orlenda: the viewer's window, optionally opened on a skin.

#include "common/launch.h"
#include "viewer/window/viewerwindow.h"

#include <QApplication>

#include <cstdio>

namespace {

constexpr int kUsageError = 2;
const QString kProgram = QStringLiteral("orlenda");

QStringList rawArguments(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char *argv[])
{
    using common::Launch;
    // Help and version need no display, so they are answered before the toolkit
    // starts (and before it takes its own options out of the arguments).
    const Launch asked = common::parseLaunch(rawArguments(argc, argv), kProgram, viewer::kLaunchAbout);
    if (asked.action == Launch::Action::Help || asked.action == Launch::Action::Version) {
        std::fputs(asked.text.toLocal8Bit().constData(), stdout);
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orlenda"));
    // Ties the window to its menu entry and icon on desktops that match by name.
    QGuiApplication::setDesktopFileName(QStringLiteral("orlenda"));

    const Launch launch =
        common::parseLaunch(QCoreApplication::arguments(), kProgram, viewer::kLaunchAbout);
    std::fputs(launch.text.toLocal8Bit().constData(), stderr);
    if (launch.action == Launch::Action::UsageError)
        return kUsageError;

    viewer::ViewerWindow window;
    if (!launch.skin.isEmpty())
        window.openSkin(launch.skin);
    window.show();
    return app.exec();
}
