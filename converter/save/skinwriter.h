#pragma once

#include "common/paths.h"
#include "converter/import/diagnostics.h"
#include "converter/import/notify.h"
#include "converter/save/outputfiles.h"
#include "converter/save/placement.h"
#include "picture/canvas.h"

#include <QString>

#include <optional>

namespace converter {

// The template that belongs to an import file: its name up to and including the
// first '.', then "skin", in the import file's folder (winamp.imp -> winamp.skin,
// a.b.imp -> a.skin, a name without a dot -> skin). The path is in the programs'
// notation (common::typed()): the name is what follows its last '/', and a dot
// in a folder's name is no dot of the name.
QString templateFor(const QString &importFile);

// A TemplateShort warning (at no line) for a template of fewer than four lines:
// the skin files copied from it have no line naming their bitmaps, and are
// written so all the same. Nothing for a longer template, or for one that
// cannot be read (the save says why).
std::optional<Diagnostic> templateShortWarning(const QString &templateFile);

// The text after the last separator (empty when the path ends with one); for a
// packed skin, the archive's name without its extension.
QString skinNameOf(const QString &path);

// The same, trailing separators ignored: the name a skin gets when the user
// names none. A folder named by "." or ".." takes the name of the folder meant.
QString defaultSkinName(const QString &folder);

enum class SaveStatus {
    Saved,
    TemplateUnreadable,
    SkinFileUnwritable,
    BitmapAUnwritable,
    BitmapBUnwritable,
    // The skin file names its bitmaps in Windows-1252, which cannot write every
    // letter of this name: nothing is written.
    NameNotWindows1252,
    // The skin file or Windows cannot hold this name (see skinNameProblem):
    // nothing is written.
    NameNotAllowed,
    // With Windows' rules, the destination names a folder that Windows cannot
    // take: nothing is written.
    DestinationRefused,
    // The destination folder takes no files now (its lock cannot be taken, or
    // what an interrupted run left there cannot be set right): `file` is the
    // folder.
    FolderUnusable,
};

struct SaveResult
{
    SaveResult() = default;
    SaveResult(SaveStatus status, QString file, QString reason)
        : status(status)
        , file(std::move(file))
        , reason(std::move(reason))
    {
    }

    SaveStatus status = SaveStatus::Saved;
    QString file;   // the file the save stopped at
    QString reason; // why, in the system's words
    // Found in the destination and set right before the files were placed.
    Recovery recovered;
    QString folderUnsynced; // why the destination could not be synced, if so
    // The save stopped at a file that could not be opened (the template) or
    // made for a shortage of the system's (platform.h): later, it may not.
    bool shortage = false;
    bool saved() const { return status == SaveStatus::Saved; }
};

// Why a skin cannot be saved under a name: NameNotAllowed or NameNotWindows1252,
// and a text that names it (its control characters escaped).
struct SkinNameProblem
{
    SaveStatus status = SaveStatus::NameNotAllowed;
    QString reason;
};

// The one rule for the names skins are saved under, typed in the window, given
// with --name or taken from a folder or an archive; nothing when the name is
// fine (the empty name is). The skin file's fourth line lists the two bitmap
// names separated by a comma, one line of Windows-1252 text that holds no
// control character; the skins are made for Windows, whose file names hold none
// of U+0000 to U+001F nor any of < > : " / \ | ? *, lose a trailing dot or
// blank, and where CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9 (any case,
// with any extension) open a device. Each refusal gives the rule it breaks: a
// control character Windows allows (DEL, U+0080 to U+009F) is refused for the
// skin file's sake.
std::optional<SkinNameProblem> skinNameProblem(const QString &name);

// Why a save cannot write into that destination, before anything is written;
// empty when nothing stands in the way. With Windows' rules (on Windows:
// common::kWindowsNames) each folder of the destination must be one Windows
// takes; elsewhere the system answers when the files are made.
QString destinationProblem(const QString &destination, bool windowsNames = common::kWindowsNames);

// The status of a save that stopped at its n-th file: the skin file, then bitmap
// A, then bitmap B; a negative index stands for the folder.
SaveStatus unwritableStatus(qsizetype fileIndex);

// Why a save did not complete, for people: the file it stopped at and the
// system's reason; empty for a save that completed.
Message saveFailureMessage(const SaveResult &result);

// Writes a converted skin: the skin file copied from the template with the names
// of the two bitmaps on its fourth line, then the two bitmaps beside it. The
// three are one set: by default they are placed together (placeSets()) once all
// three are written, and "Skin saved!" is said then. The save stops quietly at
// the first failure and none of the previous files is replaced. A batch hands in
// files that it places itself, and then says "Skin saved!" itself once they are
// in place.
class SkinWriter
{
public:
    void setDestination(const QString &folder) { mDestination = folder; }
    void setSkinName(const QString &name) { mSkinName = name; }
    void setImportFile(const QString &path) { mImportFile = path; }
    void setNotify(Notify notify) { mNotify = std::move(notify); }
    void setOutput(OutputFiles *output) { mOutput = output; }
    // How the placement waits for the destination's lock, which another run may
    // hold.
    void setLockWait(platform::LockWait wait) { mLockWait = std::move(wait); }
    // Whether names are held to Windows' rules (see skinNameProblem()).
    void setWindowsNames(bool windows) { mWindowsNames = windows; }

    SaveResult save(const picture::Canvas &bitmapA, const picture::Canvas &bitmapB) const;

private:
    QString mDestination;
    QString mSkinName;
    QString mImportFile;
    Notify mNotify;
    OutputFiles *mOutput = nullptr;
    platform::LockWait mLockWait;
    bool mWindowsNames = common::kWindowsNames;
};

} // namespace converter
