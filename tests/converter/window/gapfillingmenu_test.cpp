/*
 * Checks both directions of GapFillingMenu: showFilling sets the check marks from a filling
 * without emitting a pick, and triggering an item emits standInsPicked or fallbackPicked. A
 * function given through setChooseFallback takes the place of the dialogs, so the test decides
 * what is picked and sees where a dialog would start. Signal spies count the emissions and hold
 * their arguments.
 */
#include "converter/window/gapfillingmenu.h"

#include <QAction>
#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using converter::GapFillingMenu;

QAction *item(const GapFillingMenu &menu, const char *name)
{
    // Null when no action has that object name; a found action belongs to the menu and lives no
    // longer than it.
    return menu.findChild<QAction *>(name);
}

// The items, named for tests and assistive tools, checked as the filling shown
// has it; nothing shown is told as a pick.
TEST(GapFillingMenuTest, ShowsTheFillingItIsGiven)
{
    GapFillingMenu menu;
    EXPECT_EQ(menu.objectName(), "MissingBitmaps");
    EXPECT_EQ(menu.title(), "Missing Bitmaps");
    QStringList texts;
    for (QAction *action : menu.actions())
        texts << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(texts, QStringList({"Use the Skin's Own Stand-ins", "-", QString::fromUtf8("Fallback Skin\u2026"),
                                  QString::fromUtf8("Fallback Skin Folder\u2026"), "No Fallback Skin"}));
    QAction *standIns = item(menu, "UseStandIns");
    QAction *fallback = item(menu, "ChooseFallback");
    QAction *none = item(menu, "NoFallback");
    ASSERT_TRUE(standIns && fallback && none);
    QSignalSpy standInsPicked(&menu, &GapFillingMenu::standInsPicked);
    QSignalSpy fallbackPicked(&menu, &GapFillingMenu::fallbackPicked);
    const struct
    {
        const char *name;
        converter::GapFilling filling;
        bool standIns, fallback, none;
    } cases[] = {
        {"nothing", {false, ""}, false, false, true},
        {"stand-ins", {true, ""}, true, false, true},
        {"a fallback", {false, "/skins/Base"}, false, true, false},
        {"both", {true, "/skins/base.wsz"}, true, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // One menu goes through all the cases, so each filling has to clear the marks of the one
        // before.
        menu.showFilling(c.filling);
        EXPECT_EQ(standIns->isChecked(), c.standIns);
        EXPECT_EQ(fallback->isChecked(), c.fallback);
        EXPECT_EQ(none->isChecked(), c.none);
        if (c.fallback) {
            EXPECT_EQ(fallback->toolTip(), QDir::toNativeSeparators(c.filling.fallback));
        }
    }
    EXPECT_EQ(standInsPicked.count(), 0);
    EXPECT_EQ(fallbackPicked.count(), 0);
}

// Each item tells what the user picked; the fallback dialog starts beside the
// fallback in use, and a dialog closed without a pick changes nothing.
TEST(GapFillingMenuTest, TellsWhatTheUserPicks)
{
    GapFillingMenu menu;
    QStringList starts;
    std::vector<common::SkinPick> kinds;
    QString picks;
    // The lambda holds picks by reference: what a step below assigns to it is the next dialog's
    // answer, and empty means closed without a pick.
    menu.setChooseFallback([&](common::SkinPick pick, const QString &start) {
        kinds.push_back(pick);
        starts << start;
        return picks;
    });
    QSignalSpy standInsPicked(&menu, &GapFillingMenu::standInsPicked);
    QSignalSpy fallbackPicked(&menu, &GapFillingMenu::fallbackPicked);

    // The item toggles: starting unchecked, it tells true, then false.
    item(menu, "UseStandIns")->trigger();
    item(menu, "UseStandIns")->trigger();
    ASSERT_EQ(standInsPicked.count(), 2);
    EXPECT_EQ(standInsPicked[0][0].toBool(), true);
    EXPECT_EQ(standInsPicked[1][0].toBool(), false);

    menu.showFilling({true, "/skins/Base"});
    picks = "/other/base.wsz";
    item(menu, "ChooseFallback")->trigger();
    // The dialog starts in the folder that holds the fallback, /skins for /skins/Base, not in the
    // fallback itself.
    EXPECT_EQ(starts, QStringList({QDir::cleanPath(QFileInfo("/skins/Base").absolutePath())}));
    ASSERT_EQ(fallbackPicked.count(), 1);
    EXPECT_EQ(fallbackPicked[0][0].toString(), QFileInfo("/other/base.wsz").absoluteFilePath());

    // A folder is picked through the folder dialog, an archive through the other.
    picks = "/other/Base";
    item(menu, "ChooseFallbackFolder")->trigger();
    ASSERT_EQ(fallbackPicked.count(), 2);
    EXPECT_EQ(fallbackPicked[1][0].toString(), QFileInfo("/other/Base").absoluteFilePath());
    EXPECT_EQ(kinds, (std::vector{common::SkinPick::Archive, common::SkinPick::Folder}));

    // Closed without a pick while none is in use: "No Fallback Skin" stays checked.
    menu.showFilling({true, ""});
    picks.clear();
    item(menu, "ChooseFallback")->trigger();
    EXPECT_EQ(fallbackPicked.count(), 2);
    // Triggering a checkable action flips its mark, so after a cancelled dialog the marks have to
    // be back at the filling shown.
    EXPECT_TRUE(item(menu, "NoFallback")->isChecked());
    EXPECT_FALSE(item(menu, "ChooseFallback")->isChecked());
    EXPECT_TRUE(item(menu, "UseStandIns")->isChecked());
    EXPECT_EQ(starts.last(), QDir::homePath());

    menu.showFilling({false, "/skins/Base"});
    item(menu, "NoFallback")->trigger();
    ASSERT_EQ(fallbackPicked.count(), 3);
    // An empty path tells that the fallback is dropped.
    EXPECT_EQ(fallbackPicked[2][0].toString(), "");
}

} // namespace
