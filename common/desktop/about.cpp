/*
 * Composes a program's About text and shows it in a message box over a window, without waiting for
 * the user to close it.
 */
#include "common/desktop/about.h"

#include "trelvane/version.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace common {

QString aboutText(const QString &program, const QString &description)
{
    return QCoreApplication::translate("common::About", "%1 %2\n\n%3\n\nReleased under the %4 (see the file LICENSE).")
        .arg(program, QStringLiteral(TRELVANE_VERSION), description,
             QStringLiteral(TRELVANE_LICENSE));
}

QMessageBox *showAbout(QWidget *window, const QString &program, const QString &description)
{
    auto *box = new QMessageBox(QMessageBox::Information, QCoreApplication::translate("common::About", "About %1").arg(program),
                                aboutText(program, description), QMessageBox::Ok, window);
    box->setObjectName(QStringLiteral("About"));
    // The window is dereferenced here, so it must not be null.
    box->setIconPixmap(window->windowIcon().pixmap(64, 64));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Returns at once; the box deletes itself when closed, so the returned pointer must not be
    // used after that.
    box->open();
    return box;
}

} // namespace common
