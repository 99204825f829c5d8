#pragma once

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <unistd.h>

// A tmpfs of the given size, for saves that meet a full or read-only disk;
// unmounted when it goes. Mounting needs root: elsewhere mounted() is false.
class SmallDisk
{
public:
    explicit SmallDisk(int kilobytes)
    {
        mPath = mDir.path() + "/disk";
        QDir().mkpath(mPath);
        mMounted = geteuid() == 0
                   && run("mount", {"-t", "tmpfs", "-o", QStringLiteral("size=%1k").arg(kilobytes),
                                    "tmpfs", mPath});
    }
    ~SmallDisk()
    {
        if (mMounted)
            run("umount", {mPath});
    }
    bool mounted() const { return mMounted; }
    bool makeReadOnly() { return run("mount", {"-o", "remount,ro", mPath}); }
    const QString &path() const { return mPath; }

private:
    static bool run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.start(program, arguments);
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
               && process.exitCode() == 0;
    }

    QTemporaryDir mDir;
    QString mPath;
    bool mMounted = false;
};
