#pragma once

#include "converter/notify.h"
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
// names none.
QString defaultSkinName(const QString &folder);

enum class SaveStatus {
    Saved,
    TemplateUnreadable,
    SkinFileUnwritable,
    BitmapAUnwritable,
    BitmapBUnwritable,
};

struct SaveResult
{
    SaveStatus status = SaveStatus::Saved;
    QString file; // the file the save stopped at
    bool saved() const { return status == SaveStatus::Saved; }
};

// Writes a converted skin: the skin file copied from the template with the names
// of the two bitmaps on its fourth line, then the two bitmaps beside it. The save
// stops quietly at the first failure; files completed before it stay, and no file
// is ever left half-written.
class SkinWriter
{
public:
    void setDestination(const QString &folder) { mDestination = folder; }
    void setSkinName(const QString &name) { mSkinName = name; }
    void setImportFile(const QString &path) { mImportFile = path; }
    void setNotify(Notify notify) { mNotify = std::move(notify); }

    SaveResult save(const picture::Canvas &bitmapA, const picture::Canvas &bitmapB) const;

private:
    QString mDestination;
    QString mSkinName;
    QString mImportFile;
    Notify mNotify;
};

} // namespace converter
