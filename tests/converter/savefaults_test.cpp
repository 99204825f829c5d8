// Saves that meet a fault: a destination that is read-only or fills up, a
// rename refused, a folder in the way, a name too long. No half-written file, no
// set of files of two saves, the previous files intact, nothing said by the
// writer. The faults are real: a small tmpfs mounted for the test, or a file
// bound over itself, both of which need root; elsewhere those cases are skipped.

#include "converter/batch/batch.h"
#include "converter/save/skinwriter.h"
#include "converter/session.h"
#include "picture/picture.h"
#include "support/fixtures.h"
#include "support/smalldisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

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
        return folderFiles(folder);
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
    // The skin file was completed before the bitmap failed, but is not placed
    // without its bitmaps.
    EXPECT_TRUE(filesIn(disk.path()).isEmpty());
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
}

// Converts a skin with either of two import files, "old" and "new", whose three
// files all differ: through the window's save (a session, as the window keeps
// one) or through a batch.
class SetFaults : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *version : {"old", "new"}) {
            const QString v = QString::fromLatin1(version);
            writeFile(app.path() + "/" + v + ".imp",
                      "R2,main.bmp\r\nW0,275,348\r\nW1,275,116\r\nZ0,0,0,4,4,0,0\r\n"
                      "Z1,0,0,4,4,0,0\r\n");
            // Some 40 KiB: a skin file of many pages, so that a disk can fill
            // up in the middle of it.
            QByteArray text;
            for (int line = 0; text.size() < 40000; ++line)
                text += version + QByteArray(" line ") + QByteArray::number(line) + "\r\n";
            writeFile(app.path() + "/" + v + ".skin", text);
            writePatternBmp(app.path() + "/skins/" + v + "/main.bmp", 4, 4, v == "old" ? 1 : 2);
        }
    }

    converter::SaveResult save(bool batch, const QString &version, const QString &destination,
                               const QString &name)
    {
        const QString importFile = app.path() + "/" + version + ".imp";
        const QString skin = app.path() + "/skins/" + version;
        if (!batch) {
            converter::ConverterSession session;
            session.setImportFile(importFile);
            session.setNotify([this](const QString &text) { messages << text; });
            EXPECT_TRUE(session.ImportSkin(skin).ran());
            return session.save(destination, name);
        }
        converter::SkinBatch run;
        run.setImportFile(importFile, readFile(importFile));
        run.setDestination(destination);
        converter::SaveResult result;
        run.setOnSkin([&](qsizetype, const converter::SkinOutcome &outcome) {
            result = outcome.save;
            messages << outcome.messages;
        });
        run.run({{skin, name}});
        return result;
    }

    static std::map<QString, QByteArray> contents(const QString &folder)
    {
        std::map<QString, QByteArray> files;
        for (const QString &name : folderFiles(folder))
            files[name] = readFile(folder + "/" + name);
        return files;
    }

    QTemporaryDir app;
    QStringList messages;
};

