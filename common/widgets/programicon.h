#pragma once

#include <QIcon>
#include <QString>

namespace common {

// A program's icon ("trelvane", "orlenda") as the build rendered it from its
// SVG into the program's resources, one picture for each size; each is read
// when a size is first asked for.
QIcon programIcon(const QString &name);

} // namespace common
