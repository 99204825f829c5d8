#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace viewer {

// Where a Linux desktop keeps which application opens which type of file, as
// the freedesktop.org rules for default applications have it; each list most
// important first.
struct DesktopFolders
{
    QStringList config;   // $XDG_CONFIG_HOME, then $XDG_CONFIG_DIRS
    QStringList data;     // $XDG_DATA_HOME, then $XDG_DATA_DIRS
    QStringList desktops; // $XDG_CURRENT_DESKTOP, in lower case

    // From the environment, with the rules' defaults for what is not set.
    static DesktopFolders fromEnvironment();
};

// An application as its menu entry (its .desktop file) describes it.
struct DesktopApplication
{
    QString id;   // the menu entry's name: "mtpaint.desktop"
    QString name; // what the entry calls it (Name=): "mtPaint"
};

// The application the desktop opens a file of that type with, trying the types
// in turn (a type, then its aliases): the first installed default that a
// mimeapps.list names, the desktop's own lists first, then the user's, then the
// system's; else the first installed application associated with the type (the
// lists' added associations, then the menu entries that declare the type, as the
// applications folders' mimeinfo.cache gathers them), less the associations the
// lists remove. An entry that is hidden (Hidden=true) is not installed. None
// when no application is found.
std::optional<DesktopApplication> defaultApplication(const QStringList &types,
                                                      const DesktopFolders &folders);

// The image editor a double click opens a bitmap in, by the name the user knows
// it by: Paint on Windows, else the program the user chose there for .bmp files;
// elsewhere the desktop's application for BMP pictures. Empty when there is
// none.
QString editorName();

// What to do when there is no application for BMP pictures.
QString noEditorAdvice();

} // namespace viewer
