#pragma once

#include "converter/batch/batchtypes.h"
#include "converter/save/outputfiles.h"
#include "converter/save/placement.h"

#include <QString>

#include <memory>
#include <vector>

namespace converter {

// A skin of a batch converted, its files waiting to be moved into place.
struct ConvertedSkin
{
    SkinOutcome outcome;
    StagedFiles files;
};

// Places a group of converted skins in their order, each skin's three files as
// one set (placeSets()): a skin whose save stopped at a file places none, nor
// does one whose files cannot all be placed, and neither replaces any of its
// previous files; the other skins go on. Each outcome lists the files in place
// after it. Gives what the placement found and did beyond the skins (nothing in
// a dry run, which places nothing). The destination's lock is waited for as
// `wait` says. When the folder refuses the group for a shortage
// (Placement::shortage) and `keepIfShort`, the group is left as it was, to be
// placed again; else each skin's save says why, and that it was a shortage.
Placement placeGroup(ConvertedSkins &group, const QString &destination, bool dryRun,
                     const platform::LockWait &wait, bool keepIfShort = false);

} // namespace converter
