/*
 * Checks where the manual is looked for and what is said when it cannot be shown, how a folder is
 * made and shown, and two fixed texts of the desktop programs. The functions that open something
 * take the opener as a callable, so no desktop program is started: the tests' callables record
 * each URL in opened and answer with the success the test chose. An empty string returned means
 * success, other text is the message for the user. The list opened grows through a test, so it is
 * cleared before a step that compares it whole.
 */
#include "common/desktop/manual.h"

#include "common/desktop/about.h"
#include "common/desktop/skinpicker.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The programs' folder, and the manual as a build folder or the package holds
// it.
class ManualTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Two levels below the temporary folder, so that the installed manual's place, share/doc
        // beside lib, falls inside it too and is removed with it.
        program = dir.path() + "/lib/trelvane";
        QDir().mkpath(program);
    }

    // The URL is recorded before the answer is given, so an open that is refused also leaves its
    // entry in opened.
    QString open(const QString &page, bool opens = true)
    {
        return common::openManual(program, page, [&](const QUrl &url) {
            opened << url;
            return opens;
        });
    }

    QTemporaryDir dir;
    QString program;
    QList<QUrl> opened;
};

TEST_F(ManualTest, FindsTheManualBesideTheProgramFirst)
{
    const QStringList places = common::manualPlaces(program, "trelvane");
    ASSERT_FALSE(places.isEmpty());
    EXPECT_EQ(places.first(), program + "/manual/trelvane.html");
#ifndef Q_OS_WIN
    // Installed: the package's documents.
    ASSERT_EQ(places.size(), 2);
    EXPECT_EQ(places.at(1), dir.path() + "/share/doc/trelvane/trelvane.html");
#endif

    // Each alone is found; with both, the one beside the program.
    for (const QString &place : places) {
        SCOPED_TRACE(place.toStdString());
        writeFile(place, "<html></html>");
        opened.clear();
        EXPECT_EQ(open("trelvane"), "");
        // Exactly one URL: the opener is not called for the place that holds no manual.
        EXPECT_EQ(opened, QList<QUrl>({QUrl::fromLocalFile(place)}));
        // Left there, the manual beside the program would win again in the next round, and the
        // installed place would not be tested.
        ASSERT_TRUE(QFile::remove(place));
    }
    for (const QString &place : places)
        writeFile(place, "<html></html>");
    opened.clear();
    EXPECT_EQ(open("trelvane"), "");
    EXPECT_EQ(opened, QList<QUrl>({QUrl::fromLocalFile(places.first())}));
}

TEST_F(ManualTest, SaysWhereItLookedAndWhatCouldNotBeOpened)
{
    // Another program's manual, and a folder by the manual's name, are not it.
    writeFile(program + "/manual/orlenda.html", "<html></html>");
    QDir().mkpath(program + "/manual/trelvane.html");
    const QString missing = open("trelvane");
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(missing.startsWith("The manual was not found")) << missing.toStdString();
    for (const QString &place : common::manualPlaces(program, "trelvane"))
        EXPECT_TRUE(missing.contains(QDir::toNativeSeparators(place))) << missing.toStdString();

    // This manual exists, so the opener is reached, and its false alone makes the message.
    const QString refused = open("orlenda", false);
    EXPECT_EQ(refused, "The manual " + QDir::toNativeSeparators(program + "/manual/orlenda.html")
                           + " could not be opened: the desktop has no program that shows it.");
}

TEST_F(ManualTest, ShowsAFolderMadeWhenMissing)
{
    const QString folder = dir.path() + "/data/trelvane/imports";
    const auto show = [&](bool opens) {
        return common::showFolder(folder, [&](const QUrl &url) {
            opened << url;
            return opens;
        });
    };
    EXPECT_EQ(show(true), "");
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(opened, QList<QUrl>({QUrl::fromLocalFile(folder)}));
    // The folder is there by now, so this failure comes from the opener and not from making it.
    EXPECT_TRUE(show(false).contains("could not be shown"));

    // A file on the way: the system's reason.
    writeFile(dir.path() + "/file", "x");
    // The two show() calls have left two entries here.
    opened.clear();
    const QString said = common::showFolder(dir.path() + "/file/imports", [&](const QUrl &url) {
        opened << url;
        return true;
    });
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(said.startsWith("The folder " + QDir::toNativeSeparators(dir.path() + "/file/imports")
                                + " could not be made: "))
        << said.toStdString();
    // "made: " has six characters, so the reason starts at its index plus 6: found at 40, the text
    // must be longer than 46.
    EXPECT_GT(said.size(), said.indexOf("made: ") + 6) << "no reason given";
}

TEST(AboutTest, NamesProgramVersionAndLicence)
{
    const QString text = common::aboutText("Trelvane", "Converts skins.");
    // The version macro is a string literal joined to its neighbours; the line end right after it
    // lets nothing follow the version.
    EXPECT_TRUE(text.startsWith("Trelvane " TRELVANE_TEST_VERSION "\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Converts skins.")) << text.toStdString();
    EXPECT_TRUE(text.contains("MIT License")) << text.toStdString();
}

TEST(SkinPickerTest, FilterListsEveryArchiveEndingInBothCases)
{
    EXPECT_EQ(common::skinArchiveFilter(),
              "Skin archives (*.wsz *.WSZ *.zip *.ZIP *.tar *.TAR *.tar.gz *.TAR.GZ *.tgz *.TGZ);;"
              "All files (*)");
}

} // namespace
