#pragma once

#include "converter/diagnostics.h"
#include "converter/importer.h"
#include "converter/notify.h"
#include "converter/skinwriter.h"

#include <QString>

namespace converter {

struct ConversionResult
{
    ImportResult import = ImportResult::Ran;
    SaveResult save;
    bool saved() const { return import == ImportResult::Ran && save.saved(); }
};

// Converts one skin after another, each on fresh bitmaps as a new converter
// window starts them, and saves each by the skin writer's rules.
class SkinConversion
{
public:
    void setImportFile(const QString &path) { mImportFile = path; }
    void setDestination(const QString &folder) { mDestination = folder; }
    void setNotify(Notify notify) { mNotify = std::move(notify); }
    // Told what each skin's run does; none by default.
    void setObserver(ImportObserver *observer) { mObserver = observer; }
    void setGapFilling(GapFilling filling) { mGapFilling = std::move(filling); }

    // The caller names the skin (an empty name is a valid one); defaultSkinName()
    // gives the folder's own name.
    ConversionResult convert(const QString &skinFolder, const QString &skinName) const;

private:
    QString mImportFile;
    QString mDestination;
    Notify mNotify;
    ImportObserver *mObserver = nullptr;
    GapFilling mGapFilling;
};

} // namespace converter
