#include "common/memorysource.h"
#include "common/skinsource.h"
#include "support/archives.h"
#include "support/fixtures.h"
#include "support/notafile.h"
#include "support/refusedopens.h"
#include "support/systemreasons.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Kind = common::ReadFailure::Kind;

TEST(FolderSkinSource, FindsAndReadsFilesInAnyCase)
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/MAIN.BMP", "main bytes");
    const auto skin = common::openSkin(dir.path());
    EXPECT_EQ(skin->location(), dir.path() + "/");
    EXPECT_TRUE(skin->contains("main.bmp"));
    EXPECT_EQ(skin->read("main.bmp"), QByteArray("main bytes"));
    EXPECT_TRUE(skin->read("main.bmp").error().isEmpty());
    EXPECT_FALSE(skin->contains("eqmain.bmp"));
    EXPECT_FALSE(skin->failure().has_value());
}

// A skin in memory finds its files by the rule a folder does: the exact name,
// else the first in code-point order of those that match ignoring case. Where
// the file system tells names apart by case, a folder of the same files takes
// the same ones.
TEST(SkinSources, MemoryTakesTheFileAFolderTakes)
{
    const QStringList files = {"main.BMP", "Main.bmp", "MAIN.BMP", "text.bmp", "Pledit.txt", "PLEDIT.TXT"};
    std::map<QString, QByteArray> bytes;
    for (const QString &file : files)
        bytes[file] = file.toUtf8();
    const common::MemorySkinSource memory(bytes);
    struct Case
    {
        const char *wanted;
        const char *taken; // nullptr: none
    };
    const Case cases[] = {
        {"Main.bmp", "Main.bmp"},   {"main.BMP", "main.BMP"},     {"main.bmp", "MAIN.BMP"},
        {"MAIN.bmp", "MAIN.BMP"},   {"TEXT.BMP", "text.bmp"},     {"pledit.txt", "PLEDIT.TXT"},
        {"Pledit.txt", "Pledit.txt"}, {"nums_ex.bmp", nullptr},   {"main", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wanted);
        const common::FileRead read = memory.read(c.wanted);
        EXPECT_EQ(memory.contains(c.wanted), c.taken != nullptr);
        EXPECT_EQ(read ? *read : QByteArray(), c.taken ? QByteArray(c.taken) : QByteArray());
    }
#ifndef Q_OS_WIN
    QTemporaryDir dir;
    for (const QString &file : files)
        writeFile(dir.path() + "/" + file, file.toUtf8());
    const common::FolderSkinSource folder(dir.path());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wanted);
        const common::FileRead fromFolder = folder.read(c.wanted);
        const common::FileRead fromMemory = memory.read(c.wanted);
        ASSERT_EQ(bool(fromFolder), bool(fromMemory));
        EXPECT_EQ(fromFolder ? *fromFolder : QByteArray(), fromMemory ? *fromMemory : QByteArray());
    }
#endif
}

// Each read that fails says why, and what kind of failure it was.
TEST(SkinSources, AReadThatFailsSaysWhy)
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/main.bmp", "main bytes");
    // Larger than any skin file, without taking the room: a file with a hole.
    QFile huge(dir.path() + "/text.bmp");
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize((qint64(256) << 20) + 1));
    huge.close();
    // What stands in place of a file and is none is found, and refused at once
    // with the reason; a folder is no file of the skin.
    QDir().mkpath(dir.path() + "/eqmain.bmp");
#ifndef Q_OS_WIN
    const WatchedFifo fifo(dir.path() + "/pledit.bmp");
    ASSERT_TRUE(fifo.made());
    ASSERT_TRUE(makeNotAFile(dir.path() + "/volume.bmp", NotAFile::Device));
