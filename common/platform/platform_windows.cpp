#include "common/platform/platform.h"

#include <QDir>

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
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

std::filesystem::path filesystemPath(const QString &path)
{
    return std::filesystem::path(path.toStdWString());
}

QString folderReadAsFileReason()
{
    return systemReason(ERROR_ACCESS_DENIED);
}

int binaryStandardInput()
{
    const int descriptor = ::_fileno(stdin);
    ::_setmode(descriptor, _O_BINARY);
    return descriptor;
}

bool standardErrorIsTerminal()
{
    return ::_isatty(::_fileno(stderr));
}

qint64 processId()
{
    return qint64(GetCurrentProcessId());
}

bool processRunning(qint64 id)
{
    if (id <= 0 || id > qint64(ULONG_MAX))
        return false;
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(id));
    if (!process)
        // A process of another user may refuse to be opened: it is running.
        return GetLastError() == ERROR_ACCESS_DENIED;
    // A process that ended stays openable while anyone holds a handle to it.
    DWORD status = 0;
    const bool running = GetExitCodeProcess(process, &status) && status == STILL_ACTIVE;
    CloseHandle(process);
    return running;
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

void prepareForEndingThreads()
{
    // Qt reads this once, when it compiles the first pattern of the process.
    // Read by Qt only: a program started from here gets it too, harmlessly.
    qputenv("QT_ENABLE_REGEXP_JIT", "0");
}

} // namespace platform
