/*
 * Turns two environment variables into the window's gap-filling settings, and collects a line for
 * the user about a value it cannot use instead of failing.
 */
#include "converter/window/gapfillingsetup.h"

#include "converter/fillingsource.h"

#include <QDir>
#include <QFileInfo>

namespace converter {

namespace {

const QString kFallbackVariable = QStringLiteral("TRELVANE_FALLBACK");
const QString kSubstituteVariable = QStringLiteral("TRELVANE_SUBSTITUTE");

} // namespace

GapFillingSetup gapFillingFrom(const QProcessEnvironment &environment)
{
    GapFillingSetup setup;
    // An unset variable reads as empty, which like 0 keeps the default and says nothing; a value
    // such as yes is reported.
    const QString substitute = environment.value(kSubstituteVariable);
    if (substitute == QLatin1String("1"))
        setup.filling.substitutes = true;
    else if (!substitute.isEmpty() && substitute != QLatin1String("0"))
        setup.problems << QStringLiteral("%1=%2: only 1 turns stand-ins on, so they stay off")
                              .arg(kSubstituteVariable, substitute);

    const QString fallback = environment.value(kFallbackVariable);
    if (fallback.isEmpty())
        return setup;
    const QString problem = fallbackProblem(fallback);
    // Made absolute, so that a later change of the working directory does not move it.
    if (problem.isEmpty())
        setup.filling.fallback = QFileInfo(fallback).absoluteFilePath();
    else
        setup.problems << QStringLiteral("%1: %2; no file is taken from it")
                              .arg(kFallbackVariable, fallbackUnusableText(fallback, problem));
    return setup;
}

} // namespace converter
