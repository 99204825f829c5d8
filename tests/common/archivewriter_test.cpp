#include "common/archivewriter.h"
#include "common/archivesource.h"
#include "support/archives.h"
#include "support/fixtures.h"
#include "support/privileges.h"
#include "support/smalldisk.h"
#include "support/systemreasons.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

class ArchiveWriterTest : public testing::Test
{
protected:
    QString archive() const { return dir.path() + "/base-2.91.wsz"; }

    QTemporaryDir dir;
    const ArchiveEntries original = {
        {"Base\\readme.txt", "made by hand\r\n"},
        {"Base\\Main.BMP", patternBmpBytes(7, 5, 1)},
        {"Base\\text.bmp", patternBmpBytes(9, 3, 2)},
        {"Base\\main.bmp", patternBmpBytes(4, 4, 3)},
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
        // Two entries stand for main.bmp: readers take the later, however asked.
        {"main.bmp", "Base/main.bmp", 3},
        {"Main.BMP", "Base/main.bmp", 3},
    };
    ArchiveEntries expected = readZip(archive());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asked);
        const auto entry = skin.entryNamed(c.asked);
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(*entry, c.entry);
        const QByteArray edited = patternBmpBytes(20, 10, 9) + c.asked;
        const common::ArchiveWrite result = common::replaceArchiveEntry(archive(), *entry, edited);
        ASSERT_TRUE(result.written) << result.error.toStdString();
        expected[c.index].second = edited;
        EXPECT_EQ(readZip(archive()), expected);
        EXPECT_EQ(common::ArchiveSkinSource(archive()).read(c.asked), edited);
    }
    // Nothing is left beside the archive.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList("base-2.91.wsz"));
}

// Of several entries that stand for one file, the one replaced is the one the
// reader reads (of one name stored twice, in any case, the last, even one too
// large to read), leaving out any the reader passes over.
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
        {"the last too large to read", {{"main.bmp", small}, {"main.bmp", oversized}}, 1},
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

// What could not be put back as it was is not rewritten at all, and the reason
// says why.
TEST_F(ArchiveWriterTest, RefusesWhatItCannotKeepAndSaysWhy)
{
    const QByteArray main = patternBmpBytes(6, 6, 1);
    QByteArray shared = zipBytes({{.name = "main.bmp", .data = main}, {.name = "text.bmp", .data = "text"}});
    // The second record names the first entry's header.
    const qsizetype second = shared.lastIndexOf("PK\x01\x02");
    qToLittleEndian(quint32(0), shared.data() + second + 42);
    QByteArray tar;
    {
        writeTar(archive(), {{"main.bmp", main}}, false);
        tar = readFile(archive());
    }
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *error;
    };
    const Case cases[] = {
        {"a Zip64 archive", zipBytes({{.name = "main.bmp", .data = main}}, {.zip64End = true}),
         "it is a Zip64 archive, which is not rewritten"},
        {"a tar archive", tar, "only a zip archive with a directory of its entries is written into"},
        {"two records of one header", shared, "another entry of the archive shares the data of main.bmp"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(archive(), c.bytes);
        // The reader reads it all the same.
        EXPECT_EQ(common::ArchiveSkinSource(archive()).read("main.bmp"), main);
        const common::ArchiveWrite result =
            common::replaceArchiveEntry(archive(), "main.bmp", patternBmpBytes(3, 3, 7));
        EXPECT_FALSE(result.written);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(readFile(archive()), c.bytes);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList("base-2.91.wsz"));
    }
}

