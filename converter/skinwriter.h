#pragma once

#include "converter/notify.h"
#include "converter/outputfiles.h"
#include "converter/placement.h"
#include "picture/canvas.h"

#include <QString>

namespace converter {

// The template that belongs to an import file: its name up to and including the
// first '.', then "skin", in the import file's folder (winamp.imp -> winamp.skin,
// a.b.imp -> a.skin, a name without a dot -> skin).
QString templateFor(const QString &importFile);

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
    bool saved() const { return status == SaveStatus::Saved; }
};

// The status of a save that stopped at its n-th file: the skin file, then bitmap
// A, then bitmap B; a negative index stands for the folder.
SaveStatus unwritableStatus(qsizetype fileIndex);

// Why a save did not complete, for people: the file it stopped at and the
// system's reason; empty for a save that completed.
QString saveFailureText(const SaveResult &result);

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

    SaveResult save(const picture::Canvas &bitmapA, const picture::Canvas &bitmapB) const;

private:
    QString mDestination;
    QString mSkinName;
    QString mImportFile;
    Notify mNotify;
    OutputFiles *mOutput = nullptr;
};

} // namespace converter
