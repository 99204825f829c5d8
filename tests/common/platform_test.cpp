#include "common/platform/platform.h"
#include "support/fixtures.h"
#include "support/notafile.h"
#include "support/systemreasons.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

// Threads that matched a regular expression end without harm, round after round,
// as the batch's workers do (the test's main readies the process as the programs'
// do). On Windows, before that, the end of such a thread crashed the program.
TEST(EndingThreads, ThreadsThatMatchedAPatternEndCleanly)
{
    const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    for (int round = 0; round < 20; ++round) {
        std::vector<qsizetype> parts(4);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&parts, &separators, t] {
                parts[size_t(t)] = QStringLiteral("a/b\\c").split(separators).size() + t;
            });
        for (std::thread &thread : threads)
            thread.join();
        EXPECT_EQ(parts, (std::vector<qsizetype>{3, 4, 5, 6})) << "round " << round;
    }
}

// Only a regular file is opened for reading, and what is none is refused at once
// with the reason: a FIFO with no writer, a device, a folder. The file opened
// reads as a file does.
TEST(OpenRegularFile, OpensRegularFilesAndRefusesTheRestWithoutWaiting)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("file.txt"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write("line one\nline two\n") == 18);
    }
    QFile opened;
    QString reason;
    ASSERT_EQ(platform::openRegularFile(opened, file, reason), platform::FileOpen::Opened)
        << reason.toStdString();
    EXPECT_EQ(opened.size(), 18);
    EXPECT_EQ(opened.readLine(), QByteArray("line one\n"));
    EXPECT_EQ(opened.readAll(), QByteArray("line two\n"));
    EXPECT_TRUE(opened.atEnd());

    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
#ifndef Q_OS_WIN
    const WatchedFifo fifo(dir.filePath(QStringLiteral("fifo")));
    ASSERT_TRUE(fifo.made());
    const QString device = dir.filePath(QStringLiteral("device"));
    ASSERT_TRUE(makeNotAFile(device, NotAFile::Device));
#endif
    struct Case
    {
        const char *name;
        QString path;
        platform::FileOpen result;
        QString reason;
    };
    const Case cases[] = {
        {"a folder", folder, platform::FileOpen::Failed, platform::folderReadAsFileReason()},
        {"nothing", dir.filePath(QStringLiteral("none")), platform::FileOpen::Failed,
         systemReason(SystemFailure::NoSuchFile)},
#ifdef Q_OS_WIN
        {"the null device", QStringLiteral("NUL"), platform::FileOpen::NotRegular,
         platform::notRegularFileReason()},
#else
        {"a FIFO", dir.filePath(QStringLiteral("fifo")), platform::FileOpen::NotRegular,
         platform::notRegularFileReason()},
        {"a link to a character device", device, platform::FileOpen::NotRegular,
         platform::notRegularFileReason()},
#endif
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile refused;
        QString why;
        EXPECT_EQ(platform::openRegularFile(refused, c.path, why), c.result);
        EXPECT_EQ(why, c.reason);
        EXPECT_FALSE(refused.isOpen());
    }
#ifndef Q_OS_WIN
    EXPECT_FALSE(fifo.waitedOn());
#endif
}
