#include "common/archivesource.h"
#include "support/systemreasons.h"
#include "support/archives.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using common::ArchiveSkinSource;
using Kind = common::ReadFailure::Kind;

namespace {

// Each manual page names the endings of the archives a skin may be packed in
// once, as the reader knows them, in the page's roff: an ending the reader
// gains or loses is a page to change.
TEST(SkinArchiveEndings, EachManualPageNamesThemOnceAsTheReaderKnowsThem)
{
    const QStringList &endings = common::skinArchiveEndings();
    ASSERT_GE(endings.size(), 2);
    const QString listed = QStringLiteral(".IR ")
                           + endings.first(endings.size() - 1).join(QStringLiteral(" \", \" "))
                           + QStringLiteral(" \" or \" ") + endings.last();
    for (const char *page : {"trelvane-cli.1", "trelvane.1", "orlenda.1"}) {
        SCOPED_TRACE(page);
        QFile file(QStringLiteral(TRELVANE_DOCS_DIR "/") + QLatin1String(page));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.errorString().toStdString();
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        qsizetype naming = 0;
        qsizetype exact = 0;
        for (const QString &line : lines) {
            // Any list of endings, as written in roff, starts so.
            naming += line.startsWith(QStringLiteral(".IR ") + endings.first() + QStringLiteral(" \""));
            exact += line.trimmed() == listed;
        }
        EXPECT_EQ(exact, 1) << "expected once: " << listed.toStdString();
        EXPECT_EQ(naming, exact);
    }
}

class ArchiveSource : public ::testing::Test
{
protected:
    QString zip(const QString &name, const ArchiveEntries &entries)
    {
        const QString path = dir.path() + "/" + name;
        writeZip(path, entries);
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(ArchiveSource, FlatArchiveReadsEachEntryExactly)
{
    const QByteArray main = patternBmpBytes(8, 4, 1);
    const QString path = zip("Chrome.wsz", {{"main.bmp", main}, {"readme.txt", "hello"}});
    const auto skin = common::openSkin(path);
    EXPECT_EQ(skin->location(), path + "/");
    EXPECT_TRUE(skin->contains("MAIN.BMP"));
    EXPECT_EQ(skin->read("main.bmp"), main);
    EXPECT_EQ(skin->read("readme.txt"), QByteArray("hello"));
    EXPECT_FALSE(skin->contains("eqmain.bmp"));
    EXPECT_FALSE(skin->contains("ain.bmp")); // whole components only
    EXPECT_EQ(skin->read("eqmain.bmp").failure().kind, Kind::Missing);
}

TEST_F(ArchiveSource, EntriesAtAnyDepthWithEitherSeparator)
{
    const QString path = zip("deep.zip", {{"Chrome\\Skin\\MAIN.BMP", "a"},
                                          {"Chrome/cbuttons.bmp", "b"},
                                          {"Chrome\\", ""}});
    const ArchiveSkinSource skin(path);
    EXPECT_EQ(skin.read("main.bmp"), QByteArray("a"));
    EXPECT_EQ(skin.read("Cbuttons.BMP"), QByteArray("b"));
    EXPECT_EQ(skin.read("skin\\main.bmp"), QByteArray("a"));
    EXPECT_FALSE(skin.contains("Chrome"));
}

// Where several entries stand for one name, the rule takes one: the skin's own
// folder (that of its main.bmp) first, then the shallowest, then the first
// folder in code-point order (folders whose names differ only in case being
// one); in one folder the last in archive order, whatever its case and however
// the name is asked, as unpacking on Windows leaves it. An archive with
// main.bmp in several folders holds several skins: the one taken is that of
// the main.bmp the rule takes, and nothing comes from the others.
TEST_F(ArchiveSource, TheLookupRuleTakesOneEntryOfSeveral)
{
    using By = common::NameChoice::By;
    struct Case
    {
        const char *name;
        ArchiveEntries entries;
        const char *asked;
        const char *read;     // nothing for a file the skin does not hold
        QStringList standFor; // the entries the name stands for, when several
        By by = By::Rule;     // what told them apart
        QStringList skins = {}; // the folders of several skins, the one used first
    };
    const ArchiveEntries twins = {{"main.bmp", "first"}, {"MAIN.BMP", "second"}};
    const ArchiveEntries turned = {{"MAIN.BMP", "first"}, {"main.bmp", "second"}};
    const std::vector<Case> cases = {
        {"case twins, asked as the first is spelt", twins, "main.bmp", "second", {"main.bmp", "MAIN.BMP"},
         By::ArchiveOrder},
        {"case twins, asked as the later is spelt", twins, "MAIN.BMP", "second", {"main.bmp", "MAIN.BMP"},
         By::ArchiveOrder},
        {"case twins, asked as neither is spelt", twins, "Main.bmp", "second", {"main.bmp", "MAIN.BMP"},
         By::ArchiveOrder},
        {"case twins stored the other way round, asked as the first is spelt", turned, "MAIN.BMP", "second",
         {"MAIN.BMP", "main.bmp"}, By::ArchiveOrder},
        {"case twins stored the other way round, asked as the later is spelt", turned, "main.bmp", "second",
         {"MAIN.BMP", "main.bmp"}, By::ArchiveOrder},
        {"one name stored twice: the last", {{"text.bmp", "first"}, {"text.bmp", "second"}}, "text.bmp",
         "second", {"text.bmp", "text.bmp"}, By::ArchiveOrder},
        {"one spelling again after another",
         {{"text.bmp", "first"}, {"TEXT.BMP", "second"}, {"text.bmp", "third"}}, "TEXT.BMP", "third",
         {"text.bmp", "TEXT.BMP", "text.bmp"}, By::ArchiveOrder},
        {"the skin's folder in two cases is one folder",
         {{"Skin/main.bmp", "first"}, {"skin/MAIN.BMP", "second"}}, "main.bmp", "second",
         {"Skin/main.bmp", "skin/MAIN.BMP"}, By::ArchiveOrder},
        {"the skin's folder before the top",
         {{"numbers.bmp", "top"}, {"Skin/main.bmp", "m"}, {"Skin/numbers.bmp", "skin"}}, "numbers.bmp", "skin",
         {"Skin/numbers.bmp", "numbers.bmp"}},
        {"the skin's folder before the top, later there",
         {{"Skin/main.bmp", "m"}, {"Skin/numbers.bmp", "skin"}, {"NUMBERS.BMP", "top"}}, "numbers.bmp", "skin",
         {"Skin/numbers.bmp", "NUMBERS.BMP"}},
        {"outside the skin's folder, the shallowest",
         {{"Skin/main.bmp", "m"}, {"a/b/text.bmp", "deep"}, {"c/text.bmp", "shallow"}}, "text.bmp", "shallow",
         {"c/text.bmp", "a/b/text.bmp"}},
        {"folders of one depth: code-point order", {{"b/text.bmp", "b"}, {"a/text.bmp", "a"}}, "text.bmp", "a",
         {"a/text.bmp", "b/text.bmp"}},
        {"folders of one depth: code-point order, upper case first", {{"a/text.bmp", "a"}, {"B/text.bmp", "B"}},
         "text.bmp", "B", {"B/text.bmp", "a/text.bmp"}},
        {"folders in two cases are one, placed by the first spelling",
         {{"A/text.bmp", "upper"}, {"B/text.bmp", "B"}, {"a/TEXT.BMP", "lower"}}, "text.bmp", "lower",
         {"a/TEXT.BMP", "A/text.bmp", "B/text.bmp"}},
        {"two skins: the top one, shallowest", {{"MAIN.BMP", "top"}, {"sub/main.bmp", "sub"}}, "main.bmp", "top",
         {}, By::Rule, {"", "sub/"}},
        {"two skins of one depth: the first in code-point order",
         {{"Red/main.bmp", "red"}, {"Blue/main.bmp", "blue"}}, "main.bmp", "blue", {}, By::Rule, {"Blue/", "Red/"}},
        {"two skins are not merged",
         {{"Red/main.bmp", "red"}, {"Red/numbers.bmp", "red digits"}, {"Blue/main.bmp", "blue"}}, "numbers.bmp",
         nullptr, {}, By::Rule, {"Blue/", "Red/"}},
        {"a skin inside another's folder is left out",
         {{"Skin/main.bmp", "outer"}, {"Skin/old/main.bmp", "inner"}, {"Skin/old/text.bmp", "inner text"}},
         "text.bmp", nullptr, {}, By::Rule, {"Skin/", "Skin/old/"}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = zip(QString("rule%1.wsz").arg(++n), c.entries);
        const QString tar = dir.path() + QString("/rule%1.tar").arg(n);
        writeTar(tar, c.entries, false);
        for (const QString &archive : {path, tar}) {
            SCOPED_TRACE(archive.toStdString());
            const ArchiveSkinSource skin(archive);
            if (c.read)
                EXPECT_EQ(skin.read(c.asked), QByteArray(c.read));
            else
                EXPECT_EQ(skin.read(c.asked).failure().kind, Kind::Missing);
            EXPECT_EQ(skin.contains(c.asked), c.read != nullptr);
            const auto choice = skin.ambiguity(c.asked);
            EXPECT_EQ(choice ? choice->candidates : QStringList(), c.standFor);
            if (choice) {
                EXPECT_EQ(choice->by, c.by);
                EXPECT_EQ(choice->used, c.by == By::Rule ? c.standFor.front() : c.standFor.back());
                EXPECT_EQ(choice->used, skin.entryNamed(c.asked).value_or(""));
            }
            EXPECT_EQ(skin.skinFolders(), c.skins);
        }
    }
}

// A name stands for the entries it ends, on whole components: never for one
// whose folder's name merely ends the same way.
TEST_F(ArchiveSource, NamesMatchWholeComponentsFromTheEnd)
{
    const QString path = zip("folders.wsz", {{"oldgfx/main.bmp", "old"},
                                             {"skins/gfx/Text.bmp", "text"},
                                             {"gfx/readme.txt/", ""}});
    const ArchiveSkinSource skin(path);
    struct Case
    {
        const char *asked;
        const char *entry; // the entry read for it; empty for none
    };
    const Case cases[] = {
        {"main.bmp", "oldgfx/main.bmp"},
        {"OLDGFX\\MAIN.BMP", "oldgfx/main.bmp"},
        {"gfx/main.bmp", ""},
        {"dgfx/main.bmp", ""},
        {"/oldgfx/main.bmp", "oldgfx/main.bmp"},
        {"gfx/text.bmp", "skins/gfx/Text.bmp"},
        {"s/gfx/text.bmp", ""},
        {"readme.txt", ""}, // a folder
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(skin.entryNamed(c.asked).value_or(""), c.entry);
        EXPECT_EQ(skin.contains(c.asked), *c.entry != 0);
        EXPECT_EQ(bool(skin.read(c.asked)), *c.entry != 0);
    }
}

TEST_F(ArchiveSource, BrokenArchivesHoldNoFiles)
{
    writeFile(dir.path() + "/random.wsz", QByteArray(4096, '\x5a'));
    writeFile(dir.path() + "/empty.wsz", {});
    const QString good = zip("good.wsz", {{"main.bmp", patternBmpBytes(64, 64, 2)}});
    writeFile(dir.path() + "/cut.wsz", readFile(good).left(200));
    for (const char *name : {"random.wsz", "empty.wsz", "cut.wsz", "missing.wsz"}) {
        const ArchiveSkinSource skin(dir.path() + "/" + name);
        EXPECT_FALSE(skin.contains("main.bmp")) << name;
        EXPECT_FALSE(skin.read("main.bmp")) << name;
    }
}

TEST_F(ArchiveSource, UnreadableArchivesSayWhyAndEmptyOnesDoNot)
{
    writeFile(dir.path() + "/random.wsz", QByteArray(4096, '\x5a'));
    writeFile(dir.path() + "/empty.wsz", {});
    const QString good = zip("good.wsz", {{"main.bmp", patternBmpBytes(64, 64, 2)}});
    writeFile(dir.path() + "/cut.wsz", readFile(good).left(200));
    const QString nothing = zip("nothing.wsz", {});
    struct Case
    {
        const char *name;
        bool readable;
        QString reason; // part of the reason given
        Kind kind;          // when not readable: the system's words or the unpacker's
    };
    for (const Case &c : {Case{"random.wsz", false, "Unrecognized archive format", Kind::NotRead},
                         Case{"empty.wsz", false, "", Kind::NotRead},
                         Case{"cut.wsz", false, "ZIP", Kind::NotRead},
                         Case{"missing.wsz", false, systemReason(SystemFailure::NoSuchFile), Kind::NotOpened},
                         Case{"good.wsz", true, "", {}}, Case{"nothing.wsz", true, "", {}}}) {
        const ArchiveSkinSource skin(dir.path() + "/" + c.name);
        EXPECT_EQ(skin.readable(), c.readable) << c.name;
        EXPECT_EQ(skin.error().isEmpty(), c.readable) << c.name << ": " << qPrintable(skin.error());
        EXPECT_TRUE(skin.error().contains(c.reason)) << c.name << ": " << qPrintable(skin.error());
        if (!c.readable) {
            EXPECT_EQ(skin.failure()->kind, c.kind) << c.name;
        }
    }
    EXPECT_TRUE(ArchiveSkinSource(nothing).entries().isEmpty());
    EXPECT_EQ(ArchiveSkinSource(good).entries(), QStringList({"main.bmp"}));
}

// A directory that breaks off after its first record: the entries listed before
// the break must not make a half-read skin look whole.
TEST_F(ArchiveSource, DirectoryBrokenHalfwayHoldsNoFiles)
{
    const QString good = zip("two.wsz", {{"main.bmp", patternBmpBytes(8, 8, 1)},
                                         {"text.bmp", patternBmpBytes(8, 8, 2)}});
    QByteArray bytes = readFile(good);
    const qsizetype first = bytes.indexOf("PK\x01\x02");
    const qsizetype second = bytes.indexOf("PK\x01\x02", first + 4);
    ASSERT_GT(second, first);
    bytes[second + 2] = 'X';
    writeFile(dir.path() + "/broken.wsz", bytes);
    const ArchiveSkinSource skin(dir.path() + "/broken.wsz");
    EXPECT_FALSE(skin.readable());
    EXPECT_FALSE(skin.error().isEmpty());
    EXPECT_TRUE(skin.entries().isEmpty());
    EXPECT_FALSE(skin.contains("main.bmp"));
}

// An archive of many entries, more than a 16-bit count holds, so that its
// directory has a 64-bit end record. Reading a file goes straight to its entry:
// once the archive is listed, the entries before it are never read again, so the
// cost of a skin does not grow with what else the archive holds.
TEST_F(ArchiveSource, ManyEntriesAreListedOnceAndReadStraightAway)
{
    constexpr int kPadding = 70000;
    const QByteArray main = patternBmpBytes(8, 8, 3);
    ArchiveEntries entries{{"skin/main.bmp", "early"}};
    entries.reserve(kPadding + 3);
    for (int i = 0; i < kPadding; ++i)
        entries.emplace_back(QString("pad/%1").arg(i), QByteArray());
    entries.emplace_back("Skin/MAIN.BMP", main);
    entries.emplace_back("text.bmp", "text");
    const QString path = zip("many.wsz", entries);

    const ArchiveSkinSource skin(path);
    ASSERT_TRUE(skin.readable()) << qPrintable(skin.error());
    const QStringList listed = skin.entries();
    ASSERT_EQ(listed.size(), kPadding + 3);
    EXPECT_EQ(listed.front(), "skin/main.bmp");
    EXPECT_EQ(listed[kPadding], "pad/69999");
    EXPECT_TRUE(skin.contains("pad/12345"));
    EXPECT_FALSE(skin.contains("pad/70000"));

    // Wipe everything in front of the last main.bmp's own header.
    QByteArray bytes = readFile(path);
    const qsizetype header = bytes.indexOf("Skin/MAIN.BMP") - 30;
    ASSERT_GT(header, 0);
    ASSERT_EQ(bytes.mid(header, 4), QByteArray("PK\x03\x04"));
    bytes.replace(0, header, QByteArray(header, '\0'));
    writeFile(path, bytes);
    EXPECT_EQ(skin.read("main.bmp"), main);
    EXPECT_EQ(skin.read("TEXT.bmp"), QByteArray("text"));
    const common::FileRead gone = skin.read("pad/5"); // its header is gone
    EXPECT_EQ(gone.failure().kind, Kind::NotRead);
    EXPECT_FALSE(gone.error().isEmpty());
}

// A tar archive, packed or not, has no directory: it is walked from its start
// once, when listed, and the files the walk passes are kept, so that reading them
// does not walk it again. Past what is kept, a file is reached by another walk.
TEST_F(ArchiveSource, TarArchivesAreWalkedOnce)
{
    const QByteArray main = patternBmpBytes(8, 8, 4);
    ArchiveEntries entries{{"Skin\\MAIN.BMP", main}};
    for (int i = 0; i < 5000; ++i)
        entries.emplace_back(QString("pad/%1").arg(i), QByteArray());
    entries.emplace_back("Skin/text.bmp", "text");
    for (const bool gzip : {false, true}) {
        SCOPED_TRACE(gzip ? "tar.gz" : "tar");
        const QString path = dir.path() + (gzip ? "/packed.wsz" : "/plain.wsz");
        writeTar(path, entries, gzip);
        const QByteArray bytes = readFile(path);

        const ArchiveSkinSource skin(path);
        ASSERT_TRUE(skin.readable()) << qPrintable(skin.error());
        EXPECT_EQ(skin.entries().size(), 5002);
        // Only main.bmp fits what the second source keeps.
        const ArchiveSkinSource keepingLittle(path, main.size());
        EXPECT_EQ(keepingLittle.read("main.bmp"), main);
        EXPECT_EQ(keepingLittle.read("text.bmp"), QByteArray("text"));

        writeFile(path, QByteArray(bytes.size(), '\0'));
        EXPECT_EQ(skin.read("main.bmp"), main);
        EXPECT_EQ(skin.read("TEXT.BMP"), QByteArray("text"));
        EXPECT_EQ(skin.read("pad/17"), QByteArray());
        EXPECT_EQ(keepingLittle.read("main.bmp"), main);
        const common::FileRead gone = keepingLittle.read("text.bmp"); // walked again: gone
        EXPECT_EQ(gone.failure().kind, Kind::NotRead);
        EXPECT_FALSE(gone.error().isEmpty());
    }
}

// A read that fails after the archive was listed says why: the system when the
// archive is gone, the unpacker when its bytes are damaged.
// A tar's hard link reads as the file it links to, as it would once unpacked
// into a folder; one to a file the archive does not hold before it stands for
// nothing. Whether the files are kept from the listing or walked to again.
TEST_F(ArchiveSource, ATarHardLinkReadsAsTheFileItLinksTo)
{
    const QByteArray main = patternBmpBytes(8, 4, 1);
    const QByteArray text = patternBmpBytes(5, 5, 2);
    const ArchiveEntries files = {{"skin/main.bmp", main}, {"skin/text.bmp", text}};
    const HardLinks links = {
        {"skin/pledit.bmp", "skin/main.bmp"},
        {"skin/numbers.bmp", "skin/pledit.bmp"}, // a link to a link
        {"skin/eqmain.bmp", "skin/gone.bmp"},
        {"skin/titlebar.bmp", "skin/text.bmp"},
    };
    struct Case
    {
        const char *name;
        bool gzip;
        qint64 kept; // what the listing keeps
    };
    const Case cases[] = {
        {"all kept", false, common::kMaxKeptArchiveBytes},
        {"all walked to again", true, 0},
        {"kept up to the first link", false, main.size() + text.size()},
        {"kept up to the second link", true, 2 * main.size() + text.size()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.path() + "/linked.wsz";
        writeTar(path, files, c.gzip, links);
        const ArchiveSkinSource skin(path, c.kept);
        ASSERT_TRUE(skin.readable()) << qPrintable(skin.error());
        EXPECT_EQ(skin.entries(), QStringList({"skin/main.bmp", "skin/text.bmp", "skin/pledit.bmp",
                                               "skin/numbers.bmp", "skin/titlebar.bmp"}));
        EXPECT_EQ(skin.read("main.bmp"), main);
        EXPECT_EQ(skin.read("pledit.bmp"), main);
        EXPECT_EQ(skin.read("numbers.bmp"), main);
        EXPECT_EQ(skin.read("titlebar.bmp"), text);
        EXPECT_EQ(skin.read("text.bmp"), text);
        EXPECT_FALSE(skin.contains("eqmain.bmp"));
    }
}

TEST_F(ArchiveSource, AReadThatFailsSaysWhy)
{
    const QByteArray main = patternBmpBytes(16, 16, 5);
    const QString path = zip("later.wsz", {{"main.bmp", main}});
    const QString tar = dir.path() + "/later.tar.wsz";
    writeTar(tar, {{"main.bmp", main}, {"text.bmp", "text"}}, false);
    const ArchiveSkinSource zipped(path), removed(path), walked(tar, 0);
    QByteArray damaged = readFile(path);
    const qsizetype data = damaged.indexOf("main.bmp") + 8;
    ASSERT_GT(data, 8);
    for (qsizetype i = data; i < data + 20 && i < damaged.size(); ++i)
        damaged[i] = char(damaged[i] ^ 0x5a);
    writeFile(path, damaged);
    const QByteArray whole = readFile(tar);
    writeFile(tar, whole.left(1024)); // main.bmp's header and data only

    EXPECT_EQ(zipped.read("main.bmp").failure().kind, Kind::NotRead);
    EXPECT_FALSE(zipped.read("main.bmp").error().isEmpty());
    EXPECT_EQ(walked.read("text.bmp").failure().kind, Kind::NotRead);
    EXPECT_FALSE(walked.read("text.bmp").error().isEmpty());
    ASSERT_TRUE(QFile::remove(path));
    const common::FileRead gone = removed.read("main.bmp");
    EXPECT_EQ(gone.failure().kind, Kind::NotOpened);
    EXPECT_EQ(gone.error(), systemReason(SystemFailure::NoSuchFile));
}

TEST_F(ArchiveSource, DataInFrontOfTheZipIsPassedOver)
{
    const QString packed = zip("plain.zip", {{"main.bmp", "a"}, {"sub/text.bmp", "b"}});
    const QString path = dir.path() + "/prefixed.wsz";
    writeFile(path, QByteArray(5000, '\x7f') + readFile(packed));
    const ArchiveSkinSource skin(path);
    EXPECT_TRUE(skin.readable()) << qPrintable(skin.error());
    EXPECT_EQ(skin.read("main.bmp"), QByteArray("a"));
    EXPECT_EQ(skin.read("text.bmp"), QByteArray("b"));
}

// An entry's kind comes from its archiver's attributes: the DOS folder flag, or
// Unix's file type. An entry flagged as a folder under a file's name that holds
// data is read as the file it holds, as unpackers do; a folder without data, a
// link, or a name ending in '/' stands for no file.
TEST_F(ArchiveSource, AnEntryFlaggedAsAFolderThatHoldsDataIsTheFile)
{
    constexpr quint32 kUnixFolder = 0040755u << 16, kUnixFile = 0100644u << 16, kUnixLink = 0120777u << 16;
    const QByteArray data = randomBytes(96102, 7);
    struct Case
    {
        const char *name;
        ZipEntry entry;
        bool file; // whether main.bmp reads as the entry's data
    };
    const Case cases[] = {
        {"DOS archive bit", {.name = "main.bmp", .data = data}, true},
        {"DOS folder flag, with data", {.name = "main.bmp", .data = data, .attributes = 0x10}, true},
        {"DOS folder flag, stored data",
         {.name = "main.bmp", .data = data, .deflated = false, .attributes = 0x30}, true},
        {"DOS folder flag, in a folder", {.name = "Skin\\main.bmp", .data = data, .attributes = 0x10}, true},
        {"DOS folder flag, no data", {.name = "main.bmp", .attributes = 0x10}, false},
        {"Unix file", {.name = "main.bmp", .data = data, .system = 3, .attributes = kUnixFile}, true},
        {"Unix folder, with data", {.name = "main.bmp", .data = data, .system = 3, .attributes = kUnixFolder}, true},
        {"Unix folder, no data", {.name = "main.bmp", .system = 3, .attributes = kUnixFolder}, false},
        {"Unix link", {.name = "main.bmp", .data = "text.bmp", .system = 3, .attributes = kUnixLink}, false},
        {"a name ending in '/'", {.name = "main.bmp/", .data = data, .attributes = 0x10}, false},
    };
    const QByteArray text = patternBmpBytes(9, 3, 2);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.path() + "/flagged.wsz";
        writeFile(path, zipBytes({{.name = "text.bmp", .data = text}, c.entry}));
        const auto skin = common::openSkin(path);
        EXPECT_EQ(skin->contains("main.bmp"), c.file);
        if (c.file) {
            EXPECT_EQ(skin->read("main.bmp"), c.entry.data);
        } else {
            EXPECT_EQ(skin->read("main.bmp").failure().kind, Kind::Missing);
        }
        EXPECT_EQ(skin->read("text.bmp"), text);
    }
}

// An entry that is there but cannot be read is no missing file: the skin holds
// it, and its read says why, in words of the reader's own where the unpacker's
// would not tell the user. The entries beside it read as ever.
TEST_F(ArchiveSource, EntriesThereButUnreadableSayWhy)
{
    const QByteArray main = patternBmpBytes(16, 16, 5);
    const QByteArray text = patternBmpBytes(9, 3, 2);
    const QByteArray huge(int(common::kMaxArchiveEntryBytes) + 1, '\0');
    const QByteArray limit(int(common::kMaxArchiveEntryBytes), '\0');
    // A deflate stream whose bytes after its first were turned over.
    QByteArray corrupt = zipBytes({{.name = "main.bmp", .data = main}, {.name = "text.bmp", .data = text}});
    const qsizetype data = corrupt.indexOf("main.bmp") + 8;
    ASSERT_GT(data, 8);
    for (qsizetype i = data + 1; i < data + 40; ++i)
        corrupt[i] = char(corrupt[i] ^ 0x5a);
    struct Case
    {
        const char *name;
        QString archive;
        QByteArray bytes; // of a zip; empty for the tar made above
        const char *reason; // nothing for the unpacker's own words
    };
    const QString tar = dir.path() + "/huge.tar.gz";
    writeTar(tar, {{"main.bmp", huge}, {"text.bmp", text}}, true);
    const Case cases[] = {
        {"encrypted", "locked.wsz",
         zipBytes({{.name = "main.bmp", .data = main, .flags = 0x0001}, {.name = "text.bmp", .data = text}}),
         "it is encrypted"},
        {"one byte over the limit, in a zip", "huge.wsz",
         zipBytes({{.name = "main.bmp", .data = huge}, {.name = "text.bmp", .data = text}}),
         "it is larger than 64 MiB unpacked"},
        {"one byte over the limit, in a packed tar", "huge.tar.gz", {}, "it is larger than 64 MiB unpacked"},
        {"a corrupt deflate stream", "corrupt.wsz", corrupt, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.path() + "/" + c.archive;
        if (!c.bytes.isEmpty())
            writeFile(path, c.bytes);
        const ArchiveSkinSource skin(path);
        ASSERT_TRUE(skin.readable()) << skin.error().toStdString();
        EXPECT_TRUE(skin.contains("main.bmp"));
        const common::FileRead read = skin.read("main.bmp");
        ASSERT_FALSE(read);
        EXPECT_EQ(read.failure().kind, Kind::NotRead);
        if (c.reason)
            EXPECT_EQ(read.error(), QString::fromUtf8(c.reason));
        else
            EXPECT_FALSE(read.error().isEmpty());
        EXPECT_EQ(skin.read("text.bmp"), text);
    }
    // The limit itself is read whole.
    const QString atLimit = zip("limit.wsz", {{"main.bmp", limit}});
    EXPECT_EQ(ArchiveSkinSource(atLimit).read("main.bmp"), limit);
}

TEST_F(ArchiveSource, NothingIsUnpackedOntoDisk)
{
    const QString path = zip("x.wsz", {{"../escape.bmp", "a"}, {"/abs.bmp", "b"}});
    const ArchiveSkinSource skin(path);
    EXPECT_EQ(skin.read("escape.bmp"), QByteArray("a"));
    EXPECT_EQ(skin.read("abs.bmp"), QByteArray("b"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"x.wsz"}));
}

TEST(IsSkinArchive, ArchivesByNameAndKind)
{
    QTemporaryDir dir;
    for (const char *name : {"a.wsz", "b.WSZ", "c.zip", "d.Zip", "e.bmp"})
        writeFile(dir.path() + "/" + name, "x");
    QDir(dir.path()).mkdir("folder.wsz");
    struct Case
    {
        const char *name;
        bool archive;
    };
    for (const Case c : {Case{"a.wsz", true}, Case{"b.WSZ", true}, Case{"c.zip", true},
                         Case{"d.Zip", true}, Case{"a.wsz/", true}, Case{"e.bmp", false},
                         Case{"folder.wsz", false}, Case{"missing.wsz", false}})
        EXPECT_EQ(common::isSkinArchive(dir.path() + "/" + c.name), c.archive) << c.name;
}

} // namespace
