#include "common/platform/platform.h"
#include "common/platform/platform_os.h"

#include "common/platform/lockwaiter.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

QString systemReason(int error)
{
    return QString::fromStdString(std::generic_category().message(error));
}

// Says so when the caller asks whether the failure was a shortage.
void tellShortage(bool *shortage, int error)
{
    if (shortage)
        *shortage = isShortage(error);
}

// An open the system refused with that error.
FileOpen openFailed(int error)
{
    return isShortage(error) ? FileOpen::ShortOfResources : FileOpen::Failed;
}

// Opens the folder and syncs through it: fsync for its own entries, syncfs for
// its whole file system.
bool syncThrough(const QString &folder, int (*sync)(int), QString &reason, bool *shortage)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        reason = systemReason(error);
        tellShortage(shortage, error);
        return false;
    }
    const bool synced = sync(fd) == 0;
    if (!synced) {
        reason = systemReason(errno);
        tellShortage(shortage, 0);
    }
    ::close(fd);
    return synced;
}

// flock() locks belong to the open file, not to the process (as fcntl() locks
// do, which any close of the same file in the process would drop), and work
// across the machines that share a folder over NFS or SMB.
int lockOpen(int descriptor, int operation)
{
    int result;
    do
        result = ::flock(descriptor, operation);
    while (result != 0 && errno == EINTR);
    return result;
}

} // namespace

