// The order of a save's calls to the system, as the platform module makes them:
// each new file's data durable before it replaces a previous file, the journal
// durable before the first rename, the folder synced after the renames; and a
// sync that fails refuses the save, leaving the previous files as they were.
// The window's single save (SkinWriter placing its own files) and a batch's
// group are both checked.

#include "common/safefiles.h"
#include "converter/batch/batch.h"
#include "converter/save/outputfiles.h"
#include "converter/save/placement.h"
#include "converter/save/skinwriter.h"
#include "converter/text/wording.h"
#include "picture/picture.h"
#include "support/filesystemcalls.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Kind = FileSystemCalls::Kind;
using Calls = std::vector<FileSystemCalls::Call>;

class DurableSaves : public ::testing::Test
{
protected:
    void SetUp() override
    {
        importFile = dir.path() + "/app/winamp.imp";
        writeFile(importFile, "R2,main.bmp\r\nZ0,0,0,8,8,0,0\r\nW1,4,4\r\n");
        writeFile(dir.path() + "/app/winamp.skin", "1\r\n2\r\n3\r\n4\r\n5\r\n");
        destination = dir.path() + "/out";
        QDir().mkpath(destination);
    }

    // The window's save: the skin writer places its own files.
    converter::SaveResult save(const QString &name, int tag)
    {
        picture::Canvas a{{1, 1}, Qt::red};
        picture::Canvas b{{1, 1}, Qt::yellow};
        a.setPicture(picture::Picture(patternImage(8, 6, tag)));
        b.setPicture(picture::Picture(patternImage(4, 4, tag + 1)));
        converter::SkinWriter writer;
        writer.setDestination(destination);
        writer.setSkinName(name);
        writer.setImportFile(importFile);
        return writer.save(a, b);
    }

    // A batch of skin folders whose main.bmp is patterned by the tag, on two
    // jobs; what it told of each skin, in order.
    std::vector<converter::SkinOutcome> batch(const QStringList &names, int tag)
    {
        std::vector<converter::BatchSkin> skins;
        for (const QString &name : names) {
            const QString folder = dir.path() + "/skins/" + name;
            writePatternBmp(folder + "/main.bmp", 8, 8, tag);
            skins.push_back({folder, name});
        }
        converter::SkinBatch run;
        run.setImportFile(importFile, readFile(importFile));
        run.setDestination(destination);
        run.setJobs(2);
        std::vector<converter::SkinOutcome> told;
        run.setOnSkin([&told](qsizetype, const converter::SkinOutcome &outcome) {
            told.push_back(outcome);
        });
        run.run(skins);
        return told;
    }

    // The skin's three files.
    QStringList filesOf(const QString &name) const
    {
        return {destination + "/" + name + ".skin", destination + "/" + name + "_a.bmp",
                destination + "/" + name + "_b.bmp"};
    }

    // The destination's files and their bytes.
    QMap<QString, QByteArray> contents() const
    {
        QMap<QString, QByteArray> files;
        for (const QString &name : folderFiles(destination))
            files[name] = readFile(destination + "/" + name);
        return files;
    }

    // The order the calls must keep for the files placed: each put in place
    // from a file whose data was durable by then, the journal durable before
    // the first rename, the folder synced after the last one.
    void expectDurableOrder(const Calls &calls, const QStringList &placed) const
    {
        SCOPED_TRACE(FileSystemCalls::shown(calls));
        size_t first = calls.size();
        for (const QString &file : placed) {
            SCOPED_TRACE(file.toStdString());
            const size_t at = FileSystemCalls::firstCall(calls, Kind::Replace, file);
            ASSERT_LT(at, calls.size()) << "never put in place";
            first = std::min(first, at);
            EXPECT_TRUE(FileSystemCalls::durableBefore(calls, calls[at].path, at))
                << "its data was not durable before it replaced the previous file";
        }
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].kind == Kind::Replace)
                first = std::min(first, i);
        EXPECT_TRUE(FileSystemCalls::durableBefore(calls, destination + "/" + common::folderJournalName(),
                                                   first))
            << "the journal was not durable before the first rename";
        const size_t last = FileSystemCalls::lastReplace(calls);
        const QString folder = FileSystemCalls::normal(destination);
        bool synced = false;
        for (size_t i = last + 1; i < calls.size(); ++i)
            synced = synced || (calls[i].kind == Kind::SyncFolder && calls[i].path == folder);
        EXPECT_TRUE(synced) << "the folder was not synced after the renames";
    }

    QTemporaryDir dir;
    QString importFile;
    QString destination;
};

TEST_F(DurableSaves, ASaveMakesEachFileDurableBeforeItReplacesThePreviousOne)
{
    // Once onto nothing, once over the files of the first save.
    for (int tag : {1, 5}) {
        SCOPED_TRACE(tag);
        FileSystemCalls calls;
        const converter::SaveResult result = save("Chrome", tag);
        ASSERT_TRUE(result.saved()) << english(saveFailureMessage(result)).toStdString();
        EXPECT_TRUE(result.folderUnsynced.isEmpty());
        expectDurableOrder(calls.calls(), filesOf("Chrome"));
    }
    EXPECT_EQ(folderFiles(destination), QStringList({"Chrome.skin", "Chrome_a.bmp", "Chrome_b.bmp"}));
}

