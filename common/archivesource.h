#pragma once

#include "common/skinsource.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace common {

// The largest entry read from an archive, unpacked; a larger one counts as missing.
inline constexpr qint64 kMaxArchiveEntryBytes = qint64(64) << 20;

// Whether the path names a packed skin (a .wsz or .zip file, in any case).
bool isSkinArchive(const QString &path);

// A skin packed in an archive, as skins are usually shared. Entries may lie at any
// depth and use '/' or '\' between components; names are matched ignoring case,
// and where several entries match, the last in the archive wins, as unpacking it
// over one folder would leave it. Nothing is unpacked onto disk. An archive that
// cannot be read holds no files.
class ArchiveSkinSource final : public SkinSource
{
public:
    explicit ArchiveSkinSource(const QString &archive);

    QString location() const override;
    bool contains(const QString &name) const override;
    std::optional<QByteArray> read(const QString &name) const override;

    // The entry names in archive order, separators made '/', none in front.
    const QStringList &entries() const { return mEntries; }

private:
    // The position in the archive of the entry a name stands for, or -1.
    qsizetype entryFor(const QString &name) const;

    QString mArchive;
    QStringList mEntries;      // regular files only
    std::vector<qsizetype> mOrdinals; // each entry's position among all headers
};

} // namespace common
