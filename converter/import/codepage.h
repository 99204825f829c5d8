#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace converter {

// Import files and skin files are single-byte Windows-1252 text.
QString fromWindows1252(QByteArrayView bytes);
// Nothing when the text has a letter the code page lacks: written as a
// substitute, it would name files that do not exist.
std::optional<QByteArray> toWindows1252(const QString &text);

// UTF-8 text, for an import file that says it is UTF-8. Unlike QString::fromUtf8
// it keeps a byte-order mark at the start of the text: inside a file, one is a
// character of a field or a name like any other.
QString fromUtf8Field(QByteArrayView bytes);

} // namespace converter
