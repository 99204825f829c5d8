/*
 * Maps each kind of failure to the platform's error code, and that code to the system's text.
 * systemReason() asks systemCode() for its number, so the two agree on every failure.
 */
#include "support/systemreasons.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <system_error>
#endif

#ifdef _WIN32

int systemCode(SystemFailure failure)
{
    // Windows names a missing folder apart from a missing file, and opening a
    // folder as a file is refused as any other access would be.
    switch (failure) {
    case SystemFailure::NoSuchFile:
        return ERROR_FILE_NOT_FOUND;
    case SystemFailure::NoSuchFolder:
        return ERROR_PATH_NOT_FOUND;
    case SystemFailure::NotAFolder:
        return ERROR_DIRECTORY;
    case SystemFailure::TooManyOpenFiles:
        return ERROR_TOO_MANY_OPEN_FILES;
    // Both share the return after the switch; without a default label, a compiler can warn of a
    // failure that has no case.
    case SystemFailure::IsAFolder:
    case SystemFailure::Denied:
        break;
    }
    return ERROR_ACCESS_DENIED;
}

QString systemReason(SystemFailure failure)
{
    wchar_t *text = nullptr;
    // The system allocates the text and stores its address in `text`, hence the cast; LocalFree()
    // must release it. Placeholders in the message stay as they are, since no arguments are
    // passed.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                            | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, DWORD(systemCode(failure)), 0,
                                        reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    // A failed lookup gives length 0 and so an empty reason; trimming drops the line break that
    // system messages end in.
    const QString reason = QString::fromWCharArray(text, int(length)).trimmed();
    LocalFree(text);
    return reason;
}

#else

int systemCode(SystemFailure failure)
{
    switch (failure) {
    case SystemFailure::IsAFolder:
        return EISDIR;
    case SystemFailure::Denied:
        return EACCES;
    case SystemFailure::TooManyOpenFiles:
        return EMFILE;
    case SystemFailure::NotAFolder:
        return ENOTDIR;
    case SystemFailure::NoSuchFile:
    case SystemFailure::NoSuchFolder:
        break;
    }
    return ENOENT;
}

QString systemReason(SystemFailure failure)
{
    return QString::fromStdString(std::generic_category().message(systemCode(failure)));
}

#endif
