/*
 * Splits a group into skins whose save failed, whose files are dropped, and converted ones, which
 * go to placeSets() together; each result is then written back into its skin's outcome.
 */
#include "converter/batch/batchgroup.h"

#include "converter/save/skinwriter.h"

namespace converter {

Placement placeGroup(ConvertedSkins &group, const QString &destination, bool dryRun,
                     const platform::LockWait &wait, bool keepIfShort)
{
    // Filled in step, so that index i means the same skin in sets, placing and placement.failures.
    std::vector<StagedFiles *> sets;
    std::vector<ConvertedSkin *> placing;
    for (const auto &skin : group) {
        SkinOutcome &outcome = skin->outcome;
        if (!outcome.save.saved()) {
            // A save that stopped at a file leaves nothing of its set.
            outcome.files.clear();
            skin->files.discard();
        } else if (!dryRun && outcome.kind == SkinOutcome::Kind::Converted) {
            sets.push_back(&skin->files);
            placing.push_back(skin.get());
        }
    }
    if (dryRun)
        return {};
    Placement placement = placeSets(destination, sets, wait);
    // Returns before the placement has changed any outcome or discarded its files, so the same
    // group can be passed in again.
    if (placement.shortage && keepIfShort)
        return placement;
    for (size_t i = 0; i < placing.size(); ++i) {
        SkinOutcome &outcome = placing[i]->outcome;
        if (const auto &failure = placement.failures[i]) {
            outcome.save = {unwritableStatus(failure->index), failure->file, failure->reason};
            outcome.save.shortage = placement.shortage;
            outcome.files.clear();
            placing[i]->files.discard();
        } else {
            outcome.messages << kSkinSaved;
        }
    }
    return placement;
}

} // namespace converter
