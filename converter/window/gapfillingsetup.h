#pragma once

#include "converter/fillingsource.h"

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
};

// TRELVANE_FALLBACK names a skin folder or archive whose files fill a skin's
// gaps; TRELVANE_SUBSTITUTE=1 lets a skin's own stand-ins fill them first. A
// fallback that cannot be opened is left out, and said.
GapFillingSetup gapFillingFrom(const QProcessEnvironment &environment);


} // namespace converter
