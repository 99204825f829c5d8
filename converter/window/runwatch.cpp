#include "converter/window/runwatch.h"

#include "common/archivesource.h"
#include "common/paths.h"
#include "common/skinsource.h"
#include "converter/save/skinwriter.h"
#include "picture/picture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace converter {

namespace {

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

RunWatch::RunWatch(QObject *parent)
    : QObject(parent)
{
    mSettle.setSingleShot(true);
    mSettle.setInterval(kSettleMs);
    connect(&mWatcher, &QFileSystemWatcher::fileChanged, this, &RunWatch::touched);
    connect(&mWatcher, &QFileSystemWatcher::directoryChanged, &mSettle,
            qOverload<>(&QTimer::start));
    connect(&mSettle, &QTimer::timeout, this, &RunWatch::settle);
}

void RunWatch::follow(const QString &importFile, const QString &skin)
{
    mSettle.stop();
    mTouched.clear();
    mStamps.clear();
    const bool following = !importFile.isEmpty() && !skin.isEmpty();
    mImportFile = following ? importFile : QString();
    mSkin = following ? common::withoutTrailingSeparators(skin) : QString();
    const QHash<QString, Kind> files = followedFiles();
    for (auto file = files.cbegin(); file != files.cend(); ++file)
        mStamps.insert(file.key(), stampOf(file.key()));
    watchAll(files);
}

// The import file, its template, and the skin: an archive, or each file of a
// skin folder (the files a run may load; it looks no deeper).
QHash<QString, RunWatch::Kind> RunWatch::followedFiles() const
{
    QHash<QString, Kind> files;
    if (mImportFile.isEmpty())
        return files;
    files.insert(mImportFile, Kind::ImportFile);
    files.insert(templateFor(mImportFile), Kind::Template);
    const QFileInfo skin(mSkin);
    if (skin.isDir()) {
        const QDir folder(mSkin);
        const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &name : names)
            files.insert(common::join(mSkin, name), Kind::SkinFile);
    } else if (common::isSkinArchive(mSkin)) {
        files.insert(mSkin, Kind::SkinArchive);
    }
    return files;
}

RunWatch::Stamp RunWatch::stampOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    return {true, info.size(), info.lastModified().toMSecsSinceEpoch()};
}

// Why the file seems still to be written; empty when it looks whole. A skin
// file that has gone has been removed from the skin, which a run tells; an
// import file or an archive that has gone is being replaced.
QString RunWatch::unsettled(const QString &path, Kind kind)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        if (kind == Kind::ImportFile || kind == Kind::SkinArchive)
            return QStringLiteral("%1 is not there").arg(common::shown(path));
        return {};
    }
    if (info.size() == 0)
        return QStringLiteral("%1 is empty").arg(common::shown(path));
    switch (kind) {
    case Kind::ImportFile:
    case Kind::Template:
        return {};
    case Kind::SkinArchive:
        if (const QString problem = common::skinProblem(path); !problem.isEmpty())
            return QStringLiteral("%1 cannot be read whole: %2").arg(common::shown(path), problem);
        return {};
    case Kind::SkinFile:
        break;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {}; // the run says why it cannot read it
    using Error = picture::DecodedPicture::Error;
    const picture::DecodedPicture picture = picture::decodePicture(file.readAll());
    if (picture.error == Error::Truncated || picture.error == Error::Damaged)
        return QStringLiteral("%1 is %2").arg(common::shown(path), picture.reason);
    return {};
}

// Files replaced by a rename are new files, which the system's watch of the old
// one does not see: the watch is renewed at every change, and the folders that
// hold the files are watched for such renames.
void RunWatch::watchAll(const QHash<QString, Kind> &files)
{
    QSet<QString> wanted;
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        if (QFileInfo(file.key()).isFile())
            wanted.insert(file.key());
    }
    if (!mImportFile.isEmpty()) {
        wanted.insert(folderOf(mImportFile));
        wanted.insert(QFileInfo(mSkin).isDir() ? mSkin : folderOf(mSkin));
    }
    QSet<QString> watched;
    for (const QString &path : mWatcher.files() + mWatcher.directories())
        watched.insert(path);
    const QSet<QString> gone = watched - wanted;
    if (!gone.isEmpty())
        mWatcher.removePaths(gone.values());
    QStringList added;
    for (const QString &path : wanted - watched) {
        if (QFileInfo::exists(path))
            added << path;
    }
    if (!added.isEmpty())
        mWatcher.addPaths(added);
}

void RunWatch::touched(const QString &path)
{
    mTouched.insert(path);
    mSettle.start();
}

void RunWatch::settle()
{
    const QHash<QString, Kind> files = followedFiles();
    QHash<QString, Stamp> now;
    QList<std::pair<QString, Kind>> altered;
    const auto compare = [&](const QString &path, Kind kind) {
        const Stamp stamp = stampOf(path);
        now.insert(path, stamp);
        if (stamp != mStamps.value(path) || mTouched.contains(path))
            altered.append({path, kind});
    };
    for (auto file = files.cbegin(); file != files.cend(); ++file)
        compare(file.key(), file.value());
    // A file removed from the skin folder is a change too.
    for (auto stamp = mStamps.cbegin(); stamp != mStamps.cend(); ++stamp) {
        if (!files.contains(stamp.key()))
            compare(stamp.key(), Kind::SkinFile);
    }
    watchAll(files);
    if (altered.isEmpty()) {
        mTouched.clear();
        return;
    }
    for (const auto &[path, kind] : altered) {
        if (const QString why = unsettled(path, kind); !why.isEmpty()) {
            // What the run read stays the reference, so the next change is
            // measured against it again.
            emit waiting(why);
            return;
        }
    }
    mTouched.clear();
    mStamps.clear();
    for (auto stamp = now.cbegin(); stamp != now.cend(); ++stamp) {
        if (stamp.value().exists || files.contains(stamp.key()))
            mStamps.insert(stamp.key(), stamp.value());
    }
    emit changed();
}

} // namespace converter
