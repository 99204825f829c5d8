#include "viewer/skinloader.h"

#include "common/archivesource.h"
#include "common/paths.h"
#include "common/skinbitmaps.h"
#include "common/skinsource.h"
#include "picture/picture.h"

#include <QFile>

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

void SkinLoader::selectFolder(const QString &path)
{
    mSkinPath = path;
    LoadBMPs(mSkinPath);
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

// Why a file could not be read at all: the system's reason where there is one.
QString whyNotRead(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    return QStringLiteral("it could not be read");
}

// Why an archive could not be read: the system's reason when the file cannot
// be opened at all.
QString whyArchiveUnreadable(const QString &archive)
{
    QFile file(archive);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    return QStringLiteral("it is not a zip archive, or it is cut short or damaged");
}

} // namespace

void SkinLoader::LoadBMPs(QString &Path) const
{
    common::ensureTrailingSeparatorInPlace(Path);
    const bool packed = common::isSkinArchive(Path);
    const auto skin = common::openSkin(Path);
    // A folder without a main window bitmap is no skin; whatever is on show stays.
    if (!skin->contains(QStringLiteral("main.bmp"))) {
        if (!skin->error().isEmpty()) {
            const QString file = common::withoutTrailingSeparators(Path);
            mDisplay.showNotice(common::lastComponent(file) + QStringLiteral(" could not be read: ")
                                + whyArchiveUnreadable(file));
        }
        return;
    }
    mDisplay.setLabel(packed ? common::withoutTrailingSeparators(Path) : Path);
    const auto *folder = dynamic_cast<const common::FolderSkinSource *>(skin.get());
    for (int i = 1; i < kSlotCount; ++i) {
        const QString &name = mBmpFile[i];
        if (!skin->contains(name)) {
            mDisplay.clearSlot(i);
            continue;
        }
        const auto bytes = skin->read(name);
        QString why;
        if (!bytes)
            why = folder ? whyNotRead(folder->pathOf(name).value_or(common::join(Path, name)))
                         : QStringLiteral("it could not be unpacked from the archive");
        show(i, bytes, why);
    }
}

void SkinLoader::reloadSlot(int slot, const QString &file) const
{
    QFile in(file);
    if (in.open(QIODevice::ReadOnly))
        show(slot, in.readAll(), {});
    else
        show(slot, std::nullopt, in.errorString());
}

void SkinLoader::show(int slot, const std::optional<QByteArray> &bytes, const QString &why) const
{
    const QString &name = mBmpFile[slot];
    QString reason = why;
    if (bytes) {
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
