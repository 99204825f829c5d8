#include "common/platform/platform.h"
#include "support/filesystemcalls.h"
#include "support/windowsprograms.h"
#include "support/fixtures.h"
#include "support/notafile.h"
#include "support/refusedopens.h"
#include "support/systemreasons.h"

#include "support/systemreasons.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <QtCore/qtestsupport_core.h>

#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

// How many of this process's open files are the one the path names, where the
// system tells (Linux); -1 elsewhere.
int opensOf(const QString &path)
{
#ifdef Q_OS_LINUX
    const QString file = QFileInfo(path).canonicalFilePath();
    int opens = 0;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo &link : descriptors.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (link.symLinkTarget() == file)
            ++opens;
    return opens;
#else
    Q_UNUSED(path);
    return -1;
#endif
}

} // namespace

// Threads (each lock its own open file, as processes' are) take one lock file
// over and over, each removing it as it gives the lock up: never are two inside
// at once, though those waiting had opened a file that is gone when they get
// its lock, and when all are done no file is left.
TEST(LockFile, RemovedOnUnlockItStillExcludesAndLeavesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral(".lock"));
    constexpr int kThreads = 4;
    constexpr int kRounds = 300;
    std::atomic<int> inside{0}, overlaps{0}, entered{0}, failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            QRandomGenerator random(quint32(1000 + t));
            for (int round = 0; round < kRounds; ++round) {
                platform::LockFile lock;
                QString reason;
                if (!lock.lock(path, reason)) {
                    ++failed;
                    continue;
                }
                if (inside.fetch_add(1) != 0)
                    ++overlaps;
                ++entered;
                // Long enough for the others to open the file and wait on it.
                for (int spin = int(random.bounded(50)); spin >= 0; --spin)
                    std::this_thread::yield();
                inside.fetch_sub(1);
                lock.removeAndUnlock();
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(entered, kThreads * kRounds);
    EXPECT_EQ(overlaps, 0);
    EXPECT_FALSE(QFileInfo::exists(path));
}

// A lock taken on a file that its holder removed while it was waited for ends
// on the file that stands under the name then: held there, so that no one
// else takes it, and once given up, taken by the next or gone.
TEST(LockFile, ALockOnAFileRemovedMeanwhileIsTakenOnTheOneThere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral(".lock"));
    platform::LockFile first;
    QString reason;
    ASSERT_TRUE(first.lock(path, reason)) << reason.toStdString();
    platform::LockFile second;
    std::atomic<bool> taken{false};
    std::thread waiter([&] {
        QString why;
        taken = second.lock(path, why);
    });
    // Once the waiter has the file open, it waits on the lock of the file
    // about to be removed.
    if (opensOf(path) >= 0)
        while (opensOf(path) < 2)
            std::this_thread::yield();
    first.removeAndUnlock();
    waiter.join();
    ASSERT_TRUE(taken);
    EXPECT_TRUE(QFileInfo::exists(path));
    platform::LockFile third;
    EXPECT_FALSE(third.tryLock(path));
    second.unlock();
    if (QFileInfo::exists(path)) {
        EXPECT_TRUE(third.tryLock(path));
        third.removeAndUnlock();
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}

// A lock file that cannot be opened is refused at once, with the system's reason.
TEST(LockFile, ALockFileThatCannotBeOpenedIsRefusedWithTheSystemsReason)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    struct Case
    {
        const char *name;
        QString path;
        SystemFailure failure;
    };
    const std::vector<Case> cases = {
        {"in a missing folder", dir.filePath(QStringLiteral("missing/.lock")), SystemFailure::NoSuchFolder},
        {"a folder", dir.filePath(QStringLiteral("folder")), SystemFailure::IsAFolder},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        platform::LockFile lock;
        QString reason;
        EXPECT_FALSE(lock.lock(c.path, reason));
        EXPECT_EQ(reason, systemReason(c.failure));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("folder")}));
}

