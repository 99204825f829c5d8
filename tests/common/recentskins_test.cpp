/*
 * Tests the list of recently opened skins and the menu that shows it. Paths go in through add()
 * and are read back through paths(), or as action texts and enabled states once a menu is built on
 * the list. Tests that pass a null settings pointer exercise the list in memory; the others give
 * it an ini file and read that back through a second list. The fixture gives each test a fresh
 * temporary folder, so no state passes between tests.
 */
#include "common/desktop/recentskins.h"

#include "support/fixtures.h"

#include <QAction>
#include <QDir>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using common::RecentSkins;
using common::RecentSkinsMenu;

class RecentSkinsTest : public ::testing::Test
{
protected:
    // Builds the name without creating anything, so a test that needs the skin on disk must make
    // it itself.
    QString skin(int n) const { return dir.path() + QStringLiteral("/skin%1").arg(n); }

    // The caller owns the result and must keep it alive as long as the list using it, which writes
    // through the raw pointer on add() and clear().
    std::unique_ptr<QSettings> settings()
    {
        return std::make_unique<QSettings>(dir.path() + "/settings.ini", QSettings::IniFormat);
    }

    QTemporaryDir dir;
};

TEST_F(RecentSkinsTest, NewestFirstEachOnceUpToTheLimit)
{
    RecentSkins recent(nullptr);
    recent.add(skin(1));
    recent.add(skin(2));
    EXPECT_EQ(recent.paths(), QStringList({skin(2), skin(1)}));
    // Opened again: moves to the top, once.
    recent.add(skin(1));
    EXPECT_EQ(recent.paths(), QStringList({skin(1), skin(2)}));
    // The same place written otherwise is the same skin.
    recent.add(skin(2) + "/");
    // Nothing exists at "other" or "skin2", so the two spellings have to match without help from
    // the disk.
    recent.add(dir.path() + "/other/../skin2");
    EXPECT_EQ(recent.paths(), QStringList({skin(2), skin(1)}));

    // Adds kMax more skins to the two already listed, which makes kMax + 2 distinct ones and
    // pushes out skin1 and skin2.
    for (int n = 3; n <= RecentSkins::kMax + 2; ++n)
        recent.add(skin(n));
    ASSERT_EQ(recent.paths().size(), RecentSkins::kMax);
    EXPECT_EQ(recent.paths().first(), skin(RecentSkins::kMax + 2));
    // The oldest two went; the one just below the limit stays.
    EXPECT_EQ(recent.paths().last(), skin(3));
    EXPECT_FALSE(recent.paths().contains(skin(1)));
    EXPECT_FALSE(recent.paths().contains(skin(2)));
}

TEST_F(RecentSkinsTest, NamesDifferingInCaseAreOneSkinOnlyOnWindows)
{
    RecentSkins recent(nullptr);
    recent.add(dir.path() + "/Chrome");
    recent.add(dir.path() + "/chrome");
#ifdef Q_OS_WIN
    // The later spelling replaces the earlier one.
    EXPECT_EQ(recent.paths(), QStringList({dir.path() + "/chrome"}));
#else
    EXPECT_EQ(recent.paths(), QStringList({dir.path() + "/chrome", dir.path() + "/Chrome"}));
#endif
}

TEST_F(RecentSkinsTest, KeptInTheSettingsForTheNextWindow)
{
    {
        auto stored = settings();
        RecentSkins recent(stored.get());
        recent.add(skin(1));
        recent.add(skin(2));
    }
    auto stored = settings();
    RecentSkins later(stored.get());
    EXPECT_EQ(later.paths(), QStringList({skin(2), skin(1)}));

    later.clear();
    EXPECT_TRUE(later.paths().isEmpty());
    // The first object is still open here, but QSettings objects on the same file within one
    // process see each other's changes at once.
    auto again = settings();
    EXPECT_TRUE(RecentSkins(again.get()).paths().isEmpty());
}

