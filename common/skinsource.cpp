#include "common/skinsource.h"

#include "common/archivesource.h"
#include "common/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace common {

namespace {
// No skin file is anywhere near this; a larger one is taken for a broken file
// rather than read into memory.
constexpr qint64 kMaxFileBytes = qint64(256) << 20;
} // namespace

FolderSkinSource::FolderSkinSource(const QString &folder)
    : mFolder(ensureTrailingSeparator(folder))
{
}

QString FolderSkinSource::location() const
{
    return mFolder;
}

bool FolderSkinSource::contains(const QString &name) const
{
    return pathOf(name).has_value();
}

std::optional<QByteArray> FolderSkinSource::read(const QString &name) const
{
    const auto path = pathOf(name);
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

std::optional<QString> FolderSkinSource::pathOf(const QString &name) const
{
    return findFile(mFolder, name);
}

std::unique_ptr<SkinSource> openSkin(const QString &path)
{
    if (isSkinArchive(path))
        return std::make_unique<ArchiveSkinSource>(path);
    return std::make_unique<FolderSkinSource>(path);
}

QString skinProblem(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return QStringLiteral("no such file or folder");
    if (info.isDir())
        return info.isReadable() && info.isExecutable() && QDir(path).isReadable()
                   ? QString()
                   : QStringLiteral("the folder cannot be read");
    if (!isSkinArchive(path))
        return QStringLiteral("it is neither a folder nor a .wsz or .zip archive");
    return ArchiveSkinSource(path).error();
}

} // namespace common