qint64 writeSome(int descriptor, const char *data, qint64 length)
{
    for (;;) {
        const ssize_t n = ::write(descriptor, data, size_t(length));
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

bool os::startWriteBack(int descriptor, QString &)
{
    // Only a start: whether it took is learnt from the sync that follows.
    ::sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
    return true;
}

bool os::syncFileSystem(const QString &folder, QString &reason, bool *shortage)
{
    return syncThrough(folder, ::syncfs, reason, shortage);
}

bool os::syncFolder(const QString &folder, QString &reason, bool *shortage)
{
    return syncThrough(folder, ::fsync, reason, shortage);
}

QString os::systemReason(int code)
{
    return platform::systemReason(code);
}

bool os::isShortageCode(int code)
{
    return isShortage(code);
}

int os::lastErrorCode()
{
    return errno;
}

bool os::replaceFile(const QString &from, const QString &to, QString &reason)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    reason = systemReason(errno);
    return false;
}

bool os::ownerOf(int descriptor, qint64 &owner, qint64 &group)
{
    struct stat status;
    if (::fstat(descriptor, &status) != 0)
        return false;
    owner = status.st_uid;
    group = status.st_gid;
    return true;
}

bool os::changeOwner(int descriptor, qint64 owner, qint64 group, QString &reason)
{
    if (::fchown(descriptor, owner < 0 ? uid_t(-1) : uid_t(owner), group < 0 ? gid_t(-1) : gid_t(group)) == 0)
        return true;
    reason = systemReason(errno);
    return false;
}

bool os::syncFile(int descriptor, QString &reason)
{
    if (::fdatasync(descriptor) == 0)
        return true;
    reason = systemReason(errno);
    return false;
}

QString os::writeFailureReason(bool failed)
{
    return systemReason(failed ? errno : ENOSPC);
}

QString os::pathOf(int descriptor)
{
    // Linux names each open file under /proc/self/fd.
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(descriptor);
    char path[PATH_MAX];
    const ssize_t length = ::readlink(link.constData(), path, sizeof path);
    return length > 0 && size_t(length) < sizeof path ? QFile::decodeName(QByteArray(path, length))
                                                      : QString();
}

NewFileLock lockNewFile(int descriptor, QString &reason)
{
    if (lockOpen(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return NewFileLock::Taken;
        reason = systemReason(errno);
        return NewFileLock::Refused;
    }
    // A removal that took the file between its making and this lock has
    // removed it by now: its name is gone. A file that cannot be looked at is
    // no file to write, and is ours to remove.
    struct stat status;
    if (::fstat(descriptor, &status) != 0) {
        reason = systemReason(errno);
        return NewFileLock::Refused;
    }
    return status.st_nlink == 0 ? NewFileLock::Taken : NewFileLock::Locked;
}

bool LockFile::lock(const QString &path, QString &reason, const LockWait &wait, bool *shortage)
{
    unlock();
    const QByteArray name = QFile::encodeName(path);
    LockWaiter waiter(wait);
    // A link is not followed: a dangling one would have the file made at its
    // target.
    constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;
    for (;;) {
        int fd = ::open(name.constData(), O_RDWR | O_CREAT | kFlags, 0666);
        // A lock file that another user made may be theirs to write only; a lock
        // needs no writing.
        if (fd < 0 && errno == EACCES)
            fd = ::open(name.constData(), O_RDONLY | kFlags);
        if (fd < 0) {
            const int error = errno;
            reason = error == ELOOP ? linkNotFollowedReason() : systemReason(error);
            tellShortage(shortage, error);
            return false;
        }
        // Tried without blocking, so that the wait can be told and stopped.
        while (lockOpen(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EWOULDBLOCK && waiter.pause())
                continue;
            reason = error == EWOULDBLOCK ? QString() : systemReason(error);
            tellShortage(shortage, 0);
            ::close(fd);
            return false;
        }
        // A holder removes the file before giving its lock up, and another may
        // make a new one under the name: only a lock on the file the path names
        // excludes the others.
        FileIdentity held, named;
        QString unknown;
        if (fileIdentity(fd, held, unknown) && fileIdentity(path, named, unknown)
            && sameFile(held, named)) {
            mHandle = fd;
            mPath = path;
            return true;
        }
        ::close(fd);
    }
}

bool LockFile::tryLock(const QString &path)
{
    unlock();
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    if (lockOpen(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    mHandle = fd;
    mPath = path;
    return true;
}

void LockFile::removeAndUnlock()
{
    if (mHandle >= 0)
        ::unlink(QFile::encodeName(mPath).constData());
    unlock();
}

void LockFile::unlock()
{
    if (mHandle >= 0)
        ::close(int(mHandle));
    mHandle = -1;
}

FileOpen os::openRegularFile(QFile &file, const QString &path, QString &reason, qint64 *size)
{
    // O_NONBLOCK keeps the open itself from waiting on a FIFO or a device; it
    // means nothing to a regular file, whose reads never wait for a writer, and
    // is left as it is.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        reason = systemReason(error);
        return openFailed(error);
    }
    FileOpen refused = FileOpen::Failed;
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        reason = systemReason(error);
        refused = openFailed(error);
    } else if (S_ISDIR(status.st_mode)) {
        reason = folderReadAsFileReason();
    } else if (!S_ISREG(status.st_mode)) {
        refused = FileOpen::NotRegular;
        reason = notRegularFileReason();
    } else if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (size)
            *size = qint64(status.st_size);
        return FileOpen::Opened;
    } else {
        reason = file.errorString();
    }
    ::close(fd);
    return refused;
}

bool listFolder(const QString &folder, QStringList &names, QString &reason, const QString &prefix,
                bool *shortage)
{
    names.clear();
    // Names are bytes here: a name whose bytes start with the prefix's is one
    // whose decoded name starts with the prefix, and no other is.
    const QByteArray start = QFile::encodeName(prefix);
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return true;
        reason = systemReason(error);
        tellShortage(shortage, error);
        return false;
    }
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            error = errno;
            break;
        }
        const char *name = entry->d_name;
        if (std::strncmp(name, start.constData(), size_t(start.size())) != 0)
            continue;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
            names << QFile::decodeName(name);
    }
    ::closedir(dir);
    if (error != 0) {
        reason = systemReason(error);
        tellShortage(shortage, 0);
        return false;
    }
    return true;
}

std::filesystem::path filesystemPath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

QString folderReadAsFileReason()
{
    return systemReason(EISDIR);
}

bool makeFolders(const QString &path, QString &reason)
{
    std::error_code error;
    std::filesystem::create_directories(filesystemPath(path), error);
    if (!error)
        return true;
    reason = QString::fromStdString(error.message());
    return false;
}

QString notAFolderReason()
{
    return systemReason(ENOTDIR);
}

int binaryStandardInput()
{
    return STDIN_FILENO;
}

QByteArrayList argumentBytes(int argc, char *argv[])
{
    QByteArrayList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    return arguments;
}

bool namesReadAsUtf8()
{
    return true;
}

bool namesAreUtf16()
{
    return false;
}

