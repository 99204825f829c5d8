#pragma once

#include <QString>
#include <QStringList>

class QLocale;

namespace common {

// The file name translations are kept under: trelvane_de.qm, one for both
// windows, beside Qt's own qtbase_de.qm.
inline constexpr char kTranslationName[] = "trelvane";

// Where the windows' translations may lie, in the order looked at: in
// translations/ beside the program (a build folder, the Windows zip and
// installation), then where the Linux package installs them.
QStringList translationPlaces(const QString &programFolder);

// Installs the translation of the windows' texts for the locale's language,
// and Qt's own for the standard dialogs' buttons, where there are any; a
// language without one leaves every text in English. Returns whether the
// windows' own translation was installed.
bool installTranslations(const QString &programFolder, const QLocale &locale);

// Counted words as a window shows them: the translation of `source` in
// `context` with its plural form for the count, where one is installed, else
// the English: `singular` at one (where the text has one), `source` otherwise.
// %n is the count in either.
QString countedWords(const char *context, const char *source, const char *singular, int count);

} // namespace common
