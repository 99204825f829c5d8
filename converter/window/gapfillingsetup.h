#pragma once

#include "converter/sources/fillingsource.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace converter {

// How the window fills the gaps of the skins it converts, as its environment
// asks, and what it could not do of that.
struct GapFillingSetup
{
    GapFilling filling;
    QStringList problems; // for the user, one each
    // Which of the two the environment sets (even to what cannot be used), and
    // what it could not do of each; the problems above are these two.
    bool setsSubstitutes = false;
    bool setsFallback = false;
    QString substitutesProblem;
    QString fallbackProblem;
};

// TRELVANE_FALLBACK names a skin folder or archive whose files fill a skin's
// gaps; TRELVANE_SUBSTITUTE=1 lets a skin's own stand-ins fill them first. A
// fallback that cannot be opened is left out, and said.
GapFillingSetup gapFillingFrom(const QProcessEnvironment &environment);

// "cannot use the fallback skin PATH: PROBLEM; no file is taken from it"
QString fallbackUnusedText(const QString &fallback, const Message &problem);


} // namespace converter
