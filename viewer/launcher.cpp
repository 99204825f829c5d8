#include "viewer/launcher.h"

#include "common/paths.h"

#include <QDir>

#ifdef Q_OS_WIN
#include <QProcess>
#include <string>
#else
#include <QDesktopServices>
#include <QUrl>
#endif

namespace viewer {

namespace {
const QString kPaintProgram = QStringLiteral("c:\\progra~1\\access~1\\mspaint.exe");
} // namespace

QString paintCommandLine(const QString &SkinPath, const QString &name)
{
    return kPaintProgram + QLatin1Char(' ') + QLatin1Char('"') + SkinPath + name
           + QLatin1Char('"');
}

EditRequest editRequest(const QString &SkinPath, const QString &name)
{
    EditRequest request;
    request.commandLine = paintCommandLine(SkinPath, name);
    if (!name.isEmpty()) {
        const QString folder = SkinPath.isEmpty() ? QDir::currentPath() : SkinPath;
        request.file = common::findFile(folder, name).value_or(common::join(folder, name));
    }
    return request;
}

void DesktopLauncher::start(const EditRequest &request)
{
#ifdef Q_OS_WIN
    // Paint gets its command line exactly as built; QProcess would otherwise
    // rebuild it from the program and its arguments.
    std::wstring commandLine = request.commandLine.toStdWString();
    QProcess paint;
    paint.setProgram(kPaintProgram);
    paint.setCreateProcessArgumentsModifier([&commandLine](QProcess::CreateProcessArguments *args) {
        args->applicationName = nullptr;
        args->arguments = commandLine.data();
    });
    paint.startDetached();
#else
    // A slot that belongs to no bitmap has no file; the desktop would open the
    // folder in a file manager instead of an editor.
    if (!request.file.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(request.file));
#endif
}

} // namespace viewer
