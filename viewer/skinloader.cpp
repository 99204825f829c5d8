#include "viewer/skinloader.h"

#include "common/archivesource.h"
#include "common/paths.h"
#include "common/skinbitmaps.h"
#include "common/skinsource.h"
#include "picture/picture.h"


namespace viewer {

BmpFileTable winampBmpFiles()
{
    BmpFileTable table;
    int index = 1;
    for (const char *name : common::kSkinBitmapNames)
        table[index++] = QString::fromLatin1(name);
    return table;
}

SkinLoader::SkinLoader(SkinDisplay &display)
    : mDisplay(display)
    , mBmpFile(winampBmpFiles())
{
}

QString SkinLoader::BmpFile(int Index) const
{
    return Index >= 0 && Index < kBmpFileCount ? mBmpFile[Index] : QString();
}

QString SkinLoader::selectFolder(const QString &path)
{
    mSkinPath = common::ensureTrailingSeparator(path);
    return LoadBMPs(mSkinPath);
}

namespace {

// Why bytes that were read are no picture, in the user's terms.
QString whyNoPicture(picture::DecodedPicture::Error error)
{
    using Error = picture::DecodedPicture::Error;
    switch (error) {
    case Error::Empty:
        return QStringLiteral("the file is empty");
    case Error::NotAPicture:
        return QStringLiteral("it is not a picture");
    default:
        return QStringLiteral("the picture is cut short or damaged");
    }
}

// Why a bitmap of the skin could not be read: the system's reason when a folder's
// file cannot be opened; the viewer's own words for anything else.
QString bitmapFailureWords(const common::ReadFailure &failure, bool packed)
{
    if (packed)
        return QStringLiteral("it could not be unpacked from the archive");
    if (failure.kind == common::ReadFailure::Kind::NotOpened
        || failure.kind == common::ReadFailure::Kind::NotAFile)
        return failure.reason;
    return QStringLiteral("it could not be read");
}

// Why a packed skin could not be read: the system's reason when the archive
// cannot be opened at all.
QString archiveFailureWords(const common::ReadFailure &failure)
{
    if (failure.kind == common::ReadFailure::Kind::NotOpened)
        return failure.reason;
    return QStringLiteral("it is not a zip archive, or it is cut short or damaged");
}

} // namespace

QString SkinLoader::LoadBMPs(const QString &path) const
{
    const QString folder = common::ensureTrailingSeparator(path);
    const bool packed = common::isSkinArchive(folder);
    const auto skin = common::openSkin(folder);
    // A folder without a main window bitmap is no skin; whatever is on show stays.
    if (!skin->contains(QStringLiteral("main.bmp"))) {
        if (const auto failure = skin->failure()) {
            const QString file = common::withoutTrailingSeparators(folder);
            const QString why = archiveFailureWords(*failure);
            mDisplay.showNotice(common::lastComponent(file) + QStringLiteral(" could not be read: ") + why);
            return why;
        }
        return QStringLiteral("it holds no main.bmp, so it is no skin");
    }
    mDisplay.setLabel(packed ? common::withoutTrailingSeparators(folder) : folder);
    for (int i = 1; i < kSlotCount; ++i) {
        const QString &name = mBmpFile[i];
        if (!skin->contains(name)) {
            mDisplay.clearSlot(i);
            continue;
        }
        show(i, skin->read(name), packed);
    }
    return {};
}

void SkinLoader::reloadSlot(int slot, const QString &file) const
{
    show(slot, common::readSkinFile(file), false);
}

void SkinLoader::show(int slot, const common::FileRead &bytes, bool packed) const
{
    const QString &name = mBmpFile[slot];
    QString reason;
    if (!bytes) {
        reason = bitmapFailureWords(bytes.failure(), packed);
    } else {
        const picture::DecodedPicture decoded = picture::decodePicture(*bytes);
        if (decoded.picture) {
            mDisplay.showPicture(slot, *decoded.picture);
            mDisplay.setSlotToolTip(slot, name);
            return;
        }
        reason = whyNoPicture(decoded.error);
    }
    mDisplay.clearSlot(slot);
    mDisplay.setSlotToolTip(slot, name + QStringLiteral(" could not be read: ") + reason);
}

} // namespace viewer
