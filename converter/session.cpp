#include "converter/session.h"

namespace converter {

ConverterSession::ConverterSession(Bitmaps bitmaps)
    : mBitmaps(std::move(bitmaps))
    , mImporter(mBitmaps)
{
}

void ConverterSession::resetBitmaps(Bitmaps start)
{
    mBitmaps = std::move(start); // element by element, into the same canvases
    mImporter.forgetSource();
}

void ConverterSession::setPixelClaim(picture::PixelClaim *claim)
{
    for (picture::Canvas &bitmap : mBitmaps)
        bitmap.setClaim(claim);
}

void ConverterSession::setImportFile(const QString &path)
{
    mImporter.setImportFile(path);
}

void ConverterSession::setNotify(Notify notify)
{
    mNotify = std::move(notify);
    mImporter.setNotify(mNotify);
}

ImportOutcome ConverterSession::ImportSkin(const QString &path)
{
    const ImportOutcome outcome = mImporter.ImportSkin(path);
    if (outcome.ran())
        diagnoseTemplate();
    return outcome;
}

void ConverterSession::run(const QByteArray &importText, const common::SkinSource &skin)
{
    mImporter.run(importText, skin);
    diagnoseTemplate();
}

// The save of what the run built will copy the template: whoever observes the
// run hears when it is too short to name the bitmaps.
void ConverterSession::diagnoseTemplate() const
{
    if (!mObserver || mImporter.importFile().isEmpty())
        return;
    if (const auto warning = templateShortWarning(templateFor(mImporter.importFile())))
        mObserver->diagnose(*warning);
}

SaveResult ConverterSession::save(const QString &destination, const QString &skinName,
                                  OutputFiles *output) const
{
    SkinWriter writer;
    writer.setDestination(destination);
    writer.setSkinName(skinName);
    writer.setImportFile(mImporter.importFile());
    writer.setNotify(mNotify);
    writer.setLockWait(mLockWait);
    if (output)
        writer.setOutput(output);
    return writer.save(mBitmaps[0], mBitmaps[1]);
}

} // namespace converter
