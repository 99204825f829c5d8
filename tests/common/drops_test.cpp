/*
 * Runs common::whatIsDropped on lists of URLs and checks the verdict: a skin, an import file, or a
 * refusal with its message. Real files and folders are made in a temporary directory first, since
 * the verdict depends on what exists on disk. The first test gives one local path at a time, with
 * import files taken or not; the second gives lists that are not one local path, then checks which
 * endings a refusal names.
 */
#include "common/desktop/drops.h"

#include "support/fixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using common::Dropped;
using Kind = common::Dropped::Kind;

TEST(DropsTest, TellsSkinsImportFilesAndTheRest)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    QDir().mkpath(root + "/Folder Skin");
    writeFile(root + "/packed.wsz", "PK");
    // One letter is no archive, yet a skin is expected below: the verdict comes from the ending,
    // in any case, and not from the content.
    writeFile(root + "/PACKED.TAR.GZ", "x");
    writeFile(root + "/convert.IMP", "R2,main.bmp\r\n");
    writeFile(root + "/notes.txt", "text");
    // A folder with an import file's ending, to show that being a folder counts before the name.
    QDir().mkpath(root + "/folder.imp");

    struct Case
    {
        const char *name;
        QString path;
        bool takesImportFiles;
        Kind kind;
        // Read only for refused cases, so the others leave it empty.
        QString said; // a part of the refusal
    };
    const Case cases[] = {
        {"folder", root + "/Folder Skin", true, Kind::Skin, {}},
        {"folder, viewer", root + "/Folder Skin", false, Kind::Skin, {}},
        {"archive", root + "/packed.wsz", true, Kind::Skin, {}},
        {"archive, ending in capitals", root + "/PACKED.TAR.GZ", false, Kind::Skin, {}},
        {"import file", root + "/convert.IMP", true, Kind::ImportFile, {}},
        {"import file where none is taken", root + "/convert.IMP", false, Kind::Refused, "is not a skin"},
        {"a folder named .imp is a skin", root + "/folder.imp", true, Kind::Skin, {}},
        {"other file", root + "/notes.txt", true, Kind::Refused, "nor an import file"},
        {"missing", root + "/gone.wsz", true, Kind::Refused, "does not exist"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Dropped dropped = common::whatIsDropped({QUrl::fromLocalFile(c.path)}, c.takesImportFiles);
        EXPECT_EQ(dropped.kind, c.kind);
        // Path and refusal exclude each other: a refused drop carries no path to open, an accepted
        // one no message.
        if (c.kind == Kind::Refused) {
            EXPECT_TRUE(dropped.path.isEmpty());
            EXPECT_TRUE(dropped.refusal.contains(c.said)) << dropped.refusal.toStdString();
            EXPECT_TRUE(dropped.refusal.contains(QDir::toNativeSeparators(c.path)))
                << dropped.refusal.toStdString();
        } else {
            EXPECT_EQ(dropped.path, c.path);
            EXPECT_TRUE(dropped.refusal.isEmpty());
        }
    }
}

TEST(DropsTest, RefusesWhatIsNoSingleLocalPath)
{
    QTemporaryDir dir;
    // Both folders exist and either alone would be a skin, so the refusal of the pair comes from
    // their number.
    QDir().mkpath(dir.path() + "/a");
    QDir().mkpath(dir.path() + "/b");
    struct Case
    {
        const char *name;
        QList<QUrl> urls;
        QString said;
    };
    const Case cases[] = {
        {"nothing", {}, "Only a skin or an import file can be dropped here."},
        {"two", {QUrl::fromLocalFile(dir.path() + "/a"), QUrl::fromLocalFile(dir.path() + "/b")},
         "2 things were dropped; drop one, a skin or an import file, at a time."},
        {"web", {QUrl("https://example.org/skin.wsz")},
         "https://example.org/skin.wsz is not a file on this computer"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Dropped dropped = common::whatIsDropped(c.urls, true);
        EXPECT_EQ(dropped.kind, Kind::Refused);
        EXPECT_TRUE(dropped.refusal.contains(c.said)) << dropped.refusal.toStdString();
    }
    // The endings named are the reader's.
    writeFile(dir.path() + "/x.rar", "x");
    // With import files not taken, the message must not offer them either.
    const QString refusal = common::whatIsDropped({QUrl::fromLocalFile(dir.path() + "/x.rar")}, false).refusal;
    EXPECT_TRUE(refusal.contains(".wsz, .zip, .tar, .tar.gz, .tgz")) << refusal.toStdString();
    EXPECT_FALSE(refusal.contains("import")) << refusal.toStdString();
}

} // namespace
