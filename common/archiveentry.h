#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct archive_entry;

namespace common {

// The largest entry read from an archive, unpacked; a larger one counts as missing.
inline constexpr qint64 kMaxArchiveEntryBytes = qint64(64) << 20;

// How an archive's entries stand for a skin's files. The archive reader and the
// archive writer both go by these rules, so that an entry written back is the
// one that was read.

// An entry's name in the one form names are compared in: '/' between
// components, none in front.
QString entryName(const QString &stored);

// Whether an entry of that kind and unpacked size (nothing when the archive
// does not say) stands for a skin's file: only a regular file within the entry
// limit does. A folder, a link or an oversized file is passed over as if absent.
bool standsForAFile(bool regularFile, std::optional<qint64> size);

// The name of an entry libarchive is at, when it stands for a skin's file.
std::optional<QString> fileEntryName(archive_entry *entry);

// A tar's hard link: an entry that stands for the file of another name, one the
// archive holds before it. Both names in the form names are compared in.
struct HardLink
{
    QString name;
    QString target;
};
// What the entry libarchive is at links to, when it is a hard link.
std::optional<HardLink> hardLink(archive_entry *entry);

// The names of the entries that stand for files, in archive order, and the
// lookup of the one a skin's file name stands for: names are matched ignoring
// case, on whole components from the end ("skin/main.bmp" stands for
// "main.bmp", "oldskin/main.bmp" not for "skin/main.bmp"), and where several
// match, the last in the archive wins, as unpacking it over one folder would
// leave it. The names are kept as UTF-8 in one buffer, a few bytes per entry.
class EntryNames
{
public:
    void add(const QString &name);
    void clear();

    qsizetype size() const { return qsizetype(mEnds.size()); }
    QString at(qsizetype index) const;
    QStringList all() const;

    // The position of the entry that name stands for, or -1.
    qsizetype lastFor(const QString &name) const;

private:
    QByteArray mNames;
    std::vector<qsizetype> mEnds;
    std::vector<quint32> mLeafHashes; // of the last component, case folded
};

} // namespace common
