#include "viewer/launcher.h"

#include "common/archivesource.h"
#include "common/paths.h"

#include <QDir>
#include <QSaveFile>
#include <QTemporaryDir>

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

namespace {

// Each double click gets a folder of its own, so that a copy still open in an
// editor is never overwritten.
QString unpack(const QString &archive, const QString &name, const QString &unpackFolder)
{
    const auto bytes = common::ArchiveSkinSource(archive).read(name);
    if (!bytes || unpackFolder.isEmpty())
        return {};
    QTemporaryDir folder(common::join(unpackFolder, QStringLiteral("XXXXXX")));
    if (!folder.isValid())
        return {};
    folder.setAutoRemove(false);
    QSaveFile file(common::join(folder.path(), name));
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit())
        return {};
    return file.fileName();
}

} // namespace

EditRequest editRequest(const QString &SkinPath, const QString &name,
                        const QString &unpackFolder)
{
    EditRequest request;
    request.commandLine = paintCommandLine(SkinPath, name);
    if (!name.isEmpty() && common::isSkinArchive(SkinPath)) {
        request.file = unpack(SkinPath, name, unpackFolder);
    } else if (!name.isEmpty()) {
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
