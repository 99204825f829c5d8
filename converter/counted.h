#pragma once

#include <QLatin1StringView>
#include <QString>

namespace converter {

// "1 warning", "3 notes": the number and the noun, which takes an s unless the
// number is one.
inline QString counted(qsizetype n, QLatin1StringView noun)
{
    return QStringLiteral("%1 %2%3").arg(n).arg(noun).arg(n == 1 ? QString() : QStringLiteral("s"));
}

} // namespace converter