TEST_F(RecentSkinsTest, SettingsWrittenByHandAreTrimmed)
{
    {
        auto stored = settings();
        // With the loop this makes kMax + 3 distinct paths, plus an empty string and a duplicate.
        // Dropping those two and cutting at the limit leaves skin1 to skin(kMax), in stored order.
        QStringList many = {skin(1), "", skin(1)};
        for (int n = 2; n <= RecentSkins::kMax + 3; ++n)
            many << skin(n);
        stored->setValue("recentSkins", many);
    }
    auto stored = settings();
    const RecentSkins recent(stored.get());
    ASSERT_EQ(recent.paths().size(), RecentSkins::kMax);
    EXPECT_EQ(recent.paths().first(), skin(1));
    EXPECT_EQ(recent.paths().last(), skin(RecentSkins::kMax));
}

// The entries as the user reads them: text and whether they can be chosen.
QStringList entries(const QMenu &menu)
{
    QStringList shown;
    // Separators are skipped, so an index into the result can differ from one into menu.actions().
    for (const QAction *action : menu.actions()) {
        if (!action->isSeparator())
            shown << (action->isEnabled() ? "" : "(disabled) ") + action->text();
    }
    return shown;
}

TEST_F(RecentSkinsTest, MenuOpensEntriesAndShowsVanishedOnesDisabled)
{
    QDir().mkpath(skin(1));
    QDir().mkpath(skin(2));
    // Two bytes are no complete archive, yet the entry is expected to be enabled: existing is
    // enough.
    writeFile(skin(3) + ".wsz", "PK");
    RecentSkins recent(nullptr);
    RecentSkinsMenu menu(recent);
    EXPECT_EQ(menu.title(), "Recent Skins");
    EXPECT_EQ(entries(menu), QStringList({"(disabled) No Recent Skins", "(disabled) Clear Recent Skins"}));

    recent.add(skin(1));
    recent.add(skin(3) + ".wsz");
    recent.add(skin(2));
    const QString n = QDir::toNativeSeparators(dir.path());
    EXPECT_EQ(entries(menu), QStringList({"&1 " + n + QDir::separator() + "skin2",
                                          "&2 " + n + QDir::separator() + "skin3.wsz",
                                          "&3 " + n + QDir::separator() + "skin1",
                                          "Clear Recent Skins"}));

    // Gone from the disk: checked as the menu opens.
    ASSERT_TRUE(QDir(skin(1)).removeRecursively());
    // Deleting the folder changes nothing in the list, so the signal has to be emitted by hand to
    // make the menu look again. The vanished entry keeps its place and number.
    emit menu.aboutToShow();
    EXPECT_EQ(entries(menu).at(2), "(disabled) &3 " + n + QDir::separator() + "skin1");

    QSignalSpy chosen(&menu, &RecentSkinsMenu::skinChosen);
    menu.actions().at(1)->trigger();
    ASSERT_EQ(chosen.size(), 1);
    // The signal carries the path as stored, not the entry's text with its number and native
    // separators.
    EXPECT_EQ(chosen.at(0).at(0).toString(), skin(3) + ".wsz");

    menu.findChild<QAction *>("ClearRecentSkins")->trigger();
    EXPECT_TRUE(recent.paths().isEmpty());
    EXPECT_EQ(entries(menu).first(), "(disabled) No Recent Skins");
}

TEST_F(RecentSkinsTest, EntryTextsKeepAmpersandsAndNumberTheTenth)
{
    RecentSkins recent(nullptr);
    RecentSkinsMenu menu(recent);
    // Added from last to first, so skin1 ends up newest and index i shows skin(i + 1).
    for (int n = RecentSkins::kMax; n >= 1; --n)
        recent.add(skin(n) + " R&B");
    const QStringList shown = entries(menu);
    ASSERT_EQ(shown.size(), RecentSkins::kMax + 1);
    const QString n = QDir::toNativeSeparators(dir.path()) + QDir::separator();
    EXPECT_EQ(shown.at(0), "(disabled) &1 " + n + "skin1 R&&B");
    // A single & marks the shortcut key and && shows a real ampersand, so the tenth entry answers
    // to 0. This index needs kMax to be at least 10; otherwise it would not reach a skin.
    EXPECT_EQ(shown.at(9), "(disabled) 1&0 " + n + "skin10 R&&B");
}

} // namespace
