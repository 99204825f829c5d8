#include "viewer/skinloader.h"

#include "common/paths.h"
#include "common/skinsource.h"

namespace viewer {

BmpFileTable winampBmpFiles()
{
    BmpFileTable table;
    const char *const names[] = {
        "main.bmp",    "titlebar.bmp", "cbuttons.bmp", "monoster.bmp", "numbers.bmp",
        "text.bmp",    "volume.bmp",   "playpaus.bmp", "posbar.bmp",   "shufrep.bmp",
        "balance.bmp", "pledit.bmp",   "pltext.bmp",   "eqmain.bmp",   "nums_ex.bmp",
    };
    int index = 1;
    for (const char *name : names)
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

void SkinLoader::LoadBMPs(QString &Path) const
{
    common::ensureTrailingSeparatorInPlace(Path);
    const auto skin = common::openSkin(Path);
    // A folder without a main window bitmap is no skin; whatever is on show stays.
    if (!skin->contains(QStringLiteral("main.bmp")))
        return;
    mDisplay.setLabel(Path);
    for (int i = 1; i < kSlotCount; ++i) {
        const QString &name = mBmpFile[i];
        if (!skin->contains(name)) {
            mDisplay.clearSlot(i);
            continue;
        }
        // A file that is there but not a readable picture leaves its slot showing
        // what it showed; the slot is still named after the file.
        if (const auto bytes = skin->read(name))
            if (const auto picture = picture::Picture::fromData(*bytes))
                mDisplay.showPicture(i, *picture);
        mDisplay.setSlotToolTip(i, name);
    }
}

} // namespace viewer
