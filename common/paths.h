#pragma once

#include <QString>

#include <optional>

namespace common {

// The separator between path components on this platform ('/' here, '\' on Windows).
QChar separator();

// Appends the separator unless the path already ends with one; an empty path
// becomes the separator alone (the root).
QString ensureTrailingSeparator(const QString &folder);

// The path without trailing separators; the root keeps its one.
QString withoutTrailingSeparators(const QString &path);

// The folder with a trailing separator, then the name, with no other normalisation.
QString join(const QString &folder, const QString &name);

// The text after the last separator; the whole text when there is none, and an
// empty text when the path ends with a separator.
QString lastComponent(const QString &path);

// Skins are made on Windows, where file names ignore case: a name is found by
// exact match first, else by a case-insensitive match (the first in sorted order).
// Both '/' and '\' separate components of the name. Only regular files count
// (links followed); the result is the full path of the file found.
std::optional<QString> findFile(const QString &folder, const QString &name);

// Finds a folder below `base` by the same case-insensitive rule.
std::optional<QString> findFolder(const QString &base, const QString &relative);

// Where the folder trees open: Winamp's skins folder, which under Wine lies in the
// Wine prefix; else the demo skins beside the program; else the home folder.
// Always ends with a separator.
QString defaultSkinsFolder(const QString &programFolder);
QString defaultSkinsFolder(const QString &programFolder, const QString &winePrefix,
                           const QString &home);

} // namespace common