// A lock file that is a symbolic link is not followed: refused with the reason,
// and nothing is made where it points, whether that is there or not.
TEST(LockFile, ALinkIsRefusedAndNothingIsMadeAtItsTarget)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target"));
    const QString link = dir.filePath(QStringLiteral(".lock"));
    if (!linkFile(target, link))
        GTEST_SKIP() << "the system makes no symbolic link here";
    for (const bool targetThere : {false, true}) {
        SCOPED_TRACE(targetThere ? "to a file" : "dangling");
        if (targetThere)
            writeFile(target, "the target's bytes");
        platform::LockFile lock;
        QString reason;
        EXPECT_FALSE(lock.lock(link, reason));
        EXPECT_EQ(reason, platform::linkNotFollowedReason());
        EXPECT_EQ(QFileInfo::exists(target), targetThere);
        if (targetThere) {
            EXPECT_EQ(readFile(target), QByteArray("the target's bytes"));
        }
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
}

// A lock another holds is waited for: the wait is told once it has lasted a
// while, and ends with the lock when the holder gives it up, or without it,
// and with no reason, once the stop is set. The holder is another open of the
// file, which excludes as another process does.
TEST(LockFile, AWaitIsToldAndEndsWithTheLockOrByTheStop)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral(".lock"));
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped" : "given up");
        platform::LockFile holder;
        QString reason;
        ASSERT_TRUE(holder.lock(path, reason)) << reason.toStdString();
        std::atomic<bool> stop{false};
        std::atomic<int> told{0};
        platform::LockWait wait{[&] {
                                    ++told;
                                    if (stopped)
                                        stop = true;
                                },
                                &stop, {}};
        platform::LockFile waiter;
        std::atomic<bool> taken{false};
        QString why = QStringLiteral("unset");
        std::thread waiting([&] { taken = waiter.lock(path, why, wait); });
        if (!stopped) {
            while (told == 0)
                std::this_thread::yield();
            holder.removeAndUnlock();
        }
        waiting.join();
        EXPECT_EQ(told, 1);
        EXPECT_EQ(taken, !stopped);
        if (stopped) {
            EXPECT_TRUE(why.isEmpty()) << why.toStdString();
            // The holder still holds it.
            platform::LockFile other;
            EXPECT_FALSE(other.tryLock(path));
        }
        waiter.removeAndUnlock();
        holder.removeAndUnlock();
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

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