#endif
    const common::FolderSkinSource folder(dir.path());
    const common::FolderSkinSource missingFolder("/nonexistent/skin/folder");
    const common::MemorySkinSource memory(std::map<QString, QByteArray>{{"main.bmp", "in memory"}});
    struct Case
    {
        const char *name;
        const common::SkinSource &source;
        const char *file;
        Kind kind;
        QString reason;
    };
    const Case cases[] = {
        {"a folder lacking it", folder, "eqmain.bmp", Kind::Missing, "the skin holds no such file"},
        {"a folder that is not there", missingFolder, "main.bmp", Kind::Missing,
         "the skin holds no such file"},
        {"a file too large for a skin", folder, "text.bmp", Kind::NotRead, "it is larger than 256 MiB"},
        {"a folder in its place", folder, "EQMAIN.BMP", Kind::Missing, "the skin holds no such file"},
#ifndef Q_OS_WIN
        {"a FIFO in its place", folder, "PLEDIT.BMP", Kind::NotAFile, "not a regular file"},
        {"a device in its place", folder, "volume.bmp", Kind::NotAFile, "not a regular file"},
#endif
        {"memory lacking it", memory, "text.bmp", Kind::Missing, "the skin holds no such file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const common::FileRead read = c.source.read(c.file);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.failure().kind, c.kind);
        EXPECT_EQ(read.error(), c.reason);
    }
    EXPECT_FALSE(folder.contains("eqmain.bmp"));
#ifndef Q_OS_WIN
    EXPECT_TRUE(folder.contains("pledit.bmp"));
    EXPECT_FALSE(fifo.waitedOn());
#endif
    EXPECT_FALSE(missingFolder.contains("main.bmp"));
    EXPECT_EQ(memory.read("MAIN.BMP"), QByteArray("in memory"));
    EXPECT_EQ(folder.read("main.bmp"), QByteArray("main bytes"));
}

// A file that the system would not open for want of descriptors, or the archive
// it lies in, is no file the skin lacks: its read says why in the system's
// words and that it was a shortage, and so does the source; the same file
// refused for the user is no shortage.
TEST(SkinSources, AReadRefusedForAShortageSaysSo)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/Folder";
    writeFile(folder + "/main.bmp", "main bytes");
    writeFile(folder + "/text.bmp", "text bytes");
    const QString archive = dir.path() + "/Packed.wsz";
    writeZip(archive, {{"main.bmp", "main bytes"}, {"text.bmp", "text bytes"}});
    struct Case
    {
        const char *name;
        SystemFailure failure;
        QString refused; // the file whose opens fail
        QString skin;
        bool afterListing; // refused once the source has listed the archive
    };
    const Case cases[] = {
        {"a folder's file, short", SystemFailure::TooManyOpenFiles, "main.bmp", folder, false},
        {"a folder's file, denied", SystemFailure::Denied, "main.bmp", folder, false},
        {"an archive read for the entry, short", SystemFailure::TooManyOpenFiles, "Packed.wsz", archive, true},
        {"an archive read for the entry, denied", SystemFailure::Denied, "Packed.wsz", archive, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bool isShort = c.failure == SystemFailure::TooManyOpenFiles;
        RefusedOpens opens;
        if (!c.afterListing)
            opens.refuse(c.refused, systemCode(c.failure));
        const auto skin = common::openSkin(c.skin);
        ASSERT_FALSE(skin->failure());
        if (c.afterListing)
            opens.refuse(c.refused, systemCode(c.failure));
        EXPECT_FALSE(skin->metShortage());
        const common::FileRead read = skin->read("main.bmp");
        ASSERT_FALSE(read);
        EXPECT_EQ(read.failure().kind, Kind::NotOpened);
        EXPECT_EQ(read.error(), systemReason(c.failure));
        EXPECT_EQ(read.failure().shortage, isShort);
        EXPECT_EQ(skin->metShortage(), isShort);
    }
    // An archive that cannot be opened at all holds nothing, and says why.
    for (const SystemFailure failure : {SystemFailure::TooManyOpenFiles, SystemFailure::Denied}) {
        RefusedOpens opens;
        opens.refuse("Packed.wsz", systemCode(failure));
        const auto skin = common::openSkin(archive);
        const std::optional<common::ReadFailure> why = skin->failure();
        ASSERT_TRUE(why);
        EXPECT_EQ(why->reason, systemReason(failure));
        EXPECT_EQ(why->shortage, failure == SystemFailure::TooManyOpenFiles);
        EXPECT_EQ(skin->metShortage(), failure == SystemFailure::TooManyOpenFiles);
        EXPECT_FALSE(skin->contains("main.bmp"));
    }
}

} // namespace

