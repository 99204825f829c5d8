/*
 * Takes the place of the process's file-system probe and answers each durability or replace call
 * with nothing or a reason to fail. The probe's overrides all go through record(), which stores
 * the call with its paths normalised and then looks for a failure set by fail(). The static
 * queries work on the copy that calls() gives, so they take no lock.
 */
#include "support/filesystemcalls.h"

#include <QDir>
#include <QFileInfo>

#include <sstream>

FileSystemCalls::FileSystemCalls()
    : mPrevious(platform::setFileSystemProbe(this))
{
}

FileSystemCalls::~FileSystemCalls()
{
    // Gives the probe back to the one set before, so when two of these overlap, the later one has
    // to go first.
    platform::setFileSystemProbe(mPrevious);
}

void FileSystemCalls::fail(Kind kind, const QString &fileName, const QString &reason, int times)
{
    std::lock_guard lock(mMutex);
    mFailures.push_back({kind, fileName, reason, times});
}

std::vector<FileSystemCalls::Call> FileSystemCalls::calls() const
{
    std::lock_guard lock(mMutex);
    return mCalls;
}

QString FileSystemCalls::normal(const QString &path)
{
    QString file = QDir::fromNativeSeparators(path);
    // A trailing slash would leave QFileInfo with an empty file name; the size test keeps "/"
    // itself.
    while (file.size() > 1 && file.endsWith(QLatin1Char('/')))
        file.chop(1);
    const QFileInfo info(file);
    // A link to a folder counts as an entry of its parent, so it is named by its own name, not by
    // its target's.
    const bool folder = info.isDir() && !info.isSymLink();
    const QString parent = folder ? info.absoluteFilePath() : info.absolutePath();
    // Only the parent is resolved, so a file that does not exist yet gets its name too: with
    // /tmp/l linking to /data, /tmp/l/a.bmp becomes /data/a.bmp. The result is empty when the
    // parent is missing, and then the absolute path stands.
    QString canonical = QFileInfo(parent).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = parent;
    QString named = folder ? canonical : canonical + QLatin1Char('/') + info.fileName();
#ifdef Q_OS_WIN
    named = named.toCaseFolded();
#endif
    return named;
}

namespace {

QString folderOf(const QString &normalPath)
{
    return normalPath.left(normalPath.lastIndexOf(QLatin1Char('/')));
}

} // namespace

bool FileSystemCalls::durableBefore(const std::vector<Call> &calls, const QString &path, size_t before)
{
    const QString file = normal(path);
    const QString folder = folderOf(file);
    // Only the last writing counts: a file written again (a journal) waits for
    // a sync of its own.
    bool started = false;
    bool durable = false;
    // For the calls start a, sync file system, replace a, asking before index 2 gives true; with
    // the first two swapped it gives false, as the sync came before there was a write-back to
    // finish.
    for (size_t i = 0; i < before && i < calls.size(); ++i) {
        const Call &call = calls[i];
        if (call.kind == Kind::StartWriteBack && call.path == file) {
            started = true;
            durable = false;
        } else if (call.kind == Kind::SyncFile && call.path == file) {
            durable = true;
        } else if (call.kind == Kind::SyncFileSystem && call.path == folder && started) {
            durable = true;
        }
    }
    return durable;
}

size_t FileSystemCalls::firstCall(const std::vector<Call> &calls, Kind kind, const QString &path)
{
    const QString named = normal(path);
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].kind == kind && (kind == Kind::Replace ? calls[i].to : calls[i].path) == named)
            return i;
    return calls.size();
}

size_t FileSystemCalls::lastReplace(const std::vector<Call> &calls)
{
    // Testing before the decrement lets the unsigned index reach 0 without wrapping, and skips an
    // empty list.
    for (size_t i = calls.size(); i-- > 0;)
        if (calls[i].kind == Kind::Replace)
            return i;
    return calls.size();
}

std::string FileSystemCalls::shown(const std::vector<Call> &calls)
{
    // Indexed by the value of Kind, so the order has to match the enum's.
    static const char *const names[] = {"start write-back", "sync file", "sync file system",
                                        "sync folder", "replace"};
    std::ostringstream out;
    for (const Call &call : calls) {
        out << names[int(call.kind)] << ' ' << call.path.toStdString();
        if (call.kind == Kind::Replace)
            out << " -> " << call.to.toStdString();
        out << '\n';
    }
    return out.str();
}

std::optional<QString> FileSystemCalls::record(Kind kind, const QString &path, const QString &to)
{
    Call call{kind, normal(path), to.isEmpty() ? QString() : normal(to)};
    // Taken before the call is moved into the list.
    const QString name = QFileInfo(kind == Kind::Replace ? call.to : call.path).fileName();
    std::lock_guard lock(mMutex);
    // Stored before the failures are searched, so a call that is made to fail shows in the list as
    // well.
    mCalls.push_back(std::move(call));
    // The first match in the order of fail() wins. One set with times 2 counts 2, 1, 0 and is then
    // passed over, letting a later match answer; a negative count is never lowered.
    for (Failure &failure : mFailures)
        if (failure.kind == kind && failure.left != 0
            && (failure.fileName.isEmpty() || failure.fileName.compare(name, Qt::CaseInsensitive) == 0)) {
            if (failure.left > 0)
                --failure.left;
            return failure.reason;
        }
    return std::nullopt;
}

std::optional<QString> FileSystemCalls::startingWriteBack(const QString &file)
{
    return record(Kind::StartWriteBack, file);
}

std::optional<QString> FileSystemCalls::syncingFile(const QString &file)
{
    return record(Kind::SyncFile, file);
}

std::optional<QString> FileSystemCalls::syncingFileSystem(const QString &folder)
{
    return record(Kind::SyncFileSystem, folder);
}

std::optional<QString> FileSystemCalls::syncingFolder(const QString &folder)
{
    return record(Kind::SyncFolder, folder);
}

std::optional<QString> FileSystemCalls::replacing(const QString &from, const QString &to)
{
    return record(Kind::Replace, from, to);
}