std::optional<QStringList> wildcardMatches(const QString &)
{
    return std::nullopt;
}

QString programName(const QString &firstArgument)
{
    return firstArgument;
}

bool enableLineRedrawing(int descriptor)
{
    return ::isatty(descriptor);
}

namespace {

FileIdentity identityOf(const struct stat &status)
{
    return {quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
            qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

} // namespace

bool fileIdentity(int descriptor, FileIdentity &identity, QString &reason)
{
    struct stat status;
    if (::fstat(descriptor, &status) != 0) {
        reason = systemReason(errno);
        return false;
    }
    identity = identityOf(status);
    return true;
}

bool fileIdentity(const QString &path, FileIdentity &identity, QString &reason)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        reason = systemReason(errno);
        return false;
    }
    identity = identityOf(status);
    return true;
}

PathKind kindOf(const QString &path, QString &reason)
{
    struct stat status;
    if (path.isEmpty())
        return PathKind::Missing;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return PathKind::Missing;
        reason = systemReason(errno);
        return PathKind::Unknown;
    }
    return S_ISDIR(status.st_mode) ? PathKind::Folder : S_ISREG(status.st_mode) ? PathKind::File : PathKind::Other;
}

bool fileState(const QString &path, FileState &state, QString &reason)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        reason = systemReason(errno);
        return false;
    }
    state = {identityOf(status), qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec,
             quint64(status.st_nlink), (status.st_mode & S_IWUSR) == 0};
    return true;
}

void useParentConsole()
{
    // A window program inherits its parent's standard streams like any other.
}

int standardOutput()
{
    return STDOUT_FILENO;
}

int standardError()
{
    return STDERR_FILENO;
}

Written writeOut(int descriptor, QByteArrayView bytes, QString &reason)
{
    const char *data = bytes.data();
    for (qint64 left = bytes.size(); left > 0;) {
        const qint64 n = writeSome(descriptor, data, left);
        if (n < 0 && errno == EPIPE)
            return Written::Closed;
        if (n <= 0) {
            // A write that takes nothing has run out of room.
            reason = systemReason(n < 0 ? errno : ENOSPC);
            return Written::Failed;
        }
        data += n;
        left -= n;
    }
    return Written::All;
}

Written writeText(int descriptor, QStringView text, QString &reason)
{
    return writeOut(descriptor, text.toUtf8(), reason);
}

void closedOutputsFailWrites()
{
    std::signal(SIGPIPE, SIG_IGN);
}

qint64 processId()
{
    return ::getpid();
}

bool mayCreateFilesIn(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    struct stat info;
    // Creating a file takes writing into the folder and passing through it.
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode)
           && ::access(path.constData(), W_OK | X_OK) == 0;
}

QString userFilesFolder()
{
    return QDir::homePath();
}

QString programStateFolder(const QString &program)
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative path is not valid there, and counts as none.
    if (!QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QLatin1Char('/') + program.toLower();
}

QStringList programFilesFolders()
{
    return {};
}

QString systemFolder()
{
    return {};
}

QString usersProgramName(const QString &)
{
    return {};
}

bool openWithUsersProgram(const QString &, QString &reason)
{
    reason = QStringLiteral("this system keeps no program for a type of file");
    return false;
}

bool startWithCommandLine(const QString &program, const QString &commandLine, QString &reason)
{
    QStringList arguments = QProcess::splitCommand(commandLine);
    if (!arguments.isEmpty())
        arguments.removeFirst();
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (process.startDetached())
        return true;
    reason = process.errorString();
    return false;
}

int usableProcessors()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

void keepFreedMemory()
{
    // Blocks handed back to the kernel come back as fresh zeroed pages, and with
    // several threads every return stops them all; kept by the allocator, they
    // are used again.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

void returnFreedMemory()
{
    malloc_trim(0);
}

void onStopRequest(StopHandler handler)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action = {};
        if (sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN)
            continue;
        action = {};
        action.sa_handler = handler;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

int closedOutputStop()
{
    return SIGPIPE;
}

const char *stopName(int signal)
{
    return strsignal(signal);
}

void endByStop(int signal)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    std::_Exit(128 + signal);
}

void prepareForEndingThreads()
{
    // A thread's thread_local objects are destroyed before their storage is
    // freed: nothing to do.
}

} // namespace platform
