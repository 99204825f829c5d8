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

} // namespace
