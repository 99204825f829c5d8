#pragma once

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

// Empty when the program ran and ended well; else what it said, or why it did
// not run.
inline QString failureOf(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return process.errorString();
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return {};
    const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return said.isEmpty() ? QStringLiteral("%1 failed").arg(program) : said;
}

// A tmpfs of the given size, for saves that meet a full or read-only disk;
// unmounted when it goes. Mounting needs root: elsewhere mounted() is false and
// whyNotMounted() says so, or gives mount's own words.
class SmallDisk
{
public:
    explicit SmallDisk([[maybe_unused]] int kilobytes)
    {
        mPath = mDir.path() + "/disk";
        QDir().mkpath(mPath);
        const QString failure =
#ifdef Q_OS_WIN
            QStringLiteral("tmpfs is a Linux file system, and Windows makes a small volume only "
                           "for an administrator, from a virtual disk (which Wine does not "
                           "attach)");
#else
            geteuid() != 0 ? QStringLiteral("it needs root")
                           : failureOf("mount", {"-t", "tmpfs", "-o",
                                                 QStringLiteral("size=%1k").arg(kilobytes), "tmpfs", mPath});
#endif
        mMounted = failure.isEmpty();
        mWhyNotMounted = "cannot mount a small tmpfs: " + failure;
    }
    ~SmallDisk()
    {
        if (mMounted)
            failureOf("umount", {mPath});
    }
    bool mounted() const { return mMounted; }
    std::string whyNotMounted() const { return mWhyNotMounted.toStdString(); }
    bool makeReadOnly() { return failureOf("mount", {"-o", "remount,ro", mPath}).isEmpty(); }
    const QString &path() const { return mPath; }

private:
    QTemporaryDir mDir;
    QString mPath;
    bool mMounted = false;
    QString mWhyNotMounted;
};

// A file bound over itself (mount --bind), a mount point that no rename moves or
// replaces ("Device or resource busy"), its bytes unchanged; unbound when it
// goes. Binding needs root, as mounting does.
class PinnedFile
{
public:
    explicit PinnedFile(const QString &path)
        : mPath(path)
    {
#ifdef Q_OS_WIN
        mWhyNotPinned = QStringLiteral("bind mounts are a Linux matter");
#else
        mWhyNotPinned = geteuid() != 0 ? QStringLiteral("it needs root")
                                       : failureOf("mount", {"--bind", path, path});
#endif
        mPinned = mWhyNotPinned.isEmpty();
        mWhyNotPinned = "cannot bind a file over itself: " + mWhyNotPinned;
    }
    ~PinnedFile()
    {
        if (mPinned)
            failureOf("umount", {mPath});
    }
    bool pinned() const { return mPinned; }
    std::string whyNotPinned() const { return mWhyNotPinned.toStdString(); }

private:
    QString mPath;
    bool mPinned = false;
    QString mWhyNotPinned;
};
