#pragma once

#include "common/fileread.h"
#include "common/skinbitmaps.h"
#include "picture/picture.h"

#include <QString>

#include <array>

namespace viewer {

// The entries of the bitmap table: an empty entry 0, then one for each of the
// skin's bitmaps.
inline constexpr int kBmpFileCount = int(common::kSkinBitmapNames.size()) + 1;
// The window has an image slot for each entry: slot i shows BmpFile(i), and
// slot 0, the slot of no bitmap, none.
inline constexpr int kSlotCount = kBmpFileCount;

using BmpFileTable = std::array<QString, kBmpFileCount>;

// The bitmaps of a Winamp skin (common::kSkinBitmapNames) at indexes 1 on; entry 0
// is empty.
BmpFileTable winampBmpFiles();

// What the loader changes on screen. The window shows it; tests record it.
class SkinDisplay
{
public:
    virtual ~SkinDisplay() = default;

    virtual void showPicture(int slot, const picture::Picture &picture) = 0;
    virtual void clearSlot(int slot) = 0;
    virtual void setSlotToolTip(int slot, const QString &text) = 0;
    // The selected skin: a folder with its trailing separator, an archive's path
    // without one.
    virtual void setLabel(const QString &text) = 0;
    // A word for the user that leaves the skin on show as it is (an archive that
    // could not be read).
    virtual void showNotice(const QString &text) = 0;
};

// Shows the bitmaps of the skin folder last clicked and remembers that folder.
class SkinLoader
{
public:
    explicit SkinLoader(SkinDisplay &display);

    // The folder last clicked, with a trailing separator; empty before any click.
    const QString &SkinPath() const { return mSkinPath; }
    // The bitmap name of that slot; empty for slot 0 and outside the table.
    QString BmpFile(int Index) const;

    // A click on a folder: it becomes the skin path (with a trailing separator),
    // then its bitmaps are loaded. Says why nothing was shown, as LoadBMPs does.
    QString selectFolder(const QString &path);

    // If the skin at that path (a folder, or an archive) holds a main.bmp, names
    // it as the selected skin and shows each bitmap it holds.
    // A bitmap that is there but cannot be read empties its slot, as a missing
    // one does, so that no slot goes on showing another skin's bitmap; its
    // tooltip says why. An archive that cannot be read changes nothing on show
    // and gets a notice. Returns why nothing was shown, in words for the user
    // (the archive cannot be read; the path holds no main.bmp); empty when the
    // skin was shown.
    QString LoadBMPs(const QString &path) const;

    // Shows the picture in that file in the slot, as LoadBMPs would (an edited
    // copy of the slot's bitmap).
    void reloadSlot(int slot, const QString &file) const;

private:
    // `packed`: the bytes were to come out of an archive.
    void show(int slot, const common::FileRead &bytes, bool packed) const;

    SkinDisplay &mDisplay;
    BmpFileTable mBmpFile;
    QString mSkinPath;
};

} // namespace viewer