// A folder is listed whole, or only for the names that start with a prefix, case
// and all: a name holding the prefix elsewhere, or starting with it in another
// case, or with a part of it, is not one of them; folders are names too.
TEST(ListFolder, ListsEveryNameOrThoseThatStartWithThePrefix)
{
    QTemporaryDir dir;
    const QStringList files = {".trelvane-1-00ff.tmp", ".trelvane.lock", ".Trelvane-2.tmp",
                               "x.trelvane", ".trelvan", "plain.bmp"};
    for (const QString &name : files)
        writeFile(dir.filePath(name), "x");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral(".trelvane-folder")));
    struct Case
    {
        const char *name;
        QString prefix;
        QStringList names;
    };
    const Case cases[] = {
        {"no prefix", {}, files + QStringList{".trelvane-folder"}},
        {"a prefix", QStringLiteral(".trelvane"), {".trelvane-1-00ff.tmp", ".trelvane.lock", ".trelvane-folder"}},
        {"a whole name", QStringLiteral("plain.bmp"), {"plain.bmp"}},
        {"a prefix of none", QStringLiteral("none"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList names;
        QString reason;
        ASSERT_TRUE(platform::listFolder(dir.path(), names, reason, c.prefix)) << reason.toStdString();
        names.sort();
        QStringList expected = c.names;
        expected.sort();
        EXPECT_EQ(names, expected);
        QStringList again = platform::namesInFolder(dir.path(), c.prefix);
        again.sort();
        EXPECT_EQ(again, expected);
    }
    QStringList none = {"left"};
    QString reason;
    EXPECT_TRUE(platform::listFolder(dir.filePath(QStringLiteral("missing")), none, reason,
                                     QStringLiteral(".trelvane")));
    EXPECT_TRUE(none.isEmpty());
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

// The probe sees each call with the file named by its path, an open file's too
// (the system's name for it), and a call it fails is not made; unset, the calls
// go to the system again.
TEST(FileSystemProbe, SeesEachCallByItsFileAndFailsItUnmade)
{
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral("from.txt"));
    const QString to = dir.filePath(QStringLiteral("to.txt"));
    writeFile(from, "new");
    writeFile(to, "old");
    QString reason;
    {
        FileSystemCalls calls;
        QFile file(from);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_TRUE(platform::startWriteBack(file.handle(), reason)) << reason.toStdString();
        EXPECT_TRUE(platform::syncFile(file.handle(), reason)) << reason.toStdString();
        file.close();
        EXPECT_TRUE(platform::syncFileSystem(dir.path(), reason)) << reason.toStdString();
        calls.fail(FileSystemCalls::Kind::Replace, QStringLiteral("to.txt"), QStringLiteral("refused here"));
        EXPECT_FALSE(platform::replaceFile(from, to, reason));
        EXPECT_EQ(reason, QStringLiteral("refused here"));
        EXPECT_TRUE(platform::syncFolder(dir.path(), reason)) << reason.toStdString();

        using Kind = FileSystemCalls::Kind;
        const QString named = FileSystemCalls::normal(from);
        const QString folder = FileSystemCalls::normal(dir.path());
        const std::vector<FileSystemCalls::Call> made = calls.calls();
        ASSERT_EQ(made.size(), 5u) << FileSystemCalls::shown(made);
        const std::pair<Kind, QString> expected[] = {{Kind::StartWriteBack, named},
                                                     {Kind::SyncFile, named},
                                                     {Kind::SyncFileSystem, folder},
                                                     {Kind::Replace, named},
                                                     {Kind::SyncFolder, folder}};
        for (size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(made[i].kind, expected[i].first) << i;
            EXPECT_EQ(made[i].path, expected[i].second) << i;
        }
        EXPECT_EQ(made[3].to, FileSystemCalls::normal(to));
        EXPECT_EQ(readFile(to), "old");
        EXPECT_EQ(readFile(from), "new");
    }
    EXPECT_TRUE(platform::replaceFile(from, to, reason)) << reason.toStdString();
    EXPECT_EQ(readFile(to), "new");
}

#ifdef Q_OS_WIN
// The program the user chose for a type of file: the one to edit it with, else
// the one to open it with, passing over a verb whose program is gone; the file
// is handed to it without waiting. With none chosen, nothing is started and the
// system says why.
TEST(UsersProgram, EditsElseOpensWithWhatTheUserChose)
{
    QTemporaryDir dir;
    const QString edited = dir.path() + "/edited.txt", opened = dir.path() + "/opened.txt";
    const QString gone = "\"" + QDir::toNativeSeparators(dir.path()) + "\\gone\\paint.exe\" \"%1\"";
    const struct
    {
        const char *name;
        QList<QPair<QString, QString>> commands;
        QString copy; // what the program started makes; empty: none starts
    } cases[] = {
        {"edit and open", {{"edit", copyCommand(edited)}, {"open", copyCommand(opened)}}, edited},
        {"open only", {{"open", copyCommand(opened)}}, opened},
        {"edit gone, open there", {{"edit", gone}, {"open", copyCommand(opened)}}, opened},
        {"neither", {}, {}},
        {"edit gone alone", {{"edit", gone}}, {}},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString ending = QStringLiteral(".trelvane-test%1").arg(++n);
        const ChosenFileType type(ending, c.commands);
        const QString file = dir.path() + "/picture" + ending;
        writeFile(file, c.name);
        QString reason;
        const bool started = platform::openWithUsersProgram(file, reason);
        if (c.copy.isEmpty()) {
            EXPECT_FALSE(started);
            EXPECT_FALSE(reason.isEmpty());
            EXPECT_EQ(platform::usersProgramName(ending), "");
            continue;
        }
        ASSERT_TRUE(started) << reason.toStdString();
        EXPECT_FALSE(platform::usersProgramName(ending).isEmpty());
        ASSERT_TRUE(QTest::qWaitFor([&] { return readFile(c.copy) == c.name; }, 20000)) << c.copy.toStdString();
        // The one program started, the edit before the open.
        EXPECT_EQ(QFile::exists(edited) + QFile::exists(opened), 1);
        ASSERT_TRUE(QFile::remove(c.copy));
    }
}
#else
TEST(UsersProgram, NoneIsKeptHere)
{
    QString reason;
    EXPECT_EQ(platform::usersProgramName(".bmp"), "");
    EXPECT_FALSE(platform::openWithUsersProgram("/tmp/main.bmp", reason));
    EXPECT_FALSE(reason.isEmpty());
}
#endif

// A destination is made with the folders on its way; one below a file is not,
// in the system's words for that, and the file stays as it was.
TEST(MakeFolders, MakesWhatIsMissingOnTheWayAndRefusesAFileOnIt)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    writeFile(root + "/file.txt", "kept");
    ASSERT_TRUE(QDir().mkdir(root + "/there"));
    struct Case
    {
        const char *name;
        QString path;
        bool made;
        QString reason;
    };
    const Case cases[] = {
        {"one missing folder", root + "/new", true, {}},
        {"three missing folders", root + "/a/b/c", true, {}},
        {"in one that is there", root + "/there/new", true, {}},
        {"one that is there", root + "/there", true, {}},
        {"below a file", root + "/file.txt/x", false, platform::notAFolderReason()},
        {"further below a file", root + "/file.txt/x/y", false, platform::notAFolderReason()},
        {"a file", root + "/file.txt", false, platform::notAFolderReason()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString reason;
        EXPECT_EQ(platform::makeFolders(c.path, reason), c.made);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(QFileInfo(c.path).isDir(), c.made);
    }
    EXPECT_EQ(readFile(root + "/file.txt"), "kept");
    EXPECT_EQ(platform::notAFolderReason(), systemReason(SystemFailure::NotAFolder));
}

// Text written to a file reaches it in UTF-8, whatever the system's code page:
// letters beyond Windows-1252 and beyond the 16 bits of one UTF-16 unit too,
// its line ends as they are. A file draws no progress line.
TEST(WriteText, AFileGetsUtf8AndNoLineRedrawing)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("out.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QString text = QString::fromUtf8("Sk\u00efn F\u00f6lder \u00c6r\u00f8\nT\u014dpaz \U0001D11E\n");
    QString reason;
    EXPECT_EQ(platform::writeText(file.handle(), text, reason), platform::Written::All)
        << reason.toStdString();
    EXPECT_FALSE(platform::enableLineRedrawing(file.handle()));
    file.close();
    EXPECT_EQ(readFile(dir.filePath("out.txt")), text.toUtf8());
}

// Where programs expand wildcards themselves (Windows), an argument holding
// '*' or '?' in its last part stands for what matches it there, named as the
// argument names the folder, in the order of a folder's listing whatever the
// case of the letters; one that matches nothing stands for nothing. Elsewhere
// the shell has expanded what it would, and an argument is what it says.
TEST(WildcardMatches, TheLastPartOfAPatternIsMatchedInItsFolder)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    for (const char *name : {"Chrome.wsz", "amber.wsz", "Blue Steel.wsz", "b.zip"})
        writeFile(root + "/skins/" + name, "x");
    ASSERT_TRUE(QDir().mkpath(root + "/skins/Folder"));
    const QString skins = root + "/skins/";
    const QString native = QDir::toNativeSeparators(skins);
    struct Case
    {
        const char *name;
        QString argument;
        std::optional<QStringList> matches; // where programs expand them
    };
    const Case cases[] = {
        {"a star", skins + "*.wsz",
         QStringList{skins + "amber.wsz", skins + "Blue Steel.wsz", skins + "Chrome.wsz"}},
        {"a star in native notation", native + "*.wsz",
         QStringList{skins + "amber.wsz", skins + "Blue Steel.wsz", skins + "Chrome.wsz"}},
        {"a question mark", skins + "?.zip", QStringList{skins + "b.zip"}},
        {"folders too", skins + "F*", QStringList{skins + "Folder"}},
        {"matching nothing", skins + "Z*", QStringList{}},
        {"in a folder that is not there", root + "/none/*", QStringList{}},
        {"no wildcard", skins + "Chrome.wsz", std::nullopt},
        {"a wildcard in a folder's name only", root + "/sk*/Chrome.wsz", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
#ifdef Q_OS_WIN
        EXPECT_EQ(platform::wildcardMatches(c.argument), c.matches);
#else
        EXPECT_EQ(platform::wildcardMatches(c.argument), std::nullopt);
#endif
    }
}

// The usage line names the program as its user calls it: as it was started
// on POSIX systems, by its name alone on Windows, which hands it its path.
TEST(ProgramName, TheUsageLineNamesTheProgramAsItsUserCallsIt)
{
    struct Case
    {
        const char *firstArgument;
        const char *posix;
        const char *windows;
    };
    const Case cases[] = {
        {"C:\\Users\\john.smith\\AppData\\Local\\Programs\\Trelvane\\trelvane-cli.exe",
         "C:\\Users\\john.smith\\AppData\\Local\\Programs\\Trelvane\\trelvane-cli.exe", "trelvane-cli"},
        {"D:\\trelvane-1.0\\TRELVANE.EXE", "D:\\trelvane-1.0\\TRELVANE.EXE", "TRELVANE"},
        {"orlenda", "orlenda", "orlenda"},
        {"./build/bin/trelvane-cli", "./build/bin/trelvane-cli", "trelvane-cli"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.firstArgument);
#ifdef Q_OS_WIN
        EXPECT_EQ(platform::programName(c.firstArgument), c.windows);
#else
        EXPECT_EQ(platform::programName(c.firstArgument), c.posix);
#endif
    }
}

// An open the system refuses for want of descriptors, handles, memory or quota
// is told apart from one it refuses for the file, in the system's own codes on
// each system and in the words it has for them; a C library's error number
// (as libarchive reports one) is told apart the same way.
TEST(Shortages, AnOpenRefusedForWantOfResourcesIsToldApart)
{
    struct Case
    {
        const char *name;
        int code;
        bool shortage;
    };
    const Case cases[] = {
#ifdef Q_OS_WIN
        {"too many open files", ERROR_TOO_MANY_OPEN_FILES, true},
        {"not enough memory", ERROR_NOT_ENOUGH_MEMORY, true},
        {"no system resources", ERROR_NO_SYSTEM_RESOURCES, true},
        {"not enough quota", ERROR_NOT_ENOUGH_QUOTA, true},
        {"access denied", ERROR_ACCESS_DENIED, false},
        {"no such file", ERROR_FILE_NOT_FOUND, false},
        {"a sharing violation", ERROR_SHARING_VIOLATION, false},
#else
        {"too many open files in the process", EMFILE, true},
        {"too many open files in the system", ENFILE, true},
        {"no memory", ENOMEM, true},
        {"permission denied", EACCES, false},
        {"no such file", ENOENT, false},
        {"an input/output error", EIO, false},
#endif
    };
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("main.bmp"));
    writeFile(file, "bytes");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const platform::FileOpen expected =
            c.shortage ? platform::FileOpen::ShortOfResources : platform::FileOpen::Failed;
        RefusedOpens refusing;
        refusing.refuse(QStringLiteral("main.bmp"), c.code);
        QFile read;
        QString reason;
        EXPECT_EQ(platform::openRegularFile(read, file, reason), expected);
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_FALSE(read.isOpen());
        QFile made;
        QString why;
        EXPECT_EQ(platform::createFile(made, file, platform::Creation::Replace, why), expected);
        EXPECT_EQ(why, qt_error_string(c.code));
        EXPECT_FALSE(made.isOpen());
        EXPECT_EQ(readFile(file), "bytes");
        // Another file is opened as ever.
        QFile other;
        EXPECT_EQ(platform::createFile(other, dir.filePath(QStringLiteral("other")),
                                       platform::Creation::New, why),
                  platform::FileOpen::Opened)
            << why.toStdString();
        other.close();
        QFile::remove(dir.filePath(QStringLiteral("other")));
    }
    for (const int number : {EMFILE, ENFILE, ENOMEM})
        EXPECT_TRUE(platform::isShortage(number)) << number;
    for (const int number : {0, EACCES, ENOENT, EIO, EINVAL})
        EXPECT_FALSE(platform::isShortage(number)) << number;
}

