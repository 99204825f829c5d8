// trelvane: the converter's window, optionally opened on a skin.

#include "common/launch.h"
#include "common/paths.h"
#include "converter/window/gapfillingsetup.h"
#include "converter/window/skincnv.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int kUsageError = 2;
const QString kProgram = QStringLiteral("trelvane");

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
    const Launch asked = common::parseLaunch(rawArguments(argc, argv), kProgram, converter::kLaunchAbout);
    if (asked.action == Launch::Action::Help || asked.action == Launch::Action::Version) {
        std::fputs(asked.text.toLocal8Bit().constData(), stdout);
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trelvane"));
    // Ties the window to its menu entry and icon on desktops that match by name.
    QGuiApplication::setDesktopFileName(QStringLiteral("trelvane"));

    const Launch launch = common::parseLaunch(QCoreApplication::arguments(), kProgram,
                                              converter::kLaunchAbout);
    std::fputs(launch.text.toLocal8Bit().constData(), stderr);
    if (launch.action == Launch::Action::UsageError)
        return kUsageError;

    const QString programFolder = QCoreApplication::applicationDirPath();
    converter::SkinCnv window(programFolder, common::defaultSkinsFolder(programFolder));
    window.setGapFilling(converter::gapFillingFrom(QProcessEnvironment::systemEnvironment()));
    window.show();
    // Once the window is up, so that what the click tells the user shows over it.
    if (!launch.skin.isEmpty())
        QTimer::singleShot(0, &window, [&window, &launch] { window.openSkin(launch.skin); });
    return app.exec();
}