TEST_F(SetFaults, ASetThatMeetsAFaultLeavesThePreviousSetByteForByte)
{
    enum class Fault { FullDisk, RenameRefused, FolderInTheWay, NameTooLong };
    const struct
    {
        const char *name;
        Fault fault;
        int at; // the file it meets: the skin file, bitmap A, bitmap B
        const char *reason;
    } cases[] = {
        {"full disk at the skin file", Fault::FullDisk, 0, "No space left on device"},
        {"full disk at bitmap A", Fault::FullDisk, 1, "No space left on device"},
        {"full disk at bitmap B", Fault::FullDisk, 2, "No space left on device"},
        {"rename refused at the skin file", Fault::RenameRefused, 0, "Device or resource busy"},
        {"rename refused at bitmap A", Fault::RenameRefused, 1, "Device or resource busy"},
        {"rename refused at bitmap B", Fault::RenameRefused, 2, "Device or resource busy"},
        {"folder in the way of the skin file", Fault::FolderInTheWay, 0, "Is a directory"},
        {"folder in the way of bitmap A", Fault::FolderInTheWay, 1, "Is a directory"},
        {"folder in the way of bitmap B", Fault::FolderInTheWay, 2, "Is a directory"},
        {"name too long for the skin file", Fault::NameTooLong, 0, "File name too long"},
        {"name too long for the bitmaps", Fault::NameTooLong, 1, "File name too long"},
    };
    // The pages of each new file, to leave a full disk room for the files
    // before the one it is to fail at and half of that one.
    QTemporaryDir scratch;
    ASSERT_TRUE(save(false, "new", scratch.path(), "Chrome").saved());
    qint64 pages[3];
    for (int i = 0; i < 3; ++i)
        pages[i] = (QFileInfo(scratch.path() + "/" + QStringList{"Chrome.skin", "Chrome_a.bmp",
                                                                 "Chrome_b.bmp"}[i])
                        .size()
                    + 4095)
                   / 4096;
    ASSERT_GE(pages[0], 4);
    messages.clear();

    QStringList notRun;
    for (const auto &c : cases) {
        for (const bool batch : {false, true}) {
            const std::string trace = std::string(c.name) + (batch ? ", in a batch" : ", in the window");
            SCOPED_TRACE(trace);
            std::optional<SmallDisk> disk;
            QTemporaryDir plain;
            if (c.fault == Fault::FullDisk) {
                disk.emplace(2048);
                if (!disk->mounted()) {
                    notRun << QString::fromStdString(trace + " (" + disk->whyNotMounted() + ")");
                    continue;
                }
            }
            const QString dest = (disk ? disk->path() : plain.path()) + "/dest";
            QDir().mkpath(dest);
            const QString name = c.fault != Fault::NameTooLong ? QStringLiteral("Chrome")
                                                                 : QString(c.at == 0 ? 251 : 250, 'n');
            const QStringList finals = {name + ".skin", name + "_a.bmp", name + "_b.bmp"};
            // The previous set: whole, or the files of it that the name allows.
            if (c.fault != Fault::NameTooLong)
                ASSERT_TRUE(save(false, "old", dest, name).saved());
            else if (c.at == 1)
                writeFile(dest + "/" + finals[0], "previous skin file");
            messages.clear();

            std::optional<PinnedFile> pin;
            switch (c.fault) {
            case Fault::FullDisk: {
                qint64 room = pages[c.at] * 4096 / 2;
                for (int i = 0; i < c.at; ++i)
                    room += pages[i] * 4096;
                const qint64 available = QStorageInfo(dest).bytesAvailable();
                ASSERT_GT(available, room);
                writeFile(disk->path() + "/filler", QByteArray((available - room) / 4096 * 4096, 'f'));
                break;
            }
            case Fault::RenameRefused:
                pin.emplace(dest + "/" + finals[c.at]);
                if (!pin->pinned()) {
                    notRun << QString::fromStdString(trace + " (" + pin->whyNotPinned() + ")");
                    continue;
                }
                break;
            case Fault::FolderInTheWay:
                ASSERT_TRUE(QFile::remove(dest + "/" + finals[c.at]));
                ASSERT_TRUE(QDir(dest).mkdir(finals[c.at]));
                break;
            case Fault::NameTooLong:
                break;
            }
            const auto previous = contents(dest);
            ASSERT_EQ(previous.size(), c.fault == Fault::FolderInTheWay ? 2u
                                       : c.fault == Fault::NameTooLong  ? size_t(c.at)
                                                                        : 3u);

            const auto result = save(batch, "new", dest, name);
            EXPECT_EQ(result.status, converter::unwritableStatus(c.at));
            EXPECT_EQ(QDir::fromNativeSeparators(result.file), dest + "/" + finals[c.at]);
#ifdef Q_OS_WIN
            // Windows has words of its own ("Access is denied.").
            EXPECT_FALSE(result.reason.isEmpty());
#else
            EXPECT_EQ(result.reason, c.reason);
#endif
            EXPECT_TRUE(contents(dest) == previous) << folderFiles(dest).join(' ').toStdString();
            EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
            if (c.fault == Fault::FolderInTheWay) {
                EXPECT_TRUE(QFileInfo(dest + "/" + finals[c.at]).isDir());
            }
        }
    }
    if (!notRun.isEmpty())
        GTEST_SKIP() << "not run: " << notRun.join("; ").toStdString();
}

} // namespace
