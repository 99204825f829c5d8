#include "common/platform/platform.h"
#include "common/platform/platform_os.h"

#include "common/platform/lockwaiter.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which they build on.
#include <knownfolders.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

// The system's own status of the last call that failed in this thread, finer
// than GetLastError(): a file marked for deletion is refused as "Access is
// denied." too (in ntdll, which every process has loaded).
extern "C" LONG NTAPI RtlGetLastNtStatus();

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

// Whether the system refused for want of handles, memory or quota.
bool shortOfResources(DWORD error)
{
    return error == ERROR_TOO_MANY_OPEN_FILES || error == ERROR_NOT_ENOUGH_MEMORY
           || error == ERROR_NO_SYSTEM_RESOURCES || error == ERROR_NOT_ENOUGH_QUOTA;
}

// Says so when the caller asks whether the failure was a shortage.
void tellShortage(bool *shortage, DWORD error)
{
    if (shortage)
        *shortage = shortOfResources(error);
}

// An open the system refused with that error.
FileOpen openFailed(DWORD error)
{
    return shortOfResources(error) ? FileOpen::ShortOfResources : FileOpen::Failed;
}

// A descriptor of the C library for the handle, which then owns it; -1, the
// handle closed and the C library's reason given, when it has none left.
int descriptorFor(HANDLE handle, int flags, QString &reason, FileOpen &refused)
{
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
    if (fd >= 0)
        return fd;
    const int error = errno;
    CloseHandle(handle);
    reason = QString::fromLocal8Bit(std::strerror(error));
    refused = isShortage(error) ? FileOpen::ShortOfResources : FileOpen::Failed;
    return -1;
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

// Whether the standard handle leads to a file or a pipe: a stream the parent
// redirected.
bool redirected(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return false;
    const DWORD type = GetFileType(handle);
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

// Whether the handle is a console's screen buffer, the only kind that has a
// console mode.
bool isConsole(HANDLE handle)
{
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode);
}

// The descriptors of standard output and standard error once useParentConsole()
// gave them the console: the C library's streams of a window program have
// none, and cannot be opened again on the console.
std::atomic<int> gOutput{-1};
std::atomic<int> gError{-1};

// Gives the standard stream the console the process is attached to, unless it
// leads to a device other than a console (NUL) already.
void useConsoleFor(DWORD which, std::atomic<int> &descriptor)
{
    const HANDLE handle = GetStdHandle(which);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE
        && GetFileType(handle) == FILE_TYPE_CHAR && !isConsole(handle))
        return;
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                       0, nullptr);
    if (console == INVALID_HANDLE_VALUE)
        return;
    const int opened = ::_open_osfhandle(reinterpret_cast<intptr_t>(console), _O_WRONLY | _O_BINARY);
    if (opened < 0) {
        CloseHandle(console);
        return;
    }
    SetStdHandle(which, console);
    descriptor.store(opened);
}

// Whether the console clears the rest of a line on ESC [ K: tried on a screen
// buffer of its own, which is never shown, in the mode given.
bool clearsLines(DWORD mode)
{
    const HANDLE scratch = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                                     CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (scratch == INVALID_HANDLE_VALUE)
        return false;
    static const wchar_t code[] = L"\x1b[K";
    DWORD written = 0;
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    // A console that processes the code moves its cursor nowhere; one that
    // shows it, past its three characters.
    const bool cleared = SetConsoleMode(scratch, mode)
                         && WriteConsoleW(scratch, code, DWORD(std::size(code) - 1), &written, nullptr)
                         && GetConsoleScreenBufferInfo(scratch, &info) && info.dwCursorPosition.X == 0;
    CloseHandle(scratch);
    return cleared;
}

// Windows has no SIGPIPE; a closed output stands for the same request under
// POSIX's number for it.
constexpr int kClosedOutput = 13;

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

// Whether the open file has been marked for deletion: it goes once every handle
// to it is closed, and meanwhile its name stays but no one may open it.
bool deletePending(HANDLE file)
{
    FILE_STANDARD_INFO standard = {};
    return GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard)
           && standard.DeletePending;
}

