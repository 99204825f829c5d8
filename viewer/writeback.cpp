#include "viewer/writeback.h"
#include "viewer/keptedits.h"

#include "common/archivesource.h"
#include "common/archivewriter.h"
#include "common/paths.h"
#include "common/safefiles.h"

#include <QFile>
#include <QFileInfo>

namespace viewer {

namespace {

QString archiveOf(const HandedOver &edit)
{
    return common::withoutTrailingSeparators(edit.skin);
}

} // namespace

WriteBackOffer writeBackOffer(const HandedOver &edit)
{
    WriteBackOffer offer;
    platform::FileState state;
    QString unknown;
    // An archive that is gone is told as the write-back finds it.
    if (!platform::fileState(archiveOf(edit), state, unknown))
        return offer;
    if (state.readOnly)
        offer.refusal = QStringLiteral("it is read-only");
    else if (!common::ArchiveSkinSource(archiveOf(edit)).zipHeaderOf(edit.name))
        offer.refusal = QStringLiteral("edits are not written into an archive of its kind");
    offer.otherNames = state.names > 1 ? state.names - 1 : 0;
    return offer;
}

WriteBack writeBack(const HandedOver &edit)
{
    WriteBack result;
    result.archive = archiveOf(edit);
    QFile copy(edit.file);
    if (!copy.open(QIODevice::ReadOnly)) {
        result.error = copy.errorString();
        return result;
    }
    const QByteArray contents = copy.readAll();
    platform::FileState before;
    if (!platform::fileState(result.archive, before, result.error))
        return result;
    const common::ArchiveSkinSource source(result.archive);
    const auto entry = source.entryNamed(edit.name);
    const bool unchanged = edit.origin && before == edit.origin->archive;
    if (!unchanged
        && (!edit.origin || !entry || *entry != edit.origin->entry || !(source.read(edit.name) == edit.origin->bytes))) {
        result.changedSince = true;
        return result;
    }
    if (!entry) {
        result.error = QStringLiteral("the archive holds no %1").arg(edit.name);
        return result;
    }
    common::ArchiveRewrite rewrite(result.archive, *entry, contents);
    // What was compared must be what the writer read.
    if (rewrite.staged() && !(rewrite.readIdentity() == before.identity)) {
        result.changedSince = true;
        return result;
    }
    const common::ArchiveWrite written = rewrite.replaceOriginal();
    // What write-backs and saves that died left beside the archive (the file a
    // link leads to) goes now that this one is done there.
    const QString target = QFileInfo(result.archive).canonicalFilePath();
    common::removeLeftoversBeside(QFileInfo(target.isEmpty() ? result.archive : target).path());
    result.written = written.written;
    result.error = written.error;
    if (result.written) {
        // The copy now holds what the archive holds: nothing of the user's that
        // a later start would have to keep. A record not written leaves it
        // taken for an edit, and kept.
        QString unrecorded;
        writeRecord(edit.file, result.archive, *entry, contents, unrecorded);
        PackedOrigin now{{}, *entry, contents};
        QString unknown;
        platform::fileState(result.archive, now.archive, unknown);
        result.origin = std::move(now);
    }
    return result;
}

} // namespace viewer
