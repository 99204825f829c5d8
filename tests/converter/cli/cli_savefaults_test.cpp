// The command line saving onto a destination that is read-only or fills up: the
// file it could not write named with the system's reason, the previous files
// intact, no temporary file left. The faults are real: a small tmpfs mounted for
// the test, which needs root; elsewhere these tests are skipped.

#include "support/fixtures.h"
#include "support/smalldisk.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CliSaveFaults : public ::testing::Test
{
protected:
    void SetUp() override
    {
        importFile = app.path() + "/winamp.imp";
        writeFile(importFile, "R2,main.bmp\r\n");
        writeFile(app.path() + "/winamp.skin", "1\r\n2\r\n3\r\n4\r\n5\r\n");
    }

    struct Run
    {
        int exitCode = -1;
        QString err;
    };
    Run convert(const QStringList &arguments)
    {
        QProcess cli;
        startsWithoutConsole(cli);
        cli.start(TRELVANE_CLI, QStringList{"--import", importFile} + arguments);
        EXPECT_TRUE(cli.waitForFinished(30000));
        return {cli.exitCode(), printedText(cli.readAllStandardError())};
    }

    static QStringList filesIn(const QString &folder)
    {
        return folderFiles(folder);
    }

    QTemporaryDir app;
    QString importFile;
};

TEST_F(CliSaveFaults, ReadOnlyDestinationNamesTheFileAndKeepsEverything)
{
    SmallDisk disk(2048);
    if (!disk.mounted())
        GTEST_SKIP() << disk.whyNotMounted();
    const QString chrome = app.path() + "/skins/Chrome";
    writePatternBmp(chrome + "/main.bmp", 4, 4, 1);
    ASSERT_EQ(convert({"--dest", disk.path(), chrome}).exitCode, 0);
    const QByteArray skin = readFile(disk.path() + "/Chrome.skin");
    ASSERT_TRUE(disk.makeReadOnly());

    const Run r = convert({"--dest", disk.path(), chrome});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(disk.path() + "/Chrome.skin")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Read-only file system")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("Skin saved!"));
    EXPECT_EQ(readFile(disk.path() + "/Chrome.skin"), skin);
    EXPECT_EQ(filesIn(disk.path()), QStringList({"Chrome.skin", "Chrome_a.bmp", "Chrome_b.bmp"}));
}

TEST_F(CliSaveFaults, BatchOntoAFullDiskSaysWhyAndLeavesNoTemporaryFile)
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
    const Run r = convert(QStringList{"--dest", disk.path(), "-j", "1"} + skins);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(skins[0] + ": Skin saved!")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("No space left on device")) << r.err.toStdString();
    for (const QString &name : filesIn(disk.path()))
        EXPECT_FALSE(name.startsWith('.')) << name.toStdString();
    EXPECT_TRUE(filesIn(disk.path()).contains("One_b.bmp"));
}

} // namespace
