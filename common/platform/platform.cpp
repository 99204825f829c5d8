#include "common/platform/platform.h"

#include "common/platform/lockwaiter.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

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

bool LockWaiter::pause()
{
    using namespace std::chrono_literals;
    if (stopped())
        return false;
    if (!mTold && std::chrono::steady_clock::now() - mStart >= 1s) {
        mTold = true;
        if (mWait.onLongWait)
            mWait.onLongWait();
    }
    std::this_thread::sleep_for(mPause);
    mPause = std::min<std::chrono::milliseconds>(2 * mPause, 50ms);
    return !stopped();
}

QString linkNotFollowedReason()
{
    return QStringLiteral("a symbolic link, which is not followed");
}

QString notRegularFileReason()
{
    return QStringLiteral("not a regular file");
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