// A file made new is refused when its name is taken, and neither that nor a
// missing folder is a shortage; a file made to replace empties what is there.
TEST(Shortages, CreateFileMakesAndRefusesAsQFileDoes)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("made"));
    QString reason;
    {
        QFile made;
        ASSERT_EQ(platform::createFile(made, file, platform::Creation::New, reason), platform::FileOpen::Opened)
            << reason.toStdString();
        EXPECT_EQ(made.fileName(), file);
        EXPECT_EQ(made.write("first"), 5);
    }
    QFile again;
    EXPECT_EQ(platform::createFile(again, file, platform::Creation::New, reason), platform::FileOpen::Failed);
    QFile qt(file);
    EXPECT_FALSE(qt.open(QIODevice::WriteOnly | QIODevice::NewOnly));
    EXPECT_EQ(reason, qt.errorString());
    EXPECT_EQ(readFile(file), "first");
    {
        QFile replaced;
        ASSERT_EQ(platform::createFile(replaced, file, platform::Creation::Replace, reason),
                  platform::FileOpen::Opened);
        EXPECT_EQ(replaced.write("2"), 1);
    }
    EXPECT_EQ(readFile(file), "2");
    QFile missing;
    EXPECT_EQ(platform::createFile(missing, dir.filePath(QStringLiteral("none/made")), platform::Creation::New,
                                   reason),
              platform::FileOpen::Failed);
    EXPECT_EQ(reason, systemReason(SystemFailure::NoSuchFolder));

    // createFile() tells a shortage by the system's code that QFile's failed
    // open leaves behind.
    QFile qtMissing(dir.filePath(QStringLiteral("none/made")));
