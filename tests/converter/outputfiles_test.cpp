/*
 * Follows output files from their temporary names to their final ones and checks the folder's
 * listing at each stage. StagedFiles hands out temporary files and records the committed ones in a
 * claim file; placeSets() then gives a whole set its final names or leaves the previous files as
 * they were. settleFolder() removes what dead writers left behind, going by locks and claims. The
 * last test sends a SkinWriter save through the same path.
 */
#include "common/platform/platform.h"
#include "converter/save/outputfiles.h"
#include "converter/save/placement.h"
#include "converter/save/skinwriter.h"
#include "picture/picture.h"
#include "support/systemreasons.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

using converter::StagedFiles;

namespace {

// The tests rely on three things in this listing: it is sorted, it includes names that start with
// a dot, and it leaves out folders.
QStringList filesIn(const QString &folder)
{
    return folderFiles(folder);
}

// Stages one complete file. The && chain stops at the first failure, so a null file is never used.
// The handle is gone on return, but the committed file stays with the batch until it is placed or
// the batch ends.
bool writeStaged(StagedFiles &files, const QString &path, const QByteArray &bytes)
{
    QString reason;
    bool shortage = false;
    const auto file = files.create(path, reason, shortage);
    return file && file->device().write(bytes) == bytes.size() && file->commit();
}

TEST(StagedFiles, NothingShowsUnderTheFinalNamesUntilPlacedInOrder)
{
    QTemporaryDir dir;
    StagedFiles files;
    ASSERT_TRUE(writeStaged(files, dir.path() + "/one", "1"));
    ASSERT_TRUE(writeStaged(files, dir.path() + "/two", "2"));
    // Two temporary files, and the claim that names them.
    const QStringList staged = filesIn(dir.path());
    // Two temporary files and one claim make three, which leaves no room for a final name.
    ASSERT_EQ(staged.size(), 3);
    EXPECT_EQ(std::count_if(staged.begin(), staged.end(), converter::isTemporaryName), 2);
    EXPECT_EQ(std::count_if(staged.begin(), staged.end(), converter::isClaimName), 1);
    // failures has an entry for each set passed in, empty when that set was placed.
    const auto placed = converter::placeSets(dir.path(), {&files});
    EXPECT_FALSE(placed.failures.front());
    // The claim has to be gone as well, although the batch is still alive.
    EXPECT_EQ(filesIn(dir.path()), QStringList({"one", "two"}));
    EXPECT_EQ(readFile(dir.path() + "/two"), "2");
}

TEST(StagedFiles, ASetThatCannotBePlacedWholeLeavesThePreviousFiles)
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/one", "old one");
    writeFile(dir.path() + "/three", "old three");
    QDir(dir.path()).mkdir("two"); // a folder in the way
    {
        // The batch ends with this block, so the listing after it also shows that no temporary
        // file or claim outlives it.
        StagedFiles files;
        for (const char *name : {"one", "two", "three"})
            ASSERT_TRUE(writeStaged(files, dir.path() + "/" + name, "new"));
        const auto placed = converter::placeSets(dir.path(), {&files});
        const auto &failure = placed.failures.front();
        ASSERT_TRUE(failure);
        // Counted from 0 in the order of creation: "one" could have been placed, "two" is blocked.
        // The old content of "one" must survive all the same.
        EXPECT_EQ(failure->index, 1);
        EXPECT_EQ(failure->file, dir.path() + "/two");
        EXPECT_EQ(failure->reason, systemReason(SystemFailure::IsAFolder));
    }
    EXPECT_EQ(filesIn(dir.path()), QStringList({"one", "three"}));
    EXPECT_EQ(readFile(dir.path() + "/one"), "old one");
    EXPECT_EQ(readFile(dir.path() + "/three"), "old three");
}

