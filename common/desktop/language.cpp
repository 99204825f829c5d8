#include "common/desktop/language.h"

#include "common/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace common {

QStringList translationPlaces(const QString &programFolder)
{
    const QString folder = typed(programFolder);
    QStringList places = {
        join(folder, QStringLiteral("translations")),
        QDir::cleanPath(join(folder, QStringLiteral(TRELVANE_TRANSLATIONS_FROM_PROGRAM)))};
    // On Windows the installed translations are those beside the program.
    places.removeDuplicates();
    return places;
}

namespace {

// The first of the places that holds NAME_<language>.qm for the locale, loaded
// into a translator that lives as long as the application.
bool installFirst(const QStringList &places, const QString &name, const QLocale &locale)
{
    for (const QString &place : places) {
        auto *translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(locale, name, QStringLiteral("_"), place)
            && QCoreApplication::installTranslator(translator))
            return true;
        delete translator;
    }
    return false;
}

} // namespace

bool installTranslations(const QString &programFolder, const QLocale &locale)
{
    const QStringList places = translationPlaces(programFolder);
    // English is the language the texts are written in.
    if (locale.language() == QLocale::English || locale.language() == QLocale::C)
        return false;
    const bool own = installFirst(places, QString::fromLatin1(kTranslationName), locale);
    if (own) {
        // The Windows programs carry Qt's beside their own; on Linux they are
        // Qt's, where the system keeps them.
        installFirst(places + QStringList{QLibraryInfo::path(QLibraryInfo::TranslationsPath)},
                     QStringLiteral("qtbase"), locale);
    }
    return own;
}

QString countedWords(const char *context, const char *source, const char *singular, int count)
{
    const QString words = QCoreApplication::translate(context, source, nullptr, count);
    if (count < 0)
        return words;
    // A text no translation holds comes back as its source with %n filled in;
    // its English then has a singular of its own.
    QString untranslated = QString::fromUtf8(source);
    untranslated.replace(QLatin1String("%n"), QString::number(count));
    if (words != untranslated)
        return words;
    const char *english = count == 1 && singular ? singular : source;
    return QString::fromUtf8(english).replace(QLatin1String("%n"), QString::number(count));
}

} // namespace common
