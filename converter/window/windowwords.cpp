#include "converter/window/windowwords.h"

#include <QCoreApplication>

namespace converter {

QString windowWords(const char *context, const Wording &wording, int count)
{
    const QString words = QCoreApplication::translate(context, wording.source, nullptr, count);
    if (count < 0)
        return words;
    // A text no translation holds comes back as its source with %n filled in;
    // its English then has a singular of its own.
    QString untranslated = QString::fromUtf8(wording.source);
    untranslated.replace(QLatin1String("%n"), QString::number(count));
    if (words != untranslated)
        return words;
    return englishForm(wording, count).replace(QLatin1String("%n"), QString::number(count));
}

QString windowText(const Message &message)
{
    return render(message, [](const Wording &wording, int count) {
        return windowWords(kMessageContext, wording, count);
    });
}

} // namespace converter