TEST(StagedFiles, FilesNeverPlacedOrCommittedLeaveNothing)
{
    QTemporaryDir dir;
    {
        StagedFiles files;
        ASSERT_TRUE(writeStaged(files, dir.path() + "/committed", "x"));
        QString reason;
        bool shortage = false;
        // Declared after files and so destroyed before it: the open file closes first, then the
        // batch drops the committed one.
        const auto open = files.create(dir.path() + "/open", reason, shortage);
        ASSERT_TRUE(open);
        open->device().write("half");
    }
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());

    StagedFiles files;
    QString reason;
    // Starts as true so that the check below proves create() cleared it; a missing folder is not a
    // shortage.
    bool shortage = true;
    EXPECT_FALSE(files.create(dir.path() + "/missing/file", reason, shortage));
    EXPECT_EQ(reason, systemReason(SystemFailure::NoSuchFolder));
    EXPECT_FALSE(shortage);
}

// A temporary file is alive while its writer holds its lock, or the lock of a
// claim that names it, whatever the id of the process in its name says: this
// process's own id, or one that no process has. Only names of our own, matched
// whole, are removed, and the claims of writers that are gone.
TEST(Leftovers, OnlyOurOwnThatNoWriterHolds)
{
    QTemporaryDir dir;
    const QString own = QString::number(platform::processId());
    const QString nobody = "2147483646";
    // Nobody locks or claims these, so they go, even the one with the id of this running process.
    const QStringList unheld = {".trelvane-" + own + "-0123456789abcdef.tmp",
                                ".trelvane-" + nobody + "-0123456789abcdef.tmp"};
    const QStringList held = {".trelvane-" + own + "-fedcba9876543210.tmp",
                              ".trelvane-" + nobody + "-fedcba9876543210.tmp"};
    const QStringList claimed = {".trelvane-" + own + "-00000000000000c1.tmp",
                                 ".trelvane-" + nobody + "-00000000000000c2.tmp"};
    const QString liveClaim = ".trelvane-" + nobody + "-00000000000000aa.claim";
    const QString deadClaim = ".trelvane-" + own + "-00000000000000dd.claim";
    const QStringList claimedByTheDead = {".trelvane-" + nobody + "-00000000000000d1.tmp"};
    // Near misses: upper-case or too few hex digits, no leading dot, or something after the
    // ending. All of them must stay.
    QStringList others = {".trelvane-12-0123456789ABCDEF.tmp", ".trelvane-12-0123.tmp",
                          ".trelvane-12-0123456789abcdef.tmp.skin",
                          "trelvane-12-0123456789abcdef.tmp", "Chrome.skin", ".trelvane-notes",
                          ".trelvane-12-0123456789abcdef.claim.tmp"};
#ifndef Q_OS_WIN
    // A pattern whose end matches before a last line end would take these.
    others << ".trelvane-3999991-0123456789abcdef.tmp\n"
           << "\n.trelvane-3999991-0123456789abcdef.tmp"
           << ".trelvane-3999991-0123456789abcdef.claim\n";
#endif
    for (const QString &name : others + unheld + claimed + claimedByTheDead)
        writeFile(dir.path() + "/" + name, "x");
    // A claim holds one file name per line, each closed by a line feed. This one is not locked, so
    // it protects nothing.
    writeFile(dir.path() + "/" + deadClaim, claimedByTheDead.join('\n').toUtf8() + '\n');
    // Held as live writers hold them: open with their lock taken.
    std::vector<std::unique_ptr<QFile>> writers;
    // NewOnly fails on an existing file, so names held here must not be among those written above.
    // The QFile stays in writers because closing it would release the lock.
    const auto hold = [&](const QString &name, const QByteArray &bytes) {
        writers.push_back(std::make_unique<QFile>(dir.path() + "/" + name));
        ASSERT_TRUE(writers.back()->open(QIODevice::WriteOnly | QIODevice::NewOnly));
        QString reason;
        ASSERT_EQ(platform::lockNewFile(writers.back()->handle(), reason),
                  platform::NewFileLock::Locked)
            << reason.toStdString();
        ASSERT_EQ(writers.back()->write(bytes), bytes.size());
        // settleFolder() reads the claim through another handle, so its names must have left this
        // one's buffer.
        ASSERT_TRUE(writers.back()->flush());
    };
    for (const QString &name : held)
        hold(name, "being written");
    hold(liveClaim, claimed.join('\n').toUtf8() + '\n');
    // A failed assertion inside the lambda leaves only the lambda; this stops the test itself.
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(converter::isClaimName(liveClaim) && converter::isClaimName(deadClaim));

    // Two unheld files and the one named by the dead claim make 3. The dead claim goes too, but is
    // not counted.
    EXPECT_EQ(converter::settleFolder(dir.path()).removed, 3);
    QStringList kept = others + held + claimed + QStringList{liveClaim};
    kept.sort();
    EXPECT_EQ(filesIn(dir.path()), kept);

    // Once their writers are gone, they go too.
    writers.clear();
    // Two held and two claimed files make 4; again the claim is removed uncounted.
    EXPECT_EQ(converter::settleFolder(dir.path()).removed, 4);
    kept = others;
    kept.sort();
    EXPECT_EQ(filesIn(dir.path()), kept);
}

