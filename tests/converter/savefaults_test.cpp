// Saving onto a destination that is read-only or fills up: no half-written file,
// the previous files intact, nothing said by the writer, the failing file named
// by the command line. The faults are real: a small tmpfs mounted for the test,
// which needs root; elsewhere these tests are skipped.

#include "converter/skinwriter.h"
#include "picture/picture.h"
#include "support/fixtures.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Empty when the program ran and ended well; else what it said, or why it did not.
QString failureOf(const QString &program, const QStringList &arguments)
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

bool run(const QString &program, const QStringList &arguments)
{
    return failureOf(program, arguments).isEmpty();
}

// A tmpfs of the given size, unmounted when the test ends.
class SmallDisk
{
public:
    explicit SmallDisk(int kilobytes)
    {
        mPath = mDir.path() + "/disk";
        QDir().mkpath(mPath);
        const QString failure = geteuid() != 0
                                    ? QStringLiteral("it needs root")
                                    : failureOf("mount", {"-t", "tmpfs", "-o",
                                                          QStringLiteral("size=%1k").arg(kilobytes),
                                                          "tmpfs", mPath});
        mMounted = failure.isEmpty();
        mWhyNotMounted = "cannot mount a small tmpfs: " + failure;
    }
    ~SmallDisk()
    {
        if (mMounted)
            run("umount", {mPath});
    }
    bool mounted() const { return mMounted; }
    std::string whyNotMounted() const { return mWhyNotMounted.toStdString(); }
    bool makeReadOnly() { return run("mount", {"-o", "remount,ro", mPath}); }
    const QString &path() const { return mPath; }

private:
    QTemporaryDir mDir;
    QString mPath;
    bool mMounted = false;
    QString mWhyNotMounted;
};

class SaveFaults : public ::testing::Test
{
protected:
    void SetUp() override
    {
        importFile = app.path() + "/winamp.imp";
        writeFile(importFile, "R2,main.bmp\r\n");
        writeFile(app.path() + "/winamp.skin", "1\r\n2\r\n3\r\n4\r\n5\r\n");
        // About 280 KiB and 90 KiB as 24-bit bitmaps.
        a.setPicture(picture::Picture(patternImage(275, 348, 1)));
        b.setPicture(picture::Picture(patternImage(275, 116, 2)));
    }

    converter::SaveResult save(const QString &destination, const QString &name)
    {
        converter::SkinWriter writer;
        writer.setDestination(destination);
        writer.setSkinName(name);
        writer.setImportFile(importFile);
        writer.setNotify([this](const QString &text) { messages << text; });
        return writer.save(a, b);
    }

    static QStringList filesIn(const QString &folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir app;
    QString importFile;
    picture::Canvas a{{1, 1}, Qt::red};
    picture::Canvas b{{1, 1}, Qt::yellow};
    QStringList messages;
};

TEST_F(SaveFaults, FullDiskLeavesNoHalfWrittenBitmap)
{
    SmallDisk disk(200);
    if (!disk.mounted())
        GTEST_SKIP() << disk.whyNotMounted();
    const auto result = save(disk.path(), "Chrome");
    EXPECT_EQ(result.status, converter::SaveStatus::BitmapAUnwritable);
    EXPECT_EQ(result.file, disk.path() + "/Chrome_a.bmp");
    EXPECT_EQ(result.reason, "No space left on device");
    // The skin file was completed before the bitmap failed and stays.
    EXPECT_EQ(filesIn(disk.path()), QStringList({"Chrome.skin"}));
    EXPECT_EQ(readFile(disk.path() + "/Chrome.skin"), "1\r\n2\r\n3\r\nChrome_a.bmp,Chrome_b.bmp\r\n5\r\n");
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SaveFaults, FullDiskKeepsThePreviousBitmap)
{
    SmallDisk disk(400);
    if (!disk.mounted())
        GTEST_SKIP() << disk.whyNotMounted();
    ASSERT_TRUE(save(disk.path(), "Chrome").saved());
    const QByteArray previousA = readFile(disk.path() + "/Chrome_a.bmp");
    // The new bitmap needs room beside the old one until it replaces it.
    a.setPicture(picture::Picture(patternImage(275, 348, 9)));
    const auto result = save(disk.path(), "Chrome");
    EXPECT_EQ(result.status, converter::SaveStatus::BitmapAUnwritable);
    EXPECT_EQ(readFile(disk.path() + "/Chrome_a.bmp"), previousA);
    EXPECT_EQ(filesIn(disk.path()), QStringList({"Chrome.skin", "Chrome_a.bmp", "Chrome_b.bmp"}));
    EXPECT_EQ(messages, QStringList({"Skin saved!"}));
}

TEST_F(SaveFaults, ReadOnlyDestinationKeepsEverything)
{
    SmallDisk disk(2048);
    if (!disk.mounted())
        GTEST_SKIP() << disk.whyNotMounted();
    ASSERT_TRUE(save(disk.path(), "Chrome").saved());
    const QByteArray skin = readFile(disk.path() + "/Chrome.skin");
    ASSERT_TRUE(disk.makeReadOnly());
    const auto result = save(disk.path(), "Chrome");
    EXPECT_EQ(result.status, converter::SaveStatus::SkinFileUnwritable);
    EXPECT_EQ(readFile(disk.path() + "/Chrome.skin"), skin);
    EXPECT_EQ(filesIn(disk.path()), QStringList({"Chrome.skin", "Chrome_a.bmp", "Chrome_b.bmp"}));

    // The command line names the file it could not write.
    writePatternBmp(app.path() + "/skins/Chrome/main.bmp", 4, 4, 1);
    QProcess cli;
    cli.start(TRELVANE_CLI, {"--import", importFile, "--dest", disk.path(), app.path() + "/skins/Chrome"});
    ASSERT_TRUE(cli.waitForFinished(30000));
    EXPECT_EQ(cli.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
    EXPECT_TRUE(err.contains(disk.path() + "/Chrome.skin")) << err.toStdString();
    EXPECT_TRUE(err.contains("Read-only file system")) << err.toStdString();
    EXPECT_FALSE(err.contains("Skin saved!"));
}

TEST_F(SaveFaults, BatchOntoAFullDiskSaysWhyAndLeavesNoTemporaryFile)
{
    SmallDisk disk(600);
    if (!disk.mounted())
        GTEST_SKIP() << disk.whyNotMounted();
    // Each skin takes some 370 KiB: the first fits, the second runs out of room.
    writeFile(importFile, "R2,main.bmp\r\nW0,275,348\r\nW1,275,116\r\n");
    QStringList skins;
    for (const char *name : {"One", "Two", "Three"}) {
        skins << app.path() + "/skins/" + name;
        writePatternBmp(skins.last() + "/main.bmp", 4, 4, 1);
    }
    QProcess cli;
    cli.start(TRELVANE_CLI, QStringList{"--import", importFile, "--dest", disk.path(), "-j", "1"} + skins);
    ASSERT_TRUE(cli.waitForFinished(30000));
    EXPECT_EQ(cli.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
    EXPECT_TRUE(err.contains(skins[0] + ": Skin saved!")) << err.toStdString();
    EXPECT_TRUE(err.contains("No space left on device")) << err.toStdString();
    for (const QString &name : filesIn(disk.path()))
        EXPECT_FALSE(name.startsWith('.')) << name.toStdString();
    EXPECT_TRUE(filesIn(disk.path()).contains("One_b.bmp"));
}

} // namespace
