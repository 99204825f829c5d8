/*
 * Appends a fixed subfolder to Qt's generic data location, first passed through typed, to name the
 * import folder.
 */
#include "converter/window/userfolders.h"

#include "common/paths.h"

#include <QStandardPaths>

namespace converter {

QString userImportFolder()
{
    const QString data = common::typed(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    return common::join(data, QStringLiteral("trelvane/imports"));
}

} // namespace converter
