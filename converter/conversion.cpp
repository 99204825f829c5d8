#include "converter/conversion.h"

namespace converter {

ConversionResult SkinConversion::convert(const QString &skinFolder, const QString &skinName) const
{
    ConversionResult result;
    Bitmaps bitmaps = startingBitmaps();

    SkinImporter importer(bitmaps);
    importer.setImportFile(mImportFile);
    importer.setNotify(mNotify);
    QString path = skinFolder;
    result.import = importer.ImportSkin(path);
    if (result.import != ImportResult::Ran)
        return result;

    SkinWriter writer;
    writer.setDestination(mDestination);
    writer.setSkinName(skinName);
    writer.setImportFile(mImportFile);
    writer.setNotify(mNotify);
    result.save = writer.save(bitmaps[0], bitmaps[1]);
    return result;
}

} // namespace converter
