// Files written safely: one pattern of temporary names for every writer, each
// file locked while written and claimed until renamed, and the removal of what
// dead writers left, by one rule.

#include "common/archivewriter.h"
#include "common/platform/platform.h"
#include "common/safefiles.h"
#include "support/archives.h"
#include "support/deadwriter.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(TemporaryNames, OnePatternTellsOurFilesFromAnyOther)
{
    const struct
    {
        const char *name;
        bool temporary, claim;
    } cases[] = {
        {".trelvane-1234-0123456789abcdef.tmp", true, false},
        {".trelvane-1-ffffffffffffffff.claim", false, true},
        {"trelvane-1234-0123456789abcdef.tmp", false, false},    // no dot
        {".trelvane-1234-0123456789abcde.tmp", false, false},    // 15 digits
        {".trelvane-1234-0123456789ABCDEF.tmp", false, false},   // upper case
        {".trelvane--0123456789abcdef.tmp", false, false},       // no process
        {".trelvane-1234-0123456789abcdef.tmp.bmp", false, false},
        {".trelvane-1234-0123456789abcdef.claim~", false, false},
        // What earlier write-backs named their archives: no lock tells whether
        // such a file is in use, so it is never ours to remove.
        {".Chrome.wsz-1a2b3c4d5e6f.tmp", false, false},
        {".trelvane.lock", false, false},
        {".trelvane.journal", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(common::isTemporaryName(c.name), c.temporary);
        EXPECT_EQ(common::isClaimName(c.name), c.claim);
    }
    QTemporaryDir dir;
    const QString name = common::temporaryName(dir.path() + "/");
    EXPECT_EQ(QFileInfo(name).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    EXPECT_TRUE(common::isTemporaryName(QFileInfo(name).fileName())) << name.toStdString();
}

// Only files no writer holds or claims go, and only those of our pattern.
TEST(Leftovers, ADeadWritersFileGoesAndALiveWritersStays)
{
    QTemporaryDir dir;
    const QString final = dir.path() + "/Chrome.wsz";
    writeFile(final, "the archive");
    writeFile(dir.path() + "/.Chrome.wsz-1a2b3c4d5e6f.tmp", "an earlier write-back's");
    const QString dead = leaveDeadTemporaryFile(final, "died before its rename");
    ASSERT_FALSE(dead.isEmpty());

    QString reason;
    common::TemporaryFile writing(final);
    ASSERT_TRUE(writing.open(reason)) << reason.toStdString();
    ASSERT_EQ(writing.file().write("being written"), 13);
    common::TemporaryFile closed(final);
    ASSERT_TRUE(closed.open(reason)) << reason.toStdString();
    ASSERT_TRUE(closed.close(common::TemporaryFile::Durability::Synced, reason)) << reason.toStdString();
    const QStringList live = {QFileInfo(writing.path()).fileName(), QFileInfo(closed.path()).fileName()};

    EXPECT_EQ(common::removeLeftovers(dir.path()), 1);
    const QStringList left = folderFiles(dir.path());
    EXPECT_FALSE(left.contains(dead));
    EXPECT_TRUE(left.contains(live[0]) && left.contains(live[1])) << left.join(' ').toStdString();
    EXPECT_TRUE(left.contains(".Chrome.wsz-1a2b3c4d5e6f.tmp"));
    EXPECT_EQ(readFile(final), "the archive");
}

// A listing on a thread of its own, while this process goes on making files in
// the folder: what it makes meanwhile is never among the leftovers found, even
// closed and unclaimed as a dead writer's file is, and a dead writer's file is.
TEST(LeftoverListing, FilesThisProcessMakesMeanwhileAreNoLeftovers)
{
    QTemporaryDir dir;
    const QString final = dir.path() + "/base.skin";
    // Enough other files that the listing is still going while files are made.
    for (int i = 0; i < 3000; ++i)
        writeFile(dir.path() + QString("/other%1.bmp").arg(i), "");
    const QString dead = leaveDeadTemporaryFile(final, "died before its rename");
    ASSERT_FALSE(dead.isEmpty());
    QStringList made;
    {
        common::LeftoverListing listing(dir.path());
        for (int i = 0; i < 40; ++i) {
            QFile file;
            QString reason;
            ASSERT_TRUE(common::createTemporaryFile(file, final, reason)) << reason.toStdString();
            made << QFileInfo(file.fileName()).fileName();
        }
        const QStringList names = listing.names();
        EXPECT_TRUE(names.contains(dead)) << names.join(' ').toStdString();
        for (const QString &name : made)
            EXPECT_FALSE(names.contains(name)) << name.toStdString();
        EXPECT_EQ(common::removeLeftovers(dir.path(), names), 1);
    }
    const QStringList left = folderFiles(dir.path());
    EXPECT_FALSE(left.contains(dead));
    for (const QString &name : made)
        EXPECT_TRUE(left.contains(name)) << name.toStdString();
    // Made once no listing is under way, they are leftovers like any other.
    common::LeftoverListing after(dir.path());
    EXPECT_EQ(after.names().size(), made.size());
}

// The names given are looked at alone: a leftover the listing did not name
// stays, and a name that is gone, or is not of our pattern, is passed over.
TEST(Leftovers, OnlyTheNamesGivenAreRemoved)
{
    QTemporaryDir dir;
    const QString final = dir.path() + "/base.skin";
    const QString named = leaveDeadTemporaryFile(final, "one");
    const QString notNamed = leaveDeadTemporaryFile(final, "two");
    writeFile(dir.path() + "/base.skin", "the user's");
    const QStringList names = {named, ".trelvane-1-0123456789abcdef.tmp", "base.skin"};
    EXPECT_EQ(common::removeLeftovers(dir.path(), names), 1);
    EXPECT_EQ(folderFiles(dir.path()), QStringList({notNamed, "base.skin"}));
    EXPECT_EQ(readFile(final), "the user's");
}

// The archive's new copy, as the write-back stages it: a temporary file of our
// pattern, locked while it is written and claimed once closed, so that a
// removal of leftovers in the folder meanwhile keeps it.
class StagingWatch : public platform::FileSystemProbe
{
public:
    explicit StagingWatch(const QString &folder)
        : mFolder(folder)
    {
        platform::setFileSystemProbe(this);
    }
    ~StagingWatch() override { platform::setFileSystemProbe(nullptr); }

    std::optional<QString> syncingFile(const QString &file) override
    {
        const QString path = QDir(mFolder).filePath(QFileInfo(file).fileName());
        EXPECT_TRUE(common::isTemporaryName(QFileInfo(path).fileName())) << path.toStdString();
        platform::LockFile lock;
        EXPECT_FALSE(lock.tryLock(path)) << "not locked while written";
        check(path);
        ++synced;
        return std::nullopt;
    }
    std::optional<QString> replacing(const QString &from, const QString &) override
    {
        const QString path = QDir(mFolder).filePath(QFileInfo(from).fileName());
        EXPECT_TRUE(common::isTemporaryName(QFileInfo(path).fileName())) << path.toStdString();
        check(path);
        ++replaced;
        return std::nullopt;
    }

    int synced = 0, replaced = 0;

private:
    void check(const QString &path) const
    {
        EXPECT_EQ(common::removeLeftovers(mFolder), 0);
        EXPECT_TRUE(QFileInfo::exists(path)) << "removed as a leftover";
    }

    QString mFolder;
};

TEST(ArchiveStaging, TheNewArchiveIsOursLockedWhileWrittenAndClaimedUntilRenamed)
{
    QTemporaryDir dir;
    const QString archive = dir.path() + "/base.wsz";
    writeZip(archive, {{"main.bmp", patternBmpBytes(4, 4, 3)}, {"text.bmp", patternBmpBytes(9, 3, 2)}});
    {
        StagingWatch watch(dir.path());
        const common::ArchiveWrite written =
            common::replaceArchiveEntry(archive, "main.bmp", patternBmpBytes(20, 10, 9));
        ASSERT_TRUE(written.written) << written.error.toStdString();
        EXPECT_EQ(watch.synced, 1);
        EXPECT_EQ(watch.replaced, 1);
    }
    EXPECT_EQ(folderFiles(dir.path()), QStringList({"base.wsz"}));
}

TEST(DurableWrites, AWriteThatFailsLeavesWhatWasThereAndNothingOfItsOwn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.bmp"));
    writeFile(dir.path() + "/kept.bmp", "before");
    QString reason;
    EXPECT_FALSE(common::writeFileDurably(dir.path() + "/taken.bmp", "bytes", reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(common::writeFileDurably(dir.path() + "/missing/out.bmp", "bytes", reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(folderFiles(dir.path()), QStringList({"kept.bmp"}));
    EXPECT_TRUE(QFileInfo(dir.path() + "/taken.bmp").isDir());

    ASSERT_TRUE(common::writeFileDurably(dir.path() + "/kept.bmp", "after", reason)) << reason.toStdString();
    EXPECT_EQ(readFile(dir.path() + "/kept.bmp"), "after");
    EXPECT_EQ(folderFiles(dir.path()), QStringList({"kept.bmp"}));
}

} // namespace
