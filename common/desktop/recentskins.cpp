/*
 * Keeps the list of recently opened skins and the menu that shows it. The settings are read once,
 * in the constructor; after that add() and clear() change the list in memory, and store() writes
 * it whole and emits changed(). The menu answers that signal, and its own opening, by rebuilding
 * its entries from paths(). It holds the list by reference, so the list must outlive the menu.
 */
#include "common/desktop/recentskins.h"

#include "common/paths.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace common {

namespace {

const QString kKey = QStringLiteral("recentSkins");

// "&1 /path/to/skin", with a shortcut letter for the first ten and the path's
// own ampersands kept as text.
QString entryText(int row, const QString &path)
{
    // Rows count from 0: row 0 gives "&1", row 8 gives "&9", and row 9 gives "1&0", which makes 0
    // the key of the tenth.
    const QString number = row < 9 ? QStringLiteral("&%1").arg(row + 1) : QStringLiteral("1&0");
    QString text = shown(path);
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return number + QLatin1Char(' ') + text;
}

} // namespace

RecentSkins::RecentSkins(QSettings *settings, QObject *parent)
    : QObject(parent)
    , mSettings(settings)
{
    if (!mSettings)
        return;
    // Written by the programs; anything else found there is left out.
    for (const QString &path : mSettings->value(kKey).toStringList()) {
        const QString skin = typed(path);
        if (skin.isEmpty() || mPaths.size() >= kMax)
            continue;
        // Of two stored spellings of one path the earlier stays, which is the newer one.
        if (std::none_of(mPaths.cbegin(), mPaths.cend(),
                         [&](const QString &known) { return samePath(known, skin); }))
            mPaths << skin;
    }
}

void RecentSkins::add(const QString &path)
{
    // Brought to one form before it is kept: "/a/b/../c/" becomes "/a/c". An empty path changes
    // nothing and emits nothing.
    const QString skin = withoutTrailingSeparators(QDir::cleanPath(typed(path)));
    if (skin.isEmpty())
        return;
    // The old entry goes before the new one is put in front; the other way round, this test would
    // remove both.
    mPaths.removeIf([&](const QString &known) { return samePath(known, skin); });
    mPaths.prepend(skin);
    while (mPaths.size() > kMax)
        mPaths.removeLast();
    store();
}

void RecentSkins::clear()
{
    mPaths.clear();
    store();
}

void RecentSkins::store()
{
    if (mSettings)
        mSettings->setValue(kKey, mPaths);
    emit changed();
}

RecentSkinsMenu::RecentSkinsMenu(RecentSkins &skins, QWidget *parent)
    : QMenu(tr("Recent Skins"), parent)
    , mSkins(skins)
{
    setObjectName(QStringLiteral("RecentSkins"));
    connect(&mSkins, &RecentSkins::changed, this, &RecentSkinsMenu::fill);
    connect(this, &QMenu::aboutToShow, this, &RecentSkinsMenu::fill);
    fill();
}

void RecentSkinsMenu::fill()
{
    // An entry may be the one whose click changed the list: its signal is still
    // under way.
    for (QAction *old : actions()) {
        removeAction(old);
        old->disconnect();
        // The old entry lives on until the event loop deletes it; without its name, a search for
        // "ClearRecentSkins" finds the new one.
        old->setObjectName({});
        old->deleteLater();
    }
    const QStringList paths = mSkins.paths();
    for (int row = 0; row < paths.size(); ++row) {
        const QString path = paths[row];
        QAction *entry = addAction(entryText(row, path));
        entry->setData(path);
        if (!QFileInfo::exists(path)) {
            entry->setEnabled(false);
            entry->setToolTip(tr("%1 is no longer there").arg(shown(path)));
        }
        // The path is captured by value, so a click still reports the right skin when the list
        // changes meanwhile.
        connect(entry, &QAction::triggered, this, [this, path] { emit skinChosen(path); });
    }
    if (paths.isEmpty())
        addAction(tr("No Recent Skins"))->setEnabled(false);
    addSeparator();
    QAction *clearEntry = addAction(tr("Clear Recent Skins"));
    clearEntry->setObjectName(QStringLiteral("ClearRecentSkins"));
    clearEntry->setEnabled(!paths.isEmpty());
    connect(clearEntry, &QAction::triggered, &mSkins, &RecentSkins::clear);
}

} // namespace common
