#pragma once

#include "converter/batch.h"

#include <vector>

namespace converter {

// What a batch does with one of its skins. Decided for all of them before any is
// tried, so that it does not depend on which skin finishes first.
struct PlannedSkin
{
    enum class Step {
        Convert,   // run and saved
        NotASkin,  // neither a folder nor a skin archive: not tried
        Missing,   // names nothing at all: not tried
        NameNotUtf8, // a name Qt cannot hold (BatchSkin::nameNotUtf8): not tried
        NameTaken, // an earlier skin of the batch saves under the same name
    };
    Step step = Step::Convert;
    qsizetype takenBy = -1; // NameTaken: the index of that earlier skin
    QString lookFailure;    // NotASkin: why the system could not tell what it is, if so
};

// A path that is not tried takes no name: a later skin of the same name is
// converted as if it were the first.
std::vector<PlannedSkin> planBatch(const std::vector<BatchSkin> &skins);

} // namespace converter
