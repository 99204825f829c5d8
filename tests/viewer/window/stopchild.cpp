// A viewer for the stop-request tests: opens the packed skin named, hands the
// bitmap of the slot named to an editor that only takes note of the file it is
// given, shows its window, then prints that file (an empty line when nothing
// was handed over: a bitmap the skin lacks) once it is ready for stop requests,
// and runs as the viewer runs until one ends it.

#include "viewer/window/viewerwindow.h"

#include <QApplication>

#include <cstdio>

namespace {

class NotingLauncher final : public viewer::Launcher
{
public:
    explicit NotingLauncher(QString &file)
        : mFile(file)
    {
    }
    QString start(const viewer::EditRequest &request) override
    {
        mFile = request.file;
        return {};
    }

private:
    QString &mFile;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    QString handed;
    viewer::ViewerWindow window(std::make_unique<NotingLauncher>(handed), QString());
    window.setEditorName([] { return QStringLiteral("Paint"); });
    viewer::endOnStopRequests(window);
    window.showSkin(QString::fromLocal8Bit(argv[1]));
    window.editSlot(QString::fromLocal8Bit(argv[2]).toInt());
    window.show();
    std::printf("%s\n", handed.toLocal8Bit().constData());
    std::fflush(stdout);
    return app.exec();
}
