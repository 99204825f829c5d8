#include "common/platform/platform.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <unistd.h>

namespace platform {
namespace {

QString systemReason(int error)
{
    return QString::fromStdString(std::generic_category().message(error));
}

// Opens the folder and syncs through it: fsync for its own entries, syncfs for
// its whole file system.
bool syncThrough(const QString &folder, int (*sync)(int), QString &reason)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        reason = systemReason(errno);
        return false;
    }
    const bool synced = sync(fd) == 0;
    if (!synced)
        reason = systemReason(errno);
    ::close(fd);
    return synced;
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

bool startWriteBack(int descriptor, QString &)
{
    // Only a start: whether it took is learnt from the sync that follows.
    ::sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
    return true;
}

bool syncFileSystem(const QString &folder, QString &reason)
{
    return syncThrough(folder, ::syncfs, reason);
}

bool syncFolder(const QString &folder, QString &reason)
{
    return syncThrough(folder, ::fsync, reason);
}

bool replaceFile(const QString &from, const QString &to, QString &reason)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    reason = systemReason(errno);
    return false;
}

std::filesystem::path filesystemPath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

QString folderReadAsFileReason()
{
    return systemReason(EISDIR);
}

int binaryStandardInput()
{
    return STDIN_FILENO;
}

bool standardErrorIsTerminal()
{
    return ::isatty(STDERR_FILENO);
}

qint64 processId()
{
    return ::getpid();
}

bool processRunning(qint64 id)
{
    // A process of another user answers EPERM: it is running all the same.
    const pid_t pid = pid_t(id);
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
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
