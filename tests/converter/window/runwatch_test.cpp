#include "converter/window/runwatch.h"

#include "support/archives.h"
#include "support/fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using converter::RunWatch;

// Far longer than a change takes to settle, for a machine under load.
constexpr int kPatienceMs = 10000;

// Saves as many editors do: a new file renamed over the old one.
void replace(const QString &file, const QByteArray &bytes)
{
    writeFile(file + ".new", bytes);
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::rename(file + ".new", file));
}

class RunWatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The watch's timer and the file system's notices need an event loop.
        static int argc = 1;
        static char name[] = "runwatch_test";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QCoreApplication>(argc, argv);
        makeFiles();
    }

    // The files of a run, in a folder of their own for each case.
    void makeFiles()
    {
        watch.reset();
        root = dir.path() + QStringLiteral("/%1").arg(++cases);
        writeFile(root + "/imports/my.imp", "R2,main.bmp\r\nZ0,0,0,4,4,0,0\r\n");
        writeFile(root + "/imports/my.skin", "1\r\n2\r\n3\r\n4\r\n");
        writePatternBmp(root + "/Alpha/main.bmp", 8, 8, 1);
        writeFile(root + "/Alpha/readme.txt", "notes");
        writeZip(root + "/Packed.wsz", {{"main.bmp", readFile(root + "/Alpha/main.bmp")}});
        whole = readFile(root + "/Alpha/main.bmp");
    }
    void TearDown() override
    {
        watch.reset();
        app.reset();
    }

    void follow(const QString &skin)
    {
        watch = std::make_unique<RunWatch>();
        changed = std::make_unique<QSignalSpy>(watch.get(), &RunWatch::changed);
        waiting = std::make_unique<QSignalSpy>(watch.get(), &RunWatch::waiting);
        watch->follow(root + "/imports/my.imp", skin);
    }

    QString lastWait() const
    {
        return waiting->isEmpty() ? QString() : waiting->last().at(0).toString();
    }

    QTemporaryDir dir;
    int cases = 0;
    QString root;
    QByteArray whole;
    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<RunWatch> watch;
    std::unique_ptr<QSignalSpy> changed, waiting;
};

// Whatever the run reads that changes, written in place or replaced, or a file
// that comes into the skin or leaves it, asks for the run once, after it
// settles; and the watch goes on after it.
TEST_F(RunWatchTest, AChangeToWhatTheRunReadsAsksForItOnce)
{
    const struct
    {
        const char *name;
        const char *skin;
        std::function<void(const QString &root)> change;
    } cases[] = {
        {"the import file written in place", "Alpha",
         [](const QString &r) { writeFile(r + "/imports/my.imp", "W0,9,9\r\n"); }},
        {"the import file replaced", "Alpha",
         [](const QString &r) { replace(r + "/imports/my.imp", "W0,9,9\r\n"); }},
        {"its template", "Alpha",
         [](const QString &r) { writeFile(r + "/imports/my.skin", "a\r\nb\r\nc\r\nd\r\n"); }},
        {"a skin file written in place", "Alpha",
         [](const QString &r) { writePatternBmp(r + "/Alpha/main.bmp", 8, 8, 2); }},
        {"a skin file replaced", "Alpha",
         [](const QString &r) { replace(r + "/Alpha/main.bmp", readFile(r + "/Alpha/main.bmp")); }},
        {"a file added to the skin", "Alpha",
         [](const QString &r) { writePatternBmp(r + "/Alpha/text.bmp", 4, 4, 3); }},
        {"a file removed from the skin", "Alpha",
         [](const QString &r) { ASSERT_TRUE(QFile::remove(r + "/Alpha/readme.txt")); }},
        {"the skin archive rewritten", "Packed.wsz",
         [](const QString &r) {
             writeZip(r + "/Packed.wsz", {{"main.bmp", readFile(r + "/Alpha/main.bmp")},
                                          {"text.bmp", readFile(r + "/Alpha/main.bmp")}});
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        makeFiles();
        follow(root + "/" + c.skin);
        c.change(root);
        ASSERT_TRUE(changed->wait(kPatienceMs));
        EXPECT_EQ(waiting->size(), 0) << lastWait().toStdString();

        // Followed again as the run is made again, the next change is seen too.
        watch->follow(watch->importFile(), watch->skin());
        writeFile(root + "/imports/my.imp", "W1,3,3\r\n");
        ASSERT_TRUE(changed->wait(kPatienceMs));
        EXPECT_EQ(changed->size(), 2);
    }
}

// A file that is empty or cut short is taken to be still written: the watch
// says so and waits, and asks for the run once the file is whole.
TEST_F(RunWatchTest, AFileStillBeingWrittenIsWaitedFor)
{
    const struct
    {
        const char *name;
        const char *skin;
        const char *file; // below the fixture's folder
        std::function<void(const QString &path, const QByteArray &whole)> cut;
        QByteArray finished; // empty: the skin bitmap whole
        const char *said;    // after the file's path
    } cases[] = {
        {"an empty import file", "Alpha", "/imports/my.imp",
         [](const QString &path, const QByteArray &) { writeFile(path, ""); }, "W0,9,9\r\n",
         " is empty"},
        {"an import file moved away", "Alpha", "/imports/my.imp",
         [](const QString &path, const QByteArray &) { ASSERT_TRUE(QFile::remove(path)); },
         "W0,9,9\r\n", " is not there"},
        {"an empty skin bitmap", "Alpha", "/Alpha/main.bmp",
         [](const QString &path, const QByteArray &) { writeFile(path, ""); }, {}, " is empty"},
        {"a skin bitmap cut short", "Alpha", "/Alpha/main.bmp",
         [](const QString &path, const QByteArray &bytes) {
             writeFile(path, bytes.left(bytes.size() - 20));
         },
         {}, " is truncated: its pixel rows stop short of what its header says"},
        {"an archive cut short", "Packed.wsz", "/Packed.wsz",
         [](const QString &path, const QByteArray &) {
             const QByteArray zip = readFile(path);
             writeFile(path, zip.left(zip.size() / 2));
         },
         {}, " cannot be read whole: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        makeFiles();
        const QString path = root + c.file;
        const QByteArray finished = c.finished.isEmpty() ? readFile(path) : c.finished;
        follow(root + "/" + c.skin);
        c.cut(path, whole);
        ASSERT_TRUE(waiting->wait(kPatienceMs));
        EXPECT_TRUE(lastWait().startsWith(QDir::toNativeSeparators(path) + c.said))
            << lastWait().toStdString();
        EXPECT_EQ(changed->size(), 0);

        writeFile(path, finished);
        ASSERT_TRUE(changed->wait(kPatienceMs));
        EXPECT_EQ(changed->size(), 1);
    }
}

// Nothing is followed without an import file and a skin.
TEST_F(RunWatchTest, FollowsNothingWithoutBoth)
{
    follow(root + "/Alpha");
    watch->follow({}, root + "/Alpha");
    EXPECT_EQ(watch->importFile(), "");
    EXPECT_EQ(watch->skin(), "");
    // A change of what was followed, then one that asks for nothing more: the
    // watch of another skin sees its change, and this one saw none.
    RunWatch other;
    QSignalSpy otherChanged(&other, &RunWatch::changed);
    other.follow(root + "/imports/my.imp", root + "/Packed.wsz");
    writeFile(root + "/Alpha/main.bmp", whole + "more");
    writeFile(root + "/imports/my.skin", "x\r\n");
    ASSERT_TRUE(otherChanged.wait(kPatienceMs));
    EXPECT_EQ(changed->size(), 0);
    EXPECT_EQ(waiting->size(), 0);
}

} // namespace
