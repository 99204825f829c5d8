// trelvane: the converter's window, optionally opened on a skin.

#include "common/desktop/language.h"
#include "common/launch/launch.h"
#include "common/paths.h"
#include "common/platform/platform.h"
#include "converter/window/gapfillingsetup.h"
#include "converter/window/converterwindow.h"

#include <QApplication>
#include <QLocale>
#include <QTimer>

namespace {

constexpr int kUsageError = 2;
const QString kProgram = QStringLiteral("trelvane");
// `trelvane --import FILE [SKIN]`
constexpr common::LaunchOptions kOptions{true};

} // namespace

int main(int argc, char *argv[])
{
    // Qt's own threads end before the program does.
    platform::prepareForEndingThreads();
    if (const auto answered = common::answerHelpOrVersion(argc, argv, kProgram, converter::kLaunchAbout, kOptions))
        return *answered;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trelvane"));
    // Ties the window to its menu entry and icon on desktops that match by name.
    QGuiApplication::setDesktopFileName(QStringLiteral("trelvane"));
    const common::Launch launch = common::launchOfApplication(kProgram, converter::kLaunchAbout, kOptions);
    if (launch.action == common::Launch::Action::UsageError)
        return kUsageError;

    // The windows speak the system's language where it has a translation; what
    // the program prints stays English.
    common::installTranslations(QCoreApplication::applicationDirPath(), QLocale::system());
    const QString programFolder = QCoreApplication::applicationDirPath();
    converter::ConverterWindow window(programFolder, common::defaultSkinsFolder(programFolder));
    window.setGapFilling(converter::gapFillingFrom(QProcessEnvironment::systemEnvironment()));
    if (!launch.importFile.isEmpty())
        window.setImportFile(launch.importFile);
    window.show();
    // Once the window is up, so that what the click tells the user shows over it.
    if (!launch.skin.isEmpty())
        QTimer::singleShot(0, &window, [&window, &launch] { window.openSkin(launch.skin); });
    return app.exec();
}
