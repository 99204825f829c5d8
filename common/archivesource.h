#pragma once

#include "common/archiveentry.h"
#include "common/skinsource.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace common {

// What a tar archive's listing keeps of the files it passes, unpacked.
inline constexpr qint64 kMaxKeptArchiveBytes = qint64(64) << 20;

// The endings of the packed skins read, in any case: .wsz and .zip (zip
// archives), .tar, .tar.gz and .tgz (tar archives, packed or not). The reader
// goes by what the file holds, not by its name.
const QStringList &skinArchiveEndings();
// The ending of a packed skin's name, as it is written ("" for none).
QString skinArchiveEnding(const QString &path);
// Whether the name has one of those endings, whatever it names; the folder
// trees list the files it holds for.
bool hasSkinArchiveEnding(const QString &name);
// Whether the path names a packed skin: a file with one of those endings.
bool isSkinArchive(const QString &path);

// A skin packed in an archive, as skins are usually shared. Entries may lie at any
// depth and use '/' or '\' between components; they stand for the skin's files
// by the rules of EntryNames. Nothing is unpacked onto disk. An archive that
// cannot be read holds no files.
//
// The archive is listed once, when the source is made (a zip through its central
// directory); reading a file then goes straight to its entry, so the cost of a
// skin does not grow with the number of entries beside its files, and the list
// keeps a few bytes per entry, not the entries. A tar archive (packed or not)
// can only be walked from its start: its listing keeps the files it passes, up
// to `keptBytes` in all, and only a file past that is reached by another walk.
class ArchiveSkinSource final : public SkinSource
{
public:
    explicit ArchiveSkinSource(const QString &archive, qint64 keptBytes = kMaxKeptArchiveBytes);

    QString location() const override;
    bool contains(const QString &name) const override;
    FileRead read(const QString &name) const override;
    // Entries the rule of EntryNames lets one name stand for (in archive order
    // when they are entries of one file once unpacked), and the archive's skins
    // when it holds several.
    std::optional<NameChoice> ambiguity(const QString &name) const override;
    QStringList skinFolders() const override;

    // The entry a skin's file name stands for, named as entries() names it;
    // nothing when the archive holds none.
    std::optional<QString> entryNamed(const QString &name) const;

    // Where the header of that entry lies in a zip listed through its central
    // directory: the entry read for the name, which is the one a write-back
    // replaces. Nothing when the archive holds no such entry, or is walked.
    std::optional<qint64> zipHeaderOf(const QString &name) const;

    // The entry names in archive order, separators made '/', none in front.
    QStringList entries() const;

    // Whether the archive could be listed to its end. An archive that cannot be
    // read holds no files, as an empty one does; this tells the two apart.
    bool readable() const { return !mFailure; }
    // Why the archive could not be read (the system's or the unpacker's reason),
    // or nothing when it could.
    std::optional<ReadFailure> failure() const override { return mFailure; }
    bool metShortage() const override;

private:
    bool listDirectory();
    void listInOrder();
    // Keeps an entry's unpacked bytes after those kept before; false when they
    // could not be unpacked.
    bool keepUnpacked(const FileRead &bytes);
    // Lists a hard link as the file it links to, kept again when `keeping` and
    // it fits; whether it was kept.
    bool addLink(const HardLink &link, bool keeping);
    void add(const QString &name, qint64 where);
    void forget();
    void inHeaderOrder();
    FileRead readKept(qsizetype index) const;
    FileRead readAtHeader(qint64 header) const;
    FileRead readByWalk(qint64 ordinal) const;

    QString mArchive;
    std::optional<ReadFailure> mFailure;
    mutable bool mShortage = false; // a read failed for a shortage
    // A zip listed through its central directory is entered at each entry's
    // header; any other archive is walked from its start.
    bool mDirectory = false;
    // The entries that stand for files.
    EntryNames mNames;
    std::vector<qint64> mWhere; // header offset, or place among all headers
    // The bytes of the first entries of a walked tar archive, one after another.
    qint64 mKeptBytes;
    QByteArray mKept;
    std::vector<qsizetype> mKeptEnds;
};

} // namespace common
