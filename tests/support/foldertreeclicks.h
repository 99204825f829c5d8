#pragma once

#include <QModelIndex>
#include <QWidget>
#include <QRect>
#include <QString>

namespace common {
class FolderTree;
}

// Folder trees in window tests, driven as the user drives them. Each wait is on
// the condition itself (QTest::qWaitFor), never on a guessed time.

// The part of the entry's row inside the tree's viewport (a row may run past the
// tree's right edge); empty when none of it is in sight.
QRect visiblePart(const common::FolderTree &tree, const QModelIndex &index);

// Waits until the tree has the entry of that path with its row in sight and a
// click on its visible part landing on it, scrolling it into view if need be,
// and has drawn what it shows, as the user sees it before clicking. Invalid when
// that never happens within the timeout.
QModelIndex shownEntry(common::FolderTree &tree, const QString &path, int timeoutMs = 5000);

// Waits until the widget has drawn what it shows now; false when it never does.
bool drawn(QWidget *widget, int timeoutMs = 5000);

// Clicks the entry of that path where it shows, as the user would; false when it
// never showed.
bool clickEntry(common::FolderTree &tree, const QString &path);
