/*
 * Builds the path of the user's import folder from Qt's generic data location, with native
 * separators.
 */
#include "converter/userfolders.h"

#include <QDir>
#include <QStandardPaths>

namespace converter {

QString userImportFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir::toNativeSeparators(data + QStringLiteral("/trelvane/imports"));
}

} // namespace converter
