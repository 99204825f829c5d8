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

void ConverterSession::setImportFile(const QString &path)
{
    mImporter.setImportFile(path);
}

void ConverterSession::setNotify(Notify notify)
{
    mNotify = std::move(notify);
    mImporter.setNotify(mNotify);
}

SaveResult ConverterSession::save(const QString &destination, const QString &skinName,
                                  OutputFiles *output) const
{
    SkinWriter writer;
    writer.setDestination(destination);
    writer.setSkinName(skinName);
    writer.setImportFile(mImporter.importFile());
    writer.setNotify(mNotify);
    if (output)
        writer.setOutput(output);
    return writer.save(mBitmaps[0], mBitmaps[1]);
}

} // namespace converter
