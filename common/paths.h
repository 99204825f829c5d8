#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace common {

// The separator between path components inside the programs, on every system
// (as Qt's own paths have it): '/'. Paths take the system's notation ('\' on
// Windows) only where the user sees or types them, through shown() and typed().
QChar separator();

// The path as the user reads it: in the system's notation.
QString shown(const QString &path);
// A path the user gave (a command line, a box, a list), in the programs' notation.
QString typed(const QString &path);

// "C:" and the like: a drive letter and its colon, which name the drive's
// current folder; its root is "C:/".
bool isDrive(const QString &path);

// Appends the separator unless the path already ends with one; an empty path
// becomes the separator alone (the root), a drive its root ("C:" gives "C:/").
QString ensureTrailingSeparator(const QString &folder);

// The path without trailing separators; a root keeps its own ("/", "C:/").
QString withoutTrailingSeparators(const QString &path);

// The folder with a trailing separator, then the name, with no other normalisation.
QString join(const QString &folder, const QString &name);

// The text after the last separator; the whole text when there is none, and an
// empty text when the path ends with a separator or is a drive ("C:").
QString lastComponent(const QString &path);

// Skins are made on Windows, where file names ignore case: a name is found by
// exact match first, else by a case-insensitive match (the first in sorted order).
// Both '/' and '\' separate components of the name. Only regular files count
// (links followed); the result is the full path of the file found.
std::optional<QString> findFile(const QString &folder, const QString &name);

// Finds a folder below `base` by the same case-insensitive rule.
std::optional<QString> findFolder(const QString &base, const QString &relative);

// Where the folder trees open: Winamp's skins folder (on Windows in the Program
// Files folders, elsewhere in the Wine prefix); else the demo skins beside the
// program; else the home folder. Always ends with a separator.
QString defaultSkinsFolder(const QString &programFolder);

// Winamp's skins folder in the first of the program folders that has one (any
// case), else the demo skins beside the program, else `home`.
QString defaultSkinsFolder(const QString &programFolder, const QStringList &programFilesFolders,
                           const QString &home);

// The program folders a Windows system installs into, where Winamp's lies: the
// Program Files folders the system names (64-bit, then 32-bit) on Windows; the
// Wine prefix's own (`$WINEPREFIX`, else ~/.wine) elsewhere.
QStringList programFilesFolders();
QStringList winePrefixProgramFiles(const QString &winePrefix);

} // namespace common