// Case twins, which a folder can hold where file names keep their case (not
// on Windows), and an archive can hold anywhere. In a folder the name spelt as
// asked is taken, else the first in code-point order; in an archive the later
// entry, whatever is asked, as unpacking on Windows leaves it. Both name every
// twin and the one used.
TEST(SkinSources, AFolderTakesTheSpellingAskedAndAnArchiveTheLaterEntry)
{
    QTemporaryDir dir;
    const ArchiveEntries entries = {
        {"main.bmp", "2001"},  {"main.BMP", "1999"}, {"Cbuttons.bmp", "upper"},
        {"cbuttons.BMP", "lower"}, {"text.bmp", "alone"}, {"sub/NUMS.bmp", "a"}, {"sub/Nums.bmp", "b"},
    };
    const QString archive = dir.path() + "/twins.wsz";
    writeZip(archive, entries);
    for (const auto &[name, bytes] : entries)
        writeFile(dir.path() + "/twins/" + name, bytes);
    if (QFile(dir.path() + "/twins/main.bmp").size() != 4 || !QFile::exists(dir.path() + "/twins/main.BMP")
        || readFile(dir.path() + "/twins/main.bmp") == readFile(dir.path() + "/twins/main.BMP"))
        GTEST_SKIP() << "needs a file system that keeps names differing only in case apart";
    const auto folder = common::openSkin(dir.path() + "/twins");
    const auto packed = common::openSkin(archive);
    struct Taken
    {
        const char *read;
        QStringList twins; // as the source names them; empty for one file
    };
    struct Case
    {
        const char *asked;
        Taken fromFolder; // twins in the order the rule takes them: the one used first
        Taken fromArchive; // twins in archive order: the one used last
    };
    const Case cases[] = {
        {"main.bmp", {"2001", {"main.bmp", "main.BMP"}}, {"1999", {"main.bmp", "main.BMP"}}},
        // Neither as asked: code-point order.
        {"MAIN.BMP", {"1999", {"main.BMP", "main.bmp"}}, {"1999", {"main.bmp", "main.BMP"}}},
        {"main.BMP", {"1999", {"main.BMP", "main.bmp"}}, {"1999", {"main.bmp", "main.BMP"}}},
        {"cbuttons.bmp", {"upper", {"Cbuttons.bmp", "cbuttons.BMP"}}, {"lower", {"Cbuttons.bmp", "cbuttons.BMP"}}},
        {"Cbuttons.bmp", {"upper", {"Cbuttons.bmp", "cbuttons.BMP"}}, {"lower", {"Cbuttons.bmp", "cbuttons.BMP"}}},
        {"text.bmp", {"alone", {}}, {"alone", {}}},
        {"SUB/nums.bmp", {"a", {"sub/NUMS.bmp", "sub/Nums.bmp"}}, {"b", {"sub/NUMS.bmp", "sub/Nums.bmp"}}},
    };
    using By = common::NameChoice::By;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asked);
        const std::pair<const common::SkinSource *, Taken> sources[] = {{folder.get(), c.fromFolder},
                                                                         {packed.get(), c.fromArchive}};
        for (const auto &[skin, taken] : sources) {
            SCOPED_TRACE(skin->location().toStdString());
            EXPECT_EQ(skin->read(c.asked), QByteArray(taken.read));
            const auto choice = skin->ambiguity(c.asked);
            EXPECT_EQ(choice ? choice->candidates : QStringList(), taken.twins);
            if (choice) {
                const bool byOrder = skin == packed.get();
                EXPECT_EQ(choice->by, byOrder ? By::ArchiveOrder : By::Rule);
                EXPECT_EQ(choice->used, byOrder ? taken.twins.back() : taken.twins.front());
            }
        }
    }
}
