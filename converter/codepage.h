#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace converter {

// Import files and skin files are single-byte Windows-1252 text.
QString fromWindows1252(QByteArrayView bytes);
QByteArray toWindows1252(const QString &text);

} // namespace converter
