/*
 * Asks the user for a skin with Qt's file or folder dialog; paths go in through shown() and come
 * back through typed().
 */
#include "common/desktop/skinpicker.h"

#include "common/archivesource.h"
#include "common/paths.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QStringList>

namespace common {

QString skinArchiveFilter()
{
    // Dialogs on systems whose names keep their case match patterns as written.
    QStringList patterns;
    // An ending ".wsz" gives "*.wsz" and "*.WSZ"; where case counts, a file ending in ".Wsz" shows
    // up under "All files".
    for (const QString &ending : skinArchiveEndings())
        patterns << QStringLiteral("*") + ending.toLower() << QStringLiteral("*") + ending.toUpper();
    return QCoreApplication::translate("common::SkinPicker", "Skin archives (%1);;All files (*)").arg(patterns.join(QLatin1Char(' ')));
}

ChooseSkin skinDialogs(QWidget *parent)
{
    // The parent is captured as a plain pointer, so that window must still exist when the function
    // is called.
    return [parent](SkinPick pick, const QString &startFolder) {
        const QString start = shown(startFolder);
        const QString picked =
            pick == SkinPick::Archive
                ? QFileDialog::getOpenFileName(parent, QCoreApplication::translate("common::SkinPicker", "Open Skin"), start,
                                               skinArchiveFilter())
                : QFileDialog::getExistingDirectory(parent, QCoreApplication::translate("common::SkinPicker", "Open Skin Folder"), start);
        return picked.isEmpty() ? QString() : typed(picked);
    };
}

} // namespace common
