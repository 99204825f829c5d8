// A viewer for the stop-request test: opens the packed skin named, hands its
// main.bmp to an editor that only prints the file it is given, then runs as the
// viewer runs until a stop request ends it.

#include "viewer/window/viewerwindow.h"

#include <QApplication>

#include <cstdio>

namespace {

class PrintingLauncher final : public viewer::Launcher
{
public:
    QString start(const viewer::EditRequest &request) override
    {
        std::printf("%s\n", request.file.toLocal8Bit().constData());
        std::fflush(stdout);
        return {};
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    viewer::ViewerWindow window(std::make_unique<PrintingLauncher>());
    window.setEditorName([] { return QStringLiteral("Paint"); });
    viewer::endOnStopRequests(window);
    window.showSkin(QString::fromLocal8Bit(argv[1]));
    window.editSlot(1);
    return app.exec();
}
