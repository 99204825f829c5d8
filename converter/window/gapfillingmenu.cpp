#include "converter/window/gapfillingmenu.h"

#include "common/paths.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileInfo>

namespace converter {

GapFillingMenu::GapFillingMenu(QWidget *parent)
    : QMenu(tr(kMissingBitmaps), parent)
    , mChooseFallback(common::skinDialogs(parent))
{
    setObjectName(QStringLiteral("MissingBitmaps"));
    // The fallback item's tooltip names the skin in use.
    setToolTipsVisible(true);
    mStandIns = addAction(tr(kUseStandIns));
    mStandIns->setObjectName(QStringLiteral("UseStandIns"));
    mStandIns->setCheckable(true);
    addSeparator();
    // The group is exclusive by default, so checking one of its two actions unchecks the other.
    // The folder action stays outside it and carries no check: a folder in use shows as a check on
    // mFallback.
    auto *fallbacks = new QActionGroup(this);
    mFallback = fallbacks->addAction(tr(kChooseFallback));
    mFallback->setObjectName(QStringLiteral("ChooseFallback"));
    mNoFallback = fallbacks->addAction(tr(kNoFallback));
    mNoFallback->setObjectName(QStringLiteral("NoFallback"));
    for (QAction *action : {mFallback, mNoFallback}) {
        action->setCheckable(true);
        addAction(action);
    }
    // The desktop's dialogs pick a packed skin or a folder, not both at once.
    mFallbackFolder = new QAction(tr(kChooseFallbackFolder), this);
    mFallbackFolder->setObjectName(QStringLiteral("ChooseFallbackFolder"));
    insertAction(mNoFallback, mFallbackFolder);
    showFilling({});
    connect(mStandIns, &QAction::triggered, this, &GapFillingMenu::standInsPicked);
    connect(mFallback, &QAction::triggered, this, [this] { chooseFallback(common::SkinPick::Archive); });
    connect(mFallbackFolder, &QAction::triggered, this, [this] { chooseFallback(common::SkinPick::Folder); });
    connect(mNoFallback, &QAction::triggered, this, [this] { emit fallbackPicked({}); });
}

void GapFillingMenu::showFilling(const GapFilling &filling)
{
    // setChecked() does not emit triggered(), so showing a filling never comes back as a pick.
    mStandIns->setChecked(filling.substitutes);
    mFallbackSkin = filling.fallback;
    (filling.fallback.isEmpty() ? mNoFallback : mFallback)->setChecked(true);
    mFallback->setToolTip(filling.fallback.isEmpty() ? tr("Choose a skin folder or archive")
                                                     : common::shown(filling.fallback));
}

// Starts beside the fallback in use, or in the user's home folder.
void GapFillingMenu::chooseFallback(common::SkinPick pick)
{
    // For /skins/a.zip or a folder /skins/b the dialog starts in /skins.
    const QString start = mFallbackSkin.isEmpty() ? QDir::homePath()
                                                  : QFileInfo(mFallbackSkin).absolutePath();
    const QString picked = mChooseFallback ? mChooseFallback(pick, start) : QString();
    // An unset mChooseFallback ends here too. The click has already checked mFallback, so with no
    // fallback in use the check must go back to mNoFallback.
    if (picked.isEmpty()) {
        // Nothing picked: the fallback in use stays, and so do the checks.
        showFilling({mStandIns->isChecked(), mFallbackSkin});
        return;
    }
    emit fallbackPicked(QFileInfo(common::typed(picked)).absoluteFilePath());
}

} // namespace converter