// An entry whose extra fields run past their block cannot be unpacked; a new
// entry keeping them could not be either: it is refused, the archive left. A
// block that ends in bytes too few for a field's header (padding) is written.
TEST_F(ArchiveWriterTest, AnEntryWhoseExtraFieldsRunPastTheirBlockIsRefused)
{
    const QByteArray main = patternBmpBytes(6, 6, 1);
    const QByteArray edit = patternBmpBytes(3, 3, 7);
    // A field of id 0x6975 said to hold 0x6E69 bytes, of which the block holds 4.
    const QByteArray overlong = QByteArray::fromHex("7569696e") + "abcd";
    const QByteArray padded = QByteArray::fromHex("75690400") + "abcd" + QByteArray(3, '\0');
    struct Case
    {
        const char *name;
        QByteArray extra;
        bool written;
    };
    const Case cases[] = {
        {"a field past the block", overlong, false},
        {"a whole field and padding", padded, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes =
            zipBytes({{.name = "main.bmp", .data = main, .extra = c.extra}, {.name = "text.bmp", .data = "text"}});
        writeFile(archive(), bytes);
        const common::ArchiveWrite result = common::replaceArchiveEntry(archive(), "main.bmp", edit);
        EXPECT_EQ(result.written, c.written) << result.error.toStdString();
        if (c.written) {
            EXPECT_EQ(common::ArchiveSkinSource(archive()).read("main.bmp"), edit);
        } else {
            EXPECT_EQ(result.error, "the header of main.bmp is damaged");
            EXPECT_EQ(readFile(archive()), bytes);
        }
        EXPECT_EQ(common::ArchiveSkinSource(archive()).read("text.bmp"), QByteArray("text"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList("base-2.91.wsz"));
    }
}

quint16 at16(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 at32(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// The replaced entry's header as its new data makes it: the old one, local
// (shift 0) or the directory's (shift 2, its fields lie two bytes on), with the
// new method, version, checksum, sizes and extra field's length, and without
// the flags of the old data (a data descriptor, deflate options).
QByteArray withNewData(QByteArray header, qsizetype shift, bool deflated, const QByteArray &contents,
                       quint32 packed, qsizetype extraBytes)
{
    const auto set16 = [&](qsizetype at, quint32 value) { qToLittleEndian(quint16(value), header.data() + at + shift); };
    const auto set32 = [&](qsizetype at, quint32 value) { qToLittleEndian(value, header.data() + at + shift); };
    set16(4, deflated ? 20 : 10);
    set16(6, at16(header, 6 + shift) & ~0x000Eu);
    set16(8, deflated ? 8 : 0);
    set32(14, zipCrc(contents));
    set32(18, packed);
    set32(22, quint32(contents.size()));
    set16(28, quint32(extraBytes));
    return header;
}

ZipEntry unix(ZipEntry entry)
{
    entry.system = 3;
    entry.attributes = 0100644u << 16;
    return entry;
}

// Every byte of the archive but the replaced entry's stays: what lies in front
// of the first entry, each other entry's header, data and data descriptor, the
// directory's records but for the offsets that move, and the archive comment.
// The replaced entry stays in its place with its name bytes, times,
// attributes, comment and the flags that do not describe its data.
TEST_F(ArchiveWriterTest, KeepsEveryOtherEntryByteForByte)
{
    const QByteArray main = patternBmpBytes(30, 20, 1);
    const QByteArray text = patternBmpBytes(12, 6, 2);
    const QByteArray readme = "made by hand\r\n";
    const QByteArray utc = QByteArray("UT\x05\x00\x01\x3f\x9c\xc6\x3e", 9);
    QByteArray zip64Sizes = QByteArray("\x01\x00\x10\x00", 4);
    zip64Sizes += QByteArray(16, '\0');
    const std::vector<ZipEntry> withComments = {
        unix({.name = "readme.txt", .data = readme, .comment = "the readme"}),
        unix({.name = "main.bmp", .data = main, .comment = "drawn in 2003"}),
        unix({.name = "text.bmp", .data = text}),
    };
    struct Case
    {
        const char *name;
        std::vector<ZipEntry> entries;
        ZipLayout layout;
        const char *asked;    // the skin's file edited
        std::size_t replaced; // the entry that stands for it
        std::optional<QByteArray> extraAfter = std::nullopt; // its extra field, when not kept whole
    };
    const Case cases[] = {
        {"comments, and a prefix the offsets count", withComments,
         {.prefix = "MZ" + QByteArray(510, '\x90'), .comment = "Skin by someone, 2003"}, "main.bmp", 1},
        {"a prefix the offsets leave out", withComments,
         {.prefix = "MZ" + QByteArray(510, '\x90'), .prefixInOffsets = false, .comment = "2003"}, "main.bmp", 1},
        {"data descriptors and a stored entry",
         {{.name = "readme.txt", .data = readme, .deflated = false},
          {.name = "main.bmp", .data = main, .descriptor = true},
          {.name = "text.bmp", .data = text, .descriptor = true},
          {.name = "pledit.txt", .data = "[Text]\r\n", .extra = utc}},
         {}, "main.bmp", 1},
        {"a stored entry stays stored",
         {{.name = "pledit.txt", .data = "[Text]\r\n", .deflated = false}, {.name = "main.bmp", .data = main}},
         {}, "pledit.txt", 0},
        {"the last entry, its sizes in a data descriptor",
         {{.name = "text.bmp", .data = text}, {.name = "main.bmp", .data = main, .descriptor = true}},
         {.comment = "end"}, "main.bmp", 1},
        {"names in the DOS code page",
         {{.name = "Gr\x81n\\pledit.txt", .data = "[Text]"},
          {.name = "Gr\x81n\\main.bmp", .data = main},
          {.name = "Gr\x81n\\text.bmp", .data = text}},
         {}, "main.bmp", 1},
        {"names in UTF-8, flagged so",
         {{.name = "Gr\xc3\xbcn/main.bmp", .data = main, .flags = 0x0802},
          {.name = "Gr\xc3\xbcn/text.bmp", .data = text, .flags = 0x0802}},
         {}, "main.bmp", 0},
        {"backslashes between components",
         {{.name = "rei1\\main.bmp", .data = main, .flags = 0x0002},
          {.name = "rei1\\text.bmp", .data = text, .flags = 0x0002}},
         {}, "main.bmp", 0},
        // Such an entry is the file it holds: copied as it was when another is
        // edited, replaced with its folder flag kept when it is the one edited.
        {"an entry flagged as a folder that holds data, another edited",
         {{.name = "text.bmp", .data = text},
          {.name = "main.bmp", .data = randomBytes(96102, 7), .attributes = 0x10},
          {.name = "skin/main.bmp", .data = main}},
         {}, "text.bmp", 0},
        {"an entry flagged as a folder that holds data, edited",
         {{.name = "text.bmp", .data = text},
          {.name = "main.bmp", .data = randomBytes(96102, 7), .attributes = 0x10},
          {.name = "skin/main.bmp", .data = main}},
         {}, "main.bmp", 1},
        {"one name twice, in two cases, asked as the first is spelt",
         {{.name = "main.bmp", .data = main}, {.name = "text.bmp", .data = text}, {.name = "main.BMP", .data = text}},
         {}, "main.bmp", 2},
        {"one name twice, in two cases, neither as asked",
         {{.name = "main.bmp", .data = main}, {.name = "text.bmp", .data = text}, {.name = "main.BMP", .data = text}},
         {}, "MAIN.bmp", 2},
        {"one name twice, in two cases the other way round, asked as the first is spelt",
         {{.name = "main.BMP", .data = main}, {.name = "text.bmp", .data = text}, {.name = "main.bmp", .data = text}},
         {}, "main.BMP", 2},
        {"one name twice, the first replaced never",
         {{.name = "main.bmp", .data = main}, {.name = "text.bmp", .data = text}, {.name = "main.bmp", .data = text}},
         {}, "main.bmp", 2},
        {"a Zip64 field its sizes do not need",
         {{.name = "main.bmp", .data = main, .extra = zip64Sizes + utc}, {.name = "text.bmp", .data = text}},
         {}, "main.bmp", 0, utc},
    };
    const QByteArray edited = patternBmpBytes(25, 15, 9);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = zipBytes(c.entries, c.layout);
        writeFile(archive(), before);
        const auto entry = common::ArchiveSkinSource(archive()).entryNamed(c.asked);
        ASSERT_TRUE(entry.has_value());
        const common::ArchiveWrite result = common::replaceArchiveEntry(archive(), *entry, edited);
        ASSERT_TRUE(result.written) << result.error.toStdString();
        const std::optional<ZipParts> was = zipParts(before);
        const std::optional<ZipParts> is = zipParts(readFile(archive()));
        ASSERT_TRUE(was && is);
        EXPECT_EQ(is->prefix, was->prefix);
        EXPECT_EQ(is->comment, was->comment);
        ASSERT_EQ(is->entries.size(), was->entries.size());

        const ZipPart &old = was->entries[c.replaced];
        const ZipPart &now = is->entries[c.replaced];
        const ZipEntry &made = c.entries[c.replaced];
        const QByteArray extra = c.extraAfter.value_or(made.extra);
        const qsizetype header = 30 + made.name.size() + extra.size();
        const quint32 packed = at32(now.central, 20);
        EXPECT_EQ(now.local.first(qMin(header, now.local.size())),
                  withNewData(old.local.first(30), 0, made.deflated, edited, packed, extra.size())
                      + made.name + extra);
        EXPECT_EQ(now.local.size(), header + packed); // no data descriptor after the data
        if (!made.deflated) {
            EXPECT_EQ(now.local.sliced(header), edited);
        }
        EXPECT_EQ(now.central, withNewData(old.central.first(46), 2, made.deflated, edited, packed, extra.size())
                                   + made.name + extra + made.comment);
        EXPECT_EQ(now.offset, old.offset);

        const qint64 moved = now.local.size() - old.local.size();
        for (std::size_t i = 0; i < was->entries.size(); ++i) {
            if (i == c.replaced)
                continue;
            SCOPED_TRACE(was->entries[i].name.toStdString());
            EXPECT_EQ(is->entries[i].local, was->entries[i].local);
            EXPECT_EQ(is->entries[i].central, was->entries[i].central);
            EXPECT_EQ(is->entries[i].offset, was->entries[i].offset + (i > c.replaced ? moved : 0));
        }
        EXPECT_EQ(common::ArchiveSkinSource(archive()).read(c.asked), edited);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList("base-2.91.wsz"));
}

// The system's words for a file that is not there.
QString noSuchFile()
{
    QFile missing(QDir::temp().filePath("no-such-file-at-all.wsz"));
    missing.open(QIODevice::ReadOnly);
    return missing.errorString();
}

// An archive that another program replaced, changed or removed while the new
// one was being written is left as that program left it: what was read is not
// what the path names any more.
TEST_F(ArchiveWriterTest, AnArchiveChangedMeanwhileIsLeftAsAnotherProgramLeftIt)
{
    const QByteArray before = zipBytes({{.name = "main.bmp", .data = patternBmpBytes(8, 8, 1)},
                                        {.name = "text.bmp", .data = "text"}});
    const QByteArray theirs = zipBytes({{.name = "main.bmp", .data = patternBmpBytes(9, 9, 2)}});
    const QString changed = QStringLiteral("another program changed it while the edit was being written");
    const auto renamedOver = [this](const QByteArray &bytes, bool sameTime) {
        const QString other = dir.path() + "/other.zip";
        writeFile(other, bytes);
        if (sameTime) {
            QFile file(other);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(QFileInfo(archive()).lastModified(), QFileDevice::FileModificationTime));
        }
        ASSERT_TRUE(QFile::remove(archive()));
        ASSERT_TRUE(QFile::rename(other, archive()));
    };
    struct Case
    {
        const char *name;
        std::function<void()> meanwhile;
        std::optional<QByteArray> left; // what is at the path then; nothing when nothing is
        QString error;
    };
    const Case cases[] = {
        {"replaced by another archive", [&] { renamedOver(theirs, false); }, theirs, changed},
        {"replaced by a copy of the same bytes and time", [&] { renamedOver(before, true); }, before, changed},
        {"written to in place, grown",
         [&] {
             QFile file(archive());
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("\0", 1);
         },
         before + QByteArray(1, '\0'), changed},
        {"written to in place, the same size, a second later",
         [&] {
             QFile file(archive());
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.setFileTime(QFileInfo(archive()).lastModified().addSecs(1),
                                          QFileDevice::FileModificationTime));
         },
         before, changed},
        {"removed", [&] { ASSERT_TRUE(QFile::remove(archive())); }, std::nullopt,
         "it was removed or moved while the edit was being written: " + noSuchFile()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(archive(), before);
        common::ArchiveRewrite rewrite(archive(), "main.bmp", patternBmpBytes(20, 10, 9));
        ASSERT_TRUE(rewrite.staged()) << rewrite.error().toStdString();
        c.meanwhile();
        const common::ArchiveWrite result = rewrite.replaceOriginal();
        EXPECT_FALSE(result.written);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(QFile::exists(archive()), c.left.has_value());
        if (c.left) {
            EXPECT_EQ(readFile(archive()), *c.left);
        }
        const QStringList left = c.left ? QStringList("base-2.91.wsz") : QStringList();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), left);
    }
    // Left alone, the same rewrite goes through.
    writeFile(archive(), before);
    common::ArchiveRewrite rewrite(archive(), "main.bmp", patternBmpBytes(20, 10, 9));
    const common::ArchiveWrite done = rewrite.replaceOriginal();
    EXPECT_TRUE(done.written) << done.error.toStdString();
    EXPECT_EQ(common::ArchiveSkinSource(archive()).read("main.bmp"), patternBmpBytes(20, 10, 9));
}

