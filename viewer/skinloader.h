#pragma once

#include "picture/picture.h"

#include <QString>

#include <array>

namespace viewer {

// The window has sixteen image slots; slot i shows BmpFile(i), and slot 0 none.
inline constexpr int kSlotCount = 16;
inline constexpr int kBmpFileCount = 21;

using BmpFileTable = std::array<QString, kBmpFileCount>;

// The fifteen bitmaps of a Winamp skin at indexes 1 to 15; the other entries are
// empty.
BmpFileTable winampBmpFiles();

// What the loader changes on screen. The window shows it; tests record it.
class SkinDisplay
{
public:
    virtual ~SkinDisplay() = default;

    virtual void showPicture(int slot, const picture::Picture &picture) = 0;
    virtual void clearSlot(int slot) = 0;
    virtual void setSlotToolTip(int slot, const QString &text) = 0;
    // The selected skin's folder.
    virtual void setLabel(const QString &text) = 0;
};

// Shows the bitmaps of the skin folder last clicked and remembers that folder.
class SkinLoader
{
public:
    explicit SkinLoader(SkinDisplay &display);

    // The folder last clicked, with a trailing separator; empty before any click.
    const QString &SkinPath() const { return mSkinPath; }
    // The bitmap name of that slot; empty outside 1 to 15.
    QString BmpFile(int Index) const;

    // A click on a folder: it becomes the skin path, then its bitmaps are loaded.
    void selectFolder(const QString &path);

    // Puts a trailing separator on the caller's path, then, if the folder holds a
    // main.bmp, names it as the selected skin and shows each bitmap it holds.
    void LoadBMPs(QString &Path) const;

private:
    SkinDisplay &mDisplay;
    BmpFileTable mBmpFile;
    QString mSkinPath;
};

} // namespace viewer
