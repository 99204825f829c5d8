#pragma once

#include "common/platform/platform.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace common {

// The separator between path components inside the programs, on every system
// (as Qt's own paths have it): '/'. Paths take the system's notation ('\' on
// Windows) only where the user sees or types them, through shown() and typed().
QChar separator();

// The path as the user reads it: in the system's notation.
QString shown(const QString &path);
// A path the user gave (a command line, a box, a list, a file dialog) or the
// system or a widget named, in the programs' notation: the one way a path
// comes into the programs.
QString typed(const QString &path);
// A path in Windows' notation ('\' or '/' between components) in the
// programs' notation; the same on every system. On Windows typed() is this.
QString fromWindowsNotation(const QString &path);

// A name given as bytes that are no valid UTF-8, which Qt reads names in where
// they come as bytes and cannot hold otherwise: shown with its valid parts as
// they read and each other byte as \xHH ("Caf\xE9"). Nothing when the bytes are
// valid UTF-8.
std::optional<QString> shownIfNotUtf8(QByteArrayView name);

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

// Whether the two paths (in the programs' notation) name the same place as the
// system compares names: ignoring case on Windows, exactly elsewhere, and with
// "." and ".." components and trailing separators left out. The files are not
// looked at.
bool samePath(const QString &a, const QString &b);

// The path with a leading "~" standing for that home folder, as shells read
// it: "~" alone is the home folder, "~/rest" the rest inside it; any other path
// ("~name", "a/~") is left as it is. Both in the programs' notation.
QString withHomeExpanded(const QString &path, const QString &home);

// The text after the last separator; the whole text when there is none, and an
// empty text when the path ends with a separator or is a drive ("C:").
QString lastComponent(const QString &path);

// Whether the programs hold the names of the files and folders they make to
// Windows' rules before asking the system for them: on Windows, which takes
// some names it forbids for devices (CON) or other files (a:b names a stream of
// "a") or changes them silently (a dot or space at the end is dropped).
// Elsewhere the system's own answer is the rule.
inline constexpr bool kWindowsNames = platform::namesFollowWindowsRules();

// Why Windows cannot take the name of a file or folder as it is given, in a
// sentence that quotes the name: a character it forbids in names (<>:"/\|?* and
// the control characters), a dot or space at the end, or a name it keeps for a
// device (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, in any case, before
// an extension too: "con.skin"). Empty when Windows takes the name. The same on
// every system.
QString windowsNameProblem(const QString &name);

// The same for the first of the folders of a path ('/' between them) below its
// root (a drive, "//server/share", "//?/", "/") that Windows cannot take; "."
// and ".." pass. Empty when Windows takes every folder of the path.
QString windowsFolderProblem(const QString &path);

// Whether a name taken below a folder leads out of it: a ".." component, after
// either separator, that climbs above the folder ("../x.bmp", "sub/../../x.bmp",
// "..\\x.bmp"; not "sub/../x.bmp"). By the text alone: links are not looked at.
bool leadsOutside(const QString &name);
// The name with its "." and ".." components resolved by the text alone, as
// Windows resolves them, '/' between components ("sub/../main.bmp" gives
// "main.bmp"); nothing when it leads out of the folder.
std::optional<QString> resolvedBelow(const QString &name);

// Skins are made on Windows, where file names ignore case: a name is found by
// exact match first, else by a case-insensitive match (the first in sorted order).
// Both '/' and '\' separate components of the name. Anything but a folder
// counts (links followed), FIFOs and devices too, which their readers refuse;
// the result is the full path of the file found. A name that leads out of the
// folder (leadsOutside()) finds nothing, nor does an empty one.
std::optional<QString> findFile(const QString &folder, const QString &name);
// The same; when a folder on the way could not be listed, so that the file may
// be there though nothing was found, the system's reason in `unlisted`, and in
// `*shortage`, when given, whether that was a shortage (platform.h).
std::optional<QString> findFile(const QString &folder, const QString &name, QString &unlisted,
                                bool *shortage = nullptr);

// The order in which names that match a wanted one ignoring case are taken:
// the name spelt exactly as wanted first, then the others in code-point order
// ("MAIN.BMP" before "Main.bmp" before "main.BMP"). Whether `a` goes before `b`.
// A folder goes by it, having no order of its own; an archive goes by the order
// of its entries instead (see EntryNames).
bool takenBefore(const QString &a, const QString &b, const QString &wanted);

// Of the names of one folder, the one the lookup rule takes for `wanted`: the
// exact name, else the first by takenBefore() of those that match it ignoring
// case, counting only those `counts` accepts (all when it is empty). Nothing
// when none is taken.
std::optional<QString> takenByRule(const QStringList &names, const QString &wanted,
                                   const std::function<bool(const QString &)> &counts = {});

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