// A disk too full for the new archive beside the old: the system's words, and
// the old archive as it was.
TEST_F(ArchiveWriterTest, AFullDiskIsToldInTheSystemsWords)
{
    SmallDisk disk(400);
    if (!disk.mounted())
        GTEST_SKIP() << disk.whyNotMounted();
    const QString packed = disk.path() + "/big.wsz";
    const QByteArray bytes = zipBytes({{.name = "readme.txt", .data = randomBytes(250 * 1024, 3), .deflated = false},
                                       {.name = "main.bmp", .data = patternBmpBytes(8, 8, 1)}});
    writeFile(packed, bytes);
    const common::ArchiveWrite result = common::replaceArchiveEntry(packed, "main.bmp", patternBmpBytes(9, 9, 2));
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.error, "No space left on device");
    EXPECT_EQ(readFile(packed), bytes);
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList("big.wsz"));
}


// While another program holds the archive open, Windows lets no file take its
// place: the old archive stays as it was, and the write says why in the
// system's words. POSIX systems put the new archive in place all the same (the
// other program goes on reading the old one).
TEST_F(ArchiveWriterTest, AnArchiveHeldOpenElsewhere)
{
    writeZip(archive(), original);
    const QByteArray before = readFile(archive());
    ArchiveEntries expected = readZip(archive());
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
    EXPECT_EQ(readZip(archive()), expected);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList("base-2.91.wsz"));
}

