#pragma once

#include "common/desktop/skinpicker.h"
#include "converter/sources/fillingsource.h"

#include <QMenu>
#include <QString>

#include <functional>

class QAction;

namespace converter {

// The menu's texts in English, shown through tr().
inline constexpr char kMissingBitmaps[] = QT_TRANSLATE_NOOP("converter::GapFillingMenu", "Missing Bitmaps");
inline constexpr char kUseStandIns[] = QT_TRANSLATE_NOOP("converter::GapFillingMenu", "Use the Skin's Own Stand-ins");
inline constexpr char kChooseFallback[] = QT_TRANSLATE_NOOP("converter::GapFillingMenu", "Fallback Skin\u2026");
inline constexpr char kChooseFallbackFolder[] = QT_TRANSLATE_NOOP("converter::GapFillingMenu", "Fallback Skin Folder\u2026");
inline constexpr char kNoFallback[] = QT_TRANSLATE_NOOP("converter::GapFillingMenu", "No Fallback Skin");

// The menu of how the converter fills the bitmaps a skin lacks: with the
// skin's own stand-ins, and from a fallback skin (a folder or an archive) or
// none. It shows the filling it is given and tells what the user picks; what
// the picks do is the window's.
class GapFillingMenu final : public QMenu
{
    Q_OBJECT

public:
    explicit GapFillingMenu(QWidget *parent = nullptr);

    // How the user picks a fallback skin, a packed one ("Fallback Skin…") or a
    // folder ("Fallback Skin Folder…"); by default the desktop's dialogs, as
    // Open Skin… uses them.
    void setChooseFallback(common::ChooseSkin choose) { mChooseFallback = std::move(choose); }

    // Checks the items as that filling has it; tells nothing.
    void showFilling(const GapFilling &filling);

signals:
    void standInsPicked(bool on);
    // The fallback skin the user picked, in the programs' notation; empty for none.
    void fallbackPicked(const QString &skin);

private:
    void chooseFallback(common::SkinPick pick);

    QAction *mStandIns = nullptr;
    QAction *mFallback = nullptr;
    QAction *mFallbackFolder = nullptr;
    QAction *mNoFallback = nullptr;
    QString mFallbackSkin;
    common::ChooseSkin mChooseFallback;
};

} // namespace converter
