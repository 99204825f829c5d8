#pragma once

#include <QMenu>
#include <QObject>
#include <QString>
#include <QStringList>

class QSettings;

namespace common {

// The skins a window opened last, newest first, at most kMax of them, each once
// (paths compared as the system compares them); kept in the window's settings,
// where a later window finds them. Without settings they last as long as the
// list.
class RecentSkins : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMax = 10;

    explicit RecentSkins(QSettings *settings, QObject *parent = nullptr);

    // Paths in the programs' notation ('/').
    QStringList paths() const { return mPaths; }
    // The skin comes first; the same skin further down, and any past the limit,
    // goes.
    void add(const QString &path);
    void clear();

signals:
    void changed();

private:
    void store();

    QSettings *mSettings;
    QStringList mPaths;
};

// "Recent Skins": one entry per skin of the list, newest first, which opens it
// (a skin no longer there is shown disabled), then "Clear Recent Skins". The
// entries follow the list, and are checked against the disk each time the menu
// opens.
class RecentSkinsMenu : public QMenu
{
    Q_OBJECT

public:
    explicit RecentSkinsMenu(RecentSkins &skins, QWidget *parent = nullptr);

signals:
    void skinChosen(const QString &path);

private:
    void fill();

    RecentSkins &mSkins;
};

} // namespace common
