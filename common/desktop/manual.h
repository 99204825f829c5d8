#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace common {

// Where a program's manual (PAGE.html, made from its man page) may lie, in the
// order looked at: in manual/ beside the program (a build folder, the Windows
// zip and installation), then with the package's documents as installed on
// Linux.
QStringList manualPlaces(const QString &programFolder, const QString &page);

// How a window hands a file or folder to the desktop (its viewer for the
// file's type, the file manager for a folder); false when the desktop could
// not. By default QDesktopServices::openUrl.
using OpenUrl = std::function<bool(const QUrl &url)>;
OpenUrl desktopOpener();

// Opens the first manual found in the desktop's viewer: empty when done, else
// why not, in words for the user (where it looked, or which file could not be
// opened).
QString openManual(const QString &programFolder, const QString &page, const OpenUrl &open);

// Shows the folder in the file manager, made first when missing: empty when
// done, else why not (the system's reason when it could not be made).
QString showFolder(const QString &folder, const OpenUrl &open);

} // namespace common