// Whether the open file is a link, or another reparse point.
bool isReparsePoint(HANDLE file)
{
    FILE_ATTRIBUTE_TAG_INFO tag = {};
    return GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag)
           && (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The status that RtlGetLastNtStatus() gives for a file marked for deletion.
constexpr LONG kStatusDeletePending = LONG(0xC0000056);

// Opens the lock file, made when missing (hidden: it is none of the user's
// files), with the right to remove it; a lock file that another user made may be
// theirs to remove only, and a lock needs no more than reading. A link (any
// reparse point) is opened itself, not followed, so that no file is made at its
// target. Nothing and GetLastError()'s code when it cannot be opened; `pending`
// tells whether it was refused because it is about to go.
HANDLE openLockFile(const std::wstring &path, DWORD &error, bool &pending)
{
    pending = false;
    for (const DWORD access : {DWORD(GENERIC_READ | DELETE), DWORD(GENERIC_READ)}) {
        const HANDLE file = CreateFileW(path.c_str(), access,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            return file;
        error = GetLastError();
        pending = error == ERROR_ACCESS_DENIED && RtlGetLastNtStatus() == kStatusDeletePending;
        if (error != ERROR_ACCESS_DENIED || pending)
            break;
    }
    return INVALID_HANDLE_VALUE;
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

QString os::writeFailureReason(bool failed)
{
    return systemReason(failed ? GetLastError() : ERROR_DISK_FULL);
}

bool os::startWriteBack(int descriptor, QString &reason)
{
    // Windows has no call that only starts the writing: the data is made
    // durable here, and the sync of the file system has nothing left to do.
    const HANDLE file = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
    if (FlushFileBuffers(file))
        return true;
    reason = systemReason(GetLastError());
    return false;
}

bool os::syncFileSystem(const QString &, QString &, bool *)
{
    // Each file's data was flushed by startWriteBack; flushing a whole volume
    // takes an administrator.
    return true;
}

bool os::syncFolder(const QString &, QString &, bool *)
{
    // Renames are made with MOVEFILE_WRITE_THROUGH: each is on disk when it
    // returns.
    return true;
}

bool os::replaceFile(const QString &from, const QString &to, QString &reason)
{
    if (MoveFileExW(systemPath(from).c_str(), systemPath(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    reason = systemReason(GetLastError());
    return false;
}

bool os::ownerOf(int, qint64 &, qint64 &)
{
    return false;
}

bool os::changeOwner(int, qint64, qint64, QString &reason)
{
    reason = systemReason(ERROR_NOT_SUPPORTED);
    return false;
}

bool os::syncFile(int descriptor, QString &reason)
{
    if (FlushFileBuffers(handleOf(descriptor)))
        return true;
    reason = systemReason(GetLastError());
    return false;
}

QString os::pathOf(int descriptor)
{
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(handleOf(descriptor), path.data(),
                                                       DWORD(path.size()), FILE_NAME_NORMALIZED);
        if (length == 0)
            return {};
        if (length < path.size()) {
            // Given with the prefix that lifts the limit on lengths (see
            // systemPath()), which Qt's paths go without.
            QString name = QString::fromWCharArray(path.data(), int(length));
            if (name.startsWith(QLatin1String("\\\\?\\UNC\\")))
                name = QLatin1String("\\\\") + name.mid(8);
            else if (name.startsWith(QLatin1String("\\\\?\\")))
                name = name.mid(4);
            return QDir::fromNativeSeparators(name);
        }
        path.resize(length);
    }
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
    return deletePending(file) ? NewFileLock::Taken : NewFileLock::Locked;
}

bool LockFile::lock(const QString &path, QString &reason, const LockWait &wait, bool *shortage)
{
    unlock();
    const std::wstring name = systemPath(path);
    LockWaiter waiter(wait);
    for (;;) {
        DWORD error = 0;
        bool pending = false;
        const HANDLE file = openLockFile(name, error, pending);
        if (file == INVALID_HANDLE_VALUE) {
            // A holder removed it and those that waited with it open have yet
            // to close it: the name is free again in a moment.
            if (pending) {
                Sleep(1);
                continue;
            }
            reason = systemReason(error);
            tellShortage(shortage, error);
            return false;
        }
        if (isReparsePoint(file)) {
            CloseHandle(file);
            reason = linkNotFollowedReason();
            return false;
        }
        // Tried without blocking, so that the wait can be told and stopped.
        while (!lockRange(file, LOCKFILE_FAIL_IMMEDIATELY)) {
            const DWORD failure = GetLastError();
            const bool held = failure == ERROR_LOCK_VIOLATION || failure == ERROR_IO_PENDING;
            if (held && waiter.pause())
                continue;
            reason = held ? QString() : systemReason(failure);
            tellShortage(shortage, 0);
            CloseHandle(file);
            return false;
        }
        // The holder we waited for removed the file before giving its lock up:
        // it goes once those waiting with it open have closed it, and the next
        // to come makes a new one, so a lock on it excludes nobody.
        if (!deletePending(file)) {
            mHandle = reinterpret_cast<qintptr>(file);
            mPath = path;
            return true;
        }
        CloseHandle(file);
    }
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

FileOpen os::openRegularFile(QFile &file, const QString &path, QString &reason, qint64 *size)
{
    // Opening a device (NUL, CON) or a pipe (\\.\pipe\x) does not wait; reading
    // from it may. A folder is not opened without FILE_FLAG_BACKUP_SEMANTICS:
    // the system refuses it ("Access is denied.").
    const HANDLE handle = CreateFileW(systemPath(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        reason = systemReason(error);
        return openFailed(error);
    }
    BY_HANDLE_FILE_INFORMATION info;
    const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
    const bool told = disk && GetFileInformationByHandle(handle, &info);
    const bool device = !disk || (told && (info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE));
    if (device) {
        CloseHandle(handle);
        reason = notRegularFileReason();
        return FileOpen::NotRegular;
    }
    // QFile takes a descriptor of the C library.
    FileOpen refused = FileOpen::Failed;
    const int fd = descriptorFor(handle, _O_RDONLY | _O_BINARY, reason, refused);
    if (fd < 0)
        return refused;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (size)
            *size = told ? qint64((quint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow) : file.size();
        return FileOpen::Opened;
    }
    reason = file.errorString();
    ::_close(fd);
    return FileOpen::Failed;
}

QString os::systemReason(int code)
{
    return platform::systemReason(DWORD(code));
}

bool os::isShortageCode(int code)
{
    return shortOfResources(DWORD(code));
}

int os::lastErrorCode()
{
    return int(GetLastError());
}

bool listFolder(const QString &folder, QStringList &names, QString &reason, const QString &prefix,
                bool *shortage)
{
    names.clear();
    WIN32_FIND_DATAW found;
    // The pattern ignores case and may match a file's short name too: it only
    // narrows what the system hands over, the prefix is checked below.
    const std::wstring pattern = systemPath(folder) + L"\\" + prefix.toStdWString() + L"*";
    const HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Nothing there (a drive's root may hold no entry at all), or no folder
        // of that name.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
            || error == ERROR_DIRECTORY || error == ERROR_INVALID_NAME)
            return true;
        reason = systemReason(error);
        tellShortage(shortage, error);
        return false;
    }
    do {
        const QString name = QString::fromWCharArray(found.cFileName);
        if (name != QLatin1String(".") && name != QLatin1String("..") && name.startsWith(prefix))
            names << name;
    } while (FindNextFileW(find, &found));
    const DWORD error = GetLastError();
    FindClose(find);
    if (error != ERROR_NO_MORE_FILES) {
        reason = systemReason(error);
        tellShortage(shortage, error);
        return false;
    }
    return true;
}

std::filesystem::path filesystemPath(const QString &path)
{
    return std::filesystem::path(path.toStdWString());
}

QString folderReadAsFileReason()
{
    return systemReason(ERROR_ACCESS_DENIED);
}

bool makeFolders(const QString &path, QString &reason)
{
    // Made one at a time from the first that is missing, so that the system
    // tells why the one that cannot be made cannot.
    QStringList missing;
    for (QString at = QDir::cleanPath(QFileInfo(path).absoluteFilePath());;) {
        const DWORD attributes = GetFileAttributesW(systemPath(at).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                reason = notAFolderReason();
                return false;
            }
            break;
        }
        missing.prepend(at);
        const QString parent = QFileInfo(at).path();
        // A drive or share that is not there: making the first folder says so.
        if (parent == at)
            break;
        at = parent;
    }
    for (const QString &folder : missing) {
        if (CreateDirectoryW(systemPath(folder).c_str(), nullptr))
            continue;
        // Made meanwhile by another run.
        if (const DWORD error = GetLastError(); error != ERROR_ALREADY_EXISTS) {
            reason = systemReason(error);
            return false;
        }
    }
    return true;
}

QString notAFolderReason()
{
    return systemReason(ERROR_DIRECTORY);
}

int binaryStandardInput()
{
    const int descriptor = ::_fileno(stdin);
    ::_setmode(descriptor, _O_BINARY);
    return descriptor;
}

QByteArrayList argumentBytes(int, char *[])
{
    return {};
}

bool namesReadAsUtf8()
{
    return GetACP() == CP_UTF8;
}

bool namesAreUtf16()
{
    return true;
}

std::optional<QStringList> wildcardMatches(const QString &argument)
{
    // The folder as the argument names it: up to its last separator, or a
    // drive's letter and colon ("C:*.wsz").
    const QString path = QDir::fromNativeSeparators(argument);
    qsizetype cut = path.lastIndexOf(QLatin1Char('/')) + 1;
    if (cut == 0 && path.size() >= 2 && path[1] == QLatin1Char(':'))
        cut = 2;
    const QString name = path.mid(cut);
    if (!name.contains(QLatin1Char('*')) && !name.contains(QLatin1Char('?')))
        return std::nullopt;
    const std::wstring pattern = systemPath(path);
    if (GetFileAttributesW(pattern.c_str()) != INVALID_FILE_ATTRIBUTES)
        return std::nullopt;
    QStringList matches;
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE)
        return matches;
    do {
        const QString match = QString::fromWCharArray(found.cFileName);
        if (match != QLatin1String(".") && match != QLatin1String(".."))
            matches << path.left(cut) + match;
    } while (FindNextFileW(find, &found));
    FindClose(find);
    std::sort(matches.begin(), matches.end(), [](const QString &a, const QString &b) {
        const int order = QString::compare(a, b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    return matches;
}

QString programName(const QString &firstArgument)
{
    QString name = QFileInfo(firstArgument).fileName();
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

bool enableLineRedrawing(int descriptor)
{
    const HANDLE out = handleOf(descriptor);
    DWORD mode = 0;
    if (!GetConsoleMode(out, &mode))
        return false;
    mode |= ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
    // A console that takes the mode may still show the codes (Wine's does):
    // only one seen to process them draws the line.
    return SetConsoleMode(out, mode) && clearsLines(mode);
}

namespace {

bool identityThrough(HANDLE file, FileIdentity &identity, QString &reason)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info)) {
        reason = systemReason(GetLastError());
        return false;
    }
    identity = {info.dwVolumeSerialNumber,
                (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                qint64((quint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow),
                qint64((quint64(info.ftLastWriteTime.dwHighDateTime) << 32)
                       | info.ftLastWriteTime.dwLowDateTime)};
    return true;
}

} // namespace

bool fileIdentity(int descriptor, FileIdentity &identity, QString &reason)
{
    return identityThrough(reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor)), identity, reason);
}

namespace {

// The file the path names, opened for its attributes alone, sharing everything,
// so that no program using the file is disturbed.
HANDLE openForAttributes(const QString &path, QString &reason)
{
    const HANDLE file = CreateFileW(systemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        reason = systemReason(GetLastError());
    return file;
}

} // namespace

bool fileIdentity(const QString &path, FileIdentity &identity, QString &reason)
{
    const HANDLE file = openForAttributes(path, reason);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool known = identityThrough(file, identity, reason);
    CloseHandle(file);
    return known;
}

PathKind kindOf(const QString &path, QString &reason)
{
    if (path.isEmpty())
        return PathKind::Missing;
    const DWORD attributes = GetFileAttributesW(systemPath(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Folder
               : (attributes & FILE_ATTRIBUTE_DEVICE)  ? PathKind::Other
                                                       : PathKind::File;
    switch (const DWORD error = GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return PathKind::Missing;
    default:
        reason = systemReason(error);
        return PathKind::Unknown;
    }
}

bool fileState(const QString &path, FileState &state, QString &reason)
{
    const HANDLE file = openForAttributes(path, reason);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    FILE_BASIC_INFO basic;
    const bool known = identityThrough(file, state.identity, reason) && GetFileInformationByHandle(file, &info)
                       && GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic);
    if (!known && reason.isEmpty())
        reason = systemReason(GetLastError());
    CloseHandle(file);
    if (!known)
        return false;
    state.changed = basic.ChangeTime.QuadPart;
    state.names = info.nNumberOfLinks;
    state.readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    return true;
}

void useParentConsole()
{
    // The streams a parent redirected to a file or a pipe stay; the others go
    // to the console of the program that started this one. Windows starts a
    // window program on no console, with no standard streams or with handles
    // of a console it is not attached to; Wine attaches it already, and then
    // the streams it has work.
    const bool outputRedirected = redirected(STD_OUTPUT_HANDLE);
    const bool errorRedirected = redirected(STD_ERROR_HANDLE);
    if ((outputRedirected && errorRedirected) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (!outputRedirected)
        useConsoleFor(STD_OUTPUT_HANDLE, gOutput);
    if (!errorRedirected)
        useConsoleFor(STD_ERROR_HANDLE, gError);
}

int standardOutput()
{
    const int console = gOutput.load();
    return console >= 0 ? console : ::_fileno(stdout);
}

int standardError()
{
    const int console = gError.load();
    return console >= 0 ? console : ::_fileno(stderr);
}

Written writeOut(int descriptor, QByteArrayView bytes, QString &reason)
{
    // Straight to the handle: the C library's errno cannot tell a closed pipe
    // from other failures. The standard streams end their lines as Windows
    // programs do; a file gets the bytes as they are.
    const HANDLE out = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
    QByteArray lines;
    if (descriptor == standardOutput() || descriptor == standardError()) {
        lines = bytes.toByteArray();
        lines.replace("\n", "\r\n");
        bytes = lines;
    }
    const char *data = bytes.data();
    for (qint64 left = bytes.size(); left > 0;) {
        DWORD written = 0;
        if (!WriteFile(out, data, DWORD(std::min<qint64>(left, 1 << 30)), &written, nullptr)) {
            // A pipe whose reader has gone: "being closed" or "ended", as Windows
            // says it, or "not connected", as Wine does.
            const DWORD error = GetLastError();
            if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE
                || error == ERROR_PIPE_NOT_CONNECTED)
                return Written::Closed;
            reason = systemReason(error);
            return Written::Failed;
        }
        if (written == 0) {
            reason = systemReason(ERROR_DISK_FULL);
            return Written::Failed;
        }
        data += written;
        left -= qint64(written);
    }
    return Written::All;
}

Written writeText(int descriptor, QStringView text, QString &reason)
{
    const HANDLE out = handleOf(descriptor);
    if (!isConsole(out))
        return writeOut(descriptor, text.toUtf8(), reason);
    // Lines end as writeOut() ends them on the standard streams.
    QString lines = text.toString();
    lines.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    const wchar_t *data = reinterpret_cast<const wchar_t *>(lines.utf16());
    for (qsizetype left = lines.size(); left > 0;) {
        // Older consoles take at most 64 KiB a call; a pair of surrogates stays
        // in one.
        qsizetype chunk = std::min<qsizetype>(left, 8192);
        if (chunk < left && QChar::isHighSurrogate(char16_t(data[chunk - 1])))
            --chunk;
        DWORD written = 0;
        if (!WriteConsoleW(out, data, DWORD(chunk), &written, nullptr)) {
            reason = systemReason(GetLastError());
            return Written::Failed;
        }
        if (written == 0) {
            reason = systemReason(ERROR_WRITE_FAULT);
            return Written::Failed;
        }
        data += written;
        left -= qsizetype(written);
    }
    return Written::All;
}

void closedOutputsFailWrites()
{
    // A write to a closed pipe fails on Windows anyway; no signal ends the
    // process.
}

qint64 processId()
{
    return qint64(GetCurrentProcessId());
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

QString userFilesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString programStateFolder(const QString &program)
{
    QString base = qEnvironmentVariable("LOCALAPPDATA");
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base + QLatin1Char('/') + program;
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

namespace {

// What the system knows of the program chosen for the ending and the verb, as
// AssocQueryString tells it; empty when it knows nothing.
QString association(const std::wstring &ending, const wchar_t *verb, ASSOCSTR what)
{
    DWORD size = 0;
    if (AssocQueryStringW(ASSOCF_INIT_IGNOREUNKNOWN, what, ending.c_str(), verb, nullptr, &size) != S_FALSE
        || size == 0)
        return {};
    std::wstring text(size, L'\0');
    if (AssocQueryStringW(ASSOCF_INIT_IGNOREUNKNOWN, what, ending.c_str(), verb, text.data(), &size) != S_OK)
        return {};
    return QString::fromWCharArray(text.c_str());
}

// The verb of the program the user chose for the ending, edit before open, and
// the name the system shows for it; none when neither has a program. A verb
// whose command names a program file that is not there (Paint, removed from the
// system, still named for editing pictures) does not count; one the system
// starts otherwise (an app of the Store) has no program file to look at.
struct UsersProgram
{
    const wchar_t *verb = nullptr;
    QString name;
};

UsersProgram usersProgram(const QString &ending)
{
    const std::wstring type = ending.toStdWString();
    for (const wchar_t *verb : {L"edit", L"open"}) {
        const QString name = association(type, verb, ASSOCSTR_FRIENDLYAPPNAME);
        if (name.isEmpty())
            continue;
        const QString program = association(type, verb, ASSOCSTR_EXECUTABLE);
        if (!program.isEmpty() && QFileInfo(program).isAbsolute() && !QFileInfo(program).isFile())
            continue;
        return {verb, name};
    }
    return {};
}

} // namespace

QString usersProgramName(const QString &ending)
{
    return usersProgram(ending).name;
}

bool openWithUsersProgram(const QString &file, QString &reason)
{
    const UsersProgram program = usersProgram(QLatin1Char('.') + QFileInfo(file).suffix());
    if (!program.verb) {
        reason = systemReason(ERROR_NO_ASSOCIATION);
        return false;
    }
    // The shell starts some programs through COM, which this thread may not
    // have set up yet.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const std::wstring path = QDir::toNativeSeparators(file).toStdWString();
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    // No box of the system's: the caller says why.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = program.verb;
    info.lpFile = path.c_str();
    info.nShow = SW_SHOWNORMAL;
    const bool started = ShellExecuteExW(&info);
    const DWORD error = GetLastError();
    if (SUCCEEDED(com))
        CoUninitialize();
    if (!started)
        reason = systemReason(error);
    return started;
}

bool startWithCommandLine(const QString &program, const QString &commandLine, QString &reason)
{
    // The command line goes to the program exactly as built; QProcess would
    // otherwise rebuild it from the program and its arguments. A program started
    // by the window in front shows in a normal window and takes the focus.
    std::wstring line = commandLine.toStdWString();
    QProcess process;
    process.setProgram(program);
    process.setCreateProcessArgumentsModifier([&line](QProcess::CreateProcessArguments *args) {
        args->applicationName = nullptr;
        args->arguments = line.data();
        args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        args->startupInfo->wShowWindow = SW_SHOWNORMAL;
    });
    if (process.startDetached())
        return true;
    reason = process.errorString();
    return false;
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

void returnFreedMemory()
{
    // Nothing to do: the Windows heap gives large free ranges back to the
    // system by itself.
}

void onStopRequest(StopHandler handler)
{
    // Where the parent made the process ignore Ctrl-C, the system never passes
    // it to the handler.
    gStopHandler.store(handler);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

int closedOutputStop()
{
    return kClosedOutput;
}

const char *stopName(int signal)
{
    switch (signal) {
    case SIGINT:
        return "Ctrl-C";
    case SIGBREAK:
        return "Ctrl-Break";
    case kClosedOutput:
        return "Broken pipe";
    default:
        return "Console closed";
    }
}

void endByStop(int signal)
{
    std::fflush(stdout);
    std::fflush(stderr);
    // A closed output: 128 and SIGPIPE's number, as POSIX shells (and those of
    // MSYS and Cygwin) show a program that SIGPIPE ended.
    if (signal == kClosedOutput)
        ExitProcess(128 + kClosedOutput);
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
