#include "common/platform/platform.h"
#include "converter/outputfiles.h"
#include "converter/skinwriter.h"
#include "picture/picture.h"
#include "support/systemreasons.h"
#include "support/fixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using converter::StagedFiles;

namespace {

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

bool writeStaged(StagedFiles &files, const QString &path, const QByteArray &bytes)
{
    QString reason;
    const auto file = files.create(path, reason);
    return file && file->device().write(bytes) == bytes.size() && file->commit();
}

TEST(StagedFiles, NothingShowsUnderTheFinalNamesUntilPlacedInOrder)
{
    QTemporaryDir dir;
    StagedFiles files;
    ASSERT_TRUE(writeStaged(files, dir.path() + "/one", "1"));
    ASSERT_TRUE(writeStaged(files, dir.path() + "/two", "2"));
    const QStringList staged = filesIn(dir.path());
    ASSERT_EQ(staged.size(), 2);
    for (const QString &name : staged)
        EXPECT_TRUE(converter::isTemporaryName(name)) << name.toStdString();
    EXPECT_FALSE(files.place());
    EXPECT_EQ(filesIn(dir.path()), QStringList({"one", "two"}));
    EXPECT_EQ(readFile(dir.path() + "/two"), "2");
}

TEST(StagedFiles, APlacementThatFailsDropsTheFilesAfterIt)
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/three", "old");
    QDir(dir.path()).mkdir("two"); // a folder in the way
    {
        StagedFiles files;
        for (const char *name : {"one", "two", "three"})
            ASSERT_TRUE(writeStaged(files, dir.path() + "/" + name, "new"));
        const auto failure = files.place();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->index, 1);
        EXPECT_EQ(failure->file, dir.path() + "/two");
        EXPECT_EQ(failure->reason, systemReason(SystemFailure::IsAFolder));
    }
    EXPECT_EQ(filesIn(dir.path()), QStringList({"one", "three"}));
    EXPECT_EQ(readFile(dir.path() + "/three"), "old");
}

TEST(StagedFiles, FilesNeverPlacedOrCommittedLeaveNothing)
{
    QTemporaryDir dir;
    {
        StagedFiles files;
        ASSERT_TRUE(writeStaged(files, dir.path() + "/committed", "x"));
        QString reason;
        const auto open = files.create(dir.path() + "/open", reason);
        ASSERT_TRUE(open);
        open->device().write("half");
    }
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());

    StagedFiles files;
    QString reason;
    EXPECT_FALSE(files.create(dir.path() + "/missing/file", reason));
    EXPECT_EQ(reason, systemReason(SystemFailure::NoSuchFolder));
}

TEST(Leftovers, OnlyOurOwnOfProcessesThatAreGone)
{
    QTemporaryDir dir;
    // A process id no process can have, and this one's.
    const QString gone = ".trelvane-2147483646-0123456789abcdef.tmp";
    const QString running = ".trelvane-" + QString::number(platform::processId()) + "-0123456789abcdef.tmp";
    const QStringList others = {".trelvane-12-0123456789ABCDEF.tmp", ".trelvane-12-0123.tmp",
                                ".trelvane-12-0123456789abcdef.tmp.skin", "trelvane-12-0123456789abcdef.tmp",
                                "Chrome.skin", ".trelvane-notes"};
    for (const QString &name : others + QStringList{gone, running})
        writeFile(dir.path() + "/" + name, "x");
    EXPECT_EQ(converter::removeLeftovers(dir.path()), 1);
    QStringList kept = others + QStringList{running};
    kept.sort();
    EXPECT_EQ(filesIn(dir.path()), kept);
}

TEST(StagedSave, SaysNothingUntilTheBatchHasPlacedTheFiles)
{
    QTemporaryDir dir;
    const QString importFile = dir.path() + "/app/winamp.imp";
    writeFile(importFile, "W1,5,5\r\n");
    writeFile(dir.path() + "/app/winamp.skin", "1\r\n2\r\n3\r\n4\r\n");
    const picture::Canvas a{{3, 3}, Qt::red}, b{{2, 2}, Qt::yellow};
    QStringList messages;
    StagedFiles files;
    converter::SkinWriter writer;
    writer.setDestination(dir.path());
    writer.setSkinName("Chrome");
    writer.setImportFile(importFile);
    writer.setNotify([&messages](const QString &text) { messages << text; });
    writer.setOutput(&files);
    EXPECT_TRUE(writer.save(a, b).saved());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.path() + "/Chrome.skin"));
    EXPECT_FALSE(files.place());
    EXPECT_EQ(readFile(dir.path() + "/Chrome.skin"), "1\r\n2\r\n3\r\nChrome_a.bmp,Chrome_b.bmp\r\n");
    EXPECT_EQ(picture::Picture::load(dir.path() + "/Chrome_b.bmp")->image(), b.image());
}

} // namespace
