// The order of the write-back's calls to the system, as the platform module
// makes them: the new archive's data durable before it is renamed over the old
// one, the folder synced after; and a call that fails leaves the archive as it
// was, byte for byte, with nothing of ours beside it.

#include "common/archivewriter.h"
#include "support/archives.h"
#include "support/filesystemcalls.h"
#include "support/fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Kind = FileSystemCalls::Kind;

class ArchiveDurability : public testing::Test
{
protected:
    void SetUp() override
    {
        writeZip(archive(), {{"Base\\readme.txt", "made by hand\r\n"},
                             {"Base\\main.bmp", patternBmpBytes(4, 4, 3)},
                             {"Base\\text.bmp", patternBmpBytes(9, 3, 2)}});
    }

    QString archive() const { return dir.path() + "/base.wsz"; }

    common::ArchiveWrite edit() const
    {
        return common::replaceArchiveEntry(archive(), "Base/main.bmp", patternBmpBytes(20, 10, 9));
    }

    QTemporaryDir dir;
};

TEST_F(ArchiveDurability, TheNewArchiveIsDurableBeforeItReplacesTheOldAndTheFolderIsSyncedAfter)
{
    FileSystemCalls calls;
    const common::ArchiveWrite written = edit();
    ASSERT_TRUE(written.written) << written.error.toStdString();
    const std::vector<FileSystemCalls::Call> made = calls.calls();
    SCOPED_TRACE(FileSystemCalls::shown(made));
    const size_t replaced = FileSystemCalls::firstCall(made, Kind::Replace, archive());
    ASSERT_LT(replaced, made.size()) << "the archive was not replaced";
    EXPECT_TRUE(FileSystemCalls::durableBefore(made, made[replaced].path, replaced))
        << "the new archive's data was not durable before the rename";
    const size_t synced = FileSystemCalls::firstCall(made, Kind::SyncFolder, dir.path());
    EXPECT_TRUE(synced < made.size() && synced > replaced) << "the folder was not synced after the rename";
}

TEST_F(ArchiveDurability, AFailedCallLeavesTheArchiveAsItWas)
{
    const QString reason = "Input/output error (made by the test)";
    const QByteArray before = readFile(archive());
    // The calls before the new archive is in place, and the failure each gives.
    const struct
    {
        const char *what;
        Kind kind;
    } cases[] = {
        {"the new archive's sync", Kind::SyncFile},
        {"the rename over the old archive", Kind::Replace},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FileSystemCalls calls;
        calls.fail(c.kind, {}, reason);
        const common::ArchiveWrite written = edit();
        EXPECT_FALSE(written.written);
        EXPECT_EQ(written.error, reason);
        EXPECT_EQ(readFile(archive()), before);
        EXPECT_EQ(folderFiles(dir.path()), QStringList({"base.wsz"}));
    }
}

TEST_F(ArchiveDurability, AFolderThatCannotBeSyncedLeavesTheEditInPlace)
{
    FileSystemCalls calls;
    calls.fail(Kind::SyncFolder, {}, "Input/output error (made by the test)");
    // Renamed already: the edit is written, only its lasting across a power cut
    // is in doubt.
    EXPECT_TRUE(edit().written);
    EXPECT_EQ(readZip(archive())[1].second, patternBmpBytes(20, 10, 9));
    EXPECT_EQ(folderFiles(dir.path()), QStringList({"base.wsz"}));
}

} // namespace
