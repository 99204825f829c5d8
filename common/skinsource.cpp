#include "common/skinsource.h"

#include "common/archivesource.h"
#include "common/paths.h"
#include "common/platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace common {

namespace {
// No skin file is anywhere near this; a larger one is taken for a broken file
// rather than read into memory.
constexpr qint64 kMaxFileBytes = qint64(256) << 20;
} // namespace

QString SkinSource::error() const
{
    const std::optional<ReadFailure> why = failure();
    return why ? why->reason : QString();
}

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

FileRead FolderSkinSource::read(const QString &name) const
{
    QString unlisted;
    bool shortage = false;
    const auto path = findFile(mFolder, name, unlisted, &shortage);
    mShortage = mShortage || shortage;
    // A folder that could not be listed may hold it under another case.
    if (!path)
        return unlisted.isEmpty() ? missingFile()
                                  : ReadFailure{ReadFailure::Kind::NotOpened, unlisted, shortage};
    FileRead bytes = readSkinFile(*path);
    mShortage = mShortage || (!bytes && bytes.failure().shortage);
    return bytes;
}

FileRead readSkinFile(const QString &path)
{
    using Kind = ReadFailure::Kind;
    QFile file;
    QString reason;
    qint64 size = 0;
    switch (platform::openRegularFile(file, path, reason, &size)) {
    case platform::FileOpen::Opened:
        break;
    case platform::FileOpen::NotRegular:
        return ReadFailure{Kind::NotAFile, reason};
    case platform::FileOpen::Failed:
        return ReadFailure{Kind::NotOpened, reason};
    case platform::FileOpen::ShortOfResources:
        return ReadFailure{Kind::NotOpened, reason, true};
    }
    if (size > kMaxFileBytes)
        return ReadFailure{Kind::NotRead, QStringLiteral("it is larger than %1 MiB").arg(kMaxFileBytes >> 20)};
    // Read in one go, as readAll() would, by the size the opening told rather
    // than by asking the system for it again; a file that tells no size (as
    // some of the system's own do) is read to its end.
    QByteArray bytes;
    if (size > 0) {
        bytes.resize(size);
        bytes.truncate(std::max<qint64>(file.read(bytes.data(), size), 0));
    } else {
        bytes = file.readAll();
    }
    if (file.error() != QFileDevice::NoError)
        return ReadFailure{Kind::NotRead, file.errorString()};
    return bytes;
}

std::optional<QString> FolderSkinSource::pathOf(const QString &name) const
{
    QString unlisted;
    bool shortage = false;
    std::optional<QString> path = findFile(mFolder, name, unlisted, &shortage);
    mShortage = mShortage || shortage;
    return path;
}

std::optional<NameChoice> FolderSkinSource::ambiguity(const QString &name) const
{
    // The name's last component, after either separator, in the folder the
    // rest names; most names are of the skin's own folder.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1;
    const QString wanted = name.mid(cut);
    QString folder = mFolder;
    if (cut > 0) {
        const std::optional<QString> found = findFolder(mFolder, name.left(cut));
        if (!found)
            return std::nullopt;
        folder = ensureTrailingSeparator(*found);
    }
    auto listing = mListings.find(folder);
    if (listing == mListings.end()) {
        QStringList entries;
        QString unlisted;
        bool shortage = false;
        if (!platform::listFolder(folder, entries, unlisted, {}, &shortage) && shortage) {
            // Twins may be there; another look may see them.
            mShortage = true;
            return std::nullopt;
        }
        std::map<QString, QStringList> names;
        for (const QString &entry : entries)
            names[entry.toCaseFolded()] << entry;
        listing = mListings.emplace(folder, std::move(names)).first;
    }
    const auto same = listing->second.find(wanted.toCaseFolded());
    if (same == listing->second.end() || same->second.size() < 2)
        return std::nullopt;
    QStringList twins;
    for (const QString &twin : same->second)
        if (QFileInfo(folder + twin).isFile())
            twins << twin;
    if (twins.size() < 2)
        return std::nullopt;
    // In the order findFile() takes them: the one it finds first.
    std::sort(twins.begin(), twins.end(),
              [&](const QString &a, const QString &b) { return takenBefore(a, b, wanted); });
    // Named below the skin's folder, as the import file names them.
    const QString below = folder.mid(mFolder.size());
    NameChoice choice;
    for (const QString &twin : twins)
        choice.candidates << below + twin;
    choice.used = choice.candidates.front();
    return choice;
}

std::unique_ptr<SkinSource> openSkin(const QString &path)
{
    if (isSkinArchive(path))
        return std::make_unique<ArchiveSkinSource>(path);
    return std::make_unique<FolderSkinSource>(path);
}

QString noSuchPath()
{
    return QStringLiteral("no such file or folder");
}

QString reasonFor(const QString &path, const QString &systemReason)
{
    return platform::pathMissing(path) ? noSuchPath() : systemReason;
}

QString skinProblem(const QString &path)
{
    const QFileInfo info(path);
    if (platform::pathMissing(path) || !info.exists())
        return noSuchPath();
    // Listing a folder needs read permission, opening what is in it needs execute permission, so
    // both are asked.
    if (info.isDir())
        return info.isReadable() && info.isExecutable() && QDir(path).isReadable()
                   ? QString()
                   : QStringLiteral("the folder cannot be read");
    if (!isSkinArchive(path))
        return QStringLiteral("it is neither a folder nor a skin archive (%1)")
            .arg(skinArchiveEndings().join(QStringLiteral(", ")));
    return ArchiveSkinSource(path).error();
}

} // namespace common
