#include "viewer/writeback.h"
#include "viewer/keptedits.h"
#include "viewer/launcher.h"
#include "common/archivesource.h"
#include "support/systemreasons.h"
#include "support/archives.h"
#include "support/deadwriter.h"
#include "support/fixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The archive's copy of main.bmp handed over as the archive is now, holding
// `bytes`.
viewer::HandedOver handedOver(const QString &archive, const QString &copy, const QByteArray &bytes)
{
    viewer::PackedOrigin origin{{}, "main.bmp", bytes};
    QString unknown;
    EXPECT_TRUE(platform::fileState(archive, origin.archive, unknown)) << unknown.toStdString();
    return {archive + "/", 1, "main.bmp", copy, true, origin};
}

// A copy goes back into the entry its bitmap was read from, and then holds no
// edit: its record names what it wrote. Or the archive is left as it was, the
// result says why, and the copy holds its edit.
TEST(WriteBack, PutsTheCopyIntoItsEntryOrSaysWhyNot)
{
    QTemporaryDir dir;
    const QString archive = dir.path() + "/skin.wsz";
    const QString copy = dir.path() + "/copy/main.bmp";
    const QByteArray edited = patternBmpBytes(6, 4, 3);
    struct Case
    {
        const char *name;
        ArchiveEntries entries;
        bool copyThere;
        bool written;
        QString error;
    };
    const Case cases[] = {
        {"written", {{"Skin\\main.bmp", "old"}, {"text.bmp", "text"}}, true, true, ""},
        {"the copy is gone", {{"main.bmp", "old"}}, false, false, systemReason(SystemFailure::NoSuchFile)},
        {"the entry is gone", {{"text.bmp", "text"}}, true, false, "the archive holds no main.bmp"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeZip(archive, c.entries);
        QFile::remove(copy);
        QFile::remove(viewer::recordOf(copy));
        if (c.copyThere)
            writeFile(copy, edited);
        const QByteArray before = readFile(archive);
        const viewer::WriteBack result = viewer::writeBack(handedOver(archive, copy, "old"));
        EXPECT_EQ(result.written, c.written);
        EXPECT_EQ(result.archive, archive);
        EXPECT_EQ(result.error, c.error);
        if (c.written) {
            const common::ArchiveSkinSource source(archive);
            EXPECT_EQ(source.read("main.bmp"), edited);
            EXPECT_EQ(source.read("text.bmp"), QByteArray("text"));
            const std::optional<viewer::CopyRecord> record = viewer::readRecord(dir.path() + "/copy");
            ASSERT_TRUE(record.has_value());
            EXPECT_EQ(record->archive, archive);
            EXPECT_EQ(record->entry, "Skin/main.bmp");
            EXPECT_EQ(record->digest, viewer::digestOf(edited));
        } else {
            EXPECT_EQ(readFile(archive), before);
        }
        EXPECT_EQ(viewer::holdsEdit(copy), !c.written);
    }
}

// A write-back removes what writers that died left beside the archive, and
// keeps what live ones are writing.
TEST(WriteBack, RemovesWhatDeadWritersLeftBesideTheArchive)
{
    QTemporaryDir dir;
    const QString archive = dir.path() + "/skin.wsz";
    const QString copy = dir.path() + "/copy/main.bmp";
    writeFile(copy, patternBmpBytes(6, 4, 3));
    writeZip(archive, {{"main.bmp", "old"}});
    const WritersBeside writers(archive);
    ASSERT_FALSE(HasFailure());
    const viewer::WriteBack result = viewer::writeBack(handedOver(archive, copy, "old"));
    EXPECT_TRUE(result.written) << result.error.toStdString();
    EXPECT_EQ(readFile(writers.live()), WritersBeside::beingWritten());
    QStringList expected = writers.kept() + QStringList{"skin.wsz"};
    expected.sort();
    EXPECT_EQ(folderFiles(dir.path()), expected);
}

// Of case twins in an archive, the editor gets the later entry, which the
// viewer shows, and the edited copy goes back into that entry alone.
TEST(WriteBack, ACaseTwinIsEditedInTheLaterEntry)
{
    QTemporaryDir dir, unpackFolder;
    const QString archive = dir.path() + "/skin.wsz";
    const QByteArray early = patternBmpBytes(5, 3, 1);
    const QByteArray late = patternBmpBytes(6, 4, 2);
    const QByteArray edited = patternBmpBytes(8, 8, 3);
    struct Case
    {
        const char *name;
        ArchiveEntries entries; // the later main.bmp last
    };
    const Case cases[] = {
        {"lower case first", {{"main.bmp", early}, {"text.bmp", "text"}, {"main.BMP", late}}},
        {"upper case first", {{"main.BMP", early}, {"text.bmp", "text"}, {"main.bmp", late}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeZip(archive, c.entries);
        const viewer::EditRequest request = viewer::editRequest(archive + "/", "main.bmp", unpackFolder.path());
        EXPECT_EQ(readFile(request.file), late);
        // Recorded as it was handed out, from the entry it came from.
        EXPECT_FALSE(viewer::holdsEdit(request.file));
        const std::optional<viewer::CopyRecord> record = viewer::readRecord(QFileInfo(request.file).path());
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->archive, archive);
        EXPECT_EQ(record->entry, c.entries.back().first);
        EXPECT_EQ(record->copy, "main.bmp");
        writeFile(request.file, edited);
        EXPECT_TRUE(viewer::holdsEdit(request.file));
        const viewer::WriteBack result =
            viewer::writeBack({archive + "/", 1, "main.bmp", request.file, true, request.origin});
        ASSERT_TRUE(result.written) << result.error.toStdString();
        EXPECT_FALSE(viewer::holdsEdit(request.file));
        ArchiveEntries expected = c.entries;
        expected.back().second = edited;
        EXPECT_TRUE(readZip(archive) == expected);
    }
}

} // namespace
