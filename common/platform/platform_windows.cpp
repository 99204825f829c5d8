#include "common/platform/platform.h"

#include <QDir>

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <io.h>
#include <windows.h>

namespace platform {
namespace {

// The system's own text for an error code of GetLastError().
QString systemReason(DWORD error)
{
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                            | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0,
                                        nullptr);
    QString reason = length > 0 ? QString::fromWCharArray(text, int(length)).trimmed()
                                : QStringLiteral("error %1").arg(error);
    LocalFree(text);
    return reason;
}

// Paths go to the system as wide characters with its own separators, so that
// any name the file system holds can be given.
std::wstring systemPath(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// Windows locks byte ranges, and a locked range cannot be read or written
// through other handles: locks are taken on one byte far past any data.
constexpr DWORD kLockOffsetHigh = 0x7fffffff;

bool lockRange(HANDLE file, DWORD flags)
{
    OVERLAPPED at = {};
    at.OffsetHigh = kLockOffsetHigh;
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | flags, 0, 1, 0, &at);
}

HANDLE handleOf(int descriptor)
{
    return reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
}

std::atomic<StopHandler> gStopHandler{nullptr};
std::atomic<bool> gStopSeen{false};

// Runs in a thread of its own that the system starts for each console event.
BOOL WINAPI onConsoleEvent(DWORD event)
{
    if (gStopSeen.exchange(true))
        return FALSE; // the second request: the system's default, ending the process
    const int signal = event == CTRL_C_EVENT       ? SIGINT
                       : event == CTRL_BREAK_EVENT ? SIGBREAK
                                                   : SIGTERM;
    if (const StopHandler handler = gStopHandler.load())
        handler(signal);
    // After a closed console the system ends the process when this returns: it
    // waits here while the batch finishes the skins it started, and ends the
    // process itself (or the system does, at the end of its grace period).
    if (signal == SIGTERM)
        Sleep(INFINITE);
    return TRUE;
}

} // namespace

qint64 writeSome(int descriptor, const char *data, qint64 length)
{
    return ::_write(descriptor, data, unsigned(std::min<qint64>(length, INT_MAX)));
}

bool startWriteBack(int descriptor, QString &reason)
{
    // Windows has no call that only starts the writing: the data is made
    // durable here, and the sync of the file system has nothing left to do.
    const HANDLE file = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
    if (FlushFileBuffers(file))
        return true;
    reason = systemReason(GetLastError());
    return false;
}

bool syncFileSystem(const QString &, QString &)
{
    // Each file's data was flushed by startWriteBack; flushing a whole volume
    // takes an administrator.
    return true;
}

bool syncFolder(const QString &, QString &)
{
    // Renames are made with MOVEFILE_WRITE_THROUGH: each is on disk when it
    // returns.
    return true;
}

bool replaceFile(const QString &from, const QString &to, QString &reason)
{
    if (MoveFileExW(systemPath(from).c_str(), systemPath(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    reason = systemReason(GetLastError());
    return false;
}

bool syncFile(int descriptor, QString &reason)
{
    if (FlushFileBuffers(handleOf(descriptor)))
        return true;
    reason = systemReason(GetLastError());
    return false;
}

NewFileLock lockNewFile(int descriptor, QString &reason)
{
    const HANDLE file = handleOf(descriptor);
    if (!lockRange(file, LOCKFILE_FAIL_IMMEDIATELY)) {
        const DWORD error = GetLastError();
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING)
            return NewFileLock::Taken;
        reason = systemReason(error);
        return NewFileLock::Refused;
    }
    // A removal that took the file between its making and this lock has marked
    // it for deletion.
    FILE_STANDARD_INFO standard = {};
    if (GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard)
        && standard.DeletePending)
        return NewFileLock::Taken;
    return NewFileLock::Locked;
}

bool LockFile::lock(const QString &path, QString &reason)
{
    unlock();
    const HANDLE file = CreateFileW(systemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        reason = systemReason(GetLastError());
        return false;
    }
    if (!lockRange(file, 0)) {
        reason = systemReason(GetLastError());
        CloseHandle(file);
        return false;
    }
    mHandle = reinterpret_cast<qintptr>(file);
    mPath = path;
    return true;
}

bool LockFile::tryLock(const QString &path)
{
    unlock();
    // A file its writer keeps open without sharing its deletion cannot be
    // opened for it: that writer is alive.
    const HANDLE file = CreateFileW(systemPath(path).c_str(), GENERIC_READ | DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    if (!lockRange(file, LOCKFILE_FAIL_IMMEDIATELY)) {
        CloseHandle(file);
        return false;
    }
    mHandle = reinterpret_cast<qintptr>(file);
    mPath = path;
    return true;
}

void LockFile::removeAndUnlock()
{
    if (mHandle != -1) {
        FILE_DISPOSITION_INFO disposition = {};
        disposition.DeleteFile = TRUE;
        SetFileInformationByHandle(reinterpret_cast<HANDLE>(mHandle), FileDispositionInfo,
                                   &disposition, sizeof disposition);
    }
    unlock();
}

void LockFile::unlock()
{
    if (mHandle != -1)
        CloseHandle(reinterpret_cast<HANDLE>(mHandle));
    mHandle = -1;
}

QStringList namesInFolder(const QString &folder)
{
    QStringList names;
    WIN32_FIND_DATAW found;
    const std::wstring pattern = systemPath(folder) + L"\\*";
    const HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        const QString name = QString::fromWCharArray(found.cFileName);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names << name;
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
}

std::filesystem::path filesystemPath(const QString &path)
{
    return std::filesystem::path(path.toStdWString());
}

bool standardErrorIsTerminal()
{
    return ::_isatty(::_fileno(stderr));
}

qint64 processId()
{
    return qint64(GetCurrentProcessId());
}

int usableProcessors()
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return std::popcount(process);
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return int(std::max<DWORD>(1, info.dwNumberOfProcessors));
}

void keepFreedMemory()
{
    // The Windows heap keeps freed blocks for later allocations by itself.
}

void onStopRequest(StopHandler handler)
{
    // Where the parent made the process ignore Ctrl-C, the system never passes
    // it to the handler.
    gStopHandler.store(handler);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

const char *stopName(int signal)
{
    switch (signal) {
    case SIGINT:
        return "Ctrl-C";
    case SIGBREAK:
        return "Ctrl-Break";
    default:
        return "Console closed";
    }
}

void endByStop(int)
{
    std::fflush(stdout);
    std::fflush(stderr);
    // The status of a console program that Ctrl-C ended (STATUS_CONTROL_C_EXIT).
    ExitProcess(0xC000013A);
}

} // namespace platform
