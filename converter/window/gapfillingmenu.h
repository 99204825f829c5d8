#pragma once

#include "converter/fillingsource.h"

#include <QMenu>
#include <QString>

#include <functional>

class QAction;

namespace converter {

inline const QString kMissingBitmaps = QStringLiteral("Missing Bitmaps");
inline const QString kUseStandIns = QStringLiteral("Use the Skin's Own Stand-ins");
inline const QString kChooseFallback = QStringLiteral("Fallback Skin\u2026");
inline const QString kNoFallback = QStringLiteral("No Fallback Skin");

// The menu of how the converter fills the bitmaps a skin lacks: with the
// skin's own stand-ins, and from a fallback skin (a folder or an archive) or
// none. It shows the filling it is given and tells what the user picks; what
// the picks do is the window's.
class GapFillingMenu final : public QMenu
{
    Q_OBJECT

public:
    explicit GapFillingMenu(QWidget *parent = nullptr);

    // How the user picks a fallback skin, starting in that folder; an empty path
    // when they pick none. By default a dialog that takes a folder or a file.
    using ChooseSkin = std::function<QString(const QString &startFolder)>;
    void setChooseFallback(ChooseSkin choose) { mChooseFallback = std::move(choose); }

    // Checks the items as that filling has it; tells nothing.
    void showFilling(const GapFilling &filling);

signals:
    void standInsPicked(bool on);
    // The fallback skin the user picked, in the programs' notation; empty for none.
    void fallbackPicked(const QString &skin);

private:
    void chooseFallback();

    QAction *mStandIns = nullptr;
    QAction *mFallback = nullptr;
    QAction *mNoFallback = nullptr;
    QString mFallbackSkin;
    ChooseSkin mChooseFallback;
};

} // namespace converter