#ifndef Q_OS_WIN
// The changes of owner the platform module makes, in order, each refused as
// the system refuses a user without the right to make it.
class OwnerChanges final : public platform::FileSystemProbe
{
public:
    using Change = std::pair<qint64, qint64>; // owner (-1: left as it is), group

    OwnerChanges(bool refuseOwner, bool refuseGroup)
        : mRefuseOwner(refuseOwner)
        , mRefuseGroup(refuseGroup)
        , mPrevious(platform::setFileSystemProbe(this))
    {
    }
    ~OwnerChanges() override { platform::setFileSystemProbe(mPrevious); }
    OwnerChanges(const OwnerChanges &) = delete;
    OwnerChanges &operator=(const OwnerChanges &) = delete;

    std::optional<QString> changingOwner(const QString &, qint64 owner, qint64 group) override
    {
        asked.emplace_back(owner, group);
        if (owner >= 0 ? mRefuseOwner : mRefuseGroup)
            return QStringLiteral("Operation not permitted (made by the test)");
        return std::nullopt;
    }

    std::vector<Change> asked;

private:
    bool mRefuseOwner, mRefuseGroup;
    platform::FileSystemProbe *mPrevious;
};

// The new archive is owned as the old one was where the writer may: both owner
// and group (root), else the group alone, else neither, and then it is the
// writer's own and written all the same. As root the old archive belongs to
// another user and group, which only root may give the new one; a user's own
// archive is theirs already.
TEST_F(ArchiveWriterTest, KeepsTheOwnerAndGroupWhereTheWriterMay)
{
    const bool root = runsAsRoot();
    const qint64 me = ::geteuid(), myGroup = ::getegid();
    const qint64 owner = root ? 4242 : me, group = root ? 4343 : myGroup;
    using Change = OwnerChanges::Change;
    const struct
    {
        const char *name;
        bool refuseOwner, refuseGroup;
        qint64 owner, group; // of the new archive
        std::vector<Change> asked;
    } cases[] = {
        {"both kept", false, false, owner, group, {{owner, group}}},
        {"the owner refused: the group alone", true, false, me, group, {{owner, group}, {-1, group}}},
        {"both refused", true, true, me, myGroup, {{owner, group}, {-1, group}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeZip(archive(), original);
        ASSERT_TRUE(QFile::setPermissions(archive(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                         | QFile::WriteGroup));
        if (root) {
            ASSERT_EQ(::chown(QFile::encodeName(archive()).constData(), uid_t(owner), gid_t(group)), 0);
        }
        ArchiveEntries expected = readZip(archive());
        const QByteArray edited = patternBmpBytes(3, 3, 7);
        expected[2].second = edited;
        common::ArchiveWrite result;
        {
            OwnerChanges changes(c.refuseOwner, c.refuseGroup);
            result = common::replaceArchiveEntry(archive(), "Base/text.bmp", edited);
            EXPECT_EQ(changes.asked, c.asked);
        }
        ASSERT_TRUE(result.written) << result.error.toStdString();
        EXPECT_EQ(readZip(archive()), expected);
        struct stat status;
        ASSERT_EQ(::stat(QFile::encodeName(archive()).constData(), &status), 0);
        EXPECT_EQ(qint64(status.st_uid), c.owner);
        EXPECT_EQ(qint64(status.st_gid), c.group);
        EXPECT_EQ(status.st_mode & 0777, 0660u);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList("base-2.91.wsz"));
    }
}
#endif

} // namespace
