#pragma once

#include <QByteArray>
#include <QString>

namespace common {

struct ArchiveWrite
{
    bool written = false;
    QString error; // why not, in the system's words, when not written
};

// Replaces the contents of one entry of a zip archive: the one ArchiveSkinSource
// reads for `entry` (named as its entries() names it), found by the same rules,
// so that the last of several entries of one name is replaced, and an entry the
// reader passes over never is. A new archive is written beside the old one, every other entry
// copied unchanged and in the same order, and renamed into place when complete:
// a failure leaves the old archive as it was.
ArchiveWrite replaceArchiveEntry(const QString &archive, const QString &entry,
                                 const QByteArray &contents);

} // namespace common
