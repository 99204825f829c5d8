#include "viewer/keptedits.h"

#include "common/paths.h"
#include "common/safefiles.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>

namespace viewer {

namespace {

// Hidden names of our own: the record beside a copy, and the file whose lock
// tells that a window's folder is in use.
const QString kRecordName = QStringLiteral(".orlenda-copy");
const QString kInUseName = QStringLiteral(".orlenda-in-use");

const QString kArchiveKey = QStringLiteral("archive");
const QString kEntryKey = QStringLiteral("entry");
const QString kCopyKey = QStringLiteral("copy");
const QString kDigestKey = QStringLiteral("sha256");

QFileInfoList entriesOf(const QString &folder)
{
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
}

bool isPlainFile(const QFileInfo &entry)
{
    return entry.isFile() && !entry.isSymLink();
}

} // namespace

QString keptEditsFolder()
{
    return common::join(common::typed(platform::programStateFolder(QStringLiteral("Orlenda"))),
                        QStringLiteral("edits"));
}

QByteArray digestOf(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QString recordOf(const QString &copy)
{
    return common::join(QFileInfo(copy).path(), kRecordName);
}

bool writeRecord(const QString &copy, const QString &archive, const QString &entry, QByteArrayView bytes,
                 QString &reason)
{
    const QJsonObject record{
        {kArchiveKey, archive},
        {kEntryKey, entry},
        {kCopyKey, QFileInfo(copy).fileName()},
        {kDigestKey, QString::fromLatin1(digestOf(bytes))},
    };
    return common::writeFileDurably(recordOf(copy), QJsonDocument(record).toJson(QJsonDocument::Compact), reason);
}

std::optional<CopyRecord> readRecord(const QString &folder)
{
    QFile file(common::join(folder, kRecordName));
    // A record is a few hundred bytes; anything larger is none of ours.
    constexpr qint64 kLargest = 64 * 1024;
    if (!isPlainFile(QFileInfo(file)) || file.size() > kLargest || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject record = QJsonDocument::fromJson(file.readAll()).object();
    CopyRecord read{record.value(kArchiveKey).toString(), record.value(kEntryKey).toString(),
                    record.value(kCopyKey).toString(), record.value(kDigestKey).toString().toLatin1()};
    const bool sound = !read.archive.isEmpty() && !read.entry.isEmpty() && !read.copy.isEmpty()
                       && QFileInfo(read.copy).fileName() == read.copy && read.digest.size() == 64
                       && std::all_of(read.digest.cbegin(), read.digest.cend(),
                                      [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    if (!sound)
        return std::nullopt;
    return read;
}

namespace {

// Whether the file's bytes have the digest; false when it cannot be read.
bool hasDigest(const QString &path, const QByteArray &digest)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return hash.addData(&file) && hash.result().toHex() == digest;
}

} // namespace

bool holdsEdit(const QString &copy)
{
    const std::optional<CopyRecord> record = readRecord(QFileInfo(copy).path());
    return !record || record->copy != QFileInfo(copy).fileName() || !hasDigest(copy, record->digest);
}

namespace {

// Removes what the folder holds but the kept files and the folders on their way,
// collecting what would not go.
void removeAllBut(const QString &folder, const QStringList &kept, QStringList &stayed)
{
    for (const QFileInfo &entry : entriesOf(folder)) {
        const QString path = entry.filePath();
        if (kept.contains(path))
            continue;
        const QString inside = path + QLatin1Char('/');
        const bool holdsKept = std::any_of(kept.cbegin(), kept.cend(), [&](const QString &file) {
            return file.startsWith(inside);
        });
        // A link is removed, never followed.
        const bool folder = entry.isDir() && !entry.isSymLink();
        if (folder && holdsKept)
            removeAllBut(path, kept, stayed);
        else if (!(folder ? QDir(path).removeRecursively() : QFile::remove(path)))
            stayed << path;
    }
}

bool isEmptyFolder(const QString &folder)
{
    return QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

QStringList removeCopies(const QString &unpackFolder, const QStringList &kept)
{
    QStringList stayed;
    if (unpackFolder.isEmpty() || !QFileInfo(unpackFolder).isDir())
        return stayed;
    const QString folder = QDir::cleanPath(QFileInfo(unpackFolder).absoluteFilePath());
    QStringList keptFiles;
    for (const QString &file : kept) {
        const QString path = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
        if (path.startsWith(folder + QLatin1Char('/')))
            keptFiles << path << recordOf(path);
    }
    removeAllBut(folder, keptFiles, stayed);
    if (keptFiles.isEmpty() && stayed.isEmpty() && !QDir().rmdir(folder))
        stayed << folder;
    return stayed;
}

QString UnpackFolder::path()
{
    if (!mPath.isEmpty())
        return mPath;
    const QString kept = keptEditsFolder();
    // Another viewer's start may take a folder just made, before its lock is
    // taken, for one a window that is gone left empty, and remove it: then
    // another is made.
    for (int attempt = 0; attempt < 3 && mPath.isEmpty(); ++attempt) {
        QDir().mkpath(kept);
        QTemporaryDir folder(common::join(kept, QStringLiteral("XXXXXX")));
        if (!folder.isValid())
            return {};
        QString reason;
        // On a file system that takes no locks the folder serves all the same:
        // a start that cannot take its lock leaves it alone.
        if (!mInUse.lock(common::join(folder.path(), kInUseName), reason) && !QFileInfo(folder.path()).isDir())
            continue;
        folder.setAutoRemove(false);
        mPath = folder.path();
    }
    return mPath;
}

QStringList UnpackFolder::close(const QStringList &kept)
{
    if (mPath.isEmpty())
        return {};
    // In use until all else is removed, so that a start meanwhile keeps out.
    QStringList stayed = removeCopies(mPath, QStringList(kept) << common::join(mPath, kInUseName));
    mInUse.removeAndUnlock();
    if (isEmptyFolder(mPath) && !QDir().rmdir(mPath))
        stayed << mPath;
    mPath.clear();
    return stayed;
}

namespace {

// What a copy's folder holds.
struct CopyFolder
{
    QStringList edits;     // bitmaps that hold edits of the user's
    bool onlyOurs = true;  // nothing but the record and its copy, unchanged
    QDateTime lastChanged; // of what it holds
};

CopyFolder lookInto(const QString &folder)
{
    CopyFolder found;
    const std::optional<CopyRecord> record = readRecord(folder);
    for (const QFileInfo &entry : entriesOf(folder)) {
        const QDateTime modified = entry.lastModified();
        if (!found.lastChanged.isValid() || modified > found.lastChanged)
            found.lastChanged = modified;
        const QString name = entry.fileName();
        if (record && name == kRecordName)
            continue;
        if (record && name == record->copy && isPlainFile(entry) && hasDigest(entry.filePath(), record->digest))
            continue;
        found.onlyOurs = false;
        if (isPlainFile(entry) && name.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive))
            found.edits << entry.filePath();
    }
    return found;
}

// Removes the copy, then its record, then their folder, stopping at the first
// that will not go.
void removeCopyFolder(const QString &folder)
{
    const std::optional<CopyRecord> record = readRecord(folder);
    const QString copy = record ? common::join(folder, record->copy) : QString();
    if (!copy.isEmpty() && QFileInfo(copy).isFile() && !QFile::remove(copy))
        return;
    if (record && !QFile::remove(common::join(folder, kRecordName)))
        return;
    QDir().rmdir(folder);
}

// The folder of a window that is gone: its lock, when it has one, is held
// here, so that no other start looks into it meanwhile. One whose lock another
// holds, or that cannot be opened, is in use.
bool takeGoneWindowsFolder(const QString &folder, platform::LockFile &inUse)
{
    const QString lock = common::join(folder, kInUseName);
    return platform::pathMissing(lock) ? !QFileInfo(lock).isSymLink() : inUse.tryLock(lock);
}

} // namespace

QStringList tidyKeptEdits(const QString &folder)
{
    QStringList edits;
    const QDateTime removable = QDateTime::currentDateTimeUtc().addSecs(-kUnchangedCopySeconds);
    for (const QFileInfo &window : entriesOf(folder)) {
        platform::LockFile inUse;
        if (!window.isDir() || window.isSymLink() || !takeGoneWindowsFolder(window.filePath(), inUse))
            continue;
        for (const QFileInfo &copyFolder : entriesOf(window.filePath())) {
            if (!copyFolder.isDir() || copyFolder.isSymLink())
                continue;
            // What a writer that died left while it unpacked or recorded.
            common::removeLeftovers(copyFolder.filePath());
            const CopyFolder found = lookInto(copyFolder.filePath());
            edits += found.edits;
            if (found.onlyOurs && (!found.lastChanged.isValid() || found.lastChanged < removable))
                removeCopyFolder(copyFolder.filePath());
        }
        inUse.removeAndUnlock();
        if (isEmptyFolder(window.filePath()))
            QDir().rmdir(window.filePath());
    }
    return edits;
}

} // namespace viewer
