#pragma once

// What a window's menus read, as the user sees them.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

// The entries of a menu, separators left out; of a menu bar, its menus' titles.
inline QStringList menuTexts(const QWidget *menu)
{
    QStringList texts;
    if (!menu)
        return {QStringLiteral("(no menu)")};
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}
