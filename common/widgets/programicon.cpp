#include "common/widgets/programicon.h"

#include <QDir>
#include <QFileInfo>
#include <QSize>

namespace common {

QIcon programIcon(const QString &name)
{
    // The build names each picture after its size (cmake/Icons.cmake).
    const QString folder = QStringLiteral(":/icons/") + name;
    QIcon icon;
    for (const QString &file : QDir(folder).entryList(QDir::Files)) {
        const int side = QFileInfo(file).baseName().toInt();
        icon.addFile(folder + QLatin1Char('/') + file, QSize(side, side));
    }
    return icon;
}

} // namespace common
