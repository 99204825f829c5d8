#include "common/platform/platform.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <io.h>
#include <windows.h>
// After windows.h, which they build on.
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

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
// any name the file system holds can be given. A path of MAX_PATH characters
// or more goes with the prefix that lifts that limit ("\\?\", "\\?\UNC\"
// for a share); with it the system takes the path as it stands, so it is made
// absolute and clean first.
std::wstring systemPath(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    if (native.size() < MAX_PATH || native.startsWith(QLatin1String("\\\\?\\"))
        || native.startsWith(QLatin1String("\\\\.\\")))
        return native.toStdWString();
    const QString absolute =
        QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    const QString prefixed = absolute.startsWith(QLatin1String("\\\\"))
                                 ? QLatin1String("\\\\?\\UNC\\") + absolute.mid(2)
                                 : QLatin1String("\\\\?\\") + absolute;
    return prefixed.toStdWString();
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

namespace {

QString knownFolder(REFKNOWNFOLDERID id)
{
    wchar_t *path = nullptr;
    QString folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)))
        folder = QString::fromWCharArray(path);
    CoTaskMemFree(path);
    return folder;
}

} // namespace

namespace {

// Whether the process's own token is granted `access` to what the security
// descriptor guards.
bool granted(PSECURITY_DESCRIPTOR descriptor, DWORD access)
{
    HANDLE process = nullptr, token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, &process))
        return false;
    // The check takes a token as a thread impersonating the process holds it.
    const bool duplicated = DuplicateToken(process, SecurityImpersonation, &token);
    CloseHandle(process);
    if (!duplicated)
        return false;
    GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                               FILE_ALL_ACCESS};
    MapGenericMask(&access, &mapping);
    PRIVILEGE_SET privileges;
    DWORD privilegesLength = sizeof privileges;
    DWORD grantedAccess = 0;
    BOOL allowed = FALSE;
    const BOOL checked = AccessCheck(descriptor, token, access, &mapping, &privileges,
                                     &privilegesLength, &grantedAccess, &allowed);
    CloseHandle(token);
    return checked && allowed;
}

} // namespace

bool mayCreateFilesIn(const QString &folder)
{
    const std::wstring path = systemPath(folder);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    const SECURITY_INFORMATION parts =
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD size = 0;
    GetFileSecurityW(path.c_str(), parts, nullptr, 0, &size);
    if (size == 0)
        return false;
    std::vector<BYTE> descriptor(size);
    if (!GetFileSecurityW(path.c_str(), parts, descriptor.data(), size, &size))
        return false;
    return granted(descriptor.data(), FILE_ADD_FILE);
}

QStringList programFilesFolders()
{
    QStringList folders;
    // A 32-bit system names one folder for both.
    for (const QString &folder : {knownFolder(FOLDERID_ProgramFiles), knownFolder(FOLDERID_ProgramFilesX86)})
        if (!folder.isEmpty() && !folders.contains(folder, Qt::CaseInsensitive))
            folders << folder;
    return folders;
}

QString systemFolder()
{
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    return length > 0 && length < MAX_PATH ? QString::fromWCharArray(folder, int(length)) : QString();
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
