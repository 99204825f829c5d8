#include "support/systemreasons.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <system_error>
#endif

#ifdef _WIN32

QString systemReason(SystemFailure failure)
{
    // Windows names a missing folder apart from a missing file, and opening a
    // folder as a file is refused as any other access would be.
    const DWORD error = failure == SystemFailure::NoSuchFile     ? ERROR_FILE_NOT_FOUND
                        : failure == SystemFailure::NoSuchFolder ? ERROR_PATH_NOT_FOUND
                        : failure == SystemFailure::NotAFolder   ? ERROR_DIRECTORY
                                                                 : ERROR_ACCESS_DENIED;
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                            | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0,
                                        nullptr);
    const QString reason = QString::fromWCharArray(text, int(length)).trimmed();
    LocalFree(text);
    return reason;
}

#else

QString systemReason(SystemFailure failure)
{
    const int error = failure == SystemFailure::IsAFolder    ? EISDIR
                      : failure == SystemFailure::Denied     ? EACCES
                      : failure == SystemFailure::NotAFolder ? ENOTDIR
                                                             : ENOENT;
    return QString::fromStdString(std::generic_category().message(error));
}

#endif
