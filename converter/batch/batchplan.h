#pragma once

#include "converter/batch/batchtypes.h"

#include <vector>

namespace converter {

// What a batch does with one of its skins. Decided for all of them before any is
// tried, so that it does not depend on which skin finishes first.
struct PlannedSkin
{
    // Converted: the skin is tried; its outcome comes of the run. Any other
    // kind is what the skin becomes without being tried: NotASkin, Missing,
    // NameNotUtf8 or NameTaken.
    SkinOutcome::Kind kind = SkinOutcome::Kind::Converted;
    qsizetype takenBy = -1; // NameTaken: the index of that earlier skin
    QString lookFailure;    // NotASkin: why the system could not tell what it is, if so
};

// A path that is not tried takes no name: a later skin of the same name is
// converted as if it were the first.
std::vector<PlannedSkin> planBatch(const std::vector<BatchSkin> &skins);

} // namespace converter
