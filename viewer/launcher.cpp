#include "viewer/launcher.h"
#include "viewer/keptedits.h"

#include "common/archivesource.h"
#include "common/paths.h"
#include "common/safefiles.h"
#include "common/platform/platform.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

namespace viewer {

namespace {

const QString kPaint = QStringLiteral("mspaint.exe");

// The command line is Windows' whatever system builds it.
QString quotedForWindows(const QString &path)
{
    return QLatin1Char('"') + QString(path).replace(QLatin1Char('/'), QLatin1Char('\\'))
           + QLatin1Char('"');
}

} // namespace

QString paintProgram(const QStringList &searchPath, const QString &systemFolder)
{
    for (const QString &folder : searchPath)
        if (!folder.isEmpty())
            if (auto found = common::findFile(common::typed(folder), kPaint))
                return *found;
    return common::join(common::typed(systemFolder), kPaint);
}

QString paintProgram()
{
    const QStringList searchPath =
        qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    return paintProgram(searchPath, platform::systemFolder());
}

bool hasPaint(const QString &paint)
{
    return QFileInfo(paint).isFile();
}

QString paintCommandLine(const QString &paint, const QString &file)
{
    if (file.isEmpty())
        return {};
    return quotedForWindows(paint) + QLatin1Char(' ') + quotedForWindows(file);
}

QString paintFolderCommandLine(const QString &paint, const QString &folder)
{
    return quotedForWindows(paint) + QLatin1Char(' ') + quotedForWindows(folder);
}

namespace {

// Paint's command line on what is handed over, where Paint is there.
QString paintCommandLineIfThere(const QString &handed)
{
    const QString paint = paintProgram();
    return hasPaint(paint) ? paintCommandLine(paint, handed) : QString();
}

// Each bitmap unpacked gets a folder of its own, so that a copy still open in
// an editor is never overwritten. The archive's state is taken before it is
// read: one changed while it is read then differs from it later, and the entry
// is compared instead.
void unpack(const QString &archive, const QString &name, const QString &unpackFolder, EditRequest &request)
{
    PackedOrigin origin;
    QString unknown;
    platform::fileState(common::withoutTrailingSeparators(archive), origin.archive, unknown);
    const common::ArchiveSkinSource source(archive);
    const auto bytes = source.read(name);
    if (!bytes) {
        request.why = source.readable()
                          ? QStringLiteral("this skin has no %1").arg(name)
                          : QStringLiteral("%1 cannot be read").arg(common::lastComponent(common::withoutTrailingSeparators(archive)));
        return;
    }
    if (unpackFolder.isEmpty())
        return;
    QTemporaryDir folder(common::join(unpackFolder, QStringLiteral("XXXXXX")));
    if (!folder.isValid())
        return;
    const QString file = common::join(folder.path(), name);
    origin.entry = source.entryNamed(name).value_or(name);
    // Recorded first, so that a copy is never there without what tells that it
    // holds nothing of the user's.
    QString unwritten;
    if (!writeRecord(file, common::withoutTrailingSeparators(archive), origin.entry, *bytes, unwritten)
        || !common::writeFileDurably(file, *bytes, unwritten))
        return;
    folder.setAutoRemove(false);
    origin.bytes = *bytes;
    request.file = file;
    request.origin = std::move(origin);
}

} // namespace

EditRequest editRequest(const QString &SkinPath, const QString &name,
                        const QString &unpackFolder)
{
    EditRequest request;
    if (name.isEmpty()) {
        // Paint gets the skin's folder and the slot's empty name, as every slot
        // gets its own; the desktop would open a folder in a file manager, not
        // in an editor, and is given nothing.
        if (platform::editsBitmapsInPaint())
            request.commandLine = paintFolderCommandLine(paintProgram(), SkinPath);
        else
            request.why = QStringLiteral("this slot shows no bitmap");
        return request;
    }
    if (common::isSkinArchive(SkinPath)) {
        unpack(SkinPath, name, unpackFolder, request);
    } else {
        const QString folder = SkinPath.isEmpty() ? QDir::currentPath() : SkinPath;
        const std::optional<QString> found = common::findFile(folder, name);
        request.file = found.value_or(common::join(folder, name));
        if (!found && !platform::editsBitmapsInPaint())
            request.why = QStringLiteral("this skin has no %1").arg(name);
    }
    if (platform::editsBitmapsInPaint()) {
        const bool noFolder = SkinPath.isEmpty() && !request.file.isEmpty();
        request.commandLine = paintCommandLineIfThere(noFolder ? name : request.file);
    }
    return request;
}

EditRequest requestFor(const QString &file)
{
    EditRequest request;
    request.file = file;
    if (platform::editsBitmapsInPaint())
        request.commandLine = paintCommandLineIfThere(file);
    return request;
}

QString DesktopLauncher::start(const EditRequest &request)
{
    QString reason;
    if (!platform::editsBitmapsInPaint()) {
        // A request without a file starts nothing: the desktop would open a
        // folder in a file manager instead of an editor.
        if (request.file.isEmpty() || QDesktopServices::openUrl(QUrl::fromLocalFile(request.file)))
            return {};
        return QStringLiteral("No program could be started on %1").arg(common::shown(request.file));
    }
    if (request.commandLine.isEmpty()) {
        // Paint is missing: the program the user chose for the file.
        if (request.file.isEmpty() || platform::openWithUsersProgram(request.file, reason))
            return {};
        return QStringLiteral("No program could be started on %1: %2").arg(common::shown(request.file), reason);
    }
    if (platform::startWithCommandLine(paintProgram(), request.commandLine, reason))
        return {};
    return QStringLiteral("Paint could not be started with %1: %2").arg(request.commandLine, reason);
}

} // namespace viewer
