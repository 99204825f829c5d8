#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>
#include <utility>

namespace platform {

// Files. Descriptors are those of QFileDevice::handle().

// Writes up to `length` bytes to the open file, going on where the system was
// interrupted: the number written, 0 when the disk takes no more, or -1 with
// errno set.
qint64 writeSome(int descriptor, const char *data, qint64 length);

// Starts moving a written file's data to disk without waiting for it, so that
// one syncFileSystem() later makes the data of many files durable. Where the
// system has no such call the data is made durable here. False and the
// system's reason when that fails.
bool startWriteBack(int descriptor, QString &reason);

// Makes the data written on the folder's file system durable.
bool syncFileSystem(const QString &folder, QString &reason);

// Makes the renames made in the folder last across a power cut.
bool syncFolder(const QString &folder, QString &reason);

// Renames `from` to `to` in one step, replacing a file named `to`: a reader sees
// the old file or the new one, never none. False and the system's reason when
// the rename cannot be made.
bool replaceFile(const QString &from, const QString &to, QString &reason);

// Makes an open file's data durable now (one file, where syncFileSystem()
// would wait for every file of its file system).
bool syncFile(int descriptor, QString &reason);

// Locks on files, which processes take to tell each other that a file is in
// use. A lock belongs to the open file it was taken through, not to the
// process: two opens of one file exclude each other in one process too. It goes
// when that file is closed or the process ends, however it ends. The lock is
// advisory: reading and writing the file are not hindered by it.

// What became of the lock of a file this process has just made.
enum class NewFileLock {
    Locked,  // held until the file is closed
    Taken,   // a removal of left-over files took the file meanwhile: make another
    Refused, // the system takes no lock on this file system (its reason given)
};
NewFileLock lockNewFile(int descriptor, QString &reason);

// A lock file: opened, then locked. The lock goes with the object.
class LockFile
{
public:
    LockFile() = default;
    LockFile(const LockFile &) = delete;
    LockFile &operator=(const LockFile &) = delete;
    LockFile(LockFile &&other) noexcept
        : mHandle(std::exchange(other.mHandle, -1))
        , mPath(std::move(other.mPath))
    {
    }
    ~LockFile() { unlock(); }

    // Made when missing (and kept, so that processes on any machine that
    // shares the folder meet on the same file), then locked, waiting while
    // another holds the lock. False and the system's reason when the file
    // cannot be opened or locked.
    bool lock(const QString &path, QString &reason);
    // An existing file's lock, taken without waiting: false when another holds
    // it (see lockNewFile) or the file cannot be opened.
    bool tryLock(const QString &path);
    // Removes the file whose lock this holds, then gives the lock up.
    void removeAndUnlock();
    void unlock();

private:
    qintptr mHandle = -1;
    QString mPath;
};

// The names in a folder (not "." and ".."), read in one pass without looking
// at each entry; empty when the folder cannot be read.
QStringList namesInFolder(const QString &folder);

// The path as the C++ library's file functions take it.
std::filesystem::path filesystemPath(const QString &path);

// Whether standard error goes to a terminal (or console) rather than a file
// or a pipe.
bool standardErrorIsTerminal();

// Processes.

qint64 processId();

// The processors this process may run on.
int usableProcessors();

// Freed memory is kept by the allocator for the next allocations rather than
// handed back to the system at once: for a program that allocates and frees
// large blocks again and again, from several threads.
void keepFreedMemory();

// Stop requests: Ctrl-C, and the polite requests to end of the system (a closed
// terminal or console, SIGTERM), each named by a signal number.
using StopHandler = void (*)(int signal);

// Calls the handler at the first stop request; a second has its usual effect
// at once. A request the caller's parent chose to ignore stays ignored. The
// handler may run in a signal handler or another thread: it sets flags only.
void onStopRequest(StopHandler handler);

// The request in the system's words ("Interrupt").
const char *stopName(int signal);

// Ends the process as the stop request ends a program left to it, so that a
// script or a shell running it knows how it ended.
[[noreturn]] void endByStop(int signal);

} // namespace platform
