/*
 * Finds a program's HTML manual and hands it, or a folder, to the desktop through the OpenUrl the
 * caller passes in. openManual() walks the places from manualPlaces(), while showFolder() makes
 * its folder first when it is missing. Both return an empty string when done, else a translated
 * sentence for the user with its paths in the system's notation.
 */
#include "common/desktop/manual.h"

#include "common/paths.h"
#include "common/platform/platform.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace common {

QStringList manualPlaces(const QString &programFolder, const QString &page)
{
    const QString file = page + QStringLiteral(".html");
    const QString folder = typed(programFolder);
    QStringList places = {
        join(folder, QStringLiteral("manual/") + file),
        QDir::cleanPath(join(folder, QStringLiteral(TRELVANE_MANUAL_FROM_PROGRAM "/") + file))};
    // On Windows the installed manual is the one beside the program.
    places.removeDuplicates();
    return places;
}

OpenUrl desktopOpener()
{
    return [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

QString openManual(const QString &programFolder, const QString &page, const OpenUrl &open)
{
    const QStringList places = manualPlaces(programFolder, page);
    for (const QString &place : places) {
        if (!QFileInfo(place).isFile())
            continue;
        // A refusal by the desktop ends the search, so the message names the file that was there
        // instead of saying none was found.
        if (open(QUrl::fromLocalFile(place)))
            return {};
        return QCoreApplication::translate("common::Manual", "The manual %1 could not be opened: the desktop has no program that "
                                          "shows it.")
            .arg(shown(place));
    }
    // Reached when no place held a regular file; two places A and B read as "A and as B".
    QStringList shownPlaces;
    for (const QString &place : places)
        shownPlaces << shown(place);
    return QCoreApplication::translate("common::Manual", "The manual was not found; it was looked for as %1.")
        .arg(shownPlaces.join(QCoreApplication::translate("common::Manual", " and as ")));
}

QString showFolder(const QString &folder, const OpenUrl &open)
{
    const QString path = typed(folder);
    QString reason;
    // On failure the desktop is not asked. Both values go through one arg() call, so a %2 within
    // the folder's name stays text.
    if (!QFileInfo(path).isDir() && !platform::makeFolders(path, reason))
        return QCoreApplication::translate("common::Manual", "The folder %1 could not be made: %2").arg(shown(path), reason);
    if (open(QUrl::fromLocalFile(path)))
        return {};
    return QCoreApplication::translate("common::Manual", "The folder %1 could not be shown: the desktop has no file manager to "
                                      "show it.")
        .arg(shown(path));
}

} // namespace common
