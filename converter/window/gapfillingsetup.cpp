/*
 * Reads two environment variables into a GapFillingSetup: the filling to use, and a text for each
 * value that cannot be used. A bad value does not stop the reading: its part of the filling keeps
 * its default, and its text goes into its own field and the problems list.
 */
#include "converter/window/gapfillingsetup.h"

#include "converter/sources/fillingsource.h"
#include "converter/window/windowwords.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace converter {

namespace {

const QString kFallbackVariable = QStringLiteral("TRELVANE_FALLBACK");
const QString kSubstituteVariable = QStringLiteral("TRELVANE_SUBSTITUTE");

} // namespace

QString fallbackUnusedText(const QString &fallback, const Message &problem)
{
    return QCoreApplication::translate("converter::GapFillingSetup", "%1; no file is taken from it")
        .arg(windowText(fallbackUnusableMessage(fallback, problem)));
}

GapFillingSetup gapFillingFrom(const QProcessEnvironment &environment)
{
    GapFillingSetup setup;
    const QString substitute = environment.value(kSubstituteVariable);
    // Unset and set to nothing both read as empty, so neither counts as set. "0" counts as set and
    // gives no problem; "yes" counts as set and is reported.
    setup.setsSubstitutes = !substitute.isEmpty();
    if (substitute == QLatin1String("1"))
        setup.filling.substitutes = true;
    else if (!substitute.isEmpty() && substitute != QLatin1String("0"))
        setup.substitutesProblem = QCoreApplication::translate(
                                       "converter::GapFillingSetup",
                                       "%1=%2: only 1 turns stand-ins on, so they stay off")
                                       .arg(kSubstituteVariable, substitute);

    const QString fallback = environment.value(kFallbackVariable);
    setup.setsFallback = !fallback.isEmpty();
    if (!fallback.isEmpty()) {
        // An empty message means the fallback can be used. Its path is then made absolute, so a
        // later change of working directory does not alter which skin it names.
        const Message problem = fallbackProblem(fallback);
        if (problem.isEmpty())
            setup.filling.fallback = QFileInfo(fallback).absoluteFilePath();
        else
            setup.fallbackProblem = QStringLiteral("%1: %2").arg(kFallbackVariable,
                                                                 fallbackUnusedText(fallback, problem));
    }
    for (const QString &problem : {setup.substitutesProblem, setup.fallbackProblem})
        if (!problem.isEmpty())
            setup.problems << problem;
    return setup;
}

} // namespace converter
