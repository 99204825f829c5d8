#include "viewer/editwatch.h"
#include "support/fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Saves as editors do: a new file renamed over the old one.
void saveAsEditor(const QString &file, const QByteArray &bytes)
{
    writeFile(file + ".new", bytes);
    QFile::remove(file);
    ASSERT_TRUE(QFile::rename(file + ".new", file));
}

QStringList toldFiles(const QSignalSpy &spy)
{
    QStringList files;
    for (const QList<QVariant> &call : spy)
        files << call.at(0).value<viewer::HandedOver>().file;
    return files;
}

// Each save is told once. What else happens in a watched folder afterwards is
// not a save: the later edit of another file, in a folder of its own, is the
// next thing told, and it comes only after everything before it was looked at.
TEST(EditWatch, TellsEachSaveOnceAndNothingForOtherActivity)
{
    // The watch's timer and the file system's notices need an event loop.
    int argc = 1;
    char name[] = "editwatch_test";
    char *argv[] = {name, nullptr};
    const QCoreApplication app(argc, argv);
    QTemporaryDir first, second;
    const QString a = first.path() + "/main.bmp";
    const QString b = second.path() + "/text.bmp";
    writeFile(a, "a");
    writeFile(b, "b");
    viewer::EditWatch watch;
    qRegisterMetaType<viewer::HandedOver>();
    QSignalSpy told(&watch, &viewer::EditWatch::changed);
    watch.follow({"skin/", 1, "main.bmp", a, true, {}});
    watch.follow({"skin/", 6, "text.bmp", b, false, {}});

    saveAsEditor(a, "a, edited");
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.size() == 1; }));
    // Another program busy in the first folder: files come, change and go.
    writeFile(first.path() + "/notes.txt", "one");
    writeFile(first.path() + "/notes.txt", "two, longer");
    QFile::remove(first.path() + "/notes.txt");
    saveAsEditor(b, "b, edited");
    ASSERT_TRUE(QTest::qWaitFor([&] { return toldFiles(told).contains(b); }));

    EXPECT_EQ(toldFiles(told), QStringList({a, b}));
    EXPECT_EQ(watch.unsavedCopies(), QStringList(a)); // only the packed skin's copy
    watch.setWrittenBack(a, {});
    EXPECT_TRUE(watch.unsavedCopies().isEmpty());
}

// What is left of the unpack folder: everything in it, as paths below it.
QStringList everythingBelow(const QString &folder)
{
    QStringList found;
    const QDir dir(folder);
    const auto walk = [&](const auto &self, const QString &path) -> void {
        const QFileInfoList entries =
            QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                     QDir::Name);
        for (const QFileInfo &entry : entries) {
            found << dir.relativeFilePath(entry.filePath());
            if (entry.isDir() && !entry.isSymLink())
                self(self, entry.filePath());
        }
    };
    walk(walk, folder);
    return found;
}

TEST(RemoveCopies, LeavesOnlyTheKeptCopiesAndTheFoldersOnTheirWay)
{
    const struct
    {
        const char *name;
        QStringList kept; // below the unpack folder; "/elsewhere" is outside it
        QStringList left; // what stays below it
        bool folderStays;
    } cases[] = {
        {"nothing kept: the folder goes", {}, {}, false},
        {"one copy kept", {"a1/main.bmp"}, {"a1", "a1/main.bmp"}, true},
        {"two copies, one deeper", {"a1/main.bmp", "c3/deep/text.bmp"},
         {"a1", "a1/main.bmp", "c3", "c3/deep", "c3/deep/text.bmp"}, true},
        {"a kept file outside the folder keeps nothing", {"/elsewhere/main.bmp"}, {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir outside;
        const QString folder = outside.path() + "/unpacked";
        for (const char *file : {"a1/main.bmp", "a1/main.bmp~", "b2/titlebar.bmp", "c3/deep/text.bmp",
                                 "c3/other.bmp", ".hidden"})
            writeFile(folder + "/" + file, "bytes");
        // A link to a folder outside is removed, not followed.
        writeFile(outside.path() + "/target/precious.bmp", "precious");
        ASSERT_TRUE(QFile::link(outside.path() + "/target", folder + "/b2/link"));
        QStringList kept;
        for (const QString &file : c.kept)
            kept << (file.startsWith('/') ? outside.path() + file : folder + "/" + file);

        EXPECT_EQ(viewer::removeCopies(folder, kept), QStringList());
        EXPECT_EQ(QFileInfo::exists(folder), c.folderStays);
        EXPECT_EQ(everythingBelow(folder), c.left);
        EXPECT_EQ(readFile(outside.path() + "/target/precious.bmp"), "precious");
    }
}

} // namespace
