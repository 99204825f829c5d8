#pragma once

#include <QString>

namespace viewer {

// Paint's command line for a skin's bitmap: Paint's path, a blank, and the skin
// path followed by the bitmap name in double quotes. Nothing is checked or
// normalised, so an empty skin path or name gives just the other one.
QString paintCommandLine(const QString &SkinPath, const QString &name);

// What a double click on a slot asks the editor to open.
struct EditRequest
{
    // How Windows starts Paint on the file.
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

// Starts the image editor on a skin's bitmap without waiting for it. A start that
// fails is silent: the viewer has no way of telling the user.
class Launcher
{
public:
    virtual ~Launcher() = default;
    virtual void start(const EditRequest &request) = 0;
};

// Paint on Windows; elsewhere the desktop's default application for the file.
class DesktopLauncher final : public Launcher
{
public:
    void start(const EditRequest &request) override;
};

} // namespace viewer
