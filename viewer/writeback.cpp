/*
 * Opens the edited copy, then finds its entry, and only then rewrites the archive, so either early
 * return leaves the packed skin untouched and gives its reason.
 */
#include "viewer/writeback.h"

#include "common/archivesource.h"
#include "common/archivewriter.h"
#include "common/paths.h"

#include <QFile>

namespace viewer {

WriteBack writeBack(const HandedOver &edit)
{
    WriteBack result;
    result.archive = common::withoutTrailingSeparators(edit.skin);
    QFile copy(edit.file);
    if (!copy.open(QIODevice::ReadOnly)) {
        result.error = copy.errorString();
        return result;
    }
    // Looked up at each call, as the archive may have changed since the bitmap was unpacked.
    const auto entry = common::ArchiveSkinSource(result.archive).entryNamed(edit.name);
    if (!entry) {
        result.error = QStringLiteral("the archive holds no %1").arg(edit.name);
        return result;
    }
    const common::ArchiveWrite written = common::replaceArchiveEntry(result.archive, *entry, copy.readAll());
    // The caller reads the error only when this is false.
    result.written = written.written;
    result.error = written.error;
    return result;
}

} // namespace viewer
