#include "support/notafile.h"

#ifndef Q_OS_WIN

#include <QFile>

#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool makeNotAFile(const QString &path, NotAFile kind)
{
    const QByteArray name = QFile::encodeName(path);
    if (kind == NotAFile::Fifo)
        return ::mkfifo(name.constData(), 0600) == 0;
    return ::symlink("/dev/null", name.constData()) == 0;
}

WatchedFifo::WatchedFifo(const QString &path)
    : mPath(path)
    , mMade(makeNotAFile(path, NotAFile::Fifo))
{
    if (mMade)
        mWatchdog = std::thread([this] { watch(); });
}

WatchedFifo::~WatchedFifo()
{
    {
        const std::lock_guard lock(mMutex);
        mStopping = true;
    }
    mDone.notify_all();
    if (mWatchdog.joinable())
        mWatchdog.join();
}

void WatchedFifo::watch()
{
    using namespace std::chrono_literals;
    std::unique_lock lock(mMutex);
    if (mDone.wait_for(lock, 30s, [this] { return mStopping; }))
        return;
    // From now on every reader that waits is let go: an open for writing that
    // does not wait succeeds only while a reader has the FIFO open.
    const QByteArray name = QFile::encodeName(mPath);
    while (!mDone.wait_for(lock, 100ms, [this] { return mStopping; })) {
        const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            mWaitedOn = true;
            ::close(fd);
        }
    }
}

#endif
