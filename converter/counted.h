#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringList>

namespace converter {

// "1 warning", "3 notes": the number and the noun, which takes an s unless the
// number is one.
inline QString counted(qsizetype n, QLatin1StringView noun)
{
    return QStringLiteral("%1 %2%3").arg(n).arg(noun).arg(n == 1 ? QString() : QStringLiteral("s"));
}

// "a", "a and b", "a, b and c"; past `shown` names, the rest are counted: "a,
// b, c and 2 more".
inline QString listed(const QStringList &names, qsizetype shown = -1)
{
    if (shown >= 0 && names.size() > shown)
        return names.first(shown).join(QStringLiteral(", "))
               + QStringLiteral(" and %1 more").arg(names.size() - shown);
    if (names.size() < 2)
        return names.join(QString());
    return names.first(names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ")
           + names.last();
}

} // namespace converter
