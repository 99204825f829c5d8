#include "converter/batchgroup.h"

#include "converter/skinwriter.h"

namespace converter {

namespace {

// Places one skin's files; `notDurable`, when given, is why none may be placed.
void place(ConvertedSkin &skin, const QString &notDurable, bool dryRun)
{
    SaveResult &save = skin.outcome.save;
    QStringList &files = skin.outcome.files;
    // A save that stopped at a file did not complete it.
    if (!save.saved())
        files.removeAll(save.file);
    if (dryRun)
        return;
    const auto failure = notDurable.isEmpty() ? skin.files.place()
                                              : std::optional(skin.files.drop(notDurable));
    if (failure && !failure->file.isEmpty()) {
        save = {unwritableStatus(failure->index), failure->file, failure->reason};
        files = files.mid(0, failure->index);
        return;
    }
    if (skin.outcome.saved())
        skin.outcome.messages << kSkinSaved;
}

} // namespace

QString placeGroup(ConvertedSkins &group, const QString &destination, bool dryRun)
{
    QString reason;
    const bool durable = dryRun || syncFileSystem(destination, reason);
    for (const auto &skin : group)
        place(*skin, durable ? QString() : reason, dryRun);
    if (!dryRun && !syncFolder(destination, reason))
        return reason;
    return {};
}

} // namespace converter
