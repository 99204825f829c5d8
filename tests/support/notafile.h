#pragma once

#include <QString>

#include <QtGlobal>

#ifndef Q_OS_WIN

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// What can stand where a file is looked for and be none. POSIX systems only:
// Windows keeps no FIFOs or devices in its folders.
enum class NotAFile {
    Fifo,   // with no writer: opened as a file, it waits for one
    Device, // a link to /dev/null, a character device
};

// Makes one at the path; false when the system refuses.
bool makeNotAFile(const QString &path, NotAFile kind);

// A FIFO for a test that reads in its own process, where a reader waiting on it
// would hang the test. Should one wait on it for half a minute, the FIFO is
// opened for writing and closed again, which ends the wait (the reader finds it
// empty), and waitedOn() says so: the test fails instead of hanging.
class WatchedFifo
{
public:
    explicit WatchedFifo(const QString &path);
    ~WatchedFifo();
    WatchedFifo(const WatchedFifo &) = delete;
    WatchedFifo &operator=(const WatchedFifo &) = delete;

    bool made() const { return mMade; }
    bool waitedOn() const { return mWaitedOn.load(); }

private:
    void watch();

    QString mPath;
    bool mMade = false;
    std::atomic<bool> mWaitedOn{false};
    std::mutex mMutex;
    std::condition_variable mDone;
    bool mStopping = false;
    std::thread mWatchdog;
};

#endif
