#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace common {

// Of the archive's entry names (in archive order, '/' between components), the
// one a skin's file name stands for, by the rule packed skins are read with: the
// last entry whose name is the file name or ends with '/' and it, case ignored.
std::optional<QString> archiveEntryFor(const QStringList &entries, const QString &name);

struct ArchiveWrite
{
    bool written = false;
    QString error; // why not, in the system's words, when not written
};

// Replaces the contents of one entry of a zip archive (`entry` as
// ArchiveSkinSource::entries() names it; the last entry of that name when there
// are several). A new archive is written beside the old one, every other entry
// copied unchanged and in the same order, and renamed into place when complete:
// a failure leaves the old archive as it was.
ArchiveWrite replaceArchiveEntry(const QString &archive, const QString &entry,
                                 const QByteArray &contents);

} // namespace common