#ifdef Q_OS_WIN
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(qtMissing.open(QIODevice::WriteOnly | QIODevice::NewOnly));
    EXPECT_EQ(GetLastError(), DWORD(systemCode(SystemFailure::NoSuchFolder)));
#else
    errno = 0;
    EXPECT_FALSE(qtMissing.open(QIODevice::WriteOnly | QIODevice::NewOnly));
    EXPECT_EQ(errno, systemCode(SystemFailure::NoSuchFolder));
#endif
}

#if !defined(Q_OS_WIN) && !defined(__SANITIZE_ADDRESS__)
// With no descriptor left to the process (its limit set to the descriptors it
// holds), every call that opens a file or a folder fails as a shortage, in the
// system's words, and works again once descriptors are to be had.
//
// Not built under the sanitizers, whose runtime opens descriptors of its own.
TEST(Shortages, WithNoDescriptorLeftEveryOpenIsAShortage)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("file"));
    writeFile(file, "bytes");
    rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);

    struct Calls
    {
        platform::FileOpen read, made;
        bool listed, locked, synced;
        bool listShort = false, lockShort = false, syncShort = false;
        QString readReason;
    };
    const auto callAll = [&] {
        Calls calls;
        QFile read, made;
        QString reason;
        calls.read = platform::openRegularFile(read, file, calls.readReason);
        calls.made = platform::createFile(made, dir.filePath(QStringLiteral("new")), platform::Creation::Replace,
                                          reason);
        QStringList names;
        calls.listed = platform::listFolder(dir.path(), names, reason, {}, &calls.listShort);
        platform::LockFile lock;
        calls.locked = lock.lock(dir.filePath(QStringLiteral("lock")), reason, {}, &calls.lockShort);
        lock.removeAndUnlock();
        calls.synced = platform::syncFolder(dir.path(), reason, &calls.syncShort);
        return calls;
    };
    rlimit few = saved;
    few.rlim_cur = rlim_t(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
    const Calls held = callAll();
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    const Calls free = callAll();

    EXPECT_EQ(held.read, platform::FileOpen::ShortOfResources);
    EXPECT_EQ(held.readReason, QStringLiteral("Too many open files"));
    EXPECT_EQ(held.made, platform::FileOpen::ShortOfResources);
    EXPECT_FALSE(held.listed);
    EXPECT_TRUE(held.listShort);
    EXPECT_FALSE(held.locked);
    EXPECT_TRUE(held.lockShort);
    EXPECT_FALSE(held.synced);
    EXPECT_TRUE(held.syncShort);

    EXPECT_EQ(free.read, platform::FileOpen::Opened) << free.readReason.toStdString();
    EXPECT_EQ(free.made, platform::FileOpen::Opened);
    EXPECT_TRUE(free.listed);
    EXPECT_TRUE(free.locked);
    EXPECT_TRUE(free.synced);
}
#endif
