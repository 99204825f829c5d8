#pragma once

#include "viewer/launcher.h"
#include "viewer/skinloader.h"

#include <QColor>
#include <QWidget>

#include <array>
#include <memory>

class QGroupBox;
class QLabel;
class QTemporaryDir;

namespace common {
class FolderTree;
}

namespace viewer {

class ImageSlot;

// The classic desktop colours the window is drawn in.
inline const QColor kDesktopColour = QColor(58, 110, 165);
inline const QColor kScrollBarColour = QColor(200, 200, 200);

// The skin viewer: a folder tree, the fifteen bitmaps of the selected skin at
// their places, and the selected skin's folder at the bottom.
class ViewerWindow : public QWidget, private SkinDisplay
{
    Q_OBJECT

public:
    explicit ViewerWindow(std::unique_ptr<Launcher> launcher = std::make_unique<DesktopLauncher>(),
                          QWidget *parent = nullptr);
    ~ViewerWindow() override;

    const SkinLoader &loader() const { return mLoader; }

    void Dir1_Click(const QString &path);
    void Img_DblClick(int Index);

private:
    void Form_Load();

    void showPicture(int slot, const picture::Picture &picture) override;
    void clearSlot(int slot) override;
    void setSlotToolTip(int slot, const QString &text) override;
    void setLabel(const QString &text) override;

    std::unique_ptr<Launcher> mLauncher;
    // Bitmaps of packed skins are unpacked here for the editor; it goes with the
    // window.
    std::unique_ptr<QTemporaryDir> mUnpacked;
    SkinLoader mLoader;
    common::FolderTree *mDir1;
    QGroupBox *mFrame1;
    QLabel *mLabel2;
    std::array<ImageSlot *, kSlotCount> mImg;
};

} // namespace viewer
