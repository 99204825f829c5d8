/*
 * Turns file system notices about bitmaps open in an editor into one signal per changed file, and
 * clears away unpacked copies. A notice marks the followed files it may concern as pending; when a
 * short timer ends, each is compared with the stamp last seen, and only a real difference is told.
 * Copies from packed skins stay listed as unsaved until they are reported written back. The
 * clearing functions work on paths alone and share no state with the watch.
 */
#include "viewer/editwatch.h"

#include "common/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace viewer {

EditWatch::EditWatch(QObject *parent)
    : QObject(parent)
{
    mSettle.setSingleShot(true);
    mSettle.setInterval(kSettleMs);
    connect(&mSettle, &QTimer::timeout, this, &EditWatch::settle);
    connect(&mWatcher, &QFileSystemWatcher::fileChanged, this, &EditWatch::look);
    connect(&mWatcher, &QFileSystemWatcher::directoryChanged, this, &EditWatch::look);
}

EditWatch::Stamp EditWatch::stampOf(const QString &file)
{
    // A missing file gets size -1, which settle() takes as "not there now".
    const QFileInfo info(file);
    return info.isFile() ? Stamp{info.lastModified(), info.size()} : Stamp{};
}

void EditWatch::follow(const HandedOver &edit)
{
    if (edit.file.isEmpty())
        return;
    mEdits.insert(edit.file, edit);
    // The stamp is the baseline: what is on disk already is not told as a change.
    mStamps.insert(edit.file, stampOf(edit.file));
    mWatcher.addPath(edit.file);
    mWatcher.addPath(QFileInfo(edit.file).path());
}

void EditWatch::look(const QString &path)
{
    // A folder's notice does not name the file, so every followed file in it becomes pending;
    // settle() drops those whose stamp is the same.
    for (auto it = mEdits.cbegin(); it != mEdits.cend(); ++it)
        if (it.key() == path || QFileInfo(it.key()).path() == path)
            mPending.insert(it.key());
    // A running timer is not restarted: notices at 0, 100 and 250 ms are handled together at 300
    // ms.
    if (!mPending.isEmpty() && !mSettle.isActive())
        mSettle.start();
}

void EditWatch::settle()
{
    // Emptied first, so that notices arriving from here on gather for the next round.
    const QSet<QString> pending = std::exchange(mPending, {});
    for (const QString &file : pending) {
        const Stamp now = stampOf(file);
        // A file renamed over the old one is a new file: watch it again.
        if (now.size >= 0 && !mWatcher.files().contains(file))
            mWatcher.addPath(file);
        // A file gone for the moment keeps its old stamp, so its replacement is compared with what
        // was last told.
        if (now.size < 0 || now == mStamps.value(file))
            continue;
        mStamps.insert(file, now);
        const HandedOver &edit = mEdits[file];
        if (edit.packed)
            mUnsaved.insert(file);
        emit changed(edit);
    }
}

void EditWatch::stopFollowingIn(const QString &folder)
{
    // With the separator, "/a/b" does not match "/a/bc". Only watches are dropped; the lists of
    // copies still answer.
    const QString inside = common::ensureTrailingSeparator(folder);
    QStringList watched;
    for (const QString &path : mWatcher.files() + mWatcher.directories())
        if (path == folder || path.startsWith(inside))
            watched << path;
    if (!watched.isEmpty())
        mWatcher.removePaths(watched);
}

QStringList EditWatch::unsavedCopies() const
{
    // Sorted because a hash has no fixed order.
    QStringList files(mUnsaved.cbegin(), mUnsaved.cend());
    files.sort();
    return files;
}

QStringList EditWatch::handedCopies() const
{
    QStringList files;
    for (auto it = mEdits.cbegin(); it != mEdits.cend(); ++it)
        if (it->packed)
            files << it.key();
    files.sort();
    return files;
}

QString EditWatch::copyOf(const QString &skin, const QString &name) const
{
    for (auto it = mEdits.cbegin(); it != mEdits.cend(); ++it)
        if (it->packed && it->skin == skin && it->name == name && QFileInfo(it.key()).isFile())
            return it.key();
    return {};
}

void EditWatch::setWrittenBack(const QString &file, const PackedOrigin &origin)
{
    mUnsaved.remove(file);
    if (const auto edit = mEdits.find(file); edit != mEdits.end())
        edit->origin = origin;
}

namespace {

// Removes what the folder holds but the kept files and the folders on their way,
// collecting what would not go.
void removeAllBut(const QString &folder, const QStringList &kept, QStringList &stayed)
{
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString path = entry.filePath();
        if (kept.contains(path))
            continue;
        // For a kept "/t/x/a.bmp", the folder "/t/x" is entered and stays, while "/t/y" goes
        // whole.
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

} // namespace

QStringList removeCopies(const QString &unpackFolder, const QStringList &kept)
{
    QStringList stayed;
    if (unpackFolder.isEmpty() || !QFileInfo(unpackFolder).isDir())
        return stayed;
    // Paths are compared as text, so both sides are made absolute and clean.
    const QString folder = QDir::cleanPath(QFileInfo(unpackFolder).absoluteFilePath());
    QStringList keptFiles;
    for (const QString &file : kept) {
        const QString path = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
        if (path.startsWith(folder + QLatin1Char('/')))
            keptFiles << path;
    }
    removeAllBut(folder, keptFiles, stayed);
    // rmdir() takes only an empty folder, so it is not tried when anything is left inside.
    if (keptFiles.isEmpty() && stayed.isEmpty() && !QDir().rmdir(folder))
        stayed << folder;
    return stayed;
}

QString keptEditsFolder()
{
#ifdef Q_OS_WIN
    QString base = qEnvironmentVariable("LOCALAPPDATA");
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return common::join(common::typed(base), QStringLiteral("Orlenda/edits"));
#else
    // Unset reads as empty, which is not absolute either, so it also gets the default.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative path is not valid there, and counts as none.
    if (!QDir::isAbsolutePath(base))
        base = common::join(QDir::homePath(), QStringLiteral(".local/state"));
    return common::join(base, QStringLiteral("orlenda/edits"));
#endif
}

} // namespace viewer
