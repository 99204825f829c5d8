#include "common/archivewriter.h"
#include "common/archivesource.h"
#include "support/archives.h"
#include "support/fixtures.h"
#include "support/systemreasons.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Entries of an archive as readers see them, in archive order.
ArchiveEntries readBack(const QString &archive)
{
    const common::ArchiveSkinSource source(archive);
    ArchiveEntries entries;
    for (const QString &name : source.entries())
        entries.push_back({name, source.read(name).value_or("<unreadable>")});
    return entries;
}

class ArchiveWriterTest : public testing::Test
{
protected:
    QString archive() const { return dir.path() + "/base-2.91.wsz"; }

    QTemporaryDir dir;
    const ArchiveEntries original = {
        {"Base\\readme.txt", "made by hand\r\n"},
        {"Base\\Main.BMP", patternBmpBytes(7, 5, 1)},
        {"Base\\text.bmp", patternBmpBytes(9, 3, 2)},
        {"main.bmp", patternBmpBytes(4, 4, 3)},
        {"Base\\eqmain.bmp", patternBmpBytes(11, 6, 4)},
    };
};

TEST_F(ArchiveWriterTest, ReplacesOneEntryAndCopiesEveryOtherUnchangedInOrder)
{
    writeZip(archive(), original);
    const common::ArchiveSkinSource skin(archive());
    struct Case
    {
        const char *asked; // a skin's file name
        const char *entry; // the entry it stands for
        std::size_t index;
    };
    const Case cases[] = {
        {"text.bmp", "Base/text.bmp", 2},
        {"EQMAIN.bmp", "Base/eqmain.bmp", 4},
        // Two entries stand for main.bmp: the last is the one readers take.
        {"main.bmp", "main.bmp", 3},
    };
    ArchiveEntries expected = readBack(archive());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asked);
        const auto entry = skin.entryNamed(c.asked);
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(*entry, c.entry);
        const QByteArray edited = patternBmpBytes(20, 10, 9) + c.asked;
        const common::ArchiveWrite result = common::replaceArchiveEntry(archive(), *entry, edited);
        ASSERT_TRUE(result.written) << result.error.toStdString();
        expected[c.index].second = edited;
        EXPECT_EQ(readBack(archive()), expected);
    }
    // Nothing is left beside the archive.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList("base-2.91.wsz"));
}

// Of several entries that stand for one file, the one replaced is the one the
// reader reads: the last of them, leaving out any the reader passes over.
TEST_F(ArchiveWriterTest, ReplacesTheEntryTheReaderReads)
{
    const QByteArray small = patternBmpBytes(160, 200, 1); // about 96 KB
    const QByteArray other = patternBmpBytes(8, 8, 2);
    const QByteArray oversized((qint64(65) << 20), 'x');
    struct Case
    {
        const char *name;
        ArchiveEntries entries;
        std::size_t replaced; // which of them
    };
    const Case cases[] = {
        {"one name twice", {{"main.bmp", small}, {"text.bmp", other}, {"main.bmp", other}}, 2},
        {"the last too large to read", {{"main.bmp", small}, {"main.bmp", oversized}}, 0},
        {"a folder of that name last", {{"Skin/main.bmp", small}, {"main.bmp/", {}}}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeZip(archive(), c.entries);
        const auto entry = common::ArchiveSkinSource(archive()).entryNamed("main.bmp");
        ASSERT_TRUE(entry.has_value());
        const QByteArray edited = patternBmpBytes(20, 10, 9);
        const common::ArchiveWrite result = common::replaceArchiveEntry(archive(), *entry, edited);
        ASSERT_TRUE(result.written) << result.error.toStdString();
        ArchiveEntries expected = c.entries;
        expected[c.replaced].second = edited;
        EXPECT_TRUE(readZip(archive()) == expected);
        EXPECT_EQ(common::ArchiveSkinSource(archive()).read("main.bmp"), edited);
    }
}

TEST_F(ArchiveWriterTest, AFailureLeavesTheOldArchiveAsItWas)
{
    writeZip(archive(), original);
    const QByteArray whole = readFile(archive());
    const qsizetype lastEntry = whole.indexOf("Base\\eqmain.bmp");
    ASSERT_GT(lastEntry, 0);
    struct Case
    {
        const char *name;
        QByteArray bytes; // the archive on disk
        const char *entry;
    };
    const Case cases[] = {
        // Cut inside the last entry: the copy fails after the replaced entry.
        {"cut short", whole.left(lastEntry + 40), "Base/Main.BMP"},
        {"no such entry", whole, "Base/nums_ex.bmp"},
        {"only a folder's name ends so", whole, "ase/Main.BMP"},
        {"not an archive", "just text\r\n", "main.bmp"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(archive(), c.bytes);
        const common::ArchiveWrite result =
            common::replaceArchiveEntry(archive(), c.entry, patternBmpBytes(3, 3, 7));
        EXPECT_FALSE(result.written);
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_EQ(readFile(archive()), c.bytes);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList("base-2.91.wsz"));
    }
}

// While another program holds the archive open, Windows lets no file take its
// place: the old archive stays as it was, and the write says why in the
// system's words. POSIX systems put the new archive in place all the same (the
// other program goes on reading the old one).
TEST_F(ArchiveWriterTest, AnArchiveHeldOpenElsewhere)
{
    writeZip(archive(), original);
    const QByteArray before = readFile(archive());
    ArchiveEntries expected = readBack(archive());
    QFile held(archive());
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    const QByteArray edited = patternBmpBytes(3, 3, 7);
    const common::ArchiveWrite result = common::replaceArchiveEntry(archive(), "Base\\text.bmp", edited);
#ifdef Q_OS_WIN
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.error, systemReason(SystemFailure::Denied));
    EXPECT_EQ(readFile(archive()), before);
#else
    EXPECT_TRUE(result.written) << result.error.toStdString();
    expected[2].second = edited;
#endif
    EXPECT_EQ(readBack(archive()), expected);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList("base-2.91.wsz"));
}

} // namespace
