/*
 * Carries the part of the platform layer that is the same on every system and hands the rest to
 * the functions in os. Calls that sync, rename, change owners or open files first ask the
 * process-wide probe, when one is set; its refusal returns at once with its reason, and the system
 * is never reached. Opening takes an error code from the probe instead of words, so that a
 * shortage can be told from other failures. The remaining functions build on the layer's own
 * primitives: whole writes from partial ones, the paced wait for a lock, and short forms of the
 * folder and path queries.
 */
#include "common/platform/platform.h"
#include "common/platform/lockwaiter.h"
#include "common/platform/platform_os.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

namespace platform {

namespace {

std::atomic<FileSystemProbe *> gProbe{nullptr};

// The probe set, if one is. Relaxed, as no program sets one; the fence, taken
// only when one is set, makes what its setter wrote before seen here.
FileSystemProbe *probe()
{
    FileSystemProbe *const set = gProbe.load(std::memory_order_relaxed);
    if (set)
        std::atomic_thread_fence(std::memory_order_acquire);
    return set;
}

// Whether the probe lets the call be made: false, and its reason, when it
// fails it.
bool letThrough(const std::optional<QString> &refusal, QString &reason)
{
    if (!refusal)
        return true;
    reason = *refusal;
    return false;
}

} // namespace

FileSystemProbe *setFileSystemProbe(FileSystemProbe *probe)
{
    // The release half pairs with the acquire fence in probe(), so a thread that sees the new
    // pointer also sees the object behind it fully set up.
    return gProbe.exchange(probe, std::memory_order_acq_rel);
}

bool startWriteBack(int descriptor, QString &reason)
{
    // The descriptor's path is looked up only when a probe is set, as && stops at a null watch.
    if (FileSystemProbe *const watch = probe();
        watch && !letThrough(watch->startingWriteBack(os::pathOf(descriptor)), reason))
        return false;
    return os::startWriteBack(descriptor, reason);
}

bool syncFile(int descriptor, QString &reason)
{
    if (FileSystemProbe *const watch = probe();
        watch && !letThrough(watch->syncingFile(os::pathOf(descriptor)), reason))
        return false;
    return os::syncFile(descriptor, reason);
}

bool syncFileSystem(const QString &folder, QString &reason, bool *shortage)
{
    if (FileSystemProbe *const watch = probe();
        watch && !letThrough(watch->syncingFileSystem(folder), reason))
        return false;
    return os::syncFileSystem(folder, reason, shortage);
}

bool syncFolder(const QString &folder, QString &reason, bool *shortage)
{
    if (FileSystemProbe *const watch = probe(); watch && !letThrough(watch->syncingFolder(folder), reason))
        return false;
    return os::syncFolder(folder, reason, shortage);
}

bool isShortage(int errorNumber)
{
    // These are numbers of the C library; codes of the system itself go through
    // os::isShortageCode() instead.
    return errorNumber == EMFILE || errorNumber == ENFILE || errorNumber == ENOMEM;
}

namespace {

// An open the probe fails with the system's error code, as the system fails it.
FileOpen refusedOpen(int code, const QString &words, QString &reason)
{
    reason = words;
    return os::isShortageCode(code) ? FileOpen::ShortOfResources : FileOpen::Failed;
}

} // namespace

FileOpen openRegularFile(QFile &file, const QString &path, QString &reason, qint64 *size)
{
    if (FileSystemProbe *const watch = probe())
        if (const int code = watch->opening(path))
            return refusedOpen(code, os::systemReason(code), reason);
    return os::openRegularFile(file, path, reason, size);
}

FileOpen createFile(QFile &file, const QString &path, Creation how, QString &reason)
{
    // Set before the probe is asked, so that the file carries its name even when the opening is
    // refused.
    file.setFileName(path);
    if (FileSystemProbe *const watch = probe())
        if (const int code = watch->opening(path))
            return refusedOpen(code, qt_error_string(code), reason);
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered
                                     | (how == Creation::New ? QIODevice::NewOnly : QIODevice::Truncate);
    if (file.open(mode))
        return FileOpen::Opened;
    // QFile's open fails with the code of the system's call that failed, and
    // words it with qt_error_string() of that code.
    const int code = os::lastErrorCode();
    reason = file.errorString();
    return os::isShortageCode(code) ? FileOpen::ShortOfResources : FileOpen::Failed;
}

bool replaceFile(const QString &from, const QString &to, QString &reason)
{
    if (FileSystemProbe *const watch = probe(); watch && !letThrough(watch->replacing(from, to), reason))
        return false;
    return os::replaceFile(from, to, reason);
}

namespace {

bool changeOwner(int descriptor, qint64 owner, qint64 group, QString &reason)
{
    if (FileSystemProbe *const watch = probe();
        watch && !letThrough(watch->changingOwner(os::pathOf(descriptor), owner, group), reason))
        return false;
    return os::changeOwner(descriptor, owner, group, reason);
}

} // namespace

void keepOwnerAndGroup(int oldDescriptor, int newDescriptor)
{
    qint64 owner = -1, group = -1;
    if (!os::ownerOf(oldDescriptor, owner, group))
        return;
    QString refused;
    // An owner of -1 stays as it is, so the second try asks for the group alone. Its result is
    // dropped, as the new file may keep what it has.
    if (!changeOwner(newDescriptor, owner, group, refused))
        changeOwner(newDescriptor, -1, group, refused);
}

bool writeAll(int descriptor, const char *data, qint64 length, QString &reason)
{
    // Each round goes on where the last stopped: if 6 of 10 bytes are taken, the next asks for 4
    // from data + 6. A length of 0 succeeds without a write, and after a failure the bytes already
    // written stay in the file.
    for (qint64 written = 0; written < length;) {
        const qint64 n = writeSome(descriptor, data + written, length - written);
        if (n <= 0) {
            // A write the disk cuts short says nothing; the system's reason is
            // that it is full.
            reason = os::writeFailureReason(n < 0);
            return false;
        }
        written += n;
    }
    return true;
}

bool LockWaiter::pause()
{
    using namespace std::chrono_literals;
    if (stopped())
        return false;
    // The flag makes the long wait told once; meanwhile() runs from the following pause on, never
    // in the one that tells it.
    if (!mTold && std::chrono::steady_clock::now() - mStart >= 1s) {
        mTold = true;
        if (mWait.onLongWait)
            mWait.onLongWait();
    } else if (mTold && mWait.meanwhile) {
        mWait.meanwhile();
    }
    // Asked again because a callback may have set the stop, which then costs no further sleep.
    if (stopped())
        return false;
    std::this_thread::sleep_for(mPause);
    // The sleeps run 1, 2, 4, 8, 16, 32 ms, then stay at 50, as 64 is cut down.
    mPause = std::min<std::chrono::milliseconds>(2 * mPause, 50ms);
    return !stopped();
}

QString linkNotFollowedReason()
{
    return QStringLiteral("a symbolic link, which is not followed");
}

QString notRegularFileReason()
{
    return QStringLiteral("not a regular file");
}

QStringList namesInFolder(const QString &folder, const QString &prefix)
{
    QStringList names;
    QString reason;
    // The result and reason are dropped, so a caller who must tell an unreadable folder from an
    // empty one needs listFolder().
    listFolder(folder, names, reason, prefix);
    return names;
}

bool pathMissing(const QString &path)
{
    QString unknown;
    // Unknown counts as not missing, so false does not prove that something is there.
    return kindOf(path, unknown) == PathKind::Missing;
}

} // namespace platform
