#pragma once

#include "converter/batch.h"
#include "converter/outputfiles.h"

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

using ConvertedSkins = std::vector<std::unique_ptr<ConvertedSkin>>;

// Places a group of converted skins in their order: the data of the whole group
// is made durable with one sync before any of it replaces a previous file, then
// each skin's files are renamed into place and the folder is synced. A rename
// that fails stops that skin's save there, as a file that could not be written
// would; when the data could not be made durable no file is placed. Each outcome
// lists the files in place after it. Gives the reason the folder could not be
// synced, empty when it was (or in a dry run, which places nothing).
QString placeGroup(ConvertedSkins &group, const QString &destination, bool dryRun);

} // namespace converter
