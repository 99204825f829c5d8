#include "common/platform/platform.h"

#include <cerrno>
#include <system_error>

namespace platform {

bool writeAll(int descriptor, const char *data, qint64 length, QString &reason)
{
    for (qint64 written = 0; written < length;) {
        const qint64 n = writeSome(descriptor, data + written, length - written);
        if (n <= 0) {
            // A write the disk cuts short says nothing; the system's reason is
            // that it is full.
            reason = QString::fromStdString(std::generic_category().message(n < 0 ? errno : ENOSPC));
            return false;
        }
        written += n;
    }
    return true;
}

QString notRegularFileReason()
{
    return QStringLiteral("not a regular file");
}

QStringList namesInFolder(const QString &folder)
{
    QStringList names;
    QString reason;
    listFolder(folder, names, reason);
    return names;
}

bool pathMissing(const QString &path)
{
    if (path.isEmpty())
        return true;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(filesystemPath(path), error);
    return status.type() == std::filesystem::file_type::not_found
           || error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

} // namespace platform
