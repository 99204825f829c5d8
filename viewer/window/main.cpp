// orlenda: the viewer's window, optionally opened on a skin.

#include "common/desktop/language.h"
#include "common/launch/launch.h"
#include "common/launch/windowplace.h"
#include "common/platform/platform.h"
#include "viewer/window/viewerwindow.h"

#include <QApplication>
#include <QLocale>

namespace {

constexpr int kUsageError = 2;
const QString kProgram = QStringLiteral("orlenda");

} // namespace

int main(int argc, char *argv[])
{
    // Qt's own threads end before the program does.
    platform::prepareForEndingThreads();
    if (const auto answered = common::answerHelpOrVersion(argc, argv, kProgram, viewer::kLaunchAbout))
        return *answered;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orlenda"));
    // Ties the window to its menu entry and icon on desktops that match by name.
    QGuiApplication::setDesktopFileName(QStringLiteral("orlenda"));
    const common::Launch launch = common::launchOfApplication(kProgram, viewer::kLaunchAbout);
    if (launch.action == common::Launch::Action::UsageError)
        return kUsageError;

    // The windows speak the system's language where it has a translation; what
    // the program prints stays English.
    common::installTranslations(QCoreApplication::applicationDirPath(), QLocale::system());
    viewer::ViewerWindow window(std::make_unique<viewer::DesktopLauncher>(), viewer::viewerSettingsFile());
    // Copies of the viewer come up apart, rather than one hiding another at the
    // window's designed place.
    const common::WindowPlace place(common::windowPlacesFolder(), kProgram, window.geometry().topLeft(),
                                    viewer::kCopyStep);
    window.setGeometry(QRect(place.place(), window.size()));
    if (!launch.skin.isEmpty())
        window.openSkin(launch.skin);
    else if (!launch.refusedSkin.isEmpty())
        window.refuseSkin(launch.refusedSkin, launch.refusal);
    viewer::endOnStopRequests(window);
    window.show();
    return app.exec();
}
