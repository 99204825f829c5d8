/*
 * Writes three archives afresh into one temporary folder, runs writeBack on each, and compares the
 * result's fields and then the archive itself. The cases share the archive and copy paths, so each
 * turn of the loop has to reset both before the call.
 */
#include "viewer/writeback.h"
#include "common/archivesource.h"
#include "support/systemreasons.h"
#include "support/archives.h"
#include "support/fixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A copy goes back into the entry its bitmap was read from, or the archive is
// left as it was and the result says why.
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
    // The first case stores its entry as "Skin\main.bmp" and still asks for "main.bmp", so a
    // folder and a backslash inside the archive must not hide the entry.
    const Case cases[] = {
        {"written", {{"Skin\\main.bmp", "old"}, {"text.bmp", "text"}}, true, true, ""},
        {"the copy is gone", {{"main.bmp", "old"}}, false, false, systemReason(SystemFailure::NoSuchFile)},
        {"the entry is gone", {{"text.bmp", "text"}}, true, false, "the archive holds no main.bmp"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeZip(archive, c.entries);
        // The first case leaves its copy on disk; without this removal the second case would find
        // it and not fail.
        QFile::remove(copy);
        if (c.copyThere)
            writeFile(copy, edited);
        // Taken after the archive is built and before the call, so that a refused write can be
        // compared byte for byte.
        const QByteArray before = readFile(archive);
        // The archive goes in with a trailing slash, as skin paths carry one, and is expected back
        // without it.
        const viewer::WriteBack result = viewer::writeBack({archive + "/", 1, "main.bmp", copy, true});
        EXPECT_EQ(result.written, c.written);
        EXPECT_EQ(result.archive, archive);
        EXPECT_EQ(result.error, c.error);
        if (c.written) {
            const common::ArchiveSkinSource source(archive);
            EXPECT_EQ(source.read("main.bmp"), edited);
            // The neighbouring entry must survive the rewriting of the archive.
            EXPECT_EQ(source.read("text.bmp"), QByteArray("text"));
        } else {
            EXPECT_EQ(readFile(archive), before);
        }
    }
}

} // namespace
