#include "converter/window/gapfillingmenu.h"

#include "common/archivesource.h"
#include "common/paths.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace converter {

namespace {

// Qt's own file dialog, listing folders and packed skins, whose Open takes the
// folder selected as the skin instead of going into it (a double click still
// goes in).
class SkinDialog final : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        const QStringList picked = selectedFiles();
        if (picked.size() == 1 && QFileInfo(picked.first()).isDir())
            QDialog::accept();
        else
            QFileDialog::accept();
    }
};

QString pickSkin(QWidget *parent, const QString &startFolder)
{
    SkinDialog dialog(parent, kChooseFallback.chopped(1), startFolder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    QStringList patterns;
    for (const QString &ending : common::skinArchiveEndings())
        patterns << QStringLiteral("*") + ending;
    dialog.setNameFilters({QStringLiteral("Skin folders and archives (%1)").arg(patterns.join(QLatin1Char(' '))),
                           QStringLiteral("All files (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace

GapFillingMenu::GapFillingMenu(QWidget *parent)
    : QMenu(kMissingBitmaps, parent)
    , mChooseFallback([this](const QString &start) { return pickSkin(parentWidget(), start); })
{
    setObjectName(QStringLiteral("MissingBitmaps"));
    // The fallback item's tooltip names the skin in use.
    setToolTipsVisible(true);
    mStandIns = addAction(kUseStandIns);
    mStandIns->setObjectName(QStringLiteral("UseStandIns"));
    mStandIns->setCheckable(true);
    addSeparator();
    auto *fallbacks = new QActionGroup(this);
    mFallback = fallbacks->addAction(kChooseFallback);
    mFallback->setObjectName(QStringLiteral("ChooseFallback"));
    mNoFallback = fallbacks->addAction(kNoFallback);
    mNoFallback->setObjectName(QStringLiteral("NoFallback"));
    for (QAction *action : {mFallback, mNoFallback}) {
        action->setCheckable(true);
        addAction(action);
    }
    showFilling({});
    connect(mStandIns, &QAction::triggered, this, &GapFillingMenu::standInsPicked);
    connect(mFallback, &QAction::triggered, this, &GapFillingMenu::chooseFallback);
    connect(mNoFallback, &QAction::triggered, this, [this] { emit fallbackPicked({}); });
}

void GapFillingMenu::showFilling(const GapFilling &filling)
{
    mStandIns->setChecked(filling.substitutes);
    mFallbackSkin = filling.fallback;
    (filling.fallback.isEmpty() ? mNoFallback : mFallback)->setChecked(true);
    mFallback->setToolTip(filling.fallback.isEmpty() ? QStringLiteral("Choose a skin folder or archive")
                                                     : common::shown(filling.fallback));
}

// Starts beside the fallback in use, or in the user's home folder.
void GapFillingMenu::chooseFallback()
{
    const QString start = mFallbackSkin.isEmpty() ? QDir::homePath()
                                                  : QFileInfo(mFallbackSkin).absolutePath();
    const QString picked = mChooseFallback ? mChooseFallback(start) : QString();
    if (picked.isEmpty()) {
        // Nothing picked: the fallback in use stays, and so do the checks.
        showFilling({mStandIns->isChecked(), mFallbackSkin});
        return;
    }
    emit fallbackPicked(QFileInfo(common::typed(picked)).absoluteFilePath());
}

} // namespace converter