// A batch's claim names the files it has committed and not yet placed, and goes
// with the last of them.
TEST(Leftovers, CommittedFilesAreClaimedUntilPlaced)
{
    QTemporaryDir dir;
    // An optional, so that the batch can be ended before the last listing.
    std::optional<StagedFiles> files(std::in_place);
    ASSERT_TRUE(writeStaged(*files, dir.path() + "/one", "1"));
    QString reason;
    bool shortage = false;
    auto open = files->create(dir.path() + "/two", reason, shortage);
    ASSERT_TRUE(open);
    QStringList claims, temporary;
    for (const QString &name : filesIn(dir.path()))
        (converter::isClaimName(name) ? claims : temporary) << name;
    ASSERT_EQ(claims.size(), 1);
    ASSERT_EQ(temporary.size(), 2);
    const QByteArray claim = readFile(dir.path() + "/" + claims.front());
    const QString committed = QFileInfo(files->files().front().temporary).fileName();
    // Only the committed file is named; the open one is protected by its own lock.
    EXPECT_EQ(claim, committed.toUtf8() + '\n');
    // Neither the one committed nor the one being written is left over.
    EXPECT_EQ(converter::settleFolder(dir.path()).removed, 0);
    EXPECT_EQ(filesIn(dir.path()).size(), 3);
    // Drops the uncommitted file, so the batch has only "one" to place.
    open.reset();
    EXPECT_FALSE(converter::placeSets(dir.path(), {&*files}).failures.front());
    files.reset();
    EXPECT_EQ(filesIn(dir.path()), QStringList({"one"}));
}

TEST(StagedSave, SaysNothingUntilTheBatchHasPlacedTheFiles)
{
    QTemporaryDir dir;
    const QString importFile = dir.path() + "/app/winamp.imp";
    writeFile(importFile, "W1,5,5\r\n");
    writeFile(dir.path() + "/app/winamp.skin", "1\r\n2\r\n3\r\n4\r\n");
    const picture::Canvas a{{3, 3}, Qt::red}, b{{2, 2}, Qt::yellow};
    QStringList messages;
    // Declared before the writer, which keeps a pointer to it.
    StagedFiles files;
    converter::SkinWriter writer;
    writer.setDestination(dir.path());
    writer.setSkinName("Chrome");
    writer.setImportFile(importFile);
    writer.setNotify([&messages](const QString &text) { messages << text; });
    writer.setOutput(&files);
    // With an output set, saved() means staged: neither the message nor the final file exists yet.
    EXPECT_TRUE(writer.save(a, b).saved());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.path() + "/Chrome.skin"));
    EXPECT_FALSE(converter::placeSets(dir.path(), {&files}).failures.front());
    // The .skin file beside the import file serves as the pattern: its first three lines are kept
    // and the fourth is replaced by the two bitmap names.
    EXPECT_EQ(readFile(dir.path() + "/Chrome.skin"), "1\r\n2\r\n3\r\nChrome_a.bmp,Chrome_b.bmp\r\n");
    EXPECT_EQ(picture::Picture::load(dir.path() + "/Chrome_b.bmp")->image(), b.image());
}

} // namespace
