#pragma once

#include <QString>
#include <QStringList>

namespace viewer {

// Paint as Windows finds it: mspaint.exe in the first folder of the search path
// that holds it (any case), else in the system folder.
QString paintProgram(const QStringList &searchPath, const QString &systemFolder);
// The same, with the system's own search path and folder.
QString paintProgram();

// Windows' command line that starts Paint on a bitmap: Paint's path, a blank,
// and the bitmap's path, each in double quotes and Windows' notation. Empty
// when there is no file.
QString paintCommandLine(const QString &paint, const QString &file);

// What a double click on a slot asks the editor to open.
struct EditRequest
{
    // On Windows, how Windows starts Paint (as paintProgram() finds it) on the
    // file; empty elsewhere, and when there is no file.
    QString commandLine;
    // The bitmap file for the desktop's own editor: found in the skin folder as
    // skins find their files, else the name as joined; before any folder was
    // clicked, the name is taken in the working folder, where Paint would look.
    // Empty when there is no name (a slot that belongs to no bitmap).
    QString file;
};

// For a packed skin, the bitmap is unpacked into a new folder of its own below
// `unpackFolder` (a private temporary folder), under its table name, never under
// a name taken from the archive; the file is empty when the archive lacks it.
EditRequest editRequest(const QString &SkinPath, const QString &name,
                        const QString &unpackFolder = {});

// Starts the image editor on a skin's bitmap without waiting for it. Gives why
// the editor could not be started, for the user; empty when it was, or when
// there was nothing to start it on.
class Launcher
{
public:
    virtual ~Launcher() = default;
    virtual QString start(const EditRequest &request) = 0;
};

// Paint on Windows, in a normal window; elsewhere the desktop's default
// application for the file.
class DesktopLauncher final : public Launcher
{
public:
    QString start(const EditRequest &request) override;
};

} // namespace viewer
