#pragma once

#include "converter/import/bitmaps.h"
#include "converter/import/diagnostics.h"
#include "converter/import/importer.h"
#include "converter/import/notify.h"
#include "converter/save/outputfiles.h"
#include "converter/save/skinwriter.h"

#include <QString>

namespace converter {

// One converter at work: the three bitmaps, the import runs that change them and
// the saves that write them. The window keeps one for its life, so that bitmaps
// carry over from one folder click to the next; the command line makes a fresh
// one for each skin.
class ConverterSession
{
public:
    explicit ConverterSession(Bitmaps bitmaps = startingBitmaps());
    ConverterSession(const ConverterSession &) = delete;
    ConverterSession &operator=(const ConverterSession &) = delete;

    Bitmaps &bitmaps() { return mBitmaps; }
    const Bitmaps &bitmaps() const { return mBitmaps; }

    // Starts again from these bitmaps, as a fresh session made with them would:
    // the next run builds on nothing an earlier one left. The bitmaps stay the
    // same objects, so references to them stay valid.
    void resetBitmaps(Bitmaps start);

    // The bitmaps hold their pixels of this claim from now on (Canvas::setClaim()),
    // and keep it through resetBitmaps(): growing one may wait for room in the
    // claim's budget.
    void setPixelClaim(picture::PixelClaim *claim);

    void setImportFile(const QString &path);
    QString importFile() const { return mImporter.importFile(); }
    void setNotify(Notify notify);
    // How a save waits for the destination's lock, which another run may hold.
    void setLockWait(platform::LockWait wait) { mLockWait = std::move(wait); }
    void setObserver(ImportObserver *observer)
    {
        mObserver = observer;
        mImporter.setObserver(observer);
    }
    void setGapFilling(GapFilling filling) { mImporter.setGapFilling(std::move(filling)); }

    // Runs the import file against the skin at that path (a folder or an
    // archive); nothing runs when either cannot be read. The observer hears,
    // after the commands, of a template too short to name the bitmaps.
    ImportOutcome ImportSkin(const QString &path);
    // Runs an import file already read against a skin.
    void run(const QByteArray &importText, const common::SkinSource &skin);
    SkinImporter::Loads lastLoads() const { return mImporter.lastLoads(); }

    // Saves bitmaps 0 and 1 by the skin writer's rules, with the template that
    // belongs to the import file; into `output` when given (a batch's staged
    // files), else each file straight into place.
    SaveResult save(const QString &destination, const QString &skinName,
                    OutputFiles *output = nullptr) const;

private:
    void diagnoseTemplate() const;

    Bitmaps mBitmaps;
    SkinImporter mImporter;
    Notify mNotify;
    platform::LockWait mLockWait;
    ImportObserver *mObserver = nullptr;
};

} // namespace converter
