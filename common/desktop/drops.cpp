/*
 * Sorts what was dropped on a window into a skin, an import file or a refusal worded for the user.
 * The number of URLs is checked first, then whether the one URL is local, and only then is its
 * path looked up on disk. Files are told apart by their endings; nothing here opens them.
 */
#include "common/desktop/drops.h"

#include "common/archivesource.h"
#include "common/paths.h"
#include "common/platform/platform.h"

#include <QCoreApplication>
#include <QStringList>

namespace common {

namespace {

// "a folder, or an archive ending in .wsz, .zip, ..."
QString skinKinds()
{
    return QCoreApplication::translate("common::Drops", "a folder, or an archive ending in %1")
        .arg(skinArchiveEndings().join(QStringLiteral(", ")));
}

Dropped refused(const QString &why)
{
    return {Dropped::Kind::Refused, {}, why};
}

} // namespace

Dropped whatIsDropped(const QList<QUrl> &urls, bool takesImportFiles)
{
    const QString what = takesImportFiles ? QCoreApplication::translate("common::Drops", "a skin or an import file")
                                          : QCoreApplication::translate("common::Drops", "a skin");
    if (urls.isEmpty())
        return refused(QCoreApplication::translate("common::Drops", "Only %1 can be dropped here.").arg(what));
    if (urls.size() > 1)
        return refused(QCoreApplication::translate("common::Drops", "%1 things were dropped; drop one, %2, at a time.")
                           .arg(urls.size())
                           .arg(what));
    const QUrl &url = urls.first();
    if (!url.isLocalFile())
        return refused(QCoreApplication::translate("common::Drops", "%1 is not a file on this computer; only %2 can be dropped here.")
                           .arg(url.toDisplayString(), what));
    const QString path = withoutTrailingSeparators(typed(url.toLocalFile()));
    QString reason;
    const platform::PathKind kind = platform::kindOf(path, reason);
    // Any folder passes as a skin, whatever its name or contents: one named x.imp is a skin too,
    // as this test comes before the one for import files.
    if (kind == platform::PathKind::Folder)
        return {Dropped::Kind::Skin, path, {}};
    if (kind == platform::PathKind::File && isSkinArchive(path))
        return {Dropped::Kind::Skin, path, {}};
    // Where import files are not taken, a .imp file falls through to the last refusal, which then
    // names skins alone.
    if (kind == platform::PathKind::File && takesImportFiles
        && path.endsWith(QStringLiteral(".imp"), Qt::CaseInsensitive))
        return {Dropped::Kind::ImportFile, path, {}};
    if (kind == platform::PathKind::Missing)
        return refused(QCoreApplication::translate("common::Drops", "%1 does not exist.").arg(shown(path)));
    if (kind == platform::PathKind::Unknown)
        return refused(QCoreApplication::translate("common::Drops", "%1 cannot be opened: %2").arg(shown(path), reason));
    const QString text = takesImportFiles
                             ? QCoreApplication::translate("common::Drops", "%1 is not a skin (%2) nor an import file (a file ending in .imp).")
                             : QCoreApplication::translate("common::Drops", "%1 is not a skin (%2).");
    // Both values go in with one arg() call, so a path that itself contains %2 is shown as it is;
    // chained calls would put the list of endings into it.
    return refused(text.arg(shown(path), skinKinds()));
}

} // namespace common
