#include "converter/window/gapfillingsetup.h"

#include "common/skinsource.h"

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
    const QString substitute = environment.value(kSubstituteVariable);
    if (substitute == QLatin1String("1"))
        setup.filling.substitutes = true;
    else if (!substitute.isEmpty() && substitute != QLatin1String("0"))
        setup.problems << QStringLiteral("%1=%2: only 1 turns stand-ins on, so they stay off")
                              .arg(kSubstituteVariable, substitute);

    const QString fallback = environment.value(kFallbackVariable);
    if (fallback.isEmpty())
        return setup;
    const QString problem = common::skinProblem(fallback);
    if (problem.isEmpty())
        setup.filling.fallback = QFileInfo(fallback).absoluteFilePath();
    else
        setup.problems << QStringLiteral("%1: cannot open the fallback skin %2: %3; no file is "
                                         "taken from it")
                              .arg(kFallbackVariable, fallback, problem);
    return setup;
}

} // namespace converter
