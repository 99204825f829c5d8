#pragma once

#include "common/platform/platform.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace common {

class TemporaryFile;

struct ArchiveWrite
{
    bool written = false;
    QString error; // why not, in the system's words, when not written
};

// A zip archive with the contents of one entry replaced, written beside the old
// archive and put in its place only when complete and only while the path still
// names the file that was read: a failure, or an archive that another program
// replaced, changed or removed meanwhile, leaves what is at the path as it is.
// A path through a symbolic link names the file the link leads to: that file
// is replaced, beside itself, and the link stays. The new archive takes the
// old one's permissions, and its owner and group as far as the system lets the
// user (platform::keepOwnerAndGroup), and the folder is synced after the
// rename, so that the new archive is what the path names after a power cut too.
//
// The entry replaced is the one ArchiveSkinSource reads for `entry` (named as
// its entries() names it), found by the same rules, so that the last of several
// entries of one name in any case is replaced, and an entry the reader passes
// over never is.
// Every other byte of the archive is copied as it is: data in front of the first
// entry, each other entry's header, data and data descriptor, the directory's
// records but for the offsets they record, and the archive comment. The new
// entry takes the old one's place and keeps its name bytes, times, attributes,
// comment and the flags that do not describe its data; it is deflated, or
// stored as the old one was.
class ArchiveRewrite
{
public:
    ArchiveRewrite(const QString &archive, const QString &entry, const QByteArray &contents);
    ~ArchiveRewrite();
    ArchiveRewrite(const ArchiveRewrite &) = delete;
    ArchiveRewrite &operator=(const ArchiveRewrite &) = delete;

    // Whether the new archive is written, ready to replace the old; why not when
    // it is not.
    bool staged() const { return mError.isEmpty(); }
    const QString &error() const { return mError; }
    // The identity of the archive as it was read.
    const platform::FileIdentity &readIdentity() const { return mRead; }

    // Puts the new archive in place of the old, if the path still names the file
    // that was read and it was not written to since; else writes nothing. Once.
    ArchiveWrite replaceOriginal();

private:
    QString stage(const QString &entry, const QByteArray &contents);
    // Removes the new archive when it is not put in place.
    void dropStaged();

    QString mArchive;
    QString mError;
    platform::FileIdentity mRead; // of the archive that was read
    std::unique_ptr<TemporaryFile> mStaged; // the new archive, until it is in place
};

// Rewrites the archive with the entry's contents replaced, as ArchiveRewrite
// does, and puts it in place.
ArchiveWrite replaceArchiveEntry(const QString &archive, const QString &entry,
                                 const QByteArray &contents);

} // namespace common
