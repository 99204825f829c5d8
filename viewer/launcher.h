#pragma once

#include "common/platform/platform.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace viewer {

// Paint as Windows finds it: mspaint.exe in the first folder of the search path
// that holds it (any case), else in the system folder.
QString paintProgram(const QStringList &searchPath, const QString &systemFolder);
// The same, with the system's own search path and folder.
QString paintProgram();
// Whether Paint is there to be started: it is optional on newer Windows.
bool hasPaint(const QString &paint);

// Windows' command line that starts Paint on a bitmap: Paint's path, a blank,
// and the bitmap's path, each in double quotes and Windows' notation. Empty
// when there is no file.
QString paintCommandLine(const QString &paint, const QString &file);

// Windows' command line that starts Paint on a skin's folder, for the slot that
// shows no bitmap: Paint's path, a blank, and the folder's path alone, each in
// double quotes and Windows' notation; before any folder was clicked, the
// folder is empty and so are its quotes.
QString paintFolderCommandLine(const QString &paint, const QString &folder);

// Where an unpacked copy came from, as it was when it was unpacked: a
// write-back goes by it, so that an edit never goes into an archive that holds
// another version of the bitmap than the one the editor was given.
struct PackedOrigin
{
    platform::FileState archive; // taken before the archive was read
    QString entry;               // as the archive's entries() names it
    QByteArray bytes;            // the entry's contents, as unpacked
};

// What a double click on a slot asks the editor to open.
struct EditRequest
{
    // On Windows, how Windows starts Paint (as paintProgram() finds it) on the
    // file: before any folder was clicked, on the bitmap's name alone, which
    // Paint finds in the working folder it shares with the viewer; for a slot
    // that belongs to no bitmap, on the skin's folder. Empty elsewhere, where
    // Paint is missing (the file goes to the program the user chose for it),
    // and when there is nothing to start it on.
    QString commandLine;
    // The bitmap file for the desktop's own editor: found in the skin folder as
    // skins find their files, else the name as joined; before any folder was
    // clicked, the name is taken in the working folder, where Paint would look.
    // Empty when there is no name (a slot that belongs to no bitmap, which the
    // desktop's editor is given nothing for).
    QString file;
    // A packed skin's copy: what it was unpacked from.
    std::optional<PackedOrigin> origin;
    // Why nothing can be handed to the editor, for the user; empty when
    // something can. The desktop's editor is given no file that is not there;
    // Paint is, and says so itself.
    QString why;
};

// For a packed skin, the bitmap is unpacked into a new folder of its own below
// `unpackFolder` (a window's UnpackFolder), under its table name, never under a
// name taken from the archive, with its record beside it (writeRecord()); the
// file is empty when the archive lacks it.
EditRequest editRequest(const QString &SkinPath, const QString &name,
                        const QString &unpackFolder = {});

// The request that hands a file given to the editor before to it again.
EditRequest requestFor(const QString &file);

// Starts the image editor on a skin's bitmap without waiting for it. Gives why
// the editor could not be started, for the user; empty when it was, or when
// there was nothing to start it on.
class Launcher
{
public:
    virtual ~Launcher() = default;
    virtual QString start(const EditRequest &request) = 0;
};

// Paint on Windows, in a normal window, else the program the user chose for
// the file's type there (to edit it, else to open it); elsewhere the desktop's
// default application for the file.
class DesktopLauncher final : public Launcher
{
public:
    QString start(const EditRequest &request) override;
};

} // namespace viewer
