/*
 * Runs a skin through a session of its own, import first and then save, so that no session state
 * carries over to the next skin.
 */
#include "converter/conversion.h"

#include "converter/session.h"

namespace converter {

ConversionResult SkinConversion::convert(const QString &skinFolder, const QString &skinName) const
{
    ConversionResult result;
    ConverterSession session;
    session.setImportFile(mImportFile);
    session.setNotify(mNotify);
    session.setObserver(mObserver);
    session.setGapFilling(mGapFilling);
    QString path = skinFolder;
    result.import = session.ImportSkin(path);
    // The save result keeps its defaults here, so saved() tests the import first.
    if (result.import != ImportResult::Ran)
        return result;
    result.save = session.save(mDestination, skinName);
    return result;
}

} // namespace converter
