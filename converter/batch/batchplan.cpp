/*
 * Settles in one pass which skins are tried, checking each path first and its name second, so that
 * only a skin with a usable path can claim a name.
 */
#include "converter/batch/batchplan.h"

#include "common/archivesource.h"
#include "common/platform/platform.h"

#include <QFileInfo>
#include <QHash>

namespace converter {

std::vector<PlannedSkin> planBatch(const std::vector<BatchSkin> &skins)
{
    // Entries start as Converted, so a skin that passes every check is left untouched.
    std::vector<PlannedSkin> plan(skins.size());
    QHash<QString, qsizetype> firstOfName;
    for (size_t i = 0; i < skins.size(); ++i) {
        const QString &path = skins[i].path;
        if (skins[i].nameNotUtf8) {
            plan[i].kind = SkinOutcome::Kind::NameNotUtf8;
            continue;
        }
        // Looked at once, so that what the system could not tell is told with
        // its reason.
        const platform::PathKind kind = platform::kindOf(common::withoutTrailingSeparators(path),
                                                         plan[i].lookFailure);
        // A folder passes whatever its name; a file needs an archive ending too.
        if (kind != platform::PathKind::Folder
            && !(kind == platform::PathKind::File && common::hasSkinArchiveEnding(path))) {
            plan[i].kind = kind == platform::PathKind::Missing ? SkinOutcome::Kind::Missing
                                                               : SkinOutcome::Kind::NotASkin;
            continue;
        }
        const QString key = clashKey(skins[i].name());
        const auto first = firstOfName.constFind(key);
        if (first == firstOfName.cend()) {
            firstOfName.insert(key, qsizetype(i));
            continue;
        }
        // The map keeps the first index: if skins 0, 1 and 2 share a key, both later ones get
        // takenBy 0.
        plan[i].kind = SkinOutcome::Kind::NameTaken;
        plan[i].takenBy = *first;
    }
    return plan;
}

} // namespace converter