TEST_F(DurableSaves, ABatchGroupMakesEachFileDurableBeforeItReplacesThePreviousOne)
{
    const QStringList names = {"One", "Two", "Three"};
    for (int tag : {1, 5}) {
        SCOPED_TRACE(tag);
        FileSystemCalls calls;
        const std::vector<converter::SkinOutcome> told = batch(names, tag);
        ASSERT_EQ(told.size(), size_t(names.size()));
        for (const converter::SkinOutcome &outcome : told)
            ASSERT_TRUE(outcome.saved()) << english(saveFailureMessage(outcome.save)).toStdString();
        QStringList placed;
        for (const QString &name : names)
            placed << filesOf(name);
        expectDurableOrder(calls.calls(), placed);
    }
}

TEST_F(DurableSaves, AFailedSyncRefusesTheSaveAndKeepsThePreviousFiles)
{
    ASSERT_TRUE(save("Chrome", 1).saved());
    const QMap<QString, QByteArray> previous = contents();
    const QString reason = "Input/output error (made by the test)";
    // Each call of the save that can fail, failed: nothing of the new skin is
    // placed, the previous files stay byte for byte and no file of ours is
    // left; the save gives the reason, as the window and the command line show it.
    struct Case
    {
        const char *what;
        Kind kind;
        QString fileName; // empty: any
        converter::SaveStatus status;
        bool inFolder; // the save names the folder, not the skin file
    };
    const Case cases[] = {
        {"the sync of the data before the renames", Kind::SyncFileSystem, {},
         converter::SaveStatus::SkinFileUnwritable, false},
        {"the journal's write-back", Kind::StartWriteBack, common::folderJournalName(),
         converter::SaveStatus::FolderUnusable, true},
        {"a file's write-back", Kind::StartWriteBack, {}, converter::SaveStatus::SkinFileUnwritable,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        converter::SaveResult result;
        {
            FileSystemCalls calls;
            calls.fail(c.kind, c.fileName, reason);
            result = save("Chrome", 5);
        }
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.file, c.inFolder ? destination : destination + "/Chrome.skin");
        EXPECT_TRUE(result.reason.endsWith(reason)) << result.reason.toStdString();
        EXPECT_TRUE(english(saveFailureMessage(result)).contains(reason)) << english(saveFailureMessage(result)).toStdString();
        EXPECT_EQ(contents(), previous);
    }
}

// A set whose rename fails is put back last file to first: each file placed
// goes back under its temporary name before its previous file comes back, so
// that at every step each new file stands under its final or its temporary
// name, and a put-back cut short can be completed instead. The temporary files
// go after the journal.
TEST_F(DurableSaves, AFailedRenameIsPutBackKeepingEveryNewFileUnderAName)
{
    ASSERT_TRUE(save("Chrome", 1).saved());
    const QMap<QString, QByteArray> previous = contents();
    Calls calls;
    {
        FileSystemCalls recorded;
        recorded.fail(Kind::Replace, "Chrome_b.bmp", "Input/output error (made by the test)", 1);
        EXPECT_FALSE(save("Chrome", 5).saved());
        calls = recorded.calls();
    }
    EXPECT_EQ(contents(), previous);
    // The renames by file name, those of ours by the order they first appear.
    QStringList renames;
    QMap<QString, QString> ours;
    const auto named = [&](const QString &path) {
        const QString name = QFileInfo(path).fileName();
        if (!converter::isTemporaryName(name))
            return name.toLower(); // as the system gives it, which may fold case
        if (!ours.contains(name))
            ours[name] = "x" + QString::number(ours.size() + 1);
        return ours[name];
    };
    for (const FileSystemCalls::Call &call : calls)
        if (call.kind == Kind::Replace)
            renames << named(call.path) + ">" + named(call.to);
    EXPECT_EQ(renames, QStringList({
                           // Each previous file aside, then the new file in place.
                           "chrome.skin>x1", "x2>chrome.skin", "chrome_a.bmp>x3", "x4>chrome_a.bmp",
                           "chrome_b.bmp>x5", "x6>chrome_b.bmp", // refused
                           // Put back, last to first.
                           "x5>chrome_b.bmp", "chrome_a.bmp>x4", "x3>chrome_a.bmp",
                           "chrome.skin>x2", "x1>chrome.skin",
                       }))
        << FileSystemCalls::shown(calls);
}

TEST_F(DurableSaves, AFailedSyncRefusesTheBatchGroupAndKeepsThePreviousFiles)
{
    const QStringList names = {"One", "Two"};
    for (const converter::SkinOutcome &outcome : batch(names, 1))
        ASSERT_TRUE(outcome.saved());
    const QMap<QString, QByteArray> previous = contents();
    const QString reason = "Input/output error (made by the test)";
    FileSystemCalls calls;
    calls.fail(Kind::SyncFileSystem, "", reason);
    const std::vector<converter::SkinOutcome> told = batch(names, 5);
    ASSERT_EQ(told.size(), size_t(names.size()));
    for (const converter::SkinOutcome &outcome : told) {
        EXPECT_FALSE(outcome.saved());
        EXPECT_EQ(outcome.save.reason, reason);
        // What the command line prints for the skin.
        EXPECT_TRUE(english(saveFailureMessage(outcome.save)).contains(reason));
    }
    EXPECT_EQ(contents(), previous);
}

TEST_F(DurableSaves, AFolderThatCannotBeSyncedAfterTheRenamesIsTold)
{
    const QString reason = "Input/output error (made by the test)";
    FileSystemCalls calls;
    calls.fail(Kind::SyncFolder, "", reason);
    const converter::SaveResult result = save("Chrome", 1);
    // The files are in place: only their lasting across a power cut is in doubt.
    EXPECT_TRUE(result.saved());
    EXPECT_EQ(result.folderUnsynced, reason);
    EXPECT_EQ(folderFiles(destination), QStringList({"Chrome.skin", "Chrome_a.bmp", "Chrome_b.bmp"}));
}

} // namespace
